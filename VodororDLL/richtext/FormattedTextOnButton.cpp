// The formatted-text button: cursor placement and selection by the mouse,
// click counting, and dragging the selected text out.
#include "VodororDLL/richtext/FormattedTextOnButton.h"

#include <algorithm>
#include <cstring>

#include "Platform/ole/DragDrop.h"
#include "Platform/ui/Messages.h"
#include "Platform/time/Time.h"
#include "Sources/DataXfer.h"
#include "VodororDLL/richtext/FormattedTextEdit.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

using Position = FormattedText::Position;
using Marker = FormattedText::Marker;

namespace {

// GetKeyState reports a pressed key in the high bit and the toggle state in the lowest one; the
// mask keeps the toggle out of the answer.
bool KeyHeld(int key) { return (static_cast<unsigned short>(GetKeyState(key)) & 0xFF00) != 0; }

// A moveable, zero-filled, shared block holding the zero-terminated text.
HGLOBAL TextBlock(const char* text) {
    const std::size_t length = std::strlen(text);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, length + 1);
    if (block == nullptr) return nullptr;
    // If the lock fails the block is still returned. It is zero-filled, so it reads as an empty
    // text.
    if (auto* memory = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(memory, text, length + 1);
        GlobalUnlock(block);
    }
    return block;
}

}  // namespace

FormattedTextOnButton::FormattedTextOnButton(Page* page, int x, int y, short zOrder, FormattedTextPicture* picture,
                                             FormattedTextEdit* edit)
    : OnButton(page, x, y, zOrder, picture->GetActiveObject(), nullptr, nullptr, nullptr, picture, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false),
      m_pPicture(picture),
      m_pEdit(edit) {
    // m_formats is indexed by FormatIndex both when a drag offers data and when a drop asks for
    // it. The private formats are found by name, so the source of a colour, font or link has to
    // register the same string; CF_TEXT is predefined and needs no registration.
    WyClipboard::RegisterFormatHGlobal(&m_formats[kColour], "WyFarbwahl");
    WyClipboard::RegisterFormatHGlobal(&m_formats[kFont], "WyFontauswahl");
    WyClipboard::RegisterFormatHGlobal(&m_formats[kHyperlink], "WyHyperlink");
    WyClipboard::SetFormatHGlobal(&m_formats[kText], CF_TEXT);
    WyClipboard::RegisterFormatHGlobal(&m_formats[kRTF], "Rich Text Format");
    WyClipboard::RegisterFormatHGlobal(&m_formats[kOwnRTF], "WyQVRtfText");
}

FormattedTextOnButton::~FormattedTextOnButton() = default;

// ---- Hit tests ------------------------------------------------------------------------

int FormattedTextOnButton::IsAt(int x, int y) { return GetState() == Active ? 1 : OnButton::IsAt(x, y); }

// Together with IsAt this keeps a pressed button in charge of the mouse wherever it goes, so a
// selection can be drawn beyond the button's edge.
bool FormattedTextOnButton::CheckOut(int x, int y) { return GetState() == Active ? false : OnButton::CheckOut(x, y); }

// ---- Clicks -----------------------------------------------------------------------------

void FormattedTextOnButton::Click() {
    OnButton::Click();
    if (GetPage() != nullptr && m_pEdit != nullptr) GetPage()->Edit(m_pEdit);
}

void FormattedTextOnButton::DownOrDoubleClick() { Down(); }

void FormattedTextOnButton::RClick() {
    OnButton::RClick();
    FormattedText* text = m_pPicture->GetFormattedText();
    if (text == nullptr) return;
    int x = 0;
    int y = 0;
    MouseOffset(x, y);
    const Position p = m_pPicture->GetPositionFromOffset(x, y, false);
    const Marker s = text->GetMarker(0);
    // A right click inside the selection or on either end leaves it alone. With a selection from 3
    // to 7, a click at 7 keeps it and a click at 8 puts the cursor there.
    if (p < s.begin || s.end < p) {
        Marker cursor(p, p, false);
        cursor.xPos = x;
        text->SetMarkerWithExit(cursor, 0);
    }
    // Called after the marker has settled, so the exit finds the selection or cursor that the
    // click refers to.
    if (FormattedText::ReplaceTextExit* exit = text->GetReplaceTextExit()) exit->RightClick();
    if (GetPage() != nullptr && m_pEdit != nullptr) GetPage()->Edit(m_pEdit);
}

// ---- The mouse over the text -----------------------------------------------------------

void FormattedTextOnButton::MouseOffset(int& x, int& y) {
    POINT mouse{};
    if (GetPage() != nullptr) GetPage()->GetMousePos(&mouse);
    CPoint32 at{};
    if (ActiveObject* object = GetCurrentActObj()) at = object->GetNextPosition(0);
    x = mouse.x - at.x;
    // Moves the window row into the picture: mouse row 50, object at 20 and hot spot 100 give
    // picture row 130.
    y = m_pPicture->GetHotY() + mouse.y - at.y;
}

Position FormattedTextOnButton::PositionUnderMouse(int& x, int& y) {
    MouseOffset(x, y);
    const bool same = x == m_nLastX && y == m_nLastY;
    // The stored point is that of the last press. The first movement wipes it, so returning to the
    // same pixel still counts as moved until the next press stores a new one.
    if (!same) m_nLastX = m_nLastY = -10000;
    return m_pPicture->GetPositionFromOffset(x, y, same);
}

// Serves a new press, the movement while the button is held, and the drop cursor that
// ExecCheckDragDropFunc shows during a drag. The state and m_bDragging tell them apart.
void FormattedTextOnButton::SetActive() {
    FormattedText* text = m_pPicture->GetFormattedText();
    const State state = GetState();
    if (state == Hidden || text == nullptr) {
        OnButton::SetActive();
        return;
    }
    int x = 0;
    int y = 0;
    const Position p = PositionUnderMouse(x, y);
    if (state == Active) {
        // Held and moving: the selection runs from the anchor to the mouse.
        Marker m(std::min(m_anchor, p), std::max(m_anchor, p), p < m_anchor);
        m.xPos = x;
        // Carries the press's click count along, so the selection keeps the same extension while
        // it grows.
        m.extend = m_nClickCount;
        text->SetMarkerWithExit(m, 0);
        OnButton::SetActive();
        return;
    }

    const Marker s = text->GetMarker(0);
    // During a drag of the own text this runs again and again to show the drop position, and those
    // calls must not count as clicks.
    const bool repeated = !m_bDragging && IsSecondPress(false);
    // The count runs 0, 1, 2 and stays at 2 for further quick presses.
    m_nClickCount = repeated ? std::min(m_nClickCount + 1, 2) : 0;
    Position anchor = p;
    if (!repeated && !m_bDragging) {
        // A press on an existing selection, its ends included, starts a drag instead of a new
        // selection. The Inactive test keeps out the calls from ExecCheckDragDropFunc, which sets
        // that state first.
        if (!s.IsCursor() && !(s.end < p) && !(p < s.begin) && state != Inactive) {
            StartTextDrag(p, x);
            return;
        }
        if (state != Inactive) {
            // A Ctrl press starts with the same count as a double click.
            if (KeyHeld(VK_CONTROL)) m_nClickCount = 1;
            // Shift keeps the end opposite the caret. With 3 to 7 selected and the caret at 3, a
            // press at 1 gives 1 to 7.
            if (KeyHeld(VK_SHIFT)) anchor = s.caretAtBegin ? s.end : s.begin;
        }
    }
    m_dwLastPress = timeGetTime();
    Marker m(std::min(anchor, p), std::max(anchor, p), p < anchor);
    m.xPos = x;
    m.extend = m_nClickCount;
    text->SetMarkerWithExit(m, 0);
    m_anchor = anchor;
    m_nLastX = x;
    m_nLastY = y;
    OnButton::SetActive();
}

// ---- Dragging the selection out -------------------------------------------------------------

void FormattedTextOnButton::DeleteMarked() {
    FormattedText* text = m_pPicture->GetFormattedText();
    const FormattedText::Font font =
        m_pEdit != nullptr ? m_pEdit->CursorFont()
                           : FormattedText::Font(12, "Arial", 0, false, false, false, false, nullptr, WyString(""),
                                                 WyString(""), 1033, false, false, 0);
    Marker range;
    WyString removed;
    text->ReplaceText("", font, range, removed, FormattedText::ReplaceTextExit::OtherEdit);
}

void FormattedTextOnButton::RestoreParkedSelection() {
    FormattedText* text = m_pPicture->GetFormattedText();
    m_bDropMarker = false;
    // Marker 1 must be copied before the count drops to one. Needs a parked selection, which
    // m_bDropMarker signals to the callers.
    text->SetMarker(text->GetMarker(1), 0);
    text->SetNumOfMarkers(1);
}

void FormattedTextOnButton::StartTextDrag(Position p, int x) {
    FormattedText* text = m_pPicture->GetFormattedText();
    const Marker s = text->GetMarker(0);
    m_nClickCount = 0;
    m_bDropMarker = true;
    // From here marker 0 is free to follow the mouse as the drop cursor while marker 1 holds the
    // selection. The second marker has to exist before it can be set.
    text->SetNumOfMarkers(2);
    text->SetMarker(s, 1);
    m_bDragging = true;

    // Both texts are taken before the drag runs, while marker 0 is still the selection.
    const WyString rtf = text->ExtractRTFText();
    const WyString plain = text->ExtractPlainText();
    IDataObject* data = CDataXferObj::Create();
    HGLOBAL blocks[3] = {TextBlock(rtf), TextBlock(rtf), TextBlock(plain)};
    const FormatIndex formats[3] = {kOwnRTF, kRTF, kText};
    if (data != nullptr) {
        data->AddRef();
        for (int i = 0; i < 3; ++i) {
            if (blocks[i] == nullptr) continue;
            STGMEDIUM medium{TYMED_HGLOBAL, blocks[i], nullptr};
            // FALSE leaves the blocks with this method, which frees them at the end, after
            // releasing the data object.
            data->SetData(&m_formats[formats[i]], &medium, FALSE);
        }
    }

    DWORD effect = DROPEFFECT_NONE;
    text->BeginDrag(rtf, data, m_pPicture->GetOrigXSize());
    if (data != nullptr && GetPage() != nullptr) {
        // This button's own drop functions may run inside this call, so the text, the markers and
        // m_bDropMarker can differ afterwards.
        GetPage()->DoDragDrop(data, DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect);
    }
    text->EndDrag();
    if (GetPage() != nullptr) GetPage()->GetTopPage()->IncreaseNumberOfLDowns();

    // A move within this text has already deleted the original and reports DROPEFFECT_NONE, so
    // this deletes only for a move that another target accepted. Marker 0 may have wandered and is
    // set back to the selection first.
    if (effect == DROPEFFECT_MOVE) {
        text->SetMarker(s, 0);
        DeleteMarked();
    }
    // The flag is still set when neither a leave nor a drop has restored the selection, as after a
    // simple click on it. The selection then collapses to a cursor at the press.
    if (m_bDropMarker && GetState() != Hidden) {
        m_bDropMarker = false;
        text->SetNumOfMarkers(1);
        Marker cursor(p, p, false);
        cursor.xPos = x;
        cursor.extend = m_nClickCount;
        text->SetMarkerWithExit(cursor, 0);
    }
    if (data != nullptr) data->Release();
    for (HGLOBAL block : blocks) {
        if (block != nullptr) GlobalFree(block);
    }
    m_eState = Inactive;
    m_bDragging = false;
}
