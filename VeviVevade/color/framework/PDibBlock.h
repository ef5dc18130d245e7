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
//
// The memory of large blocks comes from the work-block pool
// (WorkBlockPool.h) and goes back to it with the block, so that a block made
// at every pull does not fault its pages in anew.  A block is used by one
// filter; its rows may be written by several row-band threads at once, each
// its own rows.
#include <cstddef>
#include <cstdint>
#include <memory>

class PDibBlock {
public:
    // What the rows hold when the block is made.
    enum class Start {
        kCleared,  // every pixel byte 0, every mask byte 255 (no pixel anywhere)
        kUnset,    // anything: for a block its maker overwrites whole
    };

    // Sizes below 1 become 1.
    PDibBlock(int width, int height, bool withPicture, bool withMask, Start start = Start::kCleared);
    ~PDibBlock();
    PDibBlock(const PDibBlock&) = delete;
    PDibBlock& operator=(const PDibBlock&) = delete;

    // All picture bytes 0, all mask bytes 255.
    void Clear();
    // The same for rows first .. last - 1 (memory order) alone; rows of one
    // block may be cleared by several threads at once, each its own.
    void ClearRows(int first, int last);
    // The same outside the width x height pixels from row 0, column 0 (what
    // a computation that writes just those leaves of a larger block).
    void ClearOutside(int width, int height);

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
    std::size_t m_nCapacity = 0;  // of the memory the pool gave
    int m_nWidth = 0;
    int m_nHeight = 0;
    int32_t m_aHeader[4] = {};
    unsigned char** m_ppPixelRows = nullptr;
    unsigned char** m_ppMaskRows = nullptr;
    unsigned char* m_pPictureHeader = nullptr;
    unsigned char* m_pMaskHeader = nullptr;
};

// Where the rows of a result block go besides the block: the rectangle
// (srcX, srcY, width x height) of the block into a caller's rows at (destX,
// destY), a row at a time as soon as it is computed (while it is in the
// cache).  Rows or mask rows may be null.
struct BlockRowCopy {
    int destX, destY, srcX, srcY, width, height;
    unsigned char** rows;
    unsigned char** maskRows;

    // Copies the part of the block's row y that falls in the rectangle.
    void Row(const PDibBlock& block, int y) const;
};
