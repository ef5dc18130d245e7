#pragma once
// What the database server's benchmarks share: a private folder for the
// registry stores, the sockets and the databases, set as this process's
// environment for the server it starts, the server's registration, and
// BSTRs for the calls; the server's engine, its process id and its end.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "Interfaces/Ordavest.h"
#include "Platform/com/Bstr.h"
#include "Platform/com/ClassRegistry.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "bench/support/BenchFolder.h"

extern char** environ;

namespace bench_support {

// A BSTR made from Windows-1252 text for the length of a call.
using Text = platform::com::ScopedBstr;

class OrdavestBenchFolder : public BenchFolder {
public:
    explicit OrdavestBenchFolder(const std::string& prefix) : BenchFolder(prefix) { Enter(); }

    // Sets the folder as this process's environment again: a fixture kept
    // across benchmarks calls it before it starts a server, as the cases
    // run between (interleaved repetitions) set folders of their own.
    void Enter() const {
        if (!ok()) return;
        setenv("OZMAR_MACHINE_REGISTRY", (*this / "machine.reg").c_str(), 1);
        setenv("OZMAR_USER_REGISTRY", (*this / "user.reg").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", path().c_str(), 1);
        setenv("XDG_STATE_HOME", (*this / "state").c_str(), 1);
    }
};

// Runs the server program with "/RegServer"; true when it ended with 0.
inline bool RegisterOrdavestServer() {
    std::string program = OZMAR_ORDAVEST_PROGRAM;
    std::string option = "/RegServer";
    char* argv[] = {program.data(), option.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A new engine object in the server program, started on activation; null
// when there is none.
inline IADOEngine* CreateServerEngine() {
    ordavest::client::InstallLocalServerActivator();
    IADOEngine* engine = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                reinterpret_cast<void**>(&engine))))
        return nullptr;
    return engine;
}

// The process id of the engine's server (through a count of one), or -1.
inline LONG ServerPid(IADOEngine* engine) {
    LONG pid = -1;
    if (engine == nullptr || engine->AddInstance() != S_OK || engine->ReleaseInstance(&pid) != S_OK) return -1;
    return pid;
}

// Waits, at most `limit`, until the server process has ended (it ends on
// its own a second after its last object goes), so that a benchmark's
// folder is removed after the server's last writes into it.
inline void WaitForServerEnd(LONG pid, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    if (pid <= 0) return;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (kill(static_cast<pid_t>(pid), 0) != 0) return;
        // A child of this process that ended stays a zombie until reaped.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, name, state;
        if (!(stat >> pidText >> name >> state) || state == "Z") return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace bench_support
