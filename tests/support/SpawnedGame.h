#pragma once
// A built `tallowen` running headless beside the test, as a second phone would: started on its own
// script and data folder, its output in a file the test can read while it runs, and stopped (killed
// after a bound) so a hang fails the test instead of blocking it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tallowen::test {

class SpawnedGame {
public:
    SpawnedGame() = default;
    SpawnedGame(const SpawnedGame&) = delete;
    SpawnedGame& operator=(const SpawnedGame&) = delete;
    ~SpawnedGame() {
        if (pid_ > 0) Finish(0);
    }

    // Starts the game in `dir` as `name` on `script`, with the extra command-line `args` and the
    // extra environment entries `env` ("NAME=VALUE", replacing any inherited one of that name).
    void Start(const std::filesystem::path& dir, const std::string& name, const std::string& script,
               const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {}) {
        std::filesystem::path file = dir / (name + ".txt");
        std::ofstream(file) << script;
        out_ = dir / (name + ".out");
        std::string bin = std::string(TALLOWEN_BINARY_DIR) + "/tallowen";
        std::vector<std::string> all{
            bin, "--headless", "--data-dir", (dir / (name + "-data")).string(), "--script", file.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            bool replaced = false;
            for (auto& mine : env)
                replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
            if (!replaced) environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        EXPECT_EQ(posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
    }

    // Waits up to `seconds` for a line containing `text` in what the running game printed so far.
    bool AwaitLine(const std::string& text, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (Read().find(text) != std::string::npos) return true;
            if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                return Read().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Waits for the game to end by itself, killing it after `seconds`. Returns false when it had to.
    bool Finish(double seconds = 45) {
        bool ended = true;
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status_, 0);
                ended = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
        output = Read();
        return ended;
    }

    std::vector<std::string> Lines(const std::string& containing) const {
        std::vector<std::string> found;
        std::istringstream in(output);
        for (std::string l; std::getline(in, l);)
            if (l.find(containing) != std::string::npos) found.push_back(l);
        return found;
    }
    int Count(const std::string& containing) const { return static_cast<int>(Lines(containing).size()); }

    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int exitCode = -1;
    std::string output;  // everything it printed, once it has finished

private:
    std::string Read() const { return ReadFile(out_); }

    pid_t pid_ = -1;
    int status_ = 0;
    std::filesystem::path out_;
};

}  // namespace tallowen::test
