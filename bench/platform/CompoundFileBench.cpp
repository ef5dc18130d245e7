// Compound files: our layer against libgsf writing and reading the same
// files in the same run.  1,000 streams of 64 KiB written and read back, one
// stream of 200 MB written (in pieces of 1 MiB, and of 4 KiB) and read back,
// and random 4 KiB reads inside it.  Bytes per second count the stream bytes
// moved.
#include <benchmark/benchmark.h>
#include <gsf/gsf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Platform/ole/Storage.h"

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

std::string PathOf(const char* name) { return Folder() + "/" + name; }

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
const OLECHAR* W(const std::u16string& text) { return reinterpret_cast<const OLECHAR*>(text.c_str()); }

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

// --- ours -------------------------------------------------------------------

void OursWrite(const std::string& path, std::size_t count, std::size_t size, std::size_t piece = kChunk) {
    IStorage* root = nullptr;
    if (FAILED(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root))) std::abort();
    for (std::size_t i = 0; i < count; ++i) {
        IStream* stream = nullptr;
        if (FAILED(root->CreateStream(W(Wide("s" + std::to_string(i))), kCreate, 0, 0, &stream))) std::abort();
        for (std::size_t at = 0; at < size; at += piece) {
            const ULONG n = static_cast<ULONG>(std::min(piece, size - at));
            ULONG written = 0;
            stream->Write(Payload().data(), n, &written);
        }
        stream->Release();
    }
    root->Release();
}

std::size_t OursRead(const std::string& path, std::size_t count) {
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(W(Wide(path)), nullptr, kRead, nullptr, 0, &root))) std::abort();
    std::vector<char> buffer(kChunk);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        IStream* stream = nullptr;
        if (FAILED(root->OpenStream(W(Wide("s" + std::to_string(i))), nullptr, kRead, 0, &stream))) std::abort();
        ULONG got = 0;
        while (SUCCEEDED(stream->Read(buffer.data(), kChunk, &got)) && got > 0) total += got;
        stream->Release();
    }
    root->Release();
    return total;
}

void OursRandom(const std::string& path, benchmark::State& state) {
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(W(Wide(path)), nullptr, kRead, nullptr, 0, &root))) std::abort();
    IStream* stream = nullptr;
    if (FAILED(root->OpenStream(W(u"s0"), nullptr, kRead, 0, &stream))) std::abort();
    std::mt19937_64 random(11);
    char buffer[4096];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kRandomReads; ++i) {
            LARGE_INTEGER at;
            at.QuadPart = static_cast<LONGLONG>(random() % (kLargeSize - sizeof buffer));
            stream->Seek(at, STREAM_SEEK_SET, nullptr);
            ULONG got = 0;
            stream->Read(buffer, sizeof buffer, &got);
            benchmark::DoNotOptimize(buffer[0]);
        }
    }
    stream->Release();
    root->Release();
}

// --- libgsf -----------------------------------------------------------------

void GsfWrite(const std::string& path, std::size_t count, std::size_t size, std::size_t piece = kChunk) {
    GsfOutput* file = gsf_output_stdio_new(path.c_str(), nullptr);
    GsfOutfile* ole = gsf_outfile_msole_new(file);
    for (std::size_t i = 0; i < count; ++i) {
        GsfOutput* child = gsf_outfile_new_child(ole, ("s" + std::to_string(i)).c_str(), FALSE);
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

GsfInfile* GsfOpen(const std::string& path, GsfInput** input) {
    *input = gsf_input_stdio_new(path.c_str(), nullptr);
    GsfInfile* ole = *input != nullptr ? gsf_infile_msole_new(*input, nullptr) : nullptr;
    if (ole == nullptr) std::abort();
    return ole;
}

std::size_t GsfRead(const std::string& path, std::size_t count) {
    GsfInput* input = nullptr;
    GsfInfile* ole = GsfOpen(path, &input);
    std::vector<guint8> buffer(kChunk);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        GsfInput* child = gsf_infile_child_by_name(ole, ("s" + std::to_string(i)).c_str());
        if (child == nullptr) std::abort();
        for (gsf_off_t left = gsf_input_size(child); left > 0;) {
            const std::size_t n = static_cast<std::size_t>(std::min<gsf_off_t>(left, kChunk));
            if (gsf_input_read(child, n, buffer.data()) == nullptr) std::abort();
            total += n;
            left -= static_cast<gsf_off_t>(n);
        }
        g_object_unref(child);
    }
    g_object_unref(ole);
    g_object_unref(input);
    return total;
}

void GsfRandom(const std::string& path, benchmark::State& state) {
    GsfInput* input = nullptr;
    GsfInfile* ole = GsfOpen(path, &input);
    GsfInput* child = gsf_infile_child_by_name(ole, "s0");
    if (child == nullptr) std::abort();
    std::mt19937_64 random(11);
    guint8 buffer[4096];
    for (auto _ : state) {
        for (std::size_t i = 0; i < kRandomReads; ++i) {
            gsf_input_seek(child, static_cast<gsf_off_t>(random() % (kLargeSize - sizeof buffer)), G_SEEK_SET);
            gsf_input_read(child, sizeof buffer, buffer);
            benchmark::DoNotOptimize(buffer[0]);
        }
    }
    g_object_unref(child);
    g_object_unref(ole);
    g_object_unref(input);
}

// --- cases ------------------------------------------------------------------

template <bool kOurs>
void BM_CompoundFile_Write1000x64KiB(benchmark::State& state) {
    const std::string path = PathOf(kOurs ? "ours-small.cfb" : "gsf-small.cfb");
    for (auto _ : state) kOurs ? OursWrite(path, kSmallCount, kSmallSize) : GsfWrite(path, kSmallCount, kSmallSize);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSmallCount * kSmallSize));
}

template <bool kOurs>
void BM_CompoundFile_Read1000x64KiB(benchmark::State& state) {
    const std::string path = PathOf(kOurs ? "ours-small.cfb" : "gsf-small.cfb");
    kOurs ? OursWrite(path, kSmallCount, kSmallSize) : GsfWrite(path, kSmallCount, kSmallSize);
    for (auto _ : state) {
        const std::size_t total = kOurs ? OursRead(path, kSmallCount) : GsfRead(path, kSmallCount);
        if (total != kSmallCount * kSmallSize) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSmallCount * kSmallSize));
}

template <bool kOurs>
void BM_CompoundFile_Write200MB(benchmark::State& state) {
    const std::string path = PathOf(kOurs ? "ours-large.cfb" : "gsf-large.cfb");
    for (auto _ : state) kOurs ? OursWrite(path, 1, kLargeSize) : GsfWrite(path, 1, kLargeSize);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeSize));
}

void BM_CompoundFile_Write200MBSyncedPeer(benchmark::State& state) {
    const std::string path = PathOf("gsf-large.cfb");
    for (auto _ : state) GsfWriteSynced(path, 1, kLargeSize);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeSize));
}

// The same stream written by a caller that hands over 4 KiB at a time.
template <bool kOurs>
void BM_CompoundFile_Write200MBIn4KiB(benchmark::State& state) {
    const std::string path = PathOf(kOurs ? "ours-pieces.cfb" : "gsf-pieces.cfb");
    for (auto _ : state) kOurs ? OursWrite(path, 1, kLargeSize, 4096) : GsfWriteSynced(path, 1, kLargeSize, 4096);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeSize));
}

template <bool kOurs>
void BM_CompoundFile_Read200MB(benchmark::State& state) {
    const std::string path = PathOf(kOurs ? "ours-large.cfb" : "gsf-large.cfb");
    kOurs ? OursWrite(path, 1, kLargeSize) : GsfWrite(path, 1, kLargeSize);
    for (auto _ : state) {
        const std::size_t total = kOurs ? OursRead(path, 1) : GsfRead(path, 1);
        if (total != kLargeSize) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeSize));
}

// Random reads in the 200 MB stream that the read case left behind.
template <bool kOurs>
void BM_CompoundFile_Random4KiBIn200MB(benchmark::State& state) {
    const std::string path = PathOf(kOurs ? "ours-large.cfb" : "gsf-large.cfb");
    if (!std::filesystem::exists(path)) kOurs ? OursWrite(path, 1, kLargeSize) : GsfWrite(path, 1, kLargeSize);
    kOurs ? OursRandom(path, state) : GsfRandom(path, state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRandomReads * 4096));
}

BENCHMARK(BM_CompoundFile_Write1000x64KiB<true>)
    ->Name("CompoundFile/Write1000x64KiB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompoundFile_Write1000x64KiB<false>)
    ->Name("CompoundFile/Write1000x64KiB/libgsf")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompoundFile_Read1000x64KiB<true>)
    ->Name("CompoundFile/Read1000x64KiB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompoundFile_Read1000x64KiB<false>)
    ->Name("CompoundFile/Read1000x64KiB/libgsf")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompoundFile_Write200MB<true>)
    ->Name("CompoundFile/Write200MB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CompoundFile_Write200MB<false>)
    ->Name("CompoundFile/Write200MB/libgsf")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CompoundFile_Write200MBSyncedPeer)
    ->Name("CompoundFile/Write200MB/libgsf+fsync")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CompoundFile_Write200MBIn4KiB<true>)
    ->Name("CompoundFile/Write200MBIn4KiB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CompoundFile_Write200MBIn4KiB<false>)
    ->Name("CompoundFile/Write200MBIn4KiB/libgsf+fsync")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CompoundFile_Read200MB<true>)
    ->Name("CompoundFile/Read200MB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CompoundFile_Read200MB<false>)
    ->Name("CompoundFile/Read200MB/libgsf")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CompoundFile_Random4KiBIn200MB<true>)
    ->Name("CompoundFile/Random4KiBIn200MB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompoundFile_Random4KiBIn200MB<false>)
    ->Name("CompoundFile/Random4KiBIn200MB/libgsf")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
