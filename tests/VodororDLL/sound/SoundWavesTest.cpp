// The per-wave operations: group volumes, the limit of playing waves, end
// notification by window, and the library's refusal of records and blocks
// it does not hold.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Platform/ui/Messages.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/VodororDLL/support/SoundTestRig.h"

namespace {

using soundtest::MemoryWave;
using soundtest::Now;
using soundtest::SoundRig;
using soundtest::WaitFor;

// Volumes are held between 0 and 128, and everything above 120 becomes 128: 121 and 500 both read
// back as 128, while 120 stays 120 and -5 becomes 0.
TEST(SoundGroupVolumes, SetAndGet) {
    SoundRig rig;
    const struct {
        int volume, group, expected;
    } cases[] = {{121, 3, 128}, {120, 3, 120}, {0, 4, 0}, {-5, 5, 0}, {500, 6, 128}, {1, 255, 1}};
    for (const auto& c : cases) {
        SetGroupVolume(c.volume, c.group);
        EXPECT_EQ(GetVolume(c.group), c.expected) << c.volume << " " << c.group;
    }
    // Only groups 0 to 255 exist. A set outside them is dropped, and a get outside them answers
    // the full 128 rather than the 50 given here.
    SetGroupVolume(50, 256);
    SetGroupVolume(50, -1);
    EXPECT_EQ(GetVolume(256), 128);
    EXPECT_EQ(GetVolume(300), 128);
    EXPECT_EQ(GetVolume(-1), 128);
    // The groups never set must still be at 128. This also shows that the sets for 256 and -1 did
    // not spill into a neighbouring group: 255 still has its 1, and 0 its 128.
    for (int group = 0; group < 256; ++group) {
        if (group >= 3 && group <= 6) continue;
        ASSERT_EQ(GetVolume(group), group == 255 ? 1 : 128) << group;
    }
    SetMainPeak(77);
    EXPECT_EQ(GetVolume(0), 77);
}

TEST(SoundGroupVolumes, InitSoundChangesNothingTheSecondTime) {
    SoundRig rig;
    SetGroupVolume(33, 8);
    EXPECT_EQ(InitSound(nullptr), 1);
    EXPECT_EQ(GetVolume(8), 33);
}

TEST(SoundWaveStarts, SeventyEightWavesPlayAtOnceAndTheNextStartGivesZero) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    LPWAVEHDREX wave = MemoryWave(std::vector<int16_t>(64, 1));
    std::vector<int> ids;
    // The waves are looped so that none ends and gives up its slot while the rest start. One
    // record serves all 78 starts, each with an id of its own.
    for (int i = 0; i < 78; ++i) {
        ids.push_back(PlayMemoryWaveLooped(wave));
        ASSERT_NE(ids.back(), 0) << i;
    }
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1);
    EXPECT_EQ(PlayMemoryWave(wave), 0);
    EXPECT_EQ(soundlib::m_nCurrentlyPlaying.load(), 78);
    // The refused start used no id; a freed slot takes the next wave.
    StopPlayingMemoryWave(ids[10], 0);
    EXPECT_EQ(PlayMemoryWave(wave), ids.back() + 1);
    FreeMemoryWave(wave);
}

TEST(SoundWaveStarts, RecordsTheLibraryDidNotHandOutAreRefused) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    _WAVEHDREX stranger{};
    // With a length other than 0, the refusal cannot be put down to an empty record; what counts
    // is that the library did not hand it out.
    stranger.dwTotalLength = 4;
    EXPECT_EQ(PlayMemoryWave(&stranger), 0);
    EXPECT_EQ(PlayMemoryWave(nullptr), 0);
    FreeMemoryWave(&stranger);  // ignored
    LPWAVEHDREX wave = MemoryWave({1, 2});
    FreeMemoryWave(wave);
    EXPECT_EQ(PlayMemoryWave(wave), 0);  // freed already
    FreeMemoryWave(wave);                // and not freed twice
}

TEST(SoundWaveStarts, MessagesActOnlyOnWhatTheLibraryHolds) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    LPWAVEHDREX wave = MemoryWave({1, 2});
    _WAVEHDREX stranger{};
    // A wParam of 0 with a record or data block still loaded must free neither: the checks at the
    // end find the record known and its data lockable.
    ASSERT_TRUE(soundlib::PostSoundMessage(soundlib::kMsgFreeRecord, 0, reinterpret_cast<LPARAM>(wave)));
    ASSERT_TRUE(soundlib::PostSoundMessage(soundlib::kMsgFreeData, 0, reinterpret_cast<LPARAM>(wave->hData)));
    ASSERT_TRUE(soundlib::PostSoundMessage(soundlib::kMsgRefill, 0, reinterpret_cast<LPARAM>(&stranger)));
    // This number is the address of no record, so the library has to compare it with what it holds
    // before reading through it.
    ASSERT_TRUE(soundlib::PostSoundMessage(soundlib::kMsgFreeRecord, 0, 12345));
    ASSERT_TRUE(soundlib::PostSoundMessage(soundlib::kMsgFill, 0, 0));
    // The messages are served in order: once a wave started afterwards is
    // stopped through the mailbox, the earlier ones have been served.
    const int id = PlayMemoryWaveLooped(wave);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(soundlib::PostSoundMessage(soundlib::kMsgStopWave, static_cast<WPARAM>(id), 0));
    ASSERT_TRUE(WaitFor([] { return soundlib::m_nCurrentlyPlaying.load() == 0; }));
    EXPECT_TRUE(soundlib::IsLoadedWaveRecord(wave));
    EXPECT_NE(GlobalLock(wave->hData), nullptr);
    GlobalUnlock(wave->hData);
    FreeMemoryWave(wave);
}

TEST(SoundNotification, AWindowIsToldAtTheEndOrAtOnceForAnEndedWave) {
    SoundRig rig;
    Now() = 700000;
    ASSERT_EQ(rig.Start(22050), 0);
    HWND window = platform::CreateWindowRecord(nullptr, 10, 10);
    LPWAVEHDREX wave = MemoryWave(std::vector<int16_t>(10, 3));
    const int id = PlayMemoryWave(wave);
    ASSERT_NE(id, 0);
    // While the wave plays, the call answers the value to be sent, here 7; for an ended wave it
    // answers TRUE.
    EXPECT_EQ(SetNotifyWindow(id, window, 0x500, 7), 7);
    ASSERT_TRUE(WaitFor([] { return soundlib::m_bHave2Notify.load() == 1; }));  // mixed to its end
    // Being mixed to its end is not enough for the message to be sent: the notice stays pending
    // until the clock has moved on.
    Now() = Now() + 100000;
    MSG message{};
    ASSERT_TRUE(WaitFor([&] { return PeekMessageA(&message, window, 0x500, 0x500, PM_REMOVE) != FALSE; }));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.lParam, 0);
    // Ended: posted at once.
    EXPECT_EQ(SetNotifyWindow(id, window, 0x501, 9), TRUE);
    // No waiting here: the call itself posts the message before it returns.
    ASSERT_TRUE(PeekMessageA(&message, window, 0x501, 0x501, PM_REMOVE));
    EXPECT_EQ(message.wParam, 9u);
    DestroyWindow(window);
    FreeMemoryWave(wave);
}

TEST(SoundNotification, SetNotifyWindowBeforeTheOutputStartsGivesZero) {
    SoundRig rig;
    EXPECT_EQ(SetNotifyWindow(1, nullptr, 0x500, 7), 0);
}

// The wave plays in group 3, yet stopping the main wave ends it too: the stop covers all playing
// waves, besides setting the volume of group 0 to 1.
TEST(SoundMainWave, StopPlayingMainWaveSilencesGroupZeroAndTheQueue) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    SetLoadStrategy(1);
    LPWAVEHDREX wave = MemoryWave(std::vector<int16_t>(64, 1000));
    ASSERT_NE(PlayMemoryWaveLoopedInGroup(wave, 3), 0);
    soundlib::ReadBlocks();
    ASSERT_EQ(rig.fake().Complete(5), 5);
    {
        // The lock is held over the stop and the checks, so that no other holder can change the
        // count or the queued blocks in between.
        soundlib::LockSound lock;
        StopPlayingMainWave();
        EXPECT_EQ(GetVolume(0), 1);
        EXPECT_EQ(soundlib::m_nCurrentlyPlaying.load(), 0);
        // The wave is 1000 in each sample, so a 0 in a block that was already queued shows that
        // the stop silenced it.
        for (std::size_t i = 0; i < rig.fake().Queued(); ++i) EXPECT_EQ(rig.QueuedSamples(i)[9], 0) << i;
    }
    FreeMemoryWave(wave);
}

}  // namespace
