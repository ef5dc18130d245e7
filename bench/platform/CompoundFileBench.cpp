// Compound files: our layer against libgsf writing and reading the same
// files in the same run.  1,000 streams of 64 KiB written and read back, one
// stream of 200 MB written (in pieces of 1 MiB, and of 4 KiB) and read back,
// and random 4 KiB reads inside it.  Bytes per second count the stream bytes
// moved.
//
// Both sides do the same work, and every case checks that once before it
// times: a read case reads every stream of its file with our layer and of
// the peer's file with libgsf, piece by piece, and compares the bytes with
// each other and with what was written; a write case writes both files and has
// libgsf read both back the same way.  A difference stops the case with the
// stream, the offset and the bytes.  Our commit syncs the new file and its
// folder before it answers, so the write peers that count ("libgsf+fsync")
// sync the file and the folder after libgsf has closed it; the plain libgsf
// writes ("libgsf-nosync") leave the file to the page cache and are shown
// for reference only.  Read buffers are allocated before the timed loop on
// both sides.
//
// Growth: the read of one stream at 12.5, 50 and 200 MB, and of 250, 1,000
// and 4,000 streams of 64 KiB, and the write of 250, 1,000 and 4,000 streams
// of 64 KiB; "s_per_MB" is the wall time per megabyte.
#include <benchmark/benchmark.h>
#include <gsf/gsf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Platform/ole/Storage.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr std::size_t kSmallCount = 1000;
constexpr std::size_t kSmallSize = 64 * 1024;
constexpr std::size_t kLargeSize = 200u * 1000 * 1000;
constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kRandomReads = 5000;

// A private folder for the run's files, removed at the end of the process.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ozmar-cfb-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    static const struct Remover {
        ~Remover() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remover;
    return folder;
}

std::string PathOf(const std::string& name) { return Folder() + "/" + name; }

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
const OLECHAR* W(const std::u16string& text) { return reinterpret_cast<const OLECHAR*>(text.c_str()); }

std::string StreamName(std::size_t i) { return "s" + std::to_string(i); }

const std::vector<char>& Payload() {
    static const std::vector<char> bytes = [] {
        std::vector<char> b(kChunk);
        std::mt19937 random(7);
        for (char& c : b) c = static_cast<char>(random());
        return b;
    }();
    return bytes;
}

constexpr DWORD kCreate = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// --- writers ----------------------------------------------------------------

// Each stream holds the payload from its start, handed over `piece` bytes at
// a time: byte o of a stream is Payload()[o % piece].
void OursWrite(const std::string& path, std::size_t count, std::size_t size, std::size_t piece = kChunk) {
    IStorage* root = nullptr;
    if (FAILED(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root))) std::abort();
    for (std::size_t i = 0; i < count; ++i) {
        IStream* stream = nullptr;
        if (FAILED(root->CreateStream(W(Wide(StreamName(i))), kCreate, 0, 0, &stream))) std::abort();
        for (std::size_t at = 0; at < size; at += piece) {
            const ULONG n = static_cast<ULONG>(std::min(piece, size - at));
            ULONG written = 0;
            stream->Write(Payload().data(), n, &written);
        }
        stream->Release();
    }
    root->Release();
}

void GsfWrite(const std::string& path, std::size_t count, std::size_t size, std::size_t piece = kChunk) {
    GsfOutput* file = gsf_output_stdio_new(path.c_str(), nullptr);
    GsfOutfile* ole = gsf_outfile_msole_new(file);
    for (std::size_t i = 0; i < count; ++i) {
        GsfOutput* child = gsf_outfile_new_child(ole, StreamName(i).c_str(), FALSE);
        for (std::size_t at = 0; at < size; at += piece)
            gsf_output_write(child, std::min(piece, size - at), reinterpret_cast<const guint8*>(Payload().data()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(file);
}

// libgsf leaves its file to the page cache; ours syncs the new file and its
// folder before the commit answers.  The synced peer does the same after
// libgsf has closed the file, so that both pay for the same durability.
void Sync(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) std::abort();
    close(fd);
}

void GsfWriteSynced(const std::string& path, std::size_t count, std::size_t size, std::size_t piece = kChunk) {
    GsfWrite(path, count, size, piece);
    Sync(path, O_RDONLY);
    Sync(Folder(), O_RDONLY | O_DIRECTORY);
}

// --- readers ----------------------------------------------------------------

// One file open for reading, one stream of it at a time.
class OursReader final {
public:
    explicit OursReader(const std::string& path) {
        if (FAILED(StgOpenStorage(W(Wide(path)), nullptr, kRead, nullptr, 0, &root_))) std::abort();
    }
    ~OursReader() {
        CloseStream();
        root_->Release();
    }
    OursReader(const OursReader&) = delete;
    OursReader& operator=(const OursReader&) = delete;

    void OpenStream(const std::string& name) {
        CloseStream();
        if (FAILED(root_->OpenStream(W(Wide(name)), nullptr, kRead, 0, &stream_))) std::abort();
    }
    void Seek(std::size_t at) {
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(at);
        stream_->Seek(to, STREAM_SEEK_SET, nullptr);
    }
    // Bytes read, 0 at the end.
    std::size_t Read(void* buffer, std::size_t count) {
        ULONG got = 0;
        return SUCCEEDED(stream_->Read(buffer, static_cast<ULONG>(count), &got)) ? got : 0;
    }
    void CloseStream() {
        if (stream_ != nullptr) stream_->Release();
        stream_ = nullptr;
    }

private:
    IStorage* root_ = nullptr;
    IStream* stream_ = nullptr;
};

class GsfReader final {
public:
    explicit GsfReader(const std::string& path) {
        input_ = gsf_input_stdio_new(path.c_str(), nullptr);
        ole_ = input_ != nullptr ? gsf_infile_msole_new(input_, nullptr) : nullptr;
        if (ole_ == nullptr) std::abort();
    }
    ~GsfReader() {
        CloseStream();
        g_object_unref(ole_);
        g_object_unref(input_);
    }
    GsfReader(const GsfReader&) = delete;
    GsfReader& operator=(const GsfReader&) = delete;

    void OpenStream(const std::string& name) {
        CloseStream();
        child_ = gsf_infile_child_by_name(ole_, name.c_str());
        if (child_ == nullptr) std::abort();
    }
    void Seek(std::size_t at) { gsf_input_seek(child_, static_cast<gsf_off_t>(at), G_SEEK_SET); }
    std::size_t Read(void* buffer, std::size_t count) {
        const std::size_t n = static_cast<std::size_t>(std::min<gsf_off_t>(gsf_input_remaining(child_), count));
        if (n == 0 || gsf_input_read(child_, n, static_cast<guint8*>(buffer)) == nullptr) return 0;
        return n;
    }
    void CloseStream() {
        if (child_ != nullptr) g_object_unref(child_);
        child_ = nullptr;
    }

private:
    GsfInput* input_ = nullptr;
    GsfInfile* ole_ = nullptr;
    GsfInput* child_ = nullptr;
};

// Reads `count` streams of the file whole, `buffer.size()` bytes at a time:
// the bytes read.
template <class Reader>
std::size_t ReadAll(const std::string& path, std::size_t count, std::vector<char>& buffer) {
    Reader file(path);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        file.OpenStream(StreamName(i));
        for (std::size_t got; (got = file.Read(buffer.data(), buffer.size())) > 0;) {
            total += got;
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    return total;
}

// --- the equality check -------------------------------------------------------

std::string Hex(const char* bytes, std::size_t count) {
    std::string out;
    char digits[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(bytes[i]));
        out += digits;
    }
    return out;
}

// Where the two pieces (and the bytes written, `expected`) first differ:
// "" when they are equal.
std::string FirstDifference(const std::string& stream, std::size_t at, const char* a, std::size_t aCount,
                            const char* b, std::size_t bCount, const std::vector<char>& expected,
                            const char* aName, const char* bName) {
    if (aCount != bCount)
        return stream + " at byte " + std::to_string(at) + ": " + aName + " read " + std::to_string(aCount) +
               " bytes, " + bName + " " + std::to_string(bCount);
    for (std::size_t i = 0; i < aCount; ++i) {
        if (a[i] == b[i] && a[i] == expected[i]) continue;
        const std::size_t n = std::min<std::size_t>(16, aCount - i);
        return stream + " at byte " + std::to_string(at + i) + ": " + aName + " " + Hex(a + i, n) + ", " + bName +
               " " + Hex(b + i, n) + ", written " + Hex(expected.data() + i, n);
    }
    return {};
}

// The bytes written at [at, at + count) of a stream written in `piece`s.
void Expected(std::size_t at, std::size_t count, std::size_t piece, std::vector<char>& out) {
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = Payload()[(at + i) % piece];
}

// Reads every stream of `aPath` through A and of `bPath` through B piece by
// piece, and compares the pieces with each other and with what was written;
// then reads from the same random offsets on both sides.  The first
// difference, or "" when every byte is the same.
template <class A, class B>
std::string Compare(const std::string& aPath, const char* aName, const std::string& bPath, const char* bName,
                    std::size_t count, std::size_t size, std::size_t piece = kChunk) {
    A a(aPath);
    B b(bPath);
    std::vector<char> aBytes(kChunk), bBytes(kChunk), expected;
    for (std::size_t i = 0; i < count; ++i) {
        a.OpenStream(StreamName(i));
        b.OpenStream(StreamName(i));
        for (std::size_t at = 0;;) {
            const std::size_t aGot = a.Read(aBytes.data(), kChunk);
            const std::size_t bGot = b.Read(bBytes.data(), kChunk);
            Expected(at, aGot, piece, expected);
            std::string difference =
                FirstDifference(StreamName(i), at, aBytes.data(), aGot, bBytes.data(), bGot, expected, aName, bName);
            if (!difference.empty()) return difference;
            if (aGot == 0) break;
            at += aGot;
        }
        if (size != 0 && i == 0) {
            std::mt19937_64 random(11);
            for (int k = 0; k < 100; ++k) {
                const std::size_t at = static_cast<std::size_t>(random() % (size - 4096));
                a.Seek(at);
                b.Seek(at);
                const std::size_t aGot = a.Read(aBytes.data(), 4096);
                const std::size_t bGot = b.Read(bBytes.data(), 4096);
                Expected(at, aGot, piece, expected);
                std::string difference = FirstDifference(StreamName(i) + " (seek)", at, aBytes.data(), aGot,
                                                         bBytes.data(), bGot, expected, aName, bName);
                if (!difference.empty()) return difference;
            }
        }
    }
    return {};
}

// Stops the case, naming the difference, when there is one.
bool Differs(benchmark::State& state, const std::string& difference) {
    if (difference.empty()) return false;
    benchsupport::StopOnMismatch(state, "different bytes: " + difference);
    return true;
}

// The files the read cases read, written once per run by each side.
struct ReadFiles {
    std::string ours, gsf;
};
ReadFiles FilesFor(std::size_t count, std::size_t size) {
    static std::set<std::string> written;
    const std::string tag = std::to_string(count) + "x" + std::to_string(size);
    ReadFiles files{PathOf("ours-read-" + tag + ".cfb"), PathOf("gsf-read-" + tag + ".cfb")};
    if (written.insert(tag).second) {
        OursWrite(files.ours, count, size);
        GsfWrite(files.gsf, count, size);
    }
    return files;
}

// The outcome of each check, made once per run: the repetitions of a case
// all stop when its check found a difference.
std::string& CheckOutcome(const std::string& tag, bool& made) {
    static std::map<std::string, std::string> outcomes;
    made = outcomes.count(tag) != 0;
    return outcomes[tag];
}

// Both files of a read case hold the same bytes, as each side reads them.
bool ReadsDiffer(benchmark::State& state, const ReadFiles& files, std::size_t count, std::size_t size) {
    bool made = false;
    std::string& difference = CheckOutcome("read " + files.ours, made);
    if (!made)
        difference = Compare<OursReader, GsfReader>(files.ours, "ours", files.gsf, "libgsf", count,
                                                    count == 1 ? size : 0);
    return Differs(state, difference);
}

// Both sides' writes hold the bytes written, as libgsf reads them back.
bool WritesDiffer(benchmark::State& state, std::size_t count, std::size_t size, std::size_t piece) {
    bool made = false;
    std::string& difference = CheckOutcome(
        "write " + std::to_string(count) + "x" + std::to_string(size) + "/" + std::to_string(piece), made);
    if (!made) {
        const std::string ours = PathOf("check-ours.cfb"), gsf = PathOf("check-gsf.cfb");
        OursWrite(ours, count, size, piece);
        GsfWrite(gsf, count, size, piece);
        difference = Compare<GsfReader, GsfReader>(ours, "ours", gsf, "libgsf", count, count == 1 ? size : 0, piece);
        std::filesystem::remove(ours);
        std::filesystem::remove(gsf);
    }
    return Differs(state, difference);
}

// --- cases ------------------------------------------------------------------

enum class Peer { Ours, Gsf, GsfSynced };

void Write(Peer peer, const std::string& path, std::size_t count, std::size_t size, std::size_t piece) {
    switch (peer) {
        case Peer::Ours: OursWrite(path, count, size, piece); break;
        case Peer::Gsf: GsfWrite(path, count, size, piece); break;
        case Peer::GsfSynced: GsfWriteSynced(path, count, size, piece); break;
    }
}

// `count` streams of 64 KiB.
template <Peer kPeer>
void WriteStreamsOf64KiB(benchmark::State& state, std::size_t count) {
    if (WritesDiffer(state, count, kSmallSize, kChunk)) return;
    const std::string path = PathOf(kPeer == Peer::Ours ? "ours-small.cfb" : "gsf-small.cfb");
    for (auto _ : state) Write(kPeer, path, count, kSmallSize, kChunk);
    const double bytes = static_cast<double>(count * kSmallSize);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * kSmallSize));
    state.counters["s_per_MB"] =
        benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <Peer kPeer>
void BM_CompoundFile_Write1000x64KiB(benchmark::State& state) {
    WriteStreamsOf64KiB<kPeer>(state, kSmallCount);
}

// state.range(0) streams of 64 KiB, for the growth rows.
template <Peer kPeer>
void BM_CompoundFile_WriteStreamsOf64KiB(benchmark::State& state) {
    WriteStreamsOf64KiB<kPeer>(state, static_cast<std::size_t>(state.range(0)));
}

// One stream of 200 MB, handed over in pieces of state.range(0) bytes.
template <Peer kPeer>
void BM_CompoundFile_Write200MB(benchmark::State& state) {
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    if (WritesDiffer(state, 1, kLargeSize, piece)) return;
    const std::string path = PathOf(kPeer == Peer::Ours ? "ours-large.cfb" : "gsf-large.cfb");
    for (auto _ : state) Write(kPeer, path, 1, kLargeSize, piece);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeSize));
}

// Writes over 64 MiB (twice the L3 cache), so that the file's cached pages
// are no longer in the CPU's caches: a small file read again and again
// would otherwise come from there, and a growth table would show the cache,
// not the work.
void EvictCaches() {
    static std::vector<char> bytes(64u << 20);
    for (std::size_t i = 0; i < bytes.size(); i += 64) ++bytes[i];
    benchmark::ClobberMemory();
}

// Reads state.range(0) streams of state.range(1) bytes each, 1 MiB at a
// time, opening the file each time; the CPU's caches are emptied before
// each pass, outside the timing.
template <bool kOurs>
void BM_CompoundFile_Read(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1));
    const ReadFiles files = FilesFor(count, size);
    if (ReadsDiffer(state, files, count, size)) return;
    std::vector<char> buffer(kChunk);
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        const std::size_t total = kOurs ? ReadAll<OursReader>(files.ours, count, buffer)
                                        : ReadAll<GsfReader>(files.gsf, count, buffer);
        if (total != count * size) state.SkipWithError("short read");
    }
    const double bytes = static_cast<double>(count * size);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * size));
    state.counters["s_per_MB"] =
        benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Random 4 KiB reads in one open 200 MB stream.
template <bool kOurs>
void BM_CompoundFile_Random4KiBIn200MB(benchmark::State& state) {
    const ReadFiles files = FilesFor(1, kLargeSize);
    if (ReadsDiffer(state, files, 1, kLargeSize)) return;
    const auto run = [&state](auto& file) {
        file.OpenStream(StreamName(0));
        std::mt19937_64 random(11);
        std::vector<char> buffer(4096);
        for (auto _ : state) {
            for (std::size_t i = 0; i < kRandomReads; ++i) {
                file.Seek(static_cast<std::size_t>(random() % (kLargeSize - buffer.size())));
                file.Read(buffer.data(), buffer.size());
                benchmark::DoNotOptimize(buffer.data());
            }
        }
    };
    if (kOurs) {
        OursReader file(files.ours);
        run(file);
    } else {
        GsfReader file(files.gsf);
        run(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRandomReads * 4096));
}

BENCHMARK(BM_CompoundFile_Write1000x64KiB<Peer::Ours>)
    ->Name("CompoundFile/Write1000x64KiB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompoundFile_Write1000x64KiB<Peer::GsfSynced>)
    ->Name("CompoundFile/Write1000x64KiB/libgsf+fsync")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompoundFile_Write1000x64KiB<Peer::Gsf>)
    ->Name("CompoundFile/Write1000x64KiB/libgsf-nosync")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Growth of the write by stream count: 250 and 4,000 streams of 64 KiB (the
// 1,000 of the rows above in between).
BENCHMARK(BM_CompoundFile_WriteStreamsOf64KiB<Peer::Ours>)
    ->Name("CompoundFile/WriteStreamsOf64KiB/ours")
    ->ArgName("streams")
    ->Arg(kSmallCount / 4)
    ->Arg(kSmallCount * 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompoundFile_WriteStreamsOf64KiB<Peer::GsfSynced>)
    ->Name("CompoundFile/WriteStreamsOf64KiB/libgsf+fsync")
    ->ArgName("streams")
    ->Arg(kSmallCount / 4)
    ->Arg(kSmallCount * 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Pieces of 1 MiB, and of 4 KiB.
BENCHMARK(BM_CompoundFile_Write200MB<Peer::Ours>)
    ->Name("CompoundFile/Write200MB/ours")
    ->ArgName("piece")
    ->Arg(1 << 20)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CompoundFile_Write200MB<Peer::GsfSynced>)
    ->Name("CompoundFile/Write200MB/libgsf+fsync")
    ->ArgName("piece")
    ->Arg(1 << 20)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CompoundFile_Write200MB<Peer::Gsf>)
    ->Name("CompoundFile/Write200MB/libgsf-nosync")
    ->ArgName("piece")
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One stream at 1x, 4x and 16x (12.5, 50 and 200 MB), then streams of 64 KiB
// at 1x, 4x and 16x (250, 1,000 and 4,000 of them).
void ReadCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"streams", "bytes"});
    b->Args({1, static_cast<int64_t>(kLargeSize / 16)})->Args({1, static_cast<int64_t>(kLargeSize / 4)});
    b->Args({1, static_cast<int64_t>(kLargeSize)});
    b->Args({kSmallCount / 4, kSmallSize})->Args({kSmallCount, kSmallSize})->Args({kSmallCount * 4, kSmallSize});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.6);
}
BENCHMARK(BM_CompoundFile_Read<true>)->Name("CompoundFile/Read/ours")->Apply(ReadCases);
BENCHMARK(BM_CompoundFile_Read<false>)->Name("CompoundFile/Read/libgsf")->Apply(ReadCases);

BENCHMARK(BM_CompoundFile_Random4KiBIn200MB<true>)
    ->Name("CompoundFile/Random4KiBIn200MB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompoundFile_Random4KiBIn200MB<false>)
    ->Name("CompoundFile/Random4KiBIn200MB/libgsf")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
