#pragma once
// The text-field declaration of a page script (DynaText): a named text with
// its font, position, alignment, multi-line limits, colour and rotation, and
// optional group, format-string and relative-position names.  Starting it on
// a page creates the page's text object; setting a text shows it there.
//
// Archive form (little-endian; the version word goes before the first text
// of an archive, and before every text while the version read is 6 or
// lower; versions 8 to 14 are accepted):
//   14  relative name (script string object or null)
//   13  rotation (32-bit)
//   12  colour word: has-colour flag, red, green, blue (bytes 0 to 3)
//   11  maximum width, maximum lines, line spacing (16-bit each)
//   10  format string (script string object or null)
//    9  group name (script string object or null)
//   all z-order (16-bit), name (a pooled text in a CAS project, else a
//       CObString object or null), font (object or null), text field
//       (object or null), x, y (32-bit), alignment (16-bit)
// An older version holds only the groups of its own number and below.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/richtext/TextObject.h"

class Font;
class Page;
class SimpString;
class TextField;

class DynaText : public DObject {
    DECLARE_SERIAL(DynaText)
public:
    // A null name gives a text without name.  Every other member is cleared.
    explicit DynaText(const char* name = nullptr);
    ~DynaText() override;
    DynaText(const DynaText&) = delete;
    DynaText& operator=(const DynaText&) = delete;

    // The name ("" for none); non-zero when it is exactly `name`.
    const char* GetTextName() const;
    int IsNamed(const char* name) const;

    // The script strings, rendered for the page without clone handler (""
    // when unset).  A setter deletes the string it replaces unless the
    // project owns it, and takes the new one over.
    void SetGroupName(SimpString* group);
    CString GetGroupName(Page* page) const;
    void SetFormatString(SimpString* format);
    CString GetFormatString(Page* page) const;
    // The name of the object or button the text follows.
    void SetRelativeName(SimpString* relative);
    CString GetRelativeName(Page* page) const;

    // The font and the text field are the project's.
    void SetFont(Font* font) { m_pFont = font; }
    Font* GetFont() const { return m_pFont; }
    void SetTextfield(TextField* field) { m_pTextField = field; }
    TextField* GetTextfield() const { return m_pTextField; }

    void SetPos(long x, long y);
    LONG GetX() const { return m_lX; }
    LONG GetY() const { return m_lY; }
    void SetAlignment(TextObjectNS::Alignment alignment) { m_Alignment = alignment; }
    TextObjectNS::Alignment GetAlignment() const { return m_Alignment; }
    void SetZOrder(short z) { m_sZOrder = z; }
    short GetZOrder() const { return m_sZOrder; }
    // Multi-line limits; 0 means not set.
    void SetMaxwidth(short width) { m_sMaxWidth = width; }
    void SetMaxlines(short lines) { m_sMaxLines = lines; }
    void SetLinespacing(short spacing) { m_sLineSpacing = spacing; }
    short GetMaxwidth() const { return m_sMaxWidth; }
    short GetMaxlines() const { return m_sMaxLines; }
    short GetLinespacing() const { return m_sLineSpacing; }
    // The colour of the letters; GetColor fills the bytes only when the text
    // has a colour, and answers whether it has.
    void SetColor(bool hasColor, unsigned char red, unsigned char green, unsigned char blue);
    bool GetColor(unsigned char& red, unsigned char& green, unsigned char& blue) const;
    // Degrees.
    void SetRotate(long degrees) { m_lRotate = static_cast<LONG>(degrees); }
    LONG GetRotate() const { return m_lRotate; }

    // Creates the text object on the page (Page::AddText) with its limits,
    // colour and rotation.
    void Start(Page* page);
    // Shows the text in the page's text object, starting the declaration on
    // the page first when the page has none; with a relative name the text
    // then follows the object or button of that name.
    void SetText(Page* page, const char* text);

    // The declaration as script text.
    CString DumpSource() const;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaText;

protected:
    CObString* m_pName = nullptr;
    SimpString* m_pGroupName = nullptr;
    SimpString* m_pFormatString = nullptr;
    SimpString* m_pRelativeName = nullptr;
    Font* m_pFont = nullptr;            // the project's
    TextField* m_pTextField = nullptr;  // the project's
    LONG m_lX = 0;
    LONG m_lY = 0;
    TextObjectNS::Alignment m_Alignment{};
    short m_sZOrder = 0;
    short m_sMaxWidth = 0;
    short m_sMaxLines = 0;
    short m_sLineSpacing = 0;
    bool m_bHasColor = false;
    unsigned char m_Color[3] = {0, 0, 0};
    LONG m_lRotate = 0;
};

// Formatted texts are declared beside the texts.
#include "VodororDLL/scripts/text/DynaFormattedText.h"
