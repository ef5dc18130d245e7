#include "Platform/audio/AlertTone.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "Platform/audio/WaveOut.h"

namespace platform::audio {

namespace {

struct Tone {
    double frequency;  // Hz
    int milliseconds;
};

// Lower and longer for an error, higher and shorter for information.
Tone ToneOf(UINT type) {
    if (type == 0xFFFFFFFFu) return {784.0, 120};
    switch (type & 0xF0u) {
        case 0x10: return {440.0, 180};  // MB_ICONHAND
        case 0x30: return {587.0, 160};  // MB_ICONEXCLAMATION
        case 0x20: return {660.0, 140};  // MB_ICONQUESTION
        case 0x40: return {880.0, 140};  // MB_ICONASTERISK
        default: return {784.0, 120};    // MB_OK and the simple beep
    }
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 0.3 * 32767.0;
constexpr int kAttackMs = 10;
constexpr int kReleaseMs = 40;

// The tones' thread, started by the first tone and kept for the process
// (an audio library may keep data of each thread that opens a device: one
// thread keeps it once).  Never destroyed: the thread may still wait when
// static destructors run.
struct Beeper {
    std::mutex mutex;
    std::condition_variable wake;
    bool started = false;
    bool pending = false;   // a tone waits for the thread
    bool sounding = false;  // from the request until its device is closed
    UINT type = 0;
};

Beeper& TheBeeper() {
    static auto* beeper = new Beeper;
    return *beeper;
}

// The device's completion, waited for by the tone's thread.
struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool played = false;
};

void Completed(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message != MM_WOM_DONE) return;
    auto* completion = reinterpret_cast<Completion*>(instance);
    {
        std::lock_guard<std::mutex> lock(completion->mutex);
        completion->played = true;
    }
    completion->done.notify_all();
}

void Play(std::vector<int16_t> samples, int milliseconds) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kAlertToneRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kAlertToneRate * 2;
    Completion completion;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Completed),
                    reinterpret_cast<DWORD_PTR>(&completion), CALLBACK_FUNCTION) == MMSYSERR_NOERROR) {
        WAVEHDR block{};
        block.lpData = reinterpret_cast<LPSTR>(samples.data());
        block.dwBufferLength = static_cast<DWORD>(samples.size() * sizeof(int16_t));
        if (waveOutPrepareHeader(device, &block, sizeof block) == MMSYSERR_NOERROR &&
            waveOutWrite(device, &block, sizeof block) == MMSYSERR_NOERROR) {
            std::unique_lock<std::mutex> lock(completion.mutex);
            completion.done.wait_for(lock, std::chrono::milliseconds(milliseconds + 2000),
                                     [&] { return completion.played; });
        }
        // Hands the block back if it has not played, and stops the callbacks.
        waveOutClose(device);
    }
}

void BeeperLoop() {
    Beeper& beeper = TheBeeper();
    std::unique_lock<std::mutex> lock(beeper.mutex);
    for (;;) {
        beeper.wake.wait(lock, [&] { return beeper.pending; });
        beeper.pending = false;
        const UINT type = beeper.type;
        lock.unlock();
        try {
            Play(AlertToneSamples(type), ToneOf(type).milliseconds);
        } catch (const std::bad_alloc&) {
            // No memory for the tone: nothing is heard.
        }
        lock.lock();
        beeper.sounding = false;
    }
}

}  // namespace

std::vector<int16_t> AlertToneSamples(UINT type) {
    const Tone tone = ToneOf(type);
    const int count = static_cast<int>(kAlertToneRate) * tone.milliseconds / 1000;
    const int attack = static_cast<int>(kAlertToneRate) * kAttackMs / 1000;
    const int release = static_cast<int>(kAlertToneRate) * kReleaseMs / 1000;
    std::vector<int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Raised-cosine ramps at both ends, so the tone neither clicks on
        // nor off.
        double envelope = 1.0;
        if (i < attack) envelope = 0.5 - 0.5 * std::cos(kPi * i / attack);
        const int left = count - 1 - i;
        if (left < release) envelope = std::min(envelope, 0.5 - 0.5 * std::cos(kPi * left / release));
        const double value = kAmplitude * envelope * std::sin(2.0 * kPi * tone.frequency * i / kAlertToneRate);
        samples[static_cast<std::size_t>(i)] = static_cast<int16_t>(std::lround(value));
    }
    return samples;
}

bool PlayAlertTone(UINT type) {
    Beeper& beeper = TheBeeper();
    {
        std::lock_guard<std::mutex> lock(beeper.mutex);
        if (beeper.sounding) return false;
        if (!beeper.started) {
            try {
                std::thread(BeeperLoop).detach();
            } catch (const std::system_error&) {
                return false;
            }
            beeper.started = true;
        }
        beeper.type = type;
        beeper.pending = true;
        beeper.sounding = true;
    }
    beeper.wake.notify_one();
    return true;
}

bool AlertToneSounding() {
    Beeper& beeper = TheBeeper();
    std::lock_guard<std::mutex> lock(beeper.mutex);
    return beeper.sounding;
}

}  // namespace platform::audio
