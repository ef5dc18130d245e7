#include "Platform/audio/sdl/SdlAudioBackend.h"

#include <SDL.h>

#include <mutex>

namespace platform::audio {

namespace {

// Bytes each callback asks for: one block of the sound library.
constexpr int kBytesPerCallback = 8192;

class SdlOutput : public AudioOutput {
public:
    SdlOutput(SDL_AudioDeviceID device, BlockSource& source) : device_(device), source_(source) {}
    ~SdlOutput() override {
        // Waits for a callback in progress; none comes afterwards.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }

    void Start(SDL_AudioDeviceID device) {
        device_ = device;
        SDL_PauseAudioDevice(device_, 0);
    }

    static void SDLCALL Pull(void* user, Uint8* stream, int length) {
        auto* output = static_cast<SdlOutput*>(user);
        output->source_.PlayNext(stream, static_cast<std::size_t>(length));
    }

private:
    SDL_AudioDeviceID device_;
    BlockSource& source_;
};

std::mutex g_startMutex;

}  // namespace

SdlAudioBackend::~SdlAudioBackend() {
    std::lock_guard<std::mutex> lock(g_startMutex);
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::Plays(const WAVEFORMATEX& format) { return IsPlayableFormat(format); }

std::unique_ptr<AudioOutput> SdlAudioBackend::Open(const WAVEFORMATEX& format, BlockSource& source) {
    if (!IsPlayableFormat(format)) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_startMutex);
        if (!started_) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
            started_ = true;
        }
    }
    const int frameBytes = format.nChannels * (format.wBitsPerSample / 8);
    auto output = std::make_unique<SdlOutput>(0, source);
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.nSamplesPerSec);
    wanted.format = format.wBitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    wanted.channels = static_cast<Uint8>(format.nChannels);
    wanted.samples = static_cast<Uint16>(kBytesPerCallback / frameBytes);
    wanted.callback = &SdlOutput::Pull;
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to what the hardware takes, so each
    // callback asks for exactly one block in the device's format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) return nullptr;
    output->Start(device);
    return output;
}

}  // namespace platform::audio
