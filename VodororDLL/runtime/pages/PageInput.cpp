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
    if (auto* child = dynamic_cast<ChildPageOnButton*>(button)) return child->GetIgnoreClickForTextFocus();
    if (auto* child = dynamic_cast<WinChildPageOnButton*>(button)) return child->GetIgnoreClickForTextFocus();
    return false;
}

bool IsStoredPosition(LPARAM lParam) { return static_cast<DWORD>(lParam) == kStoredPosition; }

bool Inside(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

}  // namespace

// ---- Positions -------------------------------------------------------------------

void Page::GetMousePos(POINT* point) const { *point = POINT{m_input.m_nMouseX, m_input.m_nMouseY}; }

bool Page::MousePositionFromMother(int* x, int* y) const {
    ActiveObject* object = m_pMotherPage != nullptr && m_pMyOnButton != nullptr ? m_pMyOnButton->GetActObj() : nullptr;
    if (object == nullptr) return false;
    if (m_hWnd == m_pMotherPage->m_hWnd) {
        const CPoint32 at = object->GetCurrentPosition();
        *x = m_pMotherPage->m_input.m_nMouseX - at.x;
        *y = m_pMotherPage->m_input.m_nMouseY - at.y;
        return true;
    }
    // The mother's point in her client area (y down), on the screen, in this
    // page's client area, flipped back.
    RECT motherClient{};
    GetClientRect(m_pMotherPage->m_hWnd, &motherClient);
    POINT point{m_pMotherPage->m_input.m_nMouseX, motherClient.bottom - m_pMotherPage->m_input.m_nMouseY - 1};
    ClientToScreen(m_pMotherPage->m_hWnd, &point);
    ScreenToClient(m_hWnd, &point);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    *x = point.x;
    *y = client.bottom - point.y - 1;
    return true;
}

long Page::WindowRowsHeight() const {
    if (m_pScreen != nullptr) return m_pScreen->GetSizeY();
    RECT client{};
    GetClientRect(m_hWnd, &client);
    return client.bottom;
}

void Page::LButtonPosition(LPARAM lParam, int* x, int* y) {
    if (MousePositionFromMother(x, y)) return;
    if (IsStoredPosition(lParam)) {
        *x = m_input.m_nMouseX;
        *y = m_input.m_nMouseY;
    } else {
        *x = static_cast<short>(lParam & 0xFFFF);
        *y = WindowRowsHeight() - 1 - static_cast<short>((lParam >> 16) & 0xFFFF);
    }
}

void Page::RButtonPosition(LPARAM lParam, int* x, int* y) {
    if (IsStoredPosition(lParam) || IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        *x = m_input.m_nMouseX;
        *y = m_input.m_nMouseY;
    } else {
        *x = static_cast<short>(lParam & 0xFFFF);
        *y = WindowRowsHeight() - 1 - static_cast<short>((lParam >> 16) & 0xFFFF);
    }
    // The toolbar page shows at the top of its mother's screen.
    if (m_pDynaPage != nullptr && m_pDynaPage->IsNamed("toolbarPage") && m_pMotherPage != nullptr) {
        const long height = m_pScreen != nullptr ? m_pScreen->GetSizeY() : 0;
        const long motherHeight = m_pMotherPage->m_pScreen != nullptr ? m_pMotherPage->m_pScreen->GetSizeY() : 0;
        *y = height + 66 - motherHeight - *y;
    }
}

// ---- Presses -----------------------------------------------------------------------

OnButton* Page::HitButton(int x, int y, bool right) {
    // Descending z-order; among equal z-orders the one added last first.
    for (auto entry = m_buttons.m_Buttons.rbegin(); entry != m_buttons.m_Buttons.rend(); ++entry) {
        OnButton* button = entry->second;
        if (!button->IsAtAndEnabled(x, y)) continue;
        DynaButton* declaration = button->GetDynaButton();
        if (declaration != nullptr && (right ? declaration->GetRDownIgnore() : declaration->GetDownIgnore())) continue;
        return button;
    }
    return nullptr;
}

LRESULT Page::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
    ++m_input.m_nNumberOfLDowns;
    if (m_pMotherPage != nullptr && m_pMyOnButton != nullptr && m_pMyOnButton->GetActObj() != nullptr &&
        m_pMyOnButton->GetState() == OnButton::ActiveOut) {
        return 1;
    }
    int x = 0;
    int y = 0;
    LButtonPosition(lParam, &x, &y);
    m_input.m_nMouseX = static_cast<short>(x);
    m_input.m_nMouseY = static_cast<short>(y);

    // Child pages in windows of their own (not child windows) take presses
    // inside their window first.
    OnButton* hit = nullptr;
    RECT own{};
    GetWindowRect(m_hWnd, &own);
    const POINT screenPoint{x + own.left, own.bottom - y};
    for (auto entry = m_buttons.m_Buttons.rbegin(); entry != m_buttons.m_Buttons.rend() && hit == nullptr; ++entry) {
        OnButton* button = entry->second;
        if (!button->IsWinChildPage()) continue;
        for (Page* child : m_ChildPages) {
            if (child == nullptr || child->m_pMyOnButton != button || child->m_hWnd == nullptr) continue;
            if ((GetWindowLongA(child->m_hWnd, kPageWindowFlagsLong) & 0xFF) != 0) continue;
            RECT rect{};
            GetWindowRect(child->m_hWnd, &rect);
            if (!Inside(rect, screenPoint)) continue;
            hit = button;
            if (!IsStoredPosition(lParam)) child->OnLButtonDown(wParam, lParam);
            break;
        }
    }
    if (hit == nullptr) hit = HitButton(x, y, false);

    // A press on a page with a window of its own takes the input focus.
    const bool ownWindow = m_pMotherPage == nullptr || m_hWnd != m_pMotherPage->m_hWnd;
    if (ownWindow && (hit == nullptr || !hit->IsChildPage()) && m_buttons.m_ButtonStateStack.empty() &&
        m_input.m_pActivePage != this && (hit == nullptr || !hit->GetIgnorePageFocusOnClick())) {
        if (Page* old = m_input.m_pActivePage) {
            Page* top = old->GetTopPage();
            if (top->m_edits.m_pCurTextEdit != nullptr) top->m_edits.m_pCurTextEdit->SetInactive();
            top->m_edits.ClearCurrent();
            if (Page* active = top->m_input.m_pActivePage) {
                top->m_input.m_pActivePage = nullptr;
                active->RunNoFocusSequence(active->m_pDynaPage);
            }
        }
        m_input.m_pActivePage = this;
        RunFocusSequence(m_pDynaPage);
    }

    if (hit == nullptr) {
        if (m_pMotherPage != nullptr && m_pMotherPage->m_hWnd != m_hWnd && m_pMotherPage->m_hWnd != nullptr) {
            SendMessageA(m_pMotherPage->m_hWnd, WM_LBUTTONDOWN, 0, static_cast<LPARAM>(kStoredPosition));
        }
        return 0;
    }
    m_input.m_pLPressedButton = hit;
    SetCapture(m_hWnd);
    if (!IsInDrag()) m_input.m_bLDragBegun = 0;
    hit->SetActive();
    m_input.m_dwLastLTime = timeGetTime();
    m_input.m_nLastLX = m_input.m_nMouseX;
    m_input.m_nLastLY = m_input.m_nMouseY;
    // A button its own press retired is no longer a double click's first
    // press (it is deleted after the turn).
    m_input.m_pLastLButton = m_input.m_pLPressedButton == hit ? hit : nullptr;
    return 1;
}

LRESULT Page::OnLButtonUp(WPARAM, LPARAM lParam) {
    ReleaseCapture();
    int x = 0;
    int y = 0;
    LButtonPosition(lParam, &x, &y);
    m_input.m_nMouseX = static_cast<short>(x);
    m_input.m_nMouseY = static_cast<short>(y);

    if (OnButton* button = m_input.m_pLPressedButton) {
        if (!button->IsAt(x, y)) {
            button->CancelClick();
            if (m_input.m_pLPressedButton == button) button->SetInactive(false, true);
        } else {
            if (m_pMotherPage != nullptr && m_pMyOnButton != nullptr) m_pMyOnButton->Down();
            button->Click();
            if (m_input.m_pLPressedButton == button) button->SetInactive(button->IsAt(x, y) != 0, true);
        }
        m_input.m_pLPressedButton = nullptr;
        return 1;
    }
    if (DynaSeq* click = GetClickSequence(m_pDynaPage)) {
        click->Execute(this, nullptr, DynaSeq::kClick);
        return 1;
    }
    return 0;
}

LRESULT Page::OnRButtonDown(WPARAM, LPARAM lParam) {
    ++m_input.m_nNumberOfRDowns;
    SetCapture(m_hWnd);
    int x = 0;
    int y = 0;
    RButtonPosition(lParam, &x, &y);
    m_input.m_nMouseX = static_cast<short>(x);
    m_input.m_nMouseY = static_cast<short>(y);
    OnButton* hit = HitButton(x, y, true);
    if (hit == nullptr) return 0;
    m_input.m_pRPressedButton = hit;
    m_input.m_bRDragBegun = 0;
    hit->SetRActive();
    m_input.m_dwLastRTime = timeGetTime();
    m_input.m_pLastRButton = m_input.m_pRPressedButton == hit ? hit : nullptr;
    m_input.m_nLastRX = m_input.m_nMouseX;
    m_input.m_nLastRY = m_input.m_nMouseY;
    return 1;
}

LRESULT Page::OnRButtonUp(WPARAM, LPARAM lParam) {
    ReleaseCapture();
    int x = 0;
    int y = 0;
    RButtonPosition(lParam, &x, &y);
    if (OnButton* button = m_input.m_pRPressedButton) {
        const bool inside = button->IsAt(x, y) != 0;
        if (inside) {
            button->RClick();
        } else {
            button->CancelRClick();
        }
        if (m_input.m_pRPressedButton == button) button->SetRInactive(inside, true);
        m_input.m_pRPressedButton = nullptr;
        return 1;
    }
    if (DynaSeq* click = GetRClickSequence(m_pDynaPage)) {
        click->Execute(this, nullptr, DynaSeq::kRightClick);
        return 1;
    }
    return 0;
}

void Page::OnLButtonDown(WPARAM wParam, LPARAM lParam, bool& handled) { handled = OnLButtonDown(wParam, lParam) != 0; }
void Page::OnLButtonUp(WPARAM wParam, LPARAM lParam, bool& handled) { handled = OnLButtonUp(wParam, lParam) != 0; }
void Page::OnRButtonDown(WPARAM wParam, LPARAM lParam, bool& handled) { handled = OnRButtonDown(wParam, lParam) != 0; }
void Page::OnRButtonUp(WPARAM wParam, LPARAM lParam, bool& handled) { handled = OnRButtonUp(wParam, lParam) != 0; }

void Page::NotifyDown() {}

// ---- Buttons under the mouse ----------------------------------------------------------

void Page::SetButtonIsIn(OnButton* button, bool exclusive) {
    if (button == nullptr || button->GetPage() == nullptr) return;
    if (m_input.m_ButtonsUnderMouse.capacity() == 0) m_input.m_ButtonsUnderMouse.reserve(5);
    if (exclusive) {
        // The others leave first; what their check-outs add stays.
        std::vector<OnButton*> others;
        others.swap(m_input.m_ButtonsUnderMouse);
        for (OnButton* other : others) {
            if (other != button && m_buttons.m_ButtonsToDelete.count(other) == 0)
                other->CheckOut(OnButton::kNoMouse, OnButton::kNoMouse);
        }
        DropButtonEntry(m_input.m_ButtonsUnderMouse, button);
        m_input.m_ButtonsUnderMouse.push_back(button);
    } else if (std::find(m_input.m_ButtonsUnderMouse.begin(), m_input.m_ButtonsUnderMouse.end(), button) ==
               m_input.m_ButtonsUnderMouse.end()) {
        m_input.m_ButtonsUnderMouse.push_back(button);
    }
}

void Page::CheckInOut() {
    m_cursor.m_pCurDynaCursor = nullptr;
    const int x = m_input.m_nMouseX;
    const int y = m_input.m_nMouseY;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    POINT screenPoint{x, client.bottom - 1 - y};
    ClientToScreen(m_hWnd, &screenPoint);

    // Child pages in windows of their own: the first whose window holds the
    // point takes the mouse; the others let go of their buttons.
    bool contained = false;
    for (Page* child : std::list<Page*>(m_ChildPages)) {
        if (child == nullptr || child->m_hWnd == m_hWnd) continue;
        RECT rect{};
        GetWindowRect(child->m_hWnd, &rect);
        OnButton* childButton = child->m_pMyOnButton;
        if (contained || !Inside(rect, screenPoint)) {
            if (childButton != nullptr && childButton->GetState() == OnButton::Focus) {
                childButton->SetState(OnButton::Inactive);
            }
            std::vector<OnButton*>& list = child->m_input.m_ButtonsUnderMouse;
            for (size_t index = list.size(); index-- > 0;) {
                if (index >= list.size()) continue;
                OnButton* button = list[index];
                if (button->CheckOut(-1, -1)) DropButtonEntry(list, button);
            }
            if (!contained) child->CheckInOut();
        } else {
            if (childButton != nullptr && childButton->GetState() == OnButton::Inactive) {
                childButton->SetState(OnButton::Focus);
            }
            child->CheckInOut();
            contained = true;
        }
    }
    if (contained) {
        CheckInOutPart2();
        return;
    }

    const bool inDrag = IsInDrag() != 0;
    const bool dragging = (m_input.m_pLPressedButton != nullptr && m_input.m_pLPressedButton->IsDragging()) ||
                          (m_input.m_pRPressedButton != nullptr && m_input.m_pRPressedButton->IsRDragging());
    const bool track = inDrag || !dragging;
    if (track) {
        // Check-out, from the last entry; an Outof callback may change the
        // list, so each button is looked up again after its check-out.
        for (size_t index = m_input.m_ButtonsUnderMouse.size(); index-- > 0;) {
            if (index >= m_input.m_ButtonsUnderMouse.size()) continue;
            OnButton* button = m_input.m_ButtonsUnderMouse[index];
            if (button->CheckOut(x, y)) DropButtonEntry(m_input.m_ButtonsUnderMouse, button);
        }
    }

    DynaCursor* remembered = m_cursor.m_pCurDynaCursor;
    m_cursor.m_pCurDynaCursor = nullptr;

    if (track) {
        // Check-in, from the last button drawn: the topmost takes the mouse.
        const std::vector<OnButton*> visible(m_input.m_VisibleButtons);
        for (auto entry = visible.rbegin(); entry != visible.rend(); ++entry) {
            OnButton* button = *entry;
            if (m_buttons.m_ButtonsToDelete.count(button) != 0 || button->GetPage() != this) continue;
            if (!button->CheckIn(x, y)) continue;
            const bool buttonDragging = button->IsDragging();
            SetButtonIsIn(button, !(inDrag && buttonDragging));
            if (!(inDrag && buttonDragging)) break;
        }
    }

    // The cursor: one a button showed in the check-in, else the one before,
    // else the page's own.
    DynaCursor* setByButton = m_cursor.m_pCurDynaCursor;
    const bool left = m_input.m_pLPressedButton != nullptr;
    const bool right = m_input.m_pRPressedButton != nullptr;
    DynaCursor* cursor = setByButton != nullptr  ? setByButton
                         : remembered != nullptr ? remembered
                                                 : m_cursor.m_pDynaCursor;
    if (cursor != nullptr) {
        const int mode = setByButton == nullptr ? 0 : left ? 1 : right ? 3 : 2;
        cursor->Activate(this, mode);
    }
    if (setByButton != nullptr) {
        if (left && right) {
            if (!m_cursor.m_strRLButtonCursor.IsEmpty()) {
                ShowRLButtonCursor();
            } else if (!m_cursor.m_strRButtonCursor.IsEmpty()) {
                ShowRButtonCursor();
            } else {
                ShowButtonCursor();
            }
        } else if (left) {
            ShowButtonCursor();
        } else if (right) {
            if (!m_cursor.m_strRButtonCursor.IsEmpty()) {
                ShowRButtonCursor();
            } else {
                ShowButtonCursor();
            }
        } else {
            ShowFocusCursor();
        }
    }
    if (left || right) {
        CheckInOutPart2();
    } else if (setByButton == nullptr) {
        ShowDefaultCursor();
    }
}

void Page::CheckInOutPart2() {
    for (Page* child : std::list<Page*>(m_ChildPages)) {
        if (child != nullptr) child->CheckInOutPart2();
    }
    const DWORD now = timeGetTime();
    const int x = m_input.m_nMouseX;
    const int y = m_input.m_nMouseY;

    if (OnButton* button = m_input.m_pRPressedButton) {
        const bool begins = button->DoesBeginRDrag();
        if (!button->IsAt(x, y)) {
            // Leaving the button starts its drag at once.
            if (begins && !m_input.m_bRDragBegun) {
                m_input.m_bRDragBegun = 1;
                button->BeginRDrag();
            }
            ShowDefaultCursor();
            if (m_input.m_pRPressedButton == button) button->SetRInactive(false, false);
        } else {
            if (!m_cursor.m_strRButtonCursor.IsEmpty()) {
                ShowRButtonCursor();
            } else {
                ShowButtonCursor();
            }
            button->SetRActive();
            if (begins && !m_input.m_bRDragBegun && m_input.m_pRPressedButton == button &&
                (x != m_input.m_nLastRX || y != m_input.m_nLastRY) && now - m_input.m_dwLastRTime > kDragDelay) {
                m_input.m_bRDragBegun = 1;
                button->BeginRDrag();
            }
        }
    }

    OnButton* button = m_input.m_pLPressedButton;
    if (button == nullptr || button->GetState() < OnButton::Active || button->GetState() > OnButton::Mask) return;
    const bool begins = button->DoesBeginDrag();
    if (!button->IsAt(x, y)) {
        if (begins && !m_input.m_bLDragBegun) {
            m_input.m_bLDragBegun = 1;
            button->BeginDrag();
        }
        ShowDefaultCursor();
        const int state = button->GetState();
        if (m_input.m_pLPressedButton == button && state != OnButton::ActiveOut && state != OnButton::RActiveOut &&
            state != OnButton::RLActiveOut) {
            button->SetInactive(false, false);
        }
        return;
    }
    ShowButtonCursor();
    // A held press repeats SetActive (which advances a drag) at most every
    // 50 ms once half a second has passed since the press.
    if (now - dwLastTimeLButtonDown > kRepeatDelay && now - dwLastTimeDown > kRepeatInterval) {
        button->SetActive();
        dwLastTimeDown = now;
    }
    if (begins && !m_input.m_bLDragBegun && m_input.m_pLPressedButton == button &&
        (x != m_input.m_nLastLX || y != m_input.m_nLastLY) && now - m_input.m_dwLastLTime > kDragDelay) {
        m_input.m_bLDragBegun = 1;
        button->BeginDrag();
    }
}

// ---- The page with the input focus -------------------------------------------------------

Page* Page::GetActivePage() { return GetTopPage()->m_input.m_pActivePage; }

void Page::SetActivePage(Page* page) {
    Page* top = GetTopPage();
    if (page == kClearActivePage) {
        top->m_input.m_pActivePage = nullptr;
        return;
    }
    // A child page whose button keeps the text focus takes the page focus
    // without moving the keyboard.
    const bool keep = page != nullptr && page->m_pMyOnButton != nullptr && KeepsTextFocus(page->m_pMyOnButton);
    Page* active = top->m_input.m_pActivePage;
    if (page != active) {
        if (active != nullptr) {
            if (!keep) {
                top->m_input.m_pActivePage = nullptr;
                active->RunNoFocusSequence(active->m_pDynaPage);
            }
            if (page != nullptr && page->m_edits.m_pTextEdit == nullptr && top->m_edits.m_pCurTextEdit != nullptr) {
                if (!keep) {
                    top->m_edits.m_pCurTextEdit->SetInactive();
                    top->m_edits.m_pCurTextEdit = nullptr;
                } else {
                    top->m_edits.m_pCurTextEdit->RunNoFocusSequence();
                }
            }
        }
        if (!keep) {
            top->m_input.m_pActivePage = page;
            if (page == nullptr) {
                top->m_edits.m_pCurDynaEdit = m_edits.m_pDynaEdit;
                top->m_edits.m_pCurTextEdit = m_edits.m_pTextEdit;
                return;
            }
            page->RunFocusSequence(page->m_pDynaPage);
        }
    }
    if (page != nullptr) {
        if (page->m_edits.m_pTextEdit != nullptr) {
            if (page->m_edits.m_pTextEdit->IsEnabled()) page->Edit(page->m_edits.m_pTextEdit);
        } else if (!keep) {
            top->m_edits.m_pCurDynaEdit = page->m_edits.m_pDynaEdit;
            top->m_edits.m_pCurTextEdit = page->m_edits.m_pTextEdit;
        }
    } else {
        top->m_edits.m_pCurDynaEdit = m_edits.m_pDynaEdit;
        top->m_edits.m_pCurTextEdit = m_edits.m_pTextEdit;
    }
}
