/*
 * Starts child processes and collects their exit codes and their output by way of files. Start and
 * RunIn each prepare a set of file actions, hand it to Spawn and destroy it once the spawn has
 * returned. Output and RunIn open the scratch file only after Wait has reaped the child, so the
 * child is done writing by then.
 */
#include "tests/endtoend/Processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace endtoend {

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // An empty PATH entry is skipped, so "/usr/bin::/bin" tries two folders and not the
        // current one.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

namespace {

// Starts the program with the file actions set up by the caller.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            posix_spawn_file_actions_t& actions) {
    std::vector<char*> args;
    // The pointers borrow the caller's strings, which outlive the spawn call.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    // extraEnv comes first and nothing is dropped: a name set in both places appears twice, and a
    // lookup that stops at the first match finds the extra one.
    for (char** entry = environ; *entry != nullptr; ++entry) envStrings.emplace_back(*entry);
    std::vector<char*> env;
    // Pointers are taken only once envStrings is complete, since growing the vector can move its
    // strings.
    for (auto& entry : envStrings) env.push_back(entry.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    // argv must not be empty. A bare name that is not found gives an empty path, which fails to
    // spawn and so yields -1.
    const std::string program = argv[0].find('/') == std::string::npos ? FindProgram(argv[0]) : argv[0];
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), env.data());
    return failed != 0 ? -1 : pid;
}

}  // namespace

pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    const pid_t pid = Spawn(argv, extraEnv, actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Finished RunIn(const std::string& folder, const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnv, const std::string& scratch) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes folder before it opens scratch, while this process reads scratch from its
    // own folder, so scratch has to be an absolute path.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // This has to follow the open: standard error then shares the file and its write position,
    // where the reverse order would leave it on the parent's standard output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const pid_t pid = Spawn(argv, extraEnv, actions);
    posix_spawn_file_actions_destroy(&actions);
    Finished finished{Wait(pid), {}};
    std::ifstream in(scratch, std::ios::binary);
    finished.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return finished;
}

int Wait(pid_t pid) {
    int status = 0;
    // waitpid takes -1 and 0 as "any child" of a group or process, so the -1 of a failed start
    // must not reach it.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> Output(const std::vector<std::string>& argv, const std::string& scratch) {
    if (Wait(Start(argv, {}, scratch)) != 0) return std::nullopt;
    std::ifstream in(scratch, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace endtoend
