// A page's initialisation, its window margins, and how it follows size
// changes and redraws.
#include <algorithm>
#include <cstring>

#include "Interfaces/AnimPage.h"
#include "Sources/SystemHelpers.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/ChildScreens.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageWindowLongs.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/sound/SoundServer.h"

namespace {

// The window longs of a page window that hold its margins.
constexpr int kFirstMarginsLong = 4;
// Each long packs two margins of 16 bits.
constexpr int kSecondMarginsLong = 8;

// The margins a page window carries, by position: left, bottom, right, top
// as the window-page table names them.
struct WindowMargins {
    // The zeros are also the answer for a page without a window of its own: IsWinWinPage then uses
    // an untouched WindowMargins.
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

// The low word is the first margin of a pair, the high word the second: 0x001E000A gives left 10
// and bottom 30. The casts to DWORD make the shift fill with zeros, so each margin lies in 0 to
// 65535 and is never negative.
WindowMargins MarginsOf(HWND window) {
    const DWORD first = static_cast<DWORD>(GetWindowLongA(window, kFirstMarginsLong));
    const DWORD second = static_cast<DWORD>(GetWindowLongA(window, kSecondMarginsLong));
    return {static_cast<int>(first & 0xFFFF), static_cast<int>(first >> 16), static_cast<int>(second & 0xFFFF),
            static_cast<int>(second >> 16)};
}

// The anchors by index, with their place as fractions of the page: the
// horizontal and the vertical position in halves (0 edge, 1 centre, 2 far
// edge).  They are created in the order of kCreationOrder.
struct AnchorPlace {
    // Names ending in B sit at height 0 and those ending in T at the full height.
    const char* name;
    int halvesX;
    int halvesY;
};
// The index is halvesY * 3 + halvesX, so $RC is 1 * 3 + 2 = 5. m_pAnchors uses the same index.
constexpr AnchorPlace kAnchors[9] = {{"$LB", 0, 0}, {"$CB", 1, 0}, {"$RB", 2, 0}, {"$LC", 0, 1}, {"$CC", 1, 1},
                                     {"$RC", 2, 1}, {"$LT", 0, 2}, {"$CT", 1, 2}, {"$RT", 2, 2}};
// Holds each index from 0 to 8 once, the centre first. PlaceAnchors walks only this list, so an
// index left out would get no anchor.
constexpr int kCreationOrder[9] = {4, 0, 1, 2, 3, 5, 6, 7, 8};

// The centre is rounded down: a size of 101 gives 50.
int Place(int halves, int size) { return halves == 0 ? 0 : halves == 1 ? size / 2 : size; }

}  // namespace

// True for a page whose window is not the top page's, apart from the one page excluded by name.
// Every output may be null, so four nulls make it a plain test. Otherwise the margins come back as
// 0 when the answer is false.
bool Page::IsWinWinPage(int* left, int* bottom, int* right, int* top) {
    HWND topWindow = GetTopPage()->m_hWnd;
    const bool own = m_hWnd != topWindow && std::strcmp(PageName(), "SlideShowDescriptorPage") != 0;
    const WindowMargins margins = own ? MarginsOf(m_hWnd) : WindowMargins{};
    if (left != nullptr) *left = margins.left;
    if (bottom != nullptr) *bottom = margins.bottom;
    if (right != nullptr) *right = margins.right;
    if (top != nullptr) *top = margins.top;
    return own;
}

// Makes the nine anchors or moves those that exist. For 800 by 600 the first is $CC at (400, 300),
// then $LB at (0, 0). Moving changes the matrices in place, so pointers to them held elsewhere
// stay good.
void Page::PlaceAnchors(int width, int height, bool create) {
    for (int index : kCreationOrder) {
        const AnchorPlace& place = kAnchors[index];
        const int x = Place(place.halvesX, width);
        const int y = Place(place.halvesY, height);
        if (create) {
            auto* anchor = new TransformMatrix(x, y);
            // Named before it is filed, since AddMatrix gets nothing but the matrix itself.
            anchor->SetName(place.name);
            m_pAnchors[index] = anchor;
            m_content.AddMatrix(anchor);
        } else if (m_pAnchors[index] != nullptr) {
            m_pAnchors[index]->Reinit(x, y, 1);
        }
    }
}

// Brings the page to life in a fixed order: sizes and base objects from the script, screen and
// button, window handlers, anchors, callback sequences, the script's Start, keys, the init
// sequence, and last the mouse handlers and cursor. Later steps rely on earlier ones; the init
// sequence, for one, can count on screen, anchors and callbacks.
void Page::InitWithSubclass() {
    if (m_nInitState != 0) return;
    const bool menu = IsMenuPage();
    if (!menu) WY_TRACE(9, "Page::InitWithSubclass %s starting", PageName());

    int width = 0;
    int height = 0;
    if (m_pDynaPage != nullptr) {
        // Fills the object list and the screen file, which all the activations below take.
        m_pDynaPage->QueryBaseObjectsAndFilename(m_BaseObjects, m_strScreenFile, this);
        width = m_pDynaPage->GetXSize();
        height = m_pDynaPage->GetYSize();
    }
    // Only a real size is remembered, and only as a pair: 800 by 600 is stored, -1 by 600 changes
    // neither value.
    if (width > 1 && height > 1) {
        m_nStoredWidth = width;
        m_nStoredHeight = height;
    }
    // -1 in the script means the size of the display, and 0 is replaced by 10.
    width = width == -1 ? GetDisplaySizeX(m_hWnd) : width == 0 ? 10 : width;
    height = height == -1 ? GetDisplaySizeY(m_hWnd) : height == 0 ? 10 : height;

    // Screen and button: a page with a window of its own, a child page in
    // its mother's window, or a top page in the host's window.
    const bool slideShow = std::strcmp(PageName(), "SlideShowDescriptorPage") == 0;
    // A page whose mother has a window of its own also counts here, even if its own handle is not
    // a page window.
    const bool ownWindow =
        !slideShow && (IsPageWindow(m_hWnd) ||
                       (m_pMotherPage != nullptr && m_pMotherPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)));
    const bool childInMothersWindow = !ownWindow && m_pMotherPage != nullptr;
    SoundServer* sounds = m_pProject != nullptr ? m_pProject->GetSoundServer() : nullptr;
    if (ownWindow) {
        LiveScreen* current = m_pProject != nullptr ? m_pProject->GetMainScreen() : nullptr;
        auto* screen = new WinLiveScreen(m_pProject, width, height, this, true, current, m_nX, m_nY, m_nZOrder);
        // Set before Activate, so anything the activation calls on the page finds its screen.
        m_pScreen = screen;
        screen->Activate(&m_BaseObjects, m_strScreenFile, nullptr);
        OnButton* button = new WinChildPageOnButton(screen, m_pMotherPage, this);
        m_pMyOnButton = button;
        if (ActiveObject* object = button->GetActObj()) object->SetTransformMatrix(m_pTransformMatrix);
        // The limits are the full range of a short.
        button->SetDragData(new OnButton::DragData(m_pDragMatrix, -32768, -32768, 32767, 32767, 20));
        button->SetState(4);
        const WindowMargins margins = MarginsOf(m_hWnd);
        if (m_pWindow != nullptr) {
            // The window gets the page size less its margins, but never under -1: width 400 with
            // margins of 10 and 10 gives 380.
            m_pWindow->SetSize(std::max(width - margins.left - margins.right, -1),
                               std::max(height - margins.bottom - margins.top, -1));
        }
        if (m_pMotherPage != nullptr) m_pMotherPage->SetOnButton(button);
        // This one page is neither pressed nor given the keyboard when it opens.
        if (std::strcmp(PageName(), "InfoScrollPage") != 0) {
            button->Down();
            SetFocus(m_hWnd);
        }
    } else if (childInMothersWindow) {
        auto* screen =
            new LiveScreenChild(m_pProject, width, height, this, true, m_pMotherPage->m_pScreen, m_nX, m_nY, m_nZOrder);
        m_pScreen = screen;
        OnButton* button = new ChildPageOnButton(screen, m_pMotherPage, this);
        m_pMyOnButton = button;
        m_pMotherPage->SetOnButton(button);
        if (m_pTransformMatrix != nullptr) {
            if (ActiveObject* object = button->GetActObj()) {
                object->SetTransformMatrix(m_pTransformMatrix);
                button->SetDragData(new OnButton::DragData(m_pDragMatrix, -32768, -32768, 32767, 32767, 20));
            }
        }
        // With an opener, the new screen is activated first and the old page leaves afterwards;
        // only the opener's Deactivate is given the sound server. Without one, the server goes to
        // the activation.
        if (m_navigation.m_pOpener != nullptr) {
            screen->ActivateChild(&m_BaseObjects, m_strScreenFile);
            m_navigation.m_pOpener->Deactivate(sounds);
        } else {
            screen->Activate(&m_BaseObjects, m_strScreenFile, sounds);
        }
    } else if (m_pProject != nullptr) {
        const int mode = m_pDynaPage != nullptr ? m_pDynaPage->GetColorMode() : 0;
        if (m_navigation.m_pOpener != nullptr) {
            // The script's mode is one higher than the project's, because 0 stands for the
            // project's default: 3 becomes 2.
            const int mapped = mode == 0 ? m_pProject->GetDefaultColorMode() : mode - 1;
            // If the colour mode stays the same and is not 0, the new screen comes up before the
            // opener leaves, and the sound set is exchanged last. Otherwise the opener leaves
            // first, without the sound server, and the activation receives it.
            if (mapped == m_pProject->GetColorMode() && mapped != 0) {
                m_pScreen =
                    m_pProject->ActivateScreen(&m_BaseObjects, m_strScreenFile, width, height, mode, this, nullptr);
                m_navigation.m_pOpener->Deactivate(sounds);
                sounds->LoadNewSet(&m_BaseObjects);
            } else {
                m_navigation.m_pOpener->Deactivate(nullptr);
                m_pScreen =
                    m_pProject->ActivateScreen(&m_BaseObjects, m_strScreenFile, width, height, mode, this, sounds);
            }
        } else {
            m_pScreen = m_pProject->ActivateScreen(&m_BaseObjects, m_strScreenFile, width, height, mode, this, sounds);
        }
        if (m_pWindow != nullptr) m_pWindow->SetSize(width, height);
    }

    // A child in its mother's window is left out; its mother's dispatcher serves that window.
    if (!childInMothersWindow && m_pDummyWindow != nullptr) {
        m_pDummyWindow->SetOnMessage(WM_DESTROY, static_cast<DummyWindow::HandlervWL>(&Page::Destroy));
        // A close request to the engine window (a launcher's frame hands its
        // own on) ends the show; the window stays (it answers 0).
        m_pDummyWindow->SetOnMessage(WM_CLOSE, static_cast<DummyWindow::HandlervWL>(&Page::Close));
        m_pDummyWindow->SetOnMessage(WM_SETCURSOR, static_cast<DummyWindow::HandlerWLR>(&Page::OnSetCursor));
        m_pDummyWindow->SetOnMessage(WM_QUERYNEWPALETTE, static_cast<DummyWindow::Handler_R>(&Page::OnQueryNewPalette));
        m_pDummyWindow->SetOnMessage(WM_PAINT, static_cast<DummyWindow::Handlerv_R>(&Page::OnPaint));
        m_pDummyWindow->SetOnMessage(0x402, static_cast<DummyWindow::HandlervWL>(&Page::PerformSingleStep));
    }

    // Published before any script code runs, so code that reaches the page through this slot
    // during Start or the init sequence finds it.
    if (m_ppPageSlot != nullptr) *m_ppPageSlot = this;
    // Set before the script starts, so a nested call returns at the test on top instead of
    // building a second screen.
    m_nInitState = 1;

    if (!menu) {
        // A top page's anchors span the whole screen, a child's span its own size.
        // FrameSizeChanged keeps to the same rule.
        if (m_pMotherPage == nullptr) {
            PlaceAnchors(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), true);
        } else {
            PlaceAnchors(width, height, true);
        }
    }

    InitCallbackSequences(m_pDynaPage);
    if (m_pDynaPage != nullptr) m_pDynaPage->Start(this);
    InitKeySet(m_pDynaPage);
    m_keys.m_bHasKeySequence = HasKeySequence(m_pDynaPage);

    // Keys and the wheel reach every page that has a dispatcher of its own;
    // a child page in its mother's window has none that receives messages.
    if (m_pDummyWindow != nullptr) {
        m_pDummyWindow->SetOnMessage(WM_KEYDOWN, static_cast<DummyWindow::HandlervWLR>(&Page::DynaKeyDownHandler));
        m_pDummyWindow->SetOnMessage(WM_SYSKEYDOWN, static_cast<DummyWindow::HandlervWLR>(&Page::DynaKeyDownHandler));
        m_pDummyWindow->SetOnMessage(WM_KEYUP, static_cast<DummyWindow::HandlervWLR>(&Page::DynaKeyUp));
        m_pDummyWindow->SetOnMessage(WM_SYSKEYUP, static_cast<DummyWindow::HandlervWLR>(&Page::DynaKeyUp));
        m_pDummyWindow->SetOnMessage(WM_MOUSEWHEEL, static_cast<DummyWindow::HandlervWLR>(&Page::DynaMouseWheel));
    }

    if (!menu) WY_TRACE(-1, "Page::InitWithSubclass before  RunInitSequence %s", PageName());
    RunInitSequence(m_pDynaPage);
    if (!menu) WY_TRACE(-1, "Page::InitWithSubclass after RunInitSequence %s", PageName());

    // The character and mouse handlers are registered only now, so such messages arriving while
    // the init sequence runs do not reach the page through them, whereas keys already do.
    if (childInMothersWindow) {
        GetTopPage()->SetActivePage(this);
    } else {
        if (m_pDummyWindow != nullptr) {
            m_pDummyWindow->SetOnMessage(WM_CHAR, static_cast<DummyWindow::HandlervWLR>(&Page::DynaChar));
            m_pDummyWindow->SetOnMessage(WM_LBUTTONDOWN, static_cast<DummyWindow::HandlervWLR>(&Page::OnLButtonDown));
            m_pDummyWindow->SetOnMessage(WM_LBUTTONUP, static_cast<DummyWindow::HandlervWLR>(&Page::OnLButtonUp));
            m_pDummyWindow->SetOnMessage(WM_RBUTTONDOWN, static_cast<DummyWindow::HandlervWLR>(&Page::OnRButtonDown));
            m_pDummyWindow->SetOnMessage(WM_RBUTTONUP, static_cast<DummyWindow::HandlervWLR>(&Page::OnRButtonUp));
            m_pDummyWindow->SetOnMessage(0x404, static_cast<DummyWindow::HandlervWL>(&Page::OnEnable));
        }
        m_cursor.m_pDynaCursor = GetDynaCursor(m_pDynaPage);
        if (m_cursor.m_pDynaCursor != nullptr) m_cursor.m_pDynaCursor->Activate(this, 0);
        // Picture and remembered name are changed together; if they drifted apart, this comparison
        // would skip a needed change.
        if (m_cursor.m_pCursorObject != nullptr && m_cursor.m_strCurrentCursor != m_cursor.m_strDefaultCursor) {
            VodororObjectSetPicture(m_pProject, m_cursor.m_pCursorObject, m_cursor.m_strDefaultCursor);
            m_cursor.m_strCurrentCursor = m_cursor.m_strDefaultCursor;
        }
    }

    m_components.PageInitialized();
    if (!menu) WY_TRACE(9, "Page::InitWithSubclass %s ending", PageName());
}

// Only a page whose script gives -1 in some direction is measured again, and only in that
// direction. The children are visited only in that case too. The parameters are merely handed
// down; the new size comes from the display.
void Page::FrameSizeChanged(int width, int height) {
    if (m_pScreen == nullptr) return;
    const int scriptWidth = m_pDynaPage != nullptr ? m_pDynaPage->GetXSize() : 0;
    const int scriptHeight = m_pDynaPage != nullptr ? m_pDynaPage->GetYSize() : 0;
    if (scriptWidth == -1 || scriptHeight == -1) {
        const int newWidth = scriptWidth == -1 ? GetDisplaySizeX(m_hWnd) : scriptWidth;
        const int newHeight = scriptHeight == -1 ? GetDisplaySizeY(m_hWnd) : scriptHeight;
        m_pScreen->Resize(newWidth, newHeight);
        // Here -1 means no stretching in that direction.
        m_content.StretchTiledPictures(scriptWidth == -1 ? newWidth : -1, scriptHeight == -1 ? newHeight : -1);
        if (m_pMotherPage == nullptr) {
            PlaceAnchors(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), false);
        } else {
            PlaceAnchors(newWidth, newHeight, false);
        }
        // Comes after the anchors have moved, so the check sees their new places.
        CheckTransformMatrices();
        for (Page* child : m_ChildPages) {
            if (child != nullptr) child->FrameSizeChanged(width, height);
        }
    }
    if (m_pMotherPage == nullptr && m_pWindow != nullptr) {
        m_pWindow->SetSize(m_pScreen->GetSizeX(), m_pScreen->GetSizeY());
    }
    FrameSizeChangedHookBeforeAnimationCycle();
    // Only the top page runs the cycle, so one size change gives one cycle, after the hooks of the
    // visited children and of the page itself.
    if (m_pMotherPage == nullptr) AnimationCycle(0);
}

// Gives the page a size directly, with -1 keeping the present one: SetSize(-1, 300) on a screen of
// 400 by 200 gives 400 by 300. Unlike FrameSizeChanged it also resizes a page whose script has a
// fixed size.
void Page::SetSize(int width, int height) {
    if (m_pScreen == nullptr) return;
    if (width == -1) width = m_pScreen->GetSizeX();
    if (height == -1) height = m_pScreen->GetSizeY();
    m_pScreen->Resize(width, height);
    int left = 0, bottom = 0, right = 0, top = 0;
    if (IsWinWinPage(&left, &bottom, &right, &top) && m_pWindow != nullptr) {
        m_pWindow->SetSize(std::max(width - left - right, -1), std::max(height - bottom - top, -1));
    }
    const int scriptWidth = m_pDynaPage != nullptr ? m_pDynaPage->GetXSize() : 0;
    const int scriptHeight = m_pDynaPage != nullptr ? m_pDynaPage->GetYSize() : 0;
    m_content.StretchTiledPictures(scriptWidth == -1 ? width : -1, scriptHeight == -1 ? height : -1);
    // A top page's anchors depend on the screen, which this call does not change, so they stay
    // where they are.
    if (m_pMotherPage != nullptr) {
        PlaceAnchors(width, height, false);
        CheckTransformMatrices();
    }
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->FrameSizeChanged(m_pScreen->GetSizeX(), m_pScreen->GetSizeY());
    }
    if (m_pMotherPage == nullptr && m_pWindow != nullptr) {
        m_pWindow->SetSize(m_pScreen->GetSizeX(), m_pScreen->GetSizeY());
    }
    if (m_pMotherPage != nullptr) {
        // Only a button that stands for a window has such a rectangle; for other kinds the cast
        // gives null.
        if (auto* button = dynamic_cast<WinChildPageOnButton*>(m_pMyOnButton)) button->UpdateLastDisplayRect();
    }
}

// A page that is not a child in a window of its own is redrawn by the project. The test for a
// mother comes first, so a top page goes straight there.
void Page::Redraw() {
    if (m_pMotherPage != nullptr && IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        // A child in a window of its own: its own screen draws in its window
        // when its button is a window's; else the mother redraws.
        if (dynamic_cast<WinChildPageOnButton*>(m_pMyOnButton) != nullptr) {
            if (m_pScreen != nullptr) m_pScreen->Redraw(m_hWnd);
        } else {
            m_pMotherPage->Redraw();
        }
        return;
    }
    if (m_pProject != nullptr) m_pProject->Redraw(m_hWnd);
}

// The leading :: is essential: without it the method would call itself without end.
int Page::GetDisplaySizeX(HWND window) { return ::GetDisplaySizeX(window); }

int Page::GetDisplaySizeY(HWND window) { return ::GetDisplaySizeY(window); }
