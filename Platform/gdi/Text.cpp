/*
 * Implements the Win32 calls that create, measure, outline and enumerate fonts on top of FreeType
 * and fontconfig. Creating a font only stores its LOGFONTA; the first query through a DC finds a
 * file for it, opens the face, sets its pixel size and works out the metrics. Each query on a DC
 * makes a FontAccess, which looks up the selected or stock font, takes the one text lock and loads
 * the face if needed, so the code after it may use the face freely. Enumeration opens no face: it
 * answers from the alias table, the Symbol case or fontconfig's list, and calls back with the lock
 * released.
 */
#include "Platform/gdi/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/kernel/Error.h"
#include "Platform/text/Cp1252.h"

namespace {

// The character range every font reports.  Character 31 has no glyph in any
// face, so it is the face's missing-glyph shape: the glyph that characters
// the face lacks get as well.
constexpr BYTE kFirstChar = 30;
constexpr BYTE kLastChar = 255;
constexpr BYTE kDefaultChar = 31;
constexpr BYTE kBreakChar = 32;

// Cell height of a font asked for with height 0.
constexpr LONG kDefaultCellHeight = 16;
// Larger fonts are refused: their glyph bitmaps would not fit in memory.
constexpr LONG kMaxPixelHeight = 16384;

// Windows faces and the free faces with the same metrics.
struct FaceAlias {
    const char* windows;
    const char* free;
};
// Searched in order without regard to case, both to pick a file and to enumerate. The free name
// also decides the reported pitch and family through PitchAndFamilyOfFree, which knows only the
// names used here, so an entry with another free family is reported as variable-pitch Swiss until
// it is added there.
constexpr FaceAlias kFaceAliases[] = {
    {"Arial", "Liberation Sans"},           {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},   {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},  {"System", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},          {"Verdana", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"TimesNewRoman", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},       {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},         {"Fixedsys", "Liberation Mono"},
    {"Terminal", "Liberation Mono"},
};

// A name may fill all LF_FACESIZE bytes with no terminator, so the length is bounded here instead
// of relying on a closing zero.
std::string FaceNameOf(const LOGFONTA& font) {
    return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
}

// "Symbol" is a font of character set 2: its bytes are the Symbol encoding,
// drawn from a free face that holds those glyphs.
constexpr const char* kSymbolFace = "Symbol";
constexpr const char* kSymbolFreeFace = "DejaVu Sans";

// The decision rests on the face name alone; lfCharSet plays no part in it.
bool IsSymbolFace(const LOGFONTA& font) { return platform::Cp1252EqualNoCase(FaceNameOf(font), kSymbolFace); }

// The code point of a byte of the Symbol encoding; 0 for the bytes it leaves
// unassigned.  The extender and bracket pieces map to their Unicode pieces.
char32_t SymbolToCodePoint(unsigned char byte) {
    // Indexed by byte - 0x20. Byte 0x61 reads entry 0x41, which is U+03B1, the small alpha. The
    // last entry, for 0x7F, is 0 because that byte is unassigned.
    static constexpr char16_t kLow[0x60] = {
        // 0x20 - 0x3F
        0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C,
        0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039,
        0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
        // 0x40 - 0x5F
        0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B,
        0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8,
        0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
        // 0x60 - 0x7F
        0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB,
        0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8,
        0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000};
    // Indexed by byte - 0xA0. The zeros stand at 0xF0 and 0xFF, the unassigned bytes of this
    // range.
    static constexpr char16_t kHigh[0x60] = {
        // 0xA0 - 0xBF
        0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190,
        0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260,
        0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
        // 0xC0 - 0xDF
        0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282,
        0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227,
        0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
        // 0xE0 - 0xFF
        0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7,
        0x23A8, 0x23A9, 0x23AA, 0x0000, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4,
        0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000};
    // Bytes below 0x20 and from 0x80 to 0x9F belong to neither table and fall through to 0.
    if (byte >= 0x20 && byte < 0x80) return kLow[byte - 0x20];
    if (byte >= 0xA0) return kHigh[byte - 0xA0];
    return 0;
}

// The family fontconfig is asked for, in UTF-8.
std::string FreeFamily(const LOGFONTA& font) {
    const std::string face = FaceNameOf(font);
    // The aliases come first, so a Windows name is replaced even if a font of that very name is
    // installed. A name found neither here nor as Symbol is passed on as it stands, and only an
    // empty name falls back on pitch and family.
    for (const FaceAlias& alias : kFaceAliases) {
        if (platform::Cp1252EqualNoCase(face, alias.windows)) return alias.free;
    }
    if (IsSymbolFace(font)) return kSymbolFreeFace;
    if (!face.empty()) return platform::Cp1252ToUtf8(face);
    // The low two bits of lfPitchAndFamily hold the pitch and the high four bits the family, hence
    // the two masks. Either a fixed pitch or the modern family is enough for the monospaced face.
    if ((font.lfPitchAndFamily & 0x03) == FIXED_PITCH || (font.lfPitchAndFamily & 0xF0) == FF_MODERN) {
        return "Liberation Mono";
    }
    return (font.lfPitchAndFamily & 0xF0) == FF_ROMAN ? "Liberation Serif" : "Liberation Sans";
}

// Where a face is stored. An empty path means that no file was found; the index picks a face
// inside a collection file and is 0 for a single-face file.
struct FontFile {
    std::string path;
    int index = 0;
};

// FreeType, fontconfig and the font file chooser.  One lock serialises all
// text work: FreeType objects of one library may not be used concurrently.
struct TextState {
    std::mutex mutex;
    FT_Library library = nullptr;
    // Stays false when FcInit fails, so the next lookup tries again.
    bool fontconfigReady = false;
    // Runs with the mutex held, so a chooser that calls back into the text functions would
    // deadlock.
    platform::FontFileChooser chooser = nullptr;
};

// The state is never freed, because a font destroyed during static destruction still locks this
// mutex to release its face.
TextState& TheTextState() {
    static auto* state = new TextState;  // outlives static destructors
    return *state;
}

// Called with the state's lock held.
FontFile ResolveLocked(TextState& state, const LOGFONTA& font) {
    const std::string face = FaceNameOf(font);
    // The chooser sees the face name as asked for, before any alias is applied, and its answer
    // wins over fontconfig. An empty answer means it has no opinion and the search goes on.
    if (state.chooser != nullptr) {
        std::string chosen = state.chooser(face);
        if (!chosen.empty()) return {std::move(chosen), 0};
    }
    if (!state.fontconfigReady) state.fontconfigReady = FcInit() == FcTrue;
    if (!state.fontconfigReady) return {};

    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    const std::string family = FreeFamily(font);
    // A weight of 0 or less counts as "don't care" and becomes 400; larger ones are capped at
    // 1000, the top of the OpenType scale.
    const int weight = font.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(font.lfWeight, 1000);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has a weight scale of its own, so the GDI value must be converted: 400 becomes 80
    // and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been applied to the pattern. The first adds
    // the configured replacement families, the second fills in the properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig answers with the closest font, not an exact one, so a family that is not
    // installed normally still gives a file. FontconfigFamily lists fonts instead, because there a
    // near match would be wrong.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FontFile file;
    if (match != nullptr) {
        FcChar8* path = nullptr;
        // The string belongs to the match pattern, so it is copied into the result before the
        // pattern is destroyed below.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
            file.path = reinterpret_cast<const char*>(path);
        }
        if (FcPatternGetInteger(match, FC_INDEX, 0, &file.index) != FcResultMatch) file.index = 0;
        FcPatternDestroy(match);
    }
    return file;
}

// Converts font units to pixels, rounding to the nearest with halves away from zero. The sign is
// handled apart because integer division truncates: -434 at 16 ppem and an em of 2048 gives -6944,
// then -((6944 + 1024) / 2048) = -3. The em must be positive. The product is formed in 64 bits so
// that a 32-bit long cannot overflow.
LONG Scale(long value, int ppem, int em) {
    const long long scaled = static_cast<long long>(value) * ppem;
    const long long half = em / 2;
    return static_cast<LONG>(scaled >= 0 ? (scaled + half) / em : -((-scaled + half) / em));
}

bool IsIdentity(const MAT2& m) {
    return m.eM11.value == 1 && m.eM11.fract == 0 && m.eM22.value == 1 && m.eM22.fract == 0 &&
           m.eM12.value == 0 && m.eM12.fract == 0 && m.eM21.value == 0 && m.eM21.fract == 0;
}

// The whole part is signed and the fraction is always added, so -0.5 arrives as value -1 and fract
// 32768 and becomes -65536 + 32768 = -32768.
FT_Fixed ToFtFixed(FIXED f) {
    return static_cast<FT_Fixed>(f.value) * 65536 + f.fract;
}

// 26.6 pixels as 16.16.
FIXED ToFixed(FT_Pos v) {
    // One pixel is 64 units in 26.6 and 65536 in 16.16, hence the factor 1024. For 1.5 pixels, 96
    // * 1024 = 98304 splits into value 1 and fract 32768. For -0.5 the result is value -1 and
    // fract 32768, the form that ToFtFixed reads back.
    const auto whole = static_cast<int32_t>(v * 1024);
    return FIXED{static_cast<WORD>(whole & 0xFFFF), static_cast<short>(whole >> 16)};
}

// A font: its description, and once used the face at its pixel size.
class FreeTypeFont final : public platform::FontObject {
public:
    // Touches neither FreeType nor the disk, so a font whose file cannot be found is still
    // created; the failure shows when it is first used through a DC.
    explicit FreeTypeFont(const LOGFONTA& description) : logFont_(description), symbol_(IsSymbolFace(description)) {}

    // Takes the text lock itself, and the mutex is not recursive. A thread that drops the last
    // reference to a loaded font must therefore not hold that lock.
    ~FreeTypeFont() override {
        if (face_ != nullptr) {
            std::lock_guard<std::mutex> lock(TheTextState().mutex);
            FT_Done_Face(face_);
        }
    }

    // Follows GetObject: a null buffer asks for the size needed, a buffer that is too small gets 0
    // and no data, and a larger one is filled only up to the size of LOGFONTA.
    int Describe(int size, void* buffer) const override {
        if (buffer == nullptr) return sizeof(LOGFONTA);
        if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
        std::memcpy(buffer, &logFont_, sizeof(LOGFONTA));
        return sizeof(LOGFONTA);
    }

    // Loads the face once; false when it cannot be.  Called with the state's
    // lock held, as is everything below.
    bool Ready(TextState& state) {
        if (!tried_) {
            // Set before the attempt, so a failure is remembered as well: a font that could not be
            // loaded is not looked up again on later calls.
            tried_ = true;
            ready_ = Load(state);
        }
        return ready_;
    }

    // These accessors give usable values only after Ready has answered true. Before the first load
    // the face is null, the metrics are zero and ppem is 0.
    FT_Face face() const { return face_; }
    const TEXTMETRICA& metrics() const { return metrics_; }
    int ppem() const { return ppem_; }

    // The glyph of a character (0: the missing glyph): Windows-1252, or the
    // Symbol encoding for the Symbol face.
    FT_UInt GlyphIndex(UINT character) const {
        const auto byte = static_cast<unsigned char>(character);
        const char32_t codePoint = symbol_ ? SymbolToCodePoint(byte) : platform::Cp1252ToCodePoint(byte);
        // An unassigned byte goes straight to glyph 0. Byte 0 is the exception: its code point
        // really is 0, so the face is asked for it.
        return codePoint == 0 && byte != 0 ? 0 : FT_Get_Char_Index(face_, codePoint);
    }

    // The hinted advance of a character in whole pixels; -1 on failure.
    int Advance(unsigned char character) {
        // Cached per character, as loading a glyph is costly. A failed load leaves -1 in place and
        // is tried again next time. The 26.6 advance is rounded to the nearest pixel: 600 units,
        // or 9.375 pixels, give (600 + 32) >> 6 = 9. A load also replaces the glyph held in the
        // face's slot, so earlier slot contents must not be used after this call.
        int& advance = advances_[character];
        if (advance < 0 && FT_Load_Glyph(face_, GlyphIndex(character), FT_LOAD_DEFAULT) == 0) {
            advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
        }
        return advance;
    }

private:
    bool Load(TextState& state) {
        // The library is shared by all fonts and made when the first one loads. It is put back to
        // null on failure so that the next font tries again.
        if (state.library == nullptr && FT_Init_FreeType(&state.library) != 0) {
            state.library = nullptr;
            return false;
        }
        const FontFile file = ResolveLocked(state, logFont_);
        if (file.path.empty() || FT_New_Face(state.library, file.path.c_str(), file.index, &face_) != 0) {
            // Null tells the destructor that there is no face to release. The failures further
            // down leave face_ set, so the destructor frees it.
            face_ = nullptr;
            return false;
        }
        // Only scalable faces are accepted, since the size is set in arbitrary pixels and glyphs
        // are read as outlines. The em size is checked because it is the divisor in Scale.
        if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0) return false;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        const int em = face_->units_per_EM;
        // The cell is measured by the Windows ascent and descent of the OS/2 table, with the
        // face's general values as the fallback. FreeType gives the descender as negative below
        // the baseline, while GDI counts it as positive, hence the sign change.
        const long winAscent = os2 ? os2->usWinAscent : face_->ascender;
        const long winDescent = os2 ? os2->usWinDescent : -face_->descender;
        // The sum is the divisor that turns a cell height into an em size, so it must be positive.
        if (winAscent + winDescent <= 0) return false;

        const LONG height = logFont_.lfHeight == 0 ? kDefaultCellHeight : logFont_.lfHeight;
        if (height < -kMaxPixelHeight || height > kMaxPixelHeight) return false;
        // A negative lfHeight is the em size itself, so -11 gives 11 ppem. A positive one is the
        // height of the whole cell and is scaled down to the em: with an em of 2048 and an ascent
        // and descent of 1854 and 434, height 16 gives (16 * 2048 + 1144) / 2288 = 14 ppem.
        ppem_ = height < 0 ? -height : Scale(height, em, static_cast<int>(winAscent + winDescent));
        // A cell more than twice the em rounds a height of 1 down to 0: em 1000 and cell 2500 give
        // (1000 + 1250) / 2500 = 0. One pixel is the smallest size used.
        ppem_ = std::max(ppem_, 1);
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem_)) != 0) return false;

        TEXTMETRICA& tm = metrics_;
        tm.tmAscent = Scale(winAscent, ppem_, em);
        tm.tmDescent = Scale(winDescent, ppem_, em);
        // Added up from the two rounded parts rather than scaled on its own, so height always
        // equals ascent plus descent. At 14 ppem the font in the example above gets 13 + 3 = 16,
        // the height asked for, and an internal leading of 2.
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = tm.tmHeight - ppem_;
        if (hhea != nullptr) {
            // The Windows cell may already contain some of the line gap that the hhea table
            // specifies, so the excess of that cell over the hhea one is taken off first. With a
            // gap of 67 and equal cells, 32 ppem gives (67 * 32 + 1024) / 2048 = 1 pixel. A
            // negative rest counts as 0.
            const long gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
            tm.tmExternalLeading = std::max<LONG>(0, Scale(gap, ppem_, em));
        }
        tm.tmMaxCharWidth = Scale(face_->bbox.xMax - face_->bbox.xMin, ppem_, em);
        // The fallback loads a glyph, so it must come after FT_Set_Pixel_Sizes.
        tm.tmAveCharWidth = os2 && os2->xAvgCharWidth > 0 ? Scale(os2->xAvgCharWidth, ppem_, em) : Advance('x');
        tm.tmWeight = os2 ? os2->usWeightClass : (face_->style_flags & FT_STYLE_FLAG_BOLD ? FW_BOLD : FW_NORMAL);
        tm.tmOverhang = 0;
        tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
        tm.tmFirstChar = kFirstChar;
        tm.tmLastChar = kLastChar;
        tm.tmDefaultChar = kDefaultChar;
        tm.tmBreakChar = kBreakChar;
        tm.tmItalic = (face_->style_flags & FT_STYLE_FLAG_ITALIC) ? 255 : 0;
        tm.tmUnderlined = logFont_.lfUnderline ? 255 : 0;
        tm.tmStruckOut = logFont_.lfStrikeOut ? 255 : 0;
        BYTE family = FF_SWISS;
        // Tested before the serif check, because a monospaced face with serifs would otherwise be
        // reported as Roman.
        if (FT_IS_FIXED_WIDTH(face_)) {
            family = FF_MODERN;
        } else if (os2 != nullptr && os2->panose[0] == 2 && (os2->panose[1] < 11 || os2->panose[1] > 13)) {
            family = FF_ROMAN;  // a Latin text face with serifs
        }
        tm.tmPitchAndFamily = static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR |
                                                (FT_IS_FIXED_WIDTH(face_) ? 0 : TMPF_FIXED_PITCH));
        tm.tmCharSet = symbol_ ? SYMBOL_CHARSET : ANSI_CHARSET;
        return true;
    }

    LOGFONTA logFont_;
    bool symbol_;
    bool tried_ = false;
    bool ready_ = false;
    FT_Face face_ = nullptr;
    int ppem_ = 0;
    TEXTMETRICA metrics_{};
    // Starts at -1 rather than 0, because 0 is a valid advance.
    std::array<int, 256> advances_ = [] {
        std::array<int, 256> unknown{};
        unknown.fill(-1);
        return unknown;
    }();
};

// Stock fonts, made on first use.
struct StockFont {
    int index;
    // Has the sign convention of lfHeight: positive for the cell height, negative for the em size.
    LONG height;
    LONG weight;
    const char* face;
};
constexpr StockFont kStockFonts[] = {
    {OEM_FIXED_FONT, 12, FW_NORMAL, "Courier New"},   {ANSI_FIXED_FONT, 13, FW_NORMAL, "Courier New"},
    {ANSI_VAR_FONT, -11, FW_NORMAL, "MS Sans Serif"}, {SYSTEM_FONT, 16, FW_BOLD, "System"},
    {DEVICE_DEFAULT_FONT, 16, FW_BOLD, "System"},     {SYSTEM_FIXED_FONT, 15, FW_NORMAL, "Courier New"},
    {DEFAULT_GUI_FONT, -11, FW_NORMAL, "MS Shell Dlg"},
};

// Recognises a stock font by comparing the handle with GetStockObject for each table entry, and
// answers null when none matches. The font made for an index is kept for good, so its face is
// loaded only once.
std::shared_ptr<FreeTypeFont> StockFontOf(HGDIOBJ handle) {
    static std::mutex mutex;
    static auto* made = new std::map<int, std::shared_ptr<FreeTypeFont>>;  // outlives static destructors
    for (const StockFont& stock : kStockFonts) {
        if (GetStockObject(stock.index) != handle) continue;
        std::lock_guard<std::mutex> lock(mutex);
        // The subscript inserts a null pointer for a new index, which the block below fills in
        // through the reference.
        std::shared_ptr<FreeTypeFont>& font = (*made)[stock.index];
        if (!font) {
            LOGFONTA description{};
            description.lfHeight = stock.height;
            description.lfWeight = stock.weight;
            std::strncpy(description.lfFaceName, stock.face, LF_FACESIZE - 1);
            font = std::make_shared<FreeTypeFont>(description);
        }
        return font;
    }
    return nullptr;
}

// The font selected into a DC; null for a handle that is not a DC.
std::shared_ptr<FreeTypeFont> FontOfDC(HDC dc) {
    const DWORD type = GetObjectType(dc);
    if (type != OBJ_DC && type != OBJ_MEMDC) return nullptr;
    const HGDIOBJ handle = GetCurrentObject(dc, OBJ_FONT);
    // The shared pointer keeps the font alive for the whole query, even if its handle is deleted
    // meanwhile. A handle without a FreeTypeFont behind it is tried as a stock font.
    if (auto font = std::dynamic_pointer_cast<FreeTypeFont>(platform::FontObjectOf(handle))) return font;
    return StockFontOf(handle);
}

// Locks the text state and loads the DC's font.  GDI's lock is never taken
// inside this one (fonts are looked up before), so the order is always GDI,
// then text.
class FontAccess {
public:
    explicit FontAccess(HDC dc) : font_(FontOfDC(dc)), lock_(TheTextState().mutex) {
        if (font_ && !font_->Ready(TheTextState())) font_.reset();
    }
    // False both when the handle is no DC with a known font and when the font could not be loaded,
    // so callers need only this one test.
    explicit operator bool() const { return font_ != nullptr; }
    FreeTypeFont* operator->() const { return font_.get(); }

private:
    // The order of these two members matters. They are initialised top to bottom, so the font is
    // looked up before the lock is taken, and destroyed bottom to top, so the lock is released
    // before the font reference goes. The other way round, dropping the last reference would lock
    // the mutex a second time in the font's destructor.
    std::shared_ptr<FreeTypeFont> font_;
    std::unique_lock<std::mutex> lock_;
};

// ---- Glyph outlines ------------------------------------------------------

// Appends a record's bytes.
template <class T>
void Append(std::vector<BYTE>& out, const T& value) {
    // Copies the object representation, so T must be a plain record without pointers or padding
    // that matters to the reader. Going through bytes also avoids any alignment demand on the
    // output.
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// One TTPOLYCURVE record while it is built.
struct Curve {
    WORD type;
    std::vector<POINTFX> points;
};

// The outline as TTPOLYGONHEADER and TTPOLYCURVE records: runs of on-curve
// points are lines, off-curve points with the on-curve point after them are
// quadratic (or cubic) splines.  Every contour ends at its start.
std::vector<BYTE> NativeOutline(const FT_Outline& outline) {
    std::vector<BYTE> out;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        const int count = last - first + 1;
        if (count <= 0) break;
        // The index wraps round the contour, so a walk that starts in the middle runs on from the
        // last point to the first.
        const auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + (i % count)]); };
        const auto point = [&](int i) { return outline.points[first + (i % count)]; };

        // The records need a start point that lies on the curve, which need not be the first point
        // stored.
        int start = 0;
        while (start < count && tag(start) != FT_CURVE_TAG_ON) ++start;
        FT_Vector origin;
        std::vector<std::pair<FT_Vector, int>> sequence;  // the points after the start, back to it; tags
        if (start < count) {
            origin = point(start);
            // Runs up to and including count, so the start point comes last and closes the
            // contour. With four points and start 1 the order is 2, 3, 0, 1.
            for (int i = 1; i <= count; ++i) sequence.emplace_back(point(start + i), tag(start + i));
        } else {  // only off-curve points: start between the last and the first
            // Between two neighbouring quadratic control points TrueType implies an on-curve point
            // halfway, so this midpoint lies on the outline. It is added again at the end to close
            // the contour.
            origin = {(point(count - 1).x + point(0).x) / 2, (point(count - 1).y + point(0).y) / 2};
            for (int i = 0; i < count; ++i) sequence.emplace_back(point(i), tag(i));
            sequence.emplace_back(origin, FT_CURVE_TAG_ON);
        }

        std::vector<Curve> curves;
        bool splineOpen = false;  // the last curve is a spline still waiting for its end point
        // Groups the points into records. An on-curve point ends an open spline, extends a line
        // record or starts a new one; an off-curve point extends an open spline of its type or
        // starts one. The sequence on, on, off, off, on, on becomes a line of 2 points, a spline
        // of 3 and a line of 1.
        for (const auto& [p, t] : sequence) {
            const POINTFX fx{ToFixed(p.x), ToFixed(p.y)};
            if (t == FT_CURVE_TAG_ON) {
                if (!splineOpen && (curves.empty() || curves.back().type != TT_PRIM_LINE)) {
                    curves.push_back({TT_PRIM_LINE, {}});
                }
                splineOpen = false;
            } else {
                const WORD type = t == FT_CURVE_TAG_CUBIC ? TT_PRIM_CSPLINE : TT_PRIM_QSPLINE;
                if (!splineOpen || curves.back().type != type) curves.push_back({type, {}});
                splineOpen = true;
            }
            curves.back().points.push_back(fx);
        }

        // The header states the size of the whole contour, itself included, so the curves are
        // gathered before anything is written. Four line points give 16 + 4 + 4 * 8 = 52 bytes.
        DWORD bytes = sizeof(TTPOLYGONHEADER);
        for (const Curve& curve : curves) bytes += 2 * sizeof(WORD) + curve.points.size() * sizeof(POINTFX);
        Append(out, TTPOLYGONHEADER{bytes, TT_POLYGON_TYPE, POINTFX{ToFixed(origin.x), ToFixed(origin.y)}});
        for (const Curve& curve : curves) {
            Append(out, curve.type);
            Append(out, static_cast<WORD>(curve.points.size()));
            for (const POINTFX& fx : curve.points) Append(out, fx);
        }
        // FreeType stores only the index of each contour's last point; the next contour begins
        // right after it.
        first = last + 1;
    }
    return out;
}

// Coverage of 0..255 as one of `levels` levels.
BYTE GreyLevel(BYTE coverage, int levels) {
    // Rounds to the nearest level, with levels - 1 as the highest value. For 65 levels, coverage
    // 128 gives (128 * 64 + 127) / 255 = 32 and 255 gives 64; for 5 levels, 128 gives 2.
    return static_cast<BYTE>((coverage * (levels - 1) + 127) / 255);
}

// A result of 0 means that the format is not a grey one; GetGlyphOutlineA relies on this to tell
// known formats from unknown ones.
int GreyLevels(UINT format) {
    switch (format) {
        case GGO_GRAY2_BITMAP: return 5;
        case GGO_GRAY4_BITMAP: return 17;
        case GGO_GRAY8_BITMAP: return 65;
        default: return 0;
    }
}

// Copies a rendered bitmap into rows padded to 4 bytes, in GDI's form.
std::vector<BYTE> GlyphBitmap(const FT_Bitmap& bitmap, UINT format) {
    const size_t width = bitmap.width;
    const size_t rows = bitmap.rows;
    // One bit per pixel for GGO_BITMAP, one byte for the grey formats. A glyph 9 pixels wide takes
    // 4 bytes a row in the first form and 12 in the second.
    const size_t stride = format == GGO_BITMAP ? (width + 31) / 32 * 4 : (width + 3) / 4 * 4;
    std::vector<BYTE> out(stride * rows, 0);
    const int levels = GreyLevels(format);
    for (size_t y = 0; y < rows; ++y) {
        // FreeType's row distance is independent of GDI's padding and may be negative, so rows are
        // copied one at a time with signed arithmetic.
        const BYTE* source = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        BYTE* target = out.data() + y * stride;
        if (format == GGO_BITMAP) {
            // Only the bytes that hold pixels are copied, 2 for a width of 9; the padding keeps
            // the zeros the vector was made with.
            std::memcpy(target, source, (width + 7) / 8);
        } else {
            for (size_t x = 0; x < width; ++x) target[x] = GreyLevel(source[x], levels);
        }
    }
    return out;
}

}  // namespace

// ---- Fonts -------------------------------------------------------------------

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (font == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGFONTA description = *font;
    // Cuts an unterminated name at LF_FACESIZE - 1 characters, so the stored description, which
    // Describe hands out, always has a terminated name.
    description.lfFaceName[LF_FACESIZE - 1] = '\0';
    return platform::AddFontObject(std::make_shared<FreeTypeFont>(description));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = static_cast<BYTE>(italic);
    font.lfUnderline = static_cast<BYTE>(underline);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // The record starts zeroed and the last byte is never written, so the name stays terminated. A
    // null name leaves it empty, and the face is then chosen by pitch and family.
    if (faceName != nullptr) std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&font);
}

// ---- Queries -------------------------------------------------------------------

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
    FontAccess font(dc);
    if (!font || metrics == nullptr) return FALSE;
    *metrics = font->metrics();
    return TRUE;
}

// A null metrics pointer asks for the size needed; a buffer smaller than the structure gets 0 and
// nothing is written. The answer is built in a zeroed local, so the fields of a table that the
// face lacks stay 0.
UINT GetOutlineTextMetricsA(HDC dc, UINT size, LPOUTLINETEXTMETRICA metrics) {
    FontAccess font(dc);
    if (!font) return 0;
    if (metrics == nullptr) return sizeof(OUTLINETEXTMETRICA);
    if (size < sizeof(OUTLINETEXTMETRICA)) return 0;
    const FT_Face face = font->face();
    const int em = face->units_per_EM;
    const int ppem = font->ppem();
    const auto scale = [&](long v) { return Scale(v, ppem, em); };
    // These tables belong to the face and must not be freed. The pointer is null when the font has
    // no such table, hence the tests below.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));

    OUTLINETEXTMETRICA otm{};
    otm.otmSize = sizeof(OUTLINETEXTMETRICA);
    otm.otmTextMetrics = font->metrics();
    otm.otmEMSquare = static_cast<UINT>(em);
    // Font coordinates grow upwards, so the top of the box is yMax and the bottom is yMin.
    otm.otmrcFontBox = RECT{scale(face->bbox.xMin), scale(face->bbox.yMax), scale(face->bbox.xMax),
                            scale(face->bbox.yMin)};
    if (post != nullptr) {
        otm.otmsUnderscoreSize = scale(post->underlineThickness);
        otm.otmsUnderscorePosition = scale(post->underlinePosition);
        // The angle is 16.16 degrees, negative for a slant to the right: -12 degrees is -786432,
        // which gives -120.
        otm.otmItalicAngle = static_cast<int>(post->italicAngle * 10 / 65536);  // tenths of a degree
    }
    if (os2 != nullptr) {
        std::memcpy(&otm.otmPanoseNumber, os2->panose, sizeof(PANOSE));
        otm.otmfsSelection = os2->fsSelection;
        otm.otmfsType = os2->fsType;
        otm.otmAscent = scale(os2->sTypoAscender);
        otm.otmDescent = scale(os2->sTypoDescender);
        // The field is unsigned, so a negative gap would turn into a huge number if it were not
        // raised to 0.
        otm.otmLineGap = static_cast<UINT>(std::max<LONG>(0, scale(os2->sTypoLineGap)));
        // Cap height and x-height exist only from version 2 of the OS/2 table on.
        if (os2->version >= 2) {
            otm.otmsCapEmHeight = static_cast<UINT>(std::max<LONG>(0, scale(os2->sCapHeight)));
            otm.otmsXHeight = static_cast<UINT>(std::max<LONG>(0, scale(os2->sxHeight)));
        }
        otm.otmptSubscriptSize = POINT{scale(os2->ySubscriptXSize), scale(os2->ySubscriptYSize)};
        otm.otmptSubscriptOffset = POINT{scale(os2->ySubscriptXOffset), scale(os2->ySubscriptYOffset)};
        otm.otmptSuperscriptSize = POINT{scale(os2->ySuperscriptXSize), scale(os2->ySuperscriptYSize)};
        otm.otmptSuperscriptOffset = POINT{scale(os2->ySuperscriptXOffset), scale(os2->ySuperscriptYOffset)};
        otm.otmsStrikeoutSize = static_cast<UINT>(std::max<LONG>(0, scale(os2->yStrikeoutSize)));
        otm.otmsStrikeoutPosition = scale(os2->yStrikeoutPosition);
    }
    if (hhea != nullptr) {
        otm.otmsCharSlopeRise = hhea->caret_Slope_Rise;
        otm.otmsCharSlopeRun = hhea->caret_Slope_Run;
        otm.otmMacAscent = scale(hhea->Ascender);
        otm.otmMacDescent = scale(hhea->Descender);
        otm.otmMacLineGap = static_cast<UINT>(std::max<LONG>(0, scale(hhea->Line_Gap)));
    }
    if (head != nullptr) otm.otmusMinimumPPEM = head->Lowest_Rec_PPEM;
    std::memcpy(metrics, &otm, sizeof(otm));
    return sizeof(OUTLINETEXTMETRICA);
}

// Loads one glyph under the caller's matrix and answers with its metrics and, if asked, its bitmap
// or outline. A null buffer or size 0 asks for the byte count. The metrics are stored before the
// buffer size is checked, so they are filled in even when a buffer that is too small makes the
// call answer GDI_ERROR.
DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix) {
    const bool known = format == GGO_METRICS || format == GGO_BITMAP || format == GGO_NATIVE || GreyLevels(format) != 0;
    if (!known || matrix == nullptr || metrics == nullptr || character > 0xFF) return GDI_ERROR;
    FontAccess font(dc);
    if (!font) return GDI_ERROR;
    const FT_Face face = font->face();

    // FT_Matrix lists xx, xy, yx, yy. GDI's eM21 is the share of y in the new x, so it takes the
    // second place and eM12 the third.
    FT_Matrix transform{ToFtFixed(matrix->eM11), ToFtFixed(matrix->eM21), ToFtFixed(matrix->eM12),
                        ToFtFixed(matrix->eM22)};
    const bool transformed = !IsIdentity(*matrix);
    FT_Set_Transform(face, transformed ? &transform : nullptr, nullptr);
    // One-bit glyphs are hinted for black and white, to suit the monochrome rendering below.
    const FT_Int32 flags = format == GGO_BITMAP ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
    FT_Error error = FT_Load_Glyph(face, font->GlyphIndex(character), flags);
    // The transform is a setting of the face and would stay in force for later loads, so the
    // advances and widths of other queries would come out transformed too. It is cleared even when
    // the load failed.
    if (transformed) FT_Set_Transform(face, nullptr, nullptr);
    const FT_GlyphSlot slot = face->glyph;
    // A glyph that the face supplies as a ready-made bitmap has no outline to render or convert,
    // so it is refused.
    if (error != 0 || slot->format != FT_GLYPH_FORMAT_OUTLINE) return GDI_ERROR;

    GLYPHMETRICS gm{};
    gm.gmCellIncX = static_cast<short>((slot->advance.x + 32) >> 6);
    gm.gmCellIncY = static_cast<short>((slot->advance.y + 32) >> 6);
    std::vector<BYTE> result;
    if (format == GGO_NATIVE) {
        FT_BBox box;
        // The control box covers the control points too, so it may be larger than the curve
        // itself, but it never cuts anything off.
        FT_Outline_Get_CBox(&slot->outline, &box);
        // Masking with -64 rounds down to a whole pixel, for negative values as well, and adding
        // 63 first rounds up. From xMin -10 and xMax 100 come -64 and 128, a box 3 pixels wide
        // that starts at -1.
        const FT_Pos left = box.xMin & -64, right = (box.xMax + 63) & -64;
        const FT_Pos bottom = box.yMin & -64, top = (box.yMax + 63) & -64;
        gm.gmBlackBoxX = static_cast<UINT>((right - left) >> 6);
        gm.gmBlackBoxY = static_cast<UINT>((top - bottom) >> 6);
        gm.gmptGlyphOrigin = POINT{static_cast<LONG>(left >> 6), static_cast<LONG>(top >> 6)};
        result = NativeOutline(slot->outline);
    } else {
        // Done for GGO_METRICS as well, because the black box and origin are read from the
        // rendered bitmap.
        if (FT_Render_Glyph(slot, format == GGO_BITMAP ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
            return GDI_ERROR;
        }
        gm.gmBlackBoxX = slot->bitmap.width;
        gm.gmBlackBoxY = slot->bitmap.rows;
        gm.gmptGlyphOrigin = POINT{slot->bitmap_left, slot->bitmap_top};
        if (format != GGO_METRICS) result = GlyphBitmap(slot->bitmap, format);
    }
    if (gm.gmBlackBoxX == 0 || gm.gmBlackBoxY == 0) {  // nothing to draw: one empty pixel, no bytes
        gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
        result.clear();
    }
    *metrics = gm;
    if (format == GGO_METRICS) return 0;
    if (buffer == nullptr || size == 0) return static_cast<DWORD>(result.size());
    if (size < result.size()) return GDI_ERROR;
    std::copy(result.begin(), result.end(), static_cast<BYTE*>(buffer));
    return static_cast<DWORD>(result.size());
}

// Table 'head' arrives as 0x64616568 and is turned round to 0x68656164; table 0 stands for the
// whole font file in both interfaces. With a null buffer or size 0 the answer is the number of
// bytes from the offset to the end, otherwise the number copied, which may be less than size.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size) {
    FontAccess font(dc);
    if (!font) return GDI_ERROR;
    // GDI's tag has the file's first byte lowest; FreeType's has it highest.
    const FT_ULong tag = ((table & 0xFF) << 24) | ((table & 0xFF00) << 8) | ((table >> 8) & 0xFF00) | (table >> 24);
    FT_ULong length = 0;
    // With a length of 0 and no buffer FreeType only reports the size of the table. An offset
    // equal to that size is accepted and leaves 0 bytes to read.
    if (FT_Load_Sfnt_Table(font->face(), tag, 0, nullptr, &length) != 0 || offset > length) return GDI_ERROR;
    FT_ULong wanted = length - offset;
    if (buffer == nullptr || size == 0) return static_cast<DWORD>(wanted);
    wanted = std::min<FT_ULong>(wanted, size);
    // Must return here: FreeType takes a length of 0 as a question for the table's size and would
    // put that size into wanted without copying anything.
    if (wanted == 0) return 0;
    if (FT_Load_Sfnt_Table(font->face(), tag, static_cast<FT_Long>(offset), static_cast<FT_Byte*>(buffer),
                           &wanted) != 0) {
        return GDI_ERROR;
    }
    return static_cast<DWORD>(wanted);
}

// The width is the sum of the hinted whole-pixel advances, without kerning, and the height is that
// of the cell, whatever the text. An empty text may be null and gives width 0. On failure size is
// left untouched.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
    if (size == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
    FontAccess font(dc);
    if (!font) return FALSE;
    LONG width = 0;
    for (int i = 0; i < count; ++i) {
        const int advance = font->Advance(static_cast<unsigned char>(text[i]));
        if (advance < 0) return FALSE;
        width += advance;
    }
    size->cx = width;
    size->cy = font->metrics().tmHeight;
    return TRUE;
}

// Both ends of the range are included, so widths needs last - first + 1 entries, with the width of
// first at index 0. If a glyph fails to load, the entries before it have already been written.
BOOL GetCharWidthFloatA(HDC dc, UINT first, UINT last, float* widths) {
    if (widths == nullptr || first > last || last > 0xFF) return FALSE;
    FontAccess font(dc);
    if (!font) return FALSE;
    for (UINT c = first; c <= last; ++c) {
        // Loaded without hinting and without the cache of Advance, since that holds rounded
        // values. A linear advance of 614400 gives 9.375 pixels here, where Advance would answer
        // with whole pixels.
        if (FT_Load_Glyph(font->face(), font->GlyphIndex(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
            return FALSE;
        }
        // 16.16 pixels, unrounded by hinting.
        widths[c - first] = static_cast<float>(static_cast<double>(font->face()->glyph->linearHoriAdvance) / 65536.0);
    }
    return TRUE;
}

// ---- Font enumeration ------------------------------------------------------

namespace {

// One style of an enumerated family.
struct EnumStyle {
    LONG weight;
    bool italic;
    // Sorts by weight, with the upright style before the italic one of equal weight. This is the
    // order in which the styles of an installed family are reported.
    bool operator<(const EnumStyle& other) const {
        return weight != other.weight ? weight < other.weight : italic < other.italic;
    }
    bool operator==(const EnumStyle& other) const = default;
};

// What the enumeration reports of a family.
struct EnumFamily {
    std::string face;  // Windows-1252
    BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    BYTE charSet = ANSI_CHARSET;
    bool scalable = true;
    std::vector<EnumStyle> styles;
};

// Reported for each aliased family without asking fontconfig whether all four are installed.
const std::vector<EnumStyle> kFourStyles = {{FW_NORMAL, false}, {FW_BOLD, false}, {FW_NORMAL, true}, {FW_BOLD, true}};

BYTE PitchAndFamilyOfFree(const char* freeFace) {
    if (std::strcmp(freeFace, "Liberation Mono") == 0) return FIXED_PITCH | FF_MODERN;
    if (std::strcmp(freeFace, "Liberation Serif") == 0) return VARIABLE_PITCH | FF_ROMAN;
    return VARIABLE_PITCH | FF_SWISS;
}

// The position of the family in fontconfig's list for a generic name; -1
// when it is not listed.  Called with the state's lock held.
int GenericRank(const char* generic, const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return -1;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    // The substitution expands the generic name into the configured list of preferred families, so
    // a family's position in the pattern shows how strongly it is tied to that generic name.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    int rank = -1;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
            rank = i;
            break;
        }
    }
    FcPatternDestroy(pattern);
    return rank;
}

// A family fontconfig has installed under that name; false when it has
// none.  Called with the state's lock held.
bool FontconfigFamily(TextState& state, const std::string& face, EnumFamily& out) {
    if (!state.fontconfigReady) state.fontconfigReady = FcInit() == FcTrue;
    if (!state.fontconfigReady) return false;
    const std::string family = platform::Cp1252ToUtf8(face);
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Only the properties named here are returned for each font. The pattern is used without
    // substitution, so the list holds fonts that really carry the family name.
    FcObjectSet* objects = FcObjectSetBuild(FC_WEIGHT, FC_SLANT, FC_SPACING, FC_SCALABLE, nullptr);
    FcFontSet* fonts = objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
    FcPatternDestroy(pattern);
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (fonts == nullptr) return false;

    bool anyScalable = false;
    bool mono = false;
    std::vector<EnumStyle> scalableStyles;
    std::vector<EnumStyle> bitmapStyles;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        // These defaults hold when a font does not state the property, since a failed get leaves
        // the variable as it was.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        int spacing = FC_PROPORTIONAL;
        FcBool scalable = FcFalse;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        // Converts the weight back to the GDI scale, 200 to 700 for instance. Oblique fonts count
        // as italic, as only the roman slant is upright.
        const EnumStyle style{static_cast<LONG>(FcWeightToOpenType(weight)), slant != FC_SLANT_ROMAN};
        (scalable ? scalableStyles : bitmapStyles).push_back(style);
        anyScalable = anyScalable || scalable;
        mono = mono || spacing == FC_MONO || spacing == FC_CHARCELL;
    }
    FcFontSetDestroy(fonts);
    // If the family has any scalable font, its bitmap fonts are left out; they are reported only
    // when there is nothing else.
    std::vector<EnumStyle>& styles = anyScalable ? scalableStyles : bitmapStyles;
    if (styles.empty()) return false;
    // Several files may share a weight and slant. std::unique removes only neighbours that are
    // equal, so the sort has to come first.
    std::sort(styles.begin(), styles.end());
    styles.erase(std::unique(styles.begin(), styles.end()), styles.end());

    out.face = face;
    out.scalable = anyScalable;
    out.styles = styles;
    if (mono) {
        out.pitchAndFamily = FIXED_PITCH | FF_MODERN;
        return true;
    }
    // The generic list that names the family first classes it.
    const struct {
        const char* generic;
        BYTE pitchAndFamily;
    } classes[] = {{"monospace", FIXED_PITCH | FF_MODERN},
                   {"serif", VARIABLE_PITCH | FF_ROMAN},
                   {"sans-serif", VARIABLE_PITCH | FF_SWISS}};
    int best = -1;
    out.pitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
    for (const auto& c : classes) {
        const int rank = GenericRank(c.generic, family);
        // The lowest rank wins, and a tie keeps the class tested earlier. A family at position 3
        // of the serif list and 0 of the sans-serif list is classed as Swiss; one in none of the
        // lists keeps FF_DONTCARE.
        if (rank >= 0 && (best < 0 || rank < best)) {
            best = rank;
            out.pitchAndFamily = c.pitchAndFamily;
        }
    }
    return true;
}

// Aliased names and Symbol are answered without the lock, as they need only constant data. They
// are reported in the table's spelling, so a request for "arial" gives "Arial"; an installed
// family keeps the caller's spelling.
bool FindEnumFamily(const std::string& face, EnumFamily& out) {
    for (const FaceAlias& alias : kFaceAliases) {
        if (platform::Cp1252EqualNoCase(face, alias.windows)) {
            out.face = alias.windows;
            out.pitchAndFamily = PitchAndFamilyOfFree(alias.free);
            out.styles = kFourStyles;
            return true;
        }
    }
    if (platform::Cp1252EqualNoCase(face, "Symbol")) {
        out.face = "Symbol";
        out.pitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
        out.charSet = SYMBOL_CHARSET;
        out.styles = {{FW_NORMAL, false}};
        return true;
    }
    TextState& state = TheTextState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return FontconfigFamily(state, face, out);
}

}  // namespace

// The DC is ignored. The answer is the callback's last result, or 1 when there was nothing to
// report, so 0 always means that the callback stopped the enumeration.
int EnumFontFamiliesA(HDC, LPCSTR family, FONTENUMPROCA proc, LPARAM data) {
    if (family == nullptr || proc == nullptr) return 1;
    const std::string face(family, strnlen(family, LF_FACESIZE - 1));
    EnumFamily found;
    if (face.empty() || !FindEnumFamily(face, found)) return 1;

    int answer = 1;
    // The text lock is no longer held here, so the callback may create and measure fonts itself.
    for (const EnumStyle& style : found.styles) {
        LOGFONTA font{};
        font.lfHeight = kDefaultCellHeight;
        font.lfWeight = style.weight;
        font.lfItalic = style.italic ? 1 : 0;
        font.lfCharSet = found.charSet;
        font.lfOutPrecision = found.scalable ? OUT_STROKE_PRECIS : OUT_STRING_PRECIS;
        font.lfClipPrecision = CLIP_STROKE_PRECIS;
        font.lfQuality = DRAFT_QUALITY;
        font.lfPitchAndFamily = found.pitchAndFamily;
        // At most LF_FACESIZE - 1 bytes go into the zeroed record, so the name stays terminated.
        std::memcpy(font.lfFaceName, found.face.data(), std::min<std::size_t>(found.face.size(), LF_FACESIZE - 1));

        // No face is opened, so only what is known from the style and the fixed character range is
        // filled in; ascent, descent and widths stay 0.
        TEXTMETRICA metrics{};
        metrics.tmHeight = kDefaultCellHeight;
        metrics.tmWeight = style.weight;
        metrics.tmItalic = font.lfItalic;
        metrics.tmCharSet = found.charSet;
        metrics.tmFirstChar = kFirstChar;
        metrics.tmLastChar = kLastChar;
        metrics.tmDefaultChar = kDefaultChar;
        metrics.tmBreakChar = kBreakChar;
        // TMPF_FIXED_PITCH set means a variable pitch.
        BYTE pitch = (found.pitchAndFamily & 0x03) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH;
        if (found.scalable) pitch |= TMPF_VECTOR | TMPF_TRUETYPE;
        metrics.tmPitchAndFamily = static_cast<BYTE>((found.pitchAndFamily & 0xF0) | pitch);

        // Both records are locals of this pass, so the callback must copy whatever it wants to
        // keep.
        answer = proc(&font, &metrics, found.scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, data);
        if (answer == 0) break;
    }
    return answer;
}

namespace platform {

// Answers with the previous chooser so that the caller can put it back. Fonts that have already
// been loaded, or have failed to load, keep their result; only fonts first used afterwards go
// through the new chooser.
FontFileChooser InstallFontFileChooser(FontFileChooser chooser) {
    TextState& state = TheTextState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return std::exchange(state.chooser, chooser);
}

// Runs the same search as loading a font, without opening the file. The path is empty when nothing
// was found, and the index within a collection file is not passed on.
std::string ResolveFontFile(const LOGFONTA& font) {
    TextState& state = TheTextState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return ResolveLocked(state, font).path;
}

}  // namespace platform
