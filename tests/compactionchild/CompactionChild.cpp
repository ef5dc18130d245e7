// Compacts a database through the server's engine and kills itself before
// a given step of the compaction, for the tests that kill a compaction; or
// holds a database open in a process of its own:
//
//   ozmar_test_compaction_child <database> <step>
//   ozmar_test_compaction_child <database> hold
//
// <step> counts the steps the compaction reaches (0: the first); the
// program sends itself SIGKILL when it reaches that one.  -1 never kills:
// the parent may kill it at any moment instead.  Ends with 0 when the
// compaction succeeded, 1 when it failed, 2 on a wrong command line.
//
// "hold" opens the database (a database object, which holds its open lock),
// writes "held\n" to standard output, and lets it go when its standard
// input ends; 0 then, 1 when it could not open the database.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/com/Bstr.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/maintenance/CompactionBackend.h"

namespace {

class KillAtStep : public CompactionHooks {
public:
    explicit KillAtStep(long step) : step_(step) {}
    int Before(CompactionStep) override {
        if (reached_++ == step_) std::raise(SIGKILL);
        return 0;
    }

private:
    long step_;
    long reached_ = 0;
};

int Hold(const char* database) {
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) return 1;
    BSTR path = platform::com::BstrFromCp1252(database);
    IADODatabase* opened = nullptr;
    const HRESULT hr = engine->OpenDatabase(path, &opened);
    SysFreeString(path);
    if (SUCCEEDED(hr)) {
        if (write(STDOUT_FILENO, "held\n", 5) != 5) std::abort();
        char byte = 0;
        while (read(STDIN_FILENO, &byte, 1) > 0) {
        }
        opened->Release();
    }
    engine->Release();
    return SUCCEEDED(hr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    if (std::strcmp(argv[2], "hold") == 0) return Hold(argv[1]);
    KillAtStep hooks(std::strtol(argv[2], nullptr, 10));
    SetCompactionHooks(&hooks);
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) return 1;
    BSTR path = platform::com::BstrFromCp1252(argv[1]);
    const HRESULT hr = engine->CompactDatabase(path);
    SysFreeString(path);
    engine->Release();
    return SUCCEEDED(hr) ? 0 : 1;
}
