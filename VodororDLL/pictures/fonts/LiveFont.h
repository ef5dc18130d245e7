#pragma once
// System fonts for formatted text and their glyph cache.
//
// LiveFont keeps one entry per distinct font description for the whole
// process, with the font's metrics, and renders each character lazily into a
// LiveFont::Glyph: the character's ShapePicture (its coverage as a shape),
// its advance and its overhangs.  Horizontal glyph metrics are quarter
// pixels.
//
// Outline (TrueType) fonts are rendered from the system's glyph bitmaps, in
// 65 grey levels when the font's 'gasp' table asks for grey at the size, else
// one bit per pixel; all four quarter-pixel phases share one picture.  Other
// fonts are drawn into a grey DIB; with a non-zero lfOutPrecision they are
// held at four times their height and reduced, which gives one picture per
// quarter-pixel phase: phase k shows the character k quarter pixels further
// right.
//
// The cache takes no lock: fonts and glyphs are made and used on the page
// thread.  It keeps at most kCacheLimit fonts that nobody else holds and
// drops the least recently used of them beyond that; a font handed out stays
// valid as long as its holder keeps the shared pointer, and the cache hands
// that same font out again while it is held.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Platform/gdi/Text.h"

class ShapePicture;
class LiveFontTestAccess;

class LiveFont {
public:
    class Glyph {
    public:
        Glyph(LiveFont* font, unsigned char character) : m_nChar(character), m_pFont(font) {}
        ~Glyph();
        Glyph(const Glyph&) = delete;
        Glyph& operator=(const Glyph&) = delete;

        // Advance width in quarter pixels (measured on first use).
        int GetAdvanceWidth();
        // The advance as fractional-width text lays it out, in 65536ths of a
        // pixel: for outline fonts the outline's own advance at the size,
        // before grid fitting (what browsers place text by), for the others
        // GetAdvanceWidth.  Measured on first use.
        int GetFractionalAdvance();
        // How far the picture reaches before the origin and beyond the
        // advance, in quarter pixels (measured on first use).
        int GetFrontOverhang();
        int GetBackOverhang();
        int GetHotX() { return GetFrontOverhang(); }
        // Back overhang + front overhang + advance width.
        int GetXSize();
        // The picture for quarter-pixel phase 0-3 (taken modulo 4), made on
        // first use; owned by the glyph.
        ShapePicture* GetPic(int phase);

        unsigned char GetChar() const { return m_nChar; }

    private:
        friend class LiveFont;
        bool Measured() const { return m_nAdvanceWidth != 0; }

        // Slot per phase; a font that is not quadrupled fills slot 0 only.
        std::array<std::unique_ptr<ShapePicture>, 4> m_pPics;
        unsigned char m_nChar;
        LiveFont* m_pFont;
        int m_nAdvanceWidth = 0;  // 0: not measured yet
        int m_nFractionalAdvance = -1;  // -1: not measured yet
        int m_nFrontOverhang = 0;
        int m_nBackOverhang = 0;
    };

    virtual ~LiveFont();
    LiveFont(const LiveFont&) = delete;
    LiveFont& operator=(const LiveFont&) = delete;

    // The fonts the cache keeps beyond those held elsewhere.
    static constexpr std::size_t kCacheLimit = 64;

    // The cached font equal to the description, or a new one; either is the
    // most recently used from then on.  lfWidth and lfOutPrecision take no
    // part in the comparison.
    static std::shared_ptr<LiveFont> GetLiveFont(const LOGFONTA& font);
    // The cache lets go of every font; fonts still held live on with their
    // holders.
    static void FlushCache();
    // The number of fonts in the cache.
    static std::size_t CachedCount() { return sm_livefonts.size(); }

    // The description as requested, with lfWidth 0.
    LOGFONTA GetLogFont() const;
    int GetAscent() const { return m_nAscent; }
    int GetDescent() const { return m_nDescent; }
    int GetLineSkip() const { return m_nLineSkip; }
    bool IsTrueType() const { return m_bTrueType; }
    OUTLINETEXTMETRICA GetOutlineTextMetric() const { return m_OutlineTextMetric; }

    // The glyph of a character; characters the font lacks share the default
    // character's glyph.  Owned by the font.
    Glyph* GetGlyph(unsigned char c);

    // The identity transformation passed to every glyph outline query.
    static const MAT2 Mat2;

protected:
    // A font whose metrics and glyphs a derived class supplies, without a
    // system font behind it: every character's glyph must be given with
    // SetGlyph (advance in quarter pixels, not 0; one picture for all
    // phases).
    LiveFont(const LOGFONTA& font, int ascent, int descent);
    void SetGlyph(unsigned char c, int advance, std::unique_ptr<ShapePicture> picture);
    // Puts a font ahead of the cache: GetLiveFont answers it for its
    // description while the cache keeps it.
    static std::shared_ptr<LiveFont> AddToCache(std::unique_ptr<LiveFont> font);

private:
    friend class Glyph;
    friend class LiveFontTestAccess;

    // The font selected into a memory DC of its own (at four times the
    // height when quadrupled), kept while the font lives.
    class Device;

    explicit LiveFont(const LOGFONTA& font);

    // Whether the description asks for this font (see GetLiveFont).
    bool operator==(const LOGFONTA& font) const;

    Glyph* CreateGlyph(unsigned char c);
    // The glyph of the default character, made when needed.
    Glyph* DefaultGlyph();
    // Marks c as lacking and answers the default character's glyph.
    Glyph* UseDefault(unsigned char c);
    // Whether c's native outline is the default character's.
    bool HasDefaultOutline(unsigned char c) const;
    void MeasureOutlineGlyph(Glyph& glyph) const;
    void RenderOutlineGlyph(Glyph& glyph) const;
    void RenderDrawnGlyph(Glyph& glyph) const;
    // Reads the 'gasp' behaviour for the font's size.
    void ReadGasp(HDC dc);

    LOGFONTA m_LogFont{};  // lfHeight x 4 when quadrupled
    TEXTMETRICA m_TextMetric{};
    OUTLINETEXTMETRICA m_OutlineTextMetric{};
    uint16_t m_nGaspFlags = 3;
    int m_nDefaultOutlineSize = -1;
    std::vector<unsigned char> m_DefaultOutline;
    bool m_bTrueType = false;
    bool m_bQuadrupled = false;
    int m_nAscent = 0;
    int m_nDescent = 0;
    int m_nLineSkip = 0;
    std::array<std::unique_ptr<Glyph>, 256> m_pGlyphs;
    std::bitset<256> m_UsesDefault;  // the character shares the default glyph
    std::unique_ptr<Device> m_pDevice;

    // Drops the least recently used fonts that only the cache holds while
    // it keeps more than kCacheLimit.
    static void Trim();

    // Most recently used first.
    static std::list<std::shared_ptr<LiveFont>> sm_livefonts;
    // Every font of the platform has outlines; tests clear this to reach the
    // path of fonts without them.
    static bool sm_bOutlinesAvailable;
};
