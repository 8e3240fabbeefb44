/*
 * Registers two HTTP routes on the shared router: one answers with the published build number, the
 * other checks an uploaded crash report and inserts it into a table. Open creates that table, then
 * prepares the insert into insertCrash_, and the crash route's handler borrows that statement for
 * each request.
 */
#include "server/StoreModule.h"

#include <chrono>

namespace services {

namespace {
constexpr size_t kMaxReport = 32 * 1024;

bool IsPackageName(std::string_view s) {
    if (s.empty() || s.size() > 128) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '.'))
            return false;
    return true;
}
}  // namespace

void StoreModule::Open(ServiceContext& context) {
    context.store.Schema(
        "CREATE TABLE IF NOT EXISTS store_crash_reports (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " received_at INTEGER NOT NULL, client TEXT NOT NULL, report TEXT NOT NULL);");
    // Comes after Schema because SQLite cannot prepare an insert into a table that does not exist.
    insertCrash_ = context.store.Prepare(
        "INSERT INTO store_crash_reports (received_at, client, report) VALUES (?1, ?2, ?3)");
    int published = context.options.publishedBuild;
    // The build number is captured by value, so the handler needs nothing from the context later.
    // The package name is checked and echoed but does not affect versionCode.
    context.router.Get("/store/v1/apps/{package}", [published](Request& r) {
        std::string package(r.Param("package"));
        if (!IsPackageName(package))
            return Response::Error(400, "package must be letters, digits, '_' or '.'");
        return Response::MakeJson(200, Json{{"package", package}, {"versionCode", published}});
    });
    // A borrowed pointer: insertCrash_ keeps ownership, so the module must outlive the handler, as
    // must the logger captured by reference.
    Statement* insert = insertCrash_.get();
    const Logger& log = context.log;
    context.router.Post("/crashes/v1/reports", [insert, &log](Request& r) {
        Response refusal;
        auto body = JsonBody(r, &refusal);
        if (!body) return refusal;
        if (!body->is_object()) return Response::Error(400, "the body must be an object");
        auto it = body->find("report");
        // The size counts bytes, not characters: 32768 passes, 32769 is refused.
        if (it == body->end() || !it->is_string() || it->get<std::string>().empty() ||
            it->get<std::string>().size() > kMaxReport)
            return Response::Error(400, "report must be a text of 1 to 32768 bytes");
        auto now = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch());
        insert->Bind(1, static_cast<int64_t>(now.count()))
            .Bind(2, std::string_view(r.client))
            .Bind(3, std::string_view(it->get_ref<const std::string&>()))
            .Run();
        log.Info("crash report received from {}", r.client);
        return Response::MakeJson(200, Json{{"stored", true}});
    });
}

}  // namespace services
