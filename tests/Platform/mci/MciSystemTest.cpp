// The CD-audio device of MCI and the auxiliary volume, over the fake drive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "Platform/time/Time.h"
#include "Platform/testing/FakeCdBackend.h"
#include "Platform/mci/MciSystem.h"
#include "Platform/testing/TestTime.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"

namespace {

using platform::mci::FakeCdBackend;

// Puts the fake drive behind MCI for one test and keeps the opened device's ID for the helpers.
// The clock starts at 5000 and moves when a test sets it, so play positions can be computed
// exactly.
class MciSystem : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::mci::SelectCdBackend(&fake_);
        // Discards notifications that an earlier test may have left in this thread's queue.
        Notifications();
    }
    void TearDown() override {
        // The device is closed while the fake is still selected, and the queue is emptied after
        // that, so that whatever closing posts does not reach the next test.
        if (device_ != 0) mciSendCommandA(device_, MCI_CLOSE, 0, 0);
        Notifications();
        platform::mci::SelectCdBackend(previous_);
    }

    // With MCI_OPEN_TYPE_ID the device type travels as a number in the string pointer field, hence
    // the casts. A failed open leaves device_ as it was, so TearDown does not close something that
    // never opened.
    MCIERROR OpenCd(UINT type = MCI_DEVTYPE_CD_AUDIO) {
        MCI_OPEN_PARMSA open{};
        open.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(type));
        const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_SHAREABLE,
                                               reinterpret_cast<DWORD_PTR>(&open));
        if (error == 0) device_ = open.wDeviceID;
        return error;
    }
    // Track 0 means no track: the MCI_TRACK flag is then left out and the question concerns the
    // disc or the drive. The call must succeed, so tests that expect an error send the command
    // themselves.
    DWORD Status(DWORD item, DWORD track = 0) {
        MCI_STATUS_PARMS parms{0, 0, item, track};
        EXPECT_EQ(mciSendCommandA(device_, MCI_STATUS, MCI_STATUS_ITEM | (track != 0 ? MCI_TRACK : 0),
                                  reinterpret_cast<DWORD_PTR>(&parms)),
                  0u);
        return static_cast<DWORD>(parms.dwReturn);
    }
    MCIERROR Set(DWORD format) {
        MCI_SET_PARMS parms{0, format, 0};
        return mciSendCommandA(device_, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&parms));
    }
    // The positions are read in the time format set last. The callback window is 0, so the
    // notification goes to the thread's queue, where Notifications finds it.
    MCIERROR PlayNotify(DWORD from, DWORD to) {
        MCI_PLAY_PARMS parms{0, from, to};
        return mciSendCommandA(device_, MCI_PLAY, MCI_FROM | MCI_TO | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&parms));
    }
    // The notification codes posted to this thread since the last call.
    static std::vector<WPARAM> Notifications() {
        std::vector<WPARAM> codes;
        MSG msg;
        // A window of -1 makes PeekMessageA return messages posted to the thread itself and not
        // those of a window. Using MM_MCINOTIFY as both ends of the range leaves other messages in
        // the queue.
        while (PeekMessageA(&msg, reinterpret_cast<HWND>(-1), MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE))
            codes.push_back(msg.wParam);
        return codes;
    }

    FakeCdBackend fake_;
    platform::mci::CdBackend* previous_ = nullptr;
    MCIDEVICEID device_ = 0;
    platform::ScopedTestTime time_{5000};
};

TEST_F(MciSystem, OnlyTheCdAudioDeviceOpensAndAnswersItsCommands) {
    EXPECT_EQ(OpenCd(513), MCIERR_UNSUPPORTED_FUNCTION);  // a wave device
    fake_.SetDrivePresent(false);
    EXPECT_EQ(OpenCd(), MCIERR_DEVICE_NOT_INSTALLED);
    // The auxiliary device exists only along with the drive.
    EXPECT_EQ(auxGetNumDevs(), 0u);
    fake_.SetDrivePresent(true);
    ASSERT_EQ(OpenCd(), 0u);
    MCI_GENERIC_PARMS generic{};
    EXPECT_EQ(mciSendCommandA(device_, MCI_RECORD, 0, reinterpret_cast<DWORD_PTR>(&generic)),
              MCIERR_UNSUPPORTED_FUNCTION);
    // An ID that no open returned.
    EXPECT_EQ(mciSendCommandA(device_ + 100, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&generic)),
              MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), 0u);
    // Without a disc the drive can say that no medium is present, but a question about its tracks
    // fails as not ready.
    MCI_STATUS_PARMS parms{0, 0, MCI_STATUS_NUMBER_OF_TRACKS, 0};
    EXPECT_EQ(mciSendCommandA(device_, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&parms)),
              MCIERR_DEVICE_NOT_READY);

    char text[128];
    EXPECT_TRUE(mciGetErrorStringA(MCIERR_UNSUPPORTED_FUNCTION, text, sizeof text));
    EXPECT_STRNE(text, "");
    EXPECT_FALSE(mciGetErrorStringA(12345, text, sizeof text));
}

TEST_F(MciSystem, TheTableOfContentsInTheTimeFormats) {
    // 1:00:00 audio, 0:30:00 data, 2:00:10 audio.
    fake_.InsertDisc({{4500, false}, {2250, true}, {9010, false}});
    ASSERT_EQ(OpenCd(), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MEDIA_PRESENT), 1u);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 3u);
    EXPECT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, 2), MCI_CDA_TRACK_OTHER);
    EXPECT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, 3), MCI_CDA_TRACK_AUDIO);
    ASSERT_EQ(Set(MCI_FORMAT_TMSF), 0u);
    // A second has 75 frames: 9010 / 75 is 120 seconds with 10 frames over, so 2:00:10. A length
    // stays in minutes, seconds and frames even in the TMSF format, while a position names its
    // track.
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 3), MCI_MAKE_MSF(2, 0, 10));
    EXPECT_EQ(Status(MCI_STATUS_POSITION, 3), MCI_MAKE_TMSF(3, 0, 0, 0));
    ASSERT_EQ(Set(MCI_FORMAT_MILLISECONDS), 0u);
    // 4500 frames / 75 = 60 seconds.
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 1), 60000u);
    EXPECT_EQ(Set(MCI_FORMAT_HMS), MCIERR_BAD_TIME_FORMAT);
    ASSERT_EQ(Set(MCI_FORMAT_MSF), 0u);
    // Absolute positions include the 150 frames before the first track: 150 + 4500 = 4650 frames,
    // which is 62 seconds or 1:02:00.
    EXPECT_EQ(Status(MCI_STATUS_POSITION, 2), MCI_MAKE_MSF(1, 2, 0));
    MCI_STATUS_PARMS parms{0, 0, MCI_STATUS_LENGTH, 4};
    // The disc has three tracks, so the fourth is out of range.
    EXPECT_EQ(mciSendCommandA(device_, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, reinterpret_cast<DWORD_PTR>(&parms)),
              MCIERR_OUTOFRANGE);
}

TEST_F(MciSystem, APlayNotifiesItsEndSupersedingAndAbortingOnTheClock) {
    fake_.InsertDisc({{4500, false}, {4500, false}});
    ASSERT_EQ(OpenCd(), 0u);
    ASSERT_EQ(Set(MCI_FORMAT_TMSF), 0u);
    ASSERT_EQ(PlayNotify(MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 0, 10, 0)), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
    // A second play supersedes the first one's notification.
    ASSERT_EQ(PlayNotify(MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 10, 0)), 0u);
    EXPECT_EQ(Notifications(), (std::vector<WPARAM>{MCI_NOTIFY_SUPERSEDED}));
    // Five of the ten seconds have passed, so the poll must post nothing and the position is 0:05
    // into track 2.
    time_.Set(5000 + 5000);
    platform::mci::PollCdNotifications();
    EXPECT_TRUE(Notifications().empty());
    EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 5, 0));
    EXPECT_EQ(Status(MCI_STATUS_CURRENT_TRACK), 2u);
    // The clock reaches the end of the range exactly, which already counts as finished.
    time_.Set(5000 + 10000);
    platform::mci::PollCdNotifications();
    EXPECT_EQ(Notifications(), (std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL}));
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    ASSERT_EQ(fake_.Plays().size(), 2u);
    // Track 2 starts at frame 150 + 4500 = 4650, and ten seconds add 10 * 75 = 750, so the play
    // ends at 5400.
    EXPECT_EQ(fake_.Plays()[1].start, 150u + 4500);
    EXPECT_EQ(fake_.Plays()[1].end, 150u + 4500 + 750);

    ASSERT_EQ(PlayNotify(MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 0, 10, 0)), 0u);
    MCI_GENERIC_PARMS generic{};
    // Stopping a play that is under way posts the abort at once, without a poll.
    ASSERT_EQ(mciSendCommandA(device_, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&generic)), 0u);
    EXPECT_EQ(Notifications(), (std::vector<WPARAM>{MCI_NOTIFY_ABORTED}));

    ASSERT_EQ(PlayNotify(MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 0, 10, 0)), 0u);
    // The play was accepted and fails later, so the failure arrives as a notification at the next
    // poll. A command the drive refuses outright, as below, returns MCIERR_HARDWARE instead.
    fake_.FailPlay();
    platform::mci::PollCdNotifications();
    EXPECT_EQ(Notifications(), (std::vector<WPARAM>{MCI_NOTIFY_FAILURE}));

    fake_.FailCommands(true);
    EXPECT_EQ(PlayNotify(MCI_MAKE_TMSF(1, 0, 0, 0), MCI_MAKE_TMSF(1, 0, 10, 0)), MCIERR_HARDWARE);
    // Lets the close in TearDown reach a working drive again.
    fake_.FailCommands(false);
}

TEST_F(MciSystem, TheAuxiliaryVolumeKeepsTheDrivesHighBytes) {
    AUXCAPSA caps{};
    // The auxiliary volume needs no opened device.
    ASSERT_EQ(auxGetNumDevs(), 1u);
    ASSERT_EQ(auxGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wTechnology, AUXCAPS_CDAUDIO);
    EXPECT_EQ(caps.dwSupport & AUXCAPS_VOLUME, AUXCAPS_VOLUME);
    EXPECT_EQ(auxGetDevCapsA(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    ASSERT_EQ(auxSetVolume(0, 0x8000FFFF), MMSYSERR_NOERROR);
    // The low word is the left channel and the high word the right. The drive keeps the high byte
    // of each: 0xFFFF gives 255 and 0x8000 gives 128.
    EXPECT_EQ(fake_.DriveVolume(), (std::pair<std::uint8_t, std::uint8_t>(255, 128)));
    DWORD volume = 0;
    ASSERT_EQ(auxGetVolume(0, &volume), MMSYSERR_NOERROR);
    // On reading, each byte is repeated to fill its word, so 0x80 comes back as 0x8080 and 0xFF as
    // 0xFFFF.
    EXPECT_EQ(volume, 0x8080FFFFu);
}

// A backend with a poll interval: the device polls on a thread of its own.
class PolledFake : public FakeCdBackend {
public:
    unsigned PollInterval() const override { return 5; }
};

TEST(MciSystemPolled, ADeviceWithAPollIntervalNotifiesByItself) {
    PolledFake fake;
    platform::mci::CdBackend* previous = platform::mci::SelectCdBackend(&fake);
    platform::ScopedTestTime time(5000);
    fake.InsertDisc({{4500, false}});
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<DWORD_PTR>(&open)), 0u);
    // The poll thread posts to the callback window's thread.
    HWND window = platform::CreateMessageWindow(&DefWindowProcA);
    // No time format has been set, so the positions are in the MSF of a newly opened device. From
    // 0:02:00, where the first track starts, to 0:12:00 is ten seconds.
    MCI_PLAY_PARMS play{reinterpret_cast<DWORD_PTR>(window), MCI_MAKE_MSF(0, 2, 0), MCI_MAKE_MSF(0, 12, 0)};
    ASSERT_EQ(mciSendCommandA(open.wDeviceID, MCI_PLAY, MCI_FROM | MCI_TO | MCI_NOTIFY,
                              reinterpret_cast<DWORD_PTR>(&play)),
              0u);
    // Puts the clock at the end of the play. The test never polls, so the message can only come
    // from the device's own thread.
    time.Set(5000 + 10000);
    MSG msg{};
    bool notified = false;
    // The limit uses real time, because the test clock stands still between settings.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!notified && std::chrono::steady_clock::now() < deadline) {
        notified = PeekMessageA(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE);
        if (!notified) Sleep(2);
    }
    ASSERT_TRUE(notified);
    EXPECT_EQ(msg.wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(static_cast<MCIDEVICEID>(msg.lParam), open.wDeviceID);
    // Close first: the device still refers to the window and the fake drive, which go away after
    // it.
    EXPECT_EQ(mciSendCommandA(open.wDeviceID, MCI_CLOSE, 0, 0), 0u);
    DestroyWindow(window);
    platform::mci::SelectCdBackend(previous);
}

}  // namespace
