#pragma once
// Packed device-independent bitmaps: a BITMAPINFOHEADER, its colour table (or,
// for BI_BITFIELDS, three DWORD masks red, green, blue) and the pixel rows in
// one block, rows bottom-up as in a BMP file.  A DIB is a pointer to the
// block's header.  Every block this library hands out comes from
// operator new[] and is released with DibFree.
//
// DIBs read from files and resources are checked before they are used: a
// header that does not describe its data, or data that end early, give null,
// and so does one past the picture limit (platform::MaxPicturePixels, a
// setting) or RLE8 data too short to reach the rows declared; the reason of
// those two goes to the debug channel "Dib".
// A loaded DIB has a 40-byte header, BI_RGB or (16 and 32 bits) BI_BITFIELDS,
// rows bottom-up, and filled-in image size and colour count.
#include <cstddef>
#include <cstdint>

#include "Platform/win32/GdiTypes.h"

typedef BITMAPINFOHEADER* PDIB;

// The largest image, in bytes, that the library reads or creates.
inline constexpr std::uint64_t kDibMaxImageBytes = 512u * 1024u * 1024u;

// The size of a BMP file header in front of the packed DIB.
inline constexpr DWORD kDibFileHeaderSize = 14;

extern "C" {

// Loading.  A name that cannot be opened as a file is looked up as a bitmap
// resource of the program.  The resource is validated like a file and the
// result is always a block of its own (resource memory is read-only).
PDIB DibOpenFile(const char* name);
PDIB DibOpenFromModule(const char* name, HINSTANCE instance);
// Reads a DIB (with or without BMP file header) at `offset` of a descriptor.
PDIB DibReadDib(int file, LONG offset);
// Reads the headers and the colour table (or masks) at the descriptor's
// position, and leaves the descriptor at the pixel rows.  The block holds
// the 40-byte header and the table, no pixels; null when they are damaged.
PDIB DibReadBitmapInfo(int file);

// Replaces the colour table: with DIB_PAL_COLORS by the indexes 0, 1, 2...
// (16 bits each), otherwise by the palette's colours (null palette: the
// default palette).  FALSE for a null DIB.
BOOL DibSetUsage(PDIB dib, HPALETTE palette, int usage);

// New DIBs of 1, 4, 8, 16, 24 or 32 bits (BI_RGB, zeroed pixels).  4 and 8
// bits get the 16 standard colours, repeated over 256 entries for 8 bits.
// The block has room for a 256-entry colour table, and `extra` bytes more
// (DibCreate: room for a BMP file header).  Null for a bad size or bit count,
// or when memory runs out.
PDIB DibCreate(int bits, int width, int height);
PDIB DibCreateEx(int bits, int width, int height, int extra);
void DibFree(PDIB dib);

// Maps the pixels of a 4- or 8-bit DIB (an RLE8 one is expanded first) to the
// nearest colours of the palette and makes the palette its colour table.  The
// block is replaced when the new table or the expanded pixels do not fit:
// the answer is the DIB to use from now on (the old block is freed when it
// differs).  Null, with the DIB unchanged, for a null palette, DIBs of
// other depths, a palette of more entries than the pixels can name (16 for
// 4 bits, 256 for 8 bits), damaged RLE8 data, or no memory; null for a null
// DIB.
PDIB DibMapToPalette(PDIB dib, HPALETTE palette);

// Draws the DIB unscaled at (x, y) of the device context (StretchDIBits) and
// answers the rows drawn; 0 for a null DIB.
int DIBPaint(PDIB dib, HDC hdc, int x, int y);

// The size the DIB would have as a BMP file; fills a zero image size and
// colour count into the header.  0 for a null DIB.
DWORD DIBFileSize(PDIB dib);

// Mirrors every row of an 8-bit DIB left to right: 1.  0 for a null DIB or
// another depth (nothing changes).
int Mirror256(PDIB dib);

// Composes `width` x `height` pixels of a 24-bit picture, from its column
// `sourceX` and row 0, with an 8-bit transparency mask (same columns; null:
// opaque) onto the device context at (x, y).  Mask 0 shows the picture, 255
// the background, values between blend the two, unless `keepBackground` is
// set, which keeps the background wherever the mask is not 0.  The area is
// cut to the picture and the mask.  `unused` is not used.
void DIBDrawWithMask(HDC hdc, PDIB picture, PDIB mask, int x, int y, int width, int height,
                     int sourceX, int unused, int keepBackground);

// A new 8-bit grey DIB (256 grey colours) from a 24-bit one: each pixel the
// mean of its three colour bytes.  Null for null or another depth.
PDIB GolorGray(PDIB dib);

// A new 24-bit DIB from a DIB of 1, 4, 8, 16 or 32 bits (BI_RGB 16 bits is
// 5-5-5; BI_BITFIELDS uses the DIB's masks), or a copy of a 24-bit one.
// Fills a zero image size and colour count into the source.  Null for null
// or another depth.
PDIB Make24BitDib(PDIB dib);

// A palette of the DIB's colour table (biClrUsed entries), or of the 256
// entries of the default palette when biClrUsed is 0; null without memory.
HPALETTE MakeDIBPalette(PDIB dib);

// Decodes `length` bytes of RLE8 data into the pixel rows of an 8-bit DIB of
// `width` x `height` pixels (rows padded to 4 bytes, zeroed first).  Codes:
// (n > 0, v) n pixels v; (0, 0) end of row; (0, 1) end of bitmap; (0, 2, dx,
// dy) move right and up; (0, n >= 3) n literal pixels, padded to a word.
// Pixels outside the rows are dropped.  FALSE when a code is cut short by the
// end of the data.
BOOL xlatRle8(const unsigned char* rle, DWORD length, unsigned char* pixels, LONG width, LONG height);

// Expands an RLE8 DIB into a new BI_RGB block and frees the old one; other
// DIBs are answered unchanged.  Null, with the DIB left as it was, when the
// data are damaged or too short to reach its rows, the picture is past the
// picture limit, or memory runs out.
PDIB Uncompress(PDIB dib);

// Path and text helpers.  Both answer the last character before the call (0
// for an empty text).  NeedBackSlash appends a '\' to a non-empty text that
// does not end in one (the buffer must have room); NoBackSlash removes a
// trailing '\'.
int NeedBackSlash(char* path);
int NoBackSlash(char* path);
// Changes the current directory; a drive prefix "X:" is ignored.
BOOL ChangeDir(const char* path);
// Writes today's date in the order and with the separator of the user's
// "Intl" profile ("iDate", "sDate"), with a four-digit year; answers the
// length.  The buffer needs 17 bytes.
int StrCurrDate(char* buffer);

// The texts of FileIoErrorBox; a host may fill them in before the box shows.
extern char szFileIoErrorText[256];
extern char szFileIoErrorCaption[128];
// Shows the file error box (flags | MB_SYSTEMMODAL) and answers its button.
// Empty texts are filled with the defaults first.
int FileIoErrorBox(UINT flags);

void DebugStrOut(const char* text);
int GetPysicalMem();
int GetMemoryInfo();

}  // extern "C"

namespace dib {

// The layout of a DIB block, from its header.

// biBitCount, with the value 0xFFF8 counting as 8.
inline unsigned BitCount(const BITMAPINFOHEADER* h) {
    return h->biBitCount == 0xFFF8 ? 8u : h->biBitCount;
}

// Bytes per pixel row: ((bits * width + 31) / 32) * 4.
inline std::uint64_t RowSize(const BITMAPINFOHEADER* h) {
    return platform::DibRowBytes(BitCount(h), h->biWidth);
}

// The number of rows, whatever the row order.
inline std::uint64_t RowCount(const BITMAPINFOHEADER* h) {
    const std::int64_t height = h->biHeight;
    return static_cast<std::uint64_t>(height < 0 ? -height : height);
}

// Whether rows of `rowSize` bytes, `rows` of them, stay within
// kDibMaxImageBytes (worked out without overflow).
inline bool FitsImageLimit(std::uint64_t rowSize, std::uint64_t rows) {
    return rowSize == 0 || rows <= kDibMaxImageBytes / rowSize;
}

// biSizeImage, or row size x rows when it is 0.
inline std::uint64_t ImageSize(const BITMAPINFOHEADER* h) {
    return h->biSizeImage != 0 ? h->biSizeImage : RowSize(h) * RowCount(h);
}

// biClrUsed, or 2^bits for up to 8 bits when it is 0.
inline DWORD ColorCount(const BITMAPINFOHEADER* h) {
    if (h->biClrUsed != 0) return h->biClrUsed;
    return BitCount(h) <= 8 ? (1u << BitCount(h)) : 0u;
}

// Bytes from the header's start to the pixel rows.
inline std::uint64_t PixelOffset(const BITMAPINFOHEADER* h) {
    return h->biSize + (h->biCompression == BI_BITFIELDS ? 12u : std::uint64_t{ColorCount(h)} * 4);
}

inline RGBQUAD* Colors(BITMAPINFOHEADER* h) {
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(h) + h->biSize);
}
inline const RGBQUAD* Colors(const BITMAPINFOHEADER* h) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(h) + h->biSize);
}

inline BYTE* Pixels(BITMAPINFOHEADER* h) { return reinterpret_cast<BYTE*>(h) + PixelOffset(h); }
inline const BYTE* Pixels(const BITMAPINFOHEADER* h) {
    return reinterpret_cast<const BYTE*>(h) + PixelOffset(h);
}

// Writes a zero image size and colour count as computed.
inline void FillSizes(BITMAPINFOHEADER* h) {
    if (h->biSizeImage == 0) h->biSizeImage = static_cast<DWORD>(ImageSize(h));
    if (h->biClrUsed == 0) h->biClrUsed = ColorCount(h);
}

// A block of `size` zeroed bytes as a DIB (its header still to be written),
// or null when memory runs out.
PDIB Allocate(std::size_t size);

// Releases DIB blocks held in a unique_ptr.
struct Deleter {
    void operator()(PDIB dib) const { DibFree(dib); }
};

// Fills a created DIB's header (40 bytes, one plane, BI_RGB, the image size
// of its rows, no resolution) and gives 4- and 8-bit DIBs the 16 standard
// colours, repeated over the colour table.
void InitHeader(BITMAPINFOHEADER* h, int bits, int width, int height);

}  // namespace dib
