// Throughput of the compressed streams against zlib's one-shot calls on the
// same data: a few MB, half text-like, half random.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "Sources/WyZlib.h"

namespace {

using Bytes = std::vector<Bytef>;

// A read-write stream over a byte vector.
class MemoryStream final : public IWyReadWrite {
public:
    MemoryStream() = default;
    explicit MemoryStream(Bytes data) : data_(std::move(data)) {}
    virtual ~MemoryStream() = default;

    DWORD stRead(void* buffer, DWORD count) override {
        const size_t left = data_.size() - std::min(pos_, data_.size());
        const DWORD n = static_cast<DWORD>(std::min<size_t>(count, left));
        if (n != 0) std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    DWORD stWrite(const void* buffer, DWORD count) override {
        if (count == 0) return 0;
        if (data_.size() < pos_ + count) data_.resize(pos_ + count);
        std::memcpy(data_.data() + pos_, buffer, count);
        pos_ += count;
        return count;
    }
    DWORD stLength() override { return static_cast<DWORD>(data_.size()); }
    DWORD stPosition() override { return static_cast<DWORD>(pos_); }
    DWORD stSeek(LONG offset, int origin) override {
        int64_t base = 0;
        if (origin == kCurrent) base = static_cast<int64_t>(pos_);
        if (origin == kEnd) base = static_cast<int64_t>(data_.size());
        if (origin < kBegin || origin > kEnd || base + offset < 0)
            throw WyStreamException(WyStreamException::kSeekFailed);
        pos_ = static_cast<size_t>(base + offset);
        return static_cast<DWORD>(pos_);
    }
    int stLock(DWORD, DWORD, DWORD) override { return 0; }
    void stUnlock(DWORD, DWORD) override {}

    const Bytes& Data() const { return data_; }
    void Reset() {
        data_.clear();
        pos_ = 0;
    }

private:
    Bytes data_;
    size_t pos_ = 0;
};

constexpr size_t kDataSize = 4 << 20;
constexpr DWORD kChunk = 64 << 10;

const Bytes& Data() {
    static const Bytes data = [] {
        static const char* const words[] = {"the ", "picture ", "page ", "archive ", "of ", "and ",
                                            "screen ", "object ", "sequence ", "button ", "\r\n"};
        std::mt19937 rng(4711);
        Bytes out;
        out.reserve(kDataSize);
        while (out.size() < kDataSize / 2) {
            const char* w = words[rng() % std::size(words)];
            out.insert(out.end(), w, w + std::strlen(w));
        }
        out.resize(kDataSize / 2);
        while (out.size() < kDataSize) out.push_back(static_cast<Bytef>(rng()));
        return out;
    }();
    return data;
}

const Bytes& Compressed() {
    static const Bytes compressed = [] {
        uLongf size = compressBound(Data().size());
        Bytes out(size);
        if (compress2(out.data(), &size, Data().data(), Data().size(), Z_DEFAULT_COMPRESSION) != Z_OK)
            throw std::runtime_error("compress2 failed");
        out.resize(size);
        return out;
    }();
    return compressed;
}

void BM_WyZlibWrite(benchmark::State& state) {
    const Bytes& data = Data();
    MemoryStream sink;
    for (auto _ : state) {
        sink.Reset();
        WyZlibWrite writer(sink);
        for (size_t at = 0; at < data.size(); at += kChunk)
            writer.stWrite(data.data() + at, static_cast<DWORD>(std::min<size_t>(kChunk, data.size() - at)));
        writer.Close();
        benchmark::DoNotOptimize(sink.Data().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_WyZlibWrite)->Unit(benchmark::kMillisecond);

void BM_Compress2(benchmark::State& state) {
    const Bytes& data = Data();
    Bytes out(compressBound(data.size()));
    for (auto _ : state) {
        uLongf size = out.size();
        compress2(out.data(), &size, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond);

void BM_WyZlibRead(benchmark::State& state) {
    const Bytes& data = Data();
    Bytes out(kChunk);
    MemoryStream source(Compressed());
    for (auto _ : state) {
        source.stSeek(0, IWySeek::kBegin);
        WyZlibRead reader(source);
        size_t total = 0;
        while (DWORD n = reader.stRead(out.data(), kChunk)) total += n;
        if (total != data.size() || reader.GetError() != 0) state.SkipWithError("inflate lost data");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_WyZlibRead)->Unit(benchmark::kMillisecond);

void BM_Uncompress(benchmark::State& state) {
    const Bytes& data = Data();
    const Bytes& compressed = Compressed();
    Bytes out(data.size());
    for (auto _ : state) {
        uLongf size = out.size();
        if (uncompress(out.data(), &size, compressed.data(), compressed.size()) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Uncompress)->Unit(benchmark::kMillisecond);

}  // namespace
