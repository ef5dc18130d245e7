/*
 * Builds one packed allocation that holds a picture bitmap, a mask bitmap or both, and copies
 * finished rows out of it. The constructor sizes the block, takes its memory from the pool, writes
 * the size fields and headers, and points the row tables into that same memory; the destructor
 * hands it back with the capacity the pool reported. The clearing methods bring back the empty
 * state over different areas. BlockRowCopy reads through the row tables, so the block must still
 * exist when it runs.
 */
#include "VeviVevade/color/framework/PDibBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "VeviVevade/color/framework/WorkBlockPool.h"

namespace {

// Stores the low byte first whatever the host's byte order, and needs no alignment: 40 becomes the
// bytes 28 00 00 00.
void PutInt(unsigned char* at, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
    at[2] = static_cast<unsigned char>(v >> 16);
    at[3] = static_cast<unsigned char>(v >> 24);
}

constexpr std::size_t kHeaderSize = 40;

// The 40-byte bitmap information header.
void PutBitmapHeader(unsigned char* at, int width, int height, int bitCount, std::size_t imageSize) {
    std::memset(at, 0, kHeaderSize);
    PutInt(at, 40);
    PutInt(at + 4, width);
    PutInt(at + 8, height);
    at[12] = 1;  // planes (16 bits)
    // A bit count of -8 comes out as the bytes F8 and FF.
    at[14] = static_cast<unsigned char>(bitCount & 0xFF);
    at[15] = static_cast<unsigned char>((bitCount >> 8) & 0xFF);
    PutInt(at + 16, 0);  // compression
    PutInt(at + 20, static_cast<int32_t>(imageSize));
}

}  // namespace

PDibBlock::PDibBlock(int width, int height, bool withPicture, bool withMask, Start start) {
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    const std::size_t pictureStride = static_cast<std::size_t>(Stride(width, 3));
    const std::size_t maskStride = static_cast<std::size_t>(Stride(width, 1));
    const std::size_t pictureImage = pictureStride * static_cast<std::size_t>(height);
    const std::size_t maskImage = maskStride * static_cast<std::size_t>(height);
    const std::size_t pictureBitmap = withPicture ? kHeaderSize + pictureImage : 0;
    const std::size_t maskBitmap = withMask ? kHeaderSize + maskImage : 0;
    // For 5 x 2 pixels with both bitmaps the strides are 16 and 8, so the picture takes 40 + 32 =
    // 72 bytes, the mask 40 + 16 = 56, and the total is 32 + 72 + 4 + 56 = 164.
    m_nPackedSize = 32 + pictureBitmap + 4 + maskBitmap;

    m_pPacked = workblocks::Take(m_nPackedSize, m_nCapacity);
    std::memset(m_pPacked, 0, 32);
    PutInt(m_pPacked, 0);
    PutInt(m_pPacked + 4, static_cast<int32_t>(m_nPackedSize));
    PutInt(m_pPacked + 20, width);
    PutInt(m_pPacked + 24, width);
    PutInt(m_pPacked + 28, static_cast<int32_t>(pictureBitmap));
    m_aHeader[0] = 0;
    m_aHeader[1] = static_cast<int32_t>(m_nPackedSize);

    unsigned char* at = m_pPacked + 32;
    // A constructor that throws gets no destructor call, so a failed row table allocation has to
    // give the memory back here. The mask table is the last allocation, so the handler has just
    // the pixel table to free, which is still null if that one failed.
    try {
        if (withPicture) {
            m_pPictureHeader = at;
            PutBitmapHeader(at, width, height, 24, pictureImage);
            // Set for a picture alone: a block with just a mask keeps 0 x 0, so ClearRows and
            // ClearOutside find nothing to do in it, while Clear goes by the headers.
            m_nWidth = width;
            m_nHeight = height;
            m_ppPixelRows = new unsigned char*[static_cast<std::size_t>(height)];
            for (int y = 0; y < height; ++y) m_ppPixelRows[y] = at + kHeaderSize + pictureStride * y;
            if (start == Start::kCleared) std::memset(at + kHeaderSize, 0, pictureImage);
            at += pictureBitmap;
        }
        PutInt(at, static_cast<int32_t>(maskBitmap));
        at += 4;
        if (withMask) {
            m_pMaskHeader = at;
            PutBitmapHeader(at, width, height, -8, maskImage);
            m_ppMaskRows = new unsigned char*[static_cast<std::size_t>(height)];
            for (int y = 0; y < height; ++y) m_ppMaskRows[y] = at + kHeaderSize + maskStride * y;
            if (start == Start::kCleared) std::memset(at + kHeaderSize, 255, maskImage);
        }
    } catch (...) {
        delete[] m_ppPixelRows;
        workblocks::Give(m_pPacked, m_nCapacity);
        throw;
    }
}

PDibBlock::~PDibBlock() {
    delete[] m_ppMaskRows;
    delete[] m_ppPixelRows;
    workblocks::Give(m_pPacked, m_nCapacity);
}

void PDibBlock::ClearRows(int first, int last) {
    first = std::clamp(first, 0, m_nHeight);
    // A range given backwards becomes empty, since last is raised to first.
    last = std::clamp(last, first, m_nHeight);
    if (first == last) return;
    // The rows of each bitmap lie one after the other.
    if (m_ppPixelRows != nullptr) {
        std::memset(m_ppPixelRows[first], 0,
                    static_cast<std::size_t>(Stride(m_nWidth, 3)) * static_cast<std::size_t>(last - first));
    }
    if (m_ppMaskRows != nullptr) {
        std::memset(m_ppMaskRows[first], 255,
                    static_cast<std::size_t>(Stride(m_nWidth, 1)) * static_cast<std::size_t>(last - first));
    }
}

void PDibBlock::ClearOutside(int width, int height) {
    width = std::clamp(width, 0, m_nWidth);
    height = std::clamp(height, 0, m_nHeight);
    for (int y = 0; y < m_nHeight; ++y) {
        // In a 10 x 4 block, ClearOutside(6, 3) clears columns 6 to 9 of rows 0 to 2 and the whole
        // of row 3. Padding bytes are not touched.
        const int from = y < height ? width : 0;
        if (from >= m_nWidth) continue;
        if (m_ppPixelRows != nullptr) {
            std::memset(m_ppPixelRows[y] + 3 * static_cast<std::ptrdiff_t>(from), 0,
                        3 * static_cast<std::size_t>(m_nWidth - from));
        }
        if (m_ppMaskRows != nullptr) {
            std::memset(m_ppMaskRows[y] + from, 255, static_cast<std::size_t>(m_nWidth - from));
        }
    }
}

void PDibBlock::Clear() {
    // Each bitmap's own header gives its size (the width and height fields
    // hold only the picture's).
    auto clear = [](unsigned char* header, int bytesPerPixel, int value) {
        if (header == nullptr) return;
        int32_t width = 0;
        int32_t height = 0;
        std::memcpy(&width, header + 4, 4);
        std::memcpy(&height, header + 8, 4);
        std::memset(header + kHeaderSize, value,
                    static_cast<std::size_t>(Stride(width, bytesPerPixel)) * static_cast<std::size_t>(height));
    };
    clear(m_pPictureHeader, 3, 0);
    clear(m_pMaskHeader, 1, 255);
}

void BlockRowCopy::Row(const PDibBlock& block, int y) const {
    if (y < srcY || y >= srcY + height) return;
    // With srcY 2 and destY 10, block row 5 lands in the caller's row 13. Columns are not clipped,
    // so the rectangle must fit both sides.
    const int to = destY + y - srcY;
    if (rows != nullptr) {
        std::memcpy(rows[to] + 3 * destX, block.PixelRows()[y] + 3 * srcX, 3 * static_cast<std::size_t>(width));
    }
    if (maskRows != nullptr) {
        std::memcpy(maskRows[to] + destX, block.MaskRows()[y] + srcX, static_cast<std::size_t>(width));
    }
}
