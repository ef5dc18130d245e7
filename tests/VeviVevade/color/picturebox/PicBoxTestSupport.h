/*
 * Builds DIBs and picture streams from scratch and moves them in and out of a storage, so that the
 * tests can compare whole byte strings. MakeDib draws a DIB, ZlibPart packs DIBs with a hotspot,
 * WriteStream stores the result, and Load fetches it through the box with owned outputs. The size
 * helpers trust the header's biClrUsed and biSizeImage, which therefore have to be filled in.
 */
#pragma once
// What the picture-box tests share: DIBs they draw, owners for DIBs and
// storages, and hand-built picture streams.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/win32/GdiTypes.h"
#include "VeviVevade/color/storage/IWyStorage.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "VeviVevade/color/picturebox/WyPicBoxDetail.h"
#include "tests/VeviVevade/support/StorageOwners.h"

namespace picboxtest {

using picbox_detail::DibPtr;

using filtertest::StoragePtr;
using filtertest::StreamPtr;

// Rows are padded to a multiple of 4 bytes: 22 pixels at 24 bits are 528 bits, which round up to
// 17 words or 68 bytes.
inline std::size_t Stride(int width, int bits) { return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4; }

// A packed bottom-up DIB with a pattern in its pixels: 24 bits without
// colours, 8 bits with 256 grey entries.
inline DibPtr MakeDib(int width, int height, int bits, unsigned seed = 1) {
    // Any depth other than 8 gets no colour table, including the 4-bit DIB that a test uses as an
    // invalid mask.
    const std::size_t colours = bits == 8 ? 256 : 0;
    const std::size_t image = Stride(width, bits) * static_cast<std::size_t>(height);
    const std::size_t size = sizeof(BITMAPINFOHEADER) + 4 * colours + image;
    // The parentheses zero the block, so the header fields not set below and the fourth byte of
    // each colour entry have fixed values when bytes are compared.
    auto* block = new BYTE[size]();
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(image);
    header->biClrUsed = static_cast<DWORD>(colours);
    BYTE* table = block + sizeof(BITMAPINFOHEADER);
    for (std::size_t i = 0; i < colours; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<BYTE>(i);
    BYTE* pixels = table + 4 * colours;
    // The pattern also fills the padding at the end of each row, so a byte comparison expects the
    // padding to be kept as well. The i / 97 term shifts the pattern so that it does not simply
    // repeat every 256 bytes.
    for (std::size_t i = 0; i < image; ++i) pixels[i] = static_cast<BYTE>((i * 7 + seed * 13 + i / 97) & 0xFF);
    return DibPtr(header);
}

inline std::size_t DibSize(const BITMAPINFOHEADER* dib) {
    // An 8-bit DIB of 22 by 13 gives 40 + 1024 + 24 * 13 = 1376. A header with biSizeImage 0 would
    // count as having no pixels.
    return sizeof(BITMAPINFOHEADER) + 4 * dib->biClrUsed + dib->biSizeImage;
}
inline std::string DibBytes(const BITMAPINFOHEADER* dib) {
    return std::string(reinterpret_cast<const char*>(dib), DibSize(dib));
}

// Appends the value in the machine's byte order, which on a little-endian platform turns 1 into 01
// 00 00 00.
inline void Put32(std::string& bytes, std::int32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }

// zlib's compress of the bytes (zlib format, default level).
inline std::string Deflate(const std::string& bytes) {
    // compressBound gives the worst case for the buffer; compress then replaces size with the true
    // length, to which the string is cut.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

// The zlib part: hotspot, then the size-prefixed DIBs given (a size of -1
// keeps the DIB's own).
inline std::string ZlibPart(int x, int y, const std::vector<std::pair<const BITMAPINFOHEADER*, std::int64_t>>& dibs) {
    std::string plain;
    Put32(plain, x);
    Put32(plain, y);
    for (const auto& [dib, size] : dibs) {
        // A size of 0 or more is written as it stands while the whole DIB still follows, which is
        // how the tests forge a prefix. With no DIBs the part is just the 8 hotspot bytes.
        Put32(plain, static_cast<std::int32_t>(size < 0 ? static_cast<std::int64_t>(DibSize(dib)) : size));
        plain += DibBytes(dib);
    }
    return Deflate(plain);
}

inline bool WriteStream(IWyStorage& storage, const char* name, const std::string& bytes) {
    StreamPtr stream(storage.CreateStream(name, 11));
    // A short write counts as a failure, like a stream that could not be created. The stream is
    // released on return, before the box opens it.
    return stream && stream->stWrite(bytes.data(), static_cast<DWORD>(bytes.size())) == bytes.size();
}

inline std::string ReadStream(IWyStorage& storage, const char* name) {
    StreamPtr stream(storage.OpenStream(name, 1));
    if (!stream) return {};
    std::string bytes(stream->stLength(), '\0');
    bytes.resize(stream->stRead(bytes.data(), static_cast<DWORD>(bytes.size())));
    return bytes;
}

// What GetPic handed out, owned.
struct Loaded {
    DibPtr picture;
    DibPtr mask;
    int x = 0;
    int y = 0;
};
inline Loaded Load(wyPicBox& box, const char* name, int width = -1, int height = -1) {
    BITMAPINFOHEADER* picture = nullptr;
    BITMAPINFOHEADER* mask = nullptr;
    Loaded loaded;
    // The outputs start as null and the hotspot as 0, so a load that sets nothing yields an empty
    // Loaded.
    box.GetPic(name, nullptr, &picture, &mask, width, height, &loaded.x, &loaded.y);
    loaded.picture.reset(picture);
    loaded.mask.reset(mask);
    return loaded;
}

}  // namespace picboxtest
