// Loading a 10 MB wave file whole: the sound library's LoadWave (which also
// divides every sample by 4) against libsndfile reading the same file into
// 16-bit samples (sf_readf_short).  The file is read from the page cache.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "VodororDLL/sound/SoundLibrary.h"
#include "bench/sound/SoundBenchData.h"

namespace {

constexpr std::size_t kDataBytes = 10u << 20;

const std::string& TenMegabyteFile() {
    static const std::string path = soundbench::WriteWaveFile("ten.wav", soundbench::ToneSamples(kDataBytes, 3));
    return path;
}

void BM_LoadWaveLibrary(benchmark::State& state) {
    const std::string& path = TenMegabyteFile();
    InitSound(nullptr);
    for (auto _ : state) {
        LPWAVEHDREX wave = LoadWave(path.c_str());
        if (wave == nullptr) {
            state.SkipWithError("LoadWave failed");
            break;
        }
        benchmark::DoNotOptimize(wave);
        FreeMemoryWave(wave);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDataBytes));
}

void BM_LoadWaveSndfile(benchmark::State& state) {
    const std::string& path = TenMegabyteFile();
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (file == nullptr) {
            state.SkipWithError("sf_open failed");
            break;
        }
        std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
        const sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
        sf_close(file);
        if (read != info.frames) {
            state.SkipWithError("sf_readf_short read short");
            break;
        }
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDataBytes));
}

BENCHMARK(BM_LoadWaveLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWaveSndfile)->Unit(benchmark::kMillisecond);

}  // namespace
