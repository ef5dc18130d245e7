#include "Platform/qvimage/DebugMonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/kernel/Process.h"

namespace {

TEST(DebugMonitor, SendsChannelAndMessageToDebuggerOutputAndCaptures) {
    std::vector<std::string> output;
    platform::DebugOutputSink previous =
        platform::SetDebugOutputSink([&](const char* text) { output.emplace_back(text); });
    platform::DebugMonitorCapture outer;
    {
        platform::DebugMonitorCapture inner;
        EXPECT_EQ(QVDebugMonitor("VodororDLL_Page", "page %d of %s", 3, "x"), 0);
        EXPECT_EQ(inner.Entries(),
                  (std::vector<platform::DebugMonitorCapture::Entry>{{"VodororDLL_Page", "page 3 of x"}}));
    }
    QVDebugMonitor("PDibPicture", "%s", "after");
    platform::SetDebugOutputSink(previous);

    EXPECT_EQ(output, (std::vector<std::string>{"VodororDLL_Page [QVDeMon]: page 3 of x\n",
                                                "PDibPicture [QVDeMon]: after\n"}));
    EXPECT_EQ(outer.Entries().size(), 2u);
    outer.Clear();
    EXPECT_TRUE(outer.Entries().empty());
}

TEST(DebugMonitor, MarksMessagesThatDoNotFit) {
    platform::DebugMonitorCapture capture;
    const std::string tail(5000, 'x');
    QVDebugMonitor("C", "%s", tail.c_str());
    const std::string text = capture.Entries().at(0).second;
    EXPECT_EQ(text.size(), 4095u);
    EXPECT_EQ(text.substr(0, 34), "QVDebugMonitor - Buffer Overflow\n ");
    EXPECT_EQ(text.substr(34), std::string(4095 - 34, 'x'));

    QVDebugMonitor("C", "%s", std::string(4095, 'y').c_str());  // exactly fits
    EXPECT_EQ(capture.Entries().at(1).second, std::string(4095, 'y'));
}

TEST(DebugMonitor, CaptureIsThreadSafe) {
    platform::DebugMonitorCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) QVDebugMonitor("T", "%d", t);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(capture.Entries().size(), 400u);
}

}  // namespace
