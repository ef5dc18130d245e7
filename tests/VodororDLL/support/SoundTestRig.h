#pragma once
// The sound library under test: wave files written by the test, loaded
// records made from samples, and a rig that starts the output on a fake
// device with a clock the test sets, and shuts it down again.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/testing/FakeAudioBackend.h"
#include "Platform/ole/DataObject.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/VodororDLL/support/SoundFixtureFiles.h"
#include "tests/support/TempFolder.h"

namespace soundtest {

// The bytes of a RIFF WAVE file: a "fmt " chunk of `formatSize` bytes (the
// PCM fields first, zeros after) and a "data" chunk; a negative dataBytes
// leaves the data chunk out.
inline std::string WaveFileBytes(DWORD bytesPerSecond, WORD channels = 2, WORD bits = 16, DWORD rate = 44100,
                                 std::vector<int16_t> samples = {0, 0}, WORD formatTag = 1, DWORD formatSize = 16,
                                 bool withData = true) {
    std::string out;
    auto put32 = [&out](DWORD v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&out](WORD v) {
        out.push_back(static_cast<char>(v));
        out.push_back(static_cast<char>(v >> 8));
    };
    const DWORD dataBytes = static_cast<DWORD>(samples.size() * 2);
    out += "RIFF";
    put32(0);  // patched below
    out += "WAVE";
    out += "fmt ";
    put32(formatSize);
    const std::size_t formatStart = out.size();
    put16(formatTag);
    put16(channels);
    put32(rate);
    put32(bytesPerSecond);
    put16(static_cast<WORD>(channels * bits / 8));
    put16(bits);
    while (out.size() < formatStart + formatSize && out.size() < formatStart + 2048) out.push_back('\0');
    if (formatSize & 1) out.push_back('\0');
    if (withData) {
        out += "data";
        put32(dataBytes);
        for (int16_t s : samples) put16(static_cast<WORD>(s));
    }
    const DWORD riffSize = static_cast<DWORD>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>(riffSize >> (8 * i));
    return out;
}

inline void WriteFile(const std::string& native, const std::string& bytes) {
    std::ofstream(native, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A loaded wave held whole in memory, as the loaders hand one out, with
// these 16-bit samples.  Free it with FreeMemoryWave.
inline LPWAVEHDREX MemoryWave(const std::vector<int16_t>& samples, const char* name = "test") {
    LPWAVEHDREX record = soundlib::NewWaveRecord();
    const DWORD bytes = static_cast<DWORD>(samples.size() * 2);
    record->hData = GlobalAlloc(GHND, bytes + soundlib::kDataSlack);
    std::memcpy(GlobalLock(record->hData), samples.data(), bytes);
    GlobalUnlock(record->hData);
    record->header.dwBufferLength = record->dwTotalLength = record->dwLoadedLength = bytes;
    record->header.dwFlags = 1;
    record->nFile = nullptr;
    std::snprintf(record->szName, sizeof record->szName, "%s", name);
    return record;
}

// The test's clock, read by the library.
inline std::atomic<DWORD>& Now() {
    static std::atomic<DWORD> now{100000};
    return now;
}
inline DWORD TestClock() { return Now().load(); }

// Waits (up to 30 s: the sound thread may get the processor late on a busy
// machine) until the condition holds; answers whether it did.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The output started on a fake device with the test's clock; shut down and
// the defaults back at the end.  Nothing plays after the start (the sound
// thread has closed the device) once Start answers.
class SoundRig {
public:
    SoundRig() {
        previousBackend_ = platform::audio::SelectAudioBackend(&fake_);
        previousClock_ = soundlib::SetSoundClock(&TestClock);
        InitSound(nullptr);
        for (int group = 0; group < 256; ++group) SetGroupVolume(128, group);
        SetLoadStrategy(0);
    }
    ~SoundRig() {
        ExitSound();
        SetLoadStrategy(0);
        for (int group = 0; group < 256; ++group) SetGroupVolume(128, group);
        soundlib::SetSoundClock(previousClock_);
        platform::audio::SelectAudioBackend(previousBackend_);
    }
    SoundRig(const SoundRig&) = delete;
    SoundRig& operator=(const SoundRig&) = delete;

    // PlayWave with a wave file of that many bytes per second (16-bit
    // stereo); answers PlayWave's result.
    int Start(DWORD bytesPerSecond = 176400) {
        const std::string path = folder_ / "format.wav";
        WriteFile(path, WaveFileBytes(bytesPerSecond));
        const int result = PlayWave(folder_.SystemName("format.wav").c_str());
        if (result == 0) WaitFor([this] { return !fake_.IsOpen(); });
        return result;
    }

    // The output started at 22,050 bytes per second with the sound clock at
    // 700,000 ms, and a wave collection holding "beep" (100 samples, play
    // time 5 ms) opened; false when either fails.
    bool StartWithBeep() {
        Now() = 700000;
        if (Start(22050) != 0) return false;
        WriteFile(folder_ / "waves.dat",
                  soundfixtures::Collection({{"beep", 0, 5, soundfixtures::Samples(std::vector<int16_t>(100, 3))}})
                      .bytes);
        return SetWaveCollection(folder_.SystemName("waves.dat").c_str(), nullptr) == 1;
    }

    platform::audio::FakeAudioBackend& fake() { return fake_; }
    testsupport::TempFolder& folder() { return folder_; }

    // The samples of the i-th queued block on the fake device.
    std::vector<int16_t> QueuedSamples(std::size_t index) const {
        const std::vector<BYTE> bytes = fake_.QueuedBlock(index);
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

private:
    platform::audio::FakeAudioBackend fake_;
    platform::audio::AudioBackend* previousBackend_ = nullptr;
    soundlib::SoundClock previousClock_ = nullptr;
    testsupport::TempFolder folder_;
};

}  // namespace soundtest
