// CPU time of sound output: 8 looped waves play for 5 seconds through SDL's
// dummy audio driver (no sound card; it pulls blocks at the real rate), once
// through the sound library (its sound thread mixing 8,192-byte blocks, the
// SDL callback copying them out) and once through SDL_mixer playing the same
// 8 sounds as chunks on 8 channels with blocks of the same size.
//
// Before timing, each benchmark plays both ways for one second and stops
// with an error unless every one of the 8 waves plays on both and the
// device took as many blocks from each (within kBlockSlack).
//
// The main thread sleeps while the sound plays, so the process's CPU time
// over those 5 seconds is the time the sound costs.  Counters: `cpu_ms`
// (CPU time over the 5 s), `cpu_pct` (of one core) and `blocks_played`
// (the blocks the device took, about 21.5 per second: the output did
// play).  A single iteration each: the wall time is the 5 s of
// playing.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "bench/sound/SoundBenchData.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr int kWaves = 8;
constexpr auto kPlayTime = std::chrono::seconds(5);
constexpr auto kCheckTime = std::chrono::seconds(1);
// Blocks by which the two counts of the check may differ: the outputs start
// a little apart, and the dummy driver takes a block every 46 ms.
constexpr long kBlockSlack = 3;
constexpr std::size_t kWaveBytes = soundbench::kBytesPerSecond;  // one second each

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Plays for `time` with the main thread asleep; answers the CPU seconds.
double CpuWhilePlaying(std::chrono::seconds time) {
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(time);
    return ProcessCpuSeconds() - before;
}

void Report(benchmark::State& state, double cpuSeconds) {
    state.counters["cpu_ms"] = 1000.0 * cpuSeconds;
    state.counters["cpu_pct"] = 100.0 * cpuSeconds / std::chrono::duration<double>(kPlayTime).count();
}

// What one way of playing showed: the CPU seconds, the blocks the device
// took and how many of the waves were still playing at the end.
struct Played {
    double cpu = 0;
    long blocks = 0;
    int waves = 0;
    const char* failure = nullptr;
};

// The sound library: the output started, the 8 waves looped, `time`
// played, everything stopped again.
class LibraryPlayer {
public:
    LibraryPlayer() {
        soundbench::UseDummyAudioDriver();
        InitSound(nullptr);
        format_ = soundbench::WriteWaveFile("format.wav", soundbench::ToneSamples(4, 0));
        for (int i = 0; i < kWaves; ++i) {
            const std::string path =
                soundbench::WriteWaveFile("loop" + std::to_string(i) + ".wav", soundbench::ToneSamples(kWaveBytes, i));
            waves_.push_back(LoadWave(path.c_str()));
        }
    }
    ~LibraryPlayer() {
        for (LPWAVEHDREX wave : waves_) FreeMemoryWave(wave);
    }
    LibraryPlayer(const LibraryPlayer&) = delete;
    LibraryPlayer& operator=(const LibraryPlayer&) = delete;

    Played Play(std::chrono::seconds time) {
        Played played;
        if (PlayWave(format_.c_str()) != 0) {
            played.failure = "PlayWave failed";
            return played;
        }
        std::vector<int> ids;
        for (LPWAVEHDREX wave : waves_) ids.push_back(PlayMemoryWaveLooped(wave));
        played.cpu = CpuWhilePlaying(time);
        {
            soundlib::LockSound lock;
            for (int i = 0; i < soundlib::kRingBlocks; ++i)
                if (soundlib::m_lpWaveHdr[i] != nullptr) played.blocks += soundlib::m_lpWaveHdr[i]->nPlayCount;
        }
        for (int id : ids) played.waves += IsWavePlaying(id) ? 1 : 0;
        StopAllSounds();
        ExitSound();
        return played;
    }

private:
    std::string format_;
    std::vector<LPWAVEHDREX> waves_;
};

// SDL_mixer: the same 8 sounds (at a quarter, as LoadWave gives them) as
// chunks on 8 channels, blocks of the same size; the blocks are counted by
// a post-mix function.
class MixerPlayer {
public:
    MixerPlayer() {
        soundbench::UseDummyAudioDriver();
        for (int i = 0; i < kWaves; ++i) {
            samples_.push_back(soundbench::ToneSamples(kWaveBytes, i));
            for (std::int16_t& s : samples_.back()) s = static_cast<std::int16_t>(s >> 2);
        }
    }

    Played Play(std::chrono::seconds time) {
        Played played;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            Mix_OpenAudio(soundbench::kRate, AUDIO_S16LSB, soundbench::kChannels,
                          soundbench::kBlockBytes / (2 * soundbench::kChannels)) != 0) {
            played.failure = SDL_GetError();
            return played;
        }
        blocks_ = 0;
        Mix_SetPostMix([](void* blocks, Uint8*, int) { ++*static_cast<std::atomic<long>*>(blocks); }, &blocks_);
        Mix_AllocateChannels(kWaves);
        std::vector<Mix_Chunk*> chunks;
        for (auto& wave : samples_) {
            chunks.push_back(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(wave.data()), static_cast<Uint32>(kWaveBytes)));
            Mix_PlayChannel(-1, chunks.back(), -1);
        }
        played.cpu = CpuWhilePlaying(time);
        played.blocks = blocks_;
        played.waves = Mix_Playing(-1);
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return played;
    }

private:
    std::vector<std::vector<std::int16_t>> samples_;
    std::atomic<long> blocks_{0};
};

// True when a second of each plays all 8 waves and the device takes as many
// blocks from both; otherwise the benchmark stops with the counts.
bool SamePlaying(benchmark::State& state) {
    static const std::string difference = [] {
        Played ours, peer;
        {
            LibraryPlayer library;
            ours = library.Play(kCheckTime);
        }
        peer = MixerPlayer().Play(kCheckTime);
        if (ours.failure != nullptr) return std::string("the library did not play: ") + ours.failure;
        if (peer.failure != nullptr) return std::string("SDL_mixer did not play: ") + peer.failure;
        if (ours.waves == kWaves && peer.waves == kWaves && ours.blocks > 0 &&
            std::labs(ours.blocks - peer.blocks) <= kBlockSlack)
            return std::string();
        return "in one second the library played " + std::to_string(ours.waves) + " waves in " +
               std::to_string(ours.blocks) + " blocks, SDL_mixer " + std::to_string(peer.waves) + " in " +
               std::to_string(peer.blocks) + " (allowed: " + std::to_string(kWaves) + " waves each, blocks within " +
               std::to_string(kBlockSlack) + ")";
    }();
    if (difference.empty()) return true;
    benchsupport::StopOnMismatch(state, difference);
    return false;
}

void BM_PlayLoopedLibrary(benchmark::State& state) {
    if (!SamePlaying(state)) return;
    LibraryPlayer library;
    for (auto _ : state) {
        const Played played = library.Play(kPlayTime);
        if (played.failure != nullptr) {
            state.SkipWithError(played.failure);
            break;
        }
        state.counters["blocks_played"] = static_cast<double>(played.blocks);
        Report(state, played.cpu);
    }
}

void BM_PlayLoopedSdlMixer(benchmark::State& state) {
    if (!SamePlaying(state)) return;
    MixerPlayer mixer;
    for (auto _ : state) {
        const Played played = mixer.Play(kPlayTime);
        if (played.failure != nullptr) {
            state.SkipWithError(played.failure);
            break;
        }
        state.counters["blocks_played"] = static_cast<double>(played.blocks);
        Report(state, played.cpu);
    }
}

BENCHMARK(BM_PlayLoopedLibrary)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PlayLoopedSdlMixer)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
