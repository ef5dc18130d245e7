// Page navigation: go-to, go-sub, return and abort are queued during a turn
// and carried out after its work (HandleNavigateRequests, the turn's last
// step); child pages are made at once.  Deactivation and reactivation take a
// page's screen and sounds out of use and back.
#include <cstring>
#include <vector>

#include "Platform/ole/DragDrop.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Window.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageDragDrop.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

// Where a left page waits: off every screen.
constexpr int kParked = 9000;

// The button states: hidden, and shown for a page that is in use.
constexpr int kHidden = 0;
constexpr int kShown = 4;

}  // namespace

Page::NavigateRequest::NavigateRequest(RequestType type, short code) : m_Type(type), m_nCode(code) {}

Page::NavigateRequest::NavigateRequest(RequestType type, const CString& page, const CString& param)
    : m_Type(type), m_strPage(page), m_strParam(param) {}

Page::NavigateRequest::NavigateRequest(RequestType type, const CString& page, const CString& param, int x, int y,
                                       short z, TransformMatrix* matrix, Project* project)
    : m_Type(type),
      m_strPage(page),
      m_strParam(param),
      m_nX(x),
      m_nY(y),
      m_nZ(z),
      m_pMatrix(matrix),
      m_pProject(project) {}

Page::NavigateRequest::NavigateRequest(RequestType type, Page* page) : m_Type(type), m_pPage(page) {}

// ---- Requests -------------------------------------------------------------------

void Page::Goto(const char* page, const char* param) {
    if (GotoGosubFilter(page, param) != 0) return;
    LeavePage();
    m_navigation.m_NavigateRequests.emplace_back(NavigateRequest::kGoto, CString(page), CString(param));
}

void Page::Gosub(const char* page, const char* param) {
    // Asked before the page is left, as for a go-to: a refused move leaves
    // the page as it is.
    if (GotoGosubFilter(page, param) != 0) return;
    LeavePage();
    m_navigation.m_NavigateRequests.emplace_back(NavigateRequest::kGosub, CString(page), CString(param));
}

void Page::Return(int code) {
    if (m_navigation.m_pReturnPage == nullptr && m_pMyOnButton != nullptr) m_pMyOnButton->SetState(kHidden);
    LeavePage();
    m_navigation.m_NavigateRequests.emplace_back(NavigateRequest::kReturn, static_cast<short>(code));
}

void Page::Abort(int code) {
    LeavePage();
    m_navigation.m_NavigateRequests.emplace_back(NavigateRequest::kAbort, static_cast<short>(code));
}

int Page::GotoGosubFilter(const char*, const char*) { return 0; }

// ---- Carrying them out ------------------------------------------------------------

int Page::HandleNavigateRequests() {
    for (Page* child : std::vector<Page*>(m_ChildPages.begin(), m_ChildPages.end())) {
        if (child != nullptr) child->HandleNavigateRequests();
    }
    m_ChildPages.remove(nullptr);

    SoundServer* sounds = m_pProject != nullptr ? m_pProject->GetSoundServer() : nullptr;
    while (!m_navigation.m_NavigateRequests.empty()) {
        const NavigateRequest request = m_navigation.m_NavigateRequests.front();
        m_navigation.m_NavigateRequests.pop_front();
        switch (request.m_Type) {
            case NavigateRequest::kGoto:
            case NavigateRequest::kGosub: {
                const bool gosub = request.m_Type == NavigateRequest::kGosub;
                if (gosub && m_pMyOnButton != nullptr && m_pMyOnButton->GetState() == kHidden) break;
                if (gosub && m_pWindow != nullptr)
                    m_pWindow->RemoveDispatcher(m_pDummyWindow, &DummyWindow::WindowProc);

                // A page on a draggable button leaves its place, z-order and
                // matrices to the new page.
                int x = 0, y = 0;
                short z = 0;
                TransformMatrix* placement = nullptr;
                TransformMatrix* drag = nullptr;
                ActiveObject* object = m_pMyOnButton != nullptr ? m_pMyOnButton->GetActObj() : nullptr;
                OnButton::DragData* dragData = m_pMyOnButton != nullptr ? m_pMyOnButton->GetDragData() : nullptr;
                if (object != nullptr && dragData != nullptr) {
                    m_pMyOnButton->GetXY(&x, &y);
                    z = m_pMyOnButton->GetZOrder();
                    placement = object->GetTransformMatrix();
                    drag = dragData->m_pMatrix;
                    m_pMyOnButton->SetState(kHidden);
                }
                // A window page's window ends with it: the new page goes where
                // the window page was made (a window page of its own again
                // when the table lists it).
                AniWindow* window = m_pWindow;
                if (m_pMotherPage != nullptr && IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
                    window = m_pMotherPage->m_pWindow;
                }
                Page* created = CreatePage(window, m_pProject, m_pMotherPage, x, y, z, placement, drag,
                                           request.m_strPage, request.m_strParam, m_ppPageSlot, this);
                if (created == nullptr) {
                    // CreatePage told why; the page stays in its slot, as it was.
                    UndoLeavePage(gosub);
                    break;
                }
                if (gosub) {
                    created->m_navigation.m_pReturnPage = this;
                    break;
                }
                created->m_navigation.m_pReturnPage = m_navigation.m_pReturnPage;
                m_navigation.m_pReturnPage = nullptr;
                Kill();
                return 0;
            }
            case NavigateRequest::kReturn: {
                const int result = request.m_nCode;
                Page* current = m_ppPageSlot != nullptr ? *m_ppPageSlot : this;
                LiveScreen* previous = current != nullptr ? current->m_pScreen : nullptr;
                Page* returnPage = m_navigation.m_pReturnPage;
                if (m_ppPageSlot != nullptr) *m_ppPageSlot = returnPage;
                if (returnPage == nullptr) {
                    Deactivate(sounds);
                    Kill();
                    return result;
                }
                Page* top = GetTopPage();
                bool moveFocus = false;
                if (top->m_input.m_pActivePage == this) {
                    top->m_input.m_pActivePage = nullptr;
                    RunNoFocusSequence();
                    moveFocus = true;
                }
                if (m_pWindow != nullptr) m_pWindow->RemoveDispatcher(m_pDummyWindow, &DummyWindow::WindowProc);
                returnPage->Reactivate(sounds, previous);
                if (returnPage->m_pMotherPage != nullptr && returnPage->m_pMyOnButton != nullptr) {
                    returnPage->m_pMyOnButton->SetState(kShown);
                }
                if (returnPage->m_pWindow != nullptr) {
                    returnPage->m_pWindow->AddDispatcher(returnPage->m_pDummyWindow, &DummyWindow::WindowProc);
                }
                ShowWindow(returnPage->m_hWnd, SW_SHOW);
                if (moveFocus) {
                    Page* returnTop = returnPage->GetTopPage();
                    returnTop->m_input.m_pActivePage = nullptr;
                    returnTop->SetActivePage(returnPage);
                }
                m_navigation.m_pReturnPage = nullptr;
                Deactivate(nullptr);
                Kill();
                return result;
            }
            case NavigateRequest::kAbort: {
                const int result = request.m_nCode;
                if (m_ppPageSlot != nullptr) *m_ppPageSlot = nullptr;
                Deactivate(sounds);
                Kill();
                return result;
            }
            case NavigateRequest::kNothing: break;
            case NavigateRequest::kKillPage:
                if (request.m_pPage != nullptr) request.m_pPage->Kill();
                break;
        }
    }
    return 0;
}

void Page::UndoLeavePage(bool dispatcherDetached) {
    if (dispatcherDetached && m_pWindow != nullptr) {
        m_pWindow->AddDispatcher(m_pDummyWindow, &DummyWindow::WindowProc);
    }
    // The button is shown first: placing the window parks it off the screen
    // while the button is hidden.
    if (m_pMyOnButton != nullptr) m_pMyOnButton->SetState(kShown);
    if (IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        ShowWindow(m_hWnd, SW_SHOW);
        AnimationCycle(animTimeGetTime());
    }
    if (!m_components.m_bDropTargetRegistered) EnableDragAndDrop();
}

// ---- Child pages ------------------------------------------------------------------

Page* Page::ChildPage(const char* page, const char* param, int x, int y, short z, TransformMatrix* matrix,
                      Project* project) {
    // Highest z-order first; a new page goes before the pages of its own
    // z-order.
    auto place = m_ChildPages.begin();
    while (place != m_ChildPages.end() && (*place == nullptr || (*place)->m_nZOrder > z)) ++place;
    Page*& slot = *m_ChildPages.insert(place, nullptr);

    TransformMatrix* placement = nullptr;
    TransformMatrix* drag = nullptr;
    if (matrix != nullptr) {
        drag = new TransformMatrix(0, 0);
        placement = new TransformMatrix(drag, matrix);
        m_TransformMatrices.push_back(drag);
        m_TransformMatrices.push_back(placement);
    } else if (OnButton::DragData* data = m_pMyOnButton != nullptr ? m_pMyOnButton->GetDragData() : nullptr) {
        drag = data->m_pMatrix;
        placement = new TransformMatrix(0, 0);
        m_TransformMatrices.push_back(placement);
    }
    Page* child = CreatePage(m_pWindow, project, this, x, y, z, placement, drag, page, param, &slot, nullptr);
    slot = child;
    if (child != nullptr) child->m_navigation.m_pReturnPage = nullptr;
    return child;
}

// ---- Leaving and coming back ------------------------------------------------------

void Page::LeavePage() {
    const bool windowPage = IsWinWinPage(nullptr, nullptr, nullptr, nullptr);
    if ((m_pMotherPage == nullptr || windowPage) && m_components.m_bDropTargetRegistered) {
        CoLockObjectExternal(static_cast<IDropTarget*>(m_components.m_pDropTarget), FALSE, FALSE);
        RevokeDragDrop(m_hWnd);
        m_components.m_bDropTargetRegistered = 0;
    }
    if (!windowPage) return;
    ShowWindow(m_hWnd, SW_HIDE);
    RECT rect{};
    GetWindowRect(m_hWnd, &rect);
    const bool menu = IsMenuPage();
    MoveWindow(m_hWnd, kParked, kParked, menu ? 1 : rect.right - rect.left, menu ? 1 : rect.bottom - rect.top, FALSE);
    GetWindowRect(m_hWnd, &m_rcWindow);
}

void Page::Deactivate(SoundServer* sounds) {
    const char* name = m_pDynaPage != nullptr ? PageName() : "no Dyna-Page";
    QVDebugMonitor("VodororDLL_Page", "Page::Deactivate - Deactivating Page %s", name);
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->Deactivate(nullptr);
    }
    if (m_pScreen != nullptr) m_pScreen->Deactivate(sounds);
    if (sounds != nullptr && m_pMyOnButton != nullptr) m_pMyOnButton->SetState(kHidden);
}

void Page::Reactivate(SoundServer* sounds, LiveScreen* previous) {
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->Reactivate(nullptr, nullptr);
    }
    if (m_pScreen != nullptr) m_pScreen->Reactivate(sounds, previous);
    if (m_pMotherPage == nullptr && m_pWindow != nullptr && m_pScreen != nullptr) {
        m_pWindow->SetSize(m_pScreen->GetSizeX(), m_pScreen->GetSizeY());
    }
    if (sounds != nullptr && m_pMyOnButton != nullptr) m_pMyOnButton->SetState(kShown);
    // A top page, or a window page with its drop flag, registers its window
    // again; other pages take their mother's drops.
    if (!m_components.m_bDropTargetRegistered) EnableDragAndDrop();
}
