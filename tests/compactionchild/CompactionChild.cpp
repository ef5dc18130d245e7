// Compacts a database through the server's engine and kills itself before
// a given step of the compaction, for the tests that kill a compaction; or
// holds a database open in a process of its own; or compacts a database on
// a read-only file system:
//
//   ozmar_test_compaction_child <database> <step> [nolink]
//   ozmar_test_compaction_child <database> hold
//   ozmar_test_compaction_child <database> readonly
//
// <step> counts the steps the compaction reaches (0: the first); the
// program sends itself SIGKILL when it reaches that one.  -1 never kills:
// the parent may kill it at any moment instead.  With "nolink" every hard
// link fails with EPERM (the file fault seam), as on a file system without
// hard links.  Ends with 0 when the compaction succeeded, 1 when it failed,
// 2 on a wrong command line.
//
// "hold" opens the database (a database object, which holds its open lock),
// writes "held\n" to standard output, and lets it go when its standard
// input ends; 0 then, 1 when it could not open the database.
//
// "readonly" makes the database's folder a read-only mount in a mount
// namespace of its own, compacts the database there (message boxes answer
// their default) and writes the engine's error text to standard output; 0
// or 1 as above, 3 when the namespace or the mount cannot be had.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/com/Bstr.h"
#include "Platform/fs/IoFaults.h"
#include "Platform/testing/IoFaultInjection.h"
#include "Platform/ui/MessageBox.h"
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

// A file system without hard links.
class NoHardLinks : public platform::IoFaultInjector {
public:
    platform::IoFault Decide(platform::IoOperation operation, std::size_t) override {
        return {operation == platform::IoOperation::Link ? EPERM : 0, 0};
    }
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

// Compacts the database; `errorText` receives the engine's text after a
// failure.
HRESULT Compact(const char* database, std::string* errorText) {
    IADOEngine* engine = nullptr;
    if (FAILED(CADOEngine::CreateInstance(&engine))) return E_FAIL;
    BSTR path = platform::com::BstrFromCp1252(database);
    const HRESULT hr = engine->CompactDatabase(path);
    SysFreeString(path);
    if (FAILED(hr) && errorText != nullptr) {
        BSTR text = nullptr;
        if (engine->GetErrorText(&text) == S_OK) *errorText = platform::com::Cp1252FromBstr(text);
        SysFreeString(text);
    }
    engine->Release();
    return hr;
}

int CompactReadOnly(const char* database) {
    std::string folder = database;
    folder = folder.substr(0, folder.rfind('/'));
    if (folder.empty()) return 2;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return 3;
    platform::HeadlessMessageBoxes boxes;
    platform::ScopedMessageBoxBackend installed(&boxes);
    std::string errorText;
    const HRESULT hr = Compact(database, &errorText);
    if (!errorText.empty() && write(STDOUT_FILENO, errorText.data(), errorText.size()) < 0) std::abort();
    return SUCCEEDED(hr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[2], "hold") == 0) return Hold(argv[1]);
    if (argc == 3 && std::strcmp(argv[2], "readonly") == 0) return CompactReadOnly(argv[1]);
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "nolink") == 0)) return 2;
    NoHardLinks noHardLinks;
    if (argc == 4) platform::SetIoFaultInjector(&noHardLinks);
    KillAtStep hooks(std::strtol(argv[2], nullptr, 10));
    SetCompactionHooks(&hooks);
    return SUCCEEDED(Compact(argv[1], nullptr)) ? 0 : 1;
}
