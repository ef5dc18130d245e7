#include "Platform/help/DesktopOpener.h"

#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "Platform/help/HtmlHelp.h"
#include "Platform/process/ProgramSpawn.h"
#include "Platform/qvimage/DebugMonitor.h"

namespace platform {

namespace {

constexpr const char* kChannel = "ShellExecute";
constexpr const char* kProgram = "xdg-open";

std::atomic<DesktopOpener*> g_opener{nullptr};

// Waits for the program on a thread of its own, so that it leaves no zombie
// and its failure reaches the debug output.
void Reap(pid_t pid, std::string target) {
    std::thread([pid, target = std::move(target)] {
        int status = 0;
        pid_t done;
        do {
            done = waitpid(pid, &status, 0);
        } while (done < 0 && errno == EINTR);
        if (done < 0) return;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        QVDebugMonitor(kChannel, "%s \"%s\" failed (status %d)", kProgram, target.c_str(), status);
    }).detach();
}

}  // namespace

bool DesktopOpener::ShowHelp(const std::string& location) { return ShowCompiledHelp(location, *this); }

bool DesktopOpener::Open(const std::string& target) {
    if (target.empty() || target[0] == '-') {
        QVDebugMonitor(kChannel, "refused to open \"%s\"", target.c_str());
        return false;
    }
    // The program starts with the signals of a fresh process (ProgramSpawn.h).
    std::string program = kProgram;
    std::string argument = target;
    char* const argv[] = {program.data(), argument.data(), nullptr};
    ProgramSpawnOptions options;
    options.searchPath = true;
    int32_t pid = 0;
    const int error = SpawnProgram(kProgram, argv, options, pid);
    if (error != 0) {
        QVDebugMonitor(kChannel, "%s could not be started (error %d)", kProgram, error);
        return false;
    }
    Reap(pid, target);
    return true;
}

DesktopOpener* SetDesktopOpener(DesktopOpener* opener) { return g_opener.exchange(opener); }

DesktopOpener& CurrentDesktopOpener() {
    static DesktopOpener* const standard = new DesktopOpener;  // outlives static destructors
    DesktopOpener* installed = g_opener.load();
    return installed != nullptr ? *installed : *standard;
}

}  // namespace platform
