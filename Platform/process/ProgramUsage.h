#pragma once
// The command line of the suite's small programs: "--help" or "-h" as the
// only argument prints the program's usage on standard output and ends it
// with 0; a wrong number of arguments prints the usage on standard error and
// ends it with 2.

namespace platform {

// Checks the arguments (argv[1] to argv[argc - 1]): at least `fewest`, at
// most `most`.  `usage` is the whole text, its last line ended.  Answers the
// exit code when the program is to end at once, -1 when it goes on.
int CheckProgramArguments(int argc, char** argv, int fewest, int most, const char* usage);

}  // namespace platform
