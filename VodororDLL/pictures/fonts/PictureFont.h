#pragma once
// Bitmap fonts whose letters are sprite pictures of a base object.  A plain
// font has one picture per character code; a sub-pixel font has four per
// code, one per quarter-pixel phase, and measures in quarter pixels.  An
// upper-case font draws lower-case letters with the upper-case pictures.
// The font only points to its letters: they belong to the base object.
#include <array>
#include <memory>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "Sources/WyString.h"

class BaseObject;
class ObjectPicture;

class Font : public DObject {
    DECLARE_SERIAL(Font)
public:
    // The Windows-1252 upper-case mapping (ß and ÷ stay themselves).
    static const std::array<unsigned char, 256> e_acToupper;

    static short sm_versionFont;

    // Without a base object the font is empty (no name, no letters).  With
    // one, the letters are its pictures prefix + character; when a picture
    // prefix + "200" exists the font is sub-pixel and letter 4c + p is
    // prefix + two hex digits of c + the phase digit p.
    Font(BaseObject* pictures, const char* name, const char* prefix, short upperCase, short ascent, short descent,
         short lineSpacing);
    ~Font() override;

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    // The letter of c (mapped when upper-case) at the phase (taken mod 4,
    // used only by a sub-pixel font); null when missing or not loaded.
    ObjectPicture* GetLetter(char c, int phase) const;

    const char* GetFontName() const;
    // 1 when the name equals the font's (case-sensitive), else 0.
    int IsNamed(const char* name) const;

    // The width of the text in pixels; 0 for a null text.
    int GetLength(const char* text) const;

    // Shortens the text with "..." until it fits the width (or cannot be
    // shortened further); true when the text was changed.
    bool ShortenWithEllipsis(CString& text, int width) const;
    bool ShortenWithEllipsis(WyString& text, int width) const;
    // The same for file paths: directories give way from the left first,
    // then the file name is shortened.
    bool ShortenWithEllipsisAsPath(CString& text, int width) const;
    bool ShortenWithEllipsisAsPath(WyString& text, int width) const;

    // Whether the advances (the letters' original widths) are quarter pixels.
    bool IsSubPixel() const { return m_bSubPixel; }

    short GetAscent() const { return m_sAscent; }
    short GetDescent() const { return m_sDescent; }
    short GetLinespacing() const { return m_sLineSpacing; }

protected:
    // The serial factory's construction: an empty font, to be loaded.
    Font() : Font(nullptr, nullptr, nullptr, 0, 0, 0, 0) {}

private:
    using Letters = std::unique_ptr<ObjectPicture*[]>;

    int LetterCount() const { return m_bSubPixel ? 1024 : 256; }
    unsigned char MapCode(unsigned char code) const { return m_sUpperCase ? e_acToupper[code] : code; }
    // Whether letter i goes into the archive: an upper-case font leaves out
    // the letters whose code it maps to another.
    bool IsStoredLetter(int index) const;
    void Load(CArchive& ar);

    CObString* m_pName = nullptr;
    const char* m_pszPoolName = nullptr;  // the name when it comes from a string pool
    short m_sUpperCase = 0;
    short m_sAscent = 0;
    short m_sDescent = 0;
    short m_sLineSpacing = 0;
    bool m_bSubPixel = false;
    Letters m_ppLetters;
};
