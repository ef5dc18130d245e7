/*
 * Builds, wraps, crops and recolours pictures held as a colour DIB and a mask DIB, with row tables
 * giving access to the pixels. Reinit by size computes a layout, obtains one block and places
 * tables and DIBs in it; copying DIBs goes through the same path and then fills the pixels.
 * Wrapping instead points the members at outside DIBs and records in the flags who owns what.
 * FreeOwned relies on m_pBuffer and those flags, so it has to run before they are reset. The pixel
 * operations work through the row tables and the current size, which also suits rows left in place
 * by a crop.
 */
#include "VodororDLL/pictures/dib/PDibPicture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/Dib.h"

namespace {

constexpr uint64_t kHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr uint64_t kTableEntrySize = sizeof(unsigned char*);
constexpr uint64_t kTableAlignment = alignof(unsigned char*);
// Every block size and DIB image size must fit the 32-bit size fields.
constexpr uint64_t kMaxBytes = std::numeric_limits<uint32_t>::max();

// RoundUp(13, 8) is 20 / 8 x 8 = 16; a value that is already a multiple stays.
uint64_t RoundUp(uint64_t value, uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// a x b, or CMemoryException when the product exceeds kMaxBytes.
uint64_t CheckedProduct(uint64_t a, uint64_t b) {
    // Dividing the limit tests the product without computing it, and a = 0 is let through first to
    // avoid a division by zero.
    if (a != 0 && b > kMaxBytes / a) AfxThrowMemoryException();
    return a * b;
}

uint64_t CheckedSize(uint64_t size) {
    if (size > kMaxBytes) AfxThrowMemoryException();
    return size;
}

// The bit count of a DIB header or argument, the mask marker counting as 8.
unsigned Depth(int bits) {
    // The marker arrives as -8 from callers and as 65528 when read from the unsigned biBitCount,
    // so both forms are tested before abs.
    return bits == -8 || bits == PDibPicture::kMaskBitCount ? 8u : static_cast<unsigned>(std::abs(bits));
}

// Bytes of a pixel row; no row for a negative width.
uint64_t Stride(int bits, int64_t width) { return platform::DibRowBytes(Depth(bits), width); }

// The 64-bit parameter lets even the smallest 32-bit height be negated without overflow.
uint64_t Rows(int64_t height) { return static_cast<uint64_t>(height < 0 ? -height : height); }

// Bytes of the colour table a new DIB of `bits` per pixel gets.
uint64_t NewTableBytes(int bits) { return bits >= 1 && bits <= 8 ? uint64_t{4} << bits : 0; }

// The offset of the pixel rows from the header's start.
uint64_t PixelOffset(const BITMAPINFOHEADER* dib) {
    // A grey mask has no colour table, so its pixels follow the header directly.
    if (dib->biBitCount == PDibPicture::kMaskBitCount) return dib->biSize;
    return dib::PixelOffset(dib);
}

unsigned char* Pixels(BITMAPINFOHEADER* dib) { return reinterpret_cast<unsigned char*>(dib) + PixelOffset(dib); }
const unsigned char* Pixels(const BITMAPINFOHEADER* dib) {
    return reinterpret_cast<const unsigned char*>(dib) + PixelOffset(dib);
}

// Points table[i] at row i of the DIB (row 0 the bottom row, also for a
// top-down DIB), rows `stride` bytes apart.
void FillRowTable(unsigned char** table, BITMAPINFOHEADER* dib, uint64_t stride) {
    // The header must already be filled in, since the row count, the direction and the pixel
    // offset are read from it. In a top-down DIB of 3 rows, table[0] points 2 strides in and
    // table[2] at the first stored row.
    const uint64_t rows = Rows(dib->biHeight);
    unsigned char* first = Pixels(dib);
    const bool topDown = dib->biHeight < 0;
    for (uint64_t i = 0; i < rows; ++i) table[i] = first + (topDown ? rows - 1 - i : i) * stride;
}

template <typename T>
T* NewArray(uint64_t count) {
    // Guards the byte count where size_t is narrower than 64 bits.
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) AfxThrowMemoryException();
    // The trailing () zeroes the array; a null result becomes the CMemoryException that callers of
    // this class expect.
    T* array = new (std::nothrow) T[static_cast<std::size_t>(count)]();
    if (array == nullptr) AfxThrowMemoryException();
    return array;
}

// Offsets of the parts of a single block, and its size.
struct BlockLayout {
    uint64_t colourHeader = 0;  // the data row table is at offset 0
    uint64_t maskTable = 0;
    uint64_t maskHeader = 0;
    uint64_t size = 0;
};

// Each part is its row table followed by its DIB, the DIB's end rounded up so
// that the next row table is aligned for pointers.
BlockLayout LayOut(int bits, int width, int height, bool withPicture, bool withMask) {
    // Expects width and height of at least 0. With 8-byte pointers, 10 x 10 at 24 bits plus mask
    // gives an 80-byte table and a 360-byte DIB, so the mask table starts at 440, the mask header
    // at 520, and the size is 680.
    BlockLayout layout;
    const uint64_t tableBytes = CheckedProduct(kTableEntrySize, static_cast<uint64_t>(height));
    uint64_t colourPart = 0;
    if (withPicture) {
        const uint64_t image = CheckedProduct(Stride(bits, width), static_cast<uint64_t>(height));
        const uint64_t colourTable = bits == 8 ? 256 * sizeof(RGBQUAD) : 0;
        layout.colourHeader = tableBytes;
        // The table's length is a multiple of the pointer size, so rounding the DIB alone keeps
        // the next table aligned.
        colourPart = CheckedSize(tableBytes + RoundUp(kHeaderSize + colourTable + image, kTableAlignment));
    }
    layout.size = colourPart;
    if (withMask) {
        const uint64_t image = CheckedProduct(Stride(8, width), static_cast<uint64_t>(height));
        layout.maskTable = colourPart;
        layout.maskHeader = colourPart + tableBytes;
        layout.size = CheckedSize(RoundUp(colourPart + kHeaderSize + image, kTableAlignment) + tableBytes);
    }
    return layout;
}

// Copies the pixel rows of `source` into the rows of `target` (both read
// bottom-up), as many rows and bytes per row as both hold, never reading
// beyond the source's image size.
void CopyPixels(BITMAPINFOHEADER* target, const BITMAPINFOHEADER* source) {
    const uint64_t sourceStride = Stride(source->biBitCount, source->biWidth);
    const uint64_t targetStride = Stride(target->biBitCount, target->biWidth);
    const uint64_t sourceRows = Rows(source->biHeight);
    const uint64_t rows = std::min(sourceRows, Rows(target->biHeight));
    const uint64_t bytes = std::min(sourceStride, targetStride);
    // A biSizeImage of 0 is allowed for uncompressed DIBs, so the size is then worked out from the
    // rows.
    const uint64_t sourceSize = source->biSizeImage != 0 ? uint64_t{source->biSizeImage} : sourceStride * sourceRows;
    const unsigned char* from = Pixels(source);
    unsigned char* to = Pixels(target);
    for (uint64_t row = 0; row < rows; ++row) {
        const uint64_t offset = (source->biHeight < 0 ? sourceRows - 1 - row : row) * sourceStride;
        // The first row that would pass the end of the source stops the copy; the remaining target
        // rows keep their bytes.
        if (offset + bytes > sourceSize) break;
        // Raw bytes are moved, without conversion between depths.
        std::memmove(to + row * targetStride, from + offset, bytes);
    }
}

// Width and height of the DIB that gives a picture its size.
void SizeOf(const BITMAPINFOHEADER* dib, int32_t& width, int32_t& height) {
    // A negative width counts as 0, and the height is capped because the magnitude of the smallest
    // 32-bit value does not fit in int32_t.
    width = dib ? std::max<int32_t>(dib->biWidth, 0) : 0;
    height = dib ? static_cast<int32_t>(std::min<uint64_t>(Rows(dib->biHeight), INT32_MAX)) : 0;
}

}  // namespace

// ---- Construction ------------------------------------------------------------

PDibPicture::PDibPicture(int bits, int width, int height, int withPicture, int withMask) {
    PDibPicture::Reinit(bits, width, height, withPicture, withMask, 0);
}

PDibPicture::PDibPicture(int bits, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy, unsigned char** rows,
                         unsigned char** maskRows, bool own) {
    PDibPicture::Reinit(bits, picture, mask, copy, rows, maskRows, own);
}

PDibPicture::~PDibPicture() {
    if (m_pName != nullptr) QVDebugMonitor("PDibPicture", "Deleting %s", GetName());
    FreeOwned(nullptr, nullptr, nullptr, nullptr);
}

// ---- Re-initialisation ---------------------------------------------------------

void PDibPicture::Reinit(int bits, int width, int height, int withPicture, int withMask, int keepBuffer) {
    if (width < 0 || height < 0) width = height = 10;
    if (withPicture && bits != 8 && bits != 16 && bits != 24 && bits != 32) throw CNotSupportedException();

    // Everything that can fail happens before the picture changes.
    const BlockLayout layout = LayOut(bits, width, height, withPicture != 0, withMask != 0);
    // LayOut has already rejected sizes above 32 bits, so the cast loses nothing.
    const auto size = static_cast<uint32_t>(layout.size);
    // A new size of 8000 allows a capacity up to 17000, so a block of 20000 is replaced while one
    // of 16000 is kept. The 64-bit product keeps the calculation from wrapping.
    const bool reallocate = size > m_nBufferSize || (!keepBuffer && m_nBufferSize > uint64_t{size} * 3 / 2 + 5000);
    std::unique_ptr<unsigned char[]> fresh(reallocate ? NewArray<unsigned char>(size) : nullptr);

    // Only wrapped DIBs and separate tables are released here. With a block present, FreeOwned
    // would delete it even when it is about to be reused.
    if (m_pBuffer == nullptr) FreeOwned(nullptr, nullptr, nullptr, nullptr);
    if (reallocate) {
        delete[] m_pBuffer;
        m_pBuffer = fresh.release();
        m_nBufferSize = size;
    }

    // The ownership bits go as well: tables and headers now lie inside the block and must not be
    // freed one by one.
    m_nFlags &= kKeptBaseBit;
    m_ppDataRows = nullptr;
    m_ppMaskRows = nullptr;
    m_pPictureHeader = nullptr;
    m_pMaskHeader = nullptr;
    if (withPicture) {
        m_ppDataRows = reinterpret_cast<unsigned char**>(m_pBuffer);
        m_pPictureHeader = reinterpret_cast<BITMAPINFOHEADER*>(m_pBuffer + layout.colourHeader);
        // The header comes before the row table, because FillRowTable reads height and pixel
        // offset from it.
        ReinitDib(m_pPictureHeader, bits, width, height);
        FillRowTable(m_ppDataRows, m_pPictureHeader, Stride(bits, width));
    } else {
        m_nFlags |= kNoColourData;
    }
    if (withMask) {
        m_ppMaskRows = reinterpret_cast<unsigned char**>(m_pBuffer + layout.maskTable);
        m_pMaskHeader = reinterpret_cast<BITMAPINFOHEADER*>(m_pBuffer + layout.maskHeader);
        ReinitDib(m_pMaskHeader, -8, width, height);
        // With keepBuffer the fill is skipped, so the caller has to set the mask bytes.
        if (!keepBuffer) std::memset(Pixels(m_pMaskHeader), 255, m_pMaskHeader->biSizeImage);
        FillRowTable(m_ppMaskRows, m_pMaskHeader, Stride(8, width));
    } else {
        m_nFlags |= kNoMask;
    }

    m_nXSize = width;
    m_nYSize = height;
    m_nHotX = 0;
    m_nHotY = 0;
    m_nOrigXSize = width;
    m_nOrigYSize = height;
    // The flag follows `bits` alone, so a mask-only picture made with 24 carries it too;
    // ReallocateBuffer takes the depth from it.
    if (bits == 24) m_nFlags |= kColour24;
    SetChanged();
}

void PDibPicture::Reinit(int bits, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy, unsigned char** rows,
                         unsigned char** maskRows, bool own) {
    // The row tables and `own` matter only when wrapping; a copy lives entirely in the picture's
    // block.
    if (copy) {
        CopyDibs(bits, picture, mask);
    } else {
        WrapDibs(picture, mask, rows, maskRows, own);
    }
    // Both paths end with the part flags set from the arguments, since WrapDibs leaves them
    // cleared.
    m_nFlags &= ~(kNoColourData | kNoMask);
    if (picture == nullptr) m_nFlags |= kNoColourData;
    if (mask == nullptr) m_nFlags |= kNoMask;
    if (bits == 24) m_nFlags |= kColour24;
}

void PDibPicture::CopyDibs(int bits, const BITMAPINFOHEADER* picture, const BITMAPINFOHEADER* mask) {
    int32_t width = 0;
    int32_t height = 0;
    SizeOf(picture ? picture : mask, width, height);
    // The new DIBs have a positive height, so a top-down source ends up stored bottom-up.
    PDibPicture::Reinit(bits, std::max(width, 1), std::max(height, 1), picture != nullptr, mask != nullptr, 0);

    if (picture != nullptr) {
        // The header stays as made for this block; the colour table entries
        // the source has (up to the 256 of an 8-bit block) replace the
        // standard colours.
        if (m_pPictureHeader->biClrUsed != 0 && dib::BitCount(picture) <= 8 && picture->biCompression != BI_BITFIELDS) {
            // The smaller count bounds the copy: a source with 16 colours replaces entries 0 to 15
            // and leaves the others standard.
            const DWORD entries = std::min(dib::ColorCount(picture), m_pPictureHeader->biClrUsed);
            std::memmove(dib::Colors(m_pPictureHeader), dib::Colors(picture), entries * sizeof(RGBQUAD));
        }
        CopyPixels(m_pPictureHeader, picture);
    }
    if (mask != nullptr) CopyPixels(m_pMaskHeader, mask);
}

void PDibPicture::WrapDibs(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, unsigned char** rows,
                           unsigned char** maskRows, bool own) {
    // Tables to build are made before anything is given up.
    std::unique_ptr<unsigned char*[]> dataTable;
    // The smart pointers free the first table if making the second one throws.
    std::unique_ptr<unsigned char*[]> maskTable;
    if (picture != nullptr && rows == nullptr) {
        unsigned char** table = nullptr;
        // The cast to short turns a mask marker of 0xFFF8 into -8, which Depth treats as 8 bits.
        CreateRowPointer(static_cast<short>(picture->biBitCount), picture, &table);
        dataTable.reset(table);
    }
    if (mask != nullptr && maskRows == nullptr) {
        unsigned char** table = nullptr;
        CreateRowPointer(static_cast<short>(mask->biBitCount), mask, &table);
        maskTable.reset(table);
    }

    // The arguments are passed as memory to keep, so wrapping a DIB or table the picture already
    // holds does not free it. The call must precede the flag reset below, because the old flags
    // tell what is owned.
    FreeOwned(picture, mask, rows, maskRows);  // also the block, if there is one

    m_nFlags &= kKeptBaseBit;
    m_pPictureHeader = picture;
    m_pMaskHeader = mask;
    m_ppDataRows = nullptr;
    m_ppMaskRows = nullptr;
    if (picture != nullptr) {
        // A table built here passes to the picture and is later deleted by it; a given one is
        // marked so that FreeOwned leaves it alone.
        m_ppDataRows = rows ? rows : dataTable.release();
        if (rows) m_nFlags |= kCallerDataRows;
    }
    if (mask != nullptr) {
        m_ppMaskRows = maskRows ? maskRows : maskTable.release();
        if (maskRows) m_nFlags |= kCallerMaskRows;
    }
    if (own) m_nFlags |= kOwnsHeaders;

    SizeOf(picture ? picture : mask, m_nXSize, m_nYSize);
    m_nHotX = 0;
    m_nHotY = 0;
    m_nOrigXSize = m_nXSize;
    m_nOrigYSize = m_nYSize;
    SetChanged();
}

// ---- Memory ---------------------------------------------------------------------

void PDibPicture::FreeOwned(const void* keepPicture, const void* keepMask, const void* keepRows,
                            const void* keepMaskRows) {
    if (m_pBuffer != nullptr) {
        // Tables and headers live inside the block.
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
        m_nBufferSize = 0;
        return;
    }
    // Separate tables are the picture's own unless flagged as the caller's or about to be taken
    // over again.
    if (!(m_nFlags & kCallerDataRows) && m_ppDataRows != keepRows) delete[] m_ppDataRows;
    if (!(m_nFlags & kCallerMaskRows) && m_ppMaskRows != keepMaskRows) delete[] m_ppMaskRows;
    if (m_nFlags & kOwnsHeaders) {
        // Each header is compared with both kept DIBs, since a DIB may change from colour to mask
        // or the reverse.
        if (m_pPictureHeader != keepPicture && m_pPictureHeader != keepMask) DeleteDib(m_pPictureHeader);
        if (m_pMaskHeader != keepPicture && m_pMaskHeader != keepMask) DeleteDib(m_pMaskHeader);
    }
}

void PDibPicture::ReleaseBuffer() {
    FreeOwned(nullptr, nullptr, nullptr, nullptr);
    m_pBuffer = nullptr;
    m_nBufferSize = 0;
    // Nulling the pointers keeps the destructor or a later Reinit from freeing the same memory
    // again.
    m_ppDataRows = nullptr;
    m_ppMaskRows = nullptr;
    m_pPictureHeader = nullptr;
    m_pMaskHeader = nullptr;
}

void PDibPicture::ReallocateBuffer() {
    // Size and parts are passed by value before Reinit resets the members. Going through it also
    // returns the hotspot to (0, 0) and the mask bytes to 255.
    PDibPicture::Reinit((m_nFlags & kColour24) ? 24 : 8, m_nXSize, m_nYSize, !(m_nFlags & kNoColourData),
                        !(m_nFlags & kNoMask), 0);
}

// ---- Cropping and adjustments ----------------------------------------------------

void PDibPicture::Shrink(int threshold, bool compact) {
    // Requiring the own block means that headers and rows wrapped from elsewhere are not
    // rewritten.
    if (!(m_nFlags & kColour24) || m_pBuffer == nullptr || m_pPictureHeader == nullptr || m_pMaskHeader == nullptr) {
        return;
    }
    const auto visible = [threshold](unsigned char m) { return m < threshold; };
    const auto rowVisible = [&](int32_t row) {
        const unsigned char* mask = m_ppMaskRows[row];
        return std::any_of(mask, mask + m_nXSize, visible);
    };

    int32_t bottomRow = 0;  // the first row, from row 0, with a visible pixel
    while (bottomRow < m_nYSize && !rowVisible(bottomRow)) ++bottomRow;
    // When no row is visible, bottomRow has reached m_nYSize, topRow stays below it and the column
    // search is skipped.
    int32_t topRow = m_nYSize - 1;
    while (topRow > bottomRow && !rowVisible(topRow)) --topRow;

    // These start values are the neutral ones for the min and max below, so rows without a visible
    // pixel do not widen the crop.
    int32_t left = m_nXSize - 1;
    int32_t right = -1;
    for (int32_t row = bottomRow; row <= topRow; ++row) {
        const unsigned char* mask = m_ppMaskRows[row];
        // The search stops at the last column at the latest, which cannot lower `left`; `last`
        // drops to -1 in an invisible row and cannot raise `right`.
        int32_t first = 0;
        while (first < m_nXSize - 1 && !visible(mask[first])) ++first;
        left = std::min(left, first);
        int32_t last = m_nXSize - 1;
        while (last >= 0 && !visible(mask[last])) --last;
        right = std::max(right, last);
    }
    if (right < 0) {
        // Nothing visible: an empty picture, the hotspot left alone.
        left = 0;
        // With left = 0 and right = -1 the width is -1 - 0 + 1 = 0, and the height likewise.
        right = -1;
        bottomRow = 0;
        topRow = -1;
    }

    const int32_t width = right - left + 1;
    const int32_t height = topRow - bottomRow + 1;
    // The hotspot is measured from the bottom-left corner: (10, 8) with left = 4 and bottomRow = 3
    // becomes (6, 5). It may turn negative when it lies outside the crop.
    m_nHotX -= left;
    m_nHotY -= bottomRow;

    const uint64_t stride = Stride(24, width);
    const uint64_t maskStride = Stride(8, width);
    // Rows must be handled in ascending order. A target row starts no later than its source, so no
    // row still to be read is overwritten, and table entry k is replaced only after entry
    // bottomRow + k was read.
    for (int32_t k = 0; k < height; ++k) {
        unsigned char* data = m_ppDataRows[bottomRow + k] + 3 * static_cast<int64_t>(left);
        unsigned char* mask = m_ppMaskRows[bottomRow + k] + left;
        if (compact) {
            unsigned char* dataTarget = Pixels(m_pPictureHeader) + k * stride;
            unsigned char* maskTarget = Pixels(m_pMaskHeader) + k * maskStride;
            // Source and target can overlap within a row, hence memmove; only the pixels are
            // moved, not the row padding.
            std::memmove(dataTarget, data, 3 * static_cast<std::size_t>(width));
            std::memmove(maskTarget, mask, static_cast<std::size_t>(width));
            data = dataTarget;
            mask = maskTarget;
        }
        m_ppDataRows[k] = data;
        m_ppMaskRows[k] = mask;
    }

    m_nXSize = width;
    m_nYSize = height;
    for (BITMAPINFOHEADER* header : {m_pPictureHeader, m_pMaskHeader}) {
        header->biWidth = width;
        header->biHeight = height;
        // Without `compact` the rows stay at their old distance and biSizeImage keeps its old
        // value, so such pixels must be reached through the row tables, not by a stride computed
        // from biWidth.
        if (compact) header->biSizeImage = static_cast<DWORD>(Stride(header->biBitCount, width) * height);
    }
}

void PDibPicture::MapMask(const unsigned char (&table)[256]) {
    if (m_ppMaskRows == nullptr) return;
    // Going row by row through the table skips padding and columns cropped away by Shrink.
    for (int32_t row = 0; row < m_nYSize; ++row) {
        unsigned char* mask = m_ppMaskRows[row];
        for (int32_t x = 0; x < m_nXSize; ++x) mask[x] = table[mask[x]];
    }
}

void PDibPicture::SetTransparency(int delta) {
    // A delta of 255 either way already saturates every value, so clamping changes no result and
    // keeps m + delta from overflowing. With delta 40, a mask byte of 230 becomes 255.
    delta = std::clamp(delta, -255, 255);
    unsigned char table[256];
    for (int m = 0; m < 256; ++m) table[m] = static_cast<unsigned char>(std::clamp(m + delta, 0, 255));
    MapMask(table);
}

void PDibPicture::ClipTransparency(int minimum) {
    unsigned char table[256];
    // With minimum 100, 50 becomes 100 and 180 stays. A minimum above 255 makes every byte 255,
    // and one of 0 or less changes nothing.
    for (int m = 0; m < 256; ++m) table[m] = static_cast<unsigned char>(m < minimum ? std::min(minimum, 255) : m);
    MapMask(table);
}

void PDibPicture::ChangeBGR(int blue, int green, int red) {
    if (!(m_nFlags & kColour24) || m_ppDataRows == nullptr) return;
    unsigned char tables[3][256];
    // The order matches the bytes of a 24-bit pixel, so the channel index serves both the table
    // and the pixel.
    const int deltas[3] = {std::clamp(blue, -255, 255), std::clamp(green, -255, 255), std::clamp(red, -255, 255)};
    for (int channel = 0; channel < 3; ++channel) {
        for (int v = 0; v < 256; ++v) {
            tables[channel][v] = static_cast<unsigned char>(std::clamp(v + deltas[channel], 0, 255));
        }
    }
    // The tables hold the clamped sums, leaving one lookup per byte in this loop.
    for (int32_t row = 0; row < m_nYSize; ++row) {
        unsigned char* pixel = m_ppDataRows[row];
        for (int32_t x = 0; x < m_nXSize; ++x, pixel += 3) {
            for (int channel = 0; channel < 3; ++channel) pixel[channel] = tables[channel][pixel[channel]];
        }
    }
}

// ---- Plain DIBs -------------------------------------------------------------------

BITMAPINFOHEADER* PDibPicture::CreateDib(int bits, int width, int height) {
    // A negative height is accepted here and counted by its magnitude. For 8 bits at 10 x 10 the
    // block takes 40 + 1024 + 120 = 1184 bytes.
    const uint64_t image = CheckedProduct(Stride(bits, width), Rows(height));
    const uint64_t size = CheckedSize(kHeaderSize + NewTableBytes(bits) + image);
    auto* dib = reinterpret_cast<BITMAPINFOHEADER*>(NewArray<BYTE>(size));
    ReinitDib(dib, bits, width, height);
    return dib;
}

void PDibPicture::DeleteDib(BITMAPINFOHEADER* dib) { DibFree(dib); }

void PDibPicture::ReinitDib(BITMAPINFOHEADER* dib, int bits, int width, int height) {
    if (dib != nullptr) dib::InitHeader(dib, bits, width, height);
}

void PDibPicture::CreateRowPointer(short bits, BITMAPINFOHEADER* dib, unsigned char*** table) {
    if (dib == nullptr || table == nullptr) return;
    // A table passed in must have room for one entry per row; one allocated here belongs to the
    // caller, who releases it with delete[].
    if (*table == nullptr) *table = NewArray<unsigned char*>(Rows(dib->biHeight));
    // The row distance comes from `bits`, not from the header, so the two have to agree.
    FillRowTable(*table, dib, Stride(bits, dib->biWidth));
}
