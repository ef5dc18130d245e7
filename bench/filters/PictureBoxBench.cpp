// The picture box against its peers.
//
// - Loading: every picture of the filter server's resource through GetPic
//   (picture, mask, hotspot) against libpng decoding the same pictures held
//   as PNG files in memory (RGBA, so that the mask comes back too).  While
//   the resource holds no picture streams, the benchmark loads a set of its
//   own (icon-sized pictures with masks in a memory box).  "items/s" counts
//   pictures.
// - Copying: CopyImage of a 6000 x 4000 picture stored as an embedded JPEG
//   with a mask, into a folder as PNG (decode the JPEG, inflate the mask,
//   encode and write the PNG), against ImageMagick (MagickWand) reading the
//   same JPEG, taking the same mask as alpha and writing that PNG at the
//   same zlib level and filtering.
//
// ImageMagick runs under the harness's policy (bench/filters/BenchPicture.h).
//
// Before timing, each benchmark runs both sides once and stops with an
// error unless they made the same pictures: every loaded picture and mask
// bytes equal to libpng's; the two PNG files, read back, the same bytes
// (both decode the JPEG with libjpeg-turbo's defaults).
#include <benchmark/benchmark.h>
#include <png.h>
#include <wand/MagickWand.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Platform/mfc/File.h"
#include "Platform/process/LoadLibrary.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/Dib.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "VeviVevade/color/storage/WyMemoryStorage.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"
#include "bench/filters/BenchPicture.h"
#include "bench/support/PictureCompare.h"
#include "bench/support/PicturePacking.h"

namespace {

void FreeDib(BITMAPINFOHEADER* dib) { delete[] reinterpret_cast<BYTE*>(dib); }

std::size_t Stride(int width, int bits) { return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4; }

// A packed bottom-up DIB: 24 bits with smooth ramps and noise, or an 8-bit
// mask (256 greys) opaque inside an ellipse with a soft edge.
BITMAPINFOHEADER* MakeDib(int width, int height, int bits, unsigned seed) {
    BITMAPINFOHEADER* header = DibCreate(bits, width, height);
    const std::size_t stride = Stride(width, bits);
    RGBQUAD* table = dib::Colors(header);
    for (DWORD i = 0; i < header->biClrUsed; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    BYTE* pixels = dib::Pixels(header);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        BYTE* row = pixels + stride * y;
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                const double dx = (x - width / 2.0) / (width / 2.0), dy = (y - height / 2.0) / (height / 2.0);
                const double outside = (std::hypot(dx, dy) - 0.9) * 10;
                row[x] = static_cast<BYTE>(outside <= 0 ? 0 : outside >= 1 ? 255 : outside * 255);
            } else {
                const int noise = static_cast<int>(random() % 16);
                row[3 * x] = static_cast<BYTE>((x * 255 / width + noise) & 255);
                row[3 * x + 1] = static_cast<BYTE>((y * 255 / height + noise) & 255);
                row[3 * x + 2] = static_cast<BYTE>(((x + y) * 127 / width + seed * 31) & 255);
            }
        }
    }
    return header;
}

// A PNG file (in memory, or read from `path`) decoded as top-down BGRA;
// an empty picture when libpng cannot read it.
benchsupport::PackedPicture PackedPng(const std::vector<unsigned char>* bytes, const char* path = nullptr) {
    benchsupport::PackedPicture out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const bool begun = bytes != nullptr ? png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())
                                        : png_image_begin_read_from_file(&image, path);
    if (!begun) return out;
    image.format = PNG_FORMAT_BGRA;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
    out.width = static_cast<int>(image.width), out.height = static_cast<int>(image.height), out.bands = 4;
    return out;
}

std::vector<unsigned char> FileBytes(CMemFile& file) {
    std::vector<unsigned char> bytes(file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// ---- Loading ---------------------------------------------------------------

struct StorageCloser {
    void operator()(IWyStorage* storage) const {
        if (storage != nullptr) storage->Close();
    }
};

// The box the load benchmark reads and the names of its pictures.
struct LoadSet {
    std::unique_ptr<IWyStorage, StorageCloser> storage;
    std::unique_ptr<wyPicBox> box;
    std::vector<std::string> names;
    std::vector<std::vector<unsigned char>> pngs;  // the same pictures as PNG files
    bool fromResource = false;
};

LoadSet& Pictures() {
    static LoadSet set = [] {
        LoadSet s;
        HMODULE module = LoadLibraryA(OZMAR_FILTER_LIBRARY);
        if (module != nullptr) {
            s.storage.reset(new WyResourceStorage(module));
            s.box = std::make_unique<wyPicBox>(s.storage.get(), 1, nullptr, false, false);
            for (WyString name = s.box->FindFirst(); !name.IsEmpty(); name = s.box->FindNext()) {
                BITMAPINFOHEADER* picture = nullptr;
                BITMAPINFOHEADER* mask = nullptr;
                s.box->GetPic(name, &picture, &mask, nullptr, nullptr);
                if (picture != nullptr && mask != nullptr) s.names.emplace_back(name);
                FreeDib(picture);
                FreeDib(mask);
            }
        }
        s.fromResource = !s.names.empty();
        if (!s.fromResource) {
            // Our own: 48 icons of 32 x 32 to 96 x 64 with masks.
            s.box.reset();
            s.storage.reset(new WyMemoryStorage(65536));
            s.box = std::make_unique<wyPicBox>(s.storage.get(), 11, nullptr, false, false);
            for (unsigned i = 0; i < 48; ++i) {
                const int width = 32 + static_cast<int>(i % 3) * 32, height = 32 + static_cast<int>(i % 2) * 32;
                BITMAPINFOHEADER* picture = MakeDib(width, height, 24, i + 1);
                BITMAPINFOHEADER* mask = MakeDib(width, height, 8, i + 1);
                PicBoxPicture p;
                const std::string name = "icon" + std::to_string(i);
                p.name = name.c_str();
                p.picture = picture;
                p.mask = mask;
                if (s.box->AddFile(p)) s.names.push_back(name);
                FreeDib(picture);
                FreeDib(mask);
            }
        }
        // The PNG files: each picture with its mask as alpha.
        for (const std::string& name : s.names) {
            BITMAPINFOHEADER* picture = nullptr;
            BITMAPINFOHEADER* mask = nullptr;
            s.box->GetPic(name.c_str(), &picture, &mask, nullptr, nullptr);
            ImageLoader saver;
            saver.SetImage(picture);
            saver.SetMask(mask);
            CMemFile file;
            saver.Save(&file, ImageLoader::kTypePng);
            s.pngs.push_back(FileBytes(file));
            FreeDib(picture);
            FreeDib(mask);
        }
        return s;
    }();
    return set;
}

// True when every picture the box loads is, with its mask, the one libpng
// decodes from its PNG file; otherwise the benchmark stops with the first
// that differs.
bool SameLoaded(benchmark::State& state) {
    LoadSet& set = Pictures();
    for (std::size_t i = 0; i < set.names.size(); ++i) {
        const bool same =
            benchsupport::SameWork(state, "GetPic against libpng, " + set.names[i], benchsupport::kBytesEqual,
                                   [&set, i](benchsupport::PackedPicture& ours, benchsupport::PackedPicture& peer) {
                                       BITMAPINFOHEADER* picture = nullptr;
                                       BITMAPINFOHEADER* mask = nullptr;
                                       set.box->GetPic(set.names[i].c_str(), &picture, &mask, nullptr, nullptr);
                                       ours = benchsupport::TopDown(picture, mask);
                                       FreeDib(picture);
                                       FreeDib(mask);
                                       peer = PackedPng(&set.pngs[i]);
                                   });
        if (!same) return false;
    }
    return true;
}

void BM_PictureBox_GetPic_Ours(benchmark::State& state) {
    LoadSet& set = Pictures();
    if (set.names.empty()) {
        state.SkipWithError("no pictures to load");
        return;
    }
    if (!SameLoaded(state)) return;
    for (auto _ : state) {
        for (const std::string& name : set.names) {
            BITMAPINFOHEADER* picture = nullptr;
            BITMAPINFOHEADER* mask = nullptr;
            int x = 0, y = 0;
            set.box->GetPic(name.c_str(), &picture, &mask, &x, &y);
            benchmark::DoNotOptimize(picture);
            FreeDib(picture);
            FreeDib(mask);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(set.names.size()));
    state.SetLabel(set.fromResource ? "resource pictures" : "own pictures (the resource holds none)");
}

void BM_PictureBox_GetPic_Libpng(benchmark::State& state) {
    LoadSet& set = Pictures();
    if (set.pngs.empty()) {
        state.SkipWithError("no pictures to load");
        return;
    }
    if (!SameLoaded(state)) return;
    std::vector<unsigned char> pixels;
    for (auto _ : state) {
        for (const std::vector<unsigned char>& png : set.pngs) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) continue;
            image.format = PNG_FORMAT_BGRA;
            pixels.resize(PNG_IMAGE_SIZE(image));
            png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(set.pngs.size()));
}

// ---- Copying ---------------------------------------------------------------

using filterbench::kHeight;
using filterbench::kWidth;

struct CopySet {
    std::unique_ptr<IWyStorage, StorageCloser> storage;
    std::unique_ptr<wyPicBox> box;
    std::vector<unsigned char> jpeg;   // the embedded JPEG
    std::vector<unsigned char> alpha;  // 255 - mask, top-down
    std::filesystem::path folder;
    bool ok = false;
};

CopySet& Large() {
    static CopySet set = [] {
        CopySet s;
        BITMAPINFOHEADER* picture = MakeDib(kWidth, kHeight, 24, 7);
        BITMAPINFOHEADER* mask = MakeDib(kWidth, kHeight, 8, 7);
        s.storage.reset(new WyMemoryStorage(1 << 20));
        s.box = std::make_unique<wyPicBox>(s.storage.get(), 11, nullptr, false, false);
        PicBoxPicture p;
        p.name = "large";
        p.picture = picture;
        p.mask = mask;
        p.jpeg = 1;
        s.ok = s.box->AddFile(p);
        ImageLoader saver;
        saver.SetJpgQuality(s.box->GetJpegQuality());
        saver.SetImage(picture);
        CMemFile file;
        saver.Save(&file, ImageLoader::kTypeJpeg);
        s.jpeg = FileBytes(file);
        s.alpha.resize(static_cast<std::size_t>(kWidth) * kHeight);
        const BYTE* bits = reinterpret_cast<BYTE*>(mask) + sizeof(BITMAPINFOHEADER) + 4 * 256;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                s.alpha[static_cast<std::size_t>(y) * kWidth + x] =
                    static_cast<unsigned char>(255 - bits[Stride(kWidth, 8) * (kHeight - 1 - y) + x]);
        FreeDib(picture);
        FreeDib(mask);
        char pattern[] = "/tmp/picbox-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) s.folder = pattern;
        return s;
    }();
    return set;
}

// Our copy: the box's picture into a folder box as PNG; false on failure.
class OursCopy {
public:
    explicit OursCopy(CopySet& set) : set_(set), destination_(BoxPath(set).c_str(), true, false, false) {}
    bool Once() {
        WyString type;
        return set_.box->CopyImage("large", &destination_, "copy", true, type, 0, false);
    }
    static std::filesystem::path File(const CopySet& set) { return set.folder / "ours_wy" / "Pictures" / "copy.PNG"; }

private:
    static std::string BoxPath(const CopySet& set) {
        std::string path = (set.folder / "ours").string();
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    CopySet& set_;
    wyPicBox destination_;
};

// ImageMagick's PNG quality: the tens the zlib level, the units the filter
// (5: adaptive), so that it writes with libpng's defaults, level 6 and
// adaptive filtering, as ours does (its own default is level 7).
constexpr std::size_t kMagickPngQuality = 65;

// ImageMagick's copy: the JPEG read, the mask taken as alpha, the PNG
// written; false on failure.
bool MagickCopyOnce(const CopySet& set) {
    const std::string target = "png:" + (set.folder / "magick.png").string();
    MagickWand* wand = NewMagickWand();
    MagickSetCompressionQuality(wand, kMagickPngQuality);
    const bool ok =
        MagickReadImageBlob(wand, set.jpeg.data(), set.jpeg.size()) == MagickTrue &&
        MagickSetImageAlphaChannel(wand, ActivateAlphaChannel) == MagickTrue &&
        MagickImportImagePixels(wand, 0, 0, kWidth, kHeight, "A", CharPixel, set.alpha.data()) == MagickTrue &&
        MagickWriteImage(wand, target.c_str()) == MagickTrue;
    DestroyMagickWand(wand);
    return ok;
}

// True when both copies, read back, hold the same picture.
bool SameCopies(benchmark::State& state) {
    return benchsupport::SameWork(state, "CopyImage against ImageMagick", benchsupport::kBytesEqual,
                                  [](benchsupport::PackedPicture& ours, benchsupport::PackedPicture& peer) {
                                      CopySet& set = Large();
                                      OursCopy copy(set);
                                      if (copy.Once()) ours = PackedPng(nullptr, OursCopy::File(set).c_str());
                                      MagickWandGenesis();
                                      if (MagickCopyOnce(set))
                                          peer = PackedPng(nullptr, (set.folder / "magick.png").c_str());
                                  });
}

void BM_PictureBox_CopyImage_Ours(benchmark::State& state) {
    CopySet& set = Large();
    if (!set.ok || set.folder.empty()) {
        state.SkipWithError("the large picture could not be stored");
        return;
    }
    if (!SameCopies(state)) return;
    OursCopy copy(set);
    for (auto _ : state) {
        if (!copy.Once()) {
            state.SkipWithError("CopyImage failed");
            return;
        }
    }
    state.counters["PNG bytes"] = static_cast<double>(std::filesystem::file_size(OursCopy::File(set)));
}

void BM_PictureBox_CopyImage_Magick(benchmark::State& state) {
    CopySet& set = Large();
    if (!filterbench::kMagickPolicySet || set.jpeg.empty() || set.folder.empty()) {
        state.SkipWithError("no picture or no ImageMagick policy");
        return;
    }
    if (!SameCopies(state)) return;
    for (auto _ : state) {
        if (!MagickCopyOnce(set)) {
            state.SkipWithError("ImageMagick failed");
            return;
        }
    }
    state.counters["PNG bytes"] = static_cast<double>(std::filesystem::file_size(set.folder / "magick.png"));
}

BENCHMARK(BM_PictureBox_GetPic_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureBox_GetPic_Libpng)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureBox_CopyImage_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PictureBox_CopyImage_Magick)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
