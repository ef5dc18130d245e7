// The sound engine on the fake device: start of output, mixing, filling,
// end reports, re-mixing, fade-out, the device's opening and closing, and
// shut-down.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "Platform/fs/NativeFile.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/VodororDLL/support/SoundTestRig.h"

namespace {

using soundtest::MemoryWave;
using soundtest::Now;
using soundtest::SoundRig;
using soundtest::WaitFor;

std::vector<int16_t> Constant(std::size_t count, int16_t value) { return std::vector<int16_t>(count, value); }

// The expected times follow from whole-number division. A block holds 8192 bytes, so 176400 bytes
// per second make 176400 / 8192 = 21 blocks a second and 1000 / 21 = 47 ms; 22050 make 2 blocks
// and 500 ms, although the exact time is nearer 371. At 4000 the count of blocks a second would be
// 0, and the expected time is 8192 * 1000 / 4000 = 2048 ms instead.
TEST(SoundEngineStart, BlockTimeFollowsTheFormatsBytesPerSecond) {
    const struct {
        DWORD bytesPerSecond;
        LONG time4Block;
    } cases[] = {{176400, 47}, {22050, 500}, {8192, 1000}, {4000, 2048}};
    for (const auto& c : cases) {
        SoundRig rig;
        ASSERT_EQ(rig.Start(c.bytesPerSecond), 0);
        EXPECT_EQ(soundlib::m_nTime4Block.load(), c.time4Block) << c.bytesPerSecond;
        EXPECT_EQ(soundlib::m_nBytesSample.load(), c.bytesPerSecond);
        EXPECT_TRUE(soundlib::SoundThreadRunning());
        EXPECT_EQ(rig.fake().Writes(), 1);  // the silent block that starts the device
    }
}

// A file has to be turned down before the thread, the ring or the device comes into being, so the
// caller has nothing to shut down after a -1. The fake's count of opens proves that the device was
// not even opened and closed again.
TEST(SoundEngineStart, BadFormatFilesFailAndLeaveNothingOpen) {
    using soundtest::WaveFileBytes;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not PCM", WaveFileBytes(176400, 2, 16, 44100, {0, 0}, 3)},
        {"no data chunk", WaveFileBytes(176400, 2, 16, 44100, {0, 0}, 1, 16, false)},
        {"empty data", WaveFileBytes(176400, 2, 16, 44100, {}, 1)},
        {"fmt of 8 bytes", WaveFileBytes(176400, 2, 16, 44100, {0, 0}, 1, 8)},
        {"fmt of 70,000 bytes", WaveFileBytes(176400, 2, 16, 44100, {0, 0}, 1, 70000)},
        {"24-bit samples", WaveFileBytes(264600, 2, 24, 44100)},
        {"no bytes per second", WaveFileBytes(0)},
        {"not RIFF", "RIFX" + WaveFileBytes(176400).substr(4)},
        {"cut short", WaveFileBytes(176400).substr(0, 30)},
    };
    for (const auto& c : cases) {
        SoundRig rig;
        soundtest::WriteFile(rig.folder() / "bad.wav", c.bytes);
        EXPECT_EQ(PlayWave(rig.folder().SystemName("bad.wav").c_str()), -1) << c.what;
        EXPECT_FALSE(soundlib::SoundThreadRunning()) << c.what;
        EXPECT_FALSE(soundlib::RingExists()) << c.what;
        EXPECT_EQ(rig.fake().Opens(), 0) << c.what;
    }
    SoundRig rig;
    EXPECT_EQ(PlayWave(rig.folder().SystemName("missing.wav").c_str()), -1);
    EXPECT_EQ(PlayWave(nullptr), -1);
}

// The result 1 is not the -1 of a bad file: the format was accepted and the output is set up, so
// the ring and the thread stay although the device took no block.
TEST(SoundEngineStart, ADeviceThatRefusesTheFirstBlockGivesOneAndKeepsTheRing) {
    SoundRig rig;
    rig.fake().RefuseWrites(true);
    EXPECT_EQ(rig.Start(), 1);
    EXPECT_TRUE(soundlib::RingExists());
    EXPECT_TRUE(soundlib::SoundThreadRunning());
    EXPECT_EQ(GetVolume(10), 60);
}

TEST(SoundEngineStart, ExitSoundEndsTheThreadAndPlayDifferentWaveStartsAnew) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    LPWAVEHDREX wave = MemoryWave(Constant(100, 5));
    ASSERT_NE(PlayMemoryWaveLooped(wave), 0);
    // Waiting for the first fill of 8 blocks makes sure that ExitSound ends an output that is
    // really playing, with blocks still in the device's queue.
    ASSERT_TRUE(WaitFor([&] { return rig.fake().Queued() == 8; }));
    EXPECT_EQ(ExitSound(), 1);
    EXPECT_FALSE(soundlib::SoundThreadRunning());
    EXPECT_FALSE(soundlib::RingExists());
    EXPECT_FALSE(rig.fake().IsOpen());
    EXPECT_EQ(soundlib::m_nCurrentlyPlaying.load(), 0);
    // The wave record outlives the output it was played on. It cannot start while there is no
    // ring, but the same record plays again after the new start below, and the test still has to
    // free it.
    EXPECT_EQ(PlayMemoryWave(wave), 0);  // no output

    soundtest::WriteFile(rig.folder() / "other.wav", soundtest::WaveFileBytes(22050));
    EXPECT_EQ(PlayDifferentWave(rig.folder().SystemName("other.wav").c_str()), 0);
    EXPECT_TRUE(soundlib::SoundThreadRunning());
    EXPECT_EQ(soundlib::m_nTime4Block.load(), 500);
    EXPECT_EQ(rig.fake().LastFormat().nAvgBytesPerSec, 22050u);
    EXPECT_NE(PlayMemoryWave(wave), 0);
    FreeMemoryWave(wave);
}

// Mixing, read from the first block filled while the test holds the fill
// (load strategy 1: the sound thread leaves filling to the caller).
struct MixCase {
    const char* what;
    struct Wave {
        std::vector<int16_t> samples;
        int group;
        bool looped;
    };
    std::vector<Wave> waves;
    // Each pair is group first and volume second, the reverse of SetGroupVolume's arguments.
    std::vector<std::pair<int, int>> groupVolumes;
    std::vector<int16_t> expected;  // the first samples of the block
};

TEST(SoundEngineMixing, FirstBlockOfEachMix) {
    // A sample is scaled as (sample * volume) >> 7, so 128 leaves it as it is and 64 halves it
    // towards minus infinity: -3 * 64 = -192 gives -2, and 5 * 64 = 320 gives 2. The waves are
    // then added and held to 16 bits: 30000 + 10000 becomes 32767, while 5 + 7 stays 12.
    const MixCase cases[] = {
        {"sum above 32767 clamps",
         {{{30000, -30000, 5}, 0, false}, {{10000, -10000, 7}, 0, false}},
         {},
         {32767, -32768, 12}},
        {"group 64 halves, rounding down", {{{-3, 5, 4000, -1}, 64, false}}, {{64, 64}}, {-2, 2, 2000, -1}},
        {"group 64 added to another wave", {{{100, 100}, 0, false}, {{-3, 5}, 64, false}}, {{64, 64}}, {98, 102}},
        {"volume 128 copies", {{{-32768, 32767, 1}, 0, false}}, {}, {-32768, 32767, 1}},
        {"group above 255 plays at 128", {{{1000, -1000}, 300, false}}, {}, {1000, -1000}},
        {"a group at 0 later mixes silently", {{{1000, 1000}, 9, false}, {{7, 7}, 0, false}}, {{9, 0}}, {7, 7}},
        {"a short looped wave repeats", {{{1, 2, 3}, 0, true}}, {}, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {"the rest of a block is silence", {{{9, 9}, 0, false}}, {}, {9, 9, 0, 0}},
    };
    for (const MixCase& c : cases) {
        SoundRig rig;
        ASSERT_EQ(rig.Start(), 0);
        // The strategy has to be set before the first wave starts. Otherwise the sound thread
        // could fill blocks at the old group volumes, and block 0 would not hold the mix under
        // test.
        SetLoadStrategy(1);
        std::vector<LPWAVEHDREX> waves;
        for (const auto& w : c.waves) {
            waves.push_back(MemoryWave(w.samples));
            const int id = w.looped ? PlayMemoryWaveLoopedInGroup(waves.back(), w.group)
                                    : PlayMemoryWaveInGroup(waves.back(), w.group);
            ASSERT_NE(id, 0) << c.what;
        }
        // The volumes are set after the waves have started because a group already at 0 refuses a
        // start; the case with group 9 at 0 would fail at the ASSERT_NE above.
        for (auto [group, volume] : c.groupVolumes) SetGroupVolume(volume, group);
        soundlib::ReadBlocks();
        ASSERT_EQ(rig.fake().Queued(), 22u) << c.what;
        std::vector<int16_t> block = rig.QueuedSamples(0);
        // Cuts the block down to the samples the case names, so the rest of the block goes
        // unchecked here.
        block.resize(c.expected.size());
        EXPECT_EQ(block, c.expected) << c.what;
        if (c.waves.size() == 1 && c.waves[0].looped) {
            // The three samples do not divide a block evenly: 4096 is 1365 * 3 + 1, so the wave
            // wraps 1365 times and the block ends on a 1. Checking the whole block catches a slip
            // at any of the wraps.
            const std::vector<int16_t> whole = rig.QueuedSamples(0);
            for (std::size_t k = 0; k < whole.size(); ++k) ASSERT_EQ(whole[k], static_cast<int16_t>(1 + k % 3)) << k;
        }
        for (LPWAVEHDREX wave : waves) FreeMemoryWave(wave);
    }
}

// Volume 0 matters at the moment of the start: the call answers 0 and nothing is counted as
// playing. A wave already started when its group drops to 0 keeps playing and adds silence.
TEST(SoundEngineMixing, AGroupAtZeroRefusesTheStart) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    SetGroupVolume(0, 7);
    LPWAVEHDREX wave = MemoryWave({1, 2});
    EXPECT_EQ(PlayMemoryWaveInGroup(wave, 7), 0);
    EXPECT_EQ(soundlib::m_nCurrentlyPlaying.load(), 0);
    FreeMemoryWave(wave);
}

// Ends are reported by the sound thread once the test's clock passes the
// due time.
struct EndLog {
    std::mutex mutex;
    int calls = 0;
    DWORD_PTR first = 0, second = 0;
    std::thread::id thread;
};
// The end function is a plain function with two numbers, so it reaches the running test's log
// through this pointer. It is valid from SetUp to TearDown; a rig is local to the test body and is
// destroyed before TearDown clears the pointer.
EndLog* g_endLog = nullptr;

void RecordEnd(DWORD_PTR first, DWORD_PTR second) {
    std::lock_guard<std::mutex> lock(g_endLog->mutex);
    ++g_endLog->calls;
    g_endLog->first = first;
    g_endLog->second = second;
    g_endLog->thread = std::this_thread::get_id();
}

int EndCalls() {
    std::lock_guard<std::mutex> lock(g_endLog->mutex);
    return g_endLog->calls;
}

class SoundEngineEnds : public ::testing::Test {
protected:
    void SetUp() override {
        g_endLog = &log_;
        // The engine's time comes from this clock, which the tests move by assignment. Real sleeps
        // only give the sound thread a chance to run and bring no end closer.
        Now() = 500000;
    }
    void TearDown() override { g_endLog = nullptr; }
    EndLog log_;
};

TEST_F(SoundEngineEnds, AnEndIsReportedOnceOnTheSoundThreadAfterTheQueuedBlocksPlayed) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(22050), 0);  // 500 ms per block
    // The looped silence keeps the queue at 8 blocks, where the sound thread adds no more, so the
    // number of blocks ahead of the short wave's end is known.
    LPWAVEHDREX silence = MemoryWave(Constant(64, 0));
    LPWAVEHDREX shortWave = MemoryWave(Constant(100, 3));
    ASSERT_NE(PlayMemoryWaveLooped(silence), 0);
    ASSERT_TRUE(WaitFor([&] { return rig.fake().Queued() == 8; }));
    const DWORD start = Now();
    const int id = PlayMemoryWave(shortWave);  // mixed to its end into a queued block
    ASSERT_NE(id, 0);
    // The second value has its high bits set, which shows that both numbers reach the function at
    // full width.
    SetNotifyCallBack(id, &RecordEnd, 11, static_cast<DWORD_PTR>(-2));
    // Due after the 8 queued blocks and the one it was mixed into.
    Now() = start + 9 * 500 - 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(EndCalls(), 0);
    Now() = start + 9 * 500;
    ASSERT_TRUE(WaitFor([] { return EndCalls() == 1; }));
    // Leaves the thread time for a second, wrong report before the count is looked at again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(EndCalls(), 1);
    // The log can be read without the lock here: EndCalls saw the count under the mutex, so the
    // thread's earlier writes are visible, and no other report is due.
    EXPECT_EQ(log_.first, 11u);
    EXPECT_EQ(log_.second, static_cast<DWORD_PTR>(-2));
    EXPECT_NE(log_.thread, std::this_thread::get_id());
    // Only the looped silence is still counted, and no end is left waiting to be reported.
    EXPECT_EQ(soundlib::m_nCurrentlyPlaying.load(), 1);
    EXPECT_EQ(soundlib::m_bHave2Notify.load(), 0);
    // For an id that has ended the function is called at once, here.
    SetNotifyCallBack(id, &RecordEnd, 5, 6);
    EXPECT_EQ(EndCalls(), 2);
    EXPECT_EQ(log_.thread, std::this_thread::get_id());
    EXPECT_EQ(log_.first, 5u);
    EXPECT_EQ(log_.second, 6u);
    FreeMemoryWave(silence);
    FreeMemoryWave(shortWave);
}

TEST_F(SoundEngineEnds, AStoppedWaveReportsNothingAndALoopedOneNeverEnds) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(22050), 0);
    LPWAVEHDREX shortWave = MemoryWave(Constant(100, 3));
    const int looped = PlayMemoryWaveLooped(shortWave);
    // One wave record can play twice at the same time. Each start has its own id, and stopping one
    // leaves the other playing.
    const int stopped = PlayMemoryWave(shortWave);
    ASSERT_NE(looped, 0);
    ASSERT_NE(stopped, 0);
    EXPECT_GT(stopped, looped);
    SetNotifyCallBack(looped, &RecordEnd, 1, 1);
    SetNotifyCallBack(stopped, &RecordEnd, 2, 2);
    EXPECT_EQ(StopPlayingMemoryWave(stopped, 1), 0);
    // Far beyond the due time of any block, so an end still on record for either id would be
    // reported during the sleep.
    Now() = Now() + 1000000;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(EndCalls(), 0);
    EXPECT_EQ(soundlib::m_nCurrentlyPlaying.load(), 1);
    SetNotifyCallBack(0, &RecordEnd, 3, 3);  // id 0 does nothing
    EXPECT_EQ(EndCalls(), 0);
    FreeMemoryWave(shortWave);
}

// Records the call only after ExitSound has returned, so a count of 1 tells the test that the
// shut-down inside the end function did not hang.
void ExitFromEnd(DWORD_PTR, DWORD_PTR) {
    ExitSound();
    RecordEnd(0, 0);
}

// The end function runs on the sound thread, which cannot join itself. ExitSound called there can
// therefore only get the thread to end; the join is left to a later call from another thread.
TEST_F(SoundEngineEnds, ExitSoundFromAnEndFunctionClosesAndTheNextCallFinishes) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(22050), 0);
    LPWAVEHDREX wave = MemoryWave(Constant(10, 3));
    const int id = PlayMemoryWave(wave);
    ASSERT_NE(id, 0);
    SetNotifyCallBack(id, &ExitFromEnd, 0, 0);
    // The clock may jump only once the end is on record. A due time worked out after the jump
    // would lie ahead of a clock that no longer moves, and the report would never come.
    ASSERT_TRUE(WaitFor([] { return soundlib::m_bHave2Notify.load() == 1; }));
    Now() = Now() + 100000;
    ASSERT_TRUE(WaitFor([] { return EndCalls() == 1; }));
    ASSERT_TRUE(WaitFor([] { return !soundlib::SoundThreadRunning(); }));
    EXPECT_EQ(PlayMemoryWave(wave), 0);
    EXPECT_EQ(ExitSound(), 1);  // joins the ended thread and frees the ring
    EXPECT_FALSE(soundlib::RingExists());
    EXPECT_EQ(rig.Start(), 0);
    FreeMemoryWave(wave);
}

// A fill adds 8 blocks and happens only with 7 or fewer queued, so the queue tops out at 7 + 8 =
// 15. Completing one of 8 triggers a fill to 15; completing one of 15 leaves 14 and triggers none.
TEST(SoundEngineFilling, TheNormalStrategyKeepsAtMostFifteenBlocksQueued) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    LPWAVEHDREX wave = MemoryWave(Constant(64, 1));
    ASSERT_NE(PlayMemoryWaveLooped(wave), 0);
    ASSERT_TRUE(WaitFor([&] { return rig.fake().Queued() == 8; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(rig.fake().Queued(), 8u);  // more than 7 queued: no fill
    ASSERT_TRUE(rig.fake().CompleteOne());
    ASSERT_TRUE(WaitFor([&] { return rig.fake().Queued() == 15; }));
    ASSERT_TRUE(rig.fake().CompleteOne());
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(rig.fake().Queued(), 14u);
    // The silent block of the start and two fills of 8.
    EXPECT_EQ(rig.fake().Writes(), 1 + 8 + 8);
    // Strategy 1 fills every free block at once.
    SetLoadStrategy(1);
    EXPECT_EQ(rig.fake().Queued(), 22u);
    FreeMemoryWave(wave);
}

TEST(SoundEngineFilling, ANewWaveIsFirstMixedTwoBlocksAfterThePlayingOne) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    SetLoadStrategy(1);
    LPWAVEHDREX silence = MemoryWave(Constant(64, 0));
    // Long enough to sound in every block looked at. Blocks 2 to 20 take 19 * 4096 = 77824
    // samples, and the four blocks filled later bring that to 94208, still short of 100000.
    LPWAVEHDREX tone = MemoryWave(Constant(100000, 1000));
    ASSERT_NE(PlayMemoryWaveLooped(silence), 0);
    soundlib::ReadBlocks();
    ASSERT_EQ(rig.fake().Complete(1), 1);  // the device plays the second block now
    // The start itself mixes the tone into blocks that are already queued, with no ReadBlocks in
    // between. The playing block and the one after it are left alone, so the tone begins at index
    // 2.
    ASSERT_NE(PlayMemoryWave(tone), 0);
    ASSERT_EQ(rig.fake().Queued(), 21u);
    EXPECT_EQ(rig.QueuedSamples(0)[0], 0);
    EXPECT_EQ(rig.QueuedSamples(1)[0], 0);
    for (std::size_t i = 2; i < 21; ++i) EXPECT_EQ(rig.QueuedSamples(i)[4095], 1000) << i;
    // The fill goes on where the queue left the wave.
    EXPECT_EQ(rig.fake().Complete(3), 3);
    soundlib::ReadBlocks();
    ASSERT_EQ(rig.fake().Queued(), 22u);
    EXPECT_EQ(rig.QueuedSamples(21)[0], 1000);
    FreeMemoryWave(silence);
    FreeMemoryWave(tone);
}

TEST(SoundEngineFilling, TwoCollectionStreamsFillOneAfterAnotherAndNotWithElevenFreeBlocks) {
    SoundRig rig;
    // The data file the two waves stream from: 20,000 bytes of samples 7.
    const std::vector<int16_t> samples = Constant(10000, 7);
    soundtest::WriteFile(rig.folder() / "data.bin",
                         std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
    auto file = std::make_shared<platform::File>();
    ASSERT_EQ(file->Open(rig.folder() / "data.bin", platform::FileOpenOptions{}), 0);
    // Makes a record with only its first 8192 bytes marked as loaded, one block's worth; the other
    // 11808 have to come from the file. Both records share the one open file.
    auto streamed = [&file] {
        LPWAVEHDREX record = soundlib::NewWaveRecord();
        record->nFile = file;
        record->dwTotalLength = 20000;
        record->header.dwBufferLength = record->dwLoadedLength = 8192;
        return record;
    };
    LPWAVEHDREX first = streamed();
    LPWAVEHDREX second = streamed();
    ASSERT_EQ(rig.Start(), 0);
    SetLoadStrategy(1);
    LPWAVEHDREX silence = MemoryWave(Constant(64, 0));
    ASSERT_NE(PlayMemoryWaveLooped(silence), 0);
    soundlib::ReadBlocks();
    ASSERT_EQ(rig.fake().Queued(), 22u);
    // Looped because 22 blocks need 90112 samples and the file holds 10000.
    ASSERT_NE(PlayMemoryWaveLooped(first), 0);
    ASSERT_NE(PlayMemoryWaveLooped(second), 0);
    EXPECT_EQ(soundlib::m_nCurrentlyFromCD.load(), 2);
    ASSERT_EQ(rig.fake().Complete(11), 11);
    soundlib::ReadBlocks();
    EXPECT_EQ(rig.fake().Queued(), 11u);  // 11 free: nothing
    ASSERT_EQ(rig.fake().Complete(1), 1);
    soundlib::ReadBlocks();
    ASSERT_EQ(rig.fake().Queued(), 22u);  // 12 free: all of them, one wave after the other
    // Both streams sound in the blocks filled so: 7 + 7, the silence adds nothing.
    EXPECT_EQ(rig.QueuedSamples(21)[100], 14);
    {
        soundlib::LockSound lock;
        // The streams are stopped before their records are freed below.
        StopAllSounds();
    }
    FreeMemoryWave(first);
    FreeMemoryWave(second);
    FreeMemoryWave(silence);
}

// A re-mix covers the whole queue from the block now playing, unlike a new wave, which begins two
// blocks later. At volume 64 the 1000 becomes 1000 * 64 >> 7 = 500; with 2 blocks queued both keep
// the old volume.
TEST(SoundEngineRemix, AGroupChangeRemixesOnlyWithThreeOrMoreQueuedBlocks) {
    const struct {
        int queued;
        int16_t expected;
    } cases[] = {{2, 1000}, {3, 500}, {11, 500}};
    for (const auto& c : cases) {
        SoundRig rig;
        ASSERT_EQ(rig.Start(), 0);
        SetLoadStrategy(1);
        LPWAVEHDREX wave = MemoryWave(Constant(64, 1000));
        ASSERT_NE(PlayMemoryWaveLoopedInGroup(wave, 5), 0);
        soundlib::ReadBlocks();
        ASSERT_EQ(rig.fake().Complete(22 - c.queued), 22 - c.queued);
        SetGroupVolume(64, 5);
        for (int i = 0; i < c.queued; ++i) EXPECT_EQ(rig.QueuedSamples(i)[17], c.expected) << c.queued << " " << i;
        FreeMemoryWave(wave);
    }
}

TEST(SoundEngineRemix, StoppingAWaveWithRemixTakesItOutOfTheQueue) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    SetLoadStrategy(1);
    LPWAVEHDREX low = MemoryWave(Constant(64, 10));
    LPWAVEHDREX high = MemoryWave(Constant(64, 300));
    ASSERT_NE(PlayMemoryWaveLooped(low), 0);
    const int id = PlayMemoryWaveLooped(high);
    soundlib::ReadBlocks();
    ASSERT_EQ(rig.fake().Complete(10), 10);
    ASSERT_EQ(rig.QueuedSamples(5)[0], 310);
    // The 1 asks for the re-mix. The 12 blocks left in the queue fall from 10 + 300 to 10, so the
    // stopped wave is not heard to the end of the queue.
    StopPlayingMemoryWave(id, 1);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rig.QueuedSamples(i)[0], 10) << i;
    FreeMemoryWave(low);
    FreeMemoryWave(high);
}

TEST(SoundEngineFade, StopAllSoundsFadesTheQueuedBlocksLinearly) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    SetLoadStrategy(1);
    LPWAVEHDREX wave = MemoryWave(Constant(64, 1000));
    ASSERT_NE(PlayMemoryWaveLooped(wave), 0);
    soundlib::ReadBlocks();
    ASSERT_EQ(rig.fake().Complete(11), 11);
    {
        // Held so that the sound thread does not close the device (and
        // hand the blocks back) before they are looked at.
        soundlib::LockSound lock;
        EXPECT_EQ(StopAllSounds(), 1);
        EXPECT_EQ(soundlib::m_nCurrentlyPlaying.load(), 0);
        ASSERT_EQ(rig.fake().Queued(), 11u);
        // 11 blocks of 4,096 samples: the factor drops every 353 samples.
        int k = 0;
        for (int block = 0; block < 11; ++block) {
            const std::vector<int16_t> samples = rig.QueuedSamples(block);
            for (int16_t s : samples) {
                const int factor = std::max(0, 128 - k / 353);
                ASSERT_EQ(s, (factor * 1000) >> 7) << "sample " << k;
                ++k;
            }
        }
    }
    // The lock is released by now, so the sound thread can close the device. That happens some
    // time after StopAllSounds, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return !rig.fake().IsOpen(); }));
    FreeMemoryWave(wave);
}

TEST(SoundEngineFade, StopAllSoundsWithEveryBlockFreeFadesNothing) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    SetLoadStrategy(1);
    LPWAVEHDREX wave = MemoryWave(Constant(64, 1000));
    ASSERT_NE(PlayMemoryWaveLooped(wave), 0);
    soundlib::ReadBlocks();
    ASSERT_EQ(rig.fake().Complete(22), 22);
    // Keeps the sound thread away from the ring's memory while it is read below. Being declared
    // after the rig, the lock is released before the rig is destroyed.
    soundlib::LockSound lock;
    EXPECT_EQ(StopAllSounds(), 1);
    for (int i = 0; i < soundlib::kRingBlocks; ++i) {
        // With nothing queued, the samples are read from the ring's own blocks. Completed blocks
        // keep their old contents, so an untouched 1000 shows that no fade ran over them.
        const auto* data = reinterpret_cast<const int16_t*>(soundlib::m_lpWaveHdr[i]->header.lpData);
        EXPECT_EQ(data[0], 1000) << i;
        EXPECT_EQ(data[4095], 1000) << i;
    }
    FreeMemoryWave(wave);
}

TEST(SoundEngineDevice, StoppingTheOnlyWaveClosesTheDeviceAndTheNextStartOpensIt) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    // Taken after the start, which opens the device for its silent block, so that only the opens
    // caused by waves are counted.
    const int opens = rig.fake().Opens();
    LPWAVEHDREX wave = MemoryWave(Constant(64, 1));
    const int id = PlayMemoryWaveLooped(wave);
    EXPECT_TRUE(rig.fake().IsOpen());
    EXPECT_EQ(rig.fake().Opens(), opens + 1);
    StopPlayingMemoryWave(id, 0);
    // No wait is needed: stopping the last wave closes the device within the call itself.
    EXPECT_FALSE(rig.fake().IsOpen());
    ASSERT_NE(PlayMemoryWave(wave), 0);
    EXPECT_TRUE(rig.fake().IsOpen());
    EXPECT_EQ(rig.fake().Opens(), opens + 2);
    FreeMemoryWave(wave);
}

TEST(SoundEngineDevice, ADeviceThatCannotOpenLeavesTheWaveForLaterFills) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    SetLoadStrategy(1);
    rig.fake().RefuseOpens(true);
    LPWAVEHDREX wave = MemoryWave(Constant(64, 4));
    // The start succeeds although the device stays shut. The wave counts as playing, and a later
    // fill tries the open again.
    ASSERT_NE(PlayMemoryWaveLooped(wave), 0);
    EXPECT_FALSE(rig.fake().IsOpen());
    rig.fake().RefuseOpens(false);
    soundlib::ReadBlocks();  // opens the device
    EXPECT_TRUE(rig.fake().IsOpen());
    EXPECT_GT(rig.fake().Queued(), 0u);
    EXPECT_EQ(rig.QueuedSamples(rig.fake().Queued() - 1)[0], 4);
    FreeMemoryWave(wave);
}

TEST(SoundEngineLoading, DispatchSoundMessagesFillsOnlyWhileLoadingWithNineteenFreeBlocks) {
    SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    LPWAVEHDREX wave = MemoryWave(Constant(64, 1));
    // Set before the wave starts, so that the queue is still empty when DispatchSoundMessages is
    // first called.
    SetLoadStrategy(1);
    ASSERT_NE(PlayMemoryWaveLooped(wave), 0);
    ASSERT_EQ(rig.fake().Queued(), 0u);
    DispatchSoundMessages();
    EXPECT_EQ(rig.fake().Queued(), 22u);
    // Leaves 4 blocks queued and 18 free, one short of the 19 at which the call fills the ring.
    ASSERT_EQ(rig.fake().Complete(18), 18);
    DispatchSoundMessages();  // 18 free
    EXPECT_EQ(rig.fake().Queued(), 4u);
    ASSERT_EQ(rig.fake().Complete(1), 1);
    DispatchSoundMessages();  // 19 free
    EXPECT_EQ(rig.fake().Queued(), 22u);
    FreeMemoryWave(wave);
}

}  // namespace
