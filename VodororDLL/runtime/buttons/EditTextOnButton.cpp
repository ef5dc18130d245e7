// The edit-text button: presses, drags and double clicks of either mouse
// button over an entry field become caret placement and marking.
#include "VodororDLL/runtime/buttons/EditTextOnButton.h"

#include <algorithm>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/ChildScreens.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

namespace {

// A held drag repeats its step from this long after the press, then at
// this interval.
constexpr DWORD kEditRepeatDelay = 600;
// With the delay above, a press at 1000 makes repeats due at 1600, 1700, 1800 and so on.
constexpr DWORD kEditRepeatInterval = 100;
// Marks that no press has started the repeat clock yet; it equals the initial value of
// m_dwRepeatTime, so Repeat answers false until TakeFocus has run.
constexpr DWORD kNoRepeat = 0xFFFFFFFF;

// The pressed picture covers the screen around the button wherever it is.
constexpr int32_t kCaptureSize = 20000;

}  // namespace

// Creates the two pictures and delegates, so that the same pointers can go to the base constructor
// and into the members. The area starts with no extent; the capture picture has its origin at
// 10000, 10000, half its size, which centres it on the button.
EditTextOnButton::EditTextOnButton(Page* page, short zOrder, TransformMatrix* matrix, CharData* data,
                                   PlainTextEdit* edit, DynaSeq* intoSequence, DynaSeq* outofSequence,
                                   DynaEdit* dynaEdit)
    : EditTextOnButton(page, zOrder, matrix, data, edit, intoSequence, outofSequence, dynaEdit,
                       new EmptyPicture(0, 0, 0, 0),
                       new EmptyPicture(kCaptureSize, kCaptureSize, kCaptureSize / 2, kCaptureSize / 2)) {}

EditTextOnButton::EditTextOnButton(Page* page, short zOrder, TransformMatrix* matrix, CharData* data,
                                   PlainTextEdit* edit, DynaSeq* intoSequence, DynaSeq* outofSequence,
                                   DynaEdit* dynaEdit, EmptyPicture* area, EmptyPicture* capture)
    : OnButton(page, 0, 0, zOrder, nullptr, nullptr, nullptr, nullptr, area, nullptr, capture, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, dynaEdit, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false),
      m_pAreaPicture(area),
      m_pCapturePicture(capture),
      m_pCharData(data),
      m_pEdit(edit),
      m_pMatrix(matrix) {
    if (intoSequence != nullptr || outofSequence != nullptr) {
        SetButtonCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           &Page::DynaIntoEdit, &Page::DynaOutofEdit, nullptr);
    }
    if (ActiveObject* object = GetCurrentActObj()) object->SetTransformMatrix(matrix);
}

EditTextOnButton::~EditTextOnButton() {
    // The object lives on until its screen's next cycle, dead for hit tests
    // and paths already.
    if (ActiveObject* object = GetCurrentActObj()) object->SetKillflag(2);
    // The button owns only these two pictures; the cells, the field and the matrix are left alone.
    delete m_pAreaPicture;
    delete m_pCapturePicture;
}

void EditTextOnButton::Reinit(int left, int right, int bottom, int top) {
    // The origin is the negated lower left corner, since the button itself stays at (0, 0). A
    // field from 10 to 110 across and 20 to 40 up gives a size of 100 by 20 with origin -10, -20.
    // Top must be the larger value.
    m_pAreaPicture->Reinit(right - left, top - bottom, -left, -bottom);
}

// ---- Cells -----------------------------------------------------------------------

void EditTextOnButton::MousePoint(int& x, int& y) const {
    POINT mouse{};
    if (Page* page = GetPage()) page->GetMousePos(&mouse);
    x = mouse.x;
    y = mouse.y;
    // The matrix moves the button with the field, so its inverse brings the page position back to
    // the coordinates the cells are kept in.
    if (m_pMatrix != nullptr) m_pMatrix->ApplyInverse(x, y);
}

EditTextOnButtonData* EditTextOnButton::CellAt(int x) const {
    if (m_pCharData == nullptr) return nullptr;
    for (POSITION pos = m_pCharData->GetHeadPosition(); pos != nullptr;) {
        EditTextOnButtonData* cell = m_pCharData->GetNext(pos);
        // Relies on the cells running from left to right. With cells at 0 and 10, each 10 wide, x
        // = 10 still answers the first and x = 11 the second; any x left of the text answers the
        // first too.
        if (cell->m_nX + cell->m_nWidth >= x) return cell;
    }
    return nullptr;
}

EditTextOnButtonData* EditTextOnButton::LastCell() const {
    return m_pCharData != nullptr && !m_pCharData->IsEmpty() ? m_pCharData->GetTail() : nullptr;
}

int EditTextOnButton::LeftIndex(bool& pastEnd) const {
    int x = 0;
    int y = 0;
    MousePoint(x, y);
    pastEnd = false;
    if (const EditTextOnButtonData* cell = CellAt(x)) {
        // For a cell at 20, 10 wide, with index 3, x = 25 gives 3 and x = 26 gives 4.
        return x - cell->m_nX > cell->m_nWidth / 2 ? cell->m_nIndex + 1 : cell->m_nIndex;
    }
    pastEnd = true;
    // Dereferences the last cell unchecked, so callers must first make sure there is one, as Down
    // and Click do.
    return LastCell()->m_nIndex + 1;
}

int EditTextOnButton::RightIndex(bool& pastEnd) const {
    pastEnd = false;
    const EditTextOnButtonData* last = LastCell();
    if (last == nullptr) return 0;
    int x = 0;
    int y = 0;
    MousePoint(x, y);
    const EditTextOnButtonData* cell = CellAt(x);
    // Unlike LeftIndex, the whole last cell counts as past the end, its left half included: with
    // indices 0 to 4, pointing anywhere at cell 4 gives 5.
    if (cell == nullptr || cell == last) {
        pastEnd = true;
        return last->m_nIndex + 1;
    }
    return x - cell->m_nX > cell->m_nWidth / 2 ? cell->m_nIndex + 1 : cell->m_nIndex;
}

bool EditTextOnButton::InMarking(int index) {
    const std::pair<int, int> marking = m_pEdit->GetFocus();
    // The marking's two ends can come in either order, so 7 and 3 cover the same indices as 3 and
    // 7.
    return index >= std::min(marking.first, marking.second) && index <= std::max(marking.first, marking.second);
}

bool EditTextOnButton::Repeat() {
    const DWORD now = animTimeGetTime();
    // The clock wraps: compare the difference as signed.
    if (m_dwRepeatTime == kNoRepeat || static_cast<int32_t>(now - m_dwRepeatTime) < 0) return false;
    // Counts on from the due time, not from now, so late calls catch up one step at a time: due at
    // 1000 and called at 1250, the next is due at 1100 and the following call repeats again.
    m_dwRepeatTime += kEditRepeatInterval;
    return true;
}

// ---- Left button -------------------------------------------------------------------

void EditTextOnButton::TakeFocus() {
    Page* page = GetPage();
    if (page == nullptr) return;
    // A child page whose button keeps the text focus takes it after all
    // for a press into its entry field.
    auto* child = dynamic_cast<ChildPageButtonBase*>(page->GetMyOnButton());
    const bool ignoring = child != nullptr && child->GetIgnoreClickForTextFocus();
    if (ignoring) child->IgnoreClickForTextFocus(false);
    page->SetActivePage(page);
    if (ignoring) child->IgnoreClickForTextFocus(true);
    page->Edit(m_pEdit);
    // Each press of either button restarts the delay, as both share this one clock.
    m_dwRepeatTime = animTimeGetTime() + kEditRepeatDelay;
}

void EditTextOnButton::DownOrDoubleClick() {
    if (IsSecondPress(false)) {
        DoubleClick();
        return;
    }
    m_eMarkMode = Chars;
    Down();
}

void EditTextOnButton::DoubleClick() {
    // Successive double clicks go from Chars to Words, then All, then back to Words; a single
    // press returns to Chars before it calls Down.
    m_eMarkMode = m_eMarkMode == Words ? All : Words;
    Down();
}

void EditTextOnButton::Down() {
    TakeFocus();
    // An empty field still takes the focus, but there is no cell to place the caret by.
    if (LastCell() == nullptr) return;
    bool pastEnd = false;
    const int index = LeftIndex(pastEnd);
    m_pEdit->SetCaretAtIndex(index, pastEnd, m_eMarkMode);
}

void EditTextOnButton::SetActive() {
    // Being set active while already active is a drag step; only the first change of state goes to
    // the base class.
    if (GetState() == Active) {
        Click();
    } else {
        OnButton::SetActive();
    }
}

void EditTextOnButton::Click() {
    if (Page* page = GetPage()) page->Edit(m_pEdit);
    // Asked before the check for cells, so the repeat time moves on in an empty field too.
    const bool repeat = Repeat();
    if (LastCell() == nullptr) return;
    bool pastEnd = false;
    const int index = LeftIndex(pastEnd);
    // A drag or release passes the complement, which is negative for every index from 0 up (0
    // becomes -1, 5 becomes -6), whereas a press passes the plain index. The second argument is
    // then the repeat flag, not pastEnd.
    m_pEdit->SetCaretAtIndex(~index, repeat, m_eMarkMode);
}

void EditTextOnButton::CancelClick() { Click(); }

// ---- Right button ------------------------------------------------------------------

void EditTextOnButton::RDownOrDoubleRClick() {
    if (IsSecondPress(true)) {
        DoubleRClick();
        return;
    }
    if (m_eMarkMode != Chars) m_bRightMark = true;
    m_eMarkMode = Chars;
    RDown();
}

void EditTextOnButton::DoubleRClick() {
    // Together with a mode other than Chars this makes RDown mark again even when the press lies
    // inside the present marking, which it would otherwise keep.
    m_bRightMark = true;
    m_eMarkMode = m_eMarkMode == Words ? All : Words;
    RDown();
}

void EditTextOnButton::RDown() {
    // No check for cells is needed here, unlike in Down: RightIndex answers 0 for an empty field.
    TakeFocus();
    bool pastEnd = false;
    const int index = RightIndex(pastEnd);
    // A right press inside the marking keeps it (for the context menu),
    // unless it is to re-mark.
    if ((m_bRightMark && m_eMarkMode != Chars) || !InMarking(index)) {
        m_pEdit->SetCaretAtIndex(index, pastEnd, m_eMarkMode);
    }
    m_bRightMark = false;
}

void EditTextOnButton::SetRActive() {
    if (GetState() == RActive) {
        // Calls the internal step and not RClick, so the field's own RClick does not run during a
        // drag.
        RClickInternal();
    } else {
        OnButton::SetRActive();
    }
}

void EditTextOnButton::RClickInternal() {
    if (Page* page = GetPage()) page->Edit(m_pEdit);
    const bool repeat = Repeat();
    bool pastEnd = false;
    const int index = RightIndex(pastEnd);
    // Steps that point inside the marking, its ends included, leave it as it is.
    if (!InMarking(index)) m_pEdit->SetCaretAtIndex(~index, repeat, m_eMarkMode);
}

void EditTextOnButton::RClick() {
    RClickInternal();
    // Comes after the last marking step, so the field handles the click with the marking already
    // settled.
    m_pEdit->RClick();
}

void EditTextOnButton::CancelRClick() { RClick(); }
