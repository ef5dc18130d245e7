// The single-line entry field's keys, editing and clipboard.
#include <cstring>
#include <set>
#include <string>

#include "Platform/ole/DataObject.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

// Character classes of words: letters and digits, or punctuation.
enum class CharClass { None, Alnum, Punct };

// Runs of one class make a word, so "ab,cd" holds three: "ab", "," and "cd". Blanks and control
// codes have no class and only separate words.
CharClass ClassOf(char c) {
    // Where char is signed, bytes above 127 would be negative and match none of the ranges below.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return CharClass::Alnum;
    // Bytes from 0xC0 up count as letters, except 0xD7 and 0xF7, so words with accented letters
    // are not split.
    if (u == 0x8A || u == 0x8C || u == 0x8E || u == 0x9A || u == 0x9C || u == 0x9E || u == 0x9F || u == 0xAA ||
        u == 0xB5 || u == 0xBA || (u >= 0xC0 && u != 0xD7 && u != 0xF7))
        return CharClass::Alnum;
    if ((u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126))
        return CharClass::Punct;
    return CharClass::None;
}

char ToUpper(char c) { return static_cast<char>(Font::e_acToupper[static_cast<unsigned char>(c)]); }
char ToLower(char c) { return platform::Cp1252ToLower(c); }
// Digits, punctuation and blanks are their own upper case and so do not count as lower case.
bool IsLower(char c) { return ToUpper(c) != c; }

}  // namespace

bool PlainTextEdit::StartsWord(int index) const {
    // The text's end is a valid caret position but starts no word, so callers may pass Length().
    if (index < 0 || index >= Length()) return false;
    const CharClass here = ClassOf(m_Typed[static_cast<size_t>(index)]);
    return here != CharClass::None && (index == 0 || ClassOf(m_Typed[static_cast<size_t>(index - 1)]) != here);
}

// Goes back at least one character, then on to the nearest word start. In "ab cd" it leads from 5
// to 3 and from 3 to 0; it stops at 0 even if a blank stands there.
int PlainTextEdit::WordLeft(int index) const {
    if (index <= 0) return 0;
    --index;
    while (index > 0 && !StartsWord(index)) --index;
    return index;
}

// The counterpart of WordLeft passes the rest of the word and the blanks after it: in "ab cd" from
// 0 to 3, then from 3 to the end at 5.
int PlainTextEdit::WordRight(int index) const {
    const int length = Length();
    if (index >= length) return length;
    ++index;
    while (index < length && !StartsWord(index)) ++index;
    return index;
}

// With nothing marked this is a plain insertion at the caret. Afterwards both ends stand behind
// the new text, so nothing is marked.
void PlainTextEdit::ReplaceSelection(const std::string& with) {
    const int low = SelLow();
    m_Typed.replace(static_cast<size_t>(low), static_cast<size_t>(SelHigh() - low), with);
    m_nFocusChar = m_nOtherEnd = low + static_cast<int>(with.size());
}

// ---- Keyboard --------------------------------------------------------------------------

int PlainTextEdit::DispatchKeyboardMessage(unsigned message, unsigned wParam, LPARAM lParam, bool& handled) {
    // A field without the focus leaves handled as the caller set it.
    if (!m_bActive) return 0;
    handled = true;
    const long data = static_cast<long>(lParam);
    // Negative lParam values stand for modifier keys on calls made by the program: -1 is Ctrl, -2
    // is Shift, -3 is both. Cut, Copy and Paste send -1. Such a call counts as one key press.
    const bool shift = (GetKeyState(VK_SHIFT) & 0xFF00) != 0 || data == -2 || data == -3;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0xFF00) != 0 || data == -1 || data == -3;
    const int repeat = data < 0 ? 1 : static_cast<int>(data & 0xFFFF);
    const std::string before = m_Typed;
    bool escape = false;

    if (message == WM_KEYDOWN) {
        switch (wParam) {
            case VK_BACK:
                // At the start with nothing marked there is nothing to delete, so Backspace can
                // serve as a step to the previous field. The text is unchanged, hence the return
                // without redraw or changed sequence.
                if (m_nFocusChar == 0 && !HasSelection() && m_bFlowBackward) {
                    FlowFocus(true);
                    return 1;
                }
                DeletePrevChar(repeat);
                break;
            case VK_LEFT:
                if (m_nFocusChar == 0 && !HasSelection() && m_bFlowBackward) {
                    FlowFocus(true);
                    return 1;
                }
                KeyDown(wParam, repeat, shift, ctrl, handled, escape);
                break;
            case VK_RIGHT:
                if (m_nFocusChar == Length() && !HasSelection() && m_bFlowForward) {
                    FlowFocus(false);
                    return 1;
                }
                KeyDown(wParam, repeat, shift, ctrl, handled, escape);
                break;
            case VK_RETURN:
                // Return makes the current text the one that Escape brings back. It is the one key
                // that answers 0 in an active field, and it neither redraws nor runs the changed
                // sequence.
                m_Committed = m_Typed;
                return 0;
            default:
                KeyDown(wParam, repeat, shift, ctrl, handled, escape);
                break;
        }
    } else if (message == WM_CHAR) {
        char c = static_cast<char>(wParam);
        if (c == '\t') {
            // A walk that comes back here leaves the focus where it is.
            if (MoveFocus(GetPage(), shift, nullptr) == nullptr) handled = false;
            return 1;
        }
        // The character goes in by reference: a '+' mask may swap its case, and the swapped one is
        // then typed.
        if (!IsValidCharInMask(c)) return 1;
        if (m_bInsertMode) {
            InsertChar(c, repeat);
        } else {
            ReplaceChar(c, repeat);
        }
    } else {
        handled = false;
        return 1;
    }

    // The redraw comes before the comparison because the numeric range may complete the typed
    // digits in it, and that counts as a change too.
    TextOutA(true);
    if (m_Typed != before) RunChanged();
    // Leaving the field comes last, so the restored text is already drawn and its changed sequence
    // run when the focus goes.
    if (escape) {
        SetInactive();
        if (Page* page = GetPage()) page->NoEditFocus();
    }
    return 1;
}

// Changes only text, caret and marking; DispatchKeyboardMessage redraws and reports the change
// once afterwards.
void PlainTextEdit::KeyDown(unsigned key, int repeat, bool shift, bool ctrl, bool& handled, bool& escape) {
    const int length = Length();
    switch (key) {
        case VK_TAB: {
            Page* page = GetPage();
            const CString name = shift ? m_PrevField : m_NextField;
            // The key-down does not move the focus, it only reports whether the neighbour exists.
            // The move follows with the tab character in WM_CHAR.
            if (page == nullptr || page->SearchEdit(name) == nullptr) handled = false;
            break;
        }
        case VK_ESCAPE:
            m_Typed = m_Committed;
            m_nFocusChar = m_nOtherEnd = 0;
            MoveCursorAbsolute(0);
            // Shift+Escape restores the committed text but stays in the field.
            escape = !shift;
            break;
        case VK_END:
            m_nFocusChar = length;
            // Without Shift the other end follows the caret and the marking ends. With Shift it
            // stays put, so the marking grows or shrinks from there.
            if (!shift) m_nOtherEnd = m_nFocusChar;
            break;
        case VK_HOME:
            m_nFocusChar = 0;
            if (!shift) m_nOtherEnd = m_nFocusChar;
            break;
        case VK_LEFT:
        case VK_RIGHT: {
            const bool left = key == VK_LEFT;
            int steps = repeat;
            // An arrow without Shift first drops the marking to its left or right end. Without
            // Ctrl that uses up one step: Left on a marking from 2 to 5 puts the caret at 2, not
            // 1.
            if (!shift && HasSelection() && steps > 0) {
                const int end = left ? SelLow() : SelHigh();
                m_nFocusChar = end;
                if (!ctrl) {
                    --steps;
                } else if (StartsWord(end) && (left || (end != 0 && end != length - 1))) {
                    --steps;
                }
            }
            for (; steps > 0; --steps) {
                if (ctrl) {
                    m_nFocusChar = left ? WordLeft(m_nFocusChar) : WordRight(m_nFocusChar);
                } else {
                    m_nFocusChar = left ? std::max(0, m_nFocusChar - 1) : std::min(length, m_nFocusChar + 1);
                }
            }
            if (!shift) m_nOtherEnd = m_nFocusChar;
            break;
        }
        case VK_INSERT:
            m_bInsertMode = !m_bInsertMode;
            break;
        case VK_DELETE:
            DeleteNextChar(repeat);
            break;
        case 'A':
            if (!ctrl) break;
            // The caret goes to the front and the other end to the back, so a following
            // Shift+arrow moves the front end of the marking.
            m_nFocusChar = 0;
            m_nOtherEnd = length;
            if (shift) ToggleCase();
            break;
        case 'C':
        case 'X':
            if (!ctrl) break;
            // A field that shows only stars does not give its text to the clipboard.
            if (m_Mask == "*") {
                MessageBeep(0);
                break;
            }
            if (HasSelection()) CopyToClipboard(key == 'X');
            break;
        case 'V':
            if (ctrl) PasteFromClipboard();
            break;
        default:
            break;
    }
}

// Follows the field names past disabled fields to the first enabled one. Coming back to this field
// changes nothing.
void PlainTextEdit::FlowFocus(bool backward) {
    Page* page = GetPage();
    if (page == nullptr) return;
    CString name = backward ? m_PrevField : m_NextField;
    TextEdit* field = page->SearchEdit(name);
    std::set<TextEdit*> passed;
    while (field != nullptr && field != this && !field->IsEnabled()) {
        // Disabled fields may name each other in a ring; meeting one twice ends the walk with the
        // focus unchanged.
        if (!passed.insert(field).second) return;
        name = backward ? field->GetPrevField() : field->GetNextField();
        field = page->SearchEdit(name);
    }
    if (field == this) return;
    if (field != nullptr && field->IsPlainTextEdit()) {
        auto* plain = static_cast<PlainTextEdit*>(field);
        // The caret enters from the side the walk came from: at the end when going back, at the
        // start when going forward. It must be set before the redraw, which places the caret
        // object.
        plain->m_nFocusChar = plain->m_nOtherEnd = backward ? plain->Length() : 0;
        plain->TextOutA(true);
    }
    page->Edit(name);
}

// ---- Editing ----------------------------------------------------------------------------

void PlainTextEdit::InsertChar(char c, int repeat) {
    const int limit = LengthLimit();
    if (m_pTextObject != nullptr && !m_pTextObject->IsAvailable(c)) {
        // Character 223 is typed as two 's' if the text object lacks it but has 's'. Other
        // characters it lacks are dropped without a beep.
        if (static_cast<unsigned char>(c) == 223 && m_pTextObject->IsAvailable('s')) {
            InsertChar('s', repeat);
            InsertChar('s', repeat);
        }
        return;
    }
    for (int i = 0; i < repeat; ++i) {
        if (m_nWidth == 0) return;
        // The result is tried on a copy, so a refusal leaves text and marking as they were.
        std::string after = m_Typed;
        after.replace(static_cast<size_t>(SelLow()), static_cast<size_t>(SelHigh() - SelLow()), 1, c);
        // Only a positive width limits the text in pixels; a field with a negative width scrolls
        // instead. The text is measured with the mask's literals filled in, as it will be drawn.
        if (m_nWidth > 0 && m_pTextObject != nullptr &&
            m_pTextObject->GetLength(FormatOutputToMask(after).c_str()) >= m_nWidth)
            return;
        if (limit > 0 && static_cast<int>(after.size()) > limit) {
            MessageBeep(0);
            return;
        }
        ReplaceSelection(std::string(1, c));
    }
}

void PlainTextEdit::ReplaceChar(char c, int repeat) {
    const int limit = LengthLimit();
    if (m_pTextObject != nullptr && !m_pTextObject->IsAvailable(c)) {
        if (static_cast<unsigned char>(c) == 223 && m_pTextObject->IsAvailable('s')) {
            ReplaceChar('s', repeat);
            ReplaceChar('s', repeat);
        }
        return;
    }
    for (int i = 0; i < repeat; ++i) {
        if (m_nWidth == 0) return;
        // Overwriting marks the character at the caret and then replaces the marking: in "abc"
        // with the caret at 1, 'x' gives "axc" and the caret at 2. At the text's end nothing is
        // marked and the character is appended.
        if (!HasSelection() && m_nFocusChar < Length()) m_nOtherEnd = m_nFocusChar + 1;
        std::string after = m_Typed;
        after.replace(static_cast<size_t>(SelLow()), static_cast<size_t>(SelHigh() - SelLow()), 1, c);
        if (m_nWidth > 0 && m_pTextObject != nullptr &&
            m_pTextObject->GetLength(FormatOutputToMask(after).c_str()) >= m_nWidth) {
            // A refusal must take back the marking made above, or the next key would act on a
            // character the user never marked.
            m_nOtherEnd = m_nFocusChar;
            return;
        }
        if (limit > 0 && static_cast<int>(after.size()) > limit) {
            m_nOtherEnd = m_nFocusChar;
            MessageBeep(0);
            return;
        }
        ReplaceSelection(std::string(1, c));
    }
}

void PlainTextEdit::DeletePrevChar(int repeat) {
    // After a range completion the added digits are marked. With "5" completed to "500", deleting
    // only the "00" would leave "5", which the redraw would complete again. Moving the caret back
    // one takes the typed digit along.
    if (m_bCompleted && m_nFocusChar > 0) --m_nFocusChar;
    // Removing a marking uses up one repeat; the others delete single characters.
    if (HasSelection() && repeat > 0) {
        ReplaceSelection("");
        --repeat;
    }
    for (; repeat > 0 && m_nFocusChar > 0; --repeat) {
        m_Typed.erase(static_cast<size_t>(m_nFocusChar - 1), 1);
        m_nFocusChar = m_nOtherEnd = m_nFocusChar - 1;
    }
}

void PlainTextEdit::DeleteNextChar(int repeat) {
    if (HasSelection() && repeat > 0) {
        ReplaceSelection("");
        --repeat;
    }
    // The caret stays where it is while the text after it moves up.
    for (; repeat > 0 && m_nFocusChar < Length(); --repeat) m_Typed.erase(static_cast<size_t>(m_nFocusChar), 1);
    m_nOtherEnd = m_nFocusChar;
}

// With nothing marked, the word at the caret is marked together with the blanks after it, and it
// stays marked, so further calls go on cycling the same text. Callers do the redraw.
bool PlainTextEdit::ToggleCase() {
    const int length = Length();
    const bool leftwards = m_nFocusChar > m_nOtherEnd;
    const int caret = m_nFocusChar;
    const int other = m_nOtherEnd;
    if (!HasSelection()) {
        if (length == 0) return true;
        // At the text's end the last character stands in for the caret, since no word can be found
        // behind it.
        int start = std::min(m_nFocusChar, length - 1);
        while (start > 0 && !StartsWord(start)) --start;
        m_nFocusChar = start;
        m_nOtherEnd = WordRight(std::min(caret, length - 1));
    }
    const int low = SelLow();
    const int high = SelHigh();
    // A single character has no title case, so it just flips.
    if (high - low == 1) {
        char& c = m_Typed[static_cast<size_t>(low)];
        c = IsLower(c) ? ToUpper(c) : ToLower(c);
    } else {
        // Lower case becomes title case, title case upper case, upper case
        // lower case.
        bool lowerAtStart = false;
        // Traced on "ab cd": lower case at a word start gives "Ab Cd"; lower case only inside
        // words gives "AB CD"; no lower case gives "ab cd" again.
        bool anyLower = false;
        for (int i = low; i < high; ++i) {
            const char c = m_Typed[static_cast<size_t>(i)];
            if (!IsLower(c)) continue;
            anyLower = true;
            if (i == low || StartsWord(i)) lowerAtStart = true;
        }
        for (int i = low; i < high; ++i) {
            char& c = m_Typed[static_cast<size_t>(i)];
            if (lowerAtStart) {
                // Changing the case in place does not disturb the word starts still to be tested,
                // as both cases of a letter are in the same class.
                c = (i == low || StartsWord(i)) ? ToUpper(c) : ToLower(c);
            } else if (anyLower) {
                c = ToUpper(c);
            } else {
                c = ToLower(c);
            }
        }
    }
    if (leftwards && caret != other) {
        m_nFocusChar = caret;
        m_nOtherEnd = other;
    }
    return true;
}

void PlainTextEdit::ExternalToggleCase() {
    const std::string before = m_Typed;
    ToggleCase();
    TextOutA(true);
    if (m_Typed != before) RunChanged();
}

void PlainTextEdit::ExternalPaste(const char* text, bool noRedraw) {
    if (text == nullptr) return;
    const std::string before = m_Typed;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        char c = text[i];
        // The carriage return before it has already become a blank, so "a\r\nb" arrives as "a b"
        // with one blank.
        if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
        if (static_cast<unsigned char>(c) < 32) c = ' ';
        // Works out the length after this character: a marking is replaced by it, overwriting
        // inside the text keeps the length, anything else adds one. A full field ends the paste
        // here with one beep, where the mask check would beep for every character left.
        if (m_nMaxChars > 0) {
            int after = Length() + 1;
            if (HasSelection()) {
                after = Length() - (SelHigh() - SelLow()) + 1;
            } else if (!m_bInsertMode && m_nFocusChar < Length()) {
                after = Length();
            }
            if (after > m_nMaxChars) {
                MessageBeep(0);
                break;
            }
        }
        // A refused character is skipped and the paste goes on with the next.
        if (!IsValidCharInMask(c)) continue;
        if (m_bInsertMode) {
            InsertChar(c, 1);
        } else {
            ReplaceChar(c, 1);
        }
    }
    // The clipboard path comes in through DispatchKeyboardMessage, which does the redraw and the
    // changed sequence itself.
    if (noRedraw) return;
    TextOutA(true);
    if (m_Typed != before) RunChanged();
}

// ---- Clipboard --------------------------------------------------------------------------

bool PlainTextEdit::Cut() {
    bool handled = false;
    DispatchKeyboardMessage(WM_KEYDOWN, 'X', static_cast<LPARAM>(-1), handled);
    return true;
}

bool PlainTextEdit::Copy() {
    bool handled = false;
    DispatchKeyboardMessage(WM_KEYDOWN, 'C', static_cast<LPARAM>(-1), handled);
    return true;
}

bool PlainTextEdit::Paste() {
    bool handled = false;
    DispatchKeyboardMessage(WM_KEYDOWN, 'V', static_cast<LPARAM>(-1), handled);
    return true;
}

void PlainTextEdit::CopyToClipboard(bool cut) {
    const int low = SelLow();
    const int high = SelHigh();
    CString text = m_Typed.substr(static_cast<size_t>(low), static_cast<size_t>(high - low)).c_str();
    // The hook runs before the clipboard is filled because it may change the text. The positions
    // still refer to the field's own text.
    if (m_pCallback != nullptr) {
        if (cut) {
            m_pCallback->Cut(this, text, low, high);
        } else {
            m_pCallback->Copy(this, text, low, high);
        }
    }
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        const size_t size = static_cast<size_t>(text.GetLength()) + 1;
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size)) {
            std::memcpy(GlobalLock(block), static_cast<const char*>(text), size);
            GlobalUnlock(block);
            // Once the clipboard has accepted the block it owns it; only a refused block is freed
            // here.
            if (SetClipboardData(CF_TEXT, block) == nullptr) GlobalFree(block);
        }
        CloseClipboard();
    }
    // One repeat removes just the marking. Without a marking it would take the next character, so
    // KeyDown calls this only when something is marked.
    if (cut) DeleteNextChar(1);
}

// The block belongs to the clipboard, so it is copied and unlocked but not freed.
void PlainTextEdit::PasteFromClipboard() {
    if (!OpenClipboard(nullptr)) return;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        const auto* bytes = static_cast<const char*>(GlobalLock(block));
        if (bytes != nullptr) {
            // The block is read up to its size, whether or not it ends in a NUL.
            const std::string text(bytes, strnlen(bytes, GlobalSize(block)));
            GlobalUnlock(block);
            ExternalPaste(text.c_str(), true);
        }
    }
    CloseClipboard();
}
