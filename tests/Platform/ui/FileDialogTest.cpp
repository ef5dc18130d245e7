/*
 * Checks how a file dialog is handed to the zenity program and how its answer comes back. The
 * first test looks at the argument list alone, and the second at a missing display. The fixture
 * then puts a shell script named zenity into a temporary folder and makes that folder the whole
 * search path, so DoModal runs the script. The script saves its arguments, which shows both
 * directions: what was passed, and what becomes of the printed path or the exit code.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/ui/FileDialog.h"
#include "Platform/ui/MessageBox.h"
#include "tests/support/ScopedEnv.h"

namespace {

using testsupport::ScopedEnv;

TEST(FileDialog, ZenityGetsTheFilterTheNameAndTheKind) {
    // The filter string alternates names and patterns, parted by bars. A pattern given twice, as
    // in "*.car; *.car", is passed once, and the overwrite flag adds nothing when opening.
    const auto open = platform::ui::ZenityFileSelectionArguments(
        true, "/data/last.car",
        "Animation - Files (*.car;*.car) | *.car; *.car | All Files (*.*) | *.*; *.*  ||", OFN_OVERWRITEPROMPT);
    const std::vector<std::string> expected{"--file-selection", "--filename=/data/last.car",
                                            "--file-filter=Animation - Files (*.car;*.car) | *.car",
                                            "--file-filter=All Files (*.*) | *.*"};
    EXPECT_EQ(open, expected);
    const auto save = platform::ui::ZenityFileSelectionArguments(false, "", "", OFN_OVERWRITEPROMPT);
    EXPECT_EQ(save, (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite"}));
}

TEST(FileDialog, WithoutADisplayItCountsAsCancelledAndSaysSo) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    CFileDialog dialog(TRUE, "*.CAR", "x.car", OFN_HIDEREADONLY, "All (*.*) | *.* ||");
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No display"), std::string::npos);
    EXPECT_EQ(dialog.GetPathName(), "");
}

// A stand-in zenity on $PATH: it writes its arguments to a file and answers
// as the script says.
class FakeZenity : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("ozmar-zenity-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Script(const std::string& body) {
        const auto file = folder_ / "zenity";
        // Each argument goes on a line of its own, so a search that includes the line break
        // matches a whole argument's end.
        std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (folder_ / "args").string() << "'\n"
                            << body << "\n";
        chmod(file.c_str(), 0755);
    }
    std::filesystem::path folder_;
};

TEST_F(FakeZenity, TheChosenPathOrACancel) {
    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv path("PATH", folder_.c_str());
    Script("echo '/shows/Caf\xC3\xA9 Show.car'");
    CFileDialog chosen(TRUE, "*.CAR", "C:\\Last\\One.car", OFN_HIDEREADONLY, "Shows (*.car) | *.car ||");
    ASSERT_EQ(chosen.DoModal(), IDOK);
    // The program answers in UTF-8, where the accented letter is the two bytes C3 A9; the path
    // holds the single byte E9.
    EXPECT_EQ(chosen.GetPathName(), "/shows/Caf\xE9 Show.car");  // Windows-1252
    std::ifstream args(folder_ / "args");
    const std::string passed{std::istreambuf_iterator<char>(args), std::istreambuf_iterator<char>()};
    // The drive letter is dropped and the backslashes are turned before the name is passed on.
    EXPECT_NE(passed.find("--filename=/Last/One.car\n"), std::string::npos) << passed;

    // A non-zero exit code counts as cancelling.
    Script("exit 1");
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetPathName(), "");
}

TEST_F(FakeZenity, WithoutZenityItCountsAsCancelled) {
    ScopedEnv display("DISPLAY", ":99");
    ScopedEnv path("PATH", folder_.c_str());  // no zenity there
    CFileDialog dialog(TRUE);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("zenity"), std::string::npos);
}

}  // namespace
