/*
 * Gives pictures their row-level work: finding the address of a pixel, filling areas, hit testing
 * against the mask, and drawing through kernels that handle one row at a time. Colours and mask
 * live in separate row tables, either of which may be absent, so row addresses can be null and
 * travel on as null. The Clear overloads limit their area and end in Fill, while Blit_ and
 * BlitInv_ differ only in the kernel table they hand to DrawRows. A null target draws nothing
 * here; back buffers override Blit_ to give it a meaning.
 */
#include "VodororDLL/pictures/base/BitmapPicture.h"

#include <algorithm>
#include <cstring>

#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

// Keeps a null row null; adding an offset to it would yield a pointer that passes later null
// tests.
unsigned char* Offset(unsigned char* row, int32_t bytes) { return row ? row + bytes : nullptr; }

}  // namespace

// ---- Row access ------------------------------------------------------------

unsigned char* BitmapPicture::GetMaskRow(int32_t row) const {
    if (row < 0 || row >= m_nYSize || !HasMaskRows()) return nullptr;
    return m_ppMaskRows[row];
}

unsigned char* BitmapPicture::GetDataRow(int32_t row, int32_t column) const {
    if (column < 0 || column >= m_nXSize) return nullptr;
    return Offset(GetDataRow(row), column * BytesPerPixel());
}

unsigned char* BitmapPicture::GetMaskRow(int32_t row, int32_t column) const {
    if (column < 0 || column >= m_nXSize) return nullptr;
    return Offset(GetMaskRow(row), column);
}

// The _Secure getters test only that the row table exists. Row and column are used unchecked, so
// the caller must have limited them to the picture.
unsigned char* BitmapPicture::GetDataRow_Secure_16M(int32_t row, int32_t column) const {
    return HasDataRows() ? Offset(m_ppDataRows[row], column * 3) : nullptr;
}

unsigned char* BitmapPicture::GetDataRow_Secure_256(int32_t row, int32_t column) const {
    return HasDataRows() ? Offset(m_ppDataRows[row], column) : nullptr;
}

unsigned char* BitmapPicture::GetMaskRow_Secure(int32_t row, int32_t column) const {
    return HasMaskRows() ? Offset(m_ppMaskRows[row], column) : nullptr;
}

// ---- Clearing --------------------------------------------------------------

void BitmapPicture::Clear() { Clear(0, 0, 0, 255); }

void BitmapPicture::Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask) {
    // Fill takes inclusive edges, hence the - 1. An empty picture gives right = -1, which Fill
    // rejects, but it is still marked as changed.
    Fill(r, g, b, mask, 0, 0, m_nXSize - 1, m_nYSize - 1);
    SetChanged();
}

void BitmapPicture::Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask,
                          const CRectWithZOrder& rect) {
    // Edges are inclusive on all four sides, and bottom is the smaller row number. In a picture
    // 100 wide, left -5 and right 200 become 0 and 99, so 100 pixels are filled. A rectangle
    // wholly outside ends up reversed and leaves the picture unmarked.
    const int32_t left = std::max<int32_t>(rect.left, 0);
    const int32_t bottom = std::max<int32_t>(rect.bottom, 0);
    const int32_t right = std::min<int32_t>(rect.right, m_nXSize - 1);
    const int32_t top = std::min<int32_t>(rect.top, m_nYSize - 1);
    if (right < left || top < bottom) return;
    Fill(r, g, b, mask, left, bottom, right, top);
    SetChanged();
}

void BitmapPicture::Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask,
                          const CRectWithZOrderList& dirty) {
    // Each single-rectangle Clear calls SetChanged. The version read here is put back at the end,
    // so clearing a dirty list does not count as a change of the picture.
    const int32_t before = GetCurrentVersion();
    for (POSITION pos = dirty.GetHeadPosition(); pos;) {
        const CRectWithZOrder* rect = dirty.GetNext(pos);
        // Only entries at the lowest z-order are cleared; the others keep their pixels.
        if (rect->zOrder == CRectWithZOrder::kLowestZOrder) Clear(r, g, b, mask, *rect);
    }
    VersionLock lock;
    m_nVersion = before;
}

void BitmapPicture::Fill(unsigned char r, unsigned char g, unsigned char b, unsigned char mask, int32_t left,
                         int32_t bottom, int32_t right, int32_t top) {
    if (right < left || top < bottom) return;
    const auto count = static_cast<size_t>(right - left + 1);
    if (HasDataRows()) {
        const int32_t bytes = BytesPerPixel();
        const size_t rowBytes = count * static_cast<size_t>(bytes);
        // One byte value throughout (white, black, grey, an index) is set
        // row by row; other colours are written into the first row, which
        // the others copy.
        const bool oneByte = bytes == 1 || (r == g && g == b);
        // With one byte per pixel, r is the palette index and g and b are ignored. With three, the
        // bytes lie blue, green, red, and left = 2 starts at byte 6.
        unsigned char* first = m_ppDataRows[bottom] + left * bytes;
        if (oneByte) {
            std::memset(first, r, rowBytes);
        } else {
            for (size_t i = 0; i < count; ++i) {
                first[3 * i] = b;
                first[3 * i + 1] = g;
                first[3 * i + 2] = r;
            }
        }
        // Short rows lie a whole bitmap row apart, too far for the processor
        // to see them coming: they are fetched a few rows ahead.
        constexpr int32_t kAhead = 4;
        const bool fetch = rowBytes <= 1024;
        for (int32_t row = bottom + 1; row <= top; ++row) {
            // The row + kAhead test keeps the look-ahead inside the row table.
            if (fetch && row + kAhead <= top) {
                unsigned char* ahead = m_ppDataRows[row + kAhead] + left * bytes;
                // This b is a byte offset and hides the blue parameter within the loop.
                for (size_t b = 0; b < rowBytes; b += 64) __builtin_prefetch(ahead + b, 1);
                // A row need not start on a 64-byte boundary: 100 bytes starting 60 into a block
                // touch three blocks, and steps of 64 reach only the first two.
                __builtin_prefetch(ahead + rowBytes - 1, 1);
            }
            if (oneByte) {
                std::memset(m_ppDataRows[row] + left * bytes, r, rowBytes);
            } else {
                std::memcpy(m_ppDataRows[row] + left * bytes, first, rowBytes);
            }
        }
    }
    if (HasMaskRows()) {
        // The mask holds one byte per pixel at either colour depth, so left and count are not
        // scaled.
        for (int32_t row = bottom; row <= top; ++row) std::memset(m_ppMaskRows[row] + left, mask, count);
    }
}

// ---- Hit test --------------------------------------------------------------

int BitmapPicture::IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const {
    // Without alpha or pixel storage, the rectangle alone decides.
    if (IsNoAlpha() || !IsAllocated()) return IsPointWithinRect(x, y, limit);
    if (!IsPointWithinRect(x, y, limit)) return 0;
    // Until the pixels are loaded, every point inside the rectangle counts as a hit.
    if (!IsLoaded()) return 1;
    int32_t column = x + m_nHotX;
    // Mirroring flips the column after the hot spot is added: in a picture 10 wide, column 2
    // becomes 7.
    if (mirror == 1) column = m_nXSize - 1 - column;
    const int32_t row = y + m_nHotY;
    if (row < 0 || row >= m_nYSize) return 0;
    const unsigned char* pixel = GetMaskRow_Secure(row, column);
    // Mask value 255 is fully transparent; any lower value is a hit. A picture without mask rows
    // gives 0 here.
    return (pixel && *pixel != 255) ? 1 : 0;
}

// ---- Drawing ---------------------------------------------------------------

void BitmapPicture::Lock(HWND) {}

void BitmapPicture::Unlock() {}

void BitmapPicture::BlitOnDC(PAINTSTRUCT*) {}

void BitmapPicture::DrawMyBorder(HWND) {}

void BitmapPicture::CopyToWindow(const CRectWithZOrderList& dirty) {
    // The null target stands for the locked window, so this has an effect only in classes whose
    // Blit_ handles it.
    for (POSITION pos = dirty.GetHeadPosition(); pos != nullptr;) Blit(nullptr, 0, 0, nullptr, *dirty.GetNext(pos));
}

void BitmapPicture::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                          int32_t height, void*) {
    DrawRows(sm_pBlitLineFuncs, target, dstX, dstY, srcX, srcY, width, height);
}

void BitmapPicture::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                             int32_t width, int32_t height, void*) {
    DrawRows(sm_pBlitLineInvFuncs, target, dstX, dstY, srcX, srcY, width, height);
}

BitmapPicture::AlphaTables BitmapPicture::TablesOf(const LiveScreen* screen) {
    AlphaTables tables;
    // The tables are handed over together or not at all, so a kernel never gets an index without
    // its alpha table.
    if (screen && screen->GetAlphaLevelCount() > 0 && screen->GetAlphaIndex() && screen->GetAlphaAlphaTab()) {
        tables.pAlphaIndex = screen->GetAlphaIndex();
        tables.pAlphaAlphaTab = screen->GetAlphaAlphaTab();
        tables.levels = screen->GetAlphaLevelCount();
    }
    return tables;
}

void BitmapPicture::DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX,
                             int32_t srcY, int32_t width, int32_t height) {
    // Only back buffers give a null target a meaning (their window).
    if (!target) return;
    // The flags of both pictures choose the kernel; an empty table entry means that the
    // combination draws nothing.
    const BlitLineFunc op = table[BlitLineIndex(target->m_nFlags, m_nFlags)];
    if (!op) return;
    // The pixel size comes from the source: a target with colours of another
    // depth would be written past its rows.
    if (!(target->m_nFlags & kMaskOnly) && ((target->m_nFlags ^ m_nFlags) & kTrueColour)) return;
    const AlphaTables tables = TablesOf(m_pScreen);
    const bool trueColour = (m_nFlags & kTrueColour) != 0;
    const auto colourAt = [trueColour](const BitmapPicture* picture, int32_t row, int32_t column) {
        return trueColour ? picture->GetDataRow_Secure_16M(row, column) : picture->GetDataRow_Secure_256(row, column);
    };
    // Nothing is clipped here: both blocks must already lie inside their pictures. A missing
    // colour or mask table reaches the kernel as a null pointer.
    for (int32_t i = 0; i < height; ++i) {
        op(colourAt(target, dstY + i, dstX), target->GetMaskRow_Secure(dstY + i, dstX), colourAt(this, srcY + i, srcX),
           GetMaskRow_Secure(srcY + i, srcX), width, tables);
    }
}
