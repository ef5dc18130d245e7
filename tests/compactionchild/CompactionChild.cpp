// Compacts a database through the server's engine and kills itself before
// a given step of the compaction, for the tests that kill a compaction; or
// holds a database open in a process of its own; or compacts a database on
// a read-only file system:
//
//   ozmar_test_compaction_child <database> <step> [nolink]
//   ozmar_test_compaction_child <database> hold
//   ozmar_test_compaction_child <database> readonly
//   ozmar_test_compaction_child <database> full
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
//
// "full" puts the database's folder on a file system of its own in a mount
// namespace of its own, with room for the database and little more, so the
// compacted copy meets a full disk; it writes the engine's error text, a
// line "--", and the names the folder holds afterwards, one a line.  0, 1
// or 3 as for "readonly".
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

// The whole content of a file ("" when it cannot be read).
std::string Slurp(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[65536];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    if (fd >= 0) close(fd);
    return bytes;
}

bool Spill(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) close(fd);
    return written;
}

int CompactOnFullDisk(const char* database) {
    std::string folder = database;
    folder = folder.substr(0, folder.rfind('/'));
    if (folder.empty()) return 2;
    const std::string bytes = Slurp(database), structure = Slurp(std::string(database) + ".struct");
    if (bytes.empty()) return 2;
    // Room for the database, its structure file, the lock file, the log and
    // its index while it is open, and a few pages: not for a second copy.
    const std::string size = "size=" + std::to_string(bytes.size() + structure.size() + 160 * 1024);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("ozmar-full", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
        return 3;
    if (!Spill(database, bytes) || !Spill(std::string(database) + ".struct", structure)) return 3;
    platform::HeadlessMessageBoxes boxes;
    platform::ScopedMessageBoxBackend installed(&boxes);
    std::string output;
    const HRESULT hr = Compact(database, &output);
    output += "\n--\n";
    if (DIR* listing = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                output += std::string(entry->d_name) + "\n";
        }
        closedir(listing);
    }
    if (write(STDOUT_FILENO, output.data(), output.size()) < 0) std::abort();
    return SUCCEEDED(hr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[2], "hold") == 0) return Hold(argv[1]);
    if (argc == 3 && std::strcmp(argv[2], "readonly") == 0) return CompactReadOnly(argv[1]);
    if (argc == 3 && std::strcmp(argv[2], "full") == 0) return CompactOnFullDisk(argv[1]);
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "nolink") == 0)) return 2;
    NoHardLinks noHardLinks;
    if (argc == 4) platform::SetIoFaultInjector(&noHardLinks);
    KillAtStep hooks(std::strtol(argv[2], nullptr, 10));
    SetCompactionHooks(&hooks);
    return SUCCEEDED(Compact(argv[1], nullptr)) ? 0 : 1;
}
