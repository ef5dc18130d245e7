#include "Platform/process/ProgramUsage.h"

#include <cstdio>
#include <cstring>

namespace platform {

int CheckProgramArguments(int argc, char** argv, int fewest, int most, const char* usage) {
    const int count = argc - 1;
    if (count == 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (count < fewest || count > most) {
        std::fputs(usage, stderr);
        return 2;
    }
    return -1;
}

}  // namespace platform
