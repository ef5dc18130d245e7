// The single-line entry field's input masks, numeric range and redraw.
#include <cstdlib>
#include <string>

#include "Platform/ui/MessageBox.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "Platform/text/Cp1252.h"
#include "VodororDLL/richtext/TextCharClasses.h"

namespace {

// The mask characters that stand for one typed character: '9' a digit, 'H' a hex digit, 'X'
// anything, '-' a digit or a leading minus. Others in a positional mask are literals.
constexpr const char* kPlaceholders = "-9XH";

bool IsMaskPlaceholder(char c) {
    return c != '\0' && std::string_view(kPlaceholders).find(c) != std::string_view::npos;
}

bool IsHexDigit(char c) { return text_chars::IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A positional mask lays out the text place by place. The other kinds are "*", which shows stars,
// '~' with the characters refused and '+' with the characters allowed.
bool IsPositional(const std::string& mask) {
    return !mask.empty() && mask != "*" && mask[0] != '~' && mask[0] != '+';
}

}  // namespace

// The most characters the text may have, 0 for no limit. With both bounds set it is the longer of
// the two written out: -5 to 100 gives 3. With either one open, a positional mask's length counts.
int PlainTextEdit::LengthLimit() const {
    if (m_nMinimum == INT_MIN || m_nMaximum == INT_MAX) {
        return IsPositional(m_Mask) ? static_cast<int>(m_Mask.size()) : 0;
    }
    return static_cast<int>(std::max(std::to_string(m_nMinimum).size(), std::to_string(m_nMaximum).size()));
}

bool PlainTextEdit::IsValidCharInMask(char& c) {
    // A numeric range overrides the character limit and the mask. A minus is taken only if the
    // minimum is negative and it would land at the front. The value itself is checked in
    // ApplyRange.
    if (RangeSet()) return text_chars::IsAsciiDigit(c) || (c == '-' && m_nMinimum < 0 && SelLow() == 0);
    if (m_nMaxChars > 0 && m_pTextObject != nullptr) {
        // Counts the characters the key will add: two when 223 is typed as "ss", none when the
        // text object cannot show it, since it is dropped later anyway.
        int count = 0;
        if (m_pTextObject->IsAvailable(c)) {
            count = 1;
        } else if (static_cast<unsigned char>(c) == 223 && m_pTextObject->IsAvailable('s')) {
            count = 2;
        }
        if (count > 0) {
            int after = Length();
            if (HasSelection()) {
                after = Length() - (SelHigh() - SelLow());
            } else if (m_bInsertMode || m_nFocusChar >= Length()) {
                after = Length() + count;
            } else if (m_nFocusChar == Length() - 1) {
                // Overwriting the last character by two makes the text one longer: with 4
                // characters and a limit of 4, 223 gives 5 and is refused, while a plain character
                // gives 4 and passes.
                after = Length() + count - 1;
            }
            if (after > m_nMaxChars) {
                MessageBeep(0);
                return false;
            }
        }
    }
    if (m_Mask.empty() || m_Mask == "*") return true;
    const std::string listed = m_Mask.substr(1);
    if (m_Mask[0] == '~') return listed.find(c) == std::string::npos;
    if (m_Mask[0] == '+') {
        // The character as typed is preferred, then its upper case, then its lower case. With
        // "+ABC" a typed 'b' goes in as 'B', because c is changed for the caller.
        if (listed.find(c) != std::string::npos) return true;
        const char upper = static_cast<char>(Font::e_acToupper[static_cast<unsigned char>(c)]);
        if (listed.find(upper) != std::string::npos) {
            c = upper;
            return true;
        }
        const char lower = platform::Cp1252ToLower(c);
        if (listed.find(lower) != std::string::npos) {
            c = lower;
            return true;
        }
        return false;
    }
    // The caret index picks the placeholder directly, since the typed text holds no literals.
    // Beyond the last placeholder there is a beep; a character of the wrong kind is refused
    // silently.
    const int needed = m_nFocusChar + (m_bInsertMode ? 1 : 0);
    if (static_cast<int>(m_Placeholders.size()) < needed || m_nFocusChar >= static_cast<int>(m_Placeholders.size())) {
        MessageBeep(0);
        return false;
    }
    switch (m_Placeholders[static_cast<size_t>(m_nFocusChar)]) {
        case '9': return text_chars::IsAsciiDigit(c);
        case 'H':
            return IsHexDigit(c);
        case 'X':
            return true;
        case '-': return text_chars::IsAsciiDigit(c) || (c == '-' && m_nFocusChar == 0);
        default:
            return false;
    }
}

// Weaves the literals into the typed text for display: under "99/99", "1234" becomes "12/34".
std::string PlainTextEdit::FormatOutputToMask(const std::string& text) const {
    if (m_Mask == "*") return std::string(text.size(), '*');
    if (!IsPositional(m_Mask)) return text;
    std::string result;
    size_t j = 0;
    for (char typed : text) {
        // Copies literals up to the next placeholder, which the typed character then takes. The
        // mask's last place is not consumed, so the index stays within the mask.
        while (j + 1 < m_Mask.size()) {
            const char m = m_Mask[j++];
            if (IsMaskPlaceholder(m)) break;
            result += m;
        }
        result += typed;
    }
    // Literals that follow directly are shown before the next character is typed: "12" under
    // "99/99" already shows as "12/".
    for (size_t i = result.size(); i < m_Mask.size() && !IsMaskPlaceholder(m_Mask[i]); ++i) result += m_Mask[i];
    if (result.size() > m_Mask.size()) result.resize(m_Mask.size());
    return result;
}

// Turns the caret's place in the typed text into one in the shown text: under "99/99" a caret at 2
// is shown at 3, behind the slash. The result may lie outside the visible part, so TextOutA clamps
// it.
int PlainTextEdit::GetCursorOffset() const {
    int offset = m_nFocusChar;
    if (IsPositional(m_Mask)) {
        // The literals placed before the next placeholder to be filled.
        const std::string before = FormatOutputToMask(m_Typed.substr(0, static_cast<size_t>(m_nFocusChar)));
        offset = static_cast<int>(before.size());
    }
    return offset - m_nFirstVisible;
}

void PlainTextEdit::ApplyRange() {
    const char* start = m_Typed.c_str();
    char* end = nullptr;
    long long number = std::strtoll(start, &end, 10);
    // Text without a leading number, such as an empty field or a lone minus, counts as lowest of
    // all and gets the value for numbers below the range.
    if (end == start) number = INT_MIN;
    number = std::clamp<long long>(number, INT_MIN, INT_MAX);
    // A number that is still too small is completed with further digits. In a range of 100 to 999,
    // "5" becomes "500"; in 150 to 999, "1" becomes "150", as 100 is too low but 200 would be past
    // the minimum.
    if (number < m_nMinimum && number > 0) {
        long long power = 1;
        for (int i = 1; i <= 8; ++i) {
            power *= 10;
            long long completed = 0;
            if (number * power >= m_nMinimum) {
                // One more digit would overshoot: 5 in a range of 20 to 30 would be 50. The number
                // is then corrected to a bound below.
                if (number * power > m_nMaximum) break;
                completed = number * power;
            } else if ((number + 1) * power > m_nMinimum) {
                completed = m_nMinimum;
            } else {
                continue;
            }
            // The other end moves over the added digits, so they are marked and the next digit
            // typed replaces them: "500" with "00" marked and a typed 3 gives "53".
            m_nOtherEnd += i;
            m_bCompleted = true;
            if (completed >= m_nMinimum && completed <= m_nMaximum) {
                m_Value = m_Typed = std::to_string(completed);
                m_nOtherEnd = std::min(m_nOtherEnd, Length());
                return;
            }
            break;
        }
    }
    if (number < m_nMinimum) {
        // With a negative minimum, a number too low becomes 0 instead of the minimum while
        // m_bZeroBelow is set.
        number = (m_nMinimum < 0 && m_bZeroBelow) ? 0 : m_nMinimum;
    } else if (number > m_nMaximum) {
        number = m_nMaximum;
    }
    m_Value = std::to_string(number);
    if (m_Value == m_Typed) return;
    // While the user is typing, only m_Value is corrected and the text waits for the timer.
    // Without the focus the text is replaced at once, and both ends are pulled back into it.
    if (m_bActive) {
        ArmRangeTimer();
    } else {
        m_Typed = m_Value;
        m_nFocusChar = std::min(m_nFocusChar, Length());
        m_nOtherEnd = std::min(m_nOtherEnd, Length());
    }
}

// The list owns its cells, so pointers to them do not outlive the next redraw.
void PlainTextEdit::ClearCharData() {
    while (!m_CharData.IsEmpty()) delete m_CharData.RemoveHead();
}

void PlainTextEdit::TextOutA(bool recompute) {
    const int firstVisible = m_nFirstVisible;
    m_nFirstVisible = 0;
    // Each redraw drops the pending range correction, and ApplyRange below starts a new one if
    // still needed. The range must go first, as it may change the text and marking that everything
    // after it measures.
    CancelRangeTimer();
    m_Value = m_Typed;
    m_bCompleted = false;
    if (RangeSet()) ApplyRange();
    if (m_pTextObject == nullptr) return;

    std::string shown = FormatOutputToMask(m_Typed);
    // The shown text already contains the mask's literals, so the text object measures and draws
    // it without a format. The mask is set again once the drawing is done.
    m_pTextObject->SetFormat("");
    const auto widthOf = [this, &shown](size_t from, size_t to) {
        if (to <= from) return 0;
        return m_pTextObject->GetLength(shown.substr(from, to - from).c_str());
    };
    if (m_nWidth <= 0) {
        const int window = -m_nWidth;
        const int caretShown = std::clamp(GetCursorOffset() + firstVisible, 0, static_cast<int>(shown.size()));
        const int s0 = std::min(firstVisible, static_cast<int>(shown.size()));
        const int d = widthOf(0, static_cast<size_t>(caretShown)) - widthOf(0, static_cast<size_t>(s0));
        int first = s0;
        // The scroll position is kept while the caret stays between a tenth and nine tenths of the
        // window, 20 to 180 pixels in one of 200. Without recompute the whole window will do.
        const bool keep = (!recompute && d >= 0 && d <= window) || (window / 10 <= d && d <= 9 * window / 10);
        if (!keep) {
            // The old scroll is taken back before characters are dropped from the left anew, so
            // the offsets do not add up.
            m_nCaretX += m_nScrolledPixels;
            m_nScrolledPixels = 0;
            first = 0;
            const int right = m_nCaretBaseX + window;
            while (first < static_cast<int>(shown.size()) && widthOf(static_cast<size_t>(first), shown.size()) > window) {
                const int distance = widthOf(static_cast<size_t>(first), static_cast<size_t>(caretShown));
                const int caretX = m_nCaretBaseX + distance;
                const bool tooFar = distance > 9 * window / 10;
                const bool pastRight = caretX > 9 * right / 10 && first < caretShown;
                const bool behind = first < s0 && first < caretShown && distance >= window / 10 && caretX > right / 10;
                if (!tooFar && !pastRight && !behind) break;
                const int dropped = widthOf(static_cast<size_t>(first), static_cast<size_t>(first) + 1);
                m_nScrolledPixels += dropped;
                m_nCaretX -= dropped;
                ++first;
            }
        }
        // What was scrolled off goes from the front, then characters go from the end until the
        // rest fits the window.
        shown.erase(0, static_cast<size_t>(first));
        while (!shown.empty() && widthOf(0, shown.size()) > window) shown.pop_back();
        m_nFirstVisible = first;
    }

    m_pTextObject->SetText(shown.c_str(), m_nX, m_nY, TextObjectNS::Left);
    int left = 0, right = 0, top = 0, bottom = 0;
    m_pTextObject->GetArea(&left, &right, &top, &bottom);

    ClearCharData();
    // These extremes mean an open side: if an end of the marking has no cell in the visible part,
    // the edit mark runs on past that edge.
    int spanLeft = -2147483647;
    int spanRight = 2147483647;
    const int low = SelLow();
    const int high = SelHigh();
    for (size_t i = 0; i < shown.size(); ++i) {
        auto* cell = new EditTextOnButtonData;
        // Position and width both come from the widths of whole beginnings of the text, so each
        // cell starts exactly where the one before it ends.
        cell->m_nX = m_nX + widthOf(0, i);
        cell->m_nWidth = widthOf(0, i + 1) - widthOf(0, i);
        cell->m_nIndex = static_cast<int>(i) + m_nFirstVisible;
        cell->m_nSpare = static_cast<unsigned char>(shown[i]);
        m_CharData.AddTail(cell);
        if (cell->m_nIndex == low && i != 0) spanLeft = cell->m_nX;
        if (cell->m_nIndex == high) spanRight = cell->m_nX - 1;
    }

    if (m_pButton != nullptr) {
        const int w = std::abs(m_nWidth);
        int bLeft = m_nX;
        int bRight = m_nX + w;
        // The area follows the alignment: at x 50 with width 100 it spans 50 to 150 left-aligned,
        // 0 to 100 centred and -50 to 50 right-aligned. It widens to the drawn text, and an empty
        // field keeps its full width for the mouse.
        if (m_pTextObject->GetAlignment() == TextObjectNS::Centre) {
            bLeft = m_nX - w / 2;
            bRight = m_nX + w / 2;
        } else if (m_pTextObject->GetAlignment() == TextObjectNS::Right) {
            bLeft = m_nX - w;
            bRight = m_nX;
        }
        if (!shown.empty()) {
            bLeft = std::min(bLeft, left);
            bRight = std::max(bRight, right);
        }
        m_pButton->Reinit(bLeft, bRight, std::min(top, m_nY), std::max(bottom, m_nY));
    }

    const int caretX = m_nCaretBaseX + widthOf(0, static_cast<size_t>(std::clamp(GetCursorOffset(), 0,
                                                                                  static_cast<int>(shown.size()))));
    // A field without the focus keeps its caret out of sight.
    m_nCaretX = (m_bActive && m_bEnabled) ? caretX : caretX - 10000;
    if (m_pCaret != nullptr) {
        m_pCaret->MoveTo(CPoint32(m_nCaretX, m_nCaretY), 0);
        if (m_pCaret->GetSequence() != nullptr) m_pCaret->GetSequence()->Restart();
    }
    m_pTextObject->SetFormat(m_Mask.c_str());

    if (m_pEditmark != nullptr) {
        if (!HasSelection() || !(m_bActive && m_bEnabled)) {
            HideEditmark();
        } else {
            TransformMatrix* matrix = m_pEditmark->GetTransformMatrix();
            if (matrix != nullptr) {
                int ignored = 0;
                // An open side is left out of the transformation so that it stays at its extreme
                // value.
                if (spanLeft != -2147483647) matrix->Apply(spanLeft, ignored);
                if (spanRight != 2147483647) matrix->Apply(spanRight, ignored);
            }
            CRect2 clip(spanLeft, 2147483647, std::max(spanLeft, spanRight), 0);
            m_pEditmark->SetClipRect(&clip);
        }
    }
}
