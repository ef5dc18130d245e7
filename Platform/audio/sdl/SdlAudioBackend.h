#pragma once
// The backend that plays through SDL2 audio: one SDL audio device per open
// output, with the output's format and one callback per 8,192 bytes, which
// copies the oldest queued block (or silence) and reports that block done.
#include <memory>

#include "Platform/audio/AudioBackend.h"

namespace platform::audio {

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;

    const char* Name() const override { return "sdl"; }
    bool Plays(const WAVEFORMATEX& format) override;
    std::unique_ptr<AudioOutput> Open(const WAVEFORMATEX& format, BlockSource& source) override;

private:
    bool started_ = false;
};

}  // namespace platform::audio
