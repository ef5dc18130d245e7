// A base object's picture archive: 100 pictures of 512 x 512 with soft
// masks, each a 24-bit BMP with a grey BMP mask beside it.  Writing: the
// compiler (GammaAnim) reads the files, crops each picture to its visible
// box and packs the raw records into the .WYC archive; the peer reads the
// same files, makes RGBA rows (alpha = 255 - mask) and writes one PNG per
// picture with libpng (default compression).  Reading: the archive from
// memory through PictureArchive::Load and ObjectPicture::LoadData for every
// picture, against libpng decoding the 100 PNGs from memory to RGBA.  The
// "bytes" counter is the archive's size, or the PNGs' together.
// Before timing, each benchmark stops with an error unless the archive and
// the PNGs, each written and read back once, hold the same pictures: every
// picture of the archive drawn at its place on a transparent 512 x 512
// target, and every PNG, both laid over one background colour by their
// alpha (255 - mask), give the same colours.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Sources/DObject.h"
#include "Sources/WyStream.h"
#include "VodororDLL/compiler/GammaAnim.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/pictures/sprites/PictureArchive.h"
#include "VodororDLL/runtime/project/Project.h"
#include "bench/support/MemoryRead.h"
#include "bench/support/PictureCompare.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr int kPictures = 100;
constexpr int kSide = 512;
// A BMP file header of 14 bytes plus an info header of 40. WriteBmp puts the pixels right after it
// and WritePng starts reading there.
constexpr size_t kBmpHeader = 54;

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 24-bit bottom-up BMP of kSide x kSide; `pixel` gives blue, green, red of
// (x, top-down row y).
template <class Pixel>
void WriteBmp(const fs::path& path, Pixel pixel) {
    // A row takes 3 * 512 = 1536 bytes, a multiple of 4, so the rows need none of the padding BMP
    // asks for. A kSide without that property would need padding here and in WritePng's row
    // offsets.
    const std::uint32_t image = 3 * kSide * kSide;
    Bytes bytes(kBmpHeader + image);
    // Stores the value low byte first, as BMP wants it, whatever the byte order of the machine.
    const auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, kBmpHeader);
    put32(14, 40);
    put32(18, kSide);
    // A positive height marks the rows as bottom-up, which the row address below relies on.
    put32(22, kSide);
    bytes[26] = 1;
    // The 16-bit fields get their low byte alone; the high bytes, like the compression field (0,
    // uncompressed), keep the zeros the vector was made with.
    bytes[28] = 24;
    put32(34, image);
    for (int y = 0; y < kSide; ++y) {
        // Turns the top-down y into the stored row: y = 0 lands in row 511, at byte 54 + 1536 *
        // 511 = 784950, and y = 511 lands at byte 54.
        unsigned char* row = &bytes[kBmpHeader + 3 * static_cast<size_t>(kSide) * (kSide - 1 - y)];
        // The callback runs once per pixel, from the top row down and left to right. Callers that
        // draw random numbers in it depend on this order for repeatable pictures.
        for (int x = 0; x < kSide; ++x) pixel(x, y, row + 3 * x);
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The pictures on disk and the project that finds them.
struct Fixture {
    fs::path folder;
    std::string systemFolder;  // the folder in the engine's path form
    Project* project = nullptr;
    std::vector<std::unique_ptr<ObjectPicture>> pictures;

    Fixture() {
        // mkdtemp replaces the six X characters in place, which is why the pattern is a mutable
        // string and is read back as the folder afterwards.
        std::string pattern = (fs::temp_directory_path() / "ozmar-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        // Joining with an empty name leaves a separator at the end, so Compile can append a bare
        // file name to this string.
        systemFolder = platform::SystemPath((folder / "").string());
        std::replace(systemFolder.begin(), systemFolder.end(), '/', '\\');

        // The fixed seed gives the same pictures on each run with the same standard library, so
        // sizes and times can be compared between runs.
        std::mt19937 random(512);
        std::uniform_int_distribution<int> noise(-4, 4);
        // The centre and radius ranges mix discs that lie inside the picture with discs its edges
        // cut. With centre 170, radius 140 and its soft edge end at 170 - 156 = 14, while radius
        // 220 would reach 170 - 236 = -66. The visible boxes therefore differ in size.
        std::uniform_int_distribution<int> place(170, 342);
        std::uniform_int_distribution<int> radius(140, 220);
        for (int i = 0; i < kPictures; ++i) {
            const int cx = place(random);
            const int cy = place(random);
            const int r = radius(random);
            // The mask is 0 inside the disc, 255 outside and a ramp 32 pixels wide between. For r
            // = 200, d = 184 gives 0, d = 200 gives 16 * 255 / 32 = 127 and d = 216 gives 255. The
            // clamp keeps the ramp within 1 to 254, so a pixel just past 184 gets 1 and not 0, and
            // remains partly transparent.
            const auto mask = [&](int x, int y) {
                const double d = std::hypot(x - cx, y - cy);
                if (d <= r - 16) return 0;
                if (d >= r + 16) return 255;
                return std::clamp(static_cast<int>((d - (r - 16)) * 255 / 32), 1, 254);
            };
            const std::string name = "p" + std::to_string(i);
            WriteBmp(folder / (name + ".bmp"), [&](int x, int y, unsigned char* bgr) {
                // Fully masked pixels return before any noise is drawn, so how far the generator
                // advances depends on the disc's shape.
                if (mask(x, y) == 255) {  // a uniform background outside the object
                    bgr[0] = bgr[1] = bgr[2] = 255;
                    return;
                }
                // Later pictures saturate: for i = 99 the term 3 * i alone is 297, so blue is
                // clamped to 255 throughout the disc. The channels are separate statements, which
                // fixes the order in which they draw their noise.
                bgr[0] = static_cast<unsigned char>(std::clamp(x / 2 + 3 * i + noise(random), 0, 255));
                bgr[1] = static_cast<unsigned char>(std::clamp(y / 2 + noise(random), 0, 255));
                bgr[2] = static_cast<unsigned char>(std::clamp(((x ^ y) >> 2) + 2 * i + noise(random), 0, 255));
            });
            WriteBmp(folder / (name + "_m.bmp"), [&](int x, int y, unsigned char* bgr) {
                // The mask is grey, so all three channels carry the same value and WritePng can
                // read just the first.
                bgr[0] = bgr[1] = bgr[2] = static_cast<unsigned char>(mask(x, y));
            });
        }
        project = new Project;
        // Comes after the project is made, because creating a Project selects a memory pool; the
        // pictures below are then made with none selected.
        DObject::UseMemoryPool(nullptr);
        // The pictures are given bare file names, so the project must know the folder.
        project->AddFilePath(systemFolder.c_str());
        for (int i = 0; i < kPictures; ++i) {
            const std::string name = "p" + std::to_string(i);
            pictures.emplace_back(
                new ObjectPicture(project, name.c_str(), (name + ".bmp").c_str(), (name + "_m.bmp").c_str()));
        }
    }
    ~Fixture() {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program from inside a destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Compiles the archive; its uncompressed length.
    DWORD Compile() {
        GammaAnim anim(nullptr);
        // The order in which the pictures are added has to match the order of the LoadData calls,
        // which walk one shared cursor through the sprite data.
        for (auto& picture : pictures) picture->Add2GammaAnim(&anim);
        // The name goes in without an extension; Archive() finds the result as objects.WYC in the
        // same folder.
        return anim.CompressCompile((systemFolder + "objects").c_str());
    }
    fs::path Archive() const { return folder / "objects.WYC"; }
    fs::path Png(int i) const { return folder / ("p" + std::to_string(i) + ".png"); }
};

Fixture& TheFixture() {
    // Built on first use and shared by the benchmarks, so a run that filters them all out does not
    // write the 200 BMP files, about 157 MB together.
    static Fixture fixture;
    return fixture;
}

// ---- libpng --------------------------------------------------------------------------

// Reads picture i's BMP and mask, writes its RGBA PNG; false on failure.
bool WritePng(const Fixture& fixture, int i, std::vector<unsigned char>& rgba) {
    const std::string name = "p" + std::to_string(i);
    const Bytes picture = ReadAll(fixture.folder / (name + ".bmp"));
    const Bytes mask = ReadAll(fixture.folder / (name + "_m.bmp"));
    const size_t image = 3 * static_cast<size_t>(kSide) * kSide;
    // ReadAll returns an empty vector for a file it cannot open, so a missing file ends here too.
    // The check also covers the indexing below, which reads up to byte 54 + 786432 of both files.
    if (picture.size() < kBmpHeader + image || mask.size() < kBmpHeader + image) return false;
    for (int y = 0; y < kSide; ++y) {
        const size_t from = kBmpHeader + 3 * static_cast<size_t>(kSide) * (kSide - 1 - y);
        // Nothing here resizes rgba: the caller must pass at least 4 * 512 * 512 = 1048576 bytes,
        // and may reuse the same buffer for the next picture.
        unsigned char* out = &rgba[4 * static_cast<size_t>(kSide) * y];
        for (int x = 0; x < kSide; ++x) {
            const unsigned char* p = &picture[from + 3 * x];
            out[4 * x] = p[2];
            out[4 * x + 1] = p[1];
            out[4 * x + 2] = p[0];
            // The mask counts transparency and PNG's alpha counts opacity: mask 0 becomes alpha
            // 255, mask 255 becomes alpha 0.
            out[4 * x + 3] = static_cast<unsigned char>(255 - mask[from + 3 * x]);
        }
    }
    FILE* file = std::fopen(fixture.Png(i).c_str(), "wb");
    if (file == nullptr) return false;
    // With no error handlers given, libpng uses its own, which jump back to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // It is changed between setjmp and a possible longjmp; without volatile its value after the
    // jump would be indeterminate.
    volatile bool done = false;  // set after setjmp
    // setjmp returns 0 at first and nonzero when libpng reports an error, which then skips the
    // block and falls through to the cleanup. Keep objects with destructors out of this block,
    // since a longjmp past them is undefined behaviour.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < kSide; ++y) png_write_row(png, &rgba[4 * static_cast<size_t>(kSide) * y]);
        png_write_end(png, nullptr);
        done = true;
    }
    // Reached after success, after an error and when a struct could not be made; libpng accepts
    // null structs here.
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return done;
}

struct PngSource {
    // Borrowed, not owned: the bytes must outlive the decoding. pos stays at or below their size.
    const Bytes* data;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing the remainder avoids an overflowing sum. png_error does not return but jumps to
    // ReadPng's setjmp, so the copy is not reached with too few bytes.
    if (source->data->size() - source->pos < count) png_error(png, "past the end");
    std::memcpy(out, source->data->data() + source->pos, count);
    source->pos += count;
}

bool ReadPng(const Bytes& bytes, std::vector<unsigned char>& rgba) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    PngSource source{&bytes, 0};
    volatile bool done = false;  // set after setjmp
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, ReadFromMemory);
        png_read_info(png, info);
        // The rows are written into a buffer sized for 512 x 512 RGBA at 8 bits, so a picture of
        // another size or format is refused before the first row is read.
        if (png_get_image_width(png, info) == kSide && png_get_image_height(png, info) == kSide &&
            png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA && png_get_bit_depth(png, info) == 8) {
            for (int y = 0; y < kSide; ++y) png_read_row(png, &rgba[4 * static_cast<size_t>(kSide) * y], nullptr);
            png_read_end(png, nullptr);
            done = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return done;
}

// ---- The check before timing -------------------------------------------------------

// The colour both sides' pixels are laid over by their alpha: one no
// picture uses, so that a pixel one side leaves transparent shows.
constexpr int kBackground[3] = {255, 0, 255};  // blue, green, red

benchsupport::Colour OverBackground(int blue, int green, int red, int alpha) {
    // Adding 127 rounds to the nearest value. Colour 100 at alpha 128 over 255 gives (12800 +
    // 32385 + 127) / 255 = 177. Alpha 0 gives exactly the background, so colours hidden under full
    // transparency, white in the PNG and black on the cleared target, do not count as a
    // difference.
    const auto over = [alpha](int c, int background) { return (c * alpha + background * (255 - alpha) + 127) / 255; };
    return {over(blue, kBackground[0]), over(green, kBackground[1]), over(red, kBackground[2])};
}

// Writes the archive and the PNGs, reads both back and compares picture by
// picture; empty when all are the same, else the first difference.
std::string FirstPictureDifference() {
    Fixture& fixture = TheFixture();
    fixture.Compile();
    std::vector<unsigned char> rgba(4 * static_cast<size_t>(kSide) * kSide);
    for (int i = 0; i < kPictures; ++i) {
        if (!WritePng(fixture, i, rgba)) return "libpng could not write picture " + std::to_string(i);
    }
    const Bytes archive = ReadAll(fixture.Archive());
    bench_support::MemoryRead source(archive);
    PictureArchiveContents contents = PictureArchive::Load(source);
    unsigned char* cursor = contents.sprites.data();
    const unsigned char* end = contents.sprites.data() + contents.sprites.size();
    for (auto& picture : fixture.pictures) picture->LoadData(nullptr, 1, &cursor, end);
    // The cursor must stop exactly at the end, which shows that the hundred pictures together used
    // up the sprite data, with nothing left over.
    if (contents.records.size() != kPictures || cursor != end) return "the archive did not read back whole";

    PDibPicture target(24, kSide, kSide, 1, 1);
    for (int i = 0; i < kPictures; ++i) {
        if (!ReadPng(ReadAll(fixture.Png(i)), rgba)) return "libpng could not read picture " + std::to_string(i);
        ObjectPicture& picture = *fixture.pictures[static_cast<size_t>(i)];
        // The target is reused, so it goes back to black with mask 255, fully transparent, before
        // the next picture is drawn.
        target.Clear(0, 0, 0, 255);
        // The archive holds pictures cropped to their visible box; the original hot spot puts this
        // one back where it stood in the full 512 x 512 picture.
        picture.Blit(&target, picture.GetOrigHotX(), picture.GetOrigHotY(), nullptr);
        const benchsupport::Difference d = benchsupport::Compare(
            benchsupport::Packed(kSide, kSide,
                                 [&target](int x, int y) {
                                     // The engine's rows count from the bottom and the
                                     // comparison's from the top, hence the flipped y for both
                                     // data and mask.
                                     const unsigned char* p = target.GetDataRow(kSide - 1 - y, x);
                                     return OverBackground(p[0], p[1], p[2],
                                                           255 - *target.GetMaskRow(kSide - 1 - y, x));
                                 }),
            benchsupport::Packed(kSide, kSide,
                                 [&rgba](int x, int y) {
                                     const unsigned char* p = &rgba[4 * (static_cast<size_t>(kSide) * y + x)];
                                     // The PNG's bytes are red, green, blue, alpha, so blue is
                                     // taken from index 2 to match the engine's order.
                                     return OverBackground(p[2], p[1], p[0], p[3]);
                                 }),
            0);
        if (!benchsupport::Within(d, benchsupport::kBytesEqual))
            return "picture " + std::to_string(i) + ": " + benchsupport::Describe(d);
    }
    // The fixture outlives this check, so the pictures are unloaded before the benchmarks work
    // with them.
    for (auto& picture : fixture.pictures) picture->UnloadData();
    return {};
}

bool SamePictures(benchmark::State& state) {
    // The check runs once per process and its result is kept, as the library may call a benchmark
    // function several times while it settles the number of iterations. It also leaves the archive
    // and the PNGs on disk.
    static const std::string difference = FirstPictureDifference();
    if (difference.empty()) return true;
    benchsupport::StopOnMismatch(state, difference);
    return false;
}

// ---- The benchmarks --------------------------------------------------------------------

void BM_ObjectArchiveWrite_Engine(benchmark::State& state) {
    if (!SamePictures(state)) return;
    Fixture& fixture = TheFixture();
    for (auto _ : state) benchmark::DoNotOptimize(fixture.Compile());
    state.counters["bytes"] = static_cast<double>(fs::file_size(fixture.Archive()));
    // An item is one picture, so the rate reads as pictures per second.
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ObjectArchiveWrite_Engine)->Unit(benchmark::kMillisecond);

void BM_ObjectArchiveWrite_Libpng(benchmark::State& state) {
    if (!SamePictures(state)) return;
    Fixture& fixture = TheFixture();
    std::vector<unsigned char> rgba(4 * static_cast<size_t>(kSide) * kSide);
    for (auto _ : state) {
        for (int i = 0; i < kPictures; ++i) {
            if (!WritePng(fixture, i, rgba)) {
                state.SkipWithError("libpng could not write a picture");
                // SkipWithError does not leave a range-based loop by itself; the return does.
                return;
            }
        }
    }
    double bytes = 0;
    for (int i = 0; i < kPictures; ++i) bytes += static_cast<double>(fs::file_size(fixture.Png(i)));
    state.counters["bytes"] = bytes;
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ObjectArchiveWrite_Libpng)->Unit(benchmark::kMillisecond);

void BM_ObjectArchiveRead_Engine(benchmark::State& state) {
    if (!SamePictures(state)) return;
    Fixture& fixture = TheFixture();
    if (!fs::exists(fixture.Archive())) fixture.Compile();
    // The file is read before the loop, so disk access stays out of the timing.
    const Bytes archive = ReadAll(fixture.Archive());
    for (auto _ : state) {
        // A new reader for each iteration makes the load start at the first byte again.
        bench_support::MemoryRead source(archive);
        PictureArchiveContents contents = PictureArchive::Load(source);
        unsigned char* cursor = contents.sprites.data();
        const unsigned char* end = contents.sprites.data() + contents.sprites.size();
        for (auto& picture : fixture.pictures) picture->LoadData(nullptr, 1, &cursor, end);
        // The same completeness test as in the check before timing; it costs two comparisons and
        // keeps a partial load from being reported as a time.
        if (contents.records.size() != kPictures || cursor != end) {
            state.SkipWithError("the archive did not read back whole");
            return;
        }
        benchmark::DoNotOptimize(cursor);
    }
    state.counters["bytes"] = static_cast<double>(archive.size());
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ObjectArchiveRead_Engine)->Unit(benchmark::kMillisecond);

void BM_ObjectArchiveRead_Libpng(benchmark::State& state) {
    if (!SamePictures(state)) return;
    Fixture& fixture = TheFixture();
    std::vector<unsigned char> rgba(4 * static_cast<size_t>(kSide) * kSide);
    std::vector<Bytes> pngs;
    double bytes = 0;
    for (int i = 0; i < kPictures; ++i) {
        if (!fs::exists(fixture.Png(i)) && !WritePng(fixture, i, rgba)) {
            state.SkipWithError("libpng could not write a picture");
            return;
        }
        // All PNGs are held in memory before the loop, as the archive is for the engine, so both
        // sides decode without touching the disk.
        pngs.push_back(ReadAll(fixture.Png(i)));
        bytes += static_cast<double>(pngs.back().size());
    }
    for (auto _ : state) {
        for (const Bytes& png : pngs) {
            if (!ReadPng(png, rgba)) {
                state.SkipWithError("libpng could not read a picture");
                return;
            }
        }
        benchmark::DoNotOptimize(rgba.data());
    }
    state.counters["bytes"] = bytes;
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ObjectArchiveRead_Libpng)->Unit(benchmark::kMillisecond);

}  // namespace
