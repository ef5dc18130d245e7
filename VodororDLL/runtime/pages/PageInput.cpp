/*
 * Turns mouse messages into page coordinates, with y counted upwards from the bottom row, and
 * turns those into button presses, clicks, drags, cursors and page focus. A press finds the
 * topmost button that accepts it and remembers it as the pressed button; the release clicks or
 * cancels that same button, whatever lies under the mouse by then. Between the two, CheckInOut and
 * CheckHeld work from the stored mouse position: they check buttons in and out, pick the cursor,
 * repeat a held press and begin drags. Calls into buttons and sequences can retire a button at any
 * of these steps, so ForgetButton clears the stored pointers and the callers compare against them
 * before touching a button again. The page with the input focus is read from the top page of the
 * page tree.
 */
#include "VodororDLL/runtime/pages/PageInput.h"

// The page's mouse input: positions of mouse messages, the button a press
// hits, presses and releases, the buttons under the mouse with their cursors,
// the held buttons' repeat and drag start, and the page with the input focus.
#include <algorithm>
#include <vector>

#include "Platform/time/Time.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/ChildScreens.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageWindowLongs.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

// lParam of a press passed on from another page: use the stored position.
constexpr DWORD kStoredPosition = 0xCAFEBABEu;
// SetActivePage's argument that clears the active page without sequences.
Page* const kClearActivePage = reinterpret_cast<Page*>(static_cast<uintptr_t>(0xDEADBABEu));
// A held press repeats after this long, at most this often (ms).
constexpr DWORD kRepeatDelay = 500;
constexpr DWORD kRepeatInterval = 50;
// A held press starts its drag from the press position after this long.
constexpr DWORD kDragDelay = 500;

// timeGetTime() of the last repeated press.
DWORD dwLastTimeDown = 0;

// The keep-text-focus flag of a child page's button.
bool KeepsTextFocus(OnButton* button) {
    // A null button fails both casts and so gives false.
    if (auto* child = dynamic_cast<ChildPageOnButton*>(button)) return child->GetIgnoreClickForTextFocus();
    if (auto* child = dynamic_cast<WinChildPageOnButton*>(button)) return child->GetIgnoreClickForTextFocus();
    return false;
}

// Only the low 32 bits are compared, so the mark is recognised whether or not LPARAM is wider than
// DWORD and however it was extended.
bool IsStoredPosition(LPARAM lParam) { return static_cast<DWORD>(lParam) == kStoredPosition; }

// All four edges count as inside, unlike PtInRect, which leaves out the right and bottom ones. Two
// windows that share an edge can both hold a point, so the order in which callers ask decides.
bool PointInRect(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

}  // namespace

// ---- Positions -------------------------------------------------------------------

bool PageInput::PositionFromMother(int* x, int* y) const {
    // Works out this page's mouse position from the one its mother has stored, so the mother's
    // must be up to date first. On false, x and y are left untouched and the caller has to find
    // the position another way.
    const Page* page = m_pPage;
    Page* mother = page->m_pMotherPage;
    ActiveObject* object =
        mother != nullptr && page->m_pMyOnButton != nullptr ? page->m_pMyOnButton->GetActObj() : nullptr;
    if (object == nullptr) return false;
    // Both pages draw in one window, so the button object's place is the only offset: with the
    // mother's mouse at (120, 80) and the object at (100, 50), the page gets (20, 30).
    if (page->m_hWnd == mother->m_hWnd) {
        const CPoint32 at = object->GetCurrentPosition();
        *x = mother->m_input.m_nMouseX - at.x;
        *y = mother->m_input.m_nMouseY - at.y;
        return true;
    }
    // The mother's point in her client area (y down), on the screen, in this
    // page's client area, flipped back.
    RECT motherClient{};
    GetClientRect(mother->m_hWnd, &motherClient);
    // Windows counts rows downwards from the top. In a client area 600 high, row 0 from the bottom
    // becomes 599 from the top; the same formula turns it back at the end.
    POINT point{mother->m_input.m_nMouseX, motherClient.bottom - mother->m_input.m_nMouseY - 1};
    ClientToScreen(mother->m_hWnd, &point);
    ScreenToClient(page->m_hWnd, &point);
    RECT client{};
    GetClientRect(page->m_hWnd, &client);
    *x = point.x;
    *y = client.bottom - point.y - 1;
    return true;
}

// The number of rows that message positions are flipped against. The page's screen decides when
// there is one; otherwise it is the client area, whose bottom equals its height because its top is
// 0.
long PageInput::RowsHeight() const {
    if (m_pPage->m_pScreen != nullptr) return m_pPage->m_pScreen->GetSizeY();
    RECT client{};
    GetClientRect(m_pPage->m_hWnd, &client);
    return client.bottom;
}

// Tries three sources in order: the mother's stored position, this page's stored position when the
// message carries the mark, and the message's own coordinates. Those are read as signed 16-bit
// values because a captured mouse can lie left of or above the window. With 480 rows, message row
// 0 gives y 479, and row -1 gives 480.
void PageInput::LButtonPosition(LPARAM lParam, int* x, int* y) const {
    if (PositionFromMother(x, y)) return;
    if (IsStoredPosition(lParam)) {
        *x = m_nMouseX;
        *y = m_nMouseY;
    } else {
        *x = static_cast<short>(lParam & 0xFFFF);
        *y = RowsHeight() - 1 - static_cast<short>((lParam >> 16) & 0xFFFF);
    }
}

void PageInput::RButtonPosition(LPARAM lParam, int* x, int* y) const {
    Page* page = m_pPage;
    // The mother's position is not consulted here as it is for the left button; such a page relies
    // on its own stored position instead.
    if (IsStoredPosition(lParam) || page->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        *x = m_nMouseX;
        *y = m_nMouseY;
    } else {
        *x = static_cast<short>(lParam & 0xFFFF);
        *y = RowsHeight() - 1 - static_cast<short>((lParam >> 16) & 0xFFFF);
    }
    // The toolbar page shows at the top of its mother's screen.
    Page* mother = page->m_pMotherPage;
    // This correction follows either branch above, so it applies to a stored position too. It
    // subtracts y, which reverses the direction of the rows, and a page without a screen counts as
    // height 0.
    if (page->m_pDynaPage != nullptr && page->m_pDynaPage->IsNamed("toolbarPage") && mother != nullptr) {
        const long height = page->m_pScreen != nullptr ? page->m_pScreen->GetSizeY() : 0;
        const long motherHeight = mother->m_pScreen != nullptr ? mother->m_pScreen->GetSizeY() : 0;
        *y = height + 66 - motherHeight - *y;
    }
}

// ---- Presses -----------------------------------------------------------------------

OnButton* PageInput::HitButton(int x, int y, bool right) const {
    // Descending z-order; among equal z-orders the one added last first.
    const auto& buttons = m_pPage->m_buttons.m_Buttons;
    for (auto entry = buttons.rbegin(); entry != buttons.rend(); ++entry) {
        OnButton* button = entry->second;
        // Skipped buttons do not block the search, so a press falls through to the next enabled
        // button beneath them.
        if (!button->IsAtAndEnabled(x, y)) continue;
        DynaButton* declaration = button->GetDynaButton();
        // Left and right presses have separate ignore flags, so one button can let the one through
        // and take the other. A button without a declaration ignores neither.
        if (declaration != nullptr && (right ? declaration->GetRDownIgnore() : declaration->GetDownIgnore())) continue;
        return button;
    }
    return nullptr;
}

// Returns 1 when a button took the press or the page's own button is in ActiveOut, and 0 when no
// button was hit, even if the press was then passed to the mother.
LRESULT PageInput::LButtonDown(WPARAM wParam, LPARAM lParam) {
    Page* page = m_pPage;
    Page* mother = page->m_pMotherPage;
    ++m_nNumberOfLDowns;
    if (mother != nullptr && page->m_pMyOnButton != nullptr && page->m_pMyOnButton->GetActObj() != nullptr &&
        page->m_pMyOnButton->GetState() == OnButton::ActiveOut) {
        return 1;
    }
    int x = 0;
    int y = 0;
    LButtonPosition(lParam, &x, &y);
    // Must be stored before the child pages are tried: a child placed by its button's object
    // derives its position from these two fields, not from lParam.
    m_nMouseX = static_cast<short>(x);
    m_nMouseY = static_cast<short>(y);

    // Child pages in windows of their own (not child windows) take presses
    // inside their window first.
    OnButton* hit = nullptr;
    RECT own{};
    GetWindowRect(page->m_hWnd, &own);
    // The page's y counts up from the window's bottom edge: with that edge at screen row 700, y 50
    // gives row 650.
    const POINT screenPoint{x + own.left, own.bottom - y};
    const auto& buttons = page->m_buttons.m_Buttons;
    for (auto entry = buttons.rbegin(); entry != buttons.rend() && hit == nullptr; ++entry) {
        OnButton* button = entry->second;
        if (!button->IsWinChildPage()) continue;
        for (Page* child : page->m_ChildPages) {
            if (child == nullptr || child->m_pMyOnButton != button || child->m_hWnd == nullptr) continue;
            if ((GetWindowLongA(child->m_hWnd, kPageWindowFlagsLong) & 0xFF) != 0) continue;
            RECT rect{};
            GetWindowRect(child->m_hWnd, &rect);
            if (!PointInRect(rect, screenPoint)) continue;
            hit = button;
            // A press that a child passed up carries the stored-position mark and is not sent down
            // again. The child would find no button once more and pass it back up, without end.
            // Its button still counts as hit here.
            if (!IsStoredPosition(lParam)) child->m_input.LButtonDown(wParam, lParam);
            break;
        }
    }
    if (hit == nullptr) hit = HitButton(x, y, false);

    // A press on a page with a window of its own takes the input focus.
    const bool ownWindow = mother == nullptr || page->m_hWnd != mother->m_hWnd;
    // Focus stays where it is when a child page's button was hit, when the button state stack is
    // not empty, or when the button declines page focus on a click.
    if (ownWindow && (hit == nullptr || !hit->IsChildPage()) && page->m_buttons.m_ButtonStateStack.empty() &&
        m_pActivePage != page && (hit == nullptr || !hit->GetIgnorePageFocusOnClick())) {
        // The text edit lets go first, then the page. The active pointer is cleared before the
        // no-focus sequence runs, so a sequence that asks for the active page finds none.
        if (Page* old = m_pActivePage) {
            Page* top = old->GetTopPage();
            if (top->m_edits.m_pCurTextEdit != nullptr) top->m_edits.m_pCurTextEdit->SetInactive();
            top->m_edits.ClearCurrent();
            if (Page* active = top->m_input.m_pActivePage) {
                top->m_input.m_pActivePage = nullptr;
                active->RunNoFocusSequence(active->m_pDynaPage);
            }
        }
        m_pActivePage = page;
        page->RunFocusSequence(page->m_pDynaPage);
    }

    if (hit == nullptr) {
        // SendMessageA returns only after the mother has handled the press. Her answer is not
        // used; this page still reports 0.
        if (mother != nullptr && mother->m_hWnd != page->m_hWnd && mother->m_hWnd != nullptr) {
            SendMessageA(mother->m_hWnd, WM_LBUTTONDOWN, 0, static_cast<LPARAM>(kStoredPosition));
        }
        return 0;
    }
    m_pLPressedButton = hit;
    // Capture makes the release arrive here even when the mouse has left the window by then.
    SetCapture(page->m_hWnd);
    if (!page->IsInDrag()) m_bLDragBegun = 0;
    // The press may retire the button, and ForgetButton then clears m_pLPressedButton. From here
    // on, hit is only compared with that field, not called.
    hit->SetActive();
    // Taken after SetActive returns, so time spent handling the press does not count towards the
    // drag delay in CheckHeld.
    m_dwLastLTime = timeGetTime();
    m_nLastLX = m_nMouseX;
    m_nLastLY = m_nMouseY;
    // A button its own press retired is no longer a double click's first
    // press (it is deleted after the turn).
    m_pLastLButton = m_pLPressedButton == hit ? hit : nullptr;
    return 1;
}

// Finishes the press on the button remembered by LButtonDown. The page's own click sequence runs
// only when no button was held.
LRESULT PageInput::LButtonUp(WPARAM, LPARAM lParam) {
    Page* page = m_pPage;
    ReleaseCapture();
    int x = 0;
    int y = 0;
    LButtonPosition(lParam, &x, &y);
    m_nMouseX = static_cast<short>(x);
    m_nMouseY = static_cast<short>(y);

    if (OnButton* button = m_pLPressedButton) {
        if (!button->IsAt(x, y)) {
            button->CancelClick();
            // CancelClick may have led to ForgetButton, so the button is touched again only while
            // it is still the pressed one.
            if (m_pLPressedButton == button) button->SetInactive(false, true);
        } else {
            // The button that shows this page in its mother is told before the inner button's
            // click runs.
            if (page->m_pMotherPage != nullptr && page->m_pMyOnButton != nullptr) page->m_pMyOnButton->Down();
            button->Click();
            // The position is tested again after the click, so a button that its click has moved
            // is judged by its new place.
            if (m_pLPressedButton == button) button->SetInactive(button->IsAt(x, y) != 0, true);
        }
        m_pLPressedButton = nullptr;
        return 1;
    }
    if (DynaSeq* click = page->GetClickSequence(page->m_pDynaPage)) {
        click->Execute(page, nullptr, DynaSeq::kClick);
        return 1;
    }
    return 0;
}

// Simpler than the left press: child windows are not tried and the page focus does not move. The
// capture is taken before the hit test, so it is held even when no button is found; RButtonUp
// releases it.
LRESULT PageInput::RButtonDown(WPARAM, LPARAM lParam) {
    ++m_nNumberOfRDowns;
    SetCapture(m_pPage->m_hWnd);
    int x = 0;
    int y = 0;
    RButtonPosition(lParam, &x, &y);
    m_nMouseX = static_cast<short>(x);
    m_nMouseY = static_cast<short>(y);
    OnButton* hit = HitButton(x, y, true);
    if (hit == nullptr) return 0;
    m_pRPressedButton = hit;
    m_bRDragBegun = 0;
    hit->SetRActive();
    m_dwLastRTime = timeGetTime();
    // Null if SetRActive retired the button, just as for the left button.
    m_pLastRButton = m_pRPressedButton == hit ? hit : nullptr;
    m_nLastRX = m_nMouseX;
    m_nLastRY = m_nMouseY;
    return 1;
}

LRESULT PageInput::RButtonUp(WPARAM, LPARAM lParam) {
    Page* page = m_pPage;
    ReleaseCapture();
    int x = 0;
    int y = 0;
    RButtonPosition(lParam, &x, &y);
    if (OnButton* button = m_pRPressedButton) {
        // Decided once, before the click, and used again for the state afterwards. The left
        // release asks a second time instead.
        const bool inside = button->IsAt(x, y) != 0;
        if (inside) {
            button->RClick();
        } else {
            button->CancelRClick();
        }
        if (m_pRPressedButton == button) button->SetRInactive(inside, true);
        m_pRPressedButton = nullptr;
        return 1;
    }
    if (DynaSeq* click = page->GetRClickSequence(page->m_pDynaPage)) {
        click->Execute(page, nullptr, DynaSeq::kRightClick);
        return 1;
    }
    return 0;
}

// ---- Buttons drawn and under the mouse ------------------------------------------------

void PageInput::SetButtonIsVisible(OnButton* button) {
    // Room for every button of the map and ten more, grown when a cycle
    // shows more than that.
    if (m_VisibleButtons.capacity() == 0) m_VisibleButtons.reserve(m_pPage->m_buttons.m_Buttons.size() + 10);
    // The order of the entries is the drawing order, and CheckInOut depends on it to find the
    // topmost button from the back.
    m_VisibleButtons.push_back(button);
}

// Exclusive makes this the only button under the mouse by checking out the others. Otherwise the
// button joins the list unless it is already there. A null button, or one without a page, is
// ignored.
void PageInput::SetButtonIsIn(OnButton* button, bool exclusive) {
    if (button == nullptr || button->GetPage() == nullptr) return;
    if (m_ButtonsUnderMouse.capacity() == 0) m_ButtonsUnderMouse.reserve(5);
    if (exclusive) {
        // The others leave first; what their check-outs add stays.
        std::vector<OnButton*> others;
        // The list is emptied into a local one first, so check-outs that change the member list
        // cannot disturb this loop.
        others.swap(m_ButtonsUnderMouse);
        for (OnButton* other : others) {
            // Buttons waiting for deletion get no check-out call.
            if (other != button && m_pPage->m_buttons.m_ButtonsToDelete.count(other) == 0)
                other->CheckOut(OnButton::kNoMouse, OnButton::kNoMouse);
        }
        // A check-out may have added this button in the meantime; dropping it first keeps a single
        // entry.
        DropButtonEntry(m_ButtonsUnderMouse, button);
        m_ButtonsUnderMouse.push_back(button);
    } else if (std::find(m_ButtonsUnderMouse.begin(), m_ButtonsUnderMouse.end(), button) == m_ButtonsUnderMouse.end()) {
        m_ButtonsUnderMouse.push_back(button);
    }
}

// Has to run before a button goes away. Presses, releases and CheckHeld notice a retired button by
// the pointers cleared here.
void PageInput::ForgetButton(OnButton* button) {
    if (m_pLPressedButton == button) m_pLPressedButton = nullptr;
    if (m_pRPressedButton == button) m_pRPressedButton = nullptr;
    if (m_pLastLButton == button) m_pLastLButton = nullptr;
    if (m_pLastRButton == button) m_pLastRButton = nullptr;
    // Searched from the end; the last entry takes the place of the one gone.
    DropButtonEntry(m_ButtonsUnderMouse, button);
    if (m_pButtonUnderMouse == button) m_pButtonUnderMouse = nullptr;
    // Removes every copy and keeps the others in order, since the order here is the drawing order.
    m_VisibleButtons.erase(std::remove(m_VisibleButtons.begin(), m_VisibleButtons.end(), button),
                           m_VisibleButtons.end());
}

// Recomputes which buttons hold the mouse and which cursor shows, from the stored position. Child
// windows come first, then check-outs, check-ins, the cursor, and at last the held buttons.
void PageInput::CheckInOut() {
    Page* page = m_pPage;
    PageCursors& cursor = page->m_cursor;
    // Cleared so that a value found here later must have been set during this pass.
    cursor.m_pCurDynaCursor = nullptr;
    const int x = m_nMouseX;
    const int y = m_nMouseY;
    RECT client{};
    GetClientRect(page->m_hWnd, &client);
    POINT screenPoint{x, client.bottom - 1 - y};
    ClientToScreen(page->m_hWnd, &screenPoint);

    // Child pages in windows of their own: the first whose window holds the
    // point takes the mouse; the others let go of their buttons.
    bool contained = false;
    // Walks a copy, because the calls below can change the list of child pages.
    for (Page* child : std::list<Page*>(page->m_ChildPages)) {
        if (child == nullptr || child->m_hWnd == page->m_hWnd) continue;
        RECT rect{};
        GetWindowRect(child->m_hWnd, &rect);
        OnButton* childButton = child->m_pMyOnButton;
        if (contained || !PointInRect(rect, screenPoint)) {
            if (childButton != nullptr && childButton->GetState() == OnButton::Focus) {
                childButton->SetState(OnButton::Inactive);
            }
            std::vector<OnButton*>& list = child->m_input.m_ButtonsUnderMouse;
            // Runs from the back and tests the index again, because a check-out can shorten the
            // list by more than one entry.
            for (size_t index = list.size(); index-- > 0;) {
                if (index >= list.size()) continue;
                OnButton* button = list[index];
                if (button->CheckOut(-1, -1)) DropButtonEntry(list, button);
            }
            // Children ahead of the one holding the point still get a full pass; those after it
            // only have their buttons checked out.
            if (!contained) child->m_input.CheckInOut();
        } else {
            if (childButton != nullptr && childButton->GetState() == OnButton::Inactive) {
                childButton->SetState(OnButton::Focus);
            }
            child->m_input.CheckInOut();
            contained = true;
        }
    }
    // The mouse belongs to a child window, so this page's own buttons and cursor are left alone,
    // but a held button still has to be followed.
    if (contained) {
        CheckHeld();
        return;
    }

    const bool inDrag = page->IsInDrag() != 0;
    const bool dragging = (m_pLPressedButton != nullptr && m_pLPressedButton->IsDragging()) ||
                          (m_pRPressedButton != nullptr && m_pRPressedButton->IsRDragging());
    // While a held button is being dragged and the page itself is not in a drag, nothing checks in
    // or out, so passing over other buttons does not trigger them.
    const bool track = inDrag || !dragging;
    if (track) {
        // Check-out, from the last entry; an Outof callback may change the
        // list, so each button is looked up again after its check-out.
        for (size_t index = m_ButtonsUnderMouse.size(); index-- > 0;) {
            if (index >= m_ButtonsUnderMouse.size()) continue;
            OnButton* button = m_ButtonsUnderMouse[index];
            if (button->CheckOut(x, y)) DropButtonEntry(m_ButtonsUnderMouse, button);
        }
    }

    // Keeps what the check-outs left and clears the field again, so a cursor set by a check-in can
    // be told apart from it.
    DynaCursor* remembered = cursor.m_pCurDynaCursor;
    cursor.m_pCurDynaCursor = nullptr;

    if (track) {
        // Check-in, from the last button drawn: the topmost takes the mouse.
        const std::vector<OnButton*> visible(m_VisibleButtons);
        for (auto entry = visible.rbegin(); entry != visible.rend(); ++entry) {
            OnButton* button = *entry;
            // The deletion list is asked first, before the button itself is called. The copy may
            // hold buttons that an earlier check-in in this loop has retired or moved to another
            // page.
            if (page->m_buttons.m_ButtonsToDelete.count(button) != 0 || button->GetPage() != page) continue;
            if (!button->CheckIn(x, y)) continue;
            const bool buttonDragging = button->IsDragging();
            // During a page drag the dragged button does not end the search, so the button beneath
            // it can check in too.
            SetButtonIsIn(button, !(inDrag && buttonDragging));
            if (!(inDrag && buttonDragging)) break;
        }
    }

    // The cursor: one a button showed in the check-in, else the one before,
    // else the page's own.
    DynaCursor* setByButton = cursor.m_pCurDynaCursor;
    const bool left = m_pLPressedButton != nullptr;
    const bool right = m_pRPressedButton != nullptr;
    DynaCursor* shown = setByButton != nullptr  ? setByButton
                        : remembered != nullptr ? remembered
                                                : cursor.m_pDynaCursor;
    if (shown != nullptr) {
        // Left is tested before right, so with both held the mode is 1. A cursor that no check-in
        // set gets 0.
        const int mode = setByButton == nullptr ? 0 : left ? 1 : right ? 3 : 2;
        shown->Activate(page, mode);
    }
    if (setByButton != nullptr) {
        if (left && right) {
            // Falls back step by step when a named cursor is empty: both buttons, then right
            // button, then the plain pressed cursor.
            if (!cursor.m_strRLButtonCursor.IsEmpty()) {
                cursor.ShowRLButton();
            } else if (!cursor.m_strRButtonCursor.IsEmpty()) {
                cursor.ShowRButton();
            } else {
                cursor.ShowButton();
            }
        } else if (left) {
            cursor.ShowButton();
        } else if (right) {
            if (!cursor.m_strRButtonCursor.IsEmpty()) {
                cursor.ShowRButton();
            } else {
                cursor.ShowButton();
            }
        } else {
            cursor.ShowFocus();
        }
    }
    // With a button held, CheckHeld has the last word on the cursor, depending on whether the
    // mouse is still on that button.
    if (left || right) {
        CheckHeld();
    } else if (setByButton == nullptr) {
        cursor.ShowDefault();
    }
}

// Follows held buttons here and in all child pages below. One turn can reach a child twice,
// through its own CheckInOut and again from its mother; the drag flags and the repeat interval
// keep a drag or repeat from being doubled.
void PageInput::CheckHeld() {
    Page* page = m_pPage;
    for (Page* child : std::list<Page*>(page->m_ChildPages)) {
        if (child != nullptr) child->m_input.CheckHeld();
    }
    PageCursors& cursor = page->m_cursor;
    // Unsigned subtraction keeps the time spans right when the timer wraps: now 100 and a last
    // time of 0xFFFFFFF0 still give 116 ms.
    const DWORD now = timeGetTime();
    const int x = m_nMouseX;
    const int y = m_nMouseY;

    if (OnButton* button = m_pRPressedButton) {
        const bool begins = button->DoesBeginRDrag();
        if (!button->IsAt(x, y)) {
            // Leaving the button starts its drag at once.
            if (begins && !m_bRDragBegun) {
                // Set before the call, so a nested pass does not begin the same drag again.
                m_bRDragBegun = 1;
                button->BeginRDrag();
            }
            cursor.ShowDefault();
            // The button stays the pressed one, so SetRActive below can bring it back when the
            // mouse returns.
            if (m_pRPressedButton == button) button->SetRInactive(false, false);
        } else {
            if (!cursor.m_strRButtonCursor.IsEmpty()) {
                cursor.ShowRButton();
            } else {
                cursor.ShowButton();
            }
            button->SetRActive();
            // Still on the button, the drag needs both a move of at least one pixel and more than
            // 500 ms since the press: 500 is too early, 501 is enough.
            if (begins && !m_bRDragBegun && m_pRPressedButton == button && (x != m_nLastRX || y != m_nLastRY) &&
                now - m_dwLastRTime > kDragDelay) {
                m_bRDragBegun = 1;
                button->BeginRDrag();
            }
        }
    }

    OnButton* button = m_pLPressedButton;
    // Relies on the order of the state values: anything outside Active to Mask gets no drag,
    // cursor or repeat.
    if (button == nullptr || button->GetState() < OnButton::Active || button->GetState() > OnButton::Mask) return;
    const bool begins = button->DoesBeginDrag();
    if (!button->IsAt(x, y)) {
        if (begins && !m_bLDragBegun) {
            m_bLDragBegun = 1;
            button->BeginDrag();
        }
        cursor.ShowDefault();
        // Read after BeginDrag, which may change it. A button already in one of the out states is
        // not set inactive again on each turn.
        const int state = button->GetState();
        if (m_pLPressedButton == button && state != OnButton::ActiveOut && state != OnButton::RActiveOut &&
            state != OnButton::RLActiveOut) {
            button->SetInactive(false, false);
        }
        return;
    }
    cursor.ShowButton();
    // A held press repeats SetActive (which advances a drag) at most every
    // 50 ms once half a second has passed since the press.
    if (now - dwLastTimeLButtonDown > kRepeatDelay && now - dwLastTimeDown > kRepeatInterval) {
        button->SetActive();
        // One value serves all pages, so a repeat on one page also delays the next one on another.
        dwLastTimeDown = now;
    }
    // A turn that waits for input wakes for the next repeat: a press held
    // still brings no message.
    const DWORD sincePress = now - dwLastTimeLButtonDown;
    const DWORD sinceRepeat = now - dwLastTimeDown;
    // The added 1 matches the strict comparisons above. At 200 ms after the press the wait is 301,
    // ending at 501; at 20 ms after a repeat it is 31, ending at 51. When both limits have passed,
    // it is 1.
    m_pPage->SetMaxWait(sincePress <= kRepeatDelay ? kRepeatDelay + 1 - sincePress
                                                   : sinceRepeat <= kRepeatInterval ? kRepeatInterval + 1 - sinceRepeat
                                                                                    : 1);
    // The repeat above may have retired the button, so it is compared with the pressed one before
    // its drag begins.
    if (begins && !m_bLDragBegun && m_pLPressedButton == button && (x != m_nLastLX || y != m_nLastLY) &&
        now - m_dwLastLTime > kDragDelay) {
        m_bLDragBegun = 1;
        button->BeginDrag();
    }
}

// ---- The page with the input focus -------------------------------------------------------

Page* PageInput::ActivePage() const { return m_pPage->GetTopPage()->m_input.m_pActivePage; }

// Writes the field that ActivePage reads, on the top page, without running sequences or touching
// the text edits.
void PageInput::SetActivePageQuietly(Page* page) { m_pPage->GetTopPage()->m_input.m_pActivePage = page; }

// Moves the page focus and the current text edit together. Null takes the focus from the active
// page and makes this page's own edits current; the clearing mark only empties the pointer.
void PageInput::SetActivePage(Page* page) {
    Page* self = m_pPage;
    Page* top = self->GetTopPage();
    if (page == kClearActivePage) {
        SetActivePageQuietly(nullptr);
        return;
    }
    // A child page whose button keeps the text focus takes the page focus
    // without moving the keyboard.
    const bool keep = page != nullptr && page->m_pMyOnButton != nullptr && KeepsTextFocus(page->m_pMyOnButton);
    PageEdits& topEdits = top->m_edits;
    Page* active = top->m_input.m_pActivePage;
    if (page != active) {
        if (active != nullptr) {
            // With keep set, the active page stays recorded as it was and neither page's focus
            // sequence runs.
            if (!keep) {
                top->m_input.m_pActivePage = nullptr;
                active->RunNoFocusSequence(active->m_pDynaPage);
            }
            // The new page has no text edit to take over. The current one is shut down, or with
            // keep it only runs its no-focus sequence and stays current.
            if (page != nullptr && page->m_edits.m_pTextEdit == nullptr && topEdits.m_pCurTextEdit != nullptr) {
                if (!keep) {
                    topEdits.m_pCurTextEdit->SetInactive();
                    topEdits.m_pCurTextEdit = nullptr;
                } else {
                    topEdits.m_pCurTextEdit->RunNoFocusSequence();
                }
            }
        }
        if (!keep) {
            // Set before the focus sequence, so that the sequence already sees the new page as
            // active.
            top->m_input.m_pActivePage = page;
            if (page == nullptr) {
                topEdits.m_pCurDynaEdit = self->m_edits.m_pDynaEdit;
                topEdits.m_pCurTextEdit = self->m_edits.m_pTextEdit;
                return;
            }
            page->RunFocusSequence(page->m_pDynaPage);
        }
    }
    // Also reached when the page was active already, so asking again re-enters its text edit.
    if (page != nullptr) {
        if (page->m_edits.m_pTextEdit != nullptr) {
            // A disabled text edit is not entered, and the current edit is then left as it is.
            if (page->m_edits.m_pTextEdit->IsEnabled()) page->Edit(page->m_edits.m_pTextEdit);
        } else if (!keep) {
            topEdits.m_pCurDynaEdit = page->m_edits.m_pDynaEdit;
            topEdits.m_pCurTextEdit = page->m_edits.m_pTextEdit;
        }
    } else {
        // Reached when null is requested while no page was active; with an active page, the same
        // assignment was made above.
        topEdits.m_pCurDynaEdit = self->m_edits.m_pDynaEdit;
        topEdits.m_pCurTextEdit = self->m_edits.m_pTextEdit;
    }
}
