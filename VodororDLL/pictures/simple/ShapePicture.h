#pragma once
// Two picture kinds whose colours are not stored pixel by pixel; both draw
// only into true-colour targets.
//
// ShapePicture keeps a run-length coded coverage mask, the shape, and is
// drawn in the two colours the caller passes with each drawing call (a
// BlitContext), so glyphs and other masks take any colour without copies.
// Shape values: 0 foreground, 255 background, values between a mix.  Row code
// (c the code byte):
//   0x00-0x3F  c + 1 mixed pixels, one value (1 ... 254) per pixel follows
//   0x40-0x7F  (c & 0x3F) + 1 foreground pixels
//   0x80-0xFF  (c & 0x7F) + 1 background pixels
// Foreground runs and literals are cut at 64 pixels, background runs at 128;
// a literal ends before the first 0 or 255.
//
// ShadowedPanePic computes its pixels: a rectangular pane of one colour and
// transparency with a drop shadow below and to its right.
#include <cstdint>
#include <vector>

#include "Platform/win32/GdiTypes.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"

class PDibPicture;
struct GLYPHMETRICS;

class ShapePicture : public Picture {
public:
    // The drawing context: the foreground and background colours with their
    // transparencies (0 opaque ... 255 invisible).
    struct BlitContext {
        unsigned char foreBlue, foreGreen, foreRed, foreTransparency;
        unsigned char backBlue, backGreen, backRed, backTransparency;
    };
    static_assert(sizeof(BlitContext) == 8);

    // (target colour, target mask, coded row, pixels to pass over first,
    // width, colours); the mirrored forms get the rightmost target pixel.
    using BlitLineOp = void(unsigned char* dst, unsigned char* dstMask, const unsigned char* codes, int32_t skip,
                            int32_t width, const BlitContext& colours);
    using BlitLineFunc = BlitLineOp*;
    // Index = target flags & 3: colour and mask, mask only, colour only, none.
    static const BlitLineFunc sm_pBlitLineFuncs[4];
    static const BlitLineFunc sm_pBlitLineFuncsWithOffset[4];
    static const BlitLineFunc sm_pBlitLineInvFuncs[4];
    static const BlitLineFunc sm_pBlitLineInvFuncsWithOffset[4];

    // The coverage of a DIB picture's mask (a picture without mask is
    // covered everywhere); geometry as the picture's.
    explicit ShapePicture(PDibPicture* picture);
    // An 8-bit shape of biWidth x biHeight values, rows padded to 4 bytes,
    // trimmed to its covered pixels (the hotspot moves with the cut).
    ShapePicture(const BITMAPINFOHEADER* header, const unsigned char* values, int32_t hotX, int32_t hotY,
                 int32_t origWidth, int32_t origHeight);
    // A 4 x 4 supersampled shape with rows of biWidth bytes: the picture is
    // (sourceWidth / 4) x (biHeight / 4), each value the rounded mean of its
    // block; then trimmed.
    ShapePicture(const BITMAPINFOHEADER* header, const unsigned char* values, int32_t hotX, int32_t hotY,
                 int32_t origWidth, int32_t origHeight, int sourceWidth);
    // A glyph bitmap of the outline call, rows top first and padded to 4
    // bytes: grey (one byte 0 ... 64 per pixel) or monochrome (one bit per
    // pixel, high bit first).  Hotspot: the glyph origin; original size: the
    // advance.
    ShapePicture(const GLYPHMETRICS* metrics, const char* bits, bool grey);

    // Every row one background run.
    void Clear() override;

    // The coded row (row 0 the bottom one), null outside the picture.
    const unsigned char* GetMaskRow(int32_t row) const;

    // Appends the code of one row of shape values.
    static void EncodeRow(const unsigned char* values, int32_t width, std::vector<unsigned char>& codes);
    // The shape value of grey glyph level k (0 ... 64).
    static unsigned char GreyToShape(int level);

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;

    std::vector<unsigned char> m_pShapeCodes;   // the coded rows of all lines
    std::vector<unsigned char*> m_ppShapeRows;  // one pointer per row into the codes

private:
    // Trims `values` (width x height, row 0 first) to its covered pixels,
    // moving the hotspot, and codes it.
    void TrimAndEncode(std::vector<unsigned char> values, int32_t width, int32_t height);
    // Codes `values` (width x height, row 0 first) as the picture's rows.
    void Encode(const std::vector<unsigned char>& values, int32_t width, int32_t height);
    void DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX,
                  int32_t srcY, int32_t width, int32_t height, const void* context) const;
};

class ShadowedPanePic : public Picture {
public:
    // (target colour, target mask, the picture, first column, row, width).
    using BlitLineOp = void(unsigned char* dst, unsigned char* dstMask, const ShadowedPanePic& picture,
                            int32_t srcX, int32_t row, int32_t width);
    using BlitLineFunc = BlitLineOp*;
    // Index = 1 when the target has no alpha, else 0: PM_PM, PM_P.
    static const BlitLineFunc sm_pBlitLineFuncs[2];
    // The same operations drawing leftwards from the block's rightmost
    // column (a mirrored pane).
    static const BlitLineFunc sm_pBlitLineInvFuncs[2];

    static constexpr unsigned char kDefaultTransparency = 100;
    static constexpr int32_t kDefaultShadow = 4;

    // A pane of width x height with a 4 x 4 shadow.
    ShadowedPanePic(int32_t width, int32_t height, unsigned char red, unsigned char green, unsigned char blue);

    // Keeps the shadow size; the transparency goes back to 100.
    void Reinit(int32_t width, int32_t height, unsigned char red, unsigned char green, unsigned char blue);
    // The pane size; the picture is the pane plus the shadow.  No change of
    // the version.
    void SetOrigSize(int32_t width, int32_t height) override;
    bool ParametricResize(int32_t width, int32_t height) override;
    // The picture becomes (2 x) x (2 y) until the pane size is set again.
    void SetShadowSize(int32_t x, int32_t y);
    // The pane transparency (low byte).
    void SetTrancparency(int transparency);
    // The current picture size becomes the pane size.
    void Clear() override;
    int IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const override;

    int32_t GetShadowX() const { return m_nShadowX; }
    int32_t GetShadowY() const { return m_nShadowY; }
    unsigned char GetTransparency() const { return m_nTransparency; }

    // The colour (blue, green, red) and transparency of picture pixels
    // srcX ... srcX + count - 1 of `row`, as drawn onto a target with mask
    // (withMask) or without; 255 leaves the target pixel alone.
    void PanePixels(int32_t row, int32_t srcX, int32_t count, bool withMask, unsigned char* colours,
                    unsigned char* transparencies) const;

protected:
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;
    void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, void* context) override;

    unsigned char m_nRed = 0;
    unsigned char m_nGreen = 0;
    unsigned char m_nBlue = 0;
    unsigned char m_nTransparency = kDefaultTransparency;
    int32_t m_nShadowX = kDefaultShadow;
    int32_t m_nShadowY = kDefaultShadow;

private:
    void SetHotspots();
    void DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX,
                  int32_t srcY, int32_t width, int32_t height) const;
};
