#pragma once
// GET / (the game's connectivity probe when it plays against a local server) and GET /health (the
// store answers a query).
#include "server/Module.h"

namespace services {

class StatusModule : public Module {
public:
    std::string_view Name() const override { return "status"; }
    void Open(ServiceContext& context) override;
};

}  // namespace services
