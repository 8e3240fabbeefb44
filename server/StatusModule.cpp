/*
 * Answers liveness probes: the root route replies with fixed JSON, while the health route runs a
 * trivial query and turns a StoreError into a 503.
 */
#include "server/StatusModule.h"

namespace services {

void StatusModule::Open(ServiceContext& context) {
    context.router.Get("/", [](Request&) {
        return Response::MakeJson(200, Json{{"service", "tallowen-services"}, {"status", "ok"}});
    });
    // The handler outlives Open, so it captures the store and not the context, a local of
    // Server::Start.
    Store& store = context.store;
    context.router.Get("/health", [&store](Request&) {
        try {
            store.Exec("SELECT 1");
        } catch (const StoreError& e) {
            return Response::MakeJson(503, Json{{"status", "store unavailable"}});
        }
        return Response::MakeJson(200, Json{{"status", "ok"}});
    });
}

}  // namespace services
