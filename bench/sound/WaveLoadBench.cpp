// Loading a 10 MB wave file whole: the sound library's LoadWave (which also
// brings every sample to a quarter, an arithmetic shift by two) against
// libsndfile reading the same file into 16-bit samples (sf_readf_short) and
// shifting them alike.  The file is read from the page cache.  Before
// timing, each benchmark loads the file once both ways and stops with an
// error unless the samples are equal.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ole/DataObject.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "bench/sound/SoundBenchData.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr std::size_t kDataBytes = 10u << 20;

const std::string& TenMegabyteFile() {
    static const std::string path = soundbench::WriteWaveFile("ten.wav", soundbench::ToneSamples(kDataBytes, 3));
    return path;
}

// The samples as the library loads them; empty when it fails.
std::vector<short> LibrarySamples(const std::string& path) {
    std::vector<short> samples;
    LPWAVEHDREX wave = LoadWave(path.c_str());
    if (wave == nullptr) return samples;
    samples.resize(wave->dwTotalLength / 2);
    std::memcpy(samples.data(), GlobalLock(wave->hData), samples.size() * 2);
    GlobalUnlock(wave->hData);
    FreeMemoryWave(wave);
    return samples;
}

// libsndfile's load: every sample read and quartered; empty when it fails.
std::vector<short> SndfileSamples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    if (read != info.frames) return {};
    for (short& s : samples) s = static_cast<short>(s >> 2);
    return samples;
}

// True when both loads give the same samples; otherwise the benchmark stops
// with the first difference.
bool SameSamples(benchmark::State& state, const std::string& path) {
    const std::vector<short> ours = LibrarySamples(path), peer = SndfileSamples(path);
    if (!ours.empty() && ours == peer) return true;
    std::size_t i = 0;
    while (i < ours.size() && i < peer.size() && ours[i] == peer[i]) ++i;
    benchsupport::StopOnMismatch(state, "LoadWave and libsndfile differ at sample " + std::to_string(i) + " of " +
                                            std::to_string(ours.size()) + " / " + std::to_string(peer.size()) + ": " +
                                            (i < ours.size() ? std::to_string(ours[i]) : "none") + " against " +
                                            (i < peer.size() ? std::to_string(peer[i]) : "none"));
    return false;
}

void BM_LoadWaveLibrary(benchmark::State& state) {
    const std::string& path = TenMegabyteFile();
    InitSound(nullptr);
    if (!SameSamples(state, path)) return;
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
    InitSound(nullptr);
    if (!SameSamples(state, path)) return;
    for (auto _ : state) {
        const std::vector<short> samples = SndfileSamples(path);
        if (samples.empty()) {
            state.SkipWithError("libsndfile failed");
            break;
        }
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDataBytes));
}

BENCHMARK(BM_LoadWaveLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWaveSndfile)->Unit(benchmark::kMillisecond);

}  // namespace
