/*
 * Forwards the table, lookup and selection calls to one shared BackendChoice, and holds the format
 * test that waveOutOpen runs before it asks the current backend about a format.
 */
#include "Platform/audio/AudioBackend.h"

#include "Platform/audio/sdl/SdlAudioBackend.h"

namespace platform::audio {

namespace {

// The backends, made on first use and never destroyed.
platform::BackendChoice<AudioBackend>& Choice() {
    static auto* choice = new platform::BackendChoice<AudioBackend>(
        "OZMAR_AUDIO_BACKEND", {{"sdl", [] { return std::unique_ptr<AudioBackend>(new SdlAudioBackend); }}});
    return *choice;
}

}  // namespace

std::vector<AudioBackendEntry> AudioBackendTable() { return Choice().Table(); }

void AddAudioBackend(const AudioBackendEntry& entry) { Choice().Add(entry); }

AudioBackend* AudioBackendNamed(std::string_view name) { return Choice().Named(name); }

AudioBackend& CurrentAudioBackend() { return Choice().Current(); }

AudioBackend* SelectAudioBackend(AudioBackend* backend) { return Choice().Select(backend); }

bool IsPlayableFormat(const WAVEFORMATEX& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format.nChannels < 1 || format.nChannels > 2) return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
    // Both ends of the rate range are accepted. nAvgBytesPerSec, nBlockAlign and cbSize are not
    // looked at, so a true answer says nothing about them.
    if (format.nSamplesPerSec < 1000 || format.nSamplesPerSec > 384000) return false;
    return true;
}

}  // namespace platform::audio
