#include "tests/Tools/Launcora/LauncherProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace launcher_tests {

int RunLauncherProgram(const std::vector<std::string>& arguments, const std::vector<EnvironmentChange>& environment,
                       std::string* errors, int seconds, const std::function<void(pid_t)>& whileRunning) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        bool replaced = false;
        for (const auto& [name, value] : environment) replaced = replaced || line.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(line);
    }
    for (const auto& [name, value] : environment) {
        if (value != nullptr) env.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& line : env) envp.push_back(line.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{OZMAR_LAUNCHER_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::filesystem::path errorFile =
        std::filesystem::temp_directory_path() / ("ozmar-launcher-err-" + std::to_string(getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -2;
    if (whileRunning) whileRunning(pid);
    int status = 0;
    bool killed = false;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (errors != nullptr) {
        std::ifstream in(errorFile);
        errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(errorFile);
    if (killed) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

}  // namespace launcher_tests
