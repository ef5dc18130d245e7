// Throughput of the compressed streams against zlib's one-shot calls on the
// same data: a few MB, half text-like, half random.  Both sides write into
// memory that is there before the loop: the stream's sink keeps its
// capacity, the reader fills a buffer of the whole data piece by piece.
// Before timing, each benchmark runs both sides once and stops with an
// error unless the compressed bytes are the same, or the inflated bytes are
// the data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Sources/WyZlib.h"
#include "bench/support/WorkMismatch.h"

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
        const auto* bytes = static_cast<const Bytef*>(buffer);
        const size_t overwritten = std::min<size_t>(count, data_.size() - std::min(pos_, data_.size()));
        std::memcpy(data_.data() + pos_, bytes, overwritten);
        data_.insert(data_.end(), bytes + overwritten, bytes + count);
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

// The stream's output for the data, written in pieces of kChunk.
void WriteStream(const Bytes& data, MemoryStream& sink) {
    sink.Reset();
    WyZlibWrite writer(sink);
    for (size_t at = 0; at < data.size(); at += kChunk)
        writer.stWrite(data.data() + at, static_cast<DWORD>(std::min<size_t>(kChunk, data.size() - at)));
    writer.Close();
}

// compress2's output for the data into `out`; answers its size (0 on failure).
size_t CompressOnce(const Bytes& data, Bytes& out) {
    uLongf size = out.size();
    return compress2(out.data(), &size, data.data(), data.size(), Z_DEFAULT_COMPRESSION) == Z_OK ? size : 0;
}

// The stream's inflation of `source` into `out` (the data's size) in
// pieces of kChunk; answers the bytes read (0 on an error).
size_t ReadStream(MemoryStream& source, Bytes& out) {
    source.stSeek(0, IWySeek::kBegin);
    WyZlibRead reader(source);
    size_t total = 0;
    while (DWORD n =
               reader.stRead(out.data() + total, static_cast<DWORD>(std::min<size_t>(kChunk, out.size() - total))))
        total += n;
    return reader.GetError() == 0 ? total : 0;
}

// uncompress's inflation of the compressed data into `out`; answers the
// bytes written (0 on failure).
size_t UncompressOnce(Bytes& out) {
    uLongf size = out.size();
    return uncompress(out.data(), &size, Compressed().data(), Compressed().size()) == Z_OK ? size : 0;
}

// Stops the benchmark unless `ours` and `peer` are the same bytes.
bool SameBytes(benchmark::State& state, const char* what, const Bytef* ours, size_t oursSize, const Bytef* peer,
               size_t peerSize) {
    if (oursSize == peerSize && oursSize > 0 && std::memcmp(ours, peer, oursSize) == 0) return true;
    size_t i = 0;
    while (i < oursSize && i < peerSize && ours[i] == peer[i]) ++i;
    benchsupport::StopOnMismatch(state, std::string(what) + " differ at byte " + std::to_string(i) + " of " +
                                            std::to_string(oursSize) + " / " + std::to_string(peerSize));
    return false;
}

// The stream and compress2 make the same compressed bytes.
bool SameCompressed(benchmark::State& state) {
    MemoryStream sink;
    WriteStream(Data(), sink);
    Bytes peer(compressBound(Data().size()));
    const size_t peerSize = CompressOnce(Data(), peer);
    return SameBytes(state, "the stream's and compress2's bytes", sink.Data().data(), sink.Data().size(), peer.data(),
                     peerSize);
}

// The stream and uncompress both give back the data.
bool SameInflated(benchmark::State& state) {
    MemoryStream source(Compressed());
    Bytes ours(Data().size()), peer(Data().size());
    const size_t oursSize = ReadStream(source, ours), peerSize = UncompressOnce(peer);
    return SameBytes(state, "the stream's inflated bytes and the data", ours.data(), oursSize, Data().data(),
                     Data().size()) &&
           SameBytes(state, "uncompress's inflated bytes and the data", peer.data(), peerSize, Data().data(),
                     Data().size());
}

void BM_WyZlibWrite(benchmark::State& state) {
    const Bytes& data = Data();
    if (!SameCompressed(state)) return;
    MemoryStream sink;
    WriteStream(data, sink);  // the sink's capacity, before the loop
    for (auto _ : state) {
        WriteStream(data, sink);
        benchmark::DoNotOptimize(sink.Data().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_WyZlibWrite)->Unit(benchmark::kMillisecond);

void BM_Compress2(benchmark::State& state) {
    const Bytes& data = Data();
    if (!SameCompressed(state)) return;
    Bytes out(compressBound(data.size()));
    for (auto _ : state) {
        if (CompressOnce(data, out) == 0) {
            state.SkipWithError("compress2 failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond);

void BM_WyZlibRead(benchmark::State& state) {
    const Bytes& data = Data();
    if (!SameInflated(state)) return;
    Bytes out(data.size());
    MemoryStream source(Compressed());
    for (auto _ : state) {
        if (ReadStream(source, out) != data.size()) {
            state.SkipWithError("inflate lost data");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_WyZlibRead)->Unit(benchmark::kMillisecond);

void BM_Uncompress(benchmark::State& state) {
    const Bytes& data = Data();
    if (!SameInflated(state)) return;
    Bytes out(data.size());
    for (auto _ : state) {
        if (UncompressOnce(out) != data.size()) {
            state.SkipWithError("uncompress failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Uncompress)->Unit(benchmark::kMillisecond);

}  // namespace
