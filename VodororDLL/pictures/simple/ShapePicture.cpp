/*
 * Draws two kinds of picture whose colours are worked out at blit time. The first holds a byte per
 * pixel, from foreground to background, in run-length coded rows: its constructors collect the
 * values bottom row first, some trim them, and Encode builds the codes and the row pointers. On
 * drawing, DrawRows picks a line function by the target's flags, and that function decodes a row
 * and mixes the two colours of the blit context. The second stores no pixels: PanePixels computes
 * a coloured rectangle and its shadow from the sizes, and its results pass through the same kind
 * of line function.
 */
#include "VodororDLL/pictures/simple/ShapePicture.h"

#include <algorithm>
#include <cstdlib>

#include "Platform/gdi/Text.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"

namespace {

using u8 = unsigned char;
using AlphaTables = BitmapPicture::AlphaTables;

// Shape values work like a transparency of the foreground: 0 is pure foreground, 255 pure
// background, and those between are a mix. The two pure values are coded as runs, the others
// literally.
constexpr u8 kForeground = 0;
constexpr u8 kBackground = 255;
// The three limits follow from the code byte: six bits of length for literals and foreground runs,
// seven for background runs, each storing the length minus 1. A larger limit would spill into the
// bits that tell the kinds apart.
constexpr int32_t kLongestLiteral = 64;
constexpr int32_t kLongestForeground = 64;
constexpr int32_t kLongestBackground = 128;

// Bytes of a DIB row of `bits` per pixel: padded to 4 bytes.
inline size_t PaddedRowBytes(int64_t width, int bits) {
    return static_cast<size_t>(platform::DibRowBytes(static_cast<uint64_t>(bits), width));
}

// Reads a coded row pixel by pixel.
class ShapeReader {
public:
    explicit ShapeReader(const u8* codes) : m_codes(codes) {}

    // Moves run by run rather than pixel by pixel. A literal has one stored byte per pixel, so the
    // pointer moves along; a run has nothing more to pass over. The stream has no end mark, so
    // skipped and read pixels together must not exceed the coded width.
    void Skip(int32_t pixels) {
        while (pixels > 0) {
            if (m_left == 0) Next();
            const int32_t taken = std::min(pixels, m_left);
            if (m_literal) m_codes += taken;
            m_left -= taken;
            pixels -= taken;
        }
    }

    u8 Value() {
        if (m_left == 0) Next();
        --m_left;
        return m_literal ? *m_codes++ : m_value;
    }

private:
    // Examples: 0x02 announces 3 literal bytes, 0x44 is 5 foreground pixels and 0xFF is 128
    // background pixels.
    void Next() {
        const u8 code = *m_codes++;
        m_literal = code < 0x40;
        if (m_literal) {
            m_left = code + 1;
        } else if (code < 0x80) {
            m_left = (code & 0x3F) + 1;
            m_value = kForeground;
        } else {
            m_left = (code & 0x7F) + 1;
            m_value = kBackground;
        }
    }

    // Points at the next code byte, or inside a literal at the next pixel value.
    const u8* m_codes;
    // Pixels still to come from the current code; at 0 the next code is read on demand, so the
    // reader does not touch bytes past the last pixel asked for.
    int32_t m_left = 0;
    bool m_literal = false;
    u8 m_value = kBackground;
};

// The colour (blue, green, red) and transparency of a pixel of shape value e.
void ShapePixel(const ShapePicture::BlitContext& c, unsigned e, u8* colour, u8& transparency) {
    // Pure pixels take their colour and transparency unchanged, without the divisions below.
    if (e == kForeground || e == kBackground) {
        const bool fore = e == kForeground;
        colour[0] = fore ? c.foreBlue : c.backBlue;
        colour[1] = fore ? c.foreGreen : c.backGreen;
        colour[2] = fore ? c.foreRed : c.backRed;
        transparency = fore ? c.foreTransparency : c.backTransparency;
        return;
    }
    const unsigned f = c.foreTransparency;
    const unsigned b = c.backTransparency;
    // Each colour counts by its opacity times its share of the pixel, so a fully transparent
    // background does not tint the edges. With f = 0, b = 255 and e = 64, wf is 48705 and wb is 0:
    // the pixel has the exact foreground colour at transparency 64.
    const unsigned wf = (255 - f) * (255 - e);
    const unsigned wb = (255 - b) * e;
    // Happens when both colours are fully transparent. It avoids a division by zero; the colour
    // bytes stay unset, which does not matter at transparency 255.
    if (wf + wb == 0) {
        transparency = 255;
        return;
    }
    transparency = static_cast<u8>((f * (255 - e) + b * e) / 255);
    const u8 fore[3] = {c.foreBlue, c.foreGreen, c.foreRed};
    const u8 back[3] = {c.backBlue, c.backGreen, c.backRed};
    for (int i = 0; i < 3; ++i) colour[i] = static_cast<u8>((fore[i] * wf + back[i] * wb) / (wf + wb));
}

// A pixel of transparency T into a mask-only target: T = 0 makes it opaque,
// T = 255 leaves it, otherwise it keeps d T / 255 of its transparency.
template <bool Mirrored>
void CombineMask(u8*, u8* dstMask, const u8*, const u8* transparency, int32_t width, const AlphaTables&) {
    if (!dstMask) return;
    for (int32_t k = 0; k < width; ++k) {
        // Mirrored rows start at their rightmost target pixel and run to the left.
        u8& d = dstMask[Mirrored ? -k : k];
        const unsigned t = transparency[k];
        if (t == 0) {
            d = 0;
        } else if (t != 255) {
            // For example d = 200 and t = 128 give 100: the target becomes more opaque, never
            // less.
            d = static_cast<u8>(d * t / 255);
        }
    }
}

// One coded row through the true-colour pixel rule Op.
template <BitmapPicture::BlitLineOp* Op, bool WithOffset, bool Mirrored>
void ShapeLine(u8* dst, u8* dstMask, const u8* codes, int32_t skip, int32_t width,
               const ShapePicture::BlitContext& colours) {
    ShapeReader reader(codes);
    if constexpr (WithOffset) reader.Skip(skip);
    // The callback ignores its first parameter and relies on the reader's position, so the pieces
    // of a row must be asked for in order and without gaps. The reader is captured by reference to
    // carry on from one piece to the next.
    GeneratedLine::Draw(Op, Mirrored, 3, dst, dstMask, width, AlphaTables{},
                        [&](int32_t, int32_t count, u8* pixels, u8* mask) {
                            for (int32_t k = 0; k < count; ++k) {
                                ShapePixel(colours, reader.Value(), pixels + 3 * k, mask[k]);
                            }
                        });
}

}  // namespace

// The order of the entries must match the value of flags & 3 that DrawRows uses as the index; the
// null entry makes it draw nothing.
#define SHAPE_TABLE(offset, mirrored, pm, p)                                                                         \
    {                                                                                                                \
        ShapeLine<BitmapPicture::pm, offset, mirrored>, ShapeLine<CombineMask<mirrored>, offset, mirrored>,          \
            ShapeLine<BitmapPicture::p, offset, mirrored>, nullptr                                                   \
    }

// Entries: 16M_M_PM, 16M_M_M, 16M_M_P, none.
const ShapePicture::BlitLineFunc ShapePicture::sm_pBlitLineFuncs[4] =
    SHAPE_TABLE(false, false, BlitLine_16M_PM_PM, BlitLine_16M_PM_P);
const ShapePicture::BlitLineFunc ShapePicture::sm_pBlitLineFuncsWithOffset[4] =
    SHAPE_TABLE(true, false, BlitLine_16M_PM_PM, BlitLine_16M_PM_P);
const ShapePicture::BlitLineFunc ShapePicture::sm_pBlitLineInvFuncs[4] =
    SHAPE_TABLE(false, true, BlitLine_Inv_16M_PM_PM, BlitLine_Inv_16M_PM_P);
const ShapePicture::BlitLineFunc ShapePicture::sm_pBlitLineInvFuncsWithOffset[4] =
    SHAPE_TABLE(true, true, BlitLine_Inv_16M_PM_PM, BlitLine_Inv_16M_PM_P);

#undef SHAPE_TABLE

// ---- ShapePicture: construction and coding -------------------------------

ShapePicture::ShapePicture(PDibPicture* picture) {
    const int32_t width = std::max(picture->GetXSize(), 0);
    const int32_t height = std::max(picture->GetYSize(), 0);
    m_nXSize = width;
    m_nYSize = height;
    m_nHotX = picture->GetHotX();
    m_nHotY = picture->GetHotY();
    m_nOrigXSize = picture->GetOrigXSize();
    m_nOrigYSize = picture->GetOrigYSize();
    // Rows for which the picture has no mask keep this value, so a picture without a mask becomes
    // a solid foreground rectangle.
    std::vector<u8> values(static_cast<size_t>(width) * static_cast<size_t>(height), kForeground);
    for (int32_t row = 0; row < height; ++row) {
        if (const u8* mask = picture->GetMaskRow(row)) {
            std::copy(mask, mask + width, values.begin() + static_cast<ptrdiff_t>(row) * width);
        }
    }
    // Not trimmed, so size and hotspot stay those of the source picture.
    Encode(values, width, height);
}

ShapePicture::ShapePicture(const BITMAPINFOHEADER* header, const unsigned char* values, int32_t hotX, int32_t hotY,
                           int32_t origWidth, int32_t origHeight) {
    const int32_t width = std::max<int32_t>(header->biWidth, 0);
    const int32_t height = std::max<int32_t>(header->biHeight, 0);
    // Source rows are padded to 4 bytes: at width 5 the stride is 8, and the 3 padding bytes are
    // left out of the copy.
    const size_t stride = PaddedRowBytes(width, 8);
    std::vector<u8> shape(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row) {
        std::copy(values + row * stride, values + row * stride + width, shape.begin() + static_cast<ptrdiff_t>(row) * width);
    }
    // Must be set before TrimAndEncode, which shifts the hotspot by what it cuts off; the original
    // hotspot keeps the value given.
    m_nHotX = m_nOrigHotX = hotX;
    m_nHotY = m_nOrigHotY = hotY;
    m_nOrigXSize = origWidth;
    m_nOrigYSize = origHeight;
    TrimAndEncode(std::move(shape), width, height);
}

ShapePicture::ShapePicture(const BITMAPINFOHEADER* header, const unsigned char* values, int32_t hotX, int32_t hotY,
                           int32_t origWidth, int32_t origHeight, int sourceWidth) {
    // Here biWidth serves as the stride as it is, without padding; sourceWidth says how much of a
    // row is picture. With biWidth 12 and sourceWidth 10 the result is 2 columns wide and the last
    // 2 source columns are dropped.
    const int32_t rowBytes = std::max<int32_t>(header->biWidth, 0);
    // Only whole 4 x 4 blocks inside the rows count.
    const int32_t width = std::min(std::max(sourceWidth, 0), rowBytes) / 4;
    const int32_t height = std::max<int32_t>(header->biHeight, 0) / 4;
    std::vector<u8> shape(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Half of the divisor 16, so the average of the block is rounded. Uniform blocks keep
            // their pure values: 16 x 255 + 8 = 4088 gives 255, and 8 gives 0.
            unsigned sum = 8;
            for (int32_t j = 0; j < 4; ++j) {
                const u8* row = values + static_cast<size_t>(4 * y + j) * static_cast<size_t>(rowBytes) + 4 * x;
                sum += row[0] + row[1] + row[2] + row[3];
            }
            shape[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<u8>(sum / 16);
        }
    }
    // Hotspot and original size are taken as given, in pixels of the reduced shape; nothing here
    // divides them by 4.
    m_nHotX = m_nOrigHotX = hotX;
    m_nHotY = m_nOrigHotY = hotY;
    m_nOrigXSize = origWidth;
    m_nOrigYSize = origHeight;
    TrimAndEncode(std::move(shape), width, height);
}

ShapePicture::ShapePicture(const GLYPHMETRICS* metrics, const char* bits, bool grey) {
    const int32_t width = static_cast<int32_t>(std::min<UINT>(metrics->gmBlackBoxX, 0x7FFF));
    const int32_t height = static_cast<int32_t>(std::min<UINT>(metrics->gmBlackBoxY, 0x7FFF));
    m_nXSize = width;
    m_nYSize = height;
    m_nHotX = -metrics->gmptGlyphOrigin.x;
    // Rows count from the bottom while the glyph's origin gives its top edge above the baseline. A
    // box 10 high with origin y = 8 gets hotspot row 1.
    m_nHotY = height - metrics->gmptGlyphOrigin.y - 1;
    m_nOrigXSize = metrics->gmCellIncX;
    m_nOrigYSize = metrics->gmCellIncY;
    // Without bits the glyph stays pure background but keeps its metrics, as a space needs.
    std::vector<u8> shape(static_cast<size_t>(width) * static_cast<size_t>(height), kBackground);
    if (bits) {
        const auto* data = reinterpret_cast<const u8*>(bits);
        // Grey glyphs have one byte per pixel, the others one bit, both with rows padded to 4
        // bytes: 40 monochrome pixels take 8 bytes.
        const size_t stride = PaddedRowBytes(width, grey ? 8 : 1);
        for (int32_t j = 0; j < height; ++j) {
            // Glyph rows come top first.
            const u8* row = data + static_cast<size_t>(height - 1 - j) * stride;
            u8* out = shape.data() + static_cast<size_t>(j) * static_cast<size_t>(width);
            for (int32_t x = 0; x < width; ++x) {
                // In one-bit glyphs the leftmost pixel is the highest bit: x = 10 is tested in
                // byte 1 with 0x20.
                out[x] = grey ? GreyToShape(row[x]) : ((row[x / 8] & (0x80 >> (x % 8))) ? kForeground : kBackground);
            }
        }
    }
    Encode(shape, width, height);
}

unsigned char ShapePicture::GreyToShape(int level) {
    // Maps the 65 coverage levels to inverted shape values: 0 gives 255, 31 gives 131, 32 gives
    // 127, 33 gives 124 and 64 gives 0. The upper half has its own formula because 255 - 4 * 64
    // would be -1, and full coverage must give exactly kForeground to be coded as a run.
    level = std::clamp(level, 0, 64);
    if (level < 32) return static_cast<u8>(255 - 4 * level);
    if (level == 32) return 127;
    return static_cast<u8>(4 * (64 - level));
}

// Appends one row to codes. The values 0 0 0 10 20 255 become 0x42, then 0x01 10 20, then 0x80.
// Runs end with the row, so each row can be decoded from its own start.
void ShapePicture::EncodeRow(const unsigned char* values, int32_t width, std::vector<unsigned char>& codes) {
    int32_t x = 0;
    while (x < width) {
        const u8 value = values[x];
        int32_t run = 1;
        if (value == kForeground || value == kBackground) {
            const int32_t longest = value == kForeground ? kLongestForeground : kLongestBackground;
            while (x + run < width && run < longest && values[x + run] == value) ++run;
            codes.push_back(static_cast<u8>((value == kForeground ? 0x40 : 0x80) + run - 1));
        } else {
            // A literal ends at the first pure value, even a single one; ShapeReader does not
            // depend on that, but it keeps long runs out of literals.
            while (x + run < width && run < kLongestLiteral && values[x + run] != kForeground &&
                   values[x + run] != kBackground) {
                ++run;
            }
            codes.push_back(static_cast<u8>(run - 1));
            codes.insert(codes.end(), values + x, values + x + run);
        }
        x += run;
    }
}

void ShapePicture::TrimAndEncode(std::vector<unsigned char> values, int32_t width, int32_t height) {
    // The box starts inside out, so the first covered pixel sets all four sides, and right stays
    // -1 when there is none.
    int32_t left = width, right = -1, bottom = height, top = -1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] == kBackground) {
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            // Row 0 is the lowest row, so bottom is the smallest covered index and top the
            // largest.
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    if (right < 0) {
        // Nothing covered: one background pixel.
        m_nXSize = m_nYSize = 1;
        // The box has no position of its own here, so the given hotspot is replaced instead of
        // shifted.
        m_nHotX = m_nHotY = 0;
        Encode({kBackground}, 1, 1);
        return;
    }
    const int32_t newWidth = right - left + 1;
    const int32_t newHeight = top - bottom + 1;
    std::vector<u8> trimmed(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight));
    for (int32_t y = 0; y < newHeight; ++y) {
        const auto from = values.begin() + static_cast<ptrdiff_t>(y + bottom) * width + left;
        std::copy(from, from + newWidth, trimmed.begin() + static_cast<ptrdiff_t>(y) * newWidth);
    }
    m_nXSize = newWidth;
    m_nYSize = newHeight;
    // Keeps the hotspot on the same spot of the shape: with 3 columns cut on the left, 5 becomes
    // 2. It may end up outside the trimmed box.
    m_nHotX -= left;
    m_nHotY -= bottom;
    Encode(trimmed, newWidth, newHeight);
}

void ShapePicture::Encode(const std::vector<unsigned char>& values, int32_t width, int32_t height) {
    std::vector<u8> codes;
    // Offsets rather than pointers, because codes may move in memory while it grows. The row
    // pointers are made once the codes are in their final place, and must be rebuilt whenever
    // m_pShapeCodes changes.
    std::vector<size_t> starts;
    for (int32_t row = 0; row < height; ++row) {
        starts.push_back(codes.size());
        EncodeRow(values.data() + static_cast<size_t>(row) * static_cast<size_t>(width), width, codes);
    }
    m_pShapeCodes = std::move(codes);
    m_ppShapeRows.clear();
    for (size_t start : starts) m_ppShapeRows.push_back(m_pShapeCodes.data() + start);
}

void ShapePicture::Clear() {
    // Codes a single background row, with 0xFF for each full 128 pixels and one code for the rest:
    // width 300 gives 0xFF 0xFF 0xAB.
    std::vector<u8> codes(static_cast<size_t>(std::max(m_nXSize, 0) / kLongestBackground), 0xFF);
    if (const int32_t rest = std::max(m_nXSize, 0) % kLongestBackground) codes.push_back(static_cast<u8>(0x80 + rest - 1));
    m_pShapeCodes = std::move(codes);
    // All rows share that one coded row.
    m_ppShapeRows.assign(static_cast<size_t>(std::max(m_nYSize, 0)), m_pShapeCodes.data());
}

// Returns run-length codes, not plain mask bytes, so a row has to go through ShapeReader. Rows
// outside the picture give null.
const unsigned char* ShapePicture::GetMaskRow(int32_t row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_ppShapeRows.size()) return nullptr;
    return m_ppShapeRows[static_cast<size_t>(row)];
}

// ---- ShapePicture: drawing -------------------------------------------------

void ShapePicture::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                         int32_t width, int32_t height, void* context) {
    // The variant with an offset skips srcX pixels of each row before drawing; the plain one
    // ignores srcX, so it is right only for 0.
    DrawRows(srcX ? sm_pBlitLineFuncsWithOffset : sm_pBlitLineFuncs, target, dstX, dstY, srcX, srcY, width, height,
             context);
}

void ShapePicture::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                            int32_t width, int32_t height, void* context) {
    DrawRows(srcX ? sm_pBlitLineInvFuncsWithOffset : sm_pBlitLineInvFuncs, target, dstX, dstY, srcX, srcY, width,
             height, context);
}

void ShapePicture::DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY,
                            int32_t srcX, int32_t srcY, int32_t width, int32_t height, const void* context) const {
    // Without colours there is nothing to draw with.
    if (!target || !context) return;
    const uint32_t flags = target->GetFlags();
    if (!(flags & kMaskOnly) && !(flags & kTrueColour)) return;
    // The two lowest flag bits select the entry, in the order set by SHAPE_TABLE.
    const BlitLineFunc op = table[flags & 3];
    if (!op) return;
    // The context arrives untyped, so whoever blits a shape has to pass a BlitContext.
    const auto& colours = *static_cast<const BlitContext*>(context);
    for (int32_t i = 0; i < height; ++i) {
        const u8* codes = GetMaskRow(srcY + i);
        if (!codes) continue;
        op(target->GetDataRow(dstY + i, dstX), target->GetMaskRow(dstY + i, dstX), codes, srcX, width, colours);
    }
}

// ---- ShadowedPanePic -------------------------------------------------------

namespace {

// One row of a pane through the true-colour pixel rule Op.
template <BitmapPicture::BlitLineOp* Op, bool WithMask, bool Mirrored>
void PaneLine(u8* dst, u8* dstMask, const ShadowedPanePic& picture, int32_t srcX, int32_t row, int32_t width) {
    GeneratedLine::Draw(Op, Mirrored, 3, dst, dstMask, width, AlphaTables{},
                        [&](int32_t first, int32_t count, u8* pixels, u8* mask) {
                            // Each piece is computed from its own column, so no state passes
                            // between pieces, unlike the coded rows of a shape.
                            picture.PanePixels(row, srcX + first, count, WithMask, pixels, mask);
                        });
}

}  // namespace

// Index 0 serves targets with alpha and index 1 those without, as DrawRows chooses; the choice
// also tells PanePixels which kind of shadow to make.
const ShadowedPanePic::BlitLineFunc ShadowedPanePic::sm_pBlitLineFuncs[2] = {
    PaneLine<BitmapPicture::BlitLine_16M_PM_PM, true, false>,
    PaneLine<BitmapPicture::BlitLine_16M_PM_P, false, false>,
};
const ShadowedPanePic::BlitLineFunc ShadowedPanePic::sm_pBlitLineInvFuncs[2] = {
    PaneLine<BitmapPicture::BlitLine_Inv_16M_PM_PM, true, true>,
    PaneLine<BitmapPicture::BlitLine_Inv_16M_PM_P, false, true>,
};

ShadowedPanePic::ShadowedPanePic(int32_t width, int32_t height, unsigned char red, unsigned char green,
                                 unsigned char blue) {
    Reinit(width, height, red, green, blue);
}

void ShadowedPanePic::Reinit(int32_t width, int32_t height, unsigned char red, unsigned char green,
                             unsigned char blue) {
    // A size of -1 keeps the current original width or height.
    SetOrigSize(width == -1 ? m_nOrigXSize : width, height == -1 ? m_nOrigYSize : height);
    SetHotspots();
    m_nRed = red;
    m_nGreen = green;
    m_nBlue = blue;
    // Goes back to the default, so a transparency of one's own has to be set after Reinit.
    m_nTransparency = kDefaultTransparency;
    SetChanged();
}

void ShadowedPanePic::SetHotspots() {
    // The shadow takes the lowest m_nShadowY rows, so this is the bottom-left pixel of the pane
    // itself. It has to be set again whenever the shadow height changes.
    SetHotspot(0, m_nShadowY);
    SetOrigHotspot(0, m_nShadowY);
}

void ShadowedPanePic::SetOrigSize(int32_t width, int32_t height) {
    Picture::SetOrigSize(width, height);
    // The original size is the pane alone and the full size adds the shadow: 100 x 50 with a
    // shadow of 4 x 4 makes 104 x 54.
    m_nXSize = width + m_nShadowX;
    m_nYSize = height + m_nShadowY;
}

bool ShadowedPanePic::ParametricResize(int32_t width, int32_t height) {
    SetOrigSize(width, height);
    return true;
}

void ShadowedPanePic::SetShadowSize(int32_t x, int32_t y) {
    m_nShadowX = x;
    m_nShadowY = y;
    m_nXSize = 2 * x;
    m_nYSize = 2 * y;
    SetHotspots();
    SetChanged();
}

void ShadowedPanePic::SetTrancparency(int transparency) {
    // Only the low byte counts: 256 becomes 0, which is opaque.
    m_nTransparency = static_cast<u8>(transparency & 0xFF);
    SetChanged();
}

void ShadowedPanePic::Clear() {
    SetOrigSize(m_nXSize, m_nYSize);
    SetHotspots();
    m_nTransparency = kDefaultTransparency;
    SetChanged();
}

int ShadowedPanePic::IsPointWithinPixels(int32_t x, int32_t y, LONG, const CRect2* limit) const {
    return IsPointWithinRect(x, y, limit);
}

// Fills count pixels of row y, counted from the bottom, starting at column srcX. The shadow lies
// below and to the right: at 100 x 50 with a shadow of 4, rows 0 to 3 are the strip below, and
// columns 100 to 103 are the shadow on the right, which ends below row 50.
void ShadowedPanePic::PanePixels(int32_t y, int32_t srcX, int32_t count, bool withMask, unsigned char* colours,
                                 unsigned char* transparencies) const {
    const int32_t sx = m_nShadowX;
    const int32_t sy = m_nShadowY;
    const int32_t shadowColumn = m_nXSize - sx;  // first column of the right shadow
    const int32_t paneTop = m_nOrigYSize;        // rows from here up have no right shadow
    const bool bottom = y < sy;
    // Index k counts from the first requested column, not from the pane's edge; colours are
    // written blue, green, red.
    const auto put = [&](int32_t k, bool black, unsigned transparency) {
        colours[3 * k] = black ? 0 : m_nBlue;
        colours[3 * k + 1] = black ? 0 : m_nGreen;
        colours[3 * k + 2] = black ? 0 : m_nRed;
        transparencies[k] = static_cast<u8>(transparency);
    };
    if (withMask) {
        for (int32_t k = 0; k < count; ++k) {
            const int32_t x = srcX + k;
            if (bottom) {
                put(k, true, x <= sx ? 255 : 192);
            } else if (x >= shadowColumn) {
                // The topmost rows of the right columns stay clear, which makes the shadow look
                // shifted downwards.
                put(k, true, y < paneTop ? 192 : 255);
            } else {
                put(k, false, m_nTransparency);
            }
        }
        return;
    }
    // Onto a target without alpha the shadow fades: its transparency grows
    // along the row from the pane's edge.  It is worked out from column 0 so
    // that a part of a row looks as it does in the whole row.
    const unsigned s = sy > 0 ? 130u / static_cast<unsigned>(sy) : 130u;
    // The strip is darkest next to the pane: with sy = 4, row 3 starts at 180 and row 0 at 276,
    // capped to 255.
    unsigned t = bottom ? std::min(255u, 180u + static_cast<unsigned>(sy - y - 1) * s) : m_nTransparency;
    for (int32_t x = 0; x < srcX + count; ++x) {
        bool black = bottom;
        if (x >= shadowColumn) {
            black = true;
            // Beside the pane t starts afresh in each column, giving 180, 212, 244, 255 at s = 32.
            // In the bottom strip it is not reset, so the steps add up and the corner fades
            // faster: row 3 gives 180, 212, 255.
            if (!bottom) t = 180;
            if (const int32_t k = x - shadowColumn; k > 0) t = std::min(255u, t + static_cast<unsigned>(k) * s);
            if (y >= paneTop) t = std::min(255u, t + 2 * s);
        }
        // Columns left of the requested part are not written, but they must still run through the
        // steps above because t carries over.
        if (x < srcX) continue;
        put(x - srcX, black, bottom && x < sx ? 255 : t);
    }
}

void ShadowedPanePic::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                            int32_t width, int32_t height, void*) {
    DrawRows(sm_pBlitLineFuncs, target, dstX, dstY, srcX, srcY, width, height);
}

void ShadowedPanePic::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                               int32_t width, int32_t height, void*) {
    DrawRows(sm_pBlitLineInvFuncs, target, dstX, dstY, srcX, srcY, width, height);
}

void ShadowedPanePic::DrawRows(const BlitLineFunc* table, BitmapPicture* target, int32_t dstX, int32_t dstY,
                               int32_t srcX, int32_t srcY, int32_t width, int32_t height) const {
    // Unlike a shape, the pane leaves mask-only targets untouched.
    if (!target || !(target->GetFlags() & kTrueColour) || (target->GetFlags() & kMaskOnly)) return;
    const BlitLineFunc op = table[target->IsNoAlpha() ? 1 : 0];
    for (int32_t i = 0; i < height; ++i) {
        op(target->GetDataRow(dstY + i, dstX), target->GetMaskRow(dstY + i, dstX), *this, srcX, srcY + i, width);
    }
}
