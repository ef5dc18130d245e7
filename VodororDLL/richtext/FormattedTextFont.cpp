// The font table of formatted texts: its entries, their validation against
// the installed faces, the lookup that shares equal entries and reuses free
// ones, the use counts and the effective font of inheriting characters.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Platform/mfc/MapStringToPtr.h"
#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextDisplayer.h"

namespace {

// Copies the reported description; goes on while the entries are raster
// fonts, so the first scalable entry is kept (or the last raster one).
int FormattedTextFont_FontEnumProc(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
    *reinterpret_cast<LOGFONTA*>(data) = *font;
    // GDI stops enumerating when the callback returns 0. The description is overwritten on each
    // call, so whatever was reported last is what stays.
    return font->lfOutPrecision == OUT_STRING_PRECIS && font->lfQuality == DRAFT_QUALITY;
}


// Face name (case-sensitive) to the description enumeration reported for
// it, for the whole process; the blocks are freed at its end.
class FaceMap {
public:
    ~FaceMap() {
        POSITION pos = m_map.GetStartPosition();
        while (pos) {
            CString key;
            void* block = nullptr;
            m_map.GetNextAssoc(pos, key, block);
            delete static_cast<LOGFONTA*>(block);
        }
    }
    // Enumerates a face only the first time it is asked for.
    const LOGFONTA& Lookup(const char* faceName) {
        void* block = nullptr;
        if (!m_map.Lookup(faceName, block)) {
            // Zeroed, because the callback never runs for a face that is not installed. The zeroed
            // block is cached as well, so a face installed later in the process is not noticed.
            auto* font = new LOGFONTA{};
            HDC dc = CreateCompatibleDC(nullptr);
            EnumFontFamiliesA(dc, faceName, FormattedTextFont_FontEnumProc, reinterpret_cast<LPARAM>(font));
            DeleteDC(dc);
            block = font;
            m_map.SetAt(faceName, block);
        }
        // The block is allocated apart from the map's own storage, so the reference stays valid
        // while further faces are added.
        return *static_cast<LOGFONTA*>(block);
    }

private:
    CMapStringToPtr m_map{10};
};

FaceMap& Faces() {
    static FaceMap faces;
    return faces;
}

// The vertical resolution of the screen, at most 96 dots per inch.
int Resolution() {
    // Negative until the first call. The value is then kept for the life of the process, so a
    // later change of the screen's resolution has no effect.
    static int resolution = -1;
    if (resolution < 0) {
        HDC dc = CreateCompatibleDC(nullptr);
        resolution = std::min(GetDeviceCaps(dc, LOGPIXELSY), 96);
        DeleteDC(dc);
    }
    return resolution;
}

}  // namespace

// ---- Font ------------------------------------------------------------------------

FormattedText::Font::Font(int size, const char* faceName, unsigned long color, bool bold, bool italic, bool underline,
                          bool strikeOut, const WyLink* link, WyString extraText1, WyString extraText2,
                          Language language, bool marked, bool extraFlag, Inherited inherited)
    : LOGFONTA{},
      color(color),
      extraText1(extraText1),
      extraText2(extraText2),
      link(CopyLink(link)),
      language(language),
      inherited(inherited),
      marked(marked),
      extraFlag(extraFlag) {
    // The 36 is half of 72 and rounds to the nearest pixel: 10 points at 96 dpi give (960 + 36) /
    // 72 = 13. The negative sign makes GDI take the height as that of the characters, without
    // internal leading.
    const int d = Resolution();
    SetFaceName(faceName);
    lfHeight = -((d * size + 36) / 72);
    lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lfItalic = italic;
    lfUnderline = underline;
    lfStrikeOut = strikeOut;
    // Comes last, because it looks the face up by name and measures the font with the height,
    // weight and style set above.
    Validate();
}

// Ascent and descent come along, so a copy needs no new Validate. The use count is not taken over:
// it belongs to an entry of the table, not to the format.
FormattedText::Font::Font(const Font& other)
    : LOGFONTA(other),
      color(other.color),
      ascent(other.ascent),
      descent(other.descent),
      extraText1(other.extraText1),
      extraText2(other.extraText2),
      link(CopyLink(other.link.get())),
      language(other.language),
      inherited(other.inherited),
      marked(other.marked),
      extraFlag(other.extraFlag) {}

// The target always ends with a use count of 0, even on self-assignment. GetFontIndex relies on
// this when it overwrites a free entry; assigning to an entry still in use would lose its count.
FormattedText::Font& FormattedText::Font::operator=(const Font& other) {
    if (this == &other) {
        count = 0;
        return *this;
    }
    static_cast<LOGFONTA&>(*this) = other;
    color = other.color;
    ascent = other.ascent;
    descent = other.descent;
    extraText1 = other.extraText1;
    extraText2 = other.extraText2;
    link = CopyLink(other.link.get());
    language = other.language;
    inherited = other.inherited;
    marked = other.marked;
    extraFlag = other.extraFlag;
    count = 0;
    return *this;
}

FormattedText::Font::~Font() = default;

void FormattedText::Font::SetFaceName(const char* faceName) {
    // Clearing the whole array supplies the terminator that strncpy omits for long names: at most
    // 31 characters are kept. A null name leaves an empty one.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    if (faceName) std::strncpy(lfFaceName, faceName, LF_FACESIZE - 1);
}

// Unlike the constructor, it assumes 96 dpi and limits the size to 1 to 288 points. 10 points give
// 996 / -72 = -13, since the division truncates toward zero.
int FormattedText::Font::HeightFromPoints(int size) { return (std::clamp(size, 1, 288) * 96 + 36) / -72; }

// Attributes that both fonts inherit are not compared, since their stored values get replaced when
// the effective font is built. Two entries that inherit the size are equal with heights -13 and
// -16, but an inheriting and a non-inheriting one never are. Width, ascent, descent and use count
// play no part.
bool FormattedText::Font::operator==(const Font& other) const {
    if (inherited != other.inherited) return false;
    auto same = [this](int bit) { return (inherited & bit) != 0; };
    if (!same(InheritSize) && lfHeight != other.lfHeight) return false;
    if (!same(InheritBold) && lfWeight != other.lfWeight) return false;
    if (!same(InheritItalic) && lfItalic != other.lfItalic) return false;
    if (!same(InheritUnderline) && lfUnderline != other.lfUnderline) return false;
    if (!same(InheritStrikeOut) && lfStrikeOut != other.lfStrikeOut) return false;
    if (!same(InheritFace)) {
        // These fields go with the face, because Validate derives them from it; an inherited face
        // therefore excludes them all.
        if (lfEscapement != other.lfEscapement || lfOrientation != other.lfOrientation ||
            lfCharSet != other.lfCharSet || lfOutPrecision != other.lfOutPrecision ||
            lfClipPrecision != other.lfClipPrecision || lfQuality != other.lfQuality ||
            lfPitchAndFamily != other.lfPitchAndFamily ||
            std::strncmp(lfFaceName, other.lfFaceName, LF_FACESIZE) != 0) {
            return false;
        }
    }
    if (!same(InheritColor) && color != other.color) return false;
    if (!same(InheritLink) && !SameLinks(link.get(), other.link.get())) return false;
    if (!same(InheritLanguage) && language != other.language) return false;
    if (!same(InheritMarked) && marked != other.marked) return false;
    if (!same(InheritExtraFlag) && extraFlag != other.extraFlag) return false;
    if (!same(InheritExtraText) && (extraText1 != other.extraText1 || extraText2 != other.extraText2)) return false;
    return true;
}

// Overwrites the fields that depend on the face with the reported ones, then measures the result.
// It must run again whenever the face, height, weight or style changes, or ascent and descent go
// stale.
void FormattedText::Font::Validate() {
    char face[LF_FACESIZE] = {};
    // The length is capped at 31, so the local copy stays terminated even if lfFaceName fills its
    // array.
    std::memcpy(face, lfFaceName, strnlen(lfFaceName, LF_FACESIZE - 1));
    const LOGFONTA& reported = Faces().Lookup(face);
    lfWidth = reported.lfWidth;
    lfEscapement = reported.lfEscapement;
    lfOrientation = reported.lfOrientation;
    lfCharSet = reported.lfCharSet;
    lfClipPrecision = reported.lfClipPrecision;
    lfQuality = reported.lfQuality;
    lfPitchAndFamily = reported.lfPitchAndFamily;
    // The same test as in the enumeration callback: if it holds here, no scalable entry was found
    // for the face.
    const bool raster = reported.lfOutPrecision == OUT_STRING_PRECIS && reported.lfQuality == DRAFT_QUALITY;
    const bool oemStroke = reported.lfCharSet == OEM_CHARSET && reported.lfOutPrecision == OUT_STROKE_PRECIS;
    // OUT_TT_PRECIS makes the font mapper prefer TrueType among fonts of one name. Raster and OEM
    // stroke faces are left to the default choice. A face that was not found has zeroed fields and
    // also gets OUT_TT_PRECIS.
    lfOutPrecision = raster || oemStroke ? OUT_DEFAULT_PRECIS : OUT_TT_PRECIS;
    const std::shared_ptr<LiveFont> realised = LiveFont::GetLiveFont(*this);
    ascent = realised->GetAscent();
    descent = realised->GetDescent();
}

// ---- The table ------------------------------------------------------------------------

short FormattedText::GetFontIndex(Font& f) {
    // The search runs on past a free entry, because an equal one may follow. With use counts 2, 0,
    // 1, a font equal to entry 2 yields 2, while an unknown font overwrites entry 1. The caller
    // must raise the count of the returned index: until then a reused entry still counts as free,
    // and the next call may give it to another font.
    int free = -1;
    for (int i = 0; i < GetNumOfFonts(); ++i) {
        Font& entry = *GetFont(i);
        if (entry == f) return static_cast<short>(i);
        if (free < 0 && entry.count == 0) free = i;
    }
    if (free >= 0) {
        // The assignment leaves the count at 0. Displayers are told because the index now stands
        // for a different font.
        m_fonts[free] = f;
        const auto index = static_cast<short>(free);
        Notify([index](FormattedTextDisplayer* d) { d->FontModified(index); });
        return index;
    }
    m_fonts.push_back(f);
    const auto index = static_cast<short>(m_fonts.size() - 1);
    Notify([index](FormattedTextDisplayer* d) { d->FontInserted(index); });
    return index;
}

void FormattedText::MoveCount(short from, short to) {
    // More than a shortcut: for an entry with count 0 the decrease below would be skipped but the
    // increase would not, raising the count to 1.
    if (from == to) return;
    if (Font* old = GetFont(from); old && old->count > 0) old->Decrease(1);
    if (Font* entry = GetFont(to)) entry->Increase(1);
}

// Returns a copy, so the table stays unchanged. The character must have a font entry, which
// CopyZeichen checks before calling.
FormattedText::Font FormattedText::GetFont(Position p) {
    Absatz* paragraph = GetPar(p.par);
    const Zeichen& z = *paragraph->GetChar(p.index);
    Font result(*GetFont(z.GetFontIdx()));
    if (!z.HasInheritedAttributes()) return result;

    const Zeichen* source = nullptr;
    // The paragraph's last character is used as it stands, even if it inherits attributes itself.
    if (z.HasInheritedAttributesOfLastChar()) {
        source = &paragraph->GetChars().back();
    } else {
        int par = p.par;
        int index = p.index;
        for (;;) {
            // Stepping back over a paragraph's start sets the index to the previous paragraph's
            // length, and the next pass lowers it to the last character: length 5 gives 5, then 4.
            // An empty paragraph gives 0, then -1, and is passed over. At the start of the text
            // the character keeps its own stored values.
            if (--index < 0) {
                if (--par < 0) return result;
                index = GetPar(par)->GetNumOfChars();
                continue;
            }
            const Zeichen* c = GetPar(par)->GetChar(index);
            // Characters that inherit are skipped, so the source stands on its own and no chain
            // has to be resolved.
            if (!c->HasInheritedAttributes()) {
                source = c;
                break;
            }
        }
    }
    const Font* from = GetFont(source->GetFontIdx());
    if (!from) return result;
    const int mask = result.inherited;
    if (mask & Font::InheritSize) result.lfHeight = from->lfHeight;
    // Only the name is taken; Validate below fills in the other fields that depend on the face.
    // The inherited mask stays set in the result.
    if (mask & Font::InheritFace) std::memcpy(result.lfFaceName, from->lfFaceName, LF_FACESIZE);
    if (mask & Font::InheritColor) result.color = from->color;
    if (mask & Font::InheritBold) result.lfWeight = from->lfWeight;
    if (mask & Font::InheritItalic) result.lfItalic = from->lfItalic;
    if (mask & Font::InheritUnderline) result.lfUnderline = from->lfUnderline;
    if (mask & Font::InheritStrikeOut) result.lfStrikeOut = from->lfStrikeOut;
    if (mask & Font::InheritLink) result.link = Font::CopyLink(from->link.get());
    if (mask & Font::InheritExtraText) {
        result.extraText1 = from->extraText1;
        result.extraText2 = from->extraText2;
    }
    if (mask & Font::InheritLanguage) result.language = from->language;
    if (mask & Font::InheritMarked) result.marked = from->marked;
    if (mask & Font::InheritExtraFlag) result.extraFlag = from->extraFlag;
    result.Validate();
    return result;
}

// The cache holds the last source index and its index in dest, so a run of characters in one font
// searches the other table once. Use one cache per pair of texts and start cache[0] at -1, which
// no character reaching the comparison can have.
FormattedText::Zeichen FormattedText::CopyZeichen(Zeichen z, Position at, FormattedText& dest, short cache[2]) {
    Zeichen copy(z.code, z.GetFontIdx());
    // The other flags, inheritance among them, are dropped. A character without a font entry is
    // returned with its index unchanged and no use counted.
    copy.flags = static_cast<unsigned char>(z.flags & Zeichen::NoVisibleSelection);
    if (z.GetFontIdx() < 0 || !GetFont(z.GetFontIdx())) return copy;
    if (z.HasInheritedAttributes()) {
        // What it takes from another character does not travel with it: it
        // stands on its effective font in the other table.
        Font font = GetFont(at);
        // Cleared so that the font can share an entry with an equal one that inherits nothing;
        // equality requires the same mask. The cache is bypassed here, as the effective font
        // depends on the position.
        font.inherited = 0;
        copy.fontIdx = dest.GetFontIndex(font);
    } else if (z.GetFontIdx() == cache[0]) {
        copy.fontIdx = cache[1];
    } else {
        cache[0] = z.GetFontIdx();
        cache[1] = dest.GetFontIndex(*GetFont(z.GetFontIdx()));
        copy.fontIdx = cache[1];
    }
    // Counted at once, so that a newly filled entry is no longer free when the next character asks
    // for one.
    dest.GetFont(copy.fontIdx)->Increase(1);
    return copy;
}

// Releases the uses of the characters in the range and sets their font index to -1. Neighbours
// with the same font are released together: indices 2, 2, 5 lower entry 2 by two and entry 5 by
// one. Inheriting characters keep both index and count.
void FormattedText::RemoveZeichenEntry(Marker m) {
    short runFont = -1;
    int runLength = 0;
    auto endRun = [&] {
        if (Font* entry = GetFont(runFont); entry && runLength > 0) entry->Decrease(runLength);
        runLength = 0;
    };
    for (int par = m.begin.par; par <= m.end.par; ++par) {
        Absatz* paragraph = GetPar(par);
        if (!paragraph) break;
        // The begin index applies to the first paragraph only and the end index, exclusive, to the
        // last; paragraphs between are taken whole.
        const int from = std::max(par == m.begin.par ? m.begin.index : 0, 0);
        const int to =
            par == m.end.par ? std::min(m.end.index, paragraph->GetNumOfChars()) : paragraph->GetNumOfChars();
        for (int i = from; i < to; ++i) {
            Zeichen& z = *paragraph->GetChar(i);
            if (z.HasInheritedAttributes()) continue;
            if (z.GetFontIdx() != runFont) {
                endRun();
                // The index must be read before it is overwritten with -1 below. It is kept across
                // paragraphs, so a run may span several.
                runFont = z.GetFontIdx();
            }
            ++runLength;
            z.SetFontIdx(-1);
        }
    }
    // Releases the last run, which no change of font has ended, also when the loop stopped at a
    // paragraph that does not exist.
    endRun();
}
