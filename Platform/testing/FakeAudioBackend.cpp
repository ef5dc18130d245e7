/*
 * Stands in for an audio device in tests: blocks stay in their source's queue until the test
 * completes them. The backend remembers the latest opened output and reaches the queue through
 * that output's source, while counters, refusal flags and played data record what happened. One
 * mutex guards all of this state, and outputs lock it through their owner, so the backend must
 * outlive them.
 */
#include "Platform/testing/FakeAudioBackend.h"

namespace platform::audio {
namespace {

// Every program that links the tests' library can choose the fake by name
// (OZMAR_AUDIO_BACKEND=fake): it joins the table when the program starts.
[[maybe_unused]] const bool kFakeAudioBackendAdded =
    (AddAudioBackend({"fake", [] { return std::unique_ptr<AudioBackend>(new FakeAudioBackend); }}), true);

}  // namespace

class FakeAudioBackend::Output : public AudioOutput {
public:
    Output(FakeAudioBackend& owner, BlockSource& source) : owner_(owner), source_(source) {}
    ~Output() override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        // An older output destroyed after a newer one was opened must not clear the newer one's
        // pointer.
        if (owner_.open_ == this) owner_.open_ = nullptr;
    }
    // Only counts the write; the data is read later from the source, not from this header.
    bool Accept(const WAVEHDR&) override {
        std::lock_guard<std::mutex> lock(owner_.mutex_);
        if (owner_.refuseWrites_) return false;
        ++owner_.writes_;
        return true;
    }
    BlockSource& Source() { return source_; }

private:
    FakeAudioBackend& owner_;
    BlockSource& source_;
};

FakeAudioBackend::FakeAudioBackend() = default;
FakeAudioBackend::~FakeAudioBackend() = default;

bool FakeAudioBackend::Plays(const WAVEFORMATEX& format) { return IsPlayableFormat(format); }

std::unique_ptr<AudioOutput> FakeAudioBackend::Open(const WAVEFORMATEX& format, BlockSource& source) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A refused open leaves the current output, the count and the last format untouched.
    if (refuseOpens_) return nullptr;
    auto output = std::make_unique<Output>(*this, source);
    open_ = output.get();
    ++opens_;
    lastFormat_ = format;
    return output;
}

// The mutex stays held during the calls into the source, so nothing they run on this thread may
// call back into a method that locks it.
bool FakeAudioBackend::CompleteOne() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_ == nullptr) return false;
    std::vector<BYTE> data = open_->Source().QueuedBlock(0);
    if (data.empty()) return false;
    if (!open_->Source().PlayNext(data.data(), data.size())) return false;
    // The same buffer that PlayNext was given is kept, so changes made to it there show up in
    // Played.
    played_.push_back(std::move(data));
    return true;
}

// Locks once per block, not for the whole run. With two blocks queued, Complete(5) returns 2; a
// count of zero or less completes nothing.
int FakeAudioBackend::Complete(int count) {
    int done = 0;
    while (done < count && CompleteOne()) ++done;
    return done;
}

bool FakeAudioBackend::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ != nullptr;
}

int FakeAudioBackend::Opens() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}

WAVEFORMATEX FakeAudioBackend::LastFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastFormat_;
}

std::size_t FakeAudioBackend::Queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ != nullptr ? open_->Source().QueuedBlocks() : 0;
}

std::vector<BYTE> FakeAudioBackend::QueuedBlock(std::size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ != nullptr ? open_->Source().QueuedBlock(index) : std::vector<BYTE>{};
}

int FakeAudioBackend::Writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

std::vector<std::vector<BYTE>> FakeAudioBackend::Played() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return played_;
}

void FakeAudioBackend::ClearPlayed() {
    std::lock_guard<std::mutex> lock(mutex_);
    played_.clear();
}

void FakeAudioBackend::RefuseOpens(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseOpens_ = refuse;
}

// Checked at each Accept, so it also affects an output that is already open, until called again
// with false.
void FakeAudioBackend::RefuseWrites(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseWrites_ = refuse;
}

}  // namespace platform::audio
