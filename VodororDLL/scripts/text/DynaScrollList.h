#pragma once
// The scroll-list declaration of a page script: a list widget (a standard
// list, or a tree list) at a place on the page fed with the rows of a named
// text, with an optional vertical scroll bar made of scroller pictures and
// scroll buttons taken from the page's scripted buttons.  It takes part in
// the page's focus chain like an entry field.
//
// Archive form (little-endian; the version word is written once before the
// first list of an archive and read once; versions 1 to 7 are accepted),
// newest fields first, each row only in records of its version or later:
//    7  tree list (byte)
//    6  icon spacing (32-bit)
//    5  bubble back colour, bubble frame colour (32-bit each)
//    3  scroller margins top, bottom, left, right (32-bit each)
//    2  next field, previous field (script string objects), multiple
//       selection (byte), enter sequence (object)
//   all name (a pooled text in a CAS project, else a CObString object),
//       scroller alignment, line spacing (32-bit each), text name, scroller
//       button name (script string objects); width, height, x, y (32-bit
//       each from version 4, 16-bit before); list margins top, bottom, left,
//       right (32-bit each); the button names (script string objects, then
//       a null object); the normal, pressed and grayed colours, each a flag
//       byte followed when non-zero by the inactive, active and focus colours
//       (32-bit each); the scroller top, tile and bottom pictures, each a
//       flag byte followed when non-zero by the inactive, active and focus
//       picture names (script string objects)
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/TypedList.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/scripts/text/DynaEditBase.h"

class DynaSeq;
class Page;
class SimpString;
class TextEdit;

class DynaScrollList : public DynaEditBase {
    DECLARE_SERIAL(DynaScrollList)
public:
    // Where the scroll bar stands: 0 at the left, any other value at the
    // right.
    enum Align : int32_t { AlignLeft = 0, AlignRight = 1 };

    // The colours of a state of the lines (0xAARRGGBB words).
    class Colors {
    public:
        void SetInactColor(DWORD color) { m_nInact = color; }
        void SetActColor(DWORD color) { m_nAct = color; }
        void SetFocusColor(DWORD color) { m_nFocus = color; }
        DWORD GetInactColor() const { return m_nInact; }
        DWORD GetActColor() const { return m_nAct; }
        DWORD GetFocusColor() const { return m_nFocus; }

    private:
        DWORD m_nInact = 0;
        DWORD m_nAct = 0;
        DWORD m_nFocus = 0;
    };

    // The picture names of a part of the scroll bar.  Each setter takes the
    // string over and deletes the one it replaces.
    class ScrollerPics {
    public:
        ScrollerPics() = default;
        ~ScrollerPics();
        ScrollerPics(const ScrollerPics&) = delete;
        ScrollerPics& operator=(const ScrollerPics&) = delete;
        void SetInactPic(SimpString* name);
        void SetActPic(SimpString* name);
        void SetFocusPic(SimpString* name);
        SimpString* GetInactPic() const { return m_pInact; }
        SimpString* GetActPic() const { return m_pAct; }
        SimpString* GetFocusPic() const { return m_pFocus; }

    private:
        SimpString* m_pInact = nullptr;
        SimpString* m_pAct = nullptr;
        SimpString* m_pFocus = nullptr;
    };

    explicit DynaScrollList(const char* name = nullptr);
    ~DynaScrollList() override;
    DynaScrollList(const DynaScrollList&) = delete;
    DynaScrollList& operator=(const DynaScrollList&) = delete;

    const char* GetName() const;
    int IsNamed(const char* name) const override;

    // Every setter takes the string, sequence, colour set or picture set
    // over and deletes the one it replaces.
    void SetNormalColors(Colors* colors);
    void SetPressedColors(Colors* colors);
    void SetGrayedColors(Colors* colors);
    Colors* GetNormalColors() const { return m_pNormal; }
    Colors* GetPressedColors() const { return m_pPressed; }
    Colors* GetGrayedColors() const { return m_pGrayed; }
    void SetBubblebackColor(LONG color) { m_nBubbleBack = color; }
    void SetBubbleframeColor(LONG color) { m_nBubbleFrame = color; }
    LONG GetBubblebackColor() const { return m_nBubbleBack; }
    LONG GetBubbleframeColor() const { return m_nBubbleFrame; }
    void SetLinespacing(LONG spacing) { m_nLineSpacing = spacing; }
    LONG GetLinespacing() const { return m_nLineSpacing; }
    void SetTextName(SimpString* name);
    CString GetTextName(Page* page) override;
    void SetSize(LONG width, LONG height);
    void SetPos(LONG x, LONG y);
    LONG GetWidth() const { return m_nWidth; }
    LONG GetHeight() const { return m_nHeight; }
    CPoint32 GetPos() const { return CPoint32(m_nX, m_nY); }
    void SetMultipleSelection(bool on) { m_bMultiple = on; }
    bool GetMultipleSelection() const { return m_bMultiple; }
    void SetEnterSeq(DynaSeq* seq);
    DynaSeq* GetEnterSeq() override { return m_pEnterSeq; }
    void SetTopMargin(LONG margin) { m_nTop = margin; }
    void SetBottomMargin(LONG margin) { m_nBottom = margin; }
    void SetLeftMargin(LONG margin) { m_nLeft = margin; }
    void SetRightMargin(LONG margin) { m_nRight = margin; }
    void SetScrollerYTopMargin(LONG margin) { m_nScrollerTop = margin; }
    void SetScrollerYBottomMargin(LONG margin) { m_nScrollerBottom = margin; }
    void SetScrollerYLeftMargin(LONG margin) { m_nScrollerLeft = margin; }
    void SetScrollerYRightMargin(LONG margin) { m_nScrollerRight = margin; }
    void SetScrollerYAlign(Align align) { m_ScrollerAlign = align; }
    Align GetScrollerYAlign() const { return m_ScrollerAlign; }
    void SetScrollerYButtonName(SimpString* name);
    void SetScrollerYTopPics(ScrollerPics* pics);
    void SetScrollerYTilePics(ScrollerPics* pics);
    void SetScrollerYBottomPics(ScrollerPics* pics);
    void SetNextEntryField(SimpString* name);
    void SetPrevEntryField(SimpString* name);
    void SetIconSpacing(LONG spacing) { m_nIconSpacing = spacing; }
    LONG GetIconSpacing() const { return m_nIconSpacing; }
    void SetTreeList(bool on) { m_bTreeList = on; }
    bool GetTreeList() const { return m_bTreeList; }
    // Appends the name of a scripted button that becomes a scroll button.
    void AddButton(SimpString* name);
    int GetButtonCount() const { return static_cast<int>(m_Buttons.GetCount()); }

    bool IsFormatted() override { return true; }
    // A new list widget on the page, as its keyboard field.
    TextEdit* Activate(Page* page) override;

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    static short sm_versionDynaScrollList;

protected:
    CObString* m_pName = nullptr;
    Colors* m_pNormal = nullptr;
    Colors* m_pPressed = nullptr;
    Colors* m_pGrayed = nullptr;
    LONG m_nBubbleBack = -1;
    LONG m_nBubbleFrame = -1;
    LONG m_nLineSpacing = 0;
    SimpString* m_pTextName = nullptr;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
    LONG m_nX = 0;
    LONG m_nY = 0;
    bool m_bMultiple = false;
    DynaSeq* m_pEnterSeq = nullptr;
    LONG m_nTop = 0, m_nBottom = 0, m_nLeft = 0, m_nRight = 0;
    LONG m_nScrollerTop = 0, m_nScrollerBottom = 0, m_nScrollerLeft = 0, m_nScrollerRight = 0;
    Align m_ScrollerAlign = AlignRight;
    SimpString* m_pScrollerButton = nullptr;
    ScrollerPics* m_pTopPics = nullptr;
    ScrollerPics* m_pTilePics = nullptr;
    ScrollerPics* m_pBottomPics = nullptr;
    SimpString* m_pNextField = nullptr;
    SimpString* m_pPrevField = nullptr;
    LONG m_nIconSpacing = 32;
    bool m_bTreeList = false;
    CList<SimpString*, SimpString*> m_Buttons{10};  // owned
};
