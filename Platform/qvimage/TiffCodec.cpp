#include "Platform/qvimage/TiffCodec.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "Platform/qvimage/DebugMonitor.h"

namespace platform::tiff {

namespace {

// libtiff's messages go to the debug monitor, not to stderr.
void TiffMessage(const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    QVDebugMonitor("ImageLoader", "TIFF %s: %s", module != nullptr ? module : "", text);
}

void QuietLibtiff() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(TiffMessage);
        TIFFSetWarningHandler(nullptr);
    });
}

// A file in memory for libtiff's client procedures: read-only over the
// caller's bytes, or growing for writing.
struct MemoryFile {
    const unsigned char* readData = nullptr;
    std::vector<unsigned char>* writeData = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count) {
    auto& file = *static_cast<MemoryFile*>(handle);
    if (count < 0) return -1;
    const std::size_t available = file.position < file.size ? file.size - file.position : 0;
    const std::size_t n = std::min(available, static_cast<std::size_t>(count));
    const unsigned char* data = file.readData != nullptr ? file.readData : file.writeData->data();
    if (n != 0) std::memcpy(buffer, data + file.position, n);
    file.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t count) {
    auto& file = *static_cast<MemoryFile*>(handle);
    if (file.writeData == nullptr || count < 0) return -1;
    const std::size_t end = file.position + static_cast<std::size_t>(count);
    try {
        if (end > file.writeData->size()) file.writeData->resize(end);
    } catch (...) {
        return -1;
    }
    std::memcpy(file.writeData->data() + file.position, buffer, static_cast<std::size_t>(count));
    file.position = end;
    file.size = std::max(file.size, end);
    return count;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = file.position;
    if (whence == SEEK_END) base = file.size;
    const std::uint64_t target = base + offset;
    if (target > (std::uint64_t{1} << 40)) return static_cast<toff_t>(-1);
    file.position = static_cast<std::size_t>(target);
    return target;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The most decoded bytes one byte of data can give under the compression;
// 0 where no bound is known (fax codes, LZMA, Zstandard, ...: the caller's
// limits hold those).  JPEG is bounded by pixels instead (see below).
std::uint64_t MostDecodedPerByte(std::uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE: return 1;
        // A two-byte run gives 128 bytes.
        case COMPRESSION_PACKBITS: return 64;
        // A code of 9 bits or more gives at most 4096 bytes (the table's
        // longest string).
        case COMPRESSION_LZW: return 4096 * 8 / 9 + 1;
        // A match of 258 bytes in two one-bit codes.
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE: return 1032;
        default: return 0;
    }
}

// The bytes of the file that hold strip or tile data, each byte counted once
// however many strips point at it.
std::uint64_t HeldDataBytes(TIFF* tiff, std::uint64_t fileSize) {
    const std::uint32_t count = TIFFNumberOfStrips(tiff);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    ranges.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
        const std::uint64_t length = TIFFGetStrileByteCount(tiff, i);
        if (offset >= fileSize || length == 0) continue;
        ranges.emplace_back(offset, offset + std::min(length, fileSize - offset));
    }
    std::sort(ranges.begin(), ranges.end());
    std::uint64_t held = 0;
    std::uint64_t covered = 0;  // the end of what is counted so far
    for (const auto& [begin, end] : ranges) {
        const std::uint64_t from = std::max(begin, covered);
        if (end > from) held += end - from;
        covered = std::max(covered, end);
    }
    return held;
}

// Whether the data the file holds can decode to the picture its header
// declares.
bool DataCanHold(TIFF* tiff, std::uint64_t fileSize, std::uint32_t width, std::uint32_t height) {
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const std::uint64_t held = HeldDataBytes(tiff, fileSize);
    // In JPEG every 8 x 8 block of the first component takes one bit at
    // least: 512 pixels a byte.
    if (compression == COMPRESSION_JPEG) return std::uint64_t{width} * height <= 512 * held;
    const std::uint64_t most = MostDecodedPerByte(compression);
    if (most == 0) return true;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // The decoded size of one plane (of every sample when they are
    // interleaved), subsampling included.
    const std::uint64_t plane = TIFFVStripSize64(tiff, height);
    const std::uint64_t decoded = planar == PLANARCONFIG_SEPARATE ? plane * samples : plane;
    return held != 0 && decoded / most <= held;
}

}  // namespace

bool LooksLikeTiff(std::span<const unsigned char> bytes) {
    static constexpr unsigned char kIntel[] = {'I', 'I', 42, 0};
    static constexpr unsigned char kMotorola[] = {'M', 'M', 0, 42};
    return bytes.size() >= 4 &&
           (std::memcmp(bytes.data(), kIntel, 4) == 0 || std::memcmp(bytes.data(), kMotorola, 4) == 0);
}

Outcome Decode(std::span<const unsigned char> bytes, const Admit& admit, Decoded& out) {
    QuietLibtiff();
    MemoryFile file;
    file.readData = bytes.data();
    file.size = bytes.size();
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpen("memory", "rm", &file, ReadProc, WriteProc, SeekProc,
                                                          CloseProc, SizeProc, MapProc, UnmapProc));
    if (!tiff) return Outcome::kDamaged;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return Outcome::kDamaged;
    if (width == 0 || height == 0) return Outcome::kDamaged;
    char message[1024];
    if (!TIFFRGBAImageOK(tiff.get(), message)) return Outcome::kDamaged;
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    out.hasAlpha = TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0;
    if (!admit(width, height, out.hasAlpha)) return Outcome::kRefused;
    if (!DataCanHold(tiff.get(), bytes.size(), width, height)) return Outcome::kDataCannotHold;
    try {
        out.bgra.resize(std::size_t{width} * height * 4);
    } catch (...) {
        return Outcome::kDamaged;
    }
    std::uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    if (!TIFFIsTiled(tiff.get()) && bits == 8 && (samples == 3 || samples == 4) && photometric == PHOTOMETRIC_RGB &&
        planar == PLANARCONFIG_CONTIG && orientation == ORIENTATION_TOPLEFT &&
        TIFFScanlineSize64(tiff.get()) == std::uint64_t{width} * samples) {
        // Plain 8-bit RGB(A) lines: read as they are, so that colours under
        // an unassociated alpha keep their values.
        std::vector<unsigned char> line(std::size_t{width} * samples);
        for (std::uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tiff.get(), line.data(), y, 0) < 0) return Outcome::kDamaged;
            unsigned char* target = out.bgra.data() + std::size_t{height - 1 - y} * width * 4;
            const unsigned char* source = line.data();
            for (std::uint32_t x = 0; x < width; ++x, source += samples, target += 4) {
                target[0] = source[2];
                target[1] = source[1];
                target[2] = source[0];
                target[3] = samples == 4 ? source[3] : 255;
            }
        }
    } else {
        // Anything else through libtiff's RGBA conversion, which fills packed
        // 32-bit pixels; they are turned into bytes in place.
        auto* raster = reinterpret_cast<std::uint32_t*>(out.bgra.data());  // new[] memory: aligned for 32 bits
        if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster, ORIENTATION_BOTLEFT, 1))
            return Outcome::kDamaged;
        for (unsigned char* at = out.bgra.data(); at != out.bgra.data() + out.bgra.size(); at += 4) {
            std::uint32_t pixel;
            std::memcpy(&pixel, at, 4);
            at[0] = static_cast<unsigned char>(TIFFGetB(pixel));
            at[1] = static_cast<unsigned char>(TIFFGetG(pixel));
            at[2] = static_cast<unsigned char>(TIFFGetR(pixel));
            at[3] = static_cast<unsigned char>(TIFFGetA(pixel));
        }
    }
    out.width = width;
    out.height = height;
    return Outcome::kDecoded;
}

bool Encode(std::uint32_t width, std::uint32_t height, bool alpha,
            const std::function<void(std::uint32_t, unsigned char*)>& row, std::vector<unsigned char>& out) {
    QuietLibtiff();
    out.clear();
    MemoryFile file;
    file.writeData = &out;
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpen("memory", "w", &file, ReadProc, WriteProc, SeekProc,
                                                          CloseProc, SizeProc, MapProc, UnmapProc));
    if (!tiff) return false;
    const std::uint16_t channels = alpha ? 4 : 3;
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (alpha) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff.get(), TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff.get(), 0));
    std::vector<unsigned char> line(std::size_t{width} * channels);
    for (std::uint32_t y = 0; y < height; ++y) {
        row(y, line.data());
        if (TIFFWriteScanline(tiff.get(), line.data(), y, 0) < 0) return false;
    }
    if (!TIFFFlush(tiff.get())) return false;
    tiff.reset();
    out.resize(file.size);
    return true;
}

}  // namespace platform::tiff
