// Loading a base object's picture archive of 256 x 256 JPEG records against
// zlib and libjpeg-turbo doing the same: the content inflated into a buffer
// made before the loop, each record's JPEG found by its header and decoded
// into the rows.  A second peer case decodes the JPEGs alone (no inflating,
// no records), which shows the cost of the archive layer (inflating, the
// image library, copying rows) above the decoder.  Before timing, each
// benchmark stops with an error unless ours and the peer's rows are the
// same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "Platform/mfc/File.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/Dib.h"
#include "Sources/WyStream.h"
#include "VodororDLL/pictures/sprites/PictureArchive.h"
#include "bench/support/MemoryRead.h"
#include "bench/support/WorkMismatch.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr int kSide = 256;
constexpr int kRecords = 4;

void PutDword(Bytes& out, DWORD v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A picture with some structure, so the JPEG is not trivially small.
Bytes Jpeg(int seed) {
    std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> image(dib::Allocate(40 + 3 * kSide * kSide));
    dib::InitHeader(image.get(), 24, kSide, kSide);
    BYTE* p = dib::Pixels(image.get());
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x, p += 3) {
            p[0] = static_cast<BYTE>(x + seed * 17);
            p[1] = static_cast<BYTE>(y ^ x);
            p[2] = static_cast<BYTE>((x * y) >> 6);
        }
    }
    CMemFile file;
    ImageLoader saver;
    saver.SetImage(image.get());
    saver.SetJpgQuality(85);
    saver.Save(&file, 1);
    const DWORD length = file.GetLength();
    BYTE* bytes = file.Detach();
    Bytes out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

struct Fixture {
    std::vector<Bytes> jpegs;
    Bytes archive;

    Fixture() {
        Bytes content;
        PutDword(content, kRecords * 3 * kSide * kSide);
        for (int i = 0; i < kRecords; ++i) {
            jpegs.push_back(Jpeg(i));
            const Bytes& jpeg = jpegs.back();
            PutDword(content, static_cast<DWORD>(jpeg.size() + 4));
            PutDword(content, 3 * kSide * kSide);
            content.insert(content.end(), {0x01, 0x01, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0});
            PutDword(content, static_cast<DWORD>(jpeg.size()));
            content.insert(content.end(), jpeg.begin(), jpeg.end());
        }
        uLongf size = compressBound(content.size());
        Bytes packed(size);
        compress2(packed.data(), &size, content.data(), content.size(), Z_DEFAULT_COMPRESSION);
        PutDword(archive, static_cast<DWORD>(content.size()));
        archive.insert(archive.end(), packed.begin(), packed.begin() + size);
    }
};

const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

// libjpeg-turbo's decode of one JPEG into rows of blue, green, red, the
// bottom row first, as the archive lays out a record's rows (a DIB's order).
void DecodeJpeg(const unsigned char* jpeg, std::size_t size, unsigned char* out) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out + static_cast<size_t>(3 * kSide) * (kSide - 1 - info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

DWORD GetDword(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }

// The peer's load: the content inflated into `content`, then every
// record's JPEG (behind its 20-byte header and 4-byte length) decoded into
// `pixels`, one record after another.  False when the archive does not
// inflate.
bool InflateAndDecode(const Bytes& archive, Bytes& content, Bytes& pixels) {
    uLongf size = content.size();
    if (uncompress(content.data(), &size, archive.data() + 4, archive.size() - 4) != Z_OK) return false;
    unsigned char* out = pixels.data();
    for (std::size_t at = 4; at + 24 <= size; out += 3 * kSide * kSide) {
        const DWORD length = GetDword(&content[at]);
        DecodeJpeg(&content[at + 24], GetDword(&content[at + 20]), out);
        at += 20 + length;
    }
    return true;
}

// The JPEGs alone decoded into `pixels`.
void DecodeOnly(const Fixture& fixture, Bytes& pixels) {
    unsigned char* out = pixels.data();
    for (const Bytes& jpeg : fixture.jpegs) {
        DecodeJpeg(jpeg.data(), jpeg.size(), out);
        out += 3 * kSide * kSide;
    }
}

// True when the archive's sprite rows and the peer's decoded rows are the
// same bytes; otherwise the benchmark stops with the first difference.
bool SameRows(benchmark::State& state) {
    const Fixture& fixture = TheFixture();
    bench_support::MemoryRead source(fixture.archive);
    const PictureArchiveContents ours = PictureArchive::Load(source);
    Bytes content(GetDword(fixture.archive.data())), peer(static_cast<size_t>(kRecords) * 3 * kSide * kSide);
    Bytes alone(peer.size());
    const bool inflated = InflateAndDecode(fixture.archive, content, peer);
    DecodeOnly(fixture, alone);
    std::string difference;
    if (!inflated)
        difference = "zlib does not inflate the archive";
    else if (peer != alone)
        difference = "the JPEGs decode otherwise from the inflated records than alone";
    else if (ours.sprites.size() < peer.size()) {
        difference = "the archive's rows hold " + std::to_string(ours.sprites.size()) + " bytes, libjpeg's " +
                     std::to_string(peer.size());
    } else {
        std::size_t i = 0;
        while (i < peer.size() && ours.sprites[i] == peer[i]) ++i;
        if (i < peer.size())
            difference = "the archive's rows and libjpeg's differ at byte " + std::to_string(i) + ": " +
                         std::to_string(ours.sprites[i]) + " against " + std::to_string(peer[i]);
    }
    if (difference.empty()) return true;
    benchsupport::StopOnMismatch(state, difference);
    return false;
}

void BM_PictureArchiveLoad(benchmark::State& state) {
    if (!SameRows(state)) return;
    const Fixture& fixture = TheFixture();
    for (auto _ : state) {
        bench_support::MemoryRead source(fixture.archive);
        PictureArchiveContents contents = PictureArchive::Load(source);
        benchmark::DoNotOptimize(contents.sprites.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PictureArchiveLoad)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateLibjpegDecode(benchmark::State& state) {
    if (!SameRows(state)) return;
    const Fixture& fixture = TheFixture();
    Bytes content(GetDword(fixture.archive.data()));
    Bytes pixels(static_cast<size_t>(kRecords) * 3 * kSide * kSide);
    for (auto _ : state) {
        if (!InflateAndDecode(fixture.archive, content, pixels)) {
            state.SkipWithError("uncompress failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ZlibInflateLibjpegDecode)->Unit(benchmark::kMillisecond);

// Less work than ours: the JPEGs without inflating or records.
void BM_LibjpegDecodeOnly_NoInflate(benchmark::State& state) {
    if (!SameRows(state)) return;
    const Fixture& fixture = TheFixture();
    Bytes pixels(static_cast<size_t>(kRecords) * 3 * kSide * kSide);
    for (auto _ : state) {
        DecodeOnly(fixture, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LibjpegDecodeOnly_NoInflate)->Unit(benchmark::kMillisecond);

}  // namespace
