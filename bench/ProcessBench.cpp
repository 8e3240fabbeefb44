// Whole runs of the game as a player's machine or a test script starts them, process and all: a
// two-minute bot match headless (as a multiple of real time), the headless start, and the start of a
// window (when a display is there), each through the boot to the interactive menu and straight out
// again. Each run uses a data folder made by a first run that answered the boot's questions, as every
// start but the very first does; the services are the embedded ones, started by each run on a port
// of the benchmark's own (another game's server on the usual port would otherwise answer, and
// would not know this data folder's session).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path& Dir() {
    static fs::path dir = fs::temp_directory_path() / ("tallowen-process-bench-" + std::to_string(getpid()));
    return dir;
}

fs::path Script(const std::string& name, const std::string& text) {
    fs::path file = Dir() / name;
    std::ofstream(file) << text;
    return file;
}

// Runs the game with these arguments and waits for it; false when it did not exit 0. With `toMenu`,
// its output is read as it comes and the seconds from the spawn to the line that says the menu is
// shown (and takes taps) are added there.
bool Run(std::vector<std::string> args, double* toMenu = nullptr) {
    args.insert(args.begin(), TALLOWEN_EXECUTABLE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2] = {-1, -1};
    if (toMenu && ::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    if (toMenu)
        posix_spawn_file_actions_adddup2(&quiet, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (toMenu) ::close(out[1]);
    bool shown = false;
    if (toMenu && rc == 0) {
        std::string seen;
        char buf[4096];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
            if (shown) continue;  // keep draining, so the game never blocks on a full pipe
            seen.append(buf, static_cast<size_t>(n));
            if (seen.find("ScreenTransition: Game shown") != std::string::npos) {
                shown = true;
                *toMenu += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            if (seen.size() > 64 * 1024) seen.erase(0, seen.size() - 64);
        }
    }
    if (toMenu) ::close(out[0]);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && (!toMenu || shown);
}

const char* kBotMatch = R"(await 10 "ScreenTransition: Game shown"
click Canvas/Menu/Play
click Canvas/Menu/VsBot
wait 0.5
click Canvas/DifficultyPopup/Play
wait 120
quit
)";
const char* kStartAndQuit = "await 10 \"ScreenTransition: Game shown\"\nquit\n";

void Prepare(const fs::path& data) {
    // The first start asks for consent and notifications and shows the welcome; later ones boot
    // straight through to the menu.
    const char* first =
        "await 10 \"Check Consent\"\nclick Canvas/AdsConsentPopup/Random\n"
        "await 5 \"notification_prompt\"\nwait 1\nclick Canvas/NotificationPopup/YesButton\n"
        "wait 0.5\nclick PermissionDialog/Card/Allow\nawait 10 \"Showing welcome\"\nquit\n";
    Run({"--headless", "--script", Script("first.txt", first).string(), "--data-dir", data.string()});
}

void BM_HeadlessBotMatch(benchmark::State& state) {
    fs::path data = Dir() / "bot";
    Prepare(data);
    fs::path script = Script("bot.txt", kBotMatch);
    double seconds = 0;
    std::vector<double> each;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!Run({"--headless", "--script", script.string(), "--data-dir", data.string()}))
            return state.SkipWithError("the run failed");
        each.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        seconds += each.back();
    }
    double per = seconds / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = per > 0 ? 120.5 / per : 0;  // 0.5 s of menu, 120 s of match
    // The mean carries the odd run that waited a tenth of a second on a disk flush of this shared
    // machine; the median is the usual run.
    std::sort(each.begin(), each.end());
    double median = each.empty() ? 0 : each[each.size() / 2];
    state.counters["median_ms"] = 1000 * median;
    state.counters["x_real_time_median"] = median > 0 ? 120.5 / median : 0;
}
BENCHMARK(BM_HeadlessBotMatch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_HeadlessStartAndQuit(benchmark::State& state) {
    fs::path data = Dir() / "start";
    Prepare(data);
    fs::path script = Script("start.txt", kStartAndQuit);
    double toMenu = 0;
    for (auto _ : state)
        if (!Run({"--headless", "--script", script.string(), "--data-dir", data.string()}, &toMenu))
            return state.SkipWithError("the run failed");
    state.counters["to_menu_ms"] = 1000 * toMenu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessStartAndQuit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

// In a window: the menu's first frame is shown, then the script quits; to_menu_ms is the time from
// the spawn until the menu takes taps. Needs a display (Xvfb will
// do); the sound device is whatever the machine has, none at all included.
void BM_WindowStartAndQuit(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return state.SkipWithError("no display (run under xvfb-run)");
    fs::path data = Dir() / "window";
    Prepare(data);
    fs::path script = Script("window.txt", kStartAndQuit);
    double toMenu = 0;
    for (auto _ : state)
        if (!Run({"--script", script.string(), "--data-dir", data.string()}, &toMenu))
            return state.SkipWithError("the run failed");
    state.counters["to_menu_ms"] = 1000 * toMenu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowStartAndQuit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// A loopback port nothing listens on now, for the games' own embedded services.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

}  // namespace

int main(int argc, char** argv) {
    fs::create_directories(Dir());
    if (!std::getenv("TALLOWEN_SERVICES_PORT"))
        if (int port = FreePort()) setenv("TALLOWEN_SERVICES_PORT", std::to_string(port).c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Dir(), ec);
    return 0;
}
