/*
 * Checks a small program's arguments in a fixed order: help alone, then unknown options, then the
 * count.
 */
#include "Platform/process/ProgramUsage.h"

#include <cstdio>
#include <cstring>

namespace platform {

int CheckProgramArguments(int argc, char** argv, int fewest, int most, const char* usage) {
    const int count = argc - 1;
    if (count == 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        // Flushing here brings out write errors that buffering would hide, so help that could not
        // be written ends with 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Runs before the count check, so an unknown option is named even when the number of arguments
    // is wrong too.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-' || argument[1] == '\0') continue;
        // Help among other arguments is a wrong count: the usage says it.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) continue;
        // The program as the person called it, without its folder.
        const char* program = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "program";
        // "/usr/bin/tool" becomes "tool"; a name ending in a slash is kept whole rather than
        // becoming empty.
        if (const char* slash = std::strrchr(program, '/'); slash != nullptr && slash[1] != '\0') program = slash + 1;
        std::fprintf(stderr,
                     "%s: unknown option '%s'; %s --help shows the usage (a file whose name begins with '-' is "
                     "given as ./%s)\n",
                     program, argument, program, argument);
        return 2;
    }
    if (count < fewest || count > most) {
        std::fputs(usage, stderr);
        return 2;
    }
    return -1;
}

}  // namespace platform
