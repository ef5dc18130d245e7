// The single-line entry field: construction, settings, focus and enabling,
// the mouse calls of its button and its hooks.
#include "VodororDLL/richtext/PlainTextEdit.h"

#include <map>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

// Copied into each field at construction, so a new default reaches existing fields only through
// SetCallback with null.
PlainTextEdit::PlainTextEditCallback* PlainTextEdit::sm_pPTECallback = nullptr;
// Shared by all fields: while one field's no-focus sequence runs, no other field starts its own.
bool PlainTextEdit::sm_bInNoFocusSequence = false;

namespace {

// The fields with a page timer in flight, by the timer's 32-bit token.
std::map<DWORD, PlainTextEdit*>& FieldsByToken() {
    // Allocated once and never deleted, so the map is still there for fields destroyed while the
    // program ends.
    static auto* fields = new std::map<DWORD, PlainTextEdit*>;
    return *fields;
}

// Skips 0 and each token still registered, which matters after the counter wraps: after 4294967295
// comes 0, which is passed over, then 1 if it is free.
DWORD NextToken() {
    static DWORD last = 0;
    do {
        ++last;
    } while (last == 0 || FieldsByToken().count(last) != 0);
    return last;
}

}  // namespace

// m_Committed, m_nOtherEnd and m_Value are initialised from m_Typed, so the class must declare
// m_Typed before them. A null initial text counts as empty, and without a text object the field
// has no page, mask or button.
PlainTextEdit::PlainTextEdit(TextObject* text, int x, int y, int width, ActiveObject* caret, int caretX, int caretY,
                             const char* initialText, DynaSeq* inSequence, DynaSeq* outSequence,
                             DynaEdit* declaration)
    : m_pCallback(sm_pPTECallback),
      m_Typed(initialText != nullptr ? initialText : ""),
      m_Committed(m_Typed),
      m_pTextObject(text),
      m_pPage(text != nullptr ? text->GetPage() : nullptr),
      m_nX(x),
      m_nY(y),
      m_nWidth(width),
      m_pCaret(caret),
      m_nCaretBaseX(x + caretX),
      m_nCaretY(y + caretY),
      m_nCaretX(x + caretX),
      m_nOtherEnd(static_cast<int>(m_Typed.size())),
      m_dwToken(NextToken()),
      m_Value(m_Typed) {
    // Registered for the field's whole life, not only while a timer runs. The timer carries the
    // token instead of a pointer, so a late call can be recognised.
    FieldsByToken()[m_dwToken] = this;
    if (text != nullptr) {
        const char* format = text->GetFormat();
        if (format != nullptr && *format != '\0') SetMask(format);
        m_pButton = new EditTextOnButton(text->GetPage(), text->GetZOrder(), text->GetTransformMatrix(), &m_CharData, this,
                                         inSequence, outSequence, declaration);
        // Whoever deletes the button first, the field or the page, the
        // field then holds no pointer to it.
        m_pButton->SetKillCallback(&PlainTextEdit::ButtonKilled, this);
        if (text->GetPage() != nullptr) text->GetPage()->SetOnButton(m_pButton);
    }
    if (m_pCaret != nullptr) m_pCaret->MoveTo(CPoint32(m_nCaretX, m_nCaretY), 0);
    TextOutA(true);
}

// The timer and token go first, so no timer call can reach a half-destroyed field. The button was
// given the address of m_CharData and is therefore deleted before that data is cleared.
PlainTextEdit::~PlainTextEdit() {
    CancelRangeTimer();
    FieldsByToken().erase(m_dwToken);
    if (m_pCaret != nullptr) ActiveObject::Kill(m_pCaret);
    if (m_pEditmark != nullptr) ActiveObject::Kill(m_pEditmark);
    if (m_pButton != nullptr) {
        // Unhooked before the deletion, so that the button does not report back to a field being
        // destroyed.
        m_pButton->ClearKillCallback(&PlainTextEdit::ButtonKilled, this);
        delete m_pButton;
    }
    ClearCharData();
}

void PlainTextEdit::Kill() {
    // The page disposes of the caret and edit-mark objects and its timers
    // by itself (a timer that still fires finds no field for its token).
    m_pCaret = nullptr;
    m_pEditmark = nullptr;
    m_pRangeTimer = nullptr;
    // The field must have been created with new, and nothing may touch it after this call. With
    // the pointers cleared, the destructor only has the token, the button and the character data
    // left to deal with.
    delete this;
}

void PlainTextEdit::ButtonKilled(void* data, OnButton*) { static_cast<PlainTextEdit*>(data)->m_pButton = nullptr; }

int PlainTextEdit::DispatchMouseWheelMessage(WPARAM, LPARAM, bool&) { return 0; }

// Returns m_Value, which can differ from the text in m_Typed while an entry is pending.
CString PlainTextEdit::GetText() { return m_Value.c_str(); }

Page* PlainTextEdit::GetPage() { return m_pPage; }

// An entry is pending while m_Value and m_Typed differ. The new text is then compared with
// m_Value: with value "5" and typed "50", setting "5" returns at once and leaves "50" standing.
// Otherwise m_Typed is compared, and m_Value is not assigned here.
void PlainTextEdit::SetText(const char* text) {
    const std::string replacement = text != nullptr ? text : "";
    const bool pending = m_Value != m_Typed;
    if (pending && m_Value == replacement) return;
    if (!pending && m_Typed == replacement) return;
    m_Typed = replacement;
    if (pending) m_Value = replacement;
    m_Committed = m_Typed;
    m_nFocusChar = 0;
    m_nOtherEnd = Length();
    TextOutA(true);
}

bool PlainTextEdit::SelectAll(bool select) {
    if (!select) return false;
    InternalSelectAll();
    return true;
}

// The focus end goes to the start of the text and the other end behind its last character.
void PlainTextEdit::InternalSelectAll() {
    m_nFocusChar = 0;
    m_nOtherEnd = Length();
    TextOutA(true);
}

bool PlainTextEdit::Split() { return false; }

// Only stores the limits; the present text is neither checked nor redrawn here.
void PlainTextEdit::SetRange(int minimum, int maximum, bool on) {
    m_nMinimum = minimum;
    m_nMaximum = maximum;
    m_bZeroBelow = on;
}

void PlainTextEdit::SetFlow(bool nextFlow, bool prevFlow) {
    m_bFlowForward = nextFlow;
    m_bFlowBackward = prevFlow;
}

// The constructor puts this end behind the initial text. Moving it to 0 leaves nothing selected as
// long as the focus end is at 0 too.
void PlainTextEdit::StartWithInsert() { m_nOtherEnd = 0; }

void PlainTextEdit::SetNextField(CString name) { m_NextField = name; }
void PlainTextEdit::SetPrevField(CString name) { m_PrevField = name; }
CString PlainTextEdit::GetNextField() { return m_NextField; }
CString PlainTextEdit::GetPrevField() { return m_PrevField; }

void PlainTextEdit::SetEditmarkAO(ActiveObject* mark) {
    m_pEditmark = mark;
    TextOutA(true);
}

void PlainTextEdit::SetChangedSequence(DynaSeq* sequence) { m_pChangedSeq = sequence; }
void PlainTextEdit::SetNofocusSequence(DynaSeq* sequence) { m_pNofocusSeq = sequence; }
void PlainTextEdit::SetMaxChars(int count) { m_nMaxChars = count; }

// Collects the placeholder characters in mask order, without the literals between them: "(99) H"
// gives "99H". An empty mask, "*" and masks that start with ~ or + have no placeholders.
void PlainTextEdit::SetMask(const char* mask) {
    m_Mask = mask != nullptr ? mask : "";
    m_Placeholders.clear();
    if (m_Mask.empty() || m_Mask == "*" || m_Mask[0] == '~' || m_Mask[0] == '+') return;
    for (char c : m_Mask) {
        if (c == '-' || c == '9' || c == 'X' || c == 'H') m_Placeholders += c;
    }
}

void PlainTextEdit::SetCallback(PlainTextEditCallback* callback) {
    m_pCallback = callback != nullptr ? callback : sm_pPTECallback;
}

void PlainTextEdit::SetDefaultCallback(PlainTextEditCallback* callback) { sm_pPTECallback = callback; }

void PlainTextEdit::RClick() {
    if (m_pCallback != nullptr) m_pCallback->RClick(this);
}

// The pair is not sorted: after a drag to the right the focus end, which comes first, is the
// greater.
std::pair<int, int> PlainTextEdit::GetFocus() { return {m_nFocusChar, m_nOtherEnd}; }

// The position is tracked even without a caret object, because showing, hiding and disabling read
// their state from it.
void PlainTextEdit::MoveCursor(int dx) {
    m_nCaretX += dx;
    if (m_pCaret == nullptr) return;
    m_pCaret->MoveTo(CPoint32(m_nCaretX, m_nCaretY), 0);
    if (m_pCaret->GetSequence() != nullptr) m_pCaret->GetSequence()->Restart();
}

// dx counts from the base position: with base 100, caret 130 and dx 12 the move is -18, to 112. A
// caret that was shifted away by HideCaret comes back into view this way.
void PlainTextEdit::MoveCursorAbsolute(int dx) { MoveCursor(m_nCaretBaseX + dx - m_nCaretX); }

// ---- Mouse -------------------------------------------------------------------------

void PlainTextEdit::SetCaretAtIndex(int index, bool flag, EditTextOnButton::MarkMode mode) {
    QVDebugMonitor("TxtEdit", "SetCaretAtIndex(%d), m_nFocusChar = %d", index, m_nFocusChar);
    const int length = Length();
    const auto wordStart = [this](int i) {
        while (i > 0 && !StartsWord(i)) --i;
        return i;
    };
    // Runs to the next word start or the end of the text. The cap matters at the end: with length
    // 5, index 5 first becomes 6.
    const auto wordEnd = [this, length](int i) {
        ++i;
        while (i < length && !StartsWord(i)) ++i;
        return std::min(i, length);
    };
    // A non-negative index is a click. A negative one is a drag, encoded as the complement so that
    // position 0 can be told apart: -1 means 0 and -6 means 5.
    if (index >= 0) {
        index = std::min(index, length);
        if (mode == EditTextOnButton::Chars) {
            m_nFocusChar = m_nOtherEnd = index;
        } else if (mode == EditTextOnButton::Words) {
            m_nWordAnchor = index;
            m_nFocusChar = wordStart(index);
            m_nOtherEnd = wordEnd(index);
        } else {
            m_nFocusChar = 0;
            m_nOtherEnd = length;
        }
    } else {
        const int drag = std::min(~index, length);
        if (mode == EditTextOnButton::Chars) {
            // Only the focus end follows the mouse; the other end stays where the click put it,
            // and the text between is selected.
            m_nFocusChar = drag;
        } else if (mode == EditTextOnButton::Words) {
            // The text may have become shorter since the click, so the anchor is limited again. In
            // both directions the far end lies on the outer side of the anchor's word, which keeps
            // that word selected whole.
            const int anchor = std::min(m_nWordAnchor, length);
            if (drag < anchor) {
                m_nFocusChar = wordStart(drag);
                m_nOtherEnd = wordEnd(anchor);
            } else {
                m_nFocusChar = wordEnd(drag);
                m_nOtherEnd = wordStart(anchor);
            }
        } else {
            m_nFocusChar = 0;
            m_nOtherEnd = length;
        }
    }
    m_nOtherEnd = std::min(m_nOtherEnd, length);
    m_nFocusChar = std::min(m_nFocusChar, length);
    TextOutA(flag);
}

// ---- Focus and enabling --------------------------------------------------------------

void PlainTextEdit::ShowCaret() {
    // Hidden means shifted 10000 to the left: a caret at 120 waits at -9880. The tests here and in
    // HideCaret make repeated calls harmless, but they rely on visible positions between -4999 and
    // 4999.
    if (m_nCaretX < -5000) MoveCursor(10000);
}

void PlainTextEdit::HideCaret() {
    if (m_nCaretX >= -4999) MoveCursor(-10000);
}

void PlainTextEdit::HideEditmark() {
    if (m_pEditmark == nullptr) return;
    CRect2 empty(0, -1, -1, 0);
    m_pEditmark->SetClipRect(&empty);
}

void PlainTextEdit::SetActive() {
    if (m_bActive) return;
    m_bActive = true;
    // A disabled field becomes active without a caret; Enable shows it later.
    if (m_bEnabled) ShowCaret();
    TextOutA(true);
}

void PlainTextEdit::SetInactive() {
    // A waiting range timer is not left to run out: it is cancelled and its work done at once,
    // before the no-focus sequence can read the value.
    if (m_pRangeTimer != nullptr) {
        CancelRangeTimer();
        TextOutTimer();
    }
    m_bActive = false;
    HideCaret();
    HideEditmark();
    RunNoFocusSequence();
}

void PlainTextEdit::RunNoFocusSequence() {
    if (m_pNofocusSeq == nullptr || sm_bInNoFocusSequence) return;
    sm_bInNoFocusSequence = true;
    m_pNofocusSeq->Execute(GetPage(), nullptr, DynaSeq::kPage);
    sm_bInNoFocusSequence = false;
}

void PlainTextEdit::Disable() {
    m_bEnabled = false;
    // A caret in view shows that the field is in use, so it is first sent a Tab, as if the user
    // were leaving it. Setting the other end to the focus end then drops the selection.
    if (m_nCaretX >= -4999) {
        bool handled = false;
        DispatchKeyboardMessage(WM_CHAR, '\t', 1, handled);
        HideCaret();
        HideEditmark();
        m_nOtherEnd = m_nFocusChar;
        m_bActive = false;
    }
    if (m_pButton != nullptr) m_pButton->SetState(1);
}

void PlainTextEdit::Enable() {
    m_bEnabled = true;
    if (m_bActive) ShowCaret();
    if (m_pButton != nullptr) m_pButton->SetState(4);
}

bool PlainTextEdit::IsEnabled() { return m_bEnabled; }

void PlainTextEdit::RunChanged() {
    if (m_pChangedSeq != nullptr) m_pChangedSeq->Execute(GetPage(), nullptr, DynaSeq::kPage);
}

// ---- Range timer ---------------------------------------------------------------------

void PlainTextEdit::ArmRangeTimer() {
    // Overwrites m_pRangeTimer, so a timer already running has to be cancelled before. Without a
    // page no timer is set.
    Page* page = GetPage();
    if (page == nullptr) return;
    m_pRangeTimer = page->SetTimerDirect(2000, &PlainTextEdit::staticTextOutTimer, m_dwToken,
                                         &PlainTextEdit::staticTextOutCancelled);
}

void PlainTextEdit::CancelRangeTimer() {
    if (m_pRangeTimer == nullptr) return;
    Page::TimerCallback* timer = m_pRangeTimer;
    // Cleared before the page is called, so the field already counts as having no timer during the
    // cancellation.
    m_pRangeTimer = nullptr;
    if (Page* page = GetPage()) page->CancelTimer(timer);
}

void PlainTextEdit::staticTextOutTimer(DWORD token) {
    const auto found = FieldsByToken().find(token);
    if (found == FieldsByToken().end()) return;
    PlainTextEdit* field = found->second;
    field->m_pRangeTimer = nullptr;  // the page frees the timer after this call
    field->TextOutTimer();
}

void PlainTextEdit::staticTextOutCancelled(DWORD) {}

// Puts the typed text back to m_Value, for example "1" to "10", with the cursor at the start. The
// limits are opened to the whole int range so that the redraw runs without them, and must be
// restored afterwards.
void PlainTextEdit::TextOutTimer() {
    const int minimum = m_nMinimum;
    const int maximum = m_nMaximum;
    m_nMinimum = INT_MIN;
    m_nMaximum = INT_MAX;
    if (m_Typed != m_Value) {
        m_Typed = m_Value;
        m_nFocusChar = m_nOtherEnd = 0;
        TextOutA(true);
    }
    m_nMinimum = minimum;
    m_nMaximum = maximum;
}
