// Construction and page choice, opening and closing, idle close, hovering,
// the submenu tree and destruction of the pop-up menu.  Lines and part
// pictures: CommonObjectContextLines.cpp; placement:
// CommonObjectContextPlacement.cpp.
#include "VodororDLL/widgets/menus/CommonObjectContext.h"

#include <cstdlib>
#include <cstring>

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/WinWinPages.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageNames.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/layout/COLayoutWhole.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/help/ContextHelpManager.h"

namespace {

// Stands in m_dwCloseTime for "no close is scheduled": OnIdle stores it while the mouse is on the
// menu and starts a new countdown when it finds it after the mouse has left.
constexpr DWORD kNoCloseTime = 0xFFFFFFFFu;
constexpr DWORD kFirstCloseDelay = 2000;
// The saved help that stands for "no override help".
constexpr const char* kNoSavedHelp = "...";
// The opening point is this far right of the menu's left edge.
constexpr int kOpenShift = 15;

// A null name matches nothing; the comparison is exact, including case.
bool NameIs(const char* name, const char* wanted) { return name != nullptr && std::strcmp(name, wanted) == 0; }


// Two kinds of "nothing" have to stay apart: an empty m_strSavedHelp means nothing has been saved,
// while the marker means help was saved and there was no override. Only the marker is turned back
// into an empty topic here.
void RestoreOverrideHelp(const CString& saved) {
    if (std::strcmp(saved, kNoSavedHelp) == 0)
        ContextHelpManager::SetOverrideHelp("");
    else
        ContextHelpManager::SetOverrideHelp(saved);
}

}  // namespace

// Answers an empty string instead of null at each missing step, so callers can compare the result
// without a check of their own.
const char* CommonObjectContext::ScriptName(Page* page) {
    DynaPage* script = page != nullptr ? page->GetDynaPage() : nullptr;
    const char* name = script != nullptr ? script->GetPageName() : nullptr;
    return name != nullptr ? name : "";
}

// ---- Choosing the page ------------------------------------------------------------

CommonObjectEventManager* CommonObjectContext::ChoosePage(CommonObjectEventManager* manager, int y,
                                                          const char* inactiveLeftName) {
    // This runs while the base class is still waiting for its constructor argument, so it is
    // static and works from its arguments alone.
    Page* creator = manager != nullptr ? manager->GetPage() : nullptr;
    if (creator == nullptr) return manager;
    const char* name = ScriptName(creator);
    // A creator that is already one of these two menu pages hosts the menu itself; the constructor
    // then records that page as m_pMenuPage although no new page was made.
    if (NameIs(name, "WinDynaMenuPage") || NameIs(name, "WinFilterMenuPage")) return manager;
    if (NameIs(name, "AutoUnion")) {
        if (!WinWinPages::IsActive()) return manager;
    } else if (!creator->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        return manager;
    }

    // Climbs from the creator over menu pages to the first page that is none, or to the last one
    // without a mother. wentUp therefore tells that the creator was itself a menu page, as it is
    // for a submenu.
    Page* stop = creator;
    bool wentUp = false;
    while (page_scripts::IsMenuPageName(ScriptName(stop)) && stop->GetMotherPage() != nullptr) {
        stop = stop->GetMotherPage();
        wentUp = true;
    }

    const char* picture = inactiveLeftName != nullptr ? inactiveLeftName : "";
    const char* pageName = "WinMenuPage";
    Page* mother = creator;
    short z = 32000;
    // Tested before the picture names, so a menu opened with y -3 gets this page whatever its line
    // picture is.
    if (y == -3) {
        pageName = "WinRecentMenuPage";
    } else if (NameIs(picture, "props element l")) {
        pageName = wentUp ? "WinToolbarSubMenuPage" : "WinToolbarMenuPage";
        if (wentUp) z = 32001;
        // Toolbar menus and their submenus hang under the same non-menu page instead of under each
        // other, which is why the submenu page gets a z of its own, 32001 against 32000.
        mother = stop;
    } else if (NameIs(picture, "tbt_roommenu_c")) {
        pageName = "WinZeroMenuPage";
    } else if (NameIs(picture, "tbt_infomenu_c")) {
        pageName = "Variante1WinZeroMenuPage";
    } else if (NameIs(picture, "ieda_menu_cl") || NameIs(picture, "iedl_menu_cl")) {
        pageName = "WinIconMenuPage";
    }
    // The mother may be a page further up, but the project is still the creator's.
    Page* menuPage = mother->ChildPage(pageName, nullptr, -1, -1, z, nullptr, creator->GetProject());
    if (menuPage == nullptr || menuPage->GetEventManager() == nullptr) {
        // The project has no such page: the menu stays on its creator's page.
        QVDebugMonitor("VodororDLL_Page", "CommonObjectContext: menu page %s not found!", pageName);
        return manager;
    }
    return menuPage->GetEventManager();
}

// ---- Construction ---------------------------------------------------------------------

CommonObjectContext::CommonObjectContext(CommonObjectEventManager* manager, const char* contextString, int closeDelay,
                                         int zOrder, const char* topLeft, const char* topMiddle, const char* topRight,
                                         const char* inactiveLeft, const char* inactiveMiddle,
                                         const char* inactiveRight, const char* activeLeft, const char* activeMiddle,
                                         const char* activeRight, const char* focusLeft, const char* focusMiddle,
                                         const char* focusRight, const char* bottomLeft, const char* bottomMiddle,
                                         const char* bottomRight, int x, int y, CommonObjectContext* parent,
                                         const char* help)
    : CommonObjectCollection(ChoosePage(manager, y, inactiveLeft)) {
    Page* creator = manager != nullptr ? manager->GetPage() : nullptr;
    Page* page = GetCurrentPage();
    // A page other than the creator's can only come from ChoosePage having made one. When it fell
    // back to the creator's manager both are equal, and m_pMenuPage stays null except for the two
    // menu pages named below.
    if (page != nullptr && page != creator) {
        m_pMenuPage = page;
    } else if (creator != nullptr) {
        const char* name = ScriptName(creator);
        if (NameIs(name, "WinDynaMenuPage") || NameIs(name, "WinFilterMenuPage")) m_pMenuPage = creator;
    }

    const char* names[15] = {topLeft,    topMiddle,   topRight,    inactiveLeft, inactiveMiddle,
                             inactiveRight, activeLeft, activeMiddle, activeRight,  focusLeft,
                             focusMiddle,   focusRight, bottomLeft,   bottomMiddle, bottomRight};
    // Part p has its names at 3p to 3p + 2, so the inactive line starts at 3. Only indexes 0 to 14
    // are filled here; the separator's, 15 to 17, stay empty until they are set separately.
    for (int i = 0; i < 15; ++i) m_strPictureNames[i] = names[i] != nullptr ? names[i] : "";
    m_dwCloseDelay = static_cast<DWORD>(closeDelay);
    m_nZOrder = zOrder;
    m_pParentContext = parent;
    m_strHelp = help != nullptr ? help : "";
    m_strContext = contextString != nullptr ? contextString : "";
    m_dwCloseTime = animTimeGetTime() + kFirstCloseDelay;

    if (page != nullptr) {
        // With the mouse at (200, 300), x -1 gives 185, and y -1, -2 and -3 give 315, 290 and 200.
        // An x passed explicitly is taken as the left edge without the shift.
        POINT mouse{};
        page->GetMousePos(&mouse);
        if (x == -1) x = mouse.x - kOpenShift;
        if (y == -1)
            y = mouse.y + 15;
        else if (y == -2)
            y = mouse.y - 10;
        else if (y == -3)
            y = mouse.y - 100;
    }
    m_nPosX = x;
    m_nPosY = y;

    CalcPics();
    PDibPicture* bottomPicture = PartPicture(kBottom);
    PDibPicture* topPicture = PartPicture(kTop);
    auto* bottom = new CommonObjectButton(GetManager(), m_nZOrder, bottomPicture, bottomPicture, bottomPicture, 0, 0);
    // y goes upward, so the top piece starts at the bottom piece's height and the empty menu is
    // just these two. The bottom piece is added first because it is looked up later as the first
    // child.
    auto* top = new CommonObjectButton(GetManager(), m_nZOrder, topPicture, topPicture, topPicture, 0,
                                       bottom->GetHeight());
    AddObject(bottom);
    AddObject(top);
    m_pTopPiece = top;
    // The height must be current before the placement: the position is the lower left corner, so
    // an opening y of 500 and a height of 40 put the menu at y 460.
    Recalc();
    SetPos(m_nPosX, m_nPosY - GetHeight());

    // Close returns at once on a closed menu, so the flag is set first to make it really move the
    // menu to its hidden place. A submenu stays there until its line opens it; a menu without
    // parent is brought back by Open(0, 0), which undoes the same offset.
    m_bOpen = true;
    Close(false);
    if (m_pParentContext == nullptr) Open(0, 0);

    SetLayout(new COLayoutSizeOnly(0, 0));
    m_bSeparatorPending = false;
    // The context string doubles as the notify id when it starts with a number; other text gives
    // 0.
    m_lContextNotifyID = std::atol(m_strContext);
}

// ---- Destruction ----------------------------------------------------------------------

CommonObjectContext::~CommonObjectContext() {
    if (m_pParentContext != nullptr) m_pParentContext->ExportChildContext(this);
    // Each child is unlinked before it is deleted, which ends the loop and leaves the child
    // without a parent, so its own destructor does not reach back into this menu.
    while (m_pChildContext != nullptr) {
        CommonObjectContext* child = m_pChildContext;
        ExportChildContext(child);
        delete child;
    }
    m_pActiveChildContext = nullptr;
    UnrequestIdleEvents();
    // The buttons were given pointers to the part pictures, so the objects go before the pictures
    // are deleted below.
    CommonObjectCollection::KillObject();
    m_pTopPiece = nullptr;
    if (m_pMenuPage != nullptr) {
        Page* menuPage = m_pMenuPage;
        // The member is cleared before the page is let go, so nothing called from here on finds
        // the menu page through this menu.
        m_pMenuPage = nullptr;
        if (Page* top = menuPage->GetTopPage()) top->SetActivePage(reinterpret_cast<Page*>(uintptr_t{0xDEADBABE}));
        menuPage->Return(0);
        menuPage->SetSize(1, 1);
    }
    for (PDibPicture*& picture : m_pPictures) {
        delete picture;
        picture = nullptr;
    }
    // A saved topic that is still there means this menu's override was not taken back yet;
    // Close(true) empties it, so the help is restored only once.
    if (!m_strHelp.IsEmpty() && !m_strSavedHelp.IsEmpty()) RestoreOverrideHelp(m_strSavedHelp);
}

// The submenus are not deleted here; they are left without parent and sibling.
void CommonObjectContext::ExportObject() {
    while (m_pChildContext != nullptr) ExportChildContext(m_pChildContext);
    CommonObjectCollection::ExportObject();
}

// ---- Events ---------------------------------------------------------------------------

bool CommonObjectContext::HandleEvent(COEvent* event) {
    if (event->message == kOpen) {
        Open(event->GetX(), event->GetY());
        return true;
    }
    return CommonObject::HandleEvent(event);
}

// m_dwCloseTime holds either a deadline or kNoCloseTime. Opening sets a deadline 2000 ahead, so a
// menu the mouse never enters closes too. The mouse on the menu cancels the deadline, and the
// first idle after it left sets a new one: with a delay of 500 and a time of 10000 that is 10500,
// and the menu closes at the first idle later than that.
bool CommonObjectContext::OnIdle(DWORD time) {
    Page* page = GetCurrentPage();
    if (page == nullptr) return true;
    POINT mouse{};
    page->GetMousePos(&mouse);
    const tagPOINT32 at = GetPos();
    const bool outside = mouse.x < at.x || mouse.x > at.x + GetWidth() || mouse.y < at.y || mouse.y > at.y + GetHeight();
    bool left = outside;
    // For a submenu the mouse has not left as long as the parent's active line is the one that
    // opens this submenu, so it stays open while the mouse rests on that line.
    if (left && m_pParentContext != nullptr)
        left = m_pParentContext->GetContextIDFromMaskID(m_pParentContext->GetActiveMaskID()) != GetID();
    if (!left) {
        m_dwCloseTime = kNoCloseTime;
        return true;
    }
    if (m_dwCloseTime == kNoCloseTime) {
        m_dwCloseTime = time + m_dwCloseDelay;
    } else if (static_cast<int32_t>(time - m_dwCloseTime) > 0 && m_pActiveChildContext == nullptr) {
        // The notify object may delete the menu: nothing touches it after.
        Close(true);
    }
    return true;
}

bool CommonObjectContext::OnChildMouseMoveIn(LONG child, int, int) {
    // Set before the lookups, since an open submenu's OnIdle reads it to decide whether the mouse
    // is still on its line.
    m_lActiveMaskID = child;
    CommonObjectBase* found = FindObjectByID(child);
    CommonObject* mask = found != nullptr ? found->CastIfCommonObject() : nullptr;
    CommonObjectCollection* line = LineOfObject(child);
    if (mask == nullptr || line == nullptr) return true;
    if (OnButton* button = LineButton(line)) {
        button->SetPictures(OnButton::Normal, nullptr, PartPicture(kFocus), nullptr, nullptr, nullptr, nullptr,
                            nullptr);
    }
    LONG length = 0;
    // A submenu line carries the submenu's id as four raw bytes; on other lines there is no such
    // data and nothing opens.
    const void* data = line->GetAdditionalData(kSubmenuKey, &length);
    if (data != nullptr && length >= 4) {
        LONG submenu = 0;
        std::memcpy(&submenu, data, 4);
        const tagPOINT32 at = mask->GetPos();
        // A mask at (10, 100) of 150 x 20 sends (160, 128). The submenu's Open then takes 15 off
        // x, so it starts at 145 and overlaps the line's right end, with its upper edge at 128.
        SendEvent(submenu, kOpen, static_cast<short>(at.x + mask->GetWidth()),
                  static_cast<short>(at.y + mask->GetHeight() + 8));
    }
    return true;
}

bool CommonObjectContext::OnChildMouseMoveOut(LONG child, int, int) {
    // This does not close the line's submenu. With no active mask the submenu's own OnIdle starts
    // its countdown, which leaves time to move the mouse across into it.
    m_lActiveMaskID = 0;
    CommonObjectCollection* line = LineOfObject(child);
    if (line == nullptr) return true;
    if (OnButton* button = LineButton(line)) {
        button->SetPictures(OnButton::Normal, nullptr, PartPicture(kInactive), nullptr, nullptr, nullptr, nullptr,
                            nullptr);
    }
    return true;
}

// ---- Opening and closing --------------------------------------------------------------

void CommonObjectContext::Open(int x, int y) {
    // Entering the line of an open submenu again changes nothing: the submenu is not moved and its
    // deadline is not renewed here.
    if (m_bOpen) return;
    m_bOpen = true;
    if (m_pParentContext != nullptr) m_pParentContext->ChildOpened(this);
    // Saved only when nothing is saved yet. After Close(false) the menu's own topic may still be
    // the override, and saving that would lose the page's topic.
    if (!m_strHelp.IsEmpty() && m_strSavedHelp.IsEmpty()) {
        m_strSavedHelp = ContextHelpManager::GetOverrideHelp();
        if (m_strSavedHelp.IsEmpty()) m_strSavedHelp = kNoSavedHelp;
        ContextHelpManager::SetOverrideHelp(m_strHelp);
    }
    // An x of 0 asks for the last place, whatever y is. Any other x becomes the new opening point,
    // so x 100 puts the left edge at 85.
    if (x != 0) {
        m_nPosX = x - kOpenShift;
        m_nPosY = y;
        SetPos(m_nPosX, m_nPosY - GetHeight());
    } else if (IsHidden()) {
        const tagPOINT32 at = PlacedPos();
        SetPos(at.x - kHiddenOffset, at.y - kHiddenOffset);
    }
    AdjustToPageSize();
    m_dwCloseTime = animTimeGetTime() + kFirstCloseDelay;
    RequestIdleEvents();
}

// Keeps at most one submenu open per menu: the one open before is closed first, and the same child
// opening again is left alone.
void CommonObjectContext::ChildOpened(CommonObjectContext* child) {
    if (m_pActiveChildContext != nullptr && m_pActiveChildContext != child) CloseChild(m_pActiveChildContext);
    m_pActiveChildContext = child;
}

void CommonObjectContext::Close(bool notify) {
    if (!m_bOpen) return;
    // Cleared first because Close and the parent's CloseChild call each other; the second call
    // finds the menu closed and returns.
    m_bOpen = false;
    if (!IsHidden()) {
        const tagPOINT32 at = PlacedPos();
        SetPos(at.x + kHiddenOffset, at.y + kHiddenOffset);
    }
    UnrequestIdleEvents();
    // The submenu closes before this menu's help is restored, so overrides unwind in reverse: the
    // submenu puts back this menu's topic, then this menu puts back the one before it.
    if (m_pActiveChildContext != nullptr) CloseChild(m_pActiveChildContext);
    if (notify && !m_strHelp.IsEmpty()) {
        RestoreOverrideHelp(m_strSavedHelp);
        m_strSavedHelp = "";
    }
    // A submenu reports only to its parent; kClosed is sent by menus without a parent, and not
    // when notify is false.
    if (m_pParentContext != nullptr) {
        m_pParentContext->CloseChild(this);
    } else if (notify) {
        // Last: the notify object may delete this menu.
        SendEvent(m_lContextNotifyID, kClosed, GetID());
    }
}

void CommonObjectContext::CloseChild(CommonObjectContext* child) {
    if (child == nullptr) return;
    // Cleared before the child closes, so OnIdle no longer sees an open submenu holding this menu
    // open.
    if (m_pActiveChildContext == child) m_pActiveChildContext = nullptr;
    child->Close(true);
}

bool CommonObjectContext::IsOpen() { return m_bOpen; }

// ---- The submenu tree -----------------------------------------------------------------

LONG CommonObjectContext::GetContextIDFromMaskID(LONG maskId) {
    // Mask id 0 means that no line is under the mouse, and the answer 0 then matches no submenu in
    // OnIdle.
    if (maskId == 0) return 0;
    CommonObjectCollection* line = LineOfObject(maskId);
    if (line == nullptr) return 0;
    LONG length = 0;
    const void* data = line->GetAdditionalData(kSubmenuKey, &length);
    if (data == nullptr || length < 4) return 0;
    LONG id = 0;
    std::memcpy(&id, data, 4);
    return id;
}

void CommonObjectContext::ExportChildContext(CommonObjectContext* child) {
    if (child == nullptr) return;
    // Walks the links rather than the menus, so removing the first child and a later one is the
    // same assignment. The child is not deleted.
    for (CommonObjectContext** link = &m_pChildContext; *link != nullptr; link = &(*link)->m_pSiblingContext) {
        if (*link == child) {
            *link = child->m_pSiblingContext;
            break;
        }
    }
    if (m_pActiveChildContext == child) m_pActiveChildContext = nullptr;
    child->m_pSiblingContext = nullptr;
    child->m_pParentContext = nullptr;
}

CommonObjectContext* CommonObjectContext::GetParentContext() { return m_pParentContext; }
CommonObjectContext* CommonObjectContext::GetSiblingContext() { return m_pSiblingContext; }
CommonObjectContext* CommonObjectContext::GetChildContext() { return m_pChildContext; }
CommonObjectContext* CommonObjectContext::GetActiveChildContext() { return m_pActiveChildContext; }
LONG CommonObjectContext::GetActiveMaskID() { return m_lActiveMaskID; }

CString CommonObjectContext::GetContextString() { return m_strContext; }
// The notify id was read from the string at construction and does not follow a change made here.
void CommonObjectContext::SetContextString(const char* text) { m_strContext = text != nullptr ? text : ""; }

// ---- Helpers ----------------------------------------------------------------------------

CommonObjectCollection* CommonObjectContext::LineOfObject(LONG id) {
    CommonObjectBase* object = id != 0 ? FindObjectByID(id) : nullptr;
    if (object == nullptr) return nullptr;
    // An object without a parent, or whose parent is no collection, gives null.
    return dynamic_cast<CommonObjectCollection*>(object->GetParent());
}

// Relies on the button widget being the line's first child; a null or empty line, or another first
// child, gives null.
OnButton* CommonObjectContext::LineButton(CommonObjectCollection* line) {
    ICommonObject* first = line != nullptr ? line->GetChild() : nullptr;
    auto* button = dynamic_cast<CommonObjectButton*>(first);
    return button != nullptr ? button->GetOnButton() : nullptr;
}
