// The sound library through SDL's audio (run by CTest with the dummy driver,
// which plays at the real rate without a sound card): a looped and a single
// wave, a stop and the shut-down leave no thread and every block accounted
// for.  Skipped unless OZMAR_AUDIO_BACKEND names "sdl".
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/VodororDLL/support/SoundTestRig.h"

namespace {

std::atomic<int> g_ends{0};
void CountEnd(DWORD_PTR, DWORD_PTR) { ++g_ends; }

TEST(SoundThroughSdl, WavesPlayAndEndAndShutDownLeavesNothing) {
    const char* backend = std::getenv("OZMAR_AUDIO_BACKEND");
    if (backend == nullptr || std::string(backend) != "sdl") GTEST_SKIP() << "OZMAR_AUDIO_BACKEND is not sdl";
    testsupport::TempFolder folder;
    soundtest::WriteFile(folder / "format.wav", soundtest::WaveFileBytes(176400));
    InitSound(nullptr);
    ASSERT_EQ(PlayWave(folder.SystemName("format.wav").c_str()), 0);
    ASSERT_TRUE(soundlib::SoundThreadRunning());

    LPWAVEHDREX loop = soundtest::MemoryWave(std::vector<int16_t>(1000, 500));
    LPWAVEHDREX single = soundtest::MemoryWave(std::vector<int16_t>(20000, -300));  // about 0.11 s
    const int loopId = PlayMemoryWaveLooped(loop);
    const int singleId = PlayMemoryWave(single);
    ASSERT_NE(loopId, 0);
    ASSERT_NE(singleId, 0);
    SetNotifyCallBack(singleId, &CountEnd, 0, 0);
    ASSERT_TRUE(soundtest::WaitFor([] { return g_ends.load() == 1; }, 10000));
    {
        soundlib::LockSound lock;
        EXPECT_EQ(soundlib::m_nCurrentlyPlaying.load(), 1);
        // Blocks went through the device.
        int played = 0;
        for (int i = 0; i < soundlib::kRingBlocks; ++i) played += soundlib::m_lpWaveHdr[i]->nPlayCount;
        EXPECT_GT(played, 3);
    }
    StopPlayingMemoryWave(loopId, 1);
    {
        // Nothing plays: the device is closed and every block is back.
        soundlib::LockSound lock;
        EXPECT_EQ(soundlib::m_hWaveOut, nullptr);
        EXPECT_EQ(soundlib::QueuedBlocks(), 0);
        EXPECT_EQ(soundlib::m_nInPlay.load(), 0);
    }
    EXPECT_EQ(ExitSound(), 1);
    EXPECT_FALSE(soundlib::SoundThreadRunning());
    EXPECT_FALSE(soundlib::RingExists());
    EXPECT_EQ(g_ends.load(), 1);
    FreeMemoryWave(loop);
    FreeMemoryWave(single);
}

}  // namespace
