// The build programs of the suite answer "--help" and "-h" with their usage
// on standard output and exit code 0, a missing argument with the usage on
// standard error and exit code 2, and an unknown option with one line on
// standard error that names it, also with 2.  "--help" is never taken for a
// folder:
// the icon painter, which empties its output folder, leaves a folder of that
// name alone.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/endtoend/Processes.h"

namespace endtoend {
namespace {

namespace fs = std::filesystem;

TEST(ProgramHelp, EveryBuildProgramAnswersHelpAndAMissingArgumentWithItsUsage) {
    const fs::path folder = fs::temp_directory_path() / ("ozmar-program-help-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "--help");
    std::ofstream(folder / "--help/kept") << "kept";
    const std::string scratch = (folder / "output.txt").string();
    for (const char* program : {OZMAR_COMPILORA_PROGRAM, OZMAR_SAMPLE_PICTURES_PROGRAM, OZMAR_ICON_PAINTER_PROGRAM,
                                OZMAR_RESOURCE_PACKER_PROGRAM}) {
        SCOPED_TRACE(program);
        const Finished help = RunIn(folder.string(), {program, "--help"}, {}, scratch);
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.output.rfind("usage: " + fs::path(program).filename().string() + " ", 0), 0u) << help.output;
        EXPECT_EQ(RunIn(folder.string(), {program, "-h"}, {}, scratch).output, help.output);
        const Finished none = RunIn(folder.string(), {program}, {}, scratch);
        EXPECT_EQ(none.code, 2);
        EXPECT_EQ(none.output, help.output);
        // An option none of them knows, alone or before a file: never taken
        // for the file.
        const std::string name = fs::path(program).filename().string();
        const std::string unknown = name + ": unknown option '--bogus'; " + name +
                                    " --help shows the usage (a file whose name begins with '-' is given as "
                                    "./--bogus)\n";
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{program, "--bogus"}, std::vector<std::string>{program, "--bogus", "x"}}) {
            const Finished bogus = RunIn(folder.string(), arguments, {}, scratch);
            EXPECT_EQ(bogus.code, 2);
            EXPECT_EQ(bogus.output, unknown);
        }
    }
    EXPECT_TRUE(fs::exists(folder / "--help/kept"));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace endtoend
