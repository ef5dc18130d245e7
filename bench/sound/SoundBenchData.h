#pragma once
// What the sound benchmarks share: the output format they play in (44,100 Hz,
// stereo, 16 bits: 176,400 bytes per second), sample data, wave files in a
// private temporary folder, and SDL's dummy audio driver.
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace soundbench {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBytesPerSecond = kRate * kChannels * 2;
constexpr int kBlockBytes = 8192;

// `bytes` bytes of 16-bit stereo samples: a tone of its own for each seed,
// loud enough that sums of a few waves clip.
inline std::vector<std::int16_t> ToneSamples(std::size_t bytes, int seed) {
    std::vector<std::int16_t> samples(bytes / 2);
    const double step = 2.0 * 3.14159265358979 * (110.0 + 37.0 * seed) / kRate;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(12000.0 * std::sin(step * static_cast<double>(i / 2)));
    return samples;
}

// A RIFF PCM wave file of the output format holding the samples.
inline std::string WaveFileBytes(const std::vector<std::int16_t>& samples) {
    auto le = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    le(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    le(out, 16, 4);
    le(out, 1, 2);  // PCM
    le(out, kChannels, 2);
    le(out, kRate, 4);
    le(out, kBytesPerSecond, 4);
    le(out, kChannels * 2, 2);
    le(out, 16, 2);
    out += "data";
    le(out, dataSize, 4);
    out.append(reinterpret_cast<const char*>(samples.data()), dataSize);
    return out;
}

// A private folder for the run's files, removed at exit.
inline const std::string& Folder() {
    static const struct Made {
        std::string path;
        Made() {
            std::string pattern = (std::filesystem::temp_directory_path() / "ozmar-sound-bench-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
            path = pattern;
        }
        ~Made() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } made;
    return made.path;
}

// Writes a wave file of the samples into the folder; answers its path.
inline std::string WriteWaveFile(const std::string& name, const std::vector<std::int16_t>& samples) {
    const std::string path = Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << WaveFileBytes(samples);
    return path;
}

// Plays through SDL's dummy audio driver (no sound card; it pulls blocks at
// the real rate) unless the caller chose a driver.
inline void UseDummyAudioDriver() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

}  // namespace soundbench
