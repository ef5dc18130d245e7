#pragma once
// Small picture kinds that widgets, buttons and pages make in code (none is
// archived): an invisible placeholder, inverting rectangles, a rectangle of
// one colour, a picture repeating another, a bitmap picture shown at another
// size, and a true-colour picture composed of a top, a repeated middle and a
// bottom picture.
//
// An argument -1 to a constructor, Reinit or ParametricResize keeps the
// current value.  Colours are given as red, green, blue and land in
// true-colour rows as blue, green, red.
#include <cstdint>
#include <vector>

#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

class LiveScreen;

// Feeds a bitmap line operation with pixels made on the fly: `fill (first,
// count, colour, mask)` writes `count` pixels (3 or 1 colour bytes each, one
// mask byte each) of the row from pixel `first` on, and the operation draws
// them chunk by chunk.  Mirrored operations get the block's rightmost target
// pixel, as everywhere.  The pixel rules thus stay those of bitmap pictures.
struct GeneratedLine {
    static constexpr int32_t kChunk = 64;

    template <class Fill>
    static void Draw(BitmapPicture::BlitLineFunc op, bool mirrored, int32_t bytes, unsigned char* dst,
                     unsigned char* dstMask, int32_t width, const BitmapPicture::AlphaTables& tables, Fill&& fill) {
        if (!op) return;
        unsigned char colour[kChunk * 3];
        unsigned char mask[kChunk];
        for (int32_t first = 0; first < width; first += kChunk) {
            const int32_t count = width - first < kChunk ? width - first : kChunk;
            fill(first, count, colour, mask);
            const int32_t at = mirrored ? -first : first;
            op(dst ? dst + at * bytes : nullptr, dstMask ? dstMask + at : nullptr, colour, mask, count, tables);
        }
    }
};

// An invisible placeholder: it never registers a dirty rectangle and never
// draws.  While "keep in" is set it claims every point until the primary
// mouse button is up, so a dragged object keeps the pointer.
class EmptyPicture : public Picture {
public:
    EmptyPicture() = default;
    // Also sets the original size to (width, height).
    EmptyPicture(int32_t width, int32_t height, int32_t hotX, int32_t hotY);

    int IsNoAlpha() const override { return 1; }
    int IsMaskOnly() const override { return 1; }
    bool ParametricResize(int32_t width, int32_t height) override;
    void Reinit(int32_t width, int32_t height, int32_t hotX, int32_t hotY);
    void SetKeepIn(bool keepIn) { m_bKeepIn = keepIn; }
    int IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const override;
    void Clear() override {}

protected:
    void Blit_(BitmapPicture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*) override {}
    void BlitInv_(BitmapPicture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*) override {}

    // Cleared by the hit test once the button is up.
    mutable bool m_bKeepIn = false;

private:
    void SetGeometry(int32_t width, int32_t height);
};

// A rectangle that inverts the true-colour pixels beneath it (masks are not
// touched; mask-only and 256-colour targets are left alone).
class InvertPicture : public Picture {
public:
    InvertPicture(int32_t width, int32_t height);
    void Reinit(int32_t width, int32_t height);
    void Clear() override {}

    // ---- Virtual operations added here (they do nothing) ----
    virtual void Lock(HWND) {}
    virtual void Unlock() {}

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;
};

// An inverting or marking rectangle driven by a repeated pattern of codes
// (patternWidth x patternHeight bytes, row 0 first, the caller's): code 1
// inverts the pixel, code 2 marks it (cyan over reddish pixels, else red),
// other codes leave it.  Mirrored drawing inverts wherever the code is not 0.
class InvertPatternPicture : public Picture {
public:
    InvertPatternPicture(int32_t width, int32_t height, int32_t patternWidth, int32_t patternHeight,
                         const unsigned char* pattern);
    // A null pattern keeps the current one.
    void Reinit(int32_t width, int32_t height, int32_t patternWidth, int32_t patternHeight,
                const unsigned char* pattern);
    void Clear() override {}

    // ---- Virtual operations added here (they do nothing) ----
    virtual void Lock(HWND) {}
    virtual void Unlock() {}

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;

    int32_t m_nPatternWidth = 0;
    int32_t m_nPatternHeight = 0;
    const unsigned char* m_pPattern = nullptr;

private:
    void Draw(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
              int32_t height, bool mirrored) const;
};

// A rectangle of one colour and one transparency, true colour or 256
// colours.  It has alpha exactly when its mask is not 0.
class UniPicture : public Picture {
public:
    // (target colour, target mask, the picture, width, tables); the mirrored
    // forms get the rightmost target pixel.
    using BlitLineOp = void(unsigned char* dst, unsigned char* dstMask, const UniPicture& picture, int32_t width,
                            const BitmapPicture::AlphaTables& tables);
    using BlitLineFunc = BlitLineOp*;
    // Index = (target flags & 3) x 4 + ((own flags / 2) & 3): own kind 0 256
    // colours with alpha, 1 256 colours without, 2 true colour with alpha, 3
    // true colour without; target kind 0 colour and mask, 1 mask only, 2
    // colour only, 3 none (entries 12 to 15 empty).
    static const BlitLineFunc sm_pBlitLineFuncs[16];
    static const BlitLineFunc sm_pBlitLineInvFuncs[16];

    // True colour.
    UniPicture(int32_t width, int32_t height, int red, int green, int blue, int mask);
    // 256 colours: the palette index is kept as the first colour byte.
    UniPicture(int32_t width, int32_t height, int index, int mask);

    void Reinit(int32_t width, int32_t height, int red, int green, int blue, int mask);
    void Reinit(int32_t width, int32_t height, int index, int mask);
    bool ParametricResize(int32_t width, int32_t height) override;
    // mask x 2^24 + red x 2^16 + green x 2^8 + blue.
    DWORD GetColor() const;
    // The screen whose alpha tables mix a 256-colour partial mask.
    void SetScreen(LiveScreen* screen) { m_pScreen = screen; }
    LiveScreen* GetScreen() const { return m_pScreen; }
    // The colour bytes (red or index, green, blue) and the mask.
    const unsigned char* GetColourBytes() const { return m_color; }
    void Clear() override {}

    // ---- Virtual operations added here (they do nothing) ----
    virtual void Lock(HWND) {}
    virtual void Unlock() {}

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;

    LiveScreen* m_pScreen = nullptr;
    unsigned char m_color[4] = {0, 0, 0, 0};  // red (or index), green, blue, mask

private:
    // Sets what is not -1 and the flags; true when any argument was given.
    bool Store(int32_t width, int32_t height, const int (&values)[4], bool trueColour);
    void DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t width,
                  int32_t height);
};

// A picture that repeats another (not owned) over its area, the tiles lying
// on a grid of the tile's original size fixed to the picture's lower-left
// pixel and shifted by the tile's hotspot (unless IgnoreHotspot).  It is
// never drawn mirrored.  A tile of original size 0 draws nothing.
class TiledPicture : public Picture {
public:
    enum : uint32_t { kIgnoreHotspot = 0x1000 };

    TiledPicture(Picture* tile, int32_t width, int32_t height);
    // A null tile keeps the current one; answers 1.
    int Reinit(Picture* tile, int32_t width, int32_t height);
    void SetSize(int32_t width, int32_t height);
    bool ParametricResize(int32_t width, int32_t height) override;
    void IgnoreHotspot() { m_nFlags |= kIgnoreHotspot; }
    Picture* GetTile() const { return m_pTile; }

    void Clear() override;
    int IsNoAlpha() const override;
    int IsMaskOnly() const override;
    int IsLoaded() const override;
    eChanged Changed(int32_t& version, DWORD& nextChange) override;

    void Blit(BitmapPicture* target, int32_t x, int32_t y, void* context) override;
    void Blit(BitmapPicture* target, int32_t x, int32_t y, void* context, const CRectWithZOrder& rect) override;
    void Blit(BitmapPicture* target, int32_t x, int32_t y, void* context, short zOrder,
              const CRectWithZOrderList& dirty, const CRect2* clip) override;
    void BlitInv(BitmapPicture*, int32_t, int32_t, void*) override {}
    void BlitInv(BitmapPicture*, int32_t, int32_t, void*, const CRectWithZOrder&) override {}
    void BlitInv(BitmapPicture*, int32_t, int32_t, void*, short, const CRectWithZOrderList&, const CRect2*) override {}

    // ---- Virtual operations added here (no rows: both answer null) ----
    virtual unsigned char* GetDataRow(int32_t) { return nullptr; }
    virtual unsigned char* GetMaskRow(int32_t) { return nullptr; }

protected:
    void Blit_(BitmapPicture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*) override {}
    void BlitInv_(BitmapPicture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*) override {}

    Picture* m_pTile = nullptr;
    int32_t m_nTileVersion = 0;

private:
    struct Box {
        int64_t left, bottom, right, top;  // target pixels, inclusive
        bool Empty() const { return right < left || top < bottom; }
    };
    // The picture's box at (x, y) limited to the target.
    Box VisibleBox(const BitmapPicture* target, int32_t x, int32_t y) const;
    // Draws the tiles that meet `visible`, cut at its edges.
    void DrawTiles(BitmapPicture* target, int32_t x, int32_t y, void* context, const Box& visible) const;
};

// A true-colour bitmap picture shown at another size: each target pixel
// shows the source pixel that the column and row maps pick.  The maps are
// rebuilt whenever the size or the source changes; a picture of size 0, or
// over an empty source, draws nothing.
class ScaledPicture : public Picture {
public:
    // (target colour, target mask, the picture, source row, source mask row,
    // first column, width, tables).
    using BlitLineOp = void(unsigned char* dst, unsigned char* dstMask, const ScaledPicture& picture,
                            const unsigned char* srcRow, const unsigned char* srcMaskRow, int32_t srcX,
                            int32_t width, const BitmapPicture::AlphaTables& tables);
    using BlitLineFunc = BlitLineOp*;
    // Index = (target has no alpha) x 2 + (source has no alpha): PM_PM,
    // P_PM, PM_P, P_P.
    static const BlitLineFunc sm_pBlitLineFuncs[4];
    static const BlitLineFunc sm_pBlitLineInvFuncs[4];

    ScaledPicture(BitmapPicture* source, int32_t width, int32_t height, bool ownsSource);
    ~ScaledPicture() override;

    // Takes the source (deleting an owned previous one) and the size.  The
    // source the picture already owns changes nothing.
    void Reinit(BitmapPicture* source, int32_t width, int32_t height, bool ownsSource);
    // False for a negative size.
    bool ParametricResize(int32_t width, int32_t height) override;
    // Shows a cleared (black, fully transparent) 1 x 1 source of its own.
    void Clear() override;
    eChanged Changed(int32_t& version, DWORD& nextChange) override;
    int IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const override;

    BitmapPicture* GetSource() const { return m_pSource; }
    const std::vector<int32_t>& GetColumnMap() const { return m_pColumnMap; }
    const std::vector<int32_t>& GetRowMap() const { return m_pRowMap; }

    // One source index per target index for `target` of `source` (sampling
    // spread evenly, centred); empty when either is 0.
    static std::vector<int32_t> BuildMap(int32_t source, int32_t target);

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;

    BitmapPicture* m_pSource = nullptr;
    std::vector<int32_t> m_pColumnMap;
    std::vector<int32_t> m_pRowMap;
    int32_t m_nSourceVersion = 0;
    bool m_bOwnsSource = false;

private:
    int32_t m_nMappedWidth = 0;   // the source size the maps were built for
    int32_t m_nMappedHeight = 0;

    void ReleaseSource();
    // Maps and flags for the current source and size.  Also run before
    // drawing when the source has taken another size since, so that the
    // maps never point past its rows.
    void SourceChanged();
    void DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX,
                  int32_t srcY, int32_t width, int32_t height);
};

// A 24-bit picture made of a bottom picture, a middle picture repeated above
// it and a top picture, one above the other (none owned).  The pictures are
// lined up by their hotspot columns.
class MergedVerticalPict : public PDibPicture {
public:
    MergedVerticalPict(Picture* top, Picture* bottom, Picture* middle, int32_t height);

    void SetHeight(int32_t height);
    // The spread of the three hotspot columns.
    int32_t GetDeltaX() const { return m_nDeltaX; }
    // The row of the top picture's lower edge.
    int32_t GetTopOffset() const { return m_nTopOffset; }

protected:
    // Composes the picture again.
    void Reset();

    Picture* m_pTop;
    Picture* m_pBottom;
    Picture* m_pMiddle;
    int32_t m_nHeight;
    int32_t m_nDeltaX = 0;
    int32_t m_nTopOffset = 0;

private:
    // Draws `picture` with its lower edge on `row` and its hotspot on column
    // `hotColumn`, within `limit` when given; the hotspot is restored.
    void DrawPart(Picture* picture, int32_t hotColumn, int32_t row, const CRectWithZOrder* limit);
};
