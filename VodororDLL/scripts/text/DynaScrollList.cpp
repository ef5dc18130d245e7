// Scroll-list declarations: the list widget they make on a page and their
// archive form.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"

#include <cstring>
#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/scroll/CommonObjectFocusScroller.h"
#include "VodororDLL/widgets/lists/COStandardList.h"
#include "VodororDLL/widgets/lists/COTreeViewList.h"
#include "VodororDLL/widgets/lists/CommonObjectList.h"
#include "VodororDLL/widgets/lists/ListElementStandardFactory.h"

// Holds what a page script says about a list and, in Activate, turns it into a new list widget for
// one page. The fields are filled through the setters or by Serialize, which uses the same setters
// for most owned parts, so loading over a filled declaration frees what it replaces. Names stay
// script strings until Activate renders them for its page. Activate changes no field, so the
// declaration must be complete before the call.
IMPLEMENT_SERIAL_VERSION(DynaScrollList);
IMPLEMENT_SERIAL(DynaScrollList, DObject, 1)

namespace {

// A new field needs a higher number here, a version test ahead of the others in Serialize and a
// write at the same place in Store.
constexpr short kDynaScrollListVersion = 7;
constexpr short kDynaScrollListOldest = 1;
// Below every accepted version: the word is read once per archive.
constexpr short kDynaScrollListPerObject = 0;

// The list's colours without colour sets.
constexpr LONG kNormalInactive = static_cast<LONG>(0xFF000000);
constexpr LONG kPressedInactive = 0xFF0000;
constexpr LONG kNoFocusColour = -1;

// For the colour and picture sets. Setting the pointer already held does nothing; without the test
// the set would be deleted while the field still pointed to it. The field takes the new value
// before the old one is deleted, and a null value just clears it.
template <typename Owned>
void ReplaceOwned(Owned*& field, Owned* value) {
    if (field != value) delete std::exchange(field, value);
}

// Renders a name without a clone handler. Callers may pass a null string, as GetTextName does when
// no text name is set.
CString RenderScrollListName(const SimpString* string, Page* page) { return SimpString::Char(string, page, nullptr); }

// A zero flag byte gives null, which the setter stores as "no set" and Activate answers with the
// default colours. The three words are read before the set is allocated, so an exception from the
// archive leaves nothing to free.
DynaScrollList::Colors* LoadColors(CArchive& ar) {
    BYTE present = 0;
    ar >> present;
    if (present == 0) return nullptr;
    DWORD inact = 0, act = 0, focus = 0;
    ar >> inact >> act >> focus;
    auto* colors = new DynaScrollList::Colors;
    colors->SetInactColor(inact);
    colors->SetActColor(act);
    colors->SetFocusColor(focus);
    return colors;
}

// A zero flag byte gives null, for which Activate uses empty picture names. Inside a set that is
// present, each name can still be null.
DynaScrollList::ScrollerPics* LoadPics(CArchive& ar) {
    BYTE present = 0;
    ar >> present;
    if (present == 0) return nullptr;
    auto* pics = new DynaScrollList::ScrollerPics;
    // Each load can throw. The names read so far already belong to the set, so deleting it frees
    // them too.
    try {
        pics->SetInactPic(SimpString::LoadHeld(ar));
        pics->SetActPic(SimpString::LoadHeld(ar));
        pics->SetFocusPic(SimpString::LoadHeld(ar));
    } catch (...) {
        delete pics;
        throw;
    }
    return pics;
}

}  // namespace

// ---- Picture sets ----------------------------------------------------------------

DynaScrollList::ScrollerPics::~ScrollerPics() {
    // Script strings are let go with KillHeld here and in the declaration, never with a plain
    // delete.
    SimpString::KillHeld(m_pInact);
    SimpString::KillHeld(m_pAct);
    SimpString::KillHeld(m_pFocus);
}

void DynaScrollList::ScrollerPics::SetInactPic(SimpString* name) { Replace(m_pInact, name); }
void DynaScrollList::ScrollerPics::SetActPic(SimpString* name) { Replace(m_pAct, name); }
void DynaScrollList::ScrollerPics::SetFocusPic(SimpString* name) { Replace(m_pFocus, name); }

// ---- Declaration -----------------------------------------------------------------

DynaScrollList::DynaScrollList(const char* name) {
    // Without a name m_pName stays null, which differs from an empty name: IsNamed("") matches the
    // empty name but not the missing one.
    if (name != nullptr) m_pName = new CObString(name);
}

// Frees the declaration's own parts only. Widgets made by Activate are not touched, as no pointer
// to them is kept.
DynaScrollList::~DynaScrollList() {
    DObject::Kill(m_pName);
    delete m_pNormal;
    delete m_pPressed;
    delete m_pGrayed;
    SimpString::KillHeld(m_pTextName);
    DObject::Kill(m_pEnterSeq);
    SimpString::KillHeld(m_pScrollerButton);
    // Deleting a picture set also lets go of its three names.
    delete m_pTopPics;
    delete m_pTilePics;
    delete m_pBottomPics;
    SimpString::KillHeld(m_pNextField);
    SimpString::KillHeld(m_pPrevField);
    while (!m_Buttons.IsEmpty()) SimpString::KillHeld(m_Buttons.RemoveHead());
}

// The text belongs to m_pName, so the pointer is good only until Serialize replaces the name or
// the declaration is deleted.
const char* DynaScrollList::GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

// The comparison is exact and case-sensitive.
int DynaScrollList::IsNamed(const char* name) const {
    return name != nullptr && m_pName != nullptr && std::strcmp(*m_pName, name) == 0 ? 1 : 0;
}

void DynaScrollList::SetNormalColors(Colors* colors) { ReplaceOwned(m_pNormal, colors); }
void DynaScrollList::SetPressedColors(Colors* colors) { ReplaceOwned(m_pPressed, colors); }
void DynaScrollList::SetGrayedColors(Colors* colors) { ReplaceOwned(m_pGrayed, colors); }
void DynaScrollList::SetTextName(SimpString* name) { Replace(m_pTextName, name); }
CString DynaScrollList::GetTextName(Page* page) { return RenderScrollListName(m_pTextName, page); }

void DynaScrollList::SetSize(LONG width, LONG height) {
    m_nWidth = width;
    m_nHeight = height;
}

void DynaScrollList::SetPos(LONG x, LONG y) {
    m_nX = x;
    m_nY = y;
}

void DynaScrollList::SetEnterSeq(DynaSeq* seq) { Replace(m_pEnterSeq, seq); }

void DynaScrollList::SetScrollerYButtonName(SimpString* name) { Replace(m_pScrollerButton, name); }
void DynaScrollList::SetScrollerYTopPics(ScrollerPics* pics) { ReplaceOwned(m_pTopPics, pics); }
void DynaScrollList::SetScrollerYTilePics(ScrollerPics* pics) { ReplaceOwned(m_pTilePics, pics); }
void DynaScrollList::SetScrollerYBottomPics(ScrollerPics* pics) { ReplaceOwned(m_pBottomPics, pics); }
void DynaScrollList::SetNextEntryField(SimpString* name) { Replace(m_pNextField, name); }
void DynaScrollList::SetPrevEntryField(SimpString* name) { Replace(m_pPrevField, name); }

void DynaScrollList::AddButton(SimpString* name) {
    // A null must not get into the list: in the archive a null object ends the button names, so
    // the names after it would be misread as the colours that follow.
    if (name != nullptr) m_Buttons.AddTail(name);
}

// ---- On a page -------------------------------------------------------------------

TextEdit* DynaScrollList::Activate(Page* page) {
    // The widget is built on the page's event manager. Leaving here, before anything is allocated,
    // needs no cleanup.
    if (page == nullptr || page->GetEventManager() == nullptr) return nullptr;
    // The defaults stand in for a missing set as a whole, not for single colours: a set whose
    // inactive colour is 0 passes 0, while no set at all passes 0xFF000000.
    const LONG normalInactive = m_pNormal != nullptr ? static_cast<LONG>(m_pNormal->GetInactColor()) : kNormalInactive;
    const LONG normalFocus = m_pNormal != nullptr ? static_cast<LONG>(m_pNormal->GetFocusColor()) : kNoFocusColour;
    const LONG pressedInactive =
        m_pPressed != nullptr ? static_cast<LONG>(m_pPressed->GetInactColor()) : kPressedInactive;
    const LONG pressedFocus = m_pPressed != nullptr ? static_cast<LONG>(m_pPressed->GetFocusColor()) : kNoFocusColour;

    // The kind of list is fixed here. Everything below works through the base class and is the
    // same for both.
    COStandardList* list = m_bTreeList ? new COTreeViewList(page->GetEventManager())
                                       : new COStandardList(page->GetEventManager());
    const CString textName = GetTextName(page);
    list->Init(m_nX, m_nY, m_nWidth, m_nHeight, textName, m_nLineSpacing, normalInactive, pressedInactive,
               normalFocus, pressedFocus, m_bMultiple, m_nBubbleBack, m_nBubbleFrame);
    if (ListElementStandardFactory* factory = list->GetFactory()) factory->SetIconSpacing(m_nIconSpacing);

    // The button name decides whether there is a scroll bar; pictures without it have no effect.
    if (m_pScrollerButton != nullptr) {
        // Renders one state's name from one part's picture set. A missing set gives an empty name,
        // so the nine places are filled in any case.
        const auto pic = [page](const ScrollerPics* pics, SimpString* (ScrollerPics::*which)() const) {
            return pics != nullptr ? RenderScrollListName((pics->*which)(), page) : CString();
        };
        const CString button = RenderScrollListName(m_pScrollerButton, page);
        // Grouped by state (inactive, focus, active), with top, tile and bottom in each, so the
        // index is state * 3 + part: the tile's focus picture is at 1 * 3 + 1 = 4. The archive has
        // active before focus; here focus comes first.
        const CString names[9] = {
            pic(m_pTopPics, &ScrollerPics::GetInactPic), pic(m_pTilePics, &ScrollerPics::GetInactPic),
            pic(m_pBottomPics, &ScrollerPics::GetInactPic), pic(m_pTopPics, &ScrollerPics::GetFocusPic),
            pic(m_pTilePics, &ScrollerPics::GetFocusPic), pic(m_pBottomPics, &ScrollerPics::GetFocusPic),
            pic(m_pTopPics, &ScrollerPics::GetActPic), pic(m_pTilePics, &ScrollerPics::GetActPic),
            pic(m_pBottomPics, &ScrollerPics::GetActPic),
        };
        // These pointers lead into the strings of names, which must stay alive until SetScrollerY
        // returns.
        const char* texts[9];
        for (int i = 0; i < 9; ++i) texts[i] = names[i];
        if (CommonObjectFocusScroller* scroller = list->SetScrollerY(button, texts)) {
            // Margins go in as left, top, right, bottom, but the archive holds top, bottom, left,
            // right. Archived 5, 6, 3, 4 is passed as 3, 5, 4, 6.
            scroller->SetGenericLayoutInfo(m_ScrollerAlign != 0 ? "RT" : "LT", m_nScrollerLeft, m_nScrollerTop,
                                           m_nScrollerRight, m_nScrollerBottom);
        }
    }
    if (CommonObjectList* part = list->GetCOList()) {
        part->SetGenericLayoutInfo("LB", m_nLeft, m_nTop, m_nRight, m_nBottom);
    }
    // Comes after the margins of both the scroll bar and the list part are set, so that it can
    // take them into account.
    list->Recalc();

    DynaPage* script = page->GetDynaPage();
    for (POSITION pos = m_Buttons.GetHeadPosition(); pos != nullptr;) {
        const SimpString* name = m_Buttons.GetNext(pos);
        const CString buttonName = RenderScrollListName(name, page);
        // A name without a scripted button, or a page without a script, only leaves that scroll
        // button out; the list is still made.
        DynaButton* declaration = script != nullptr ? script->SearchButton(buttonName) : nullptr;
        if (declaration == nullptr) continue;
        CommonObjectButton* button = list->AddScrollButtonY(buttonName, declaration->GetStepY(),
                                                            declaration->GetDownInitialDelay(),
                                                            declaration->GetDownDelay());
        if (button != nullptr && declaration->GetLayoutInfo() != nullptr) {
            // The layout text is rendered with the button declaration as its clone handler, unlike
            // the names above, which have none.
            const CString layout = SimpString::Char(declaration->GetLayoutInfo(), page, declaration);
            button->SetGenericLayoutInfo(layout);
        }
    }
    // An unset neighbour is skipped rather than passed on as an empty name.
    if (m_pNextField != nullptr) list->SetNextField(RenderScrollListName(m_pNextField, page));
    if (m_pPrevField != nullptr) list->SetPrevField(RenderScrollListName(m_pPrevField, page));
    // A second call builds a second widget.
    return list;
}

// ---- Archive ---------------------------------------------------------------------

void DynaScrollList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaScrollList, kDynaScrollListVersion, *this);
        return;
    }
    // The version lives in a static, so the lists after the first in an archive are read with the
    // word found there.
    const short version = SerialInit::LoadVersion(ar, sm_versionDynaScrollList, kDynaScrollListPerObject,
                                                  kDynaScrollListOldest, kDynaScrollListVersion);
    BYTE flag = 0;
    // Newer fields stand in front, so a version 5 record begins with the bubble colours. Skipped
    // fields keep what they had, which in a new declaration means no tree list and an icon spacing
    // of 32.
    if (version >= 7) {
        ar >> flag;
        m_bTreeList = flag != 0;
    }
    if (version >= 6) ar >> m_nIconSpacing;
    if (version >= 5) ar >> m_nBubbleBack >> m_nBubbleFrame;
    if (version >= 3) ar >> m_nScrollerTop >> m_nScrollerBottom >> m_nScrollerLeft >> m_nScrollerRight;
    if (version >= 2) {
        SetNextEntryField(SimpString::LoadHeld(ar));
        SetPrevEntryField(SimpString::LoadHeld(ar));
        // Read as a byte and compared, so that any non-zero value becomes true.
        ar >> flag;
        m_bMultiple = flag != 0;
        SetEnterSeq(DynaSeq::ReadOwned(ar));
    }
    // The new name is loaded before the exchange. If loading throws, m_pName still holds the old
    // name.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    int32_t align = 0;
    ar >> align;
    // The number is not checked. Activate treats everything but 0 as right.
    m_ScrollerAlign = static_cast<Align>(align);
    ar >> m_nLineSpacing;
    SetTextName(SimpString::LoadHeld(ar));
    SetScrollerYButtonName(SimpString::LoadHeld(ar));
    if (version >= 4) {
        ar >> m_nWidth >> m_nHeight >> m_nX >> m_nY;
    } else {
        // The old 16-bit values are signed and widened with their sign: an x of 0xFFF6 becomes
        // -10.
        short width = 0, height = 0, x = 0, y = 0;
        ar >> width >> height >> x >> y;
        SetSize(width, height);
        SetPos(x, y);
    }
    // The button names follow. The old ones are dropped first, since the loaded names are
    // appended.
    ar >> m_nTop >> m_nBottom >> m_nLeft >> m_nRight;
    while (!m_Buttons.IsEmpty()) SimpString::KillHeld(m_Buttons.RemoveHead());
    while (SimpString* button = SimpString::LoadHeld(ar)) m_Buttons.AddTail(button);
    // The sets carry no tag of their own, so only this order tells normal from pressed or top from
    // tile.
    SetNormalColors(LoadColors(ar));
    SetPressedColors(LoadColors(ar));
    SetGrayedColors(LoadColors(ar));
    SetScrollerYTopPics(LoadPics(ar));
    SetScrollerYTilePics(LoadPics(ar));
    SetScrollerYBottomPics(LoadPics(ar));
}
