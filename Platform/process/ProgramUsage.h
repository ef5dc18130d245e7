#pragma once
// The command line of the suite's small programs: "--help" or "-h" as the
// only argument prints the program's usage on standard output and ends it
// with 0; any other argument that begins with '-' is an option none of them
// knows, and a wrong number of arguments is wrong too: either prints a line
// or the usage on standard error and ends the program with 2.

namespace platform {

// Checks the arguments (argv[1] to argv[argc - 1]): no option, at least
// `fewest`, at most `most`.  An unknown option is told in one line that
// names it and points to --help (and to "./-name" for a file whose name
// begins with '-'); a wrong count prints `usage`, the whole text, its last
// line ended.  A lone "-" is no option.  Answers the exit code when the
// program is to end at once, -1 when it goes on.
int CheckProgramArguments(int argc, char** argv, int fewest, int most, const char* usage);

}  // namespace platform
