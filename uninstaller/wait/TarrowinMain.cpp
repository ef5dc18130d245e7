// The wait program "Tarrowin.bin": given a process id, it returns once that
// process has ended (at once when there is none).  The uninstaller's script
// runs it so that the uninstaller's files are removed only after it ended.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/process/Process.h"

namespace {

const char kUsage[] =
    "usage: Tarrowin.bin PROCESS-ID\n"
    "Waits until the process with that id (decimal) has ended, and returns at once when there is none.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "Tarrowin.bin: expected one process id\n%s", kUsage);
        return 2;
    }
    errno = 0;
    char* end = nullptr;
    const long pid = std::strtol(argv[1], &end, 10);
    if (errno != 0 || end == argv[1] || *end != '\0' || pid <= 0 || pid > 0x7FFFFFFF) {
        std::fprintf(stderr, "Tarrowin.bin: \"%s\" is no process id\n%s", argv[1], kUsage);
        return 2;
    }
    if (!platform::WaitForProcessEnd(static_cast<int32_t>(pid))) {
        std::fprintf(stderr, "Tarrowin.bin: cannot wait for process %ld: %s\n", pid, std::strerror(errno));
        return 1;
    }
    return 0;
}
