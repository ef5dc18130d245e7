// Loading a base object's picture archive of 256 x 256 JPEG records against
// decoding the same JPEGs with libjpeg-turbo alone: the cost of the archive
// layer (inflating, the image library, copying rows) above the decoder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

#include "Platform/mfc/File.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/Dib.h"
#include "Sources/WyStream.h"
#include "VodororDLL/pictures/sprites/PictureArchive.h"
#include "bench/support/MemoryRead.h"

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

void BM_PictureArchiveLoad(benchmark::State& state) {
    const Fixture& fixture = TheFixture();
    for (auto _ : state) {
        bench_support::MemoryRead source(fixture.archive);
        PictureArchiveContents contents = PictureArchive::Load(source);
        benchmark::DoNotOptimize(contents.sprites.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PictureArchiveLoad)->Unit(benchmark::kMillisecond);

void BM_LibjpegDecode(benchmark::State& state) {
    const Fixture& fixture = TheFixture();
    std::vector<unsigned char> pixels(static_cast<size_t>(kRecords) * 3 * kSide * kSide);
    for (auto _ : state) {
        unsigned char* out = pixels.data();
        for (const Bytes& jpeg : fixture.jpegs) {
            jpeg_decompress_struct info;
            jpeg_error_mgr errors;
            info.err = jpeg_std_error(&errors);
            jpeg_create_decompress(&info);
            jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
            jpeg_read_header(&info, TRUE);
            info.out_color_space = JCS_EXT_BGR;
            jpeg_start_decompress(&info);
            while (info.output_scanline < info.output_height) {
                JSAMPROW row = out + static_cast<size_t>(3 * kSide) * info.output_scanline;
                jpeg_read_scanlines(&info, &row, 1);
            }
            jpeg_finish_decompress(&info);
            jpeg_destroy_decompress(&info);
            out += 3 * kSide * kSide;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);

}  // namespace
