/*
 * Tests the helpers for message boxes, directory creation, scoped locking and display sizes.
 * Message boxes go to a recording backend that supplies queued answers, and windows are records
 * made without a screen, so no user is needed. Directory tests work in a temporary folder and
 * check the result on the real file system. The lock tests ask a second thread whether the lock is
 * free, as the owning thread could enter it again.
 */
#include "Sources/SystemHelpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "Platform/process/Process.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(VuzMessageBox, ShowsAnAlertOverTheActiveWindow) {
    // Declared before the backend that points to it, so it is destroyed after it.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend(&boxes);
    HWND window = platform::CreateWindowRecord(nullptr, 200, 100);
    HWND previous = SetActiveWindow(window);
    // Only one answer is queued: the first box takes it, and the second falls back to IDOK.
    boxes.QueueAnswer(IDNO);

    EXPECT_EQ(VuzMessageBox("Really?", MB_YESNO | MB_ICONQUESTION, 1234), IDNO);
    EXPECT_EQ(VuzMessageBox("Done"), IDOK);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, window);
    EXPECT_EQ(shown[0].caption, "Alert");
    EXPECT_EQ(shown[0].text, "Really?");
    EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[1].type, MB_OK);

    SetActiveWindow(previous);
    DestroyWindow(window);
}

class MakedirsTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder_;
    const std::string root_ = folder_.path();
    // Taken before the test body runs, to show afterwards that makedirs has not moved the current
    // directory.
    const fs::path cwd_ = fs::current_path();
};

TEST_F(MakedirsTest, ExistingPathSucceedsAndMissingLevelsAreCreated) {
    fs::create_directory(root_ + "/a");
    EXPECT_EQ(makedirs(folder_.SystemName("a").c_str()), 0);
    // "a" exists already, so only "b" and "c" are created. The drive prefix does not become part
    // of the path on disk.
    EXPECT_EQ(makedirs(("C:" + folder_.SystemName("a\\b\\c")).c_str()), 0);
    EXPECT_TRUE(fs::is_directory(root_ + "/a/b/c"));
    // Existing levels in another letter case are used as they are.
    EXPECT_EQ(makedirs(folder_.SystemName("A\\B\\d\\").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(root_ + "/a/b/d"));
    EXPECT_FALSE(fs::exists(root_ + "/A"));
    EXPECT_EQ(fs::current_path(), cwd_);
}

TEST_F(MakedirsTest, RelativePathIsCreatedBelowTheCurrentDirectory) {
    // Kept outside the block so that the checks run after the old current folder is back.
    int plain;
    int onDrive;
    {
        const testsupport::ScopedCurrentFolder inRoot(root_);
        plain = makedirs("x\\y");
        // Without a backslash after the colon the path is relative, so "v" lands beside "x" in the
        // temporary folder.
        onDrive = makedirs("C:v\\w");  // relative to the drive's current directory
    }
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(onDrive, 0);
    EXPECT_TRUE(fs::is_directory(root_ + "/x/y"));
    EXPECT_TRUE(fs::is_directory(root_ + "/v/w"));
}

TEST_F(MakedirsTest, LevelThatIsAFileOrABadNameFails) {
    testsupport::WriteFile(root_ + "/file", "x");
    // A file stands where a directory level is needed, so "sub" cannot be created below it.
    EXPECT_NE(makedirs(folder_.SystemName("file\\sub").c_str()), 0);
    EXPECT_NE(makedirs(folder_.SystemName("a:b").c_str()), 0);
    EXPECT_FALSE(fs::exists(root_ + "/a:b"));
    EXPECT_NE(makedirs(""), 0);
}

// Whether another thread can enter the lock now (and leaves it again).
bool FreeForOthers(CSimpleLock& lock) {
    // Enter and Leave have to run on the same thread, hence both in one task. get() waits for it,
    // so the captured reference stays valid.
    return std::async(std::launch::async, [&lock] {
               const bool entered = lock.TryEnter();
               if (entered) lock.Leave();
               return entered;
           }).get();
}

TEST(CStackLock, HoldsTheLockForItsScope) {
    CSimpleLock lock;
    {
        CStackLock holder(lock);
        EXPECT_EQ(lock.GetCount(), 1);
        EXPECT_EQ(lock.GetThreadId(), GetCurrentThreadId());
        holder.Enter();  // already holding: no second entry
        EXPECT_EQ(lock.GetCount(), 1);
        EXPECT_FALSE(FreeForOthers(lock));
    }
    EXPECT_EQ(lock.GetCount(), 0);
    EXPECT_TRUE(FreeForOthers(lock));
}

TEST(CStackLock, AlreadyHeldLockIsTakenOverAndLeftOnce) {
    CSimpleLock lock;
    lock.Enter();
    lock.Enter();  // recursive
    {
        // True says that the caller already holds the lock: the count stays at 2, and the
        // destructor gives back one entry.
        CStackLock holder(lock, true);
        EXPECT_EQ(lock.GetCount(), 2);
    }
    EXPECT_EQ(lock.GetCount(), 1);
    EXPECT_FALSE(FreeForOthers(lock));
    // The second Enter needs its own Leave; only at a count of 0 can other threads get in.
    lock.Leave();
    EXPECT_TRUE(FreeForOthers(lock));
}

TEST(GetDisplaySize, ParentClientAreaElseTheScreen) {
    HWND top = platform::CreateWindowRecord(nullptr, 640, 480);
    HWND child = platform::CreateWindowRecord(top, 100, 50);
    // A window without a parent is measured by the screen, not by its own 640 by 480.
    EXPECT_EQ(GetDisplaySizeX(top), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDisplaySizeY(top), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(GetDisplaySizeX(nullptr), GetSystemMetrics(SM_CXSCREEN));
    // The size is that of the parent's client area; the child's own width of 100 plays no part.
    EXPECT_EQ(GetDisplaySizeX(child), 640);
    EXPECT_EQ(GetDisplaySizeY(child), 480);
    // Destroying the parent destroys its child window too.
    DestroyWindow(top);
}

}  // namespace
