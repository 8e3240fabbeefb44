// The modules every tallowen-services server runs. A new service: its module pair, one line here.
#include "server/AccountsModule.h"
#include "server/AdsModule.h"
#include "server/AnalyticsModule.h"
#include "server/AssetsModule.h"
#include "server/ConfigModule.h"
#include "server/LobbyModule.h"
#include "server/MessagingModule.h"
#include "server/Module.h"
#include "server/RelayModule.h"
#include "server/StatusModule.h"
#include "server/StoreModule.h"

namespace services {

// Makes a fresh set at each call, owned by the caller through the pointers. Nothing is loaded
// here: ConfigModule, for one, has no configuration, route or timer until its Open runs, so a new
// module's constructor should stay as light and leave such work to Open. The vector keeps the
// order of these lines.
std::vector<std::unique_ptr<Module>> BuiltInModules() {
    std::vector<std::unique_ptr<Module>> m;
    m.push_back(std::make_unique<AccountsModule>());
    m.push_back(std::make_unique<StatusModule>());
    m.push_back(std::make_unique<ConfigModule>());
    m.push_back(std::make_unique<AnalyticsModule>());
    m.push_back(std::make_unique<AdsModule>());
    m.push_back(std::make_unique<LobbyModule>());
    m.push_back(std::make_unique<RelayModule>());
    m.push_back(std::make_unique<AssetsModule>());
    m.push_back(std::make_unique<StoreModule>());
    m.push_back(std::make_unique<MessagingModule>());
    return m;
}

}  // namespace services
