// The sound thread: it is told of each opening of the device (MM_WOM_OPEN
// with the device in wParam) and runs below normal priority.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "Platform/process/ThreadPriority.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/VodororDLL/support/SoundTestRig.h"

namespace {

using soundtest::SoundRig;
using soundtest::WaitFor;

// What the watch saw on the sound thread: the devices of the MM_WOM_OPEN
// messages and the thread's priority when each came.
struct Seen {
    std::mutex mutex;
    std::vector<HWAVEOUT> opened;
    std::vector<int> priorities;
};

Seen& TheSeen() {
    static Seen seen;
    return seen;
}

void Watch(UINT message, WPARAM wParam, LPARAM) {
    if (message != MM_WOM_OPEN) return;
    Seen& seen = TheSeen();
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.opened.push_back(reinterpret_cast<HWAVEOUT>(wParam));
    seen.priorities.push_back(GetThreadPriority(GetCurrentThread()));
}

class SoundThread : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(TheSeen().mutex);
            TheSeen().opened.clear();
            TheSeen().priorities.clear();
        }
        previous_ = soundlib::WatchSoundMessages(&Watch);
    }
    void TearDown() override { soundlib::WatchSoundMessages(previous_); }

    static std::size_t OpensSeen() {
        std::lock_guard<std::mutex> lock(TheSeen().mutex);
        return TheSeen().opened.size();
    }

private:
    soundlib::SoundMessageWatch previous_ = nullptr;
};

TEST_F(SoundThread, EveryOpeningOfTheDeviceReachesTheThreadBelowNormalPriority) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);  // opens the device, which the thread then closes
    ASSERT_TRUE(WaitFor([] { return OpensSeen() == 1; }));

    LPWAVEHDREX wave = soundtest::MemoryWave(std::vector<int16_t>(64, 1));
    ASSERT_NE(PlayMemoryWaveLooped(wave), 0);  // opens it again
    HWAVEOUT device = nullptr;
    {
        soundlib::LockSound lock;
        device = soundlib::m_hWaveOut;
    }
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(WaitFor([] { return OpensSeen() == 2; }));
    {
        std::lock_guard<std::mutex> lock(TheSeen().mutex);
        EXPECT_EQ(TheSeen().opened[1], device);
        EXPECT_EQ(TheSeen().priorities,
                  (std::vector<int>{THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_BELOW_NORMAL}));
    }
    EXPECT_EQ(rig.fake().Opens(), 2);
    // The caller's thread keeps its own priority.
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    FreeMemoryWave(wave);
}

}  // namespace
