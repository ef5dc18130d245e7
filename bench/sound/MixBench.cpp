// Mixing playing waves into 8,192-byte output blocks: the sound library's
// one-block mixer (the first wave copied, the others added with clamping,
// each at its group's volume) against SDL2's SDL_MixAudioFormat doing the
// same into a cleared block.  8, 32 and 78 (every wave slot) looped waves of
// one second each, at unity gain (the library's short path) and at half.
//
// Items are blocks; `waves_per_s` counts waves mixed per second.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/ole/DataObject.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "bench/sound/SoundBenchData.h"

namespace {

using soundbench::kBlockBytes;
constexpr std::size_t kWaveBytes = soundbench::kBytesPerSecond;  // one second, not a whole number of blocks

const std::vector<std::int16_t>& WaveSamples(int index) {
    static std::vector<std::vector<std::int16_t>> waves;
    while (static_cast<int>(waves.size()) <= index)
        waves.push_back(soundbench::ToneSamples(kWaveBytes, static_cast<int>(waves.size())));
    return waves[index];
}

// `count` looped waves in the library's wave slots, playing in group 1 at
// `volume`, and one output block; all removed again at the end.
class LibraryWaves {
public:
    LibraryWaves(int count, int volume) : count_(count) {
        InitSound(nullptr);
        soundlib::LockSound lock;
        SetGroupVolume(volume, 1);
        for (int i = 0; i < count; ++i) {
            LPWAVEHDREX wave = soundlib::NewWaveRecord();
            wave->hData = GlobalAlloc(GHND, kWaveBytes + soundlib::kDataSlack);
            std::memcpy(GlobalLock(wave->hData), WaveSamples(i).data(), kWaveBytes);
            GlobalUnlock(wave->hData);
            wave->header.dwBufferLength = wave->dwTotalLength = wave->dwLoadedLength = kWaveBytes;
            wave->header.dwFlags = 1;
            wave->bLooped = 1;
            wave->nGroup = 1;
            wave->nWaveID = 1000 + i;
            soundlib::m_lpWaveHdr[soundlib::kFirstWaveSlot + i] = wave;
        }
        soundlib::m_MAXWAVES = soundlib::kFirstWaveSlot + count;
        data_.assign(kBlockBytes + soundlib::kBlockGuardSize, 0);
        block_ = soundlib::NewWaveRecord();
        block_->header.lpData = reinterpret_cast<LPSTR>(data_.data());
        block_->header.dwBufferLength = kBlockBytes;
    }
    ~LibraryWaves() {
        soundlib::LockSound lock;
        for (int i = 0; i < count_; ++i) {
            soundlib::DeleteWaveRecord(soundlib::m_lpWaveHdr[soundlib::kFirstWaveSlot + i]);
            soundlib::m_lpWaveHdr[soundlib::kFirstWaveSlot + i] = nullptr;
        }
        soundlib::m_MAXWAVES = soundlib::kFirstWaveSlot;
        block_->header.lpData = nullptr;
        soundlib::DeleteWaveRecord(block_);
        SetGroupVolume(128, 1);
    }
    LibraryWaves(const LibraryWaves&) = delete;
    LibraryWaves& operator=(const LibraryWaves&) = delete;

    // One block as the fill step makes it: cleared, then every wave mixed.
    // Answers whether a wave was mixed in.
    bool MixBlock() {
        soundlib::LockSound lock;
        std::memset(data_.data(), 0, kBlockBytes);
        const int mixed = soundlib::AddAdditionalSounds(block_);
        benchmark::DoNotOptimize(data_.data());
        return mixed != 0;
    }

private:
    int count_;
    std::vector<BYTE> data_;
    LPWAVEHDREX block_;
};

void SetCounters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kBlockBytes);
    state.counters["waves_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_MixLibrary(benchmark::State& state) {
    LibraryWaves waves(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!waves.MixBlock()) {
        state.SkipWithError("no wave was mixed");
        return;
    }
    for (auto _ : state) waves.MixBlock();
    SetCounters(state);
}

// The same with SDL: each wave keeps its play position and wraps at its end.
void BM_MixSdl(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int volume = static_cast<int>(state.range(1));  // SDL_MIX_MAXVOLUME is 128, as the library's unity
    std::vector<std::size_t> positions(count, 0);
    std::vector<Uint8> block(kBlockBytes);
    for (int i = 0; i < count; ++i) WaveSamples(i);
    for (auto _ : state) {
        std::memset(block.data(), 0, kBlockBytes);
        for (int i = 0; i < count; ++i) {
            const auto* wave = reinterpret_cast<const Uint8*>(WaveSamples(i).data());
            std::size_t done = 0;
            while (done < kBlockBytes) {
                const std::size_t n = std::min<std::size_t>(kBlockBytes - done, kWaveBytes - positions[i]);
                SDL_MixAudioFormat(block.data() + done, wave + positions[i], AUDIO_S16LSB, static_cast<Uint32>(n),
                                   volume);
                done += n;
                positions[i] = (positions[i] + n) % kWaveBytes;
            }
        }
        benchmark::DoNotOptimize(block.data());
    }
    SetCounters(state);
}

void MixArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"waves", "volume"});
    for (int volume : {128, 64})
        for (int waves : {8, 32, 78}) b->Args({waves, volume});
}

BENCHMARK(BM_MixLibrary)->Apply(MixArgs);
BENCHMARK(BM_MixSdl)->Apply(MixArgs);

}  // namespace
