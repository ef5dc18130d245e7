#pragma once
// The general in-memory picture: a device-independent bitmap for the colours
// plus a DIB of one byte per pixel for the mask (0 opaque ... 255 fully
// transparent), each reached through a table of row pointers.
//
// A picture either owns one block that holds both row tables and both DIBs
// (made by size, or by copying DIBs), or wraps DIBs made elsewhere.  The
// block, in this order: the data row table, the colour DIB (40-byte header,
// a 256-entry colour table for 8 bits, rows padded to 4 bytes), the mask row
// table (at the next pointer-aligned offset), the mask DIB (header whose
// biBitCount is 0xFFF8, the grey-mask marker, no colour table, rows padded to
// 4 bytes).  Row 0 is the bottom row: the headers carry a positive biHeight.
//
// Memory rules.  The blocks, row tables and DIB blocks are arrays from
// operator new[]: DIBs come from CreateDib (or the DIB library's DibCreate)
// and are released with DeleteDib; row tables from CreateRowPointer are
// released with delete[].  Running out of memory, or a size whose block
// would not fit in 32 bits, throws CMemoryException and leaves the picture
// as it was.
#include <cstdint>

#include "Platform/win32/GdiTypes.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"

class PDibPicture : public BitmapPicture {
public:
    // Flag bits of m_nFlags (beside Picture's).
    enum : uint32_t {
        kNoColourData = 0x0001,    // mask only
        kNoMask = 0x0002,          // colours only
        kColour24 = 0x0004,        // colour data of 24 bits per pixel
        kCallerMaskRows = 0x0100,  // the mask row table is the caller's (never freed)
        kCallerDataRows = 0x0200,  // the data row table is the caller's (never freed)
        kOwnsHeaders = 0x0800,     // the picture frees both wrapped DIBs
        kKeptBaseBit = 0x2000,     // kept by every re-initialisation
    };

    // The biBitCount of a grey mask DIB (-8 as 16 bits): counts as 8 bits and
    // has no colour table.
    static constexpr WORD kMaskBitCount = 0xFFF8;

    // Reinit by size with keepBuffer 0.
    PDibPicture(int bits, int width, int height, int withPicture, int withMask);
    // Reinit over DIBs.
    PDibPicture(int bits, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy, unsigned char** rows,
                unsigned char** maskRows, bool own);
    ~PDibPicture() override;

    PDibPicture* GetPDibPicture() override { return this; }

    // ---- Virtual operations added here, in slot order ----

    // (Re)builds the single block for a picture of `bits` (8, 16, 24 or 32)
    // per pixel, with a colour part and/or a mask part.  A negative width or
    // height makes the picture 10 x 10.  The block is kept when the new one
    // fits into it, unless (keepBuffer 0) it is more than half again as large
    // plus 5000 bytes.  Without keepBuffer every mask byte starts at 255.
    // Hotspot (0, 0), original size = size; the version changes.  Another
    // depth with a colour part throws CNotSupportedException.
    virtual void Reinit(int bits, int width, int height, int withPicture, int withMask, int keepBuffer);
    // With `copy`: a block of the size of `picture` (else `mask`), at least
    // 1 x 1, into which the colour table and pixels of `picture` and the
    // pixels of `mask` are copied (bottom-up, as much as both sides hold).
    // Without: wraps the DIBs.  Given row tables stay the caller's; missing
    // ones are built over the DIBs.  `own` makes the picture free both DIBs.
    virtual void Reinit(int bits, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy, unsigned char** rows,
                        unsigned char** maskRows, bool own);

    unsigned char** GetDataRowTable() const { return m_ppDataRows; }
    unsigned char** GetMaskRowTable() const { return m_ppMaskRows; }
    // The colour DIB (null for a mask-only picture) and the mask DIB (null
    // without mask).
    BITMAPINFOHEADER* GetPictureHeader() const { return m_pPictureHeader; }
    BITMAPINFOHEADER* GetMaskHeader() const { return m_pMaskHeader; }

    // Crops a 24-bit picture with its own block and both parts to its visible
    // pixels (mask byte below `threshold`) and moves the hotspot with it.
    // With `compact` the rows are moved to the start of each DIB, which then
    // is a true DIB of the new size; without, the row tables point into the
    // old rows.  Other pictures stay as they are.  A picture without a
    // visible pixel becomes 0 x 0.  The version does not change.
    void Shrink(int threshold, bool compact);
    // Adds delta to every mask byte, clamped to 0 ... 255.
    void SetTransparency(int delta);
    // Raises every mask byte below `minimum` to it.
    void ClipTransparency(int minimum);
    // Adds the values to the blue, green and red bytes of every pixel of
    // 24-bit colour data, clamped to 0 ... 255.
    void ChangeBGR(int blue, int green, int red);

    // A zeroed DIB block with the header of ReinitDib and room for the
    // colour table of up to 8 bits.
    static BITMAPINFOHEADER* CreateDib(int bits, int width, int height);
    static void DeleteDib(BITMAPINFOHEADER* dib);
    // Writes a header of `bits` (-8: a grey mask) per pixel, and for 4 and 8
    // bits the 16 standard colours (repeated to 256 entries for 8 bits).
    // Nothing for null.
    static void ReinitDib(BITMAPINFOHEADER* dib, int bits, int width, int height);
    // Points one entry per row at the rows of the DIB, row 0 the bottom row,
    // rows ((|bits| x width + 31) / 32) x 4 bytes apart.  Allocates the table
    // first when *table is null.
    static void CreateRowPointer(short bits, BITMAPINFOHEADER* dib, unsigned char*** table);

protected:
    // Frees all pixel memory the picture owns; both tables, both headers and
    // the block are null afterwards, the capacity 0, the flags unchanged.
    void ReleaseBuffer();
    // Storage of the current size and layout again (contents undefined).
    void ReallocateBuffer();

    uint32_t m_nBufferSize = 0;          // capacity of m_pBuffer in bytes
    unsigned char* m_pBuffer = nullptr;  // the picture's own block, or null
    BITMAPINFOHEADER* m_pPictureHeader = nullptr;
    BITMAPINFOHEADER* m_pMaskHeader = nullptr;

private:
    void CopyDibs(int bits, const BITMAPINFOHEADER* picture, const BITMAPINFOHEADER* mask);
    void WrapDibs(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, unsigned char** rows, unsigned char** maskRows,
                  bool own);
    // Frees what the picture owns, except memory it is about to take over
    // again; the pointers are left for the caller to replace.
    void FreeOwned(const void* keepPicture, const void* keepMask, const void* keepRows, const void* keepMaskRows);
    // Maps every mask byte through the table.
    void MapMask(const unsigned char (&table)[256]);
};
