#pragma once
// A bitmap picture over rows of its own, for tests.  Every row is followed by
// a few padding bytes holding a guard value, so that a write past a row's
// pixels shows up in PaddingIntact.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "VodororDLL/pictures/base/BitmapPicture.h"

namespace doubles {

class MemoryBitmap : public BitmapPicture {
public:
    static constexpr int kPadding = 4;
    static constexpr unsigned char kGuard = 0xEE;

    // Colour rows unless the flags say mask only, mask rows unless they say
    // no alpha; colours start at 0, masks at 255.
    MemoryBitmap(int32_t width, int32_t height, uint32_t flags)
        : MemoryBitmap(width, height, flags, !(flags & kMaskOnly), !(flags & kNoAlpha)) {}

    MemoryBitmap(int32_t width, int32_t height, uint32_t flags, bool withColours, bool withMask) {
        m_nXSize = width;
        m_nYSize = height;
        m_nFlags = flags;
        const int32_t bytes = (flags & kTrueColour) ? 3 : 1;
        if (withColours) MakeRows(dataBytes_, dataRows_, width * bytes, 0);
        if (withMask) MakeRows(maskBytes_, maskRows_, width, 255);
        m_ppDataRows = dataRows_.empty() ? nullptr : dataRows_.data();
        m_ppMaskRows = maskRows_.empty() ? nullptr : maskRows_.data();
    }

    unsigned char** DataRows() { return m_ppDataRows; }
    unsigned char** MaskRows() { return m_ppMaskRows; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }

    // The colour bytes (or mask bytes) of one row.
    std::vector<unsigned char> ColourRow(int32_t row) const { return RowBytes(m_ppDataRows, row, ColourBytes()); }
    std::vector<unsigned char> MaskRow(int32_t row) const { return RowBytes(m_ppMaskRows, row, m_nXSize); }
    void SetColourRow(int32_t row, const std::vector<unsigned char>& bytes) { SetRow(m_ppDataRows, row, bytes); }
    void SetMaskRow(int32_t row, const std::vector<unsigned char>& bytes) { SetRow(m_ppMaskRows, row, bytes); }

    bool PaddingIntact() const {
        return Guarded(dataRows_, ColourBytes()) && Guarded(maskRows_, m_nXSize);
    }

private:
    int32_t ColourBytes() const { return m_nXSize * ((m_nFlags & kTrueColour) ? 3 : 1); }

    void MakeRows(std::vector<unsigned char>& bytes, std::vector<unsigned char*>& rows, int32_t rowBytes,
                  unsigned char fill) {
        const int32_t stride = rowBytes + kPadding;
        bytes.assign(static_cast<size_t>(stride) * static_cast<size_t>(m_nYSize), kGuard);
        for (int32_t row = 0; row < m_nYSize; ++row) {
            unsigned char* start = bytes.data() + static_cast<size_t>(row) * static_cast<size_t>(stride);
            std::fill(start, start + rowBytes, fill);
            rows.push_back(start);
        }
    }

    static std::vector<unsigned char> RowBytes(unsigned char* const* rows, int32_t row, int32_t count) {
        if (!rows) return {};
        return std::vector<unsigned char>(rows[row], rows[row] + count);
    }

    static void SetRow(unsigned char* const* rows, int32_t row, const std::vector<unsigned char>& bytes) {
        std::copy(bytes.begin(), bytes.end(), rows[row]);
    }

    static bool Guarded(const std::vector<unsigned char*>& rows, int32_t rowBytes) {
        for (unsigned char* row : rows) {
            for (int i = 0; i < kPadding; ++i) {
                if (row[rowBytes + i] != kGuard) return false;
            }
        }
        return true;
    }

    std::vector<unsigned char> dataBytes_;
    std::vector<unsigned char> maskBytes_;
    std::vector<unsigned char*> dataRows_;
    std::vector<unsigned char*> maskRows_;
};

}  // namespace doubles
