#pragma once
// What the picture box's source files share: name checks, exact reads and
// writes on storage streams, DIB checks.  Not for other users.
#include <cstdint>
#include <cstring>
#include <memory>

#include "Platform/win32/GdiTypes.h"
#include "Sources/WyString.h"
#include "VeviVevade/color/storage/IWyStorage.h"

namespace picbox_detail {

// Thrown inside the box when a stream ends early or takes fewer bytes than
// written; every operation catches it as a failure.
struct ShortTransfer {};

// A name (or type) that stays one path component: not empty, no '\' or '/',
// not "." or "..", no drive prefix.
inline bool IsComponent(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    if (std::strchr(name, '\\') != nullptr || std::strchr(name, '/') != nullptr) return false;
    if (name[1] == ':') return false;
    return true;
}
// The names of the sub-storages of "Pictures": a picture may not take one,
// since deleting or storing it there would remove or replace the whole
// sub-storage (compound files compare names without letter case).
inline bool IsLayoutName(const char* name) {
    if (name == nullptr) return false;
    for (const char* layout : {"PicMask", "OnlyPic", "OnlyMask"}) {
        const char* a = name;
        const char* b = layout;
        while (*a != '\0' && *b != '\0' && (*a | 0x20) == (*b | 0x20)) ++a, ++b;
        if (*a == '\0' && *b == '\0') return true;
    }
    return false;
}
inline bool HasText(const char* text) { return text != nullptr && *text != '\0'; }
// A type given: not empty and a component; null and "" count as no type.
inline bool TypeOk(const char* type) { return !HasText(type) || IsComponent(type); }

// Reads exactly `count` bytes (in several reads when a stream hands out
// fewer), or throws ShortTransfer.
inline void ReadExact(IWyRead& stream, void* buffer, DWORD count) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (count != 0) {
        const DWORD got = stream.stRead(out, count);
        if (got == 0 || got > count) throw ShortTransfer{};
        out += got;
        count -= got;
    }
}
inline std::int32_t Read32(IWyRead& stream) {
    std::int32_t value = 0;
    ReadExact(stream, &value, 4);
    return value;
}
inline unsigned char Read8(IWyRead& stream) {
    unsigned char value = 0;
    ReadExact(stream, &value, 1);
    return value;
}
// Storage streams answer the bytes they took; the zlib writer answers 0.
inline void WriteExact(IWyStorageStream& stream, const void* data, DWORD count) {
    if (count != 0 && stream.stWrite(data, count) != count) throw ShortTransfer{};
}
inline void Write32(IWyStorageStream& stream, std::int32_t value) { WriteExact(stream, &value, 4); }
inline void Write8(IWyStorageStream& stream, unsigned char value) { WriteExact(stream, &value, 1); }

// Bytes left in the stream after its position.
inline DWORD Remaining(IWyStorageStream& stream) {
    const DWORD length = stream.stLength();
    const DWORD position = stream.stPosition();
    return position < length ? length - position : 0;
}

// The colour entries a DIB header announces: the colours-used count, or
// 2 to the bit count for 8 bits and less.
inline std::uint64_t ColourCount(const BITMAPINFOHEADER& header) {
    if (header.biClrUsed != 0) return header.biClrUsed;
    return header.biBitCount <= 8 ? (std::uint64_t{1} << header.biBitCount) : 0;
}

// The size of a packed DIB as the box counts it: header, colour table, image size.
inline std::uint64_t PackedSize(const BITMAPINFOHEADER& header) {
    const std::uint64_t rows = platform::DibRowBytes(header.biBitCount, header.biWidth) *
                               static_cast<std::uint64_t>(header.biHeight < 0 ? -std::int64_t{header.biHeight}
                                                                               : header.biHeight);
    const std::uint64_t image = header.biSizeImage != 0 ? header.biSizeImage : rows;
    return header.biSize + 4 * ColourCount(header) + image;
}

// A packed DIB of `size` bytes that the box hands out: a 40-byte BI_RGB
// header, width and height at least 1, the given bit count, at most 2^bits
// colours below 24 bits (256 above), and room for the colours and the rows.
inline bool IsValidDib(const BITMAPINFOHEADER* dib, std::uint64_t size, int bits) {
    if (dib == nullptr || size < sizeof(BITMAPINFOHEADER)) return false;
    if (dib->biSize != sizeof(BITMAPINFOHEADER) || dib->biWidth < 1 || dib->biHeight < 1 ||
        dib->biBitCount != bits || dib->biCompression != BI_RGB)
        return false;
    const std::uint64_t colours = ColourCount(*dib);
    if (colours > (bits <= 8 ? (std::uint64_t{1} << bits) : 256)) return false;
    const std::uint64_t rows = platform::DibRowBytes(static_cast<std::uint64_t>(bits), dib->biWidth) *
                               static_cast<std::uint64_t>(dib->biHeight);
    return sizeof(BITMAPINFOHEADER) + 4 * colours + rows <= size;
}

inline void FreeDib(BITMAPINFOHEADER* dib) { delete[] reinterpret_cast<BYTE*>(dib); }

struct DibDeleter {
    void operator()(BITMAPINFOHEADER* dib) const { FreeDib(dib); }
};
using DibPtr = std::unique_ptr<BITMAPINFOHEADER, DibDeleter>;

using StreamPtr = std::unique_ptr<IWyStorageStream>;

}  // namespace picbox_detail
