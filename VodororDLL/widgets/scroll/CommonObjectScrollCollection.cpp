/*
 * Shows a window onto larger content by shifting the base collection: the base's position and size
 * describe the content, while the fields here describe the window and the scroll offset. Scroller
 * messages, keys and the wheel all end in ScrollToX or ScrollToY, which clamp and store the
 * offset, move the content through PlaceContent, report to the attached scroller and update the
 * scroll buttons. Scrollers are known only by the id they attach with. A separate receiver, kept
 * as additional data, hears about keys and focus and can steer vertical scrolling by naming its
 * current line.
 */
#include "VodororDLL/widgets/scroll/CommonObjectScrollCollection.h"

#include <algorithm>
#include <cstring>

#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/widgets/layout/COLayout.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/collections/CommonObjectClip.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

// Names the additional data entry that RequestListEvents writes and Receiver reads, so both have
// to use the same key and the same 4-byte layout.
constexpr const char* kReceiverKey = "nLiNo";
constexpr UINT kScrollF5 = VK_F1 + 4;
// The wheel moves by whole lines of about this many pixels per notch.
constexpr int kWheelPixels = 70;
// Windows reports one wheel notch as 120.
constexpr int kWheelDelta = 120;

// y clamped to 0 .. limit, the upper bound first: a negative limit gives 0.
int Clamp(int value, int limit) {
    if (value > limit) value = limit;
    return value < 0 ? 0 : value;
}

}  // namespace

// Nothing is placed yet: the content first moves to match the window on a SetPos, an arrangement
// or a scroll.
CommonObjectScrollCollection::CommonObjectScrollCollection(CommonObjectEventManager* manager, int x, int y, int width,
                                                           int height)
    : CommonObjectCollection(manager), m_nPosX(x), m_nPosY(y), m_nWidth(width), m_nHeight(height) {}

CommonObjectScrollCollection::~CommonObjectScrollCollection() {
    // A page that gave the collection the focus keeps it among its fields;
    // it must not reach a collection that is gone.
    if (::Page* page = GetCurrentPage()) page->KillEdit(this);
}

// ---- Window ------------------------------------------------------------------------

tagPOINT32 CommonObjectScrollCollection::GetPos() {
    int x = m_nPosX;
    int y = m_nPosY;
    if (TransformMatrix* matrix = GetGroupMatrix()) matrix->Apply(x, y);
    return {x, y};
}

void CommonObjectScrollCollection::SetPos(int x, int y) {
    // The position is stored as it was before the group matrix, so that GetPos, which applies the
    // matrix, leads back to the requested point.
    if (TransformMatrix* matrix = GetGroupMatrix()) matrix->ApplyInverse(x, y);
    m_nPosX = x;
    m_nPosY = y;
    if (!m_bDisabled) PlaceContent();
}

int CommonObjectScrollCollection::GetWidth() { return m_nWidth; }
int CommonObjectScrollCollection::GetHeight() { return m_nHeight; }
bool CommonObjectScrollCollection::HasFixedWidth() { return false; }
bool CommonObjectScrollCollection::HasFixedHeight() { return false; }

void CommonObjectScrollCollection::SetWidth(int width) {
    if (width == m_nWidth) return;
    // The scroll offset is not clamped to the new size here; ArrangeSelf or the next ScrollToX
    // does that.
    m_nWidth = width;
    if (COLayout* layout = GetLayout()) layout->SetWidth(width);
}

void CommonObjectScrollCollection::SetHeight(int height) {
    if (height == m_nHeight) return;
    m_nHeight = height;
    if (COLayout* layout = GetLayout()) layout->SetHeight(height);
}

void CommonObjectScrollCollection::ArrangeSelf() {
    CommonObjectCollection::ArrangeSelf();
    SetInArrange(true);
    if (!m_bDisabled) PlaceContent();
    // Scrolling to the present offset is not idle: it clamps to sizes that may have changed and
    // sends the report. With a window of 200 and content shrunk from 500 to 300, an offset of 250
    // becomes 100.
    ScrollToX(m_nScrollX, true);
    ScrollToY(m_nScrollY, true);
    SetInArrange(false);
}

void CommonObjectScrollCollection::PlaceContent() {
    const tagPOINT32 pos = GetPos();
    // Since y grows upward, the content's top has to lie at the window's top plus the scroll
    // offset. For a window at y 100 with height 200 and content 500 high, offset 0 gives origin
    // -200 and a content top of 300, the window's top edge; offset 50 raises both by 50. The call
    // must name the base class, because the override here stores a window position and would come
    // back to PlaceContent without end.
    CommonObjectCollection::SetPos(pos.x - m_nScrollX, pos.y + m_nHeight + m_nScrollY - GetViewHeight());
    // A clip around the collection shows the moved content at once.
    ICommonObjectCollection* parent = GetParent();
    if (parent != nullptr && parent->IsObjectType(kClip)) {
        if (auto* clip = dynamic_cast<CommonObjectClip*>(parent)) clip->RedrawClip();
    }
}

// ---- Content ------------------------------------------------------------------------

void CommonObjectScrollCollection::SetViewWidth(int width) { CommonObjectCollection::SetViewWidth(width); }
void CommonObjectScrollCollection::SetViewHeight(int height) { CommonObjectCollection::SetViewHeight(height); }
// The base is named explicitly because the plain GetWidth and GetHeight are overridden to answer
// the window's size.
int CommonObjectScrollCollection::GetViewWidth() { return CommonObjectCollection::GetWidth(); }
int CommonObjectScrollCollection::GetViewHeight() { return CommonObjectCollection::GetHeight(); }
tagPOINT32 CommonObjectScrollCollection::GetViewPos() { return CommonObjectCollection::GetPos(); }

// The lower bound of 1 also protects the wheel handler, which divides by the step.
void CommonObjectScrollCollection::SetLineStep(int step) { m_nLineStep = std::max(step, 1); }

void CommonObjectScrollCollection::ScrollToX(int x, bool report) {
    // Content smaller than the window gives a negative limit, which Clamp turns into offset 0.
    x = Clamp(x, GetViewWidth() - m_nWidth);
    if (x != m_nScrollX) {
        m_nScrollX = x;
        if (!m_bDisabled) PlaceContent();
    }
    // The report goes out even when the offset did not change, which attaching, resending and
    // arranging rely on. Positions that come from the scroller itself pass false, so they are not
    // echoed back to it.
    if (report && m_lScrollerX != 0) {
        scrolling::ScrollInfo info{m_nWidth, GetViewWidth(), m_nScrollX};
        SendEvent(m_lScrollerX, kScrollInfoX, &info, 0);
    }
    SetButtonState(m_ButtonLeft, m_nScrollX == 0);
    // When the content fits in the window both tests hold, so both buttons are disabled.
    SetButtonState(m_ButtonRight, m_nWidth + m_nScrollX >= GetViewWidth());
}

void CommonObjectScrollCollection::ScrollToY(int y, bool report) {
    y = Clamp(y, GetViewHeight() - m_nHeight);
    if (y != m_nScrollY) {
        m_nScrollY = y;
        if (!m_bDisabled) PlaceContent();
    }
    if (report && m_lScrollerY != 0) {
        // The information lives on the stack, so its address is good only while the event is being
        // handled.
        scrolling::ScrollInfo info{m_nHeight, GetViewHeight(), m_nScrollY};
        SendEvent(m_lScrollerY, kScrollInfoY, &info, 0);
    }
    SetButtonState(m_ButtonUp, m_nScrollY == 0);
    SetButtonState(m_ButtonDown, m_nHeight + m_nScrollY >= GetViewHeight());
}

void CommonObjectScrollCollection::ScrollTo(int line) { ScrollToY(m_nLineStep * (line - 1), true); }

void CommonObjectScrollCollection::SetNextField(TextEdit* field) { m_pNextField = field; }
void CommonObjectScrollCollection::SetNextField(CString name) { m_strNextField = name; }
void CommonObjectScrollCollection::SetPrevField(TextEdit* field) { m_pPrevField = field; }
void CommonObjectScrollCollection::SetPrevField(CString name) { m_strPrevField = name; }

CommonObjectScrollCollection::ScrollButton CommonObjectScrollCollection::Remember(CommonObjectButton* button) {
    // The id is read while the button is known to exist, so SetButtonState can later look it up
    // and compare pointers without touching a deleted button. A null button gives an entry that
    // SetButtonState skips.
    return {button, button != nullptr ? button->GetID() : 0};
}

void CommonObjectScrollCollection::SetButtonState(const ScrollButton& button, bool atEnd) {
    // The buttons belong to the enclosing list, which may have deleted one.
    if (button.button == nullptr || CommonObjectBase::FindObjectByID(button.id) != button.button) return;
    if (OnButton* pageButton = button.button->GetOnButton()) {
        pageButton->SetState(atEnd ? OnButton::Disabled : OnButton::Inactive);
    }
}

// Registering a button does not set its state; the next ScrollToX or ScrollToY for its axis does.
void CommonObjectScrollCollection::SetScrollButtonYUp(CommonObjectButton* button) { m_ButtonUp = Remember(button); }
void CommonObjectScrollCollection::SetScrollButtonYDown(CommonObjectButton* button) { m_ButtonDown = Remember(button); }
void CommonObjectScrollCollection::SetScrollButtonXLeft(CommonObjectButton* button) { m_ButtonLeft = Remember(button); }
void CommonObjectScrollCollection::SetScrollButtonXRight(CommonObjectButton* button) {
    m_ButtonRight = Remember(button);
}

void CommonObjectScrollCollection::DisableScrolling() { m_bDisabled = true; }

void CommonObjectScrollCollection::EnableScrolling() {
    if (!m_bDisabled) return;
    m_bDisabled = false;
    // Offsets changed while disabled were stored without moving anything, so one placement catches
    // up with them all.
    PlaceContent();
}

void CommonObjectScrollCollection::Scroll() {
    if (!m_bDisabled) PlaceContent();
}

bool CommonObjectScrollCollection::RequestListEvents(LONG id) {
    // The id is stored at a fixed width of 4 bytes, the size Receiver checks for and copies out.
    const int32_t receiver = id;
    SetAdditionalData(kReceiverKey, &receiver, sizeof receiver);
    return true;
}

LONG CommonObjectScrollCollection::Receiver() {
    LONG length = 0;
    const void* data = GetAdditionalData(kReceiverKey, &length);
    // Missing or too short data counts as no receiver, and callers treat 0 the same way.
    if (data == nullptr || length < static_cast<LONG>(sizeof(int32_t))) return 0;
    int32_t receiver = 0;
    std::memcpy(&receiver, data, sizeof receiver);
    return receiver;
}

// ---- Messages ---------------------------------------------------------------------------

void CommonObjectScrollCollection::PageBy(int direction, int overlap) {
    // A negative overlap asks for the default of one line.
    if (overlap < 0) overlap = m_nLineStep;
    // The cap leaves at least 10 pixels of movement per page; for windows lower than 10 it would
    // be negative, so the overlap becomes 0.
    overlap = std::max(std::min(overlap, m_nHeight - 10), 0);
    if (direction < 0) overlap = -overlap;
    if (direction == 0) overlap = 0;
    // A positive direction pages toward the content's top. From offset 500 with a window of 200
    // and an overlap of 10, direction 1 gives 500 - 200 + 10 = 310, and direction -1 gives 500 +
    // 200 - 10 = 690, if the content is long enough.
    const int target = Clamp(m_nScrollY - m_nHeight * direction + overlap, GetViewHeight() - m_nHeight);
    if (target != m_nScrollY) ScrollToY(target, true);
}

bool CommonObjectScrollCollection::HandleEvent(COEvent* event) {
    const int x = event->GetX();
    const int y = event->GetY();
    switch (event->message) {
        case kPositionX:
        case kPositionY: {
            const bool horizontal = event->message == kPositionX;
            const int extent = horizontal ? GetViewWidth() - m_nWidth : GetViewHeight() - m_nHeight;
            if (y != 0 && extent != 0) {
                // The scroller's place is the fraction x / y of the scrollable extent: 30 of 120
                // with an extent of 400 gives 100. The 64-bit product keeps large contents from
                // overflowing before the division.
                const int position = static_cast<int>(static_cast<int64_t>(extent) * x / y);
                if (horizontal && position != m_nScrollX) ScrollToX(position, false);
                if (!horizontal && position != m_nScrollY) ScrollToY(position, false);
            }
            return true;
        }
        case kAttachX:
            m_lScrollerX = event->sender;
            // The immediate report gives a newly attached scroller the sizes and offset it has to
            // show.
            ScrollToX(m_nScrollX, true);
            return true;
        case kAttachY:
            m_lScrollerY = event->sender;
            ScrollToY(m_nScrollY, true);
            return true;
        case kDetachX: m_lScrollerX = 0; return true;
        case kDetachY: m_lScrollerY = 0; return true;
        case kResendX: ScrollToX(m_nScrollX, true); return true;
        case kResendY: ScrollToY(m_nScrollY, true); return true;
        case kStepX:
        case kStepY: {
            // x counts steps of y pixels; a step of 0 or less is no step.
            if (y <= 0) return true;
            const bool horizontal = event->message == kStepX;
            const int position = horizontal ? m_nScrollX : m_nScrollY;
            const int extent = horizontal ? GetViewWidth() - m_nWidth : GetViewHeight() - m_nHeight;
            // Positive x moves toward the start, and dividing and multiplying by y cuts the result
            // to a whole step. From 37 with y 10, x 1 gives 27 and then 20, while x -1 gives 47
            // and then 40. The clamp comes last, so at the far end the offset need not be a
            // multiple of the step.
            const int target =
                Clamp(static_cast<int>((static_cast<int64_t>(position) - int64_t{x} * y) / y * y), extent);
            if (horizontal) {
                ScrollToX(target, true);
            } else {
                ScrollToY(target, true);
            }
            return true;
        }
        case kScrollByX:
        case kScrollByY: {
            // The distance is passed in and out: the sender finds the pixels really moved written
            // back. At offset 90 with an extent of 100, a request for 30 moves 10 and answers 10.
            auto* delta = static_cast<int32_t*>(event->GetData());
            if (delta == nullptr) return true;
            if (event->message == kScrollByX) {
                const int before = m_nScrollX;
                ScrollToX(before + *delta, true);
                *delta = m_nScrollX - before;
            } else {
                const int before = m_nScrollY;
                ScrollToY(before + *delta, true);
                *delta = m_nScrollY - before;
            }
            return true;
        }
        // Here x carries the direction and y the overlap, and paging is vertical only.
        case kPageByDirection: PageBy(x, y); return true;
        default: return CommonObjectCollection::HandleEvent(event);
    }
}

// ---- Keyboard field ---------------------------------------------------------------------

void CommonObjectScrollCollection::Kill() {}

int CommonObjectScrollCollection::DispatchKeyboardMessage(unsigned message, unsigned wParam, LPARAM, bool& handled) {
    handled = true;
    if (message != WM_KEYDOWN && message != WM_CHAR) return 1;
    const LONG receiver = Receiver();
    if (message == WM_CHAR) {
        // The Tab character has the same code, 9, as VK_TAB. A negative GetKeyState means the key
        // is down, so Shift picks the previous field.
        if (wParam == VK_TAB) {
            MoveFocus(GetCurrentPage(), GetKeyState(VK_SHIFT) < 0,
                      GetKeyState(VK_SHIFT) < 0 ? m_pPrevField : m_pNextField);
        } else if (receiver != 0) {
            SendEvent(receiver, kKey, static_cast<LONG>(wParam));
        }
        return 1;
    }

    int dy = 0;
    int dx = 0;
    bool scrolls = true;
    switch (wParam) {
        case VK_BACK:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_INSERT:
        case VK_DELETE:
        // These keys are reported to the receiver but never move the view.
        case kScrollF5: scrolls = false; break;
        case VK_PRIOR: dy = -m_nHeight; break;
        case VK_NEXT: dy = m_nHeight; break;
        case VK_END: dy = GetViewHeight() - m_nHeight; break;
        case VK_HOME: dy = -m_nScrollY; break;
        // The horizontal arrows do not change the x offset; the sign of dx only tells in which
        // direction a current line named by the receiver was reached.
        case VK_LEFT: dx = -m_nLineStep; break;
        case VK_RIGHT: dx = m_nLineStep; break;
        case VK_UP: dy = -m_nLineStep; break;
        case VK_DOWN: dy = m_nLineStep; break;
        case 'A':
        case 'C':
            // The letters count only together with Ctrl; without it the key press is dropped here,
            // and the typed character arrives as WM_CHAR.
            if (GetKeyState(VK_CONTROL) >= 0) return 1;
            scrolls = false;
            break;
        default: return 1;
    }
    // The key is sent before the current line is asked for below, so a receiver that moves its
    // selection on the key can answer with the new line.
    if (receiver != 0) SendEvent(receiver, kKey, static_cast<LONG>(wParam));
    if (!scrolls) return 1;

    int target = m_nScrollY + dy;
    if (receiver != 0) {
        int32_t line = 0;
        // A receiver that answers 0 or leaves the line at 0 has no current line, and the plain key
        // distance applies.
        if (SendEvent(receiver, kCurrentLine, &line, 0) != 0 && line > 0) {
            const int top = m_nLineStep * (line - 1);
            if (top >= m_nScrollY && top <= m_nScrollY + m_nHeight - m_nLineStep) {
                target = m_nScrollY;  // the line is fully visible: the view stays
            } else if (dy < 0 || dx < 0) {
                target = top;  // the line at the window's start
            } else if (dy > 0 || dx > 0) {
                target = m_nLineStep * line - m_nHeight;  // the line at the window's end
            } else {
                // No direction is left when, for example, Home is pressed at offset 0, so the view
                // stays.
                target = m_nScrollY;
            }
        }
    }
    ScrollToY(Clamp(target, GetViewHeight() - m_nHeight), true);
    return 1;
}

int CommonObjectScrollCollection::DispatchMouseWheelMessage(WPARAM wParam, LPARAM, bool& handled) {
    handled = true;
    // The high word holds a signed distance, so the cast to short is needed to keep scrolling in
    // the negative direction.
    int delta = static_cast<short>((wParam >> 16) & 0xFFFF);
    // Devices with fine resolution send less than a full notch; without rounding up, the division
    // below would give 0 and nothing would move.
    if (delta < 0 && delta > -kWheelDelta) delta = -kWheelDelta;
    if (delta > 0 && delta < kWheelDelta) delta = kWheelDelta;
    const int notches = delta / kWheelDelta;
    // A step of 10 gives 7 lines or 70 pixels, a step of 30 gives 2 lines or 60, and a step above
    // 70 still moves one line.
    const int factor = std::max(kWheelPixels / m_nLineStep, 1);
    ScrollToY(m_nScrollY - notches * m_nLineStep * factor, true);
    return 1;
}

CString CommonObjectScrollCollection::GetText() { return CString(); }

void CommonObjectScrollCollection::SetActive() {
    if (const LONG receiver = Receiver()) SendEvent(receiver, kActivated, 1);
}

void CommonObjectScrollCollection::SetInactive() {
    if (const LONG receiver = Receiver()) SendEvent(receiver, kDeactivated, 1);
}

void CommonObjectScrollCollection::SetText(const char*) {}
Page* CommonObjectScrollCollection::GetPage() { return GetCurrentPage(); }
// The field's enabled state and DisableScrolling share one flag, so disabling the field also
// freezes the content, and Enable places it again.
void CommonObjectScrollCollection::Disable() { m_bDisabled = true; }
void CommonObjectScrollCollection::Enable() { EnableScrolling(); }
bool CommonObjectScrollCollection::IsEnabled() { return !m_bDisabled; }
CString CommonObjectScrollCollection::GetNextField() { return m_strNextField; }
CString CommonObjectScrollCollection::GetPrevField() { return m_strPrevField; }
bool CommonObjectScrollCollection::Cut() { return false; }
bool CommonObjectScrollCollection::Copy() { return false; }
bool CommonObjectScrollCollection::Paste() { return false; }
bool CommonObjectScrollCollection::SelectAll(bool) { return false; }
bool CommonObjectScrollCollection::Split() { return false; }
bool CommonObjectScrollCollection::ToggleCase() { return false; }
void CommonObjectScrollCollection::RunNoFocusSequence() {}
