#pragma once
// What the database server's benchmarks share: a private folder for the
// registry stores, the sockets and the databases, set as this process's
// environment for the server it starts, the server's registration, and
// BSTRs for the calls.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>

#include "Platform/com/Bstr.h"
#include "bench/support/BenchFolder.h"

extern char** environ;

namespace bench_support {

// A BSTR made from Windows-1252 text for the length of a call.
class Text {
public:
    explicit Text(const std::string& text) : m_bstr(platform::com::BstrFromCp1252(text)) {}
    ~Text() { SysFreeString(m_bstr); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

class OrdavestBenchFolder : public BenchFolder {
public:
    explicit OrdavestBenchFolder(const std::string& prefix) : BenchFolder(prefix) {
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

}  // namespace bench_support
