/*
 * Answers Win32 questions about the running process from procfs, the dynamic loader and the
 * environment, and starts or waits for other processes. A module handle is turned into a native
 * path by way of the loader's link maps, then into the system's text, and is finally copied under
 * the cutting rule. Debugger output and the replacement of its sink share one lock-guarded object.
 */
#include "Platform/process/Process.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Error.h"
#include "Platform/kernel/TextBuffer.h"
#include "Platform/text/Cp1252.h"

namespace {

// Copies a text with the truncation rule of GetModuleFileName: a text that
// does not fit is cut to size - 1 characters and terminated, the answer is
// size and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD CopyCut(const std::string& text, char* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A text exactly as long as the buffer does not fit either, because the terminator needs a
    // place. With size 5, "abcdef" becomes "abcd" plus the terminator and the answer is 5.
    if (text.size() >= size) {
        std::memcpy(buffer, text.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

std::string ProgramPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink neither terminates the text nor reports a cut, so a completely filled buffer may
    // hold a shortened path and counts as a failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return {};
    return std::string(path, static_cast<size_t>(length));
}

// The loaded object that a module handle stands for: a handle from dlopen
// (glibc hands out the object's link map) or an address inside the object.
// The link-map chain is walked instead of trusting the handle, so a handle
// that is neither answers nothing.
const struct link_map* FindLoadedObject(const void* module) {
    // A null name gives a handle for the main program, whose link map heads the chain; RTLD_NOLOAD
    // makes sure that nothing is loaded by asking.
    void* self = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
    if (self == nullptr) return nullptr;
    struct link_map* first = nullptr;
    const bool listed = dlinfo(self, RTLD_DI_LINKMAP, &first) == 0;
    dlclose(self);  // the main program stays loaded
    if (!listed) return nullptr;
    for (const struct link_map* map = first; map != nullptr; map = map->l_next) {
        // Only the pointer values are compared, so a stale or foreign handle is never dereferenced
        // here.
        if (map == module) return map;
    }
    Dl_info info{};
    struct link_map* containing = nullptr;
    // Not a link map, so it is tried as an address: dladdr1 answers nonzero when a loaded object
    // contains it and then stores that object's link map.
    if (dladdr1(module, &info, reinterpret_cast<void**>(&containing), RTLD_DL_LINKMAP) != 0) {
        return containing;
    }
    return nullptr;
}

std::string ModulePath(HMODULE module) {
    if (module == nullptr) return ProgramPath();
    const struct link_map* map = FindLoadedObject(module);
    if (map == nullptr) return {};
    // The main program has an empty name in its link map.
    if (map->l_name == nullptr || map->l_name[0] == '\0') return ProgramPath();
    char resolved[PATH_MAX];
    // The loader keeps the name under which the library was opened, which may hold links or be
    // relative. If it cannot be resolved, for instance because the file was removed, the loader's
    // name is used unchanged.
    if (realpath(map->l_name, resolved) != nullptr) return resolved;
    return map->l_name;
}

struct DebugOutput {
    std::mutex mutex;
    // Empty means DefaultSink; read and replaced only with the mutex held.
    platform::DebugOutputSink sink;
};

DebugOutput& Output() {
    static DebugOutput* output = new DebugOutput;  // outlives static destructors
    return *output;
}

void DefaultSink(const char* text) {
    if (std::getenv("OZMAR_DEBUG_OUTPUT") == nullptr) return;
    std::fputs(text, stderr);
}

}  // namespace

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetCurrentThreadId() {
    // A thread's id never changes: one system call per thread.
    thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    const std::string native = ModulePath(module);
    if (native.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return CopyCut(platform::SystemPath(native), buffer, size);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName != nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    // The program's link map, the first of the chain.
    void* self = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
    struct link_map* first = nullptr;
    if (self != nullptr) {
        if (dlinfo(self, RTLD_DI_LINKMAP, &first) != 0) first = nullptr;
        dlclose(self);
    }
    return reinterpret_cast<HMODULE>(first);
}

DWORD GetTempPathA(DWORD size, char* buffer) {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, which also keeps path non-empty for the back() call below.
    std::string path = (folder != nullptr && folder[0] != '\0') ? folder : "/tmp";
    if (path.back() != '/') path += '/';
    return platform::CopyToBufferOrNeed(platform::SystemPath(path), buffer, size);
}

HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

DWORD WaitForInputIdle(HANDLE, DWORD) { return 0; }

void OutputDebugStringA(const char* text) {
    if (text == nullptr) return;
    DebugOutput& output = Output();
    std::lock_guard<std::mutex> lock(output.mutex);
    if (output.sink) {
        output.sink(text);
    } else {
        DefaultSink(text);
    }
}

namespace platform {

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
    DebugOutput& output = Output();
    // Waits for a sink call in progress, so once this function returns, the previous sink is no
    // longer running through OutputDebugStringA and its captured state can be released.
    std::lock_guard<std::mutex> lock(output.mutex);
    DebugOutputSink previous = std::move(output.sink);
    output.sink = std::move(sink);
    return previous;
}

}  // namespace platform

namespace platform {

bool WaitForProcessEnd(int32_t pid) {
    // kill gives 0 and negative ids a meaning of their own (process groups), so they must not
    // reach the probe below.
    if (pid <= 0) return true;
#ifdef SYS_pidfd_open
    const long descriptor = syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u);
    if (descriptor >= 0) {
        struct pollfd entry {static_cast<int>(descriptor), POLLIN, 0};
        int ready;
        // A signal handler may interrupt the endless wait; only that case is repeated. The
        // descriptor becomes readable when the process terminates.
        do {
            ready = poll(&entry, 1, -1);
        } while (ready < 0 && errno == EINTR);
        close(static_cast<int>(descriptor));
        return ready > 0;
    }
    if (errno == ESRCH) return true;
    // Only a kernel without this call goes on to the probing loop. Other errors, such as running
    // out of descriptors, are reported as a failed wait.
    if (errno != ENOSYS) return false;
#endif
    // No process descriptors: probe the id until it is gone.
    while (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
        struct timespec pause {0, 100'000'000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

}  // namespace platform

extern char** environ;

namespace platform {

bool RunProgramToEnd(const std::string& program, const std::vector<std::string>& arguments) {
    // errno is set by hand because no system call has failed yet, and the caller reads the reason
    // there.
    if (program.empty() || program.front() != '/') {
        errno = ENOENT;
        return false;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer to the strings inside words, so that vector must be complete before this
    // loop and stay unchanged until the spawn; adding a word later could move them.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        // posix_spawn returns its error number instead of setting errno, so it is carried over for
        // the caller.
        errno = error;
        return false;
    }
    int status = 0;
    // Repeated only when a signal interrupts the wait. Success also reaps the child, so no zombie
    // remains.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace platform

LPCSTR GetCommandLineA() {
    // Built on the first call and kept; C++ makes this initialization thread-safe, and later calls
    // answer the same pointer.
    static const std::string line = [] {
        std::string raw;
        if (FILE* file = std::fopen("/proc/self/cmdline", "rb")) {
            char buffer[4096];
            for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) raw.append(buffer, got);
            std::fclose(file);
        }
        std::string text;
        size_t start = 0;
        while (start < raw.size()) {
            // Arguments in the raw text each end with a zero byte. For "/bin/a", "x y" the ends
            // are 6 and 10 and the starts 0 and 7; the next start, 11, equals the size and stops
            // the loop, giving /bin/a "x y". A last argument without its zero byte runs to the end
            // of the text.
            size_t end = raw.find('\0', start);
            if (end == std::string::npos) end = raw.size();
            const std::string argument = platform::Utf8ToCp1252(std::string_view(raw).substr(start, end - start));
            if (!text.empty()) text += ' ';
            if (argument.find_first_of(" \t") != std::string::npos)
                text += '"' + argument + '"';
            else
                text += argument;
            start = end + 1;
        }
        return text;
    }();
    return line.c_str();
}
