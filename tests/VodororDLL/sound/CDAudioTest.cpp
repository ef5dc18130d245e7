// The CD player over the fake drive: track lists, shuffling and looping,
// Continue, end positions, volumes shared by players, failures and the C
// functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/time/Time.h"
#include "Platform/testing/FakeCdBackend.h"
#include "Platform/mci/MciSystem.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/TestTime.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/sound/CDAudio.h"
#include "VodororDLL/sound/CDAudioExports.h"

namespace {

using platform::mci::FakeCdBackend;

// A CD has 75 frames a second, so a minute is 4500 frames. In the fake's absolute positions the
// first track starts at frame 150, that is after two seconds.
constexpr std::uint32_t kMinute = 60 * 75;  // frames

// A global because the close handler is a plain function pointer and cannot carry a counter of its
// own.
int g_closeCalls = 0;
void CountClose() { ++g_closeCalls; }

class CDAudioTest : public ::testing::Test {
protected:
    // Old messages are delivered before the counter is cleared, so a leftover from an earlier test
    // cannot count as a close in this one.
    void SetUp() override {
        previous_ = platform::mci::SelectCdBackend(&fake_);
        Pump();
        g_closeCalls = 0;
    }
    // Remaining messages are handled while the fake is still selected; only then does the previous
    // backend return.
    void TearDown() override {
        Pump();
        platform::mci::SelectCdBackend(previous_);
    }

    // The player learns of the end of a play through a window message, so nothing happens until
    // the queue is emptied here.
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // The clock runs to the end of the last play; its notification is
    // delivered.
    void EndPlay() {
        const auto plays = fake_.Plays();
        // Frames become milliseconds, rounded down, and the 1 carries the clock past the end: 4499
        // frames give 59986 + 1. now_ is taken as the moment the last play began, so tests that
        // set time_ themselves must not rely on it afterwards.
        if (!plays.empty()) now_ += (plays.back().end - plays.back().start) * 1000 / 75 + 1;
        time_.Set(now_);
        // The order matters: the poll sees the end only once the clock is set, and Pump can
        // deliver only what the poll has posted.
        platform::mci::PollCdNotifications();
        Pump();
    }
    // The track numbers of the plays so far, from their start frames.
    std::vector<int> PlayedTracks() {
        platform::mci::CdToc toc;
        auto drive = fake_.Open();
        drive->ReadToc(toc);
        std::vector<int> tracks;
        // A play counts only if it begins exactly at a track's first frame. One resumed inside a
        // track matches none and is left out, which the Continue test relies on.
        for (const auto& play : fake_.Plays())
            for (const auto& track : toc.tracks)
                if (track.start == play.start) tracks.push_back(track.number);
        return tracks;
    }

    FakeCdBackend fake_;
    platform::mci::CdBackend* previous_ = nullptr;
    // Has to begin at the same value as time_, since EndPlay adds to now_ and then copies it to
    // the clock.
    DWORD now_ = 1000;
    platform::ScopedTestTime time_{1000};
};

// Track 2 is a data track and is passed over. First and last track 0 with no list means the whole
// disc; at its end the player stops but stays open.
TEST_F(CDAudioTest, AllTracksPlayTheAudioTracksOneAfterTheOther) {
    fake_.InsertDisc({{kMinute, false}, {kMinute, true}, {kMinute, false}, {2 * kMinute, false}});
    CDAudio player;
    ASSERT_EQ(player.GetError(), 0u);
    EXPECT_EQ(player.Ready(), 1);
    EXPECT_EQ(player.GetNumberOfTracks(), 4u);
    EXPECT_EQ(player.StatusTypeTrack(2), MCI_CDA_TRACK_OTHER);

    player.PlayTracks(0, 0, 0, nullptr);
    EXPECT_EQ(player.GetTrack(), 1u);
    EndPlay();
    EndPlay();
    EndPlay();
    EXPECT_EQ(PlayedTracks(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(player.m_bPlaying, 0);
    EXPECT_EQ(player.GetTrack(), 0u);
    EXPECT_EQ(player.IsClosed(), 0);
}

TEST_F(CDAudioTest, AShuffledLoopingListPlaysInRandomOrderAndStartsAgain) {
    fake_.InsertDisc({{kMinute, false}, {kMinute, false}, {kMinute, false}, {kMinute, false}, {kMinute, false}});
    const DWORD list[] = {1, 2, 3, 4, 5, 0};
    bool someOrderShuffled = false;
    // The order depends on the clock, and a shuffle may by chance give 1 to 5 in sequence. Ten
    // start times are tried, and one changed order is enough.
    for (DWORD seed = 1000; seed < 1010; ++seed) {
        now_ = seed;
        time_.Set(seed);
        fake_.ClearPlays();
        CDAudio player;
        player.PlayTracks(CDAudio::kShuffle | CDAudio::kLoop, 0, 0, list);
        // The first play comes from PlayTracks and nine more from the ends of plays: ten in all,
        // two rounds of five.
        for (int i = 0; i < 9; ++i) EndPlay();
        const std::vector<int> played = PlayedTracks();
        ASSERT_EQ(played.size(), 10u);
        std::vector<int> round(played.begin(), played.begin() + 5);
        std::vector<int> sorted = round;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5}));
        // The list is shuffled once, when it is set; looping repeats that order instead of drawing
        // a new one.
        EXPECT_EQ(std::vector<int>(played.begin() + 5, played.end()), round);
        if (round != sorted) someOrderShuffled = true;
    }
    EXPECT_TRUE(someOrderShuffled);
}

// With no audio track left the list is empty. Shuffling and looping must then return without a
// play, and this is no error: the player stays open.
TEST_F(CDAudioTest, ShuffleOverDataTracksOnlyPlaysNothing) {
    fake_.InsertDisc({{kMinute, true}, {kMinute, true}});
    CDAudio player;
    player.PlayTracks(CDAudio::kShuffle | CDAudio::kLoop, 0, 0, nullptr);
    EXPECT_TRUE(fake_.Plays().empty());
    EXPECT_EQ(player.m_bPlaying, 0);
    EXPECT_EQ(player.IsClosed(), 0);
}

TEST_F(CDAudioTest, KeepPlayingLeavesThePlayingTrackAndRemembersItsPosition) {
    fake_.InsertDisc({{kMinute, false}, {kMinute, false}, {kMinute, false}});
    CDAudio player;
    player.PlayTracks(0, 2, 2, nullptr);
    const DWORD list[] = {3, 2, 0};
    // Track 2 is playing and is also in the new list, at index 1. The play goes on untouched, and
    // only the index moves to that place.
    player.PlayTracks(CDAudio::kKeepPlaying | CDAudio::kLoop, 0, 0, list);
    EXPECT_EQ(fake_.Plays().size(), 1u);
    EXPECT_EQ(player.m_nTrackIndex, 1);
    // Index 1 is the last of the list, so kLoop leads back to index 0, which is track 3.
    EndPlay();
    EXPECT_EQ(PlayedTracks(), (std::vector<int>{2, 3}));
}

TEST_F(CDAudioTest, ContinueNearATracksEndPlaysTheNextElseResumesWhereItWas) {
    fake_.InsertDisc({{kMinute, false}, {kMinute, false}});
    CDAudio player;
    player.NoContinue();
    player.PlayTracks(0, 0, 0, nullptr);
    // The drive stopped by itself 30 s in: play resumes at 0:30:00.
    time_.Set(1000 + 30000);
    fake_.CompletePlay();
    player.Continue();
    ASSERT_EQ(fake_.Plays().size(), 2u);
    // 30 seconds are 2250 frames, so play resumes at 150 + 2250 = 2400, inside track 1.
    EXPECT_EQ(fake_.Plays()[1].start, 150 + 30 * 75u);
    EXPECT_EQ(PlayedTracks(), (std::vector<int>{1}));
    // Less than five seconds before the end: the next track.
    time_.Set(1000 + 56000);
    // The resumed play began at 0:30 with the clock at 31000; at 57000 it has reached 0:56, four
    // seconds before the end.
    fake_.CompletePlay();
    player.Continue();
    EXPECT_EQ(PlayedTracks(), (std::vector<int>{1, 2}));
}

TEST_F(CDAudioTest, ATrackOfThreeMinutesEndsAtItsLastFrame) {
    fake_.InsertDisc({{3 * kMinute, false}, {kMinute, false}});
    CDAudio player;
    player.PlayTracks(0, 1, 1, nullptr);
    // Three minutes are 13500 frames. The last one, number 13499 counted from 0, is 2:59:74 within
    // the track, not 3:00:00, and on the disc it is 150 + 13499.
    EXPECT_EQ(player.m_dwTrackEnd, MCI_MAKE_TMSF(1, 2, 59, 74));
    EXPECT_EQ(player.m_dwTrackLength, 180000u);
    ASSERT_EQ(fake_.Plays().size(), 1u);
    EXPECT_EQ(fake_.Plays()[0].end, 150 + 3 * kMinute - 1);
}

TEST_F(CDAudioTest, PauseReleasesTheDriveAndResumePlaysOnFromThere) {
    fake_.InsertDisc({{kMinute, false}});
    CDAudio player;
    player.PlayTracks(0, 0, 0, nullptr);
    time_.Set(1000 + 10000);
    player.Pause();
    // A paused player holds no drive open, so the position must be kept by the player until Resume
    // opens one again.
    EXPECT_EQ(fake_.OpenDrives(), 0);
    time_.Set(1000 + 40000);
    player.Resume();
    EXPECT_EQ(fake_.OpenDrives(), 1);
    ASSERT_EQ(fake_.Plays().size(), 2u);
    EXPECT_EQ(fake_.Plays()[1].start, 150 + 10 * 75u);
    // The start time moves on by the 30 seconds of the pause: 41000 - 31000 gives the 10 seconds
    // really played.
    EXPECT_EQ(player.m_dwPlayStart, 1000u + 30000);
}

TEST_F(CDAudioTest, VolumesAreSharedAndComeBackWithTheLastPlayer) {
    fake_.InsertDisc({{kMinute, false}});
    fake_.SetDriveVolume(200, 200);
    {
        CDAudio first;
        {
            CDAudio second;
            // The second argument decides what the last player leaves behind: with 0 the volume
            // found at the start returns, with 1 the set one stays, as the end of this test shows.
            second.SetVolume(100, 0);
            DWORD volume = 0;
            auxGetVolume(0, &volume);
            // auxGetVolume packs both channels into one value, 16 bits each, so full volume on
            // both is 0xFFFFFFFF.
            EXPECT_EQ(volume, 0xFFFFFFFFu);
            // The other player sees the change, as the level is shared. The way back to percent
            // loses a little, so 100 reads as 99.
            EXPECT_EQ(first.GetVolume(), 99);
            second.SetVolume(50, 0);  // 32767 on both channels
            // The drive has 8 bits per channel: the high byte of 32767 is 127.
            EXPECT_EQ(fake_.DriveVolume(), (std::pair<std::uint8_t, std::uint8_t>(127, 127)));
        }
        // The death of one player restores nothing while another is still alive.
        EXPECT_EQ(fake_.DriveVolume().first, 127);
    }
    EXPECT_EQ(fake_.DriveVolume(), (std::pair<std::uint8_t, std::uint8_t>(200, 200)));

    {
        CDAudio player;
        player.SetVolume(50, 1);
    }
    EXPECT_EQ(fake_.DriveVolume().first, 127);
}

TEST_F(CDAudioTest, AFailureClosesThePlayerAndTellsItsHandlerOnce) {
    fake_.InsertDisc({{kMinute, false}, {kMinute, false}});
    CDAudio player;
    player.SetCloseNotifyHandler(&CountClose);
    player.PlayTracks(0, 0, 0, nullptr);
    // Started only after the play has begun, so it holds just what the failure reports.
    platform::DebugMonitorCapture capture;
    fake_.FailPlay();
    platform::mci::PollCdNotifications();
    Pump();
    EXPECT_EQ(g_closeCalls, 1);
    EXPECT_EQ(player.IsClosed(), 1);
    EXPECT_EQ(player.m_pTracks, nullptr);
    // The window outlives the closed device; a WM_CLOSE sent to it now must not call the handler a
    // second time.
    SendMessageA(player.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_closeCalls, 1);
    const auto entries = capture.Entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        platform::DebugMonitorCapture::Entry("VodororDLL_MCI",
                                                             "cdaudio::notify - device error: closing Device now")),
              entries.end());
}

TEST_F(CDAudioTest, ARefusedPlayClosesThePlayerWithoutTouchingTheFreedList) {
    fake_.InsertDisc({{kMinute, false}, {kMinute, false}});
    CDAudio player;
    player.SetCloseNotifyHandler(&CountClose);
    // Set after the player is constructed, so that opening succeeds and the refusal meets the play
    // itself. The close then happens while PlayTracks is still running.
    fake_.FailCommands(true);
    player.PlayTracks(0, 0, 0, nullptr);
    EXPECT_EQ(player.IsClosed(), 1);
    EXPECT_EQ(player.GetError(), MCIERR_HARDWARE);
    EXPECT_EQ(g_closeCalls, 1);
    fake_.FailCommands(false);
}

TEST_F(CDAudioTest, TheCFunctions) {
    fake_.SetDrivePresent(false);
    {
        platform::DebugMonitorCapture capture;
        EXPECT_EQ(CDAudioCreate(), nullptr);
        const auto entries = capture.Entries();
        EXPECT_NE(std::find(entries.begin(), entries.end(),
                            platform::DebugMonitorCapture::Entry("VodororDLL_MCI",
                                                                 "wymci CDAudioCreate - new CDAudio failed")),
                  entries.end());
        // There is no player to ask after a failed creation, so a null player gives the last error
        // of the library; the successful creation below sets it back to 0.
        EXPECT_EQ(CDAudioLastError(nullptr), MCIERR_DEVICE_NOT_INSTALLED);
    }
    fake_.SetDrivePresent(true);
    fake_.InsertDisc({{kMinute, false}, {kMinute, true}, {kMinute, false}});
    void* player = CDAudioCreate();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(CDAudioLastError(nullptr), 0u);
    EXPECT_EQ(CDAudioReady(player), 1);
    EXPECT_EQ(CDAudioNumberOfTracks(player), 3u);
    EXPECT_EQ(CDAudioStatusTypeTrack(player, 2), MCI_CDA_TRACK_OTHER);
    const uint32_t list[] = {3, 2, 1, 0};
    CDAudioPlayTracks(player, 0, 0, 0, list);
    EXPECT_EQ(CDAudioGetTrack(player), 3u);
    CDAudioPlayTrack(player, 1);
    EXPECT_EQ(CDAudioGetTrack(player), 1u);
    CDAudioSetVolume(player, 100);
    EXPECT_EQ(CDAudioGetVolume(player), 99);
    CDAudioStop(player);
    EXPECT_EQ(CDAudioGetTrack(player), 0u);
    CDAudioStatusTypeTrack(player, 9);  // off the disc: an error, and the player closes
    // The error is kept both in the player and as the library's last one. The closed player can
    // still be asked until CDAudioDestroy.
    EXPECT_EQ(CDAudioLastError(player), MCIERR_OUTOFRANGE);
    EXPECT_EQ(CDAudioLastError(nullptr), MCIERR_OUTOFRANGE);
    CDAudioDestroy(player);
    // A null player does nothing.
    CDAudioPause(nullptr);
    EXPECT_EQ(CDAudioGetVolume(nullptr), 0);
    EXPECT_EQ(CDAudioReady(nullptr), 0);
}

}  // namespace
