// CPU time of sound output: 8 looped waves play for 5 seconds through SDL's
// dummy audio driver (no sound card; it pulls blocks at the real rate), once
// through the sound library (its sound thread mixing 8,192-byte blocks, the
// SDL callback copying them out) and once through SDL_mixer playing the same
// 8 sounds as chunks on 8 channels with blocks of the same size.
//
// The main thread sleeps while the sound plays, so the process's CPU time
// over those 5 seconds is the time the sound costs.  Counters: `cpu_ms`
// (CPU time over the 5 s), `cpu_pct` (of one core) and, for the library,
// `blocks_played` (the device's completions, about 21.5 per second: the
// output did play).  A single iteration each: the wall time is the 5 s of
// playing.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "bench/sound/SoundBenchData.h"

namespace {

constexpr int kWaves = 8;
constexpr auto kPlayTime = std::chrono::seconds(5);
constexpr std::size_t kWaveBytes = soundbench::kBytesPerSecond;  // one second each

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Plays for kPlayTime with the main thread asleep; answers the CPU seconds.
double CpuWhilePlaying() {
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(kPlayTime);
    return ProcessCpuSeconds() - before;
}

void Report(benchmark::State& state, double cpuSeconds) {
    state.counters["cpu_ms"] = 1000.0 * cpuSeconds;
    state.counters["cpu_pct"] = 100.0 * cpuSeconds / std::chrono::duration<double>(kPlayTime).count();
}

void BM_PlayLoopedLibrary(benchmark::State& state) {
    soundbench::UseDummyAudioDriver();
    InitSound(nullptr);
    const std::string format = soundbench::WriteWaveFile("format.wav", soundbench::ToneSamples(4, 0));
    std::vector<LPWAVEHDREX> waves;
    for (int i = 0; i < kWaves; ++i) {
        const std::string path =
            soundbench::WriteWaveFile("loop" + std::to_string(i) + ".wav", soundbench::ToneSamples(kWaveBytes, i));
        waves.push_back(LoadWave(path.c_str()));
    }
    for (auto _ : state) {
        if (PlayWave(format.c_str()) != 0) {
            state.SkipWithError("PlayWave failed");
            break;
        }
        for (LPWAVEHDREX wave : waves) PlayMemoryWaveLooped(wave);
        const double cpu = CpuWhilePlaying();
        LONG played = 0;
        {
            soundlib::LockSound lock;
            for (int i = 0; i < soundlib::kRingBlocks; ++i)
                if (soundlib::m_lpWaveHdr[i] != nullptr) played += soundlib::m_lpWaveHdr[i]->nPlayCount;
        }
        state.counters["blocks_played"] = static_cast<double>(played);
        StopAllSounds();
        ExitSound();
        Report(state, cpu);
    }
    for (LPWAVEHDREX wave : waves) FreeMemoryWave(wave);
}

void BM_PlayLoopedSdlMixer(benchmark::State& state) {
    soundbench::UseDummyAudioDriver();
    std::vector<std::vector<std::int16_t>> samples;
    for (int i = 0; i < kWaves; ++i) {
        samples.push_back(soundbench::ToneSamples(kWaveBytes, i));
        for (std::int16_t& s : samples.back()) s = static_cast<std::int16_t>(s >> 2);  // as LoadWave gives them
    }
    for (auto _ : state) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            Mix_OpenAudio(soundbench::kRate, AUDIO_S16LSB, soundbench::kChannels,
                          soundbench::kBlockBytes / (2 * soundbench::kChannels)) != 0) {
            state.SkipWithError(SDL_GetError());
            break;
        }
        Mix_AllocateChannels(kWaves);
        std::vector<Mix_Chunk*> chunks;
        for (auto& wave : samples) {
            chunks.push_back(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(wave.data()), static_cast<Uint32>(kWaveBytes)));
            Mix_PlayChannel(-1, chunks.back(), -1);
        }
        const double cpu = CpuWhilePlaying();
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Report(state, cpu);
    }
}

BENCHMARK(BM_PlayLoopedLibrary)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PlayLoopedSdlMixer)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
