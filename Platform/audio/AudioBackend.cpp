#include "Platform/audio/AudioBackend.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "Platform/audio/FakeAudioBackend.h"
#include "Platform/audio/SdlAudioBackend.h"

namespace platform::audio {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

// The backends made so far, by table name.  Made on first use and never
// destroyed: devices may outlive static destructors.
struct Started {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<AudioBackend>> backends;
};

Started& TheStarted() {
    static auto* started = new Started;
    return *started;
}

std::atomic<AudioBackend*> g_selected{nullptr};

}  // namespace

const std::vector<AudioBackendEntry>& AudioBackendTable() {
    static const std::vector<AudioBackendEntry> table{
        {"sdl", [] { return std::unique_ptr<AudioBackend>(new SdlAudioBackend); }},
        {"fake", [] { return std::unique_ptr<AudioBackend>(new FakeAudioBackend); }},
    };
    return table;
}

AudioBackend* AudioBackendNamed(std::string_view name) {
    const std::string key = Lower(name);
    for (const AudioBackendEntry& entry : AudioBackendTable()) {
        if (key != entry.name) continue;
        Started& started = TheStarted();
        std::lock_guard<std::mutex> lock(started.mutex);
        std::unique_ptr<AudioBackend>& backend = started.backends[entry.name];
        if (!backend) backend = entry.make();
        return backend.get();
    }
    return nullptr;
}

AudioBackend& CurrentAudioBackend() {
    if (AudioBackend* selected = g_selected.load()) return *selected;
    static AudioBackend* const chosen = [] {
        const char* name = std::getenv("OZMAR_AUDIO_BACKEND");
        AudioBackend* named = name != nullptr ? AudioBackendNamed(name) : nullptr;
        return named != nullptr ? named : AudioBackendNamed(AudioBackendTable().front().name);
    }();
    return *chosen;
}

AudioBackend* SelectAudioBackend(AudioBackend* backend) { return g_selected.exchange(backend); }

bool IsPlayableFormat(const WAVEFORMATEX& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format.nChannels < 1 || format.nChannels > 2) return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
    if (format.nSamplesPerSec < 1000 || format.nSamplesPerSec > 384000) return false;
    return true;
}

}  // namespace platform::audio
