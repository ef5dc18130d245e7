/*
 * Draws Windows-1252 text in software, blending glyph coverage straight into the DIB section
 * selected into a DC. The setters keep colours, background mode, alignment and extra spacing in
 * one locked table keyed by DC handle, and the drawing calls work from copies of that state.
 * TextOutA places a single line by the DC's alignment, while DrawTextA hands over to DrawTextExA,
 * which splits the text into lines and places them by its format flags instead. Both then fill the
 * background if the mode is OPAQUE and blend the glyphs over it, so the fill has to come first.
 */
#include "Platform/gdi/TextDraw.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/gdi/PixelCopy.h"

namespace {

// The initial values are what a DC has until a setter changes them, because its entry is created
// on first lookup.
struct DcTextState {
    COLORREF text = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    int mode = OPAQUE;
    UINT align = TA_TOP | TA_LEFT;
    int extra = 0;  // SetTextCharacterExtra
};

// GDI handles are never reused, so the state of a deleted DC is only a few
// idle bytes.
struct StateTable {
    std::mutex lock;
    std::unordered_map<HDC, DcTextState> states;
};

StateTable& Table() {
    static auto* table = new StateTable;  // outlives static destructors, as the GDI state does
    return *table;
}

// Runs f on the DC's entry with the lock held, creating the entry with defaults if there is none.
// The mutex is not recursive, so f must not call WithState or StateOf. The plain auto return type
// makes the result a copy, which stays valid after the lock is released.
template <typename F>
auto WithState(HDC dc, F&& f) {
    StateTable& table = Table();
    std::lock_guard guard(table.lock);
    return f(table.states[dc]);
}

DcTextState StateOf(HDC dc) {
    return WithState(dc, [](DcTextState& s) { return s; });
}

}  // namespace

using platform::gdi::IsLiveDC;
using platform::gdi::ToBgr;

// Handles of other kinds, such as fonts or bitmaps, fail here. The setters and getters test this
// before touching the table, so a bad handle does not gain an entry.
bool platform::gdi::IsLiveDC(HDC dc) {
    const DWORD type = GetObjectType(dc);
    return type == OBJ_DC || type == OBJ_MEMDC;
}

// The DIB section selected into a memory DC, seen as a top-down raster.
bool platform::gdi::SelectedDibRaster(HDC dc, platform::gdi::Raster& raster) {
    DIBSECTION section{};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    // An answer shorter than a full DIBSECTION is refused, because the code below relies on both
    // the bits pointer and the header.
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof section, &section) != sizeof section) return false;
    if (section.dsBm.bmBits == nullptr) return false;
    const int bits = section.dsBm.bmBitsPixel;
    if (bits != 8 && bits != 24 && bits != 32) return false;
    raster.bits = bits;
    raster.width = section.dsBm.bmWidth;
    raster.height = std::abs(section.dsBm.bmHeight);
    const ptrdiff_t stride = static_cast<ptrdiff_t>(platform::gdi::DibRowBytes(bits, raster.width));
    auto* base = static_cast<BYTE*>(section.dsBm.bmBits);
    const bool bottomUp = section.dsBmih.biHeight > 0;
    // Row 0 of the raster is the top row whatever the memory order. A bottom-up bitmap stores its
    // last row first, so it is walked backwards: with a stride of 16 and a height of 3, top is
    // base + 32 and the stride -16, which puts row 2 at base.
    raster.top = bottomUp ? base + stride * (raster.height - 1) : base;
    raster.stride = bottomUp ? -stride : stride;
    if (bits == 8) {
        RGBQUAD table[256];
        raster.colourCount = static_cast<int>(GetDIBColorTable(dc, 0, 256, table));
        for (int i = 0; i < raster.colourCount; ++i) {
            // Palette entries become 0xRRGGBB, the order BlendPixel mixes in. An empty palette
            // fails below, as there would be no colour to match against.
            raster.colours[static_cast<size_t>(i)] = (table[i].rgbRed << 16) | (table[i].rgbGreen << 8) | table[i].rgbBlue;
        }
        if (raster.colourCount == 0) return false;
    }
    return true;
}

namespace {

bool RasterOf(HDC dc, platform::gdi::Raster& raster) { return platform::gdi::SelectedDibRaster(dc, raster); }

// Clip rectangle in raster coordinates, right and bottom excluded.
struct Clip {
    int left, top, right, bottom;
};

// Cuts a rectangle to the raster. One that lies wholly outside comes out with right not past left,
// or bottom not past top, and the loops in DrawGlyphs then run zero times.
Clip Intersect(const Clip& a, const platform::gdi::Raster& r) {
    return {std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, r.width), std::min(a.bottom, r.height)};
}

// Blends coverage (0..64) of `colour` into the pixel.
void BlendPixel(const platform::gdi::Raster& r, int x, int y, uint32_t colour, int coverage) {
    BYTE* row = r.top + r.stride * y;
    const auto mix = [coverage](uint32_t ink, uint32_t under) {
        // Adding 32 rounds to nearest: ink 255 over 0 at coverage 32 gives (8160 + 32) / 64 = 128.
        // Coverage 64 gives the ink exactly. A higher value would wrap the unsigned 64 - coverage,
        // so the caller caps it.
        return (ink * static_cast<uint32_t>(coverage) + under * static_cast<uint32_t>(64 - coverage) + 32) / 64;
    };
    const auto blend = [&](uint32_t under) {
        return (mix(colour >> 16 & 0xFF, under >> 16 & 0xFF) << 16) | (mix(colour >> 8 & 0xFF, under >> 8 & 0xFF) << 8) |
               mix(colour & 0xFF, under & 0xFF);
    };
    if (r.bits == 8) {
        const uint32_t under = r.colours[row[x]];
        // A palette pixel is blended as a colour and then snapped to the nearest entry, so how
        // smooth the edges look depends on the palette.
        row[x] = static_cast<BYTE>(platform::gdi::NearestColour(r.colours.data(), r.colourCount, blend(under)));
        return;
    }
    // Pixels are stored blue, green, red. In a 32-bit bitmap the fourth byte is left as it was.
    BYTE* p = row + x * (r.bits / 8);
    const uint32_t out = blend((uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
    p[0] = static_cast<BYTE>(out);
    p[1] = static_cast<BYTE>(out >> 8);
    p[2] = static_cast<BYTE>(out >> 16);
}

// FIXED holds the fraction first, so {0, 1} is 1.0 and this is the unscaled, unrotated matrix.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Draws the characters with their baseline at y, starting at pen position x.
void DrawGlyphs(HDC dc, const platform::gdi::Raster& r, const Clip& clip, int x, int baseline, const char* text,
                int count, uint32_t colour) {
    std::vector<BYTE> buffer;
    for (int i = 0; i < count; ++i) {
        // Where char is signed, a byte such as 0xE9 would otherwise widen to a huge UINT instead
        // of 233.
        const auto c = static_cast<BYTE>(text[i]);
        GLYPHMETRICS gm{};
        // The first call, without a buffer, gives the metrics and the byte count. A space answers
        // 0 bytes: nothing is drawn, but the pen still advances below. An error ends the run,
        // leaving the glyphs already drawn.
        const DWORD size = GetGlyphOutlineA(dc, c, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity);
        if (size == GDI_ERROR) return;
        if (size > 0) {
            buffer.resize(size);
            if (GetGlyphOutlineA(dc, c, GGO_GRAY8_BITMAP, &gm, size, buffer.data(), &kIdentity) != size) return;
            const int width = static_cast<int>(gm.gmBlackBoxX);
            const int height = static_cast<int>(gm.gmBlackBoxY);
            // Glyph rows are padded to 4 bytes, so a width of 5 has a pitch of 8.
            const int pitch = (width + 3) & ~3;
            const int left = x + gm.gmptGlyphOrigin.x;
            // The glyph origin counts upwards while raster rows count downwards: with the baseline
            // at 20 and an origin y of 9, the glyph's top row is 11.
            const int top = baseline - gm.gmptGlyphOrigin.y;
            // Both loops start at the first row and column inside the clip. With the clip top at 0
            // and the glyph's top at -3, drawing starts at glyph row 3.
            for (int row = std::max(0, clip.top - top); row < height && top + row < clip.bottom; ++row) {
                const BYTE* src = buffer.data() + static_cast<size_t>(row) * static_cast<size_t>(pitch);
                for (int col = std::max(0, clip.left - left); col < width && left + col < clip.right; ++col) {
                    if (src[col] != 0) BlendPixel(r, left + col, top + row, colour, std::min<int>(src[col], 64));
                }
            }
        }
        x += gm.gmCellIncX + StateOf(dc).extra;
    }
}

// The width of the characters as drawn: their extent and the DC's extra
// space after each.
int ExtentOf(HDC dc, const char* text, int count) {
    SIZE size{};
    if (count <= 0 || !GetTextExtentPoint32A(dc, text, count, &size)) return 0;
    return size.cx + StateOf(dc).extra * count;
}

void FillOpaque(const platform::gdi::Raster& r, const Clip& clip, COLORREF background) {
    uint32_t colour = ToBgr(background);
    // An 8-bit raster is filled with a palette index, the others with the colour itself.
    if (r.bits == 8) colour = static_cast<uint32_t>(platform::gdi::NearestColour(r.colours.data(), r.colourCount, colour));
    platform::gdi::FillBlock(r, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, colour);
}

// A line of laid-out text: the characters shown (tabs kept) and its width.
struct Line {
    std::string text;
    int width = 0;
};

// Width and Draw walk tabs with the same steps. Change them together, or the text will no longer
// fit the width used for wrapping, alignment and the background.
struct Layout {
    HDC dc;
    int tabWidth;  // 0: tabs are not expanded

    // The width of text with tabs expanded from the line's start.
    int Width(const std::string& text) const {
        if (tabWidth <= 0) return ExtentOf(dc, text.data(), static_cast<int>(text.size()));
        int x = 0;
        size_t start = 0;
        for (size_t tab = text.find('\t'); ; tab = text.find('\t', start)) {
            const size_t end = tab == std::string::npos ? text.size() : tab;
            x += ExtentOf(dc, text.data() + start, static_cast<int>(end - start));
            if (tab == std::string::npos) return x;
            // A tab moves to the next stop strictly beyond x: with a tab width of 40, x = 25 goes
            // to 40 and x = 40 goes to 80.
            x = (x / tabWidth + 1) * tabWidth;
            start = tab + 1;
        }
    }

    void Draw(const platform::gdi::Raster& r, const Clip& clip, int x, int baseline, const std::string& text,
              uint32_t colour) const {
        if (tabWidth <= 0) {
            DrawGlyphs(dc, r, clip, x, baseline, text.data(), static_cast<int>(text.size()), colour);
            return;
        }
        // The pen is relative to the line's start, so tab stops move along with a centred or
        // right-aligned line.
        int pen = 0;
        size_t start = 0;
        for (size_t tab = text.find('\t'); ; tab = text.find('\t', start)) {
            const size_t end = tab == std::string::npos ? text.size() : tab;
            DrawGlyphs(dc, r, clip, x + pen, baseline, text.data() + start, static_cast<int>(end - start), colour);
            pen += ExtentOf(dc, text.data() + start, static_cast<int>(end - start));
            if (tab == std::string::npos) return;
            pen = (pen / tabWidth + 1) * tabWidth;
            start = tab + 1;
        }
    }
};

// Drops the ampersand that marks a prefix character and keeps the character after it: "&File"
// becomes "File" and "A && B" becomes "A & B". An ampersand at the very end stays. No underline is
// recorded.
std::string StripPrefixes(const char* text, int count) {
    std::string out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (text[i] == '&' && i + 1 < count) ++i;
        out.push_back(text[i]);
    }
    return out;
}

// Splits the text into lines: at line ends, and with word breaks where the
// next word would pass maxWidth.
std::vector<Line> LayOut(const Layout& layout, const std::string& text, UINT format, int maxWidth) {
    std::vector<Line> lines;
    std::vector<std::string> paragraphs;
    // A single line keeps its line-end characters in the text and is not word-wrapped either, even
    // with DT_WORDBREAK.
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(text);
    } else {
        size_t start = 0;
        for (;;) {
            // "a\r\nb" gives "a" and "b". Empty text still gives one empty paragraph, and so one
            // line of height.
            const size_t end = text.find('\n', start);
            std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!part.empty() && part.back() == '\r') part.pop_back();
            paragraphs.push_back(std::move(part));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    for (const std::string& paragraph : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back({paragraph, layout.Width(paragraph)});
            continue;
        }
        std::string current;
        size_t pos = 0;
        while (pos < paragraph.size()) {
            // The next word with the spaces before it.
            size_t wordStart = paragraph.find_first_not_of(' ', pos);
            if (wordStart == std::string::npos) wordStart = paragraph.size();
            size_t wordEnd = paragraph.find(' ', wordStart);
            if (wordEnd == std::string::npos) wordEnd = paragraph.size();
            // The whole candidate line is measured again each time, because tab widths depend on
            // the position from the line's start.
            const std::string candidate = current + paragraph.substr(pos, wordEnd - pos);
            // A break needs something on the line already, so a word wider than maxWidth gets a
            // line to itself and is not split. If "one two" fits but "one two three" does not, the
            // lines are "one two" and "three".
            if (!current.empty() && layout.Width(candidate) > maxWidth) {
                lines.push_back({current, layout.Width(current)});
                current = paragraph.substr(wordStart, wordEnd - wordStart);  // spaces at a break are dropped
            } else {
                current = candidate;
            }
            pos = wordEnd;
        }
        // Adds the last line. A blank paragraph skips the loop and arrives here empty, which keeps
        // its line height.
        lines.push_back({current, layout.Width(current)});
    }
    return lines;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    if (!IsLiveDC(dc)) return CLR_INVALID;
    // The exchange stores the new colour and answers the old one under a single lock, so callers
    // can restore it later.
    return WithState(dc, [colour](DcTextState& s) { return std::exchange(s.text, colour); });
}

COLORREF GetTextColor(HDC dc) {
    return IsLiveDC(dc) ? StateOf(dc).text : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    if (!IsLiveDC(dc)) return CLR_INVALID;
    return WithState(dc, [colour](DcTextState& s) { return std::exchange(s.background, colour); });
}

int SetBkMode(HDC dc, int mode) {
    // 0 signals failure, as neither valid mode has that value.
    if (!IsLiveDC(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return WithState(dc, [mode](DcTextState& s) { return std::exchange(s.mode, mode); });
}

int GetBkMode(HDC dc) {
    return IsLiveDC(dc) ? StateOf(dc).mode : 0;
}

UINT SetTextAlign(HDC dc, UINT align) {
    if (!IsLiveDC(dc)) return GDI_ERROR;
    return WithState(dc, [align](DcTextState& s) { return std::exchange(s.align, align); });
}

UINT GetTextAlign(HDC dc) {
    return IsLiveDC(dc) ? StateOf(dc).align : GDI_ERROR;
}

int SetTextCharacterExtra(HDC dc, int extra) {
    // The lowest int marks failure, since 0 is a legitimate previous spacing.
    if (!IsLiveDC(dc)) return static_cast<int>(0x80000000u);
    return WithState(dc, [extra](DcTextState& s) { return std::exchange(s.extra, extra); });
}

int GetTextCharacterExtra(HDC dc) {
    return IsLiveDC(dc) ? StateOf(dc).extra : static_cast<int>(0x80000000u);
}

// The count is taken as given and a negative one fails, unlike in DrawTextExA, where it means
// zero-terminated text.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    TEXTMETRICA metrics{};
    if (!IsLiveDC(dc) || count < 0 || (count > 0 && text == nullptr) || !GetTextMetricsA(dc, &metrics)) return FALSE;
    platform::gdi::Raster raster;
    if (!RasterOf(dc, raster)) return FALSE;
    const DcTextState state = StateOf(dc);
    const int width = ExtentOf(dc, text, count);
    // TA_CENTER contains the TA_RIGHT bit, so masking with it and comparing whole values tells
    // left, right and centre apart.
    switch (state.align & TA_CENTER) {
        case TA_RIGHT: x -= width; break;
        case TA_CENTER: x -= width / 2; break;
        default: break;
    }
    int top = y;
    // TA_BASELINE includes the TA_BOTTOM bit and must be tested first and in full. For y = 100,
    // ascent 13 and height 16, the top is 87 for baseline, 84 for bottom and 100 for top
    // alignment.
    if ((state.align & TA_BASELINE) == TA_BASELINE) {
        top = y - metrics.tmAscent;
    } else if (state.align & TA_BOTTOM) {
        top = y - metrics.tmHeight;
    }
    // The oversized rectangle leaves the whole raster as the clip, so glyphs may reach outside the
    // background box.
    const Clip clip = Intersect({INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2}, raster);
    if (state.mode == OPAQUE) {
        FillOpaque(raster, Intersect({x, top, x + width, top + metrics.tmHeight}, raster), state.background);
    }
    DrawGlyphs(dc, raster, clip, x, top + metrics.tmAscent, text, count, ToBgr(state.text));
    return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    DRAWTEXTPARAMS params{sizeof(DRAWTEXTPARAMS), 8, 0, 0, 0};
    // With DT_TABSTOP, bits 8 to 15 carry the tab length, but they are also flags of their own. A
    // format of 0x0480 means length 4; if the bits were not cleared below, 0x0400 would be read as
    // DT_CALCRECT.
    if (format & DT_TABSTOP) params.iTabLength = static_cast<int>((format >> 8) & 0xFF);
    return DrawTextExA(dc, const_cast<LPSTR>(text), count, rect, format & ~(format & DT_TABSTOP ? 0xFF00u : 0u),
                       &params);
}

int DrawTextExA(HDC dc, LPSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
    TEXTMETRICA metrics{};
    if (!IsLiveDC(dc) || rect == nullptr || text == nullptr || !GetTextMetricsA(dc, &metrics)) return 0;
    if (count < 0) count = static_cast<int>(std::strlen(text));
    // Without params, or with a tab length of 0 or less, tabs are 8 average character widths. At
    // an average width of 6 that is 48 pixels.
    const int tabLength = params && params->iTabLength > 0 ? params->iTabLength : 8;
    const int leftMargin = params ? params->iLeftMargin : 0;
    const int rightMargin = params ? params->iRightMargin : 0;
    const std::string shown = (format & DT_NOPREFIX) ? std::string(text, static_cast<size_t>(count))
                                                     : StripPrefixes(text, count);
    const Layout layout{dc, (format & DT_EXPANDTABS) ? tabLength * metrics.tmAveCharWidth : 0};
    const int left = rect->left + leftMargin;
    const int right = rect->right - rightMargin;
    const std::vector<Line> lines = LayOut(layout, shown, format, right - left);
    const int lineHeight = metrics.tmHeight + ((format & DT_EXTERNALLEADING) ? metrics.tmExternalLeading : 0);
    const int height = lineHeight * static_cast<int>(lines.size());
    if (params) params->uiLengthDrawn = static_cast<UINT>(count);

    // Measuring returns before the raster is looked up, so it needs no DIB section. The incoming
    // width still decides where words wrap; then right and bottom are rewritten, while left and
    // top stay.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        rect->right = rect->left + leftMargin + widest + rightMargin;
        rect->bottom = rect->top + height;
        return height;
    }

    platform::gdi::Raster raster;
    if (!RasterOf(dc, raster)) return 0;
    const DcTextState state = StateOf(dc);
    const Clip clip = Intersect((format & DT_NOCLIP) ? Clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2}
                                                     : Clip{rect->left, rect->top, rect->right, rect->bottom},
                                raster);
    int top = rect->top;
    // Vertical placement applies to single lines; other text starts at the rectangle's top. A
    // height of 16 centred in 0 to 30 starts at 7.
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM) {
            top = rect->bottom - height;
        } else if (format & DT_VCENTER) {
            top = rect->top + (rect->bottom - rect->top - height) / 2;
        }
    }
    for (const Line& line : lines) {
        int x = left;
        if (format & DT_CENTER) {
            // Centres within the margins: left 10, right 110 and a line width of 40 give x = 40. A
            // line wider than the space starts left of the margin.
            x = left + (right - left - line.width) / 2;
        } else if (format & DT_RIGHT) {
            x = right - line.width;
        }
        if (state.mode == OPAQUE) {
            // The fill covers the line's own width, not the whole rectangle, and its height
            // includes external leading when requested. It is cut to the clip so that it stays
            // within the same bounds as the glyphs.
            const Clip box{x, top, x + line.width, top + lineHeight};
            FillOpaque(raster,
                       {std::max(box.left, clip.left), std::max(box.top, clip.top), std::min(box.right, clip.right),
                        std::min(box.bottom, clip.bottom)},
                       state.background);
        }
        layout.Draw(raster, clip, x, top + metrics.tmAscent, line.text, ToBgr(state.text));
        top += lineHeight;
    }
    return height;
}
