// The formatted-text entry field's keyboard: cursor movement, deleting,
// shortcuts, typing and the Tab walk between fields.
#include <set>

#include "Platform/ui/Messages.h"
#include "VodororDLL/richtext/FormattedTextEdit.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/runtime/pages/Page.h"

using Position = FormattedText::Position;
using Marker = FormattedText::Marker;

namespace {

// GetKeyState gives the down state in the top bit and the toggle state in the lowest. The mask
// drops the low byte, so a key that is toggled but not held counts as up.
bool KeyDown(int key) { return (static_cast<unsigned short>(GetKeyState(key)) & 0xFF00) != 0; }

}  // namespace

int FormattedTextEdit::DispatchKeyboardMessage(unsigned message, unsigned wParam, LPARAM lParam, bool& handled) {
    if (m_pPicture == nullptr || !m_pPicture->IsActive() || Text() == nullptr) return 0;
    handled = true;
    // The global qualifier reaches the helper above; a plain KeyDown would find the member
    // function instead.
    const bool shift = ::KeyDown(VK_SHIFT);
    const bool ctrl = ::KeyDown(VK_CONTROL);
    const int r = static_cast<short>(lParam & 0xFFFF);
    if (message == WM_KEYDOWN) {
        KeyDown(wParam, r, shift, ctrl, handled);
    } else if (message == WM_CHAR) {
        CharMessage(wParam, r, shift, ctrl);
    }
    return 1;
}

void FormattedTextEdit::MoveTo(Position p, bool extend, bool vertical) {
    FormattedText* text = Text();
    Marker marker = text->GetMarker(0);
    if (!extend) {
        marker.begin = marker.end = p;
        marker.caretAtBegin = false;
    } else {
        // The end opposite the caret stays fixed, and the caret may cross it. With 3 to 8 selected
        // and the caret at 8, a move to 1 keeps 3 fixed and gives 1 to 3 with the caret at the
        // beginning.
        const Position fixed = marker.caretAtBegin ? marker.end : marker.begin;
        marker.caretAtBegin = p < fixed;
        marker.begin = std::min(p, fixed);
        marker.end = std::max(p, fixed);
    }
    marker.extend = 0;
    // Vertical moves keep the x position remembered earlier, so going down through a short line
    // does not lose the column.
    if (!vertical) m_pPicture->SetXPosOfMarker(marker);
    text->SetMarkerWithExit(marker, 0);
}

void FormattedTextEdit::KeyDown(unsigned key, int r, bool shift, bool ctrl, bool& handled) {
    FormattedText* text = Text();
    const Marker marker = text->GetMarker(0);
    const Position moving = marker.caretAtBegin ? marker.begin : marker.end;
    const Marker atMoving(moving, moving, marker.caretAtBegin);
    switch (key) {
        case VK_BACK:
        case VK_DELETE: {
            if (text->GetReadOnly()) return;
            Marker range = marker;
            if (key == VK_BACK) {
                range.begin = ctrl ? WordLeft(marker, r) : Left(marker, r);
            } else {
                range.end = ctrl ? WordRight(marker, r, false) : Right(marker, r, false);
            }
            const bool cursor = marker.IsCursor();
            // The typing attributes are saved before the deletion, because Backspace at a bare
            // cursor puts them back afterwards. Deleting a selection or using Delete does not
            // restore them.
            const FormattedText::TextAttribute typing = text->GetCursor();
            // At the edge of the text the range can stay empty, and then nothing is deleted,
            // though the key still counts as entered.
            if (range.begin < range.end) {
                range.caretAtBegin = false;
                text->SetMarker(range, 0);
                DeleteSelection(10);
                if (cursor && key == VK_BACK) text->SetCursor(typing);
            }
            ++m_nKeysEntered;
            return;
        }
        case VK_ESCAPE:
            if (!shift && m_pPage != nullptr) m_pPage->NoEditFocus();
            return;
        case VK_PRIOR:
        case VK_NEXT: handled = false; return;
        case VK_HOME:
            if (ctrl) {
                MoveTo(SkipInvisible(Position(0, 0)), shift, false);
            } else {
                const Position from = shift ? moving : marker.begin;
                MoveTo(SkipInvisible(m_pPicture->GetLineMarker(from).begin), shift, false);
            }
            return;
        case VK_END:
            if (ctrl) {
                // With Shift the selection may reach the start of the final paragraph and so take
                // in the last real mark; a bare cursor has to stop on that mark.
                MoveTo(shift ? FinalStart() : LastRealMark(), shift, false);
            } else {
                const Position from = shift ? moving : marker.end;
                const Position end = m_pPicture->GetLineMarker(from).end;
                MoveTo(shift ? end : OutOfFinal(end), shift, false);
            }
            return;
        case VK_LEFT:
        case VK_RIGHT: {
            const bool left = key == VK_LEFT;
            Position p;
            if (ctrl) {
                if (shift) {
                    p = left ? WordLeft(atMoving, r) : WordRight(atMoving, r, true);
                } else {
                    p = left ? WordLeft(marker, r) : WordRight(marker, r, false);
                }
            } else if (shift) {
                p = moving;
                for (int step = 0; step < r; ++step) p = left ? StepLeft(p) : StepRight(p, true);
            } else {
                p = left ? Left(marker, r) : Right(marker, r, false);
            }
            MoveTo(p, shift, false);
            return;
        }
        case VK_UP:
            if (ctrl) {
                const Position from = shift ? moving : marker.begin;
                Position p(from.par, 0);
                // From inside a paragraph the target is its own start; from the start it is the
                // paragraph before. So (2, 5) goes to (2, 0), and (2, 0) to (1, 0). Comparing
                // after SkipInvisible keeps the cursor from sticking behind invisible leading
                // characters.
                if (SkipInvisible(p) >= from && from.par > 0) p = Position(from.par - 1, 0);
                MoveTo(SkipInvisible(p), shift, false);
            } else if (shift && marker.begin.par == 0 && (marker.caretAtBegin || marker.IsCursor())) {
                MoveTo(SkipInvisible(Position(0, 0)), true, false);
            } else {
                MoveTo(m_pPicture->CursorUp(marker), shift, true);
            }
            return;
        case VK_DOWN:
            if (ctrl) {
                const int pars = text->GetNumOfPars();
                if (shift) {
                    if (moving.par >= pars - 1) return;
                    MoveTo(SkipInvisible(Position(moving.par + 1, 0)), true, false);
                } else if (marker.end.par >= pars - 2) {
                    MoveTo(LastRealMark(), false, false);
                } else {
                    MoveTo(SkipInvisible(Position(marker.end.par + 1, 0)), false, false);
                }
            } else {
                const Position p = m_pPicture->CursorDown(marker);
                // A bare cursor may not enter the final paragraph, so it stays where it is; a
                // selection may extend there.
                if (!shift && InFinal(p)) return;
                MoveTo(p, shift, true);
            }
            return;
        case VK_INSERT: m_bInsertMode = !m_bInsertMode; return;
        default: break;
    }
    // The letter keys below act only with Ctrl; as plain letters they are typed through
    // CharMessage.
    if (!ctrl) return;
    switch (key) {
        case 'A':
            if (shift) {
                ToggleCase();
            } else {
                SelectAll(true);
            }
            break;
        case 'B': SetToBold(); break;
        case 'I': SetToItalic(); break;
        case 'U': SetToUnderline(); break;
        case 'C': Copy(); break;
        case 'X': Cut(); break;
        case 'V': Paste(); break;
        case 'J': Split(); break;
        case 'Z':
        case 'Y':
            if (FormattedText::ReplaceTextExit* exit = text->GetReplaceTextExit()) {
                key == 'Z' ? exit->Undo() : exit->Redo();
            }
            break;
        default: break;
    }
}

void FormattedTextEdit::CharMessage(unsigned code, int r, bool shift, bool ctrl) {
    const unsigned short count = static_cast<unsigned short>(r < 2 ? 1 : r);
    const auto type = [this, count](char c) {
        if (m_bInsertMode) {
            InsertChar(c, count, 10);
        } else {
            ReplaceChar(c, count);
        }
        ++m_nKeysEntered;
    };
    // KeyDown has already done the deletion for this key, so its character must not be typed as
    // well.
    if (code == VK_BACK) return;
    if (code == VK_TAB) {
        const CString name = shift ? GetPrevField() : GetNextField();
        bool typeTab = name.IsEmpty();
        if (!typeTab && m_pPage != nullptr) {
            // Does the walk over disabled fields come back here?
            std::set<TextEdit*> passed;
            TextEdit* field = m_pPage->SearchEdit(name);
            // The walk stops at an enabled field, at this field, at a missing one or at one
            // already passed; without the set, a ring of disabled fields would never end. If this
            // field's only neighbour is disabled and leads back here, Tab types a tab character.
            while (field != nullptr && field != this && !field->IsEnabled() && passed.insert(field).second) {
                field = m_pPage->SearchEdit(shift ? field->GetPrevField() : field->GetNextField());
            }
            typeTab = field == this;
            if (!typeTab) MoveFocus(m_pPage, shift, nullptr);
        }
        if (typeTab && !ctrl) type('\t');
        return;
    }
    if (code == VK_RETURN) {
        type('\n');
        return;
    }
    // AltGr reports Ctrl as held, so printable codes pass even with Ctrl. Control codes are
    // dropped then: Ctrl+C arrives as 3 and Ctrl+Backspace as 127, and KeyDown has already handled
    // both.
    const bool printable = (code >= 32 && code <= 126) || (code >= 128 && code <= 255);
    if (!ctrl || printable) type(static_cast<char>(code));
}
