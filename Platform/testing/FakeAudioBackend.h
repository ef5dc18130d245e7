#pragma once
// A backend that plays nothing: it keeps the written blocks queued until the
// test completes them, on the test's thread, and keeps a copy of the data of
// every block it completes.  Install it with SelectAudioBackend, or choose
// it by name ("fake") in a program that links this library.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/audio/AudioBackend.h"

namespace platform::audio {

class FakeAudioBackend : public AudioBackend {
public:
    FakeAudioBackend();
    ~FakeAudioBackend() override;

    const char* Name() const override { return "fake"; }
    bool Plays(const WAVEFORMATEX& format) override;
    std::unique_ptr<AudioOutput> Open(const WAVEFORMATEX& format, BlockSource& source) override;

    // --- for tests ---
    // Plays the oldest queued block of the open output (as the device's
    // thread would), reporting it done on the calling thread; false when no
    // output is open or nothing is queued.
    bool CompleteOne();
    // Completes up to `count` blocks; answers how many were completed.
    int Complete(int count);
    bool IsOpen() const;
    // Outputs opened so far and the last format opened.
    int Opens() const;
    WAVEFORMATEX LastFormat() const;
    // Blocks queued on the open output (0 when none is open), and a copy of
    // the i-th oldest one's data.
    std::size_t Queued() const;
    std::vector<BYTE> QueuedBlock(std::size_t index) const;
    // Blocks accepted for writing so far.
    int Writes() const;
    // The data of the blocks completed so far, in order (as played, with the
    // device gain); Clear forgets them.
    std::vector<std::vector<BYTE>> Played() const;
    void ClearPlayed();
    // Makes the next opens fail (the device cannot be opened) or the next
    // writes be refused.
    void RefuseOpens(bool refuse);
    void RefuseWrites(bool refuse);

private:
    class Output;
    friend class Output;

    mutable std::mutex mutex_;
    Output* open_ = nullptr;
    int opens_ = 0;
    int writes_ = 0;
    WAVEFORMATEX lastFormat_{};
    bool refuseOpens_ = false;
    bool refuseWrites_ = false;
    std::vector<std::vector<BYTE>> played_;
};

}  // namespace platform::audio
