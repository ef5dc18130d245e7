#pragma once
// The formatted-text declaration of a page script: a rich text shown on the
// page through a formatted-text picture at a position (or relative to an
// object or button), with a layout width, alignment, z-order and, for plain
// texts given to it, a font, size, styles and colour.  The page keeps the
// picture under the declaration's name.
//
// Archive form (little-endian; the version word goes before the first text
// of an archive, and before every text while the version read is 1; versions
// 1 to 3 are accepted), newest fields first:
//    3  no wrap (byte)
//    2  relative name (script string object)
//   all colour (4 bytes: reserved, red, green, blue), maximum width
//       (16-bit), group name (script string object), z-order (16-bit), name
//       (a pooled text in a CAS project, else a CObString object), x, y
//       (32-bit), font name (script string object), vertical alignment,
//       horizontal alignment (16-bit each), bold, italic, underline,
//       strikeout (bytes), size (32-bit), RTF (byte)
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/TextObject.h"

class ActiveObject;
class Page;
class SimpString;

class DynaFormattedText : public DObject {
    DECLARE_SERIAL(DynaFormattedText)
public:
    explicit DynaFormattedText(const char* name = nullptr);
    ~DynaFormattedText() override;
    DynaFormattedText(const DynaFormattedText&) = delete;
    DynaFormattedText& operator=(const DynaFormattedText&) = delete;

    // The declaration's name ("" for none); the page script and the page's
    // pictures are keyed by it.
    const char* GetTextName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    // Every setter of a string takes it over and deletes the one it replaces
    // (unless the project owns it).
    void SetGroupName(SimpString* group);
    SimpString* GetGroupName() const { return m_pGroupName; }
    // The name of the object or button the text is placed relative to.
    void SetRelativeName(SimpString* relative);
    SimpString* GetRelativeName() const { return m_pRelativeName; }
    void SetPos(long x, long y);
    CPoint32 GetPosition() const { return CPoint32(m_nX, m_nY); }
    void SetZOrder(short z) { m_sZOrder = z; }
    short GetZOrder() const { return m_sZOrder; }
    // The layout width.
    void SetMaxwidth(short width) { m_sMaxWidth = width; }
    short GetMaxwidth() const { return m_sMaxWidth; }
    void SetFontName(SimpString* name);
    SimpString* GetFontName() const { return m_pFontName; }
    void SetVAlignment(FormattedTextPicture::Align align) { m_VAlign = align; }
    FormattedTextPicture::Align GetVAlignment() const { return m_VAlign; }
    void SetHAlignment(TextObjectNS::Alignment align) { m_HAlign = align; }
    TextObjectNS::Alignment GetHAlignment() const { return m_HAlign; }
    void SetBold(bool on) { m_bBold = on; }
    bool GetBold() const { return m_bBold; }
    void SetItalic(bool on) { m_bItalic = on; }
    bool GetItalic() const { return m_bItalic; }
    void SetUnderline(bool on) { m_bUnderline = on; }
    bool GetUnderline() const { return m_bUnderline; }
    void SetStrikeout(bool on) { m_bStrikeout = on; }
    bool GetStrikeout() const { return m_bStrikeout; }
    // Points.
    void SetSize(LONG size) { m_nSize = size; }
    LONG GetSize() const { return m_nSize; }
    // The texts given are RTF.
    void SetRTF(bool on) { m_bRTF = on; }
    bool GetRTF() const { return m_bRTF; }
    void SetNoWrap(bool on) { m_bNoWrap = on; }
    bool GetNoWrap() const { return m_bNoWrap; }
    void SetColor(BYTE red, BYTE green, BYTE blue);
    void GetColor(BYTE& red, BYTE& green, BYTE& blue) const;

    // A new picture registered with the page under the name, shown by a new
    // object at the position; its text is empty.
    FormattedTextPicture* Activate(Page* page);
    // Shows the text in the page's picture of this name (made first when the
    // page has none): as RTF, or as a plain text in the declaration's font.
    void SetText(Page* page, const char* text);

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    static short sm_versionDynaFormattedText;

protected:
    // A new object on the page's screen showing the picture on the path.
    ActiveObject* MakeObject(Page* page, FormattedTextPicture* picture, bool relative);

    CObString* m_pName = nullptr;
    SimpString* m_pGroupName = nullptr;
    SimpString* m_pRelativeName = nullptr;
    LONG m_nX = 0;
    LONG m_nY = 0;
    short m_sZOrder = 0;
    short m_sMaxWidth = 0;
    SimpString* m_pFontName = nullptr;
    FormattedTextPicture::Align m_VAlign = FormattedTextPicture::AlignTop;
    TextObjectNS::Alignment m_HAlign = TextObjectNS::Left;
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeout = false;
    LONG m_nSize = 12;
    bool m_bRTF = false;
    bool m_bNoWrap = false;
    // Reserved byte, red, green, blue.
    BYTE m_Color[4] = {0, 0, 0, 0};
};
