/*
 * Opens real files in a temporary folder, starts a watch on their descriptors, changes the files
 * and checks whether TakeChange reports it. TakeChange both reads and clears the flag, and the
 * first call after a successful Start answers true without any change, so that answer is taken
 * before the change under test is made. Expected changes are polled for through ChangeSeen,
 * because another thread raises the flag. Where no change may be reported, a single look after a
 * short wait has to do.
 */
#include "Platform/fs/RemovalWatch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Platform/fs/NativeFile.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::RemovalWatch;
using testsupport::TempFolder;

// The watching thread raises the flag a moment after the change.
bool ChangeSeen(RemovalWatch& watch) {
    // Ten seconds is only the ceiling: a change normally ends the loop at one of the next polls. A
    // true answer has already consumed the flag, which lets a caller check afterwards that nothing
    // more is pending.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (watch.TakeChange()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// A file open for appending, created when missing.
platform::File OpenFile(const std::string& path) {
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::Write;
    options.creation = platform::FileCreation::OpenAlways;
    options.append = true;
    platform::File file;
    file.Open(path, options);
    return file;
}

TEST(RemovalWatch, ChangesToTheFilesNamesOrAttributesRaiseTheFlagOnce) {
    TempFolder temp;
    const std::string path = temp / "watched.log";
    const struct {
        const char* what;
        std::function<int()> change;
    } cases[] = {
        {"the name removed", [&] { return unlink(path.c_str()); }},
        {"a second name", [&] { return link(path.c_str(), (temp / "second.log").c_str()); }},
        {"the permissions changed", [&] { return chmod(path.c_str(), 0640); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new file with one name. The second case leaves both names behind, and
        // link() would fail with EEXIST if second.log were still there. The results are ignored
        // since a name may be missing, as both are in the first round.
        unlink(path.c_str());
        unlink((temp / "second.log").c_str());
        platform::File file = OpenFile(path);
        ASSERT_GE(file.Descriptor(), 0);
        RemovalWatch watch;
        ASSERT_TRUE(watch.Start(file.Descriptor()));
        EXPECT_TRUE(watch.TakeChange()) << "the first look checks the file";
        EXPECT_FALSE(watch.TakeChange());
        ASSERT_EQ(c.change(), 0);
        EXPECT_TRUE(ChangeSeen(watch));
        EXPECT_FALSE(watch.TakeChange()) << "one change is told once";
    }
}

TEST(RemovalWatch, WritesAloneRaiseNothing) {
    TempFolder temp;
    platform::File file = OpenFile(temp / "busy.log");
    RemovalWatch watch;
    ASSERT_TRUE(watch.Start(file.Descriptor()));
    ASSERT_TRUE(watch.TakeChange());
    // These writes change the file's size and modification time, 5000 bytes in all, but neither
    // its names nor its permissions. The fsync then pushes that state out before the look.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(write(file.Descriptor(), "line\n", 5), 5);
    ASSERT_EQ(fsync(file.Descriptor()), 0);
    // The absence of a change cannot be polled for, so the watching thread gets 50 ms in which a
    // wrongly raised flag would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(watch.TakeChange());
}

// Two watches on one file share the kernel's watch: ending one leaves the
// other watching.
TEST(RemovalWatch, AFileWatchedTwiceStaysWatchedWhenOneWatchEnds) {
    TempFolder temp;
    const std::string path = temp / "shared.log";
    platform::File first = OpenFile(path);
    // The path exists by now, so this opens the same file again under a descriptor of its own.
    platform::File second = OpenFile(path);
    RemovalWatch kept;
    ASSERT_TRUE(kept.Start(first.Descriptor()));
    ASSERT_TRUE(kept.TakeChange());
    {
        // The inner scope destroys this watch before the unlink, while the other one is still
        // running.
        auto ended = std::make_unique<RemovalWatch>();
        ASSERT_TRUE(ended->Start(second.Descriptor()));
    }
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_TRUE(ChangeSeen(kept));
}

TEST(RemovalWatch, NothingOpenIsNotWatched) {
    RemovalWatch watch;
    // After a failed Start there is no first true answer either, and Stop must cope with a watch
    // that never ran.
    EXPECT_FALSE(watch.Start(-1));
    EXPECT_FALSE(watch.Watching());
    EXPECT_FALSE(watch.TakeChange());
    watch.Stop();
}

}  // namespace
