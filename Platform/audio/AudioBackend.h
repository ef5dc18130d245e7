#pragma once
// What plays the blocks of the wave output (WaveOut.h).  A backend opens one
// output per open device; the output pulls the device's blocks one at a time
// through the device's BlockSource, on a thread of the backend's choosing,
// and each pull reports the block it took as done.
//
// Backends are chosen by name from one table (AudioBackend.cpp): "sdl" (the
// first entry and the default: SDL2 audio, whose dummy driver,
// SDL_AUDIODRIVER=dummy, plays without a sound card at the real rate), and
// the backends a library linked into the program adds (the tests' library
// adds "fake", which keeps written blocks until the test completes them,
// Platform/testing/FakeAudioBackend.h; a shipped program has none).
// OZMAR_AUDIO_BACKEND names the process's backend, read once at the first
// use; an unset name, or one the table does not have (so "fake" in a
// shipped program), gives the first one.  Tests install a FakeAudioBackend
// of their own with SelectAudioBackend.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "Platform/audio/WaveOut.h"
#include "Platform/kernel/BackendChoice.h"

namespace platform::audio {

// The device's side of an output.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Copies the oldest queued block (with the device's gain) into `out`,
    // filling what the block does not cover with silence, and reports the
    // block done through the device's callback on the calling thread.  With
    // no block queued `out` is silence.  Answers whether a block was taken.
    // Takes no lock but the device's own and allocates nothing.
    virtual bool PlayNext(BYTE* out, std::size_t bytes) = 0;
    // The number of queued blocks and a copy of the data of the i-th oldest
    // (empty past the end).
    virtual std::size_t QueuedBlocks() const = 0;
    virtual std::vector<BYTE> QueuedBlock(std::size_t index) const = 0;
};

// One open output of a backend.  Its destruction stops the pulls and waits
// for one in progress.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Told of each block before it is queued; false refuses the write.
    virtual bool Accept(const WAVEHDR& block) {
        (void)block;
        return true;
    }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // Whether the backend plays the format (PCM, 8 or 16 bits, 1 or 2
    // channels, a rate above 0).
    virtual bool Plays(const WAVEFORMATEX& format) = 0;
    // Starts an output that pulls from the source; null when the backend
    // cannot open one.
    virtual std::unique_ptr<AudioOutput> Open(const WAVEFORMATEX& format, BlockSource& source) = 0;
};

using AudioBackendEntry = platform::BackendEntry<AudioBackend>;

// The table; the first entry is the default.
std::vector<AudioBackendEntry> AudioBackendTable();
// Adds a backend to the table when the program starts (a name the table has
// already keeps its backend).
void AddAudioBackend(const AudioBackendEntry& entry);
// The backend of that name (letter case ignored), made at its first use and
// kept for the process; null for a name the table does not have.
AudioBackend* AudioBackendNamed(std::string_view name);
// The backend that new devices open: the one SelectAudioBackend installed,
// else the process's choice (OZMAR_AUDIO_BACKEND).
AudioBackend& CurrentAudioBackend();
// Installs the backend of devices opened from now on (null: the process's
// choice again) and answers the previous installation.  The backend must
// outlive the devices it opened.
AudioBackend* SelectAudioBackend(AudioBackend* backend);

// Whether a format is one the backends play (checked before any backend
// sees it).
bool IsPlayableFormat(const WAVEFORMATEX& format);

}  // namespace platform::audio
