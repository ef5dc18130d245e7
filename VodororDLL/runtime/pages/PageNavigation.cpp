/*
 * Queues a page's moves and carries them out later, because a move may end the very page whose
 * code asked for it. Goto, Gosub, Return and Abort leave the page and append a request; Carry then
 * works through the child pages' queues and its own. The pages share a slot, the place where their
 * holder keeps the current page, and m_pReturnPage links a go-sub's target to the page waiting
 * below it. UndoLeave reverses the leaving when the new page cannot be made.
 */
#include "VodororDLL/runtime/pages/PageNavigation.h"

#include <cstring>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Window.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {

// Where a left page waits: off every screen.
constexpr int kPageNavParked = 9000;

// The button states: hidden, and shown for a page that is in use.
constexpr int kPageNavHidden = 0;
constexpr int kPageNavShown = 4;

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

template <class Request>
void PageNavigation<Request>::Goto(const char* page, const char* param) {
    // A nonzero answer of the filter refuses the move; nothing is queued and the page has not been
    // touched yet.
    if (m_pPage->GotoGosubFilter(page, param) != 0) return;
    m_pPage->LeavePage();
    this->m_NavigateRequests.emplace_back(Request::kGoto, CString(page), CString(param));
}

template <class Request>
void PageNavigation<Request>::Gosub(const char* page, const char* param) {
    // Asked before the page is left, as for a go-to: a refused move leaves
    // the page as it is.
    if (m_pPage->GotoGosubFilter(page, param) != 0) return;
    m_pPage->LeavePage();
    this->m_NavigateRequests.emplace_back(Request::kGosub, CString(page), CString(param));
}

template <class Request>
void PageNavigation<Request>::Return(int code) {
    // The button is hidden now, not in Carry. A go-sub already waiting in the queue therefore
    // finds the button hidden when its turn comes and is dropped.
    if (this->m_pReturnPage == nullptr && m_pPage->m_pMyOnButton != nullptr)
        m_pPage->m_pMyOnButton->SetState(kPageNavHidden);
    m_pPage->LeavePage();
    // The code is narrowed to a short, so it must lie between -32768 and 32767 to come back
    // unchanged from Carry; 70000 would arrive as 4464.
    this->m_NavigateRequests.emplace_back(Request::kReturn, static_cast<short>(code));
}

template <class Request>
void PageNavigation<Request>::Abort(int code) {
    m_pPage->LeavePage();
    this->m_NavigateRequests.emplace_back(Request::kAbort, static_cast<short>(code));
}

// ---- Carrying them out ------------------------------------------------------------

template <class Request>
int PageNavigation<Request>::Carry() {
    // Walks a copy of the list, since a child's move can write another page, or null, into its
    // slot in the list. The children's own result codes are not passed on.
    for (Page* child : std::vector<Page*>(m_pPage->m_ChildPages.begin(), m_pPage->m_ChildPages.end())) {
        if (child != nullptr) child->HandleNavigateRequests();
    }
    // A child that returned with no page to go back to, or aborted, has left null in its slot. The
    // empty slots are taken out only here, after every child has had its turn.
    m_pPage->m_ChildPages.remove(nullptr);

    SoundServer* sounds = m_pPage->m_pProject != nullptr ? m_pPage->m_pProject->GetSoundServer() : nullptr;
    while (!this->m_NavigateRequests.empty()) {
        // Copied and taken off the queue before it is carried out: the cases below may end the
        // page, and a reference to the front entry would not outlive pop_front.
        const Request request = this->m_NavigateRequests.front();
        this->m_NavigateRequests.pop_front();
        switch (request.m_Type) {
            case Request::kGoto:
            case Request::kGosub: {
                const bool gosub = request.m_Type == Request::kGosub;
                // The break leaves only the switch; the requests behind this one are still carried
                // out.
                if (gosub && m_pPage->m_pMyOnButton != nullptr && m_pPage->m_pMyOnButton->GetState() == kPageNavHidden)
                    break;
                // A go-sub keeps this page alive in the background, so its window messages are
                // detached here and attached again when the new page returns. A go-to kills the
                // page instead. The same flag goes to UndoLeave, which restores only what was
                // detached.
                if (gosub && m_pPage->m_pWindow != nullptr)
                    m_pPage->m_pWindow->RemoveDispatcher(m_pPage->m_pDummyWindow, &DummyWindow::WindowProc);

                // A page on a draggable button leaves its place, z-order and
                // matrices to the new page.
                int x = 0, y = 0;
                short z = 0;
                TransformMatrix* placement = nullptr;
                TransformMatrix* drag = nullptr;
                ActiveObject* object =
                    m_pPage->m_pMyOnButton != nullptr ? m_pPage->m_pMyOnButton->GetActObj() : nullptr;
                OnButton::DragData* dragData =
                    m_pPage->m_pMyOnButton != nullptr ? m_pPage->m_pMyOnButton->GetDragData() : nullptr;
                // Both the object and the drag data are needed. Without them the new page is made
                // at 0, 0 with z-order 0 and no matrices.
                if (object != nullptr && dragData != nullptr) {
                    m_pPage->m_pMyOnButton->GetXY(&x, &y);
                    z = m_pPage->m_pMyOnButton->GetZOrder();
                    placement = object->GetTransformMatrix();
                    drag = dragData->m_pMatrix;
                    m_pPage->m_pMyOnButton->SetState(kPageNavHidden);
                }
                // A window page's window ends with it: the new page goes where
                // the window page was made (a window page of its own again
                // when the table lists it).
                AniWindow* window = m_pPage->m_pWindow;
                if (m_pPage->m_pMotherPage != nullptr && m_pPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
                    window = m_pPage->m_pMotherPage->m_pWindow;
                }
                Page* created =
                    Page::CreatePage(window, m_pPage->m_pProject, m_pPage->m_pMotherPage, x, y, z, placement, drag,
                                     request.m_strPage, request.m_strParam, m_pPage->m_ppPageSlot, m_pPage);
                if (created == nullptr) {
                    // CreatePage told why; the page stays in its slot, as it was.
                    UndoLeave(gosub);
                    break;
                }
                if (gosub) {
                    // This page stays alive as the new page's return page, and the loop goes on
                    // with whatever else it has queued.
                    created->m_navigation.m_pReturnPage = m_pPage;
                    break;
                }
                // The new page inherits the return page, and the link is cleared here before Kill,
                // because a page takes its return page with it as it ends. If A makes a go-sub to
                // B and B a go-to to C, then C returns to A.
                created->m_navigation.m_pReturnPage = this->m_pReturnPage;
                this->m_pReturnPage = nullptr;
                m_pPage->Kill();
                return 0;
            }
            case Request::kReturn: {
                const int result = request.m_nCode;
                // The slot may by now hold another page than this one. The screen handed to the
                // return page as the previous one is that of the page in the slot.
                Page* current = m_pPage->m_ppPageSlot != nullptr ? *m_pPage->m_ppPageSlot : m_pPage;
                LiveScreen* previous = current != nullptr ? current->m_pScreen : nullptr;
                Page* returnPage = this->m_pReturnPage;
                if (m_pPage->m_ppPageSlot != nullptr) *m_pPage->m_ppPageSlot = returnPage;
                // With nothing to go back to, the slot is now null and the page ends. For a child
                // page, the mother's Carry removes that empty slot.
                if (returnPage == nullptr) {
                    m_pPage->Deactivate(sounds);
                    m_pPage->Kill();
                    return result;
                }
                Page* top = m_pPage->GetTopPage();
                bool moveFocus = false;
                if (top->m_input.m_pActivePage == m_pPage) {
                    // Cleared before the no-focus sequence runs, so the top page no longer names
                    // the page that is about to end as active.
                    top->m_input.m_pActivePage = nullptr;
                    m_pPage->RunNoFocusSequence();
                    moveFocus = true;
                }
                if (m_pPage->m_pWindow != nullptr)
                    m_pPage->m_pWindow->RemoveDispatcher(m_pPage->m_pDummyWindow, &DummyWindow::WindowProc);
                returnPage->Reactivate(sounds, previous);
                // Reactivate shows the button only when it is given sounds; this also covers a
                // child page without a project.
                if (returnPage->m_pMotherPage != nullptr && returnPage->m_pMyOnButton != nullptr) {
                    returnPage->m_pMyOnButton->SetState(kPageNavShown);
                }
                // Takes back the RemoveDispatcher made when the return page started its go-sub.
                if (returnPage->m_pWindow != nullptr) {
                    returnPage->m_pWindow->AddDispatcher(returnPage->m_pDummyWindow, &DummyWindow::WindowProc);
                }
                ShowWindow(returnPage->m_hWnd, SW_SHOW);
                if (moveFocus) {
                    Page* returnTop = returnPage->GetTopPage();
                    // The focus goes over only if the ending page had it. The active page is
                    // cleared again so that SetActivePage starts from none.
                    returnTop->m_input.m_pActivePage = nullptr;
                    returnTop->SetActivePage(returnPage);
                }
                // Must be cleared before Kill, or the page just brought back would be ended along
                // with this one.
                this->m_pReturnPage = nullptr;
                // Without sounds Deactivate leaves the button alone, so a button that both pages
                // use stays shown for the return page.
                m_pPage->Deactivate(nullptr);
                m_pPage->Kill();
                return result;
            }
            case Request::kAbort: {
                const int result = request.m_nCode;
                // Unlike a return, an abort leaves m_pReturnPage set, so the page waiting below
                // ends together with this one.
                if (m_pPage->m_ppPageSlot != nullptr) *m_pPage->m_ppPageSlot = nullptr;
                m_pPage->Deactivate(sounds);
                m_pPage->Kill();
                return result;
            }
            case Request::kNothing: break;
            case Request::kKillPage:
                // Kills the page named in the request, not the one whose queue this is, so the
                // loop can go on.
                if (request.m_pPage != nullptr) request.m_pPage->Kill();
                break;
        }
    }
    // Reached when no request ended the page. A go-to also gives 0, so a caller cannot tell either
    // from a return with code 0.
    return 0;
}

// Reverses Leave and the first steps of a move in Carry. The flag tells whether the dispatcher was
// detached, so that it is not added a second time after a failed go-to.
template <class Request>
void PageNavigation<Request>::UndoLeave(bool dispatcherDetached) {
    if (dispatcherDetached && m_pPage->m_pWindow != nullptr) {
        m_pPage->m_pWindow->AddDispatcher(m_pPage->m_pDummyWindow, &DummyWindow::WindowProc);
    }
    // The button is shown first: placing the window parks it off the screen
    // while the button is hidden.
    if (m_pPage->m_pMyOnButton != nullptr) m_pPage->m_pMyOnButton->SetState(kPageNavShown);
    if (m_pPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        ShowWindow(m_pPage->m_hWnd, SW_SHOW);
        m_pPage->AnimationCycle(animTimeGetTime());
    }
    if (!m_pPage->m_dragDrop.m_bDropTargetRegistered) m_pPage->EnableDragAndDrop();
}

// ---- Child pages ------------------------------------------------------------------

template <class Request>
Page* PageNavigation<Request>::OpenChild(const char* page, const char* param, int x, int y, short z,
                                         TransformMatrix* matrix, Project* project) {
    // Highest z-order first; a new page goes before the pages of its own
    // z-order.
    auto place = m_pPage->m_ChildPages.begin();
    while (place != m_pPage->m_ChildPages.end() && (*place == nullptr || (*place)->m_nZOrder > z)) ++place;
    // The null entry holds the place while the page is being made. Elements of a std::list keep
    // their address, so the slot stays valid as other children come and go. With z-orders 5, 3, 3,
    // 1 a new page of z-order 3 goes right after the 5.
    Page*& slot = *m_pPage->m_ChildPages.insert(place, nullptr);

    TransformMatrix* placement = nullptr;
    TransformMatrix* drag = nullptr;
    if (matrix != nullptr) {
        // With a matrix given, the child gets a drag matrix of its own and a placement built from
        // both. On a draggable button it shares this page's drag matrix and only the placement is
        // new; otherwise both stay null.
        drag = new TransformMatrix(0, 0);
        placement = new TransformMatrix(drag, matrix);
        m_pPage->m_content.AddMatrix(drag);
        m_pPage->m_content.AddMatrix(placement);
    } else if (OnButton::DragData* data =
                   m_pPage->m_pMyOnButton != nullptr ? m_pPage->m_pMyOnButton->GetDragData() : nullptr) {
        drag = data->m_pMatrix;
        placement = new TransformMatrix(0, 0);
        m_pPage->m_content.AddMatrix(placement);
    }
    Page* child =
        Page::CreatePage(m_pPage->m_pWindow, project, m_pPage, x, y, z, placement, drag, page, param, &slot, nullptr);
    // On failure the slot stays null, and the next Carry removes it.
    slot = child;
    // A child opened this way has no page below it, so its Return ends it.
    if (child != nullptr) child->m_navigation.m_pReturnPage = nullptr;
    return child;
}

// ---- Leaving and coming back ------------------------------------------------------

template <class Request>
void PageNavigation<Request>::Leave() {
    const bool windowPage = m_pPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr);
    m_pPage->m_dragDrop.Withdraw();
    if (!windowPage) return;
    ShowWindow(m_pPage->m_hWnd, SW_HIDE);
    RECT rect{};
    GetWindowRect(m_pPage->m_hWnd, &rect);
    // The window keeps its size while parked, but a menu page shrinks to one pixel. A window from
    // 100, 50 to 740, 530 goes to 9000, 9000 with 640 by 480.
    const bool menu = m_pPage->IsMenuPage();
    MoveWindow(m_pPage->m_hWnd, kPageNavParked, kPageNavParked, menu ? 1 : rect.right - rect.left,
               menu ? 1 : rect.bottom - rect.top, FALSE);
    // Read back so that m_rcWindow matches the parked place and size.
    GetWindowRect(m_pPage->m_hWnd, &m_pPage->m_rcWindow);
}

template <class Request>
void PageNavigation<Request>::Deactivate(SoundServer* sounds) {
    const char* name = m_pPage->m_pDynaPage != nullptr ? m_pPage->PageName() : "no Dyna-Page";
    QVDebugMonitor("VodororDLL_Page", "Page::Deactivate - Deactivating Page %s", name);
    // Children get no sounds, so their buttons keep their state; only the page that Deactivate was
    // called for hides its button.
    for (Page* child : m_pPage->m_ChildPages) {
        if (child != nullptr) child->Deactivate(nullptr);
    }
    if (m_pPage->m_pScreen != nullptr) m_pPage->m_pScreen->Deactivate(sounds);
    if (sounds != nullptr && m_pPage->m_pMyOnButton != nullptr) m_pPage->m_pMyOnButton->SetState(kPageNavHidden);
}

template <class Request>
void PageNavigation<Request>::Reactivate(SoundServer* sounds, LiveScreen* previous) {
    for (Page* child : m_pPage->m_ChildPages) {
        if (child != nullptr) child->Reactivate(nullptr, nullptr);
    }
    if (m_pPage->m_pScreen != nullptr) m_pPage->m_pScreen->Reactivate(sounds, previous);
    // Only a top page sizes the window to its screen; a child page shares its mother's window and
    // must not resize it.
    if (m_pPage->m_pMotherPage == nullptr && m_pPage->m_pWindow != nullptr && m_pPage->m_pScreen != nullptr) {
        m_pPage->m_pWindow->SetSize(m_pPage->m_pScreen->GetSizeX(), m_pPage->m_pScreen->GetSizeY());
    }
    if (sounds != nullptr && m_pPage->m_pMyOnButton != nullptr) m_pPage->m_pMyOnButton->SetState(kPageNavShown);
    // A top page, or a window page with its drop flag, registers its window
    // again; other pages take their mother's drops.
    if (!m_pPage->m_dragDrop.m_bDropTargetRegistered) m_pPage->EnableDragAndDrop();
}

// The member functions are defined in this source file, so other files can link to them only
// through this instantiation. A second request type would need a line of its own.
template class PageNavigation<Page::NavigateRequest>;
