/*
 * Plays a scripted disc without hardware or a thread: the position is computed on demand from the
 * engine clock. The test's methods change the disc and inject outcomes, while the drives that Open
 * hands out work on the same fields in the backend, so each side sees the other's changes at its
 * next call. One mutex guards those fields, and PositionLocked expects it to be held already. A
 * drive keeps a plain reference, so the backend must outlive the drives it opened.
 */
#include "Platform/testing/FakeCdBackend.h"

#include "Platform/time/Time.h"

namespace platform::mci {
namespace {

// Every program that links the tests' library can choose the fake by name
// (OZMAR_CD_BACKEND=fake): it joins the table when the program starts.
[[maybe_unused]] const bool kFakeCdBackendAdded =
    (AddCdBackend({"fake", [] { return std::unique_ptr<CdBackend>(new FakeCdBackend); }}), true);

}  // namespace

// Holds no disc or play state of its own: two drives open at once share one disc, one play and one
// volume.
class FakeCdBackend::Drive : public CdDrive {
public:
    explicit Drive(FakeCdBackend& owner) : owner_(owner) {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        ++owner_.openDrives_;
    }
    ~Drive() override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        --owner_.openDrives_;
    }

    bool MediaPresent() override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        return owner_.disc_;
    }
    bool ReadToc(CdToc& toc) override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        if (!owner_.disc_) return false;
        toc = owner_.toc_;
        return true;
    }
    bool Play(std::uint32_t start, std::uint32_t end) override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        // The end is exclusive and may equal the lead-out. With a single track of 750 frames the
        // lead-out is 900, so (150, 900) plays and (150, 901) is refused. A refused play is not
        // recorded and leaves the current one going.
        if (owner_.failCommands_ || !owner_.disc_ || start >= end || end > owner_.toc_.leadOut) return false;
        owner_.plays_.push_back({start, end});
        owner_.state_ = CdAudioState::Playing;
        owner_.playStart_ = start;
        owner_.playEnd_ = end;
        owner_.playTime_ = timeGetTime();
        return true;
    }
    bool Pause() override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        if (owner_.failCommands_) return false;
        // A second pause succeeds without touching the frame saved by the first.
        if (owner_.state_ != CdAudioState::Playing) return true;
        // Read before the state changes: once it is Paused, PositionLocked would answer the old
        // pausedAt_.
        owner_.pausedAt_ = owner_.PositionLocked();
        owner_.state_ = CdAudioState::Paused;
        return true;
    }
    bool Resume() override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        if (owner_.failCommands_) return false;
        if (owner_.state_ != CdAudioState::Paused) return true;
        // Restarts the count from the paused frame, so the time spent paused does not move the
        // position; playEnd_ stays as Play set it.
        owner_.playStart_ = owner_.pausedAt_;
        owner_.playTime_ = timeGetTime();
        owner_.state_ = CdAudioState::Playing;
        return true;
    }
    bool Stop() override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        if (owner_.failCommands_) return false;
        owner_.state_ = CdAudioState::None;
        return true;
    }
    bool SubChannel(CdSubChannel& status) override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        if (!owner_.disc_) return false;
        status.position = owner_.PositionLocked();
        // Time alone changes no state: a play that ran out turns Completed only when this query
        // finds it at its end, and State() answers Playing until then.
        if (owner_.state_ == CdAudioState::Playing && status.position >= owner_.playEnd_)
            owner_.state_ = CdAudioState::Completed;
        status.state = owner_.state_;
        status.track = 0;
        // Starts ascend, so the last match is the track that holds the position. With starts 150
        // and 900, frame 1000 gives track 2, and frame 100, before the first track, leaves 0.
        for (const CdTrack& track : owner_.toc_.tracks)
            if (track.start <= status.position) status.track = track.number;
        return true;
    }
    bool GetVolume(std::uint8_t& left, std::uint8_t& right) override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        left = owner_.left_;
        right = owner_.right_;
        return true;
    }
    bool SetVolume(std::uint8_t left, std::uint8_t right) override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        owner_.left_ = left;
        owner_.right_ = right;
        return true;
    }

private:
    FakeCdBackend& owner_;
};

FakeCdBackend::FakeCdBackend() = default;
FakeCdBackend::~FakeCdBackend() = default;

std::unique_ptr<CdDrive> FakeCdBackend::Open() {
    {
        // Held for this check only: the Drive constructor locks the same mutex, which is not
        // recursive, so holding it there would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!drivePresent_) return nullptr;
    }
    return std::make_unique<Drive>(*this);
}

void FakeCdBackend::InsertDisc(const std::vector<std::pair<std::uint32_t, bool>>& tracks) {
    std::lock_guard<std::mutex> lock(mutex_);
    toc_ = CdToc{};
    std::uint32_t frame = 2 * kFramesPerSecond;
    int number = 1;
    // Each track starts where the one before it ends: lengths 750 and 1500 give starts 150 and 900
    // and a lead-out of 2400.
    for (const auto& [length, data] : tracks) {
        toc_.tracks.push_back(CdTrack{number++, data, frame});
        frame += length;
    }
    toc_.leadOut = frame;
    disc_ = true;
    // A new disc ends any play without completing it; the recorded plays and the volume stay.
    state_ = CdAudioState::None;
}

void FakeCdBackend::EjectDisc() {
    std::lock_guard<std::mutex> lock(mutex_);
    disc_ = false;
    toc_ = CdToc{};
    state_ = CdAudioState::None;
}

// Asked only by Open, so drives already open go on working.
void FakeCdBackend::SetDrivePresent(bool present) {
    std::lock_guard<std::mutex> lock(mutex_);
    drivePresent_ = present;
}

void FakeCdBackend::FailCommands(bool fail) {
    std::lock_guard<std::mutex> lock(mutex_);
    failCommands_ = fail;
}

void FakeCdBackend::CompletePlay() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != CdAudioState::Playing && state_ != CdAudioState::Paused) return;
    state_ = CdAudioState::Completed;
    // Keeps the position at the end even if Stop follows, since PositionLocked answers playStart_
    // in the None state.
    playStart_ = playEnd_;
    playTime_ = timeGetTime();
}

void FakeCdBackend::FailPlay() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set whatever the state was, so a test can show an error without a play before it.
    state_ = CdAudioState::Error;
}

void FakeCdBackend::SetDriveVolume(std::uint8_t left, std::uint8_t right) {
    std::lock_guard<std::mutex> lock(mutex_);
    left_ = left;
    right_ = right;
}

std::vector<FakeCdBackend::PlayRecord> FakeCdBackend::Plays() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plays_;
}

void FakeCdBackend::ClearPlays() {
    std::lock_guard<std::mutex> lock(mutex_);
    plays_.clear();
}

std::pair<std::uint8_t, std::uint8_t> FakeCdBackend::DriveVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {left_, right_};
}

// Counts the Drive objects alive now, so a test can check that its drives were closed.
int FakeCdBackend::OpenDrives() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return openDrives_;
}

CdAudioState FakeCdBackend::State() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

// The caller holds mutex_; locking it here would deadlock.
std::uint32_t FakeCdBackend::PositionLocked() const {
    switch (state_) {
        case CdAudioState::Playing: {
            // The 32-bit subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is
            // 512 ms. Widening afterwards keeps the multiplication below from overflowing.
            const auto elapsed = static_cast<std::uint64_t>(static_cast<DWORD>(timeGetTime() - playTime_));
            // Rounds down to whole frames: at 75 frames a second, 13 ms is still frame 0 of the
            // play and 14 ms is frame 1.
            const std::uint64_t position = playStart_ + elapsed * kFramesPerSecond / 1000;
            return position < playEnd_ ? static_cast<std::uint32_t>(position) : playEnd_;
        }
        case CdAudioState::Paused:
            return pausedAt_;
        case CdAudioState::Completed:
            return playEnd_;
        default:
            return playStart_;
    }
}

}  // namespace platform::mci
