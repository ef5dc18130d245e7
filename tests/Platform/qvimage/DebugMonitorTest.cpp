/*
 * Checks that QVDebugMonitor formats a message for a named channel and writes it to the debugger
 * output only if QVDebug.txt lists that channel. The fixture points the monitor at a temporary
 * folder and collects the output through a sink, while a DebugMonitorCapture records calls whether
 * listed or not. The list is kept after the first read, so a test normally writes the file through
 * Channels, which also makes the monitor read it again.
 */
#include "Platform/qvimage/DebugMonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/process/Process.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// A channel file with the given text in a folder of its own, and the
// debugger output collected while the object lives.
class DebugMonitorChannels : public ::testing::Test {
protected:
    TempFolder folder_;
    std::vector<std::string> output_;
    platform::DebugOutputSink previous_;

    void SetUp() override {
        // The sink holds a pointer to this fixture, so TearDown must put the previous one back
        // before the object goes.
        previous_ = platform::SetDebugOutputSink([this](const char* text) { output_.emplace_back(text); });
        platform::SetDebugMonitorFolder(folder_.path().c_str());
    }
    void TearDown() override {
        platform::SetDebugMonitorFolder(nullptr);
        platform::SetDebugOutputSink(previous_);
    }
    // The file is written first, then the folder is set again to drop the list already read.
    // Without that second step, later cases in one test would still see the first case's channels.
    void Channels(const std::string& text) {
        testsupport::WriteFile(folder_ / "QVDebug.txt", text);
        platform::SetDebugMonitorFolder(folder_.path().c_str());
    }
};

TEST_F(DebugMonitorChannels, SendsListedChannelsAndCapturesEveryCall) {
    Channels("VodororDLL_Page\nPDibPicture\n");
    platform::DebugMonitorCapture outer;
    {
        // Captures nest: a call made while both live is recorded by both, as the bare message
        // without the channel prefix.
        platform::DebugMonitorCapture inner;
        EXPECT_EQ(QVDebugMonitor("VodororDLL_Page", "page %d of %s", 3, "x"), 0);
        EXPECT_EQ(inner.Entries(),
                  (std::vector<platform::DebugMonitorCapture::Entry>{{"VodororDLL_Page", "page 3 of x"}}));
    }
    QVDebugMonitor("PDibPicture", "%s", "after");
    QVDebugMonitor("Unlisted", "%s", "silent");

    EXPECT_EQ(output_, (std::vector<std::string>{"VodororDLL_Page [QVDeMon]: page 3 of x\n",
                                                 "PDibPicture [QVDeMon]: after\n"}));
    // One call made under the inner capture, one listed and one unlisted.
    EXPECT_EQ(outer.Entries().size(), 3u);
    outer.Clear();
    EXPECT_TRUE(outer.Entries().empty());
}

TEST_F(DebugMonitorChannels, WithoutChannelFileNothingIsWritten) {
    platform::DebugMonitorCapture capture;
    QVDebugMonitor("WyStorage_Talvo", "%s", "x");
    EXPECT_TRUE(output_.empty());
    EXPECT_EQ(capture.Entries().size(), 1u);
}

// Words are split at blanks, tabs and line ends, so one line can list several channels. A '#'
// hides the rest of its line: the first case lists one channel, not three. Names match by exact
// case, and a channel listed twice still writes a message once.
TEST_F(DebugMonitorChannels, ChannelListRules) {
    struct Case {
        const char* file;
        std::vector<std::string> written;  // channels out of A, B, wystorage_talvo, WyStorage_Talvo
    } cases[] = {
        {"WyStorage_Talvo # A B\n", {"WyStorage_Talvo"}},
        {"#WyStorage_Talvo A\nB", {"B"}},                     // comment line; last word without line end
        {"# A B WyStorage_Talvo\n", {}},
        {"WYSTORAGE_TALVO\nWyStorage_Talvo\nWyStorage_Talvo\n", {"WyStorage_Talvo"}},
        {"  A\tB\r\n", {"A", "B"}},
    };
    for (const Case& c : cases) {
        Channels(c.file);
        output_.clear();
        // Output follows the order of these calls, so `written` must name its channels in this
        // order, not in the file's.
        for (const char* channel : {"A", "B", "wystorage_talvo", "WyStorage_Talvo"}) QVDebugMonitor(channel, "m");
        std::vector<std::string> expected;
        for (const std::string& channel : c.written) expected.push_back(channel + " [QVDeMon]: m\n");
        EXPECT_EQ(output_, expected) << c.file;
    }
}

TEST_F(DebugMonitorChannels, LongWordsAreCut) {
    const std::string word(1500, 'w');
    // Both words are cut to the same 1023 letters: the first loses 477, the second only its final
    // x.
    Channels(word + "\n" + word.substr(0, 1023) + "x\n");
    QVDebugMonitor(word.c_str(), "m");  // listed only in its cut form
    QVDebugMonitor(word.substr(0, 1023).c_str(), "m");
    EXPECT_EQ(output_, (std::vector<std::string>{word.substr(0, 1023) + " [QVDeMon]: m\n"}));
}

TEST_F(DebugMonitorChannels, FileIsReadOnceUntilShutdown) {
    Channels("A\n");
    QVDebugMonitor("A", "1");
    // Written directly, because Channels would make the monitor read the file again.
    testsupport::WriteFile(folder_ / "QVDebug.txt", "B\n");
    QVDebugMonitor("B", "2");  // not read again
    platform::ShutdownDebugMonitor();
    QVDebugMonitor("B", "3");  // read anew, and shut down again afterwards
    // No second shutdown is needed after this write: a call made after shutdown does not keep the
    // list it read, so the next one finds A.
    testsupport::WriteFile(folder_ / "QVDebug.txt", "A\n");
    QVDebugMonitor("A", "4");
    EXPECT_EQ(output_, (std::vector<std::string>{"A [QVDeMon]: 1\n", "B [QVDeMon]: 3\n", "A [QVDeMon]: 4\n"}));
}

TEST_F(DebugMonitorChannels, MarksMessagesThatDoNotFit) {
    Channels("C\n");
    platform::DebugMonitorCapture capture;
    std::string message;
    // The repeating alphabet shows whether text was overwritten or shifted. Position 34 holds 'i'
    // (34 % 26 = 8); had the 34-character mark pushed the message along, 'a' would stand there.
    for (int i = 0; i < 5000; ++i) message += static_cast<char>('a' + i % 26);
    QVDebugMonitor("C", "%s", message.c_str());
    const std::string text = capture.Entries().at(0).second;
    EXPECT_EQ(text.size(), 4095u);
    EXPECT_EQ(text.substr(0, 34), "QVDebugMonitor - Buffer Overflow\n ");
    // The mark replaces the first 34 characters, and the end is cut at 4095.
    EXPECT_EQ(text.substr(34), message.substr(34, 4095 - 34));
    EXPECT_EQ(output_.at(0), "C [QVDeMon]: " + text + "\n");

    QVDebugMonitor("C", "%s", std::string(4095, 'y').c_str());  // exactly fits
    EXPECT_EQ(capture.Entries().at(1).second, std::string(4095, 'y'));
}

TEST_F(DebugMonitorChannels, FirstCallsFromManyThreads) {
    // Leaves the list unread, so the four threads compete to make the first read.
    Channels("T\n");
    platform::DebugMonitorCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) QVDebugMonitor("T", "%d", t);
        });
    }
    // The sink appends to a plain vector without a lock of its own, so the counts rely on its
    // calls not overlapping, and are read only after all threads have ended.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(capture.Entries().size(), 400u);
    EXPECT_EQ(output_.size(), 400u);
}

}  // namespace
