#pragma once
// PDibBlock: the scratch picture of the filter calculations.  A 24-bit
// bottom-up bitmap and an optional 8-bit mask, packed into one block of
// memory, with a table of row pointers for each so that the block can be
// handed to Blit like any other row array.
//
// The packed block (little-endian 32-bit ints):
//   0, total size, reserved, 0, 0, width, width,
//   picture bitmap size (0 without picture), [40-byte header + rows],
//   mask bitmap size (0 without mask), [40-byte header (bit count -8) + rows]
// Rows are padded to a multiple of 4 bytes.  Total size =
// 32 + picture bitmap size + 4 + mask bitmap size.
#include <cstddef>
#include <cstdint>
#include <memory>

class PDibBlock {
public:
    // Sizes below 1 become 1.  Every pixel byte starts 0, every mask byte 255
    // (no pixel anywhere).
    PDibBlock(int width, int height, bool withPicture, bool withMask);
    ~PDibBlock();
    PDibBlock(const PDibBlock&) = delete;
    PDibBlock& operator=(const PDibBlock&) = delete;

    // All picture bytes 0, all mask bytes 255.
    void Clear();

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // Row i is the i-th row in memory order (row 0 the bottom line); null
    // when the block has no picture (no mask).
    unsigned char** PixelRows() const { return m_ppPixelRows; }
    unsigned char** MaskRows() const { return m_ppMaskRows; }

    // The packed block and its size in bytes.
    const unsigned char* Packed() const { return m_pPacked; }
    std::size_t PackedSize() const { return m_nPackedSize; }
    // Bytes per row of the picture (3 per pixel) and of the mask, padded.
    static int Stride(int width, int bytesPerPixel) { return (width * bytesPerPixel + 3) & ~3; }

private:
    unsigned char* m_pPacked = nullptr;
    std::size_t m_nPackedSize = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int32_t m_aHeader[4] = {};
    unsigned char** m_ppPixelRows = nullptr;
    unsigned char** m_ppMaskRows = nullptr;
    unsigned char* m_pPictureHeader = nullptr;
    unsigned char* m_pMaskHeader = nullptr;
};
