#pragma once
// Runs the built server program under the test's environment (registry
// stores, lock, runtime and log folders in a temporary folder) and waits
// for it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ordavesttest {

inline const char* ServerProgramPath() { return OZMAR_ORDAVEST_PROGRAM; }

// A started server program; killed when the object goes and it still runs.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{ServerProgramPath()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, ServerProgramPath(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~ServerProcess() {
        if (pid_ > 0 && !exitCode_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The exit code, once the program ended within the time (a signal gives
    // 128 + its number).  A server ends a quiet second after its last
    // client and a second's pause later: the time is generous for a busy machine.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        if (exitCode_) return exitCode_;
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            const pid_t ended = waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exitCode_;
            }
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// Waits until the file exists, at most ten seconds.
inline bool WaitForFile(const std::string& path) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace ordavesttest
