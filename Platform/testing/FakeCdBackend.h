#pragma once
// A CD drive for tests: a scripted disc whose play position follows the
// engine clock (timeGetTime, which tests set), with completions and failures
// that the test injects.  It never polls on a thread of its own: the test
// calls PollCdNotifications (MciSystem.h) after moving the clock or
// injecting an event.  Install it with SelectCdBackend, or choose it by name
// ("fake") in a program that links this library.
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/mci/CdBackend.h"

namespace platform::mci {

class FakeCdBackend : public CdBackend {
public:
    FakeCdBackend();
    ~FakeCdBackend() override;

    const char* Name() const override { return "fake"; }
    std::unique_ptr<CdDrive> Open() override;
    unsigned PollInterval() const override { return 0; }

    // --- the script ---
    // A disc of tracks with these lengths in frames (true: a data track),
    // the first starting at 2 seconds (150 frames), as on an audio CD.
    void InsertDisc(const std::vector<std::pair<std::uint32_t, bool>>& tracks);
    void EjectDisc();
    // Without a drive, Open answers null.
    void SetDrivePresent(bool present);
    // Makes the drive's commands (play, pause, resume, stop) fail.
    void FailCommands(bool fail);
    // The play in progress reaches its end, or fails.
    void CompletePlay();
    void FailPlay();
    // Sets the volume as the drive holds it (0-255 per channel).
    void SetDriveVolume(std::uint8_t left, std::uint8_t right);

    // --- what happened ---
    struct PlayRecord {
        std::uint32_t start;
        std::uint32_t end;
    };
    std::vector<PlayRecord> Plays() const;
    void ClearPlays();
    std::pair<std::uint8_t, std::uint8_t> DriveVolume() const;
    int OpenDrives() const;
    CdAudioState State() const;

private:
    class Drive;
    friend class Drive;

    std::uint32_t PositionLocked() const;

    mutable std::mutex mutex_;
    bool drivePresent_ = true;
    bool disc_ = false;
    bool failCommands_ = false;
    CdToc toc_;
    CdAudioState state_ = CdAudioState::None;
    std::uint32_t playStart_ = 0;  // frame at playTime_
    std::uint32_t playEnd_ = 0;
    std::uint32_t playTime_ = 0;   // timeGetTime when play (re)started
    std::uint32_t pausedAt_ = 0;
    std::uint8_t left_ = 255;
    std::uint8_t right_ = 255;
    int openDrives_ = 0;
    std::vector<PlayRecord> plays_;
};

}  // namespace platform::mci
