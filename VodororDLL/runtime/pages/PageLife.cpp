// A page's construction, its creation by name, its destruction and its
// values and node callbacks.
#include <cstring>
#include <set>
#include <string>

#include <utility>

#include "Platform/mfc/String.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Cursor.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "Sources/SystemHelpers.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/WinWinPages.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/conditions/CallBackSerializers.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/runtime/pages/PageNames.h"
#include "VodororDLL/runtime/pages/PageWindowLongs.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/scripts/menus/ActiveMenu.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

HICON Page::hStaticWindowsCursor = nullptr;
bool Page::bPageIsBeingDestructedFlag = false;

namespace {

// The message that tells the widget collection that its page ends, and the
// one posted to the page dispatcher when the active page goes.
constexpr UINT kPageEndsMessage = 0x4001;
constexpr UINT kActivePageGoneMessage = 0x4005;

// The text with its line feeds replaced by blanks, for one trace line.
std::string OnOneLine(const char* text) {
    std::string line = text != nullptr ? text : "";
    for (char& c : line) {
        if (c == '\n') c = ' ';
    }
    return line;
}

}  // namespace

// ---- Construction -------------------------------------------------------------

Page::Page(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* dynaPage,
           const char* param, Page** slot, Page* opener, TransformMatrix* placement, TransformMatrix* drag)
    : DWndClient(window),
      m_nZOrder(z),
      m_pMotherPage(mother),
      m_nX(x),
      m_nY(y),
      m_ppPageSlot(slot),
      m_pTransformMatrix(placement),
      m_pDragMatrix(drag),
      m_pProject(project),
      m_pWindow(window),
      m_pDynaPage(dynaPage) {
    m_navigation.m_pOpener = opener;
    m_pEventManager = new CommonObjectEventManager(this);
    m_pCommonObjects = new PageCommonObjectCollection(m_pEventManager, this);

    const char* name = PageName();
    if (std::strcmp(name, "StartUpScreenPage") != 0 && std::strcmp(name, "AutoUnion") != 0) {
        WinWinPages::Initialize();
    }

    if (m_pProject != nullptr) m_pProject->SetWindowHandle(m_hWnd);
    m_strParam = param != nullptr ? param : "";
    m_bTrackWindowRect = true;

    // The mouse in page coordinates: y counts up from the page's bottom row.
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    ScreenToClient(m_hWnd, &cursor);
    const int height = m_pDynaPage != nullptr ? m_pDynaPage->GetYSize() : 0;
    m_input.m_nMouseX = static_cast<short>(x + cursor.x);
    m_input.m_nMouseY = static_cast<short>(y + height - cursor.y - 1);

    if (!IsMenuPage()) {
        const CString className = m_pDynaPage != nullptr ? CString(m_pDynaPage->GetClassNameA()) : CString();
        WY_TRACE(0, "Opening Page %s, Class: %s Pos %d,%d Param: %s", name, static_cast<const char*>(className), x, y,
                 OnOneLine(param).c_str());
    }

    m_components.Make();

    // Drops: a top page, and a window page whose drop flag (byte 1 of window
    // long 12) is set, register the page window; other pages use their
    // mother's registration.
    EnableDragAndDrop();

    m_keys.m_ClickKeys.RemoveAll();
    m_keys.m_RClickKeys.RemoveAll();
    m_edits.m_pDynaEdit = nullptr;
    m_edits.m_pTextEdit = nullptr;
    m_cursor.m_hDefaultCursor = LoadCursorA(nullptr, IDC_ARROW);
}

Page* Page::CreatePage(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* dynaPage,
                       const char* param, Page** slot, Page* opener, TransformMatrix* placement,
                       TransformMatrix* drag) {
    return new Page(window, project, mother, x, y, z, dynaPage, param, slot, opener, placement, drag);
}

Page* Page::CreatePage(AniWindow* window, Project* project, Page* mother, int x, int y, short z,
                       TransformMatrix* placement, TransformMatrix* drag, const char* name, const char* param,
                       Page** slot, Page* opener) {
    const char* fullName = name != nullptr ? name : "";
    const char* scriptName = page_scripts::ScriptNameOf(fullName);
    DynaPage* script = project != nullptr ? project->GetPage(scriptName) : nullptr;
    if (script == nullptr) {
        CString message;
        message.Format("Page %s not found, return to previous page", scriptName);
        QVDebugMonitor("VodororDLL_Page", "%s", static_cast<const char*>(message));
        VuzMessageBox(message);
        return nullptr;
    }

    const CString className = script->GetClassNameA();
    PageConstructor constructor = nullptr;
    if (!className.IsEmpty()) constructor = project->GetPageConstructor(className);
    if (constructor == nullptr) constructor = project->GetPageConstructor(scriptName);

    // A window of its own: a listed page, or the child of a window page that
    // no row lists.  That child takes the margins its mother's window
    // carries: those of the mother's row, or the ones the mother took in
    // turn when no row lists it either.
    int left = 0, bottom = 0, right = 0, top = 0, kind = 0;
    bool child = false, dropTarget = false;
    bool windowPage = WinWinPages::GetPageInfo(fullName, &left, &bottom, &right, &top, &child, &kind, &dropTarget);
    if (!windowPage && mother != nullptr && std::strcmp(fullName, "SlideShowDescriptorPage") != 0 &&
        mother->IsWinWinPage(&left, &bottom, &right, &top)) {
        windowPage = true;
        child = false;
        kind = 0;
        dropTarget = false;
    }
    if (windowPage) {
        CPoint32 corner(x, y);
        CPoint32 upper(x, y + script->GetYSize());
        if (placement != nullptr) {
            placement->Apply(corner);
            placement->Apply(upper);
        }
        if (drag != nullptr) {
            drag->Apply(corner);
            drag->Apply(upper);
        }
        RECT rect{corner.x, GetSystemMetrics(SM_CYSCREEN) - upper.y, 0, 0};
        HWND parent = mother != nullptr ? mother->m_hWnd : nullptr;
        window = new AniWindow(parent, child ? WS_CHILD : WS_POPUP, &rect, "Quorvantel", 0);
        HWND own = window->GetHWnd();
        SetWindowLongA(own, GWL_USERDATA, kPageWindowTag);
        // The margins by position: the table's second and fourth in the high
        // words.
        SetWindowLongA(own, 4, static_cast<LONG>(static_cast<DWORD>(bottom) << 16 | (left & 0xFFFF)));
        SetWindowLongA(own, 8, static_cast<LONG>(static_cast<DWORD>(top) << 16 | (right & 0xFFFF)));
        const DWORD editor = std::strcmp(fullName, "InlineEditorPage") == 0 ? 1 : 0;
        SetWindowLongA(own, 12,
                       static_cast<LONG>(editor << 24 | (static_cast<DWORD>(kind) & 0xFF) << 16 |
                                         static_cast<DWORD>(dropTarget ? 1 : 0) << 8 | (child ? 1u : 0u)));
    }

    Page* page = constructor != nullptr
                     ? constructor(window, project, mother, x, y, z, script, param, slot, opener, placement, drag)
                     : new Page(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
    if (page == nullptr) {
        if (windowPage) delete window;
        return nullptr;
    }
    page->InitWithSubclass();
    project->ClearAbort();

    // Input that arrived for the page window before the page existed is
    // dropped; a dropped mouse message ends the idle state.
    MSG pending;
    while (PeekMessageA(&pending, page->m_hWnd, WM_KEYFIRST, 0x108, PM_REMOVE)) {}
    while (PeekMessageA(&pending, page->m_hWnd, WM_MOUSEFIRST, 0x209, PM_REMOVE)) {
        LiveScreen::sm_bIdle = false;
        Page::sm_bIdle = false;
    }

    if (!windowPage) ShowWindow(page->m_hWnd, SW_SHOW);
    if (!windowPage || child) page->DuringRunLoop(0);

    project->ScreenUpdates(1);
    page->Redraw();
    UpdateWindow(page->m_hWnd);
    page->m_nInitState = 2;
    page->BeforeRunLoopHook();
    page->PostInitHook();
    page->RunPostInitSequence(script);
    page->m_components.PageStarted();
    return page;
}

// ---- Destruction --------------------------------------------------------------

void Page::DestroyWithSubClass() {
    if (m_pEventManager != nullptr) m_pEventManager->SetNoRearrange(true);
    m_buttons.DestroyAll();
    // Cancel callbacks of timers and bindings are member functions of the
    // page's class: they run here, while the derived part still exists,
    // not in the destructor.
    m_timers.KillAll();
}

Page::~Page() {
    // The variable that holds the page forgets it; one that holds another
    // page by now (the page that replaced this one) is left alone.
    if (m_ppPageSlot != nullptr && *m_ppPageSlot == this) *m_ppPageSlot = nullptr;
    // Children end inside this destructor: the flag stays set until the
    // outermost page has ended.
    const bool outerDestruction = bPageIsBeingDestructedFlag;
    bPageIsBeingDestructedFlag = true;
    if (!IsMenuPage()) {
        const CString className = m_pDynaPage != nullptr ? CString(m_pDynaPage->GetClassNameA()) : CString();
        WY_TRACE(-1, "Closing Page %s Class:%s Param: %s", PageName(), static_cast<const char*>(className),
                 OnOneLine(m_strParam).c_str());
    }
    if (m_pCommonObjects != nullptr) {
        CommonObjectEventManager::SendSimpleEvent(m_pCommonObjects->GetID(), kPageEndsMessage, 0);
    }
    DynaSeq::staticPageEnds(this);
    m_nInitState = 0;

    m_components.Release();
    m_dragDrop.ReleaseObjects();

    // A page deleted without Kill: what is left is cancelled now.
    m_timers.KillAll();
    m_script.CancelSingleStep();

    Page* top = GetTopPage();
    if (top != this) top->m_buttons.ForgetSavedStatesOf(this);
    if (top->m_edits.m_pCurDynaEdit == m_edits.m_pDynaEdit && top->m_edits.m_pCurTextEdit == m_edits.m_pTextEdit) {
        top->m_edits.ClearCurrent();
    }
    if (top->m_input.m_pActivePage == this) {
        top->m_input.m_pActivePage = nullptr;
        const LONG dispatcher = CommonObjectEventManager::staticGetDispatcher("PageEventDispatcher");
        if (dispatcher != 0) {
            CommonObjectEventManager::staticPostEvent(0, dispatcher, kActivePageGoneMessage, nullptr, 0, 0);
        }
    }
    m_content.DeleteOwnedPictures();
    // The open menus and the edit fields go with the page.
    m_menus.CloseAll();
    for (auto& [declaration, edit] : m_edits.m_EditFields) {
        if (top->m_edits.m_pCurTextEdit == edit) {
            top->m_edits.ClearCurrent();
        }
    }
    // Taken out of the list first: a field that ends may tell the page.
    const std::list<std::pair<DynaEditBase*, TextEdit*>> edits = std::move(m_edits.m_EditFields);
    m_edits.m_EditFields.clear();
    for (const auto& entry : edits) entry.second->Kill();

    // A child page retires its button on its mother, which kills it after
    // the turn (or when it ends itself); a page without mother owns its
    // button.
    if (m_pMyOnButton != nullptr) {
        OnButton* button = m_pMyOnButton;
        m_pMyOnButton = nullptr;
        if (m_pMotherPage != nullptr) {
            m_pMotherPage->m_buttons.Retire(button);
            button->ForgetChildPage();
        } else {
            button->Kill();
        }
    }
    ReleaseSounds();

    // Children go before this page's matrices, event manager and screen.  A
    // child inside this page's window shares its screen with this page.
    // A child keeps its link to this page while it ends, so that it retires
    // its button here; the buttons retired are killed at once.
    // A child made by ChildPage is held by its entry of the list, which goes
    // before the child does.
    for (Page*& entry : m_ChildPages) {
        if (entry != nullptr && entry->m_ppPageSlot == &entry) entry->m_ppPageSlot = nullptr;
    }
    const std::list<Page*> children = m_ChildPages;
    m_ChildPages.clear();
    for (Page* child : children) {
        if (child == nullptr) continue;
        if (!IsPageWindow(child->m_hWnd)) child->m_pScreen = nullptr;
        child->Kill();
    }
    for (OnButton* button : m_buttons.m_ButtonsToDelete) button->Kill();
    m_buttons.m_ButtonsToDelete.clear();
    if (m_navigation.m_pReturnPage != nullptr) {
        Page* returnPage = m_navigation.m_pReturnPage;
        m_navigation.m_pReturnPage = nullptr;
        returnPage->Kill();
    }

    m_content.KillMatrices(m_pAnchors);
    delete m_pEventManager;  // destroys the widget collection with it
    m_pEventManager = nullptr;
    m_pCommonObjects = nullptr;
    bPageIsBeingDestructedFlag = outerDestruction;

    if (IsPageWindow(m_hWnd) && std::strcmp(PageName(), "SlideShowDescriptorPage") != 0) {
        Lock();
        AniWindow::Lock();
        delete m_pScreen;
        m_pScreen = nullptr;
        // The dispatcher leaves the window before the window goes.
        delete m_pDummyWindow;
        m_pDummyWindow = nullptr;
        delete m_pWindow;
        m_pWindow = nullptr;
        AniWindow::Unlock();
        Unlock();
    } else if (m_pMotherPage == nullptr) {
        delete m_pScreen;
        m_pScreen = nullptr;
    }

    m_script.Release();
    m_content.Release();

    if (m_pMotherPage != nullptr) m_pMotherPage->NotifyChildPageRemoved(this);
}

void Page::Kill() {
    DestroyWithSubClass();
    delete this;
}

void Page::NotifyChildPageRemoved(Page* child) {
    // The buttons that call back into the child learn it is gone when the
    // page's buttons are built; the child's entry leaves the list.
    for (Page*& entry : m_ChildPages) {
        if (entry == child) entry = nullptr;
    }
}

// ---- Page data ----------------------------------------------------------------

Page* Page::GetTopPage() {
    Page* page = this;
    while (page->m_pMotherPage != nullptr) page = page->m_pMotherPage;
    return page;
}

bool Page::IsMenuPage() const { return page_scripts::IsMenuPageName(PageName()); }

const char* Page::PageName() const {
    const char* name = m_pDynaPage != nullptr ? m_pDynaPage->GetPageName() : nullptr;
    return name != nullptr ? name : "";
}

LONG Page::GetValue(const char* name) { return m_script.GetValue(name); }

void Page::SetValue(const char* name, Value* value, int owned) { m_script.SetValue(name, value, owned); }

void Page::DeletePicOnPageDestruct(Picture* picture) { m_content.DeleteWithPage(picture); }

void Page::SetSingleStepper(void (*stepper)(void*), void (*cancel)(void*), void* data) {
    m_script.SetSingleStepper(stepper, cancel, data);
}
