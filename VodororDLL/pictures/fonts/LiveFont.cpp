/*
 * Turns font descriptions into cached fonts and their characters into ShapePictures, using GDI. A
 * lookup moves a known font to the front of a shared list or builds a new one, whose constructor
 * chooses between two ways of rendering: from glyph outlines, or by drawing the character into an
 * 8-bit buffer, possibly at four times the size. Glyph objects start out empty and are measured or
 * rendered when a width or picture is first asked for. Advances and overhangs are kept in quarter
 * pixels, so that quadrupled fonts can offer four horizontal phases of each character.
 */
#include "VodororDLL/pictures/fonts/LiveFont.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Platform/win32/GdiTypes.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"

namespace {

using u8 = unsigned char;

constexpr DWORD kGaspTag = 0x70736167;  // 'g','a','s','p' read little-endian
constexpr uint16_t kGaspDoGray = 0x0002;
constexpr u8 kGreyFull = 64;            // full coverage of a GGO_GRAY8_BITMAP pixel

inline int RoundUp4(int n) { return (n + 3) & ~3; }

inline bool LowBitsSet(uint32_t n) { return (n & 3) == 3; }

// A height whose negation ends in two set bits is made one pixel smaller in
// magnitude (-15 becomes -14), wherever a font is made from a description.
LONG AdjustedHeight(LONG height) {
    // The negation is done unsigned because negating the smallest LONG would overflow.
    return LowBitsSet(0u - static_cast<uint32_t>(height)) ? height + 1 : height;
}

inline uint16_t BigEndian16(const u8* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Bytes of a glyph bitmap row of `width` pixels: padded to 4 bytes.
inline size_t GlyphStride(int64_t width, int bitsPerPixel) {
    // Ten pixels take 4 bytes at one bit each (2 used) and 12 bytes at eight bits each.
    return static_cast<size_t>(platform::DibRowBytes(static_cast<uint64_t>(bitsPerPixel), width));
}

// The glyph bitmap of a character (rows top first, padded to 4 bytes) with
// its metrics; `grey` for 65 levels per byte, else one bit per pixel.
struct GlyphBitmap {
    GLYPHMETRICS metrics{};
    std::vector<u8> bits;
    bool grey = false;

    int BitsPerPixel() const { return grey ? 8 : 1; }
    int Width() const { return static_cast<int>(metrics.gmBlackBoxX); }
    int Height() const { return static_cast<int>(metrics.gmBlackBoxY); }
    size_t Stride() const { return GlyphStride(Width(), BitsPerPixel()); }

    bool Covered(int x, int row) const {
        const u8* line = bits.data() + static_cast<size_t>(row) * Stride();
        // In one-bit rows the leftmost pixel is the highest bit: x = 10 is found in byte 1 under
        // the mask 0x20.
        return grey ? line[x] != 0 : (line[x / 8] & (0x80 >> (x % 8))) != 0;
    }
    u8 Level(int x, int row) const {
        const u8* line = bits.data() + static_cast<size_t>(row) * Stride();
        return grey ? line[x] : ((line[x / 8] & (0x80 >> (x % 8))) ? kGreyFull : 0);
    }
    void SetLevel(int x, int row, u8 level) {
        u8* line = bits.data() + static_cast<size_t>(row) * Stride();
        if (grey) {
            // One-bit rows can only gain pixels here: level 0 leaves a set bit alone, so the
            // buffer must start out zeroed.
            line[x] = level;
        } else if (level != 0) {
            line[x / 8] = static_cast<u8>(line[x / 8] | (0x80 >> (x % 8)));
        }
    }
};

// Fetches the bitmap of c in the given format.  The black box is made to fit
// the bytes answered (width first, from the bytes per row, else height), and
// the bits always cover the box.
GlyphBitmap FetchGlyphBitmap(HDC dc, unsigned char c, bool grey) {
    GlyphBitmap glyph;
    glyph.grey = grey;
    const UINT format = grey ? GGO_GRAY8_BITMAP : GGO_BITMAP;
    // Without a buffer the call answers the number of bytes needed, which is 0 for a blank
    // character such as a space; that case skips the second call and still gets a box below.
    DWORD count = GetGlyphOutlineA(dc, c, format, &glyph.metrics, 0, nullptr, &LiveFont::Mat2);
    if (count == GDI_ERROR) {
        glyph.metrics = GLYPHMETRICS{};
        count = 0;
    } else if (count > 0) {
        glyph.bits.resize(count);
        if (GetGlyphOutlineA(dc, c, format, &glyph.metrics, count, glyph.bits.data(), &LiveFont::Mat2) != count) {
            // If the second call fails, the glyph becomes blank but keeps its size.
            glyph.bits.assign(count, 0);
        }
        const size_t rows = glyph.metrics.gmBlackBoxY;
        const size_t stride = glyph.Stride();
        if (rows != 0 && stride != 0 && count != stride * rows) {
            if (count % rows == 0) {
                // For example, a grey box 9 wide and 10 high has a stride of 12 and should take
                // 120 bytes. If 160 are answered, each row has 16 bytes and the width becomes 16.
                glyph.metrics.gmBlackBoxX = static_cast<UINT>(count / rows * 8 / static_cast<size_t>(glyph.BitsPerPixel()));
            } else if (count % stride == 0) {
                glyph.metrics.gmBlackBoxY = static_cast<UINT>(count / stride);
            }
        }
    }
    // Blank and failed glyphs end up as a box of one pixel, so later code never meets an empty
    // bitmap. The resize after this adds zero bytes where the box needs more than GDI delivered.
    glyph.metrics.gmBlackBoxX = std::clamp<UINT>(glyph.metrics.gmBlackBoxX, 1, 0x7FFF);
    glyph.metrics.gmBlackBoxY = std::clamp<UINT>(glyph.metrics.gmBlackBoxY, 1, 0x7FFF);
    glyph.bits.resize(glyph.Stride() * static_cast<size_t>(glyph.Height()), 0);
    return glyph;
}

// Widens the glyph to at least its advance, extends it down to the
// underline and fills the underline rows across the advance with full
// coverage.  `position` is the top of the underline from the baseline (up
// positive), `size` its thickness.
void AddUnderline(GlyphBitmap& glyph, int position, int size) {
    const GLYPHMETRICS& old = glyph.metrics;
    const int advance = old.gmCellIncX;
    const int thickness = std::max(size, 1);
    const int left = std::min<int>(old.gmptGlyphOrigin.x, 0);
    const int right = std::max<int>(old.gmptGlyphOrigin.x + glyph.Width(), advance);
    const int top = std::max<int>(old.gmptGlyphOrigin.y, position);
    // Take a glyph with origin (1, 10), 6 wide and 10 high, an advance of 9 and an underline at -2
    // of thickness 1. Left is 0, right 9, top 10 and bottom -3, which gives a box of 9 by 13 with
    // the underline in row 12.
    const int bottom = std::min<int>(old.gmptGlyphOrigin.y - glyph.Height(), position - thickness);

    GlyphBitmap wide;
    wide.grey = glyph.grey;
    wide.metrics = old;
    wide.metrics.gmBlackBoxX = static_cast<UINT>(right - left);
    wide.metrics.gmBlackBoxY = static_cast<UINT>(top - bottom);
    wide.metrics.gmptGlyphOrigin = POINT{left, top};
    wide.bits.assign(wide.Stride() * static_cast<size_t>(wide.Height()), 0);

    const int dx = old.gmptGlyphOrigin.x - left;
    const int dy = top - old.gmptGlyphOrigin.y;
    for (int row = 0; row < glyph.Height(); ++row) {
        for (int x = 0; x < glyph.Width(); ++x) {
            if (glyph.Covered(x, row)) wide.SetLevel(x + dx, row + dy, glyph.Level(x, row));
        }
    }
    for (int row = top - position; row < top - position + thickness; ++row) {
        for (int x = -left; x < advance - left; ++x) wide.SetLevel(x, row, kGreyFull);
    }
    // This has to come last, because old is a reference into glyph and would change with it.
    glyph = std::move(wide);
}

// Draws c in black (0) with its baseline point at (x, y) of an 8-bit
// bottom-up buffer of `height` rows, y counting rows from the top.
void DrawCharacter(HDC dc, unsigned char c, std::vector<u8>& pixels, size_t stride, int width, int height, int x,
                   int y) {
    // The one-bit format is used, so covered pixels become 0 and the others keep what the caller
    // filled in, which is 255 in RenderDrawnGlyph.
    const GlyphBitmap glyph = FetchGlyphBitmap(dc, c, false);
    const int left = x + glyph.metrics.gmptGlyphOrigin.x;
    const int topRow = y - glyph.metrics.gmptGlyphOrigin.y;
    for (int row = 0; row < glyph.Height(); ++row) {
        const int deviceRow = topRow + row;
        if (deviceRow < 0 || deviceRow >= height) continue;
        u8* line = pixels.data() + static_cast<size_t>(height - 1 - deviceRow) * stride;
        for (int column = 0; column < glyph.Width(); ++column) {
            const int deviceX = left + column;
            if (deviceX >= 0 && deviceX < width && glyph.Covered(column, row)) line[deviceX] = 0;
        }
    }
}

// The positive height declares the rows bottom-up, which matches the order DrawCharacter writes
// them in.
BITMAPINFOHEADER GreyHeader(int width, int height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    return header;
}

}  // namespace

// A memory DC with the font of a description selected, released on
// destruction.
class LiveFont::Device {
public:
    explicit Device(const LOGFONTA& description) : m_dc(CreateCompatibleDC(nullptr)) {
        LOGFONTA font = description;
        font.lfHeight = AdjustedHeight(font.lfHeight);
        m_font = CreateFontIndirectA(&font);
        if (m_dc && m_font) m_previous = SelectObject(m_dc, m_font);
    }
    ~Device() {
        // The previous font goes back first, since GDI can't properly delete a font that is still
        // selected into a DC. Each handle is tested because either creation may have failed.
        if (m_previous) SelectObject(m_dc, m_previous);
        if (m_font) DeleteObject(m_font);
        if (m_dc) DeleteDC(m_dc);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    HDC dc() const { return m_dc; }

private:
    HDC m_dc;
    HFONT m_font = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// The identity matrix: each entry is a FIXED with the fraction first, so {0, 1} is 1.0.
const MAT2 LiveFont::Mat2 = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
std::list<std::shared_ptr<LiveFont>> LiveFont::sm_livefonts;
bool LiveFont::sm_bOutlinesAvailable = true;

// ---- The cache -------------------------------------------------------------

std::shared_ptr<LiveFont> LiveFont::GetLiveFont(const LOGFONTA& font) {
    for (auto cached = sm_livefonts.begin(); cached != sm_livefonts.end(); ++cached) {
        if (**cached == font) {
            // Splicing relinks the node at the front without copying it, which keeps the list
            // ordered by last use.
            sm_livefonts.splice(sm_livefonts.begin(), sm_livefonts, cached);
            return sm_livefonts.front();
        }
    }
    sm_livefonts.push_front(std::shared_ptr<LiveFont>(new LiveFont(font)));
    // This copy must be taken before Trim: it raises the use count to 2, so the new font can't be
    // evicted before it is handed out.
    std::shared_ptr<LiveFont> made = sm_livefonts.front();
    Trim();
    return made;
}

// Walks from the least recently used end towards the front. After an erase the iterator stands on
// the following element, so the next decrement reaches the font before the erased one. If enough
// fonts are held elsewhere, the list stays above kCacheLimit.
void LiveFont::Trim() {
    auto candidate = sm_livefonts.end();
    while (sm_livefonts.size() > kCacheLimit && candidate != sm_livefonts.begin()) {
        --candidate;
        // A font someone holds stays, so that the cache hands it out again.
        if (candidate->use_count() == 1) candidate = sm_livefonts.erase(candidate);
    }
}

// Fonts still held elsewhere live on through their shared_ptr, but later lookups will build new
// ones.
void LiveFont::FlushCache() { sm_livefonts.clear(); }

bool LiveFont::operator==(const LOGFONTA& font) const {
    // A quadrupled font is compared at the height it was asked for: -12 is held as -48, and the
    // shift brings back -12.
    const LONG height = m_bQuadrupled ? m_LogFont.lfHeight >> 2 : m_LogFont.lfHeight;
    return font.lfHeight == height && font.lfEscapement == m_LogFont.lfEscapement &&
           font.lfOrientation == m_LogFont.lfOrientation && font.lfWeight == m_LogFont.lfWeight &&
           font.lfItalic == m_LogFont.lfItalic && font.lfUnderline == m_LogFont.lfUnderline &&
           font.lfStrikeOut == m_LogFont.lfStrikeOut && font.lfCharSet == m_LogFont.lfCharSet &&
           font.lfClipPrecision == m_LogFont.lfClipPrecision && font.lfQuality == m_LogFont.lfQuality &&
           font.lfPitchAndFamily == m_LogFont.lfPitchAndFamily &&
           std::strncmp(font.lfFaceName, m_LogFont.lfFaceName, LF_FACESIZE) == 0;
}

// ---- Making a font -----------------------------------------------------------

LiveFont::LiveFont(const LOGFONTA& font) : m_LogFont(font) {
    // A zero width lets GDI choose the width that suits the height.
    m_LogFont.lfWidth = 0;
    {
        m_pDevice = std::make_unique<Device>(m_LogFont);
        const HDC dc = m_pDevice->dc();
        if (!GetTextMetricsA(dc, &m_TextMetric)) {
            QVDebugMonitor("VodororDLL_Error", "LiveFont: font \"%.32s\" cannot be made", m_LogFont.lfFaceName);
        }
        m_nAscent = m_TextMetric.tmAscent;
        m_nDescent = m_TextMetric.tmDescent;
        m_nLineSkip = m_TextMetric.tmExternalLeading;

        GLYPHMETRICS metrics{};
        const DWORD size = sm_bOutlinesAvailable
                               ? GetGlyphOutlineA(dc, m_TextMetric.tmDefaultChar, GGO_NATIVE, &metrics, 0, nullptr, &Mat2)
                               : GDI_ERROR;
        // No native outline for the default character means the font is treated as one without
        // outlines. It is then held at four times the size only if lfOutPrecision is non-zero.
        if (size == GDI_ERROR) {
            m_bQuadrupled = m_LogFont.lfOutPrecision != 0;
        } else {
            m_bTrueType = true;
            m_OutlineTextMetric.otmSize = sizeof(OUTLINETEXTMETRICA);
            GetOutlineTextMetricsA(dc, sizeof(OUTLINETEXTMETRICA), &m_OutlineTextMetric);
            m_DefaultOutline.resize(size);
            if (size > 0 && GetGlyphOutlineA(dc, m_TextMetric.tmDefaultChar, GGO_NATIVE, &metrics, size,
                                             m_DefaultOutline.data(), &Mat2) != size) {
                m_DefaultOutline.assign(size, 0);
            }
            m_nDefaultOutlineSize = static_cast<int>(size);
            ReadGasp(dc);
        }
    }
    if (m_bQuadrupled) {
        // Held at four times the height; ascent, descent and line skip stay
        // those of the font's own size.
        m_LogFont.lfHeight = static_cast<LONG>(std::clamp<int64_t>(int64_t{m_LogFont.lfHeight} * 4, INT32_MIN, INT32_MAX));
        // The second device replaces the first, and m_TextMetric now describes the large font,
        // which RenderDrawnGlyph relies on. A height multiplied by four ends in two zero bits, so
        // Device doesn't adjust it again: -15 becomes -60 and stays so.
        m_pDevice = std::make_unique<Device>(m_LogFont);
        GetTextMetricsA(m_pDevice->dc(), &m_TextMetric);
    }
}

// Makes no device and reads no metrics; the glyphs are supplied ready drawn through SetGlyph.
LiveFont::LiveFont(const LOGFONTA& font, int ascent, int descent)
    : m_LogFont(font), m_nAscent(ascent), m_nDescent(descent) {
    m_LogFont.lfWidth = 0;
}

// The advance is stored as given, so it must already be in quarter pixels, while the picture's hot
// spot is in whole pixels and is multiplied by 4. A glyph already present for c is destroyed, and
// pointers to it from GetGlyph become invalid.
void LiveFont::SetGlyph(unsigned char c, int advance, std::unique_ptr<ShapePicture> picture) {
    auto glyph = std::make_unique<Glyph>(this, c);
    glyph->m_nAdvanceWidth = advance;
    glyph->m_nFrontOverhang = picture ? picture->GetHotX() * 4 : 0;
    glyph->m_nBackOverhang = 0;
    glyph->m_pPics[0] = std::move(picture);
    m_pGlyphs[c] = std::move(glyph);
}

// No search is made for an equal font already in the list. As lookups start at the front, the one
// added here is found first.
std::shared_ptr<LiveFont> LiveFont::AddToCache(std::unique_ptr<LiveFont> font) {
    sm_livefonts.push_front(std::move(font));
    std::shared_ptr<LiveFont> added = sm_livefonts.front();
    Trim();
    return added;
}

LiveFont::~LiveFont() = default;

void LiveFont::ReadGasp(HDC dc) {
    const DWORD size = GetFontData(dc, kGaspTag, 0, nullptr, 0);
    if (size == GDI_ERROR || size < 4) return;
    std::vector<u8> table(size);
    if (GetFontData(dc, kGaspTag, 0, table.data(), size) != size) return;
    // Must give the same size as AdjustedHeight, since that is the size the device font has: -15
    // becomes 15 and then 14.
    uint16_t ppem = static_cast<uint16_t>(0u - static_cast<uint32_t>(m_LogFont.lfHeight));
    if (LowBitsSet(ppem)) --ppem;
    const size_t ranges = BigEndian16(&table[2]);
    for (size_t i = 0; i < ranges && 4 + 4 * i + 4 <= table.size(); ++i) {
        const u8* range = &table[4 + 4 * i];
        // Each 4-byte record holds an upper size limit and its flags, in ascending order, so the
        // first limit that reaches ppem decides. With limits 8, 20 and 65535, a size of 14 takes
        // the flags of the second record.
        if (BigEndian16(range) >= ppem) {
            m_nGaspFlags = BigEndian16(range + 2);
            return;
        }
    }
}

LOGFONTA LiveFont::GetLogFont() const {
    LOGFONTA font = m_LogFont;
    if (m_bQuadrupled) font.lfHeight >>= 2;
    return font;
}

// ---- Glyphs ------------------------------------------------------------------

LiveFont::Glyph* LiveFont::GetGlyph(unsigned char c) {
    // The default character itself is never marked, so one step suffices.
    if (m_UsesDefault[c]) c = m_TextMetric.tmDefaultChar;
    // The font owns the glyph; callers get a plain pointer that must not outlive it.
    if (m_pGlyphs[c]) return m_pGlyphs[c].get();
    return CreateGlyph(c);
}

// Two kinds of character share the default glyph: those outside the font's range, and in outline
// fonts those whose outline equals the default one. The range test is left out when first and last
// character are equal. Nothing is rendered yet.
LiveFont::Glyph* LiveFont::CreateGlyph(unsigned char c) {
    const unsigned char defaultChar = m_TextMetric.tmDefaultChar;
    if (c != defaultChar && m_TextMetric.tmFirstChar != m_TextMetric.tmLastChar &&
        (c < m_TextMetric.tmFirstChar || c > m_TextMetric.tmLastChar)) {
        return UseDefault(c);
    }
    if (m_bTrueType && c != defaultChar && HasDefaultOutline(c)) return UseDefault(c);
    m_pGlyphs[c] = std::make_unique<Glyph>(this, c);
    return m_pGlyphs[c].get();
}

LiveFont::Glyph* LiveFont::DefaultGlyph() {
    const unsigned char defaultChar = m_TextMetric.tmDefaultChar;
    // CreateGlyph skips both fallback tests for the default character itself, so this can't end up
    // calling itself.
    return m_pGlyphs[defaultChar] ? m_pGlyphs[defaultChar].get() : CreateGlyph(defaultChar);
}

LiveFont::Glyph* LiveFont::UseDefault(unsigned char c) {
    // The mark lets later GetGlyph calls go straight to the default glyph without comparing
    // outlines again.
    m_UsesDefault.set(c);
    return DefaultGlyph();
}

bool LiveFont::HasDefaultOutline(unsigned char c) const {
    const HDC dc = m_pDevice->dc();
    GLYPHMETRICS metrics{};
    const DWORD size = GetGlyphOutlineA(dc, c, GGO_NATIVE, &metrics, 0, nullptr, &Mat2);
    // An empty outline tells nothing: a face whose missing shape is empty
    // would otherwise give every blank character (a space) its advance.
    if (size == GDI_ERROR || size == 0 || static_cast<int>(size) != m_nDefaultOutlineSize) return false;
    std::vector<u8> outline(size);
    if (GetGlyphOutlineA(dc, c, GGO_NATIVE, &metrics, size, outline.data(), &Mat2) != size) return false;
    return outline == m_DefaultOutline;
}

// With an origin at x = 1, a box 6 wide and a cell of 9, the advance is 36, the front overhang -4
// and the back overhang -8. Together they make 24, the box width in quarter pixels. If GDI fails,
// the fields stay as they were.
void LiveFont::MeasureOutlineGlyph(Glyph& glyph) const {
    GLYPHMETRICS metrics{};
    if (GetGlyphOutlineA(m_pDevice->dc(), glyph.m_nChar, GGO_METRICS, &metrics, 0, nullptr, &Mat2) == GDI_ERROR) return;
    glyph.m_nAdvanceWidth = 4 * metrics.gmCellIncX;
    glyph.m_nFrontOverhang = -4 * metrics.gmptGlyphOrigin.x;
    glyph.m_nBackOverhang =
        4 * (metrics.gmptGlyphOrigin.x + static_cast<int>(metrics.gmBlackBoxX) - metrics.gmCellIncX);
}

void LiveFont::RenderOutlineGlyph(Glyph& glyph) const {
    const bool grey = (m_nGaspFlags & kGaspDoGray) != 0;
    GlyphBitmap bitmap = FetchGlyphBitmap(m_pDevice->dc(), glyph.m_nChar, grey);
    if (m_LogFont.lfUnderline) {
        // The underline has to be added before the picture is made, because it replaces both the
        // metrics and the bits that ShapePicture receives.
        AddUnderline(bitmap, m_OutlineTextMetric.otmsUnderscorePosition, m_OutlineTextMetric.otmsUnderscoreSize);
    }
    // Measured from the font again, so the box that AddUnderline widened doesn't enter the
    // overhangs.
    MeasureOutlineGlyph(glyph);
    glyph.m_pPics[0] =
        std::make_unique<ShapePicture>(&bitmap.metrics, reinterpret_cast<const char*>(bitmap.bits.data()), grey);
}

void LiveFont::RenderDrawnGlyph(Glyph& glyph) const {
    const HDC dc = m_pDevice->dc();
    const char text[2] = {static_cast<char>(glyph.m_nChar), static_cast<char>(glyph.m_nChar)};
    SIZE once{}, twice{};
    GetTextExtentPoint32A(dc, text, 1, &once);
    GetTextExtentPoint32A(dc, text, 2, &twice);
    const int cx = std::max<int>(once.cx, 0);
    // The quadrupled font's extents are quarter pixels already.
    const int advance = (twice.cx - once.cx) * (m_bQuadrupled ? 1 : 4);
    const int ascent = std::max<int>(m_TextMetric.tmAscent, 0);
    const int descent = std::max<int>(m_TextMetric.tmDescent, 0);

    if (!m_bQuadrupled) {
        // The character is drawn in the middle one of three cells, which leaves room for parts
        // that reach out to either side.
        const int width = 3 * cx;
        const int height = ascent + descent;
        const size_t stride = GlyphStride(width, 8);
        std::vector<u8> pixels(std::max<size_t>(stride * static_cast<size_t>(height), 4), 255);
        DrawCharacter(dc, glyph.m_nChar, pixels, stride, width, height, cx, ascent);
        const BITMAPINFOHEADER header = GreyHeader(width, height);
        glyph.m_pPics[0] = std::make_unique<ShapePicture>(&header, pixels.data(), cx, descent, advance / 4, height);
        const ShapePicture& picture = *glyph.m_pPics[0];
        glyph.m_nFrontOverhang = 4 * picture.GetHotX();
        glyph.m_nBackOverhang = (picture.GetXSize() - picture.GetHotX()) * 4 - advance;
        glyph.m_nAdvanceWidth = advance;
        return;
    }

    // Drawn three quarter pixels right of a whole pixel, so that reading
    // each row from byte 3 - k shows the character k quarter pixels further
    // right.
    const int u = RoundUp4(cx);
    // The 6 covers the worst case: rounding cx + phase up adds at most 3, and reading starts 3 -
    // phase bytes in, so no row is read past its end. With cx = 9 the width is 16 + 24 = 40, and
    // phase 0 reads 36 bytes from byte 3.
    const int width = RoundUp4(cx + 6) + 2 * u;  // a multiple of 4: rows need no padding
    // Ascent and descent are rounded separately so that the baseline falls on a whole pixel: 45
    // and 11 become 48 and 12, which makes 15 pixel rows.
    const int height = RoundUp4(ascent) + RoundUp4(descent);
    std::vector<u8> pixels(std::max<size_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 4), 255);
    DrawCharacter(dc, glyph.m_nChar, pixels, static_cast<size_t>(width), width, height, cx + 3, RoundUp4(ascent));
    const BITMAPINFOHEADER header = GreyHeader(width, height);
    for (int phase = 0; phase < 4; ++phase) {
        // With cx = 9 the character's origin is at byte 12. Phase 0 starts at byte 3 and sees it
        // at 9; phase 3 starts at byte 0 and sees it at 12.
        glyph.m_pPics[static_cast<size_t>(phase)] =
            std::make_unique<ShapePicture>(&header, pixels.data() + (3 - phase), u / 4, RoundUp4(descent) / 4,
                                           advance / 4, height / 4, RoundUp4(cx + phase) + 2 * u);
    }
    glyph.m_nFrontOverhang = 4 * glyph.m_pPics[0]->GetHotX();
    // The back overhang comes from phase 3, where the character sits furthest right, and the front
    // overhang from phase 0, where it sits furthest left.
    glyph.m_nBackOverhang = (glyph.m_pPics[3]->GetXSize() - glyph.m_pPics[3]->GetHotX()) * 4 - advance;
    glyph.m_nAdvanceWidth = advance;
}

LiveFont::Glyph::~Glyph() = default;

int LiveFont::Glyph::GetAdvanceWidth() {
    if (!Measured()) {
        // Outline fonts can be measured without rendering. For the others the measures come out of
        // the drawing itself, so the picture is made for its side effect.
        if (m_pFont->m_bTrueType) {
            m_pFont->MeasureOutlineGlyph(*this);
        } else {
            GetPic(0);
        }
    }
    return m_nAdvanceWidth;
}

int LiveFont::Glyph::GetFractionalAdvance() {
    // A negative value means not yet computed, which is why the fallback is clamped to 0 or more.
    // The result has 16 fraction bits: an advance of 36 quarter pixels times 16384 is 589824, or
    // 9.0. Widths from 32768 up would not fit an int.
    if (m_nFractionalAdvance < 0) {
        float width = 0;
        if (m_pFont->m_bTrueType && m_pFont->m_pDevice &&
            GetCharWidthFloatA(m_pFont->m_pDevice->dc(), m_nChar, m_nChar, &width) && width >= 0 && width < 32768) {
            m_nFractionalAdvance = static_cast<int>(std::lround(static_cast<double>(width) * 65536.0));
        } else {
            m_nFractionalAdvance = static_cast<int>(std::clamp<int64_t>(int64_t{GetAdvanceWidth()} * 16384, 0, INT32_MAX));
        }
    }
    return m_nFractionalAdvance;
}

int LiveFont::Glyph::GetFrontOverhang() {
    // Called only to make sure the overhang fields have been filled in.
    GetAdvanceWidth();
    return m_nFrontOverhang;
}

int LiveFont::Glyph::GetBackOverhang() {
    GetAdvanceWidth();
    return m_nBackOverhang;
}

int LiveFont::Glyph::GetXSize() { return GetBackOverhang() + GetFrontOverhang() + m_nAdvanceWidth; }

ShapePicture* LiveFont::Glyph::GetPic(int phase) {
    // Testing the first slot is enough, because RenderDrawnGlyph fills all four phases of a
    // quadrupled font in one go.
    if (!m_pPics[0]) {
        if (m_pFont->m_bTrueType) {
            m_pFont->RenderOutlineGlyph(*this);
        } else {
            m_pFont->RenderDrawnGlyph(*this);
        }
    }
    // The phase counts only for quadrupled fonts and wraps around, so 5 selects picture 1; other
    // fonts have a single picture. The glyph keeps ownership.
    return m_pPics[m_pFont->m_bQuadrupled ? static_cast<size_t>(phase & 3) : 0].get();
}
