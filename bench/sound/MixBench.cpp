// Mixing playing waves into 8,192-byte output blocks: the sound library's
// one-block mixer (the first wave copied, the others added with clamping,
// each at its group's volume) against SDL2's SDL_MixAudioFormat doing the
// same into a cleared block.  8, 32 and 78 (every wave slot) looped waves of
// one second each, at unity gain (the library's short path) and at half.
//
// The library adds the waves in slot order, the other way round every
// other block, clamping after each; SDL's mix follows the same order.
// Before timing, each benchmark mixes the first 24 blocks both ways (past
// the point where every wave wraps to its start) and stops with an error
// unless the samples agree within kRoundingPerWave for each wave.
//
// Items are blocks; `waves_per_s` counts waves mixed per second.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/ole/DataObject.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "bench/sound/SoundBenchData.h"
#include "bench/support/WorkMismatch.h"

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
    const BYTE* Block() const { return data_.data(); }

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

// How far a sample of SDL's block may lie from the library's for each wave
// mixed at a volume below unity: the library scales a sample by an
// arithmetic shift (rounding down), SDL by a division (rounding towards
// zero), so a negative sample may come out one lower.  At unity both add
// the samples as they are.
constexpr int kRoundingPerWave = 1;

// SDL's mix of one block: cleared, then each wave added at `volume` from
// its play position, wrapping at its end; in slot order when `up`, else
// the other way round.
void MixSdlBlock(Uint8* block, std::vector<std::size_t>& positions, int volume, bool up) {
    std::memset(block, 0, kBlockBytes);
    const std::size_t count = positions.size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = up ? k : count - 1 - k;
        const auto* wave = reinterpret_cast<const Uint8*>(WaveSamples(static_cast<int>(i)).data());
        std::size_t done = 0;
        while (done < kBlockBytes) {
            const std::size_t n = std::min<std::size_t>(kBlockBytes - done, kWaveBytes - positions[i]);
            SDL_MixAudioFormat(block + done, wave + positions[i], AUDIO_S16LSB, static_cast<Uint32>(n), volume);
            done += n;
            positions[i] = (positions[i] + n) % kWaveBytes;
        }
    }
}

// The largest difference between the samples of two blocks, and where.
struct BlockDifference {
    int most = 0;
    std::size_t sample = 0;
    int ours = 0, peer = 0;
};

BlockDifference Differ(const BYTE* ours, const Uint8* peer) {
    BlockDifference d;
    for (std::size_t at = 0; at < kBlockBytes; at += 2) {
        std::int16_t a, b;
        std::memcpy(&a, ours + at, 2);
        std::memcpy(&b, peer + at, 2);
        if (std::abs(a - b) > d.most) d = {std::abs(a - b), at / 2, a, b};
    }
    return d;
}

// True when the library and SDL mix the same first blocks from the same
// waves (SDL starting in the direction the library's first block took);
// otherwise the benchmark stops with the largest difference.
bool SameBlocks(benchmark::State& state) {
    constexpr int kBlocks = 24;  // more than the 21.5 blocks of a wave
    const int count = static_cast<int>(state.range(0)), volume = static_cast<int>(state.range(1));
    const int allowed = volume == 128 ? 0 : kRoundingPerWave * count;
    LibraryWaves waves(count, volume);
    std::vector<std::size_t> positions(count, 0);
    std::vector<Uint8> block(kBlockBytes);
    bool up = true;
    for (int b = 0; b < kBlocks; ++b) {
        if (!waves.MixBlock()) {
            benchsupport::StopOnMismatch(state, "the library mixed no wave into block " + std::to_string(b));
            return false;
        }
        std::vector<std::size_t> start = positions;
        MixSdlBlock(block.data(), positions, volume, up);
        BlockDifference d = Differ(waves.Block(), block.data());
        if (b == 0 && d.most > allowed) {
            positions = start;
            up = !up;
            MixSdlBlock(block.data(), positions, volume, up);
            d = Differ(waves.Block(), block.data());
        }
        if (d.most > allowed) {
            benchsupport::StopOnMismatch(state, "block " + std::to_string(b) + ", sample " + std::to_string(d.sample) +
                                                    ": the library mixed " + std::to_string(d.ours) + ", SDL " +
                                                    std::to_string(d.peer) + " (allowed difference " +
                                                    std::to_string(allowed) + ")");
            return false;
        }
        up = !up;
    }
    return true;
}

void BM_MixLibrary(benchmark::State& state) {
    if (!SameBlocks(state)) return;
    LibraryWaves waves(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!waves.MixBlock()) {
        state.SkipWithError("no wave was mixed");
        return;
    }
    for (auto _ : state) waves.MixBlock();
    SetCounters(state);
}

// The same with SDL: each wave keeps its play position and wraps at its end;
// the order of the waves turns every block, as the library's does.
void BM_MixSdl(benchmark::State& state) {
    if (!SameBlocks(state)) return;
    const int count = static_cast<int>(state.range(0));
    const int volume = static_cast<int>(state.range(1));  // SDL_MIX_MAXVOLUME is 128, as the library's unity
    std::vector<std::size_t> positions(count, 0);
    std::vector<Uint8> block(kBlockBytes);
    bool up = true;
    for (auto _ : state) {
        MixSdlBlock(block.data(), positions, volume, up);
        up = !up;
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
