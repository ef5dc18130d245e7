#pragma once
// A picture whose pixels sit in memory as plain rows, reached through row
// tables: one for colours, one for the mask.  It is the drawing target of
// every picture kind and, as a source, the base of the in-memory pictures.
// It owns neither rows nor tables: the derived classes allocate them.
//
// Rows: true colour width x 3 bytes (blue, green, red), 256 colours width
// bytes (palette index), mask width bytes (0 opaque ... 255 transparent).
// Row 0 is the bottom row.  Padding behind a row belongs to the owner.  A
// table whose first entry is null counts as absent.
#include <cstdint>

#include "Platform/win32/WinTypes.h"
#include "VodororDLL/pictures/base/Picture.h"

class LiveScreen;
struct PAINTSTRUCT;

class BitmapPicture : public Picture {
public:
    // The alpha tables of a 256-colour screen as the line operations read
    // them (see LiveScreen); levels 0 means none.
    struct AlphaTables {
        const unsigned char* pAlphaIndex = nullptr;
        const unsigned char* pAlphaAlphaTab = nullptr;
        int levels = 0;
    };
    // The alpha tables of a screen; none (levels 0) without complete tables.
    static AlphaTables TablesOf(const LiveScreen* screen);

    // One row of a block: (target colour, target mask, source colour, source
    // mask, width, alpha tables).  Mirrored operations get the block's
    // rightmost target pixel and write leftwards while reading the source
    // rightwards.  An operation does nothing when a pointer it reads or
    // writes is null.
    using BlitLineOp = void(unsigned char* dst, unsigned char* dstMask, const unsigned char* src,
                            const unsigned char* srcMask, int32_t width, const AlphaTables& tables);
    using BlitLineFunc = BlitLineOp*;

    // Index = (target flags & 3) x 8 + (source flags & 7); null where no
    // operation exists (a mask-only source draws only into mask-only targets).
    static const BlitLineFunc sm_pBlitLineFuncs[32];
    static const BlitLineFunc sm_pBlitLineInvFuncs[32];
    static constexpr int BlitLineIndex(uint32_t targetFlags, uint32_t sourceFlags) {
        return static_cast<int>((targetFlags & 0x0003) * 8 + (sourceFlags & 0x0007));
    }

    BitmapPicture() = default;
    ~BitmapPicture() override = default;

    // The row's start, or null outside 0 ... height - 1 or without a table.
    // Inline: drawing looks up every row it draws.
    unsigned char* GetDataRow(int32_t row) const {
        return row < 0 || row >= m_nYSize || !HasDataRows() ? nullptr : m_ppDataRows[row];
    }
    unsigned char* GetMaskRow(int32_t row) const;
    // The pixel's address, or null also outside 0 ... width - 1.
    unsigned char* GetDataRow(int32_t row, int32_t column) const;
    unsigned char* GetMaskRow(int32_t row, int32_t column) const;

    // The screen whose alpha tables the translucent 256-colour operations
    // use when this picture is drawn; set by whoever drives the picture.
    LiveScreen* GetScreen() const { return m_pScreen; }
    void SetScreen(LiveScreen* screen) { m_pScreen = screen; }

    // Black and fully transparent.
    void Clear() override;
    bool IsAllocated() const override { return true; }
    int IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const override;
    // Columns first ... last of one row, which lie within the picture, set
    // as the dirty-list Clear sets them; the version stays as it was.
    void ClearStretch(unsigned char r, unsigned char g, unsigned char b, unsigned char mask, int32_t row,
                      int32_t first, int32_t last) {
        Fill(r, g, b, mask, first, row, last, row);
    }

    // ---- Virtual operations added here, in slot order ----
    // Lock, Unlock, BlitOnDC and DrawMyBorder do nothing here; back buffers
    // give them meaning.
    virtual void Lock(HWND window);
    virtual void Unlock();
    virtual void BlitOnDC(PAINTSTRUCT* paint);
    // Every pixel: true colour b, g, r; 256 colours index r; mask `mask`.
    virtual void Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask);
    // The part of the rectangle inside the picture; no change when none.
    virtual void Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask,
                       const CRectWithZOrder& rect);
    // Every element of z-order -32768; the version stays as it was, so
    // clearing a frame's dirty areas does not count as a change.
    virtual void Clear(unsigned char r, unsigned char g, unsigned char b, unsigned char mask,
                       const CRectWithZOrderList& dirty);
    virtual void DrawMyBorder(HWND window);
    // Copies every rectangle of the dirty list, whatever its z-order, to the
    // locked window: each as Blit with no target at (0, 0) limited to it.
    // Back buffers copy all of them in one go.
    virtual void CopyToWindow(const CRectWithZOrderList& dirty);

    // ---- Line operations: source depth, source kind, target kind (PM colour
    // and mask, P colour only, M mask only, empty: mask only without alpha);
    // each with its mirrored twin BlitLine_Inv_... ----
    static BlitLineOp BlitLine_256_PM_PM, BlitLine_Inv_256_PM_PM;  // 0
    static BlitLineOp BlitLine_256_P_PM, BlitLine_Inv_256_P_PM;    // 2
    static BlitLineOp BlitLine_16M_PM_PM, BlitLine_Inv_16M_PM_PM;  // 4
    static BlitLineOp BlitLine_16M_P_PM, BlitLine_Inv_16M_P_PM;    // 6
    static BlitLineOp BlitLine_256_PM_M, BlitLine_Inv_256_PM_M;    // 8
    static BlitLineOp BlitLine_256_M_M, BlitLine_Inv_256_M_M;      // 9
    static BlitLineOp BlitLine_256_P_M, BlitLine_Inv_256_P_M;      // 10
    static BlitLineOp BlitLine_256__M, BlitLine_Inv_256__M;        // 11
    static BlitLineOp BlitLine_16M_PM_M, BlitLine_Inv_16M_PM_M;    // 12
    static BlitLineOp BlitLine_16M_M_M, BlitLine_Inv_16M_M_M;      // 13
    static BlitLineOp BlitLine_16M_P_M, BlitLine_Inv_16M_P_M;      // 14
    static BlitLineOp BlitLine_16M__M, BlitLine_Inv_16M__M;        // 15
    static BlitLineOp BlitLine_256_PM_P, BlitLine_Inv_256_PM_P;    // 16
    static BlitLineOp BlitLine_256_P_P, BlitLine_Inv_256_P_P;      // 18
    static BlitLineOp BlitLine_16M_PM_P, BlitLine_Inv_16M_PM_P;    // 20
    static BlitLineOp BlitLine_16M_P_P, BlitLine_Inv_16M_P_P;      // 22

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;

    unsigned char** m_ppDataRows = nullptr;
    unsigned char** m_ppMaskRows = nullptr;
    LiveScreen* m_pScreen = nullptr;

private:
    // Addresses without range checks; null only without a table.
    unsigned char* GetDataRow_Secure_16M(int32_t row, int32_t column) const;
    unsigned char* GetDataRow_Secure_256(int32_t row, int32_t column) const;
    unsigned char* GetMaskRow_Secure(int32_t row, int32_t column) const;

    bool HasDataRows() const { return m_ppDataRows && m_nYSize > 0 && m_ppDataRows[0]; }
    bool HasMaskRows() const { return m_ppMaskRows && m_nYSize > 0 && m_ppMaskRows[0]; }
    int32_t BytesPerPixel() const { return (m_nFlags & kTrueColour) ? 3 : 1; }
    // Fills the inclusive block with the colour and mask; no version change.
    void Fill(unsigned char r, unsigned char g, unsigned char b, unsigned char mask, int32_t left, int32_t bottom,
              int32_t right, int32_t top);
    // Runs a line operation over the rows of a block (the mirrored form gets
    // the block's rightmost target column as dstX).
    void DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX,
                  int32_t srcY, int32_t width, int32_t height);
};
