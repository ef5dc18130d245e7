// Reading DIBs from BMP files and bitmap resources, and RLE8 expansion.
//
// The data come from outside, so every field is checked before it is used:
// sizes are worked out in 64 bits against kDibMaxImageBytes and every read
// must deliver all the bytes it asks for.  A header that declares more pixels
// than the picture limit (platform::MaxPicturePixels, a setting), or RLE8
// data too short to reach the rows they declare, is refused before anything
// is allocated for its pixels; the reason goes to the debug channel "Dib".
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/kernel/Resources.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/qvimage/PictureLimits.h"
#include "Sources/Dib.h"

namespace {

using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;

constexpr WORD kBmpMagic = 0x4D42;  // "BM"
constexpr DWORD kCoreHeaderSize = 12;
constexpr DWORD kInfoHeaderSize = 40;
// The masks of BI_BITFIELDS follow a 40-byte header, or are its next 12
// bytes in the longer headers (52 bytes and more).
constexpr DWORD kMasksInHeaderSize = kInfoHeaderSize + 12;
// No header format is longer than this; a longer size is damage.
constexpr DWORD kMaxHeaderSize = 4096;

// Where the bytes of a DIB come from: an open file or a block of memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads exactly `count` bytes; false when fewer are there.
    virtual bool Read(void* buffer, std::size_t count) = 0;
    // Moves to an absolute position; false when it cannot.
    virtual bool SeekTo(std::uint64_t position) = 0;
    // The current position, or false.
    virtual bool Tell(std::uint64_t& position) = 0;

    bool Skip(std::uint64_t count) {
        std::uint64_t here = 0;
        return Tell(here) && SeekTo(here + count);
    }
};

class FileSource final : public ByteSource {
public:
    // Reads through a descriptor that stays the caller's.
    explicit FileSource(int fd) : file_(platform::File::Wrap(fd)) {}

    bool Read(void* buffer, std::size_t count) override {
        std::size_t done = 0;
        return file_.Read(buffer, count, done) == 0 && done == count;
    }
    bool SeekTo(std::uint64_t position) override {
        std::int64_t reached = 0;
        return position <= static_cast<std::uint64_t>(LLONG_MAX) &&
               file_.Seek(static_cast<std::int64_t>(position), 0, reached) == 0;
    }
    bool Tell(std::uint64_t& position) override {
        std::int64_t here = 0;
        if (file_.Position(here) != 0) return false;
        position = static_cast<std::uint64_t>(here);
        return true;
    }

private:
    platform::File file_;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const void* data, std::size_t size) : data_(static_cast<const BYTE*>(data)), size_(size) {}

    bool Read(void* buffer, std::size_t count) override {
        if (count > size_ - position_) return false;
        if (count != 0) std::memcpy(buffer, data_ + position_, count);
        position_ += count;
        return true;
    }
    bool SeekTo(std::uint64_t position) override {
        if (position > size_) return false;
        position_ = static_cast<std::size_t>(position);
        return true;
    }
    bool Tell(std::uint64_t& position) override {
        position = position_;
        return true;
    }

private:
    const BYTE* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

constexpr const char* kDibTraceChannel = "Dib";

// Whether RLE8 data of `length` bytes can reach every row of the picture: a
// delta code, the longest move, goes at most 255 rows up in 4 bytes, so the
// data reach at most 1 + 64 x length rows.  (Codes may end the bitmap early
// and leave the rest at colour 0; a picture so sparse that its data could
// not even move to its last row is refused with the forged ones.)
bool Rle8CanReachRows(DWORD length, std::uint64_t rows) {
    if (rows <= 1 + 64 * std::uint64_t{length}) return true;
    QVDebugMonitor(kDibTraceChannel, "DIB refused: %lu bytes of RLE8 data cannot reach its %llu rows",
                   static_cast<unsigned long>(length), static_cast<unsigned long long>(rows));
    return false;
}

// Whether the declared size stays within the picture limit.
bool DibWithinPictureLimit(const BITMAPINFOHEADER& h) {
    if (platform::WithinPictureLimit(static_cast<std::uint64_t>(h.biWidth), dib::RowCount(&h))) return true;
    QVDebugMonitor(kDibTraceChannel, "DIB refused: %ld x %llu pixels exceed the limit of %llu pixels (setting %s)",
                   static_cast<long>(h.biWidth), static_cast<unsigned long long>(dib::RowCount(&h)),
                   static_cast<unsigned long long>(platform::MaxPicturePixels()), platform::kPictureLimitValue);
    return false;
}

template <typename T>
T LoadLE(const BYTE* p) {
    T value{};
    std::memcpy(&value, p, sizeof(T));  // the formats and the machine are little-endian
    return value;
}

// Whether the header describes pixels this library can hold.
bool IsValidHeader(const BITMAPINFOHEADER& h) {
    const unsigned bits = dib::BitCount(&h);
    if (h.biPlanes != 1) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    if (h.biClrUsed > 256 || !DibWithinPictureLimit(h)) return false;
    switch (h.biCompression) {
        case BI_RGB: break;
        case BI_RLE8:
            // RLE data are stored bottom-up, and their length must be given.
            if (bits != 8 || h.biHeight < 0 || h.biSizeImage == 0 || h.biSizeImage > kDibMaxImageBytes) return false;
            if (!Rle8CanReachRows(h.biSizeImage, dib::RowCount(&h))) return false;
            break;
        case BI_BITFIELDS:
            if (bits != 16 && bits != 32) return false;
            break;
        default: return false;
    }
    return dib::FitsImageLimit(dib::RowSize(&h), dib::RowCount(&h));
}

// Reads the headers and the colour table at the source's position and
// leaves the source at the pixel rows.  The block holds a 40-byte header
// with filled-in image size (the data length for RLE8) and colour count,
// and the colour table or the masks.
DibPtr ReadInfo(ByteSource& source) {
    std::uint64_t start = 0;
    if (!source.Tell(start)) return nullptr;

    // An optional BMP file header.
    BYTE fileHeader[kDibFileHeaderSize];
    if (!source.Read(fileHeader, sizeof(fileHeader))) return nullptr;
    const bool hasFileHeader = LoadLE<WORD>(fileHeader) == kBmpMagic;
    const DWORD pixelOffset = hasFileHeader ? LoadLE<DWORD>(fileHeader + 10) : 0;
    if (!hasFileHeader && !source.SeekTo(start)) return nullptr;

    // The bitmap header, whole.
    BYTE sizeBytes[4];
    if (!source.Read(sizeBytes, sizeof(sizeBytes))) return nullptr;
    const DWORD headerSize = LoadLE<DWORD>(sizeBytes);
    if (headerSize != kCoreHeaderSize && (headerSize < kInfoHeaderSize || headerSize > kMaxHeaderSize)) {
        return nullptr;
    }
    std::vector<BYTE> raw(headerSize);
    std::memcpy(raw.data(), sizeBytes, sizeof(sizeBytes));
    if (!source.Read(raw.data() + 4, headerSize - 4)) return nullptr;

    BITMAPINFOHEADER h{};
    const bool core = headerSize == kCoreHeaderSize;
    if (core) {
        h.biWidth = LoadLE<WORD>(&raw[4]);
        h.biHeight = LoadLE<WORD>(&raw[6]);
        h.biPlanes = LoadLE<WORD>(&raw[8]);
        h.biBitCount = LoadLE<WORD>(&raw[10]);
    } else {
        std::memcpy(&h, raw.data(), sizeof(h));
    }
    h.biSize = kInfoHeaderSize;
    if (!IsValidHeader(h)) return nullptr;

    DWORD masks[3] = {};
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (bitfields) {
        if (headerSize >= kMasksInHeaderSize) {
            std::memcpy(masks, &raw[kInfoHeaderSize], sizeof(masks));
        } else if (headerSize == kInfoHeaderSize) {
            if (!source.Read(masks, sizeof(masks))) return nullptr;
        } else {
            return nullptr;  // a header cut inside the masks
        }
    }

    // The colour table.  Bit-field DIBs keep only their masks: a colour
    // table behind them is a hint for palette devices and is skipped.
    const DWORD colors = dib::ColorCount(&h);
    if (h.biCompression != BI_RLE8) h.biSizeImage = static_cast<DWORD>(dib::RowSize(&h) * dib::RowCount(&h));
    h.biClrUsed = bitfields ? 0 : colors;
    DibPtr block(dib::Allocate(static_cast<std::size_t>(dib::PixelOffset(&h))));
    if (!block) return nullptr;
    *block = h;
    if (bitfields) {
        std::memcpy(dib::Colors(block.get()), masks, sizeof(masks));
        if (!source.Skip(std::uint64_t{colors} * sizeof(RGBQUAD))) return nullptr;
    } else if (core) {
        RGBQUAD* table = dib::Colors(block.get());
        for (DWORD i = 0; i < colors; ++i) {
            RGBTRIPLE entry;
            if (!source.Read(&entry, sizeof(entry))) return nullptr;
            table[i] = RGBQUAD{entry.rgbtBlue, entry.rgbtGreen, entry.rgbtRed, 0};
        }
    } else if (!source.Read(dib::Colors(block.get()), colors * sizeof(RGBQUAD))) {
        return nullptr;
    }

    if (pixelOffset != 0 && !source.SeekTo(start + pixelOffset)) return nullptr;
    return block;
}

// Turns a top-down DIB into the bottom-up order of every DIB here.
void MakeBottomUp(PDIB dib) {
    if (dib->biHeight > 0) return;
    dib->biHeight = -dib->biHeight;
    const std::uint64_t rowSize = dib::RowSize(dib);
    BYTE* low = dib::Pixels(dib);
    BYTE* high = low + rowSize * (dib::RowCount(dib) - 1);
    for (; low < high; low += rowSize, high -= rowSize) std::swap_ranges(low, low + rowSize, high);
}

// Whether the source holds `count` more bytes; its position stays.  A
// header of a few bytes can claim hundreds of MiB of pixels, which are not
// allocated before they are known to be there.
bool HoldsBytes(ByteSource& source, std::uint64_t count) {
    std::uint64_t here = 0;
    BYTE last;
    return count == 0 || (source.Tell(here) && source.SeekTo(here + count - 1) && source.Read(&last, 1) &&
                          source.SeekTo(here));
}

// Reads a whole DIB at the source's position: headers, colour table, pixels.
PDIB ReadPacked(ByteSource& source) {
    DibPtr info = ReadInfo(source);
    if (!info) return nullptr;
    const std::uint64_t infoSize = dib::PixelOffset(info.get());
    const std::uint64_t imageSize = info->biSizeImage;
    if (!HoldsBytes(source, imageSize)) return nullptr;
    DibPtr dib(dib::Allocate(static_cast<std::size_t>(infoSize + imageSize)));
    if (!dib) return nullptr;
    std::memcpy(dib.get(), info.get(), static_cast<std::size_t>(infoSize));
    if (!source.Read(dib::Pixels(dib.get()), static_cast<std::size_t>(imageSize))) return nullptr;
    MakeBottomUp(dib.get());
    PDIB expanded = Uncompress(dib.get());
    if (expanded == nullptr) return nullptr;
    dib.release();  // freed by Uncompress when it made a new block
    return expanded;
}

PDIB ReadResource(HMODULE module, const char* name) {
    HRSRC resource = FindResourceA(module, name, RT_BITMAP);
    if (resource == nullptr) return nullptr;
    const void* data = LockResource(LoadResource(module, resource));
    if (data == nullptr) return nullptr;
    MemorySource source(data, SizeofResource(module, resource));
    return ReadPacked(source);
}

}  // namespace

extern "C" {

PDIB DibReadBitmapInfo(int file) {
    if (file < 0) return nullptr;
    FileSource source(file);
    return ReadInfo(source).release();
}

PDIB DibReadDib(int file, LONG offset) {
    if (file < 0 || offset < 0) return nullptr;
    FileSource source(file);
    if (!source.SeekTo(static_cast<std::uint64_t>(offset))) return nullptr;
    return ReadPacked(source);
}

PDIB DibOpenFile(const char* name) {
    if (name == nullptr) return nullptr;
    if (!IS_INTRESOURCE(name)) {
        platform::File file;
        if (file.Open(platform::NativePath(name), {}) == 0) return DibReadDib(file.Descriptor(), 0);
    }
    return ReadResource(nullptr, name);
}

PDIB DibOpenFromModule(const char* name, HINSTANCE instance) {
    if (name == nullptr) return nullptr;
    return ReadResource(instance, name);
}

BOOL xlatRle8(const unsigned char* rle, DWORD length, unsigned char* pixels, LONG width, LONG height) {
    if (width <= 0 || height <= 0) return FALSE;
    const std::uint64_t w = static_cast<std::uint64_t>(width);
    const std::uint64_t h = static_cast<std::uint64_t>(height);
    const std::uint64_t rowSize = platform::DibRowBytes(8, width);
    std::memset(pixels, 0, static_cast<std::size_t>(rowSize * h));

    // Pixels that fall outside the rows are dropped.
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    auto put = [&](BYTE value) {
        if (x < w && y < h) pixels[y * rowSize + x] = value;
        ++x;
    };

    DWORD i = 0;
    while (i < length) {
        if (length - i < 2) return FALSE;
        const BYTE count = rle[i];
        const BYTE value = rle[i + 1];
        i += 2;
        if (count > 0) {
            for (BYTE k = 0; k < count; ++k) put(value);
            continue;
        }
        switch (value) {
            case 0:  // end of row
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return TRUE;
            case 2:  // delta: right and up
                if (length - i < 2) return FALSE;
                x += rle[i];
                y += rle[i + 1];
                i += 2;
                break;
            default:  // literal pixels, padded to a word
                if (length - i < value) return FALSE;
                for (BYTE k = 0; k < value; ++k) put(rle[i + k]);
                i += std::min<DWORD>(length - i, value + (value & 1u));
                break;
        }
    }
    return TRUE;
}

PDIB Uncompress(PDIB dib) {
    if (dib == nullptr) return nullptr;
    if (dib->biCompression != BI_RLE8) return dib;
    if (dib::BitCount(dib) != 8 || dib->biWidth <= 0 || dib->biHeight <= 0) return nullptr;

    if (!DibWithinPictureLimit(*dib) || !Rle8CanReachRows(dib->biSizeImage, dib::RowCount(dib)) ||
        !dib::FitsImageLimit(dib::RowSize(dib), dib::RowCount(dib)))
        return nullptr;
    const std::uint64_t imageSize = dib::RowSize(dib) * dib::RowCount(dib);
    const std::uint64_t infoSize = dib::PixelOffset(dib);
    PDIB expanded = dib::Allocate(static_cast<std::size_t>(infoSize + imageSize));
    if (expanded == nullptr) return nullptr;
    std::memcpy(expanded, dib, static_cast<std::size_t>(infoSize));
    if (!xlatRle8(dib::Pixels(dib), dib->biSizeImage, dib::Pixels(expanded), dib->biWidth, dib->biHeight)) {
        DibFree(expanded);
        return nullptr;
    }
    expanded->biCompression = BI_RGB;
    expanded->biSizeImage = static_cast<DWORD>(imageSize);
    DibFree(dib);
    return expanded;
}

}  // extern "C"
