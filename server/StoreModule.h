#pragma once
// The app store's side of the game's services: the latest published build, which the game's store
// stand-in compares with the installed one, and the crash reports that games upload at their next
// start after a crash.
#include <memory>

#include "server/Module.h"

namespace services {

class StoreModule : public Module {
public:
    std::string_view Name() const override { return "store"; }
    void Open(ServiceContext& context) override;

private:
    std::unique_ptr<Statement> insertCrash_;
};

}  // namespace services
