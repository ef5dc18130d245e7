// The formatted-text button's drops: dragged text moves or copies into the
// text, picked colours, fonts and hyperlinks change its attributes.
#include <cstring>

#include "Platform/ole/DragDrop.h"
#include "Platform/ui/Messages.h"
#include "Sources/DataXfer.h"
#include "Sources/Parameter.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextEdit.h"
#include "VodororDLL/richtext/FormattedTextOnButton.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"

using Position = FormattedText::Position;
using Marker = FormattedText::Marker;

namespace {

// A position as the count of characters before it, and back.
int TextOffset(FormattedText* text, Position p) {
    // With paragraphs of 5 and 8 characters, paragraph 1 index 3 is offset 8. A plain count
    // survives edits that join or split paragraphs before it, which a paragraph and index pair
    // does not.
    int offset = 0;
    for (int par = 0; par < p.par; ++par) offset += text->GetPar(par)->GetNumOfChars();
    return offset + p.index;
}

Position FromOffset(FormattedText* text, int offset) {
    const int pars = text->GetNumOfPars();
    for (int par = 0; par < pars; ++par) {
        const int chars = text->GetPar(par)->GetNumOfChars();
        // An offset at the end of a paragraph belongs to the start of the next: with paragraphs of
        // 5 and 8 characters, 5 gives paragraph 1 index 0. The last paragraph takes everything
        // left over, cut to its length, so 20 gives index 8.
        if (offset < chars || par == pars - 1) return Position(par, std::min(offset, chars));
        offset -= chars;
    }
    return Position(pars - 1, 0);
}

}  // namespace

bool FormattedTextOnButton::Offers(IDataObject* data, FormatIndex format) {
    // Compares with S_OK itself, because other success codes such as S_FALSE do not promise the
    // format.
    return data->QueryGetData(&m_formats[format]) == S_OK;
}

// Copies the text out of the block, so the result outlives the medium. On false the caller's
// string is unchanged.
bool FormattedTextOnButton::Fetch(IDataObject* data, FormatIndex format, std::string& text) {
    STGMEDIUM medium{};
    if (data->GetData(&m_formats[format], &medium) != S_OK) return false;
    bool read = false;
    if (medium.tymed == TYMED_HGLOBAL) {
        // Read up to the block's size: a block without a closing zero ends
        // there.
        const std::size_t size = GlobalSize(medium.hGlobal);
        if (const auto* memory = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
            text.assign(memory, strnlen(memory, size));
            GlobalUnlock(medium.hGlobal);
            read = true;
        }
    }
    // Must follow every successful GetData, also when the medium is of another kind or could not
    // be locked.
    ReleaseStgMedium(&medium);
    return read;
}

std::unique_ptr<FormattedText> FormattedTextOnButton::DroppedText(IDataObject* data) {
    // Runs from the richest format to the plainest, and the first one offered decides: if fetching
    // it fails, the plainer ones are not tried. The caller must have checked m_pEdit.
    for (FormatIndex format : {kOwnRTF, kRTF, kText}) {
        if (!Offers(data, format)) continue;
        std::string text;
        if (!Fetch(data, format, text)) return nullptr;
        if (format == kText) return m_pEdit->TextFromPlain(text.c_str());
        return m_pEdit->TextFromRTF(text.c_str(), format == kOwnRTF);
    }
    return nullptr;
}

int FormattedTextOnButton::ExecCheckDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    FormattedText* text = m_pPicture->GetFormattedText();
    if (m_pEdit == nullptr || text == nullptr || text->GetReadOnly() || data == nullptr) {
        if (effect != nullptr) *effect = DROPEFFECT_NONE;
        return 0;
    }
    // These formats change attributes only, so they are announced as a copy and the cursor is not
    // moved.
    for (FormatIndex format : {kColour, kFont, kHyperlink}) {
        if (Offers(data, format)) {
            if (effect != nullptr) *effect = DROPEFFECT_COPY;
            return 1;
        }
    }
    if (Offers(data, kOwnRTF) || Offers(data, kRTF) || Offers(data, kText)) {
        const bool ctrl = (keyState & MK_CONTROL) != 0;
        const bool shift = (keyState & MK_SHIFT) != 0;
        DWORD chosen = DROPEFFECT_COPY;
        // Within the own text a drag moves unless Ctrl is held. Data from elsewhere is copied
        // unless Shift is held.
        if (m_bDragging) {
            chosen = ctrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
        } else if (shift) {
            chosen = DROPEFFECT_MOVE;
        }
        if (effect != nullptr) *effect = chosen;
        // The drop position shows as the cursor.
        m_eState = Inactive;
        // SetActive runs as for a new press. The Inactive state set before it stops it from
        // starting another drag or letting Shift extend the selection.
        SetActive();
        // Set again so that the next mouse movement is not taken for a held button drawing a
        // selection.
        m_eState = Inactive;
        return 1;
    }
    if (effect != nullptr) *effect = DROPEFFECT_NONE;
    return OnButton::ExecCheckDragDropFunc(data, keyState, point, effect);
}

void FormattedTextOnButton::ExecLeaveDragDropFunc() {
    // Only a drag that began in this text has parked its selection; for foreign data there is
    // nothing to put back.
    if (m_bDropMarker && m_pPicture->GetFormattedText() != nullptr) RestoreParkedSelection();
}

int FormattedTextOnButton::ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    FormattedText* text = m_pPicture->GetFormattedText();
    if (m_pEdit == nullptr || text == nullptr || data == nullptr) return 0;
    // Read first, because restoring the parked selection overwrites marker 0, which holds the drop
    // position until then.
    const Position d = text->GetMarker(0).begin;
    std::unique_ptr<FormattedText> incoming = DroppedText(data);
    if (incoming == nullptr) return DropAttributes(data, keyState, point, effect);

    // Also clears m_bDropMarker, so StartTextDrag does not move the cursor back to the press after
    // the drop.
    if (m_bDropMarker) RestoreParkedSelection();
    const bool ctrl = (keyState & MK_CONTROL) != 0;
    const bool shift = (keyState & MK_SHIFT) != 0;
    // Inserts at a bare cursor, so no existing text is replaced, and returns the position behind
    // the inserted text.
    const auto insertAt = [&](Position at) {
        text->SetMarker(Marker(at, at, false), 0);
        Marker range;
        FormattedText removed(text->GetApplication());
        text->ReplaceText(incoming.get(), range, removed, FormattedText::ReplaceTextExit::OtherEdit);
        return text->GetMarker(0).end;
    };
    Position behind;
    if (m_bDragging && !ctrl) {
        // A move inside the text.
        const Marker s = text->GetMarker(0);
        // Dropping behind the selection inserts first, which leaves the selection's own positions
        // valid. With 2 to 5 selected, a drop at 10 and three characters inserted, the insertion
        // ends at 13; deleting the three originals brings that back to 10.
        if (s.end < d) {
            const int moved = TextOffset(text, s.end) - TextOffset(text, s.begin);
            const int end = TextOffset(text, insertAt(d));
            text->SetMarker(s, 0);
            DeleteMarked();
            behind = FromOffset(text, end - moved);
        } else if (d < s.begin) {
            // Dropping in front deletes first: text removed behind the drop position does not
            // shift it, whereas inserting first would shift the selection.
            text->SetMarker(s, 0);
            DeleteMarked();
            behind = insertAt(d);
        } else {
            text->SetMarker(Marker(d, d, false), 0);
            text->EndDrag();
            return 1;
        }
        // Tells StartTextDrag that the original is already gone; a reported move would make it
        // delete a second time.
        if (effect != nullptr) *effect = DROPEFFECT_NONE;
    } else {
        // For foreign data, reporting a move leaves it to the source to remove its original.
        if (effect != nullptr) *effect = m_bDragging ? DROPEFFECT_COPY : (shift ? DROPEFFECT_MOVE : DROPEFFECT_COPY);
        behind = insertAt(d);
    }
    Marker cursor(behind, behind, false);
    m_pPicture->SetXPosOfMarker(cursor);
    text->SetMarker(cursor, 0);
    m_pEdit->IncrementKeysEntered();
    text->EndDrag();
    return 1;
}

int FormattedTextOnButton::DropAttributes(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    FormatIndex picked = kFormats;
    std::string values;
    for (FormatIndex format : {kColour, kFont, kHyperlink}) {
        std::string fetched;
        // There is no early exit, so when several formats can be read the last one wins: a
        // hyperlink over a font, a font over a colour.
        if (Offers(data, format) && Fetch(data, format, fetched)) {
            picked = format;
            values = fetched;
        }
    }
    if (picked == kFormats) return OnButton::ExecDoDragDropFunc(data, keyState, point, effect);

    FormattedText* text = m_pPicture->GetFormattedText();
    // Starts from the current attributes, so the fields that the picked format does not touch keep
    // their value and their valid flag.
    FormattedText::TextAttribute set = m_pEdit->CurrentAttributes();
    const Parameter parameter(values.c_str());
    if (picked == kFont) {
        // Each value comes with a flag of its own. A value is read only when its flag is set;
        // otherwise the attribute is marked as not valid.
        set.boldValid = parameter.GetBool("BOLDVAL");
        if (set.boldValid) set.weight = parameter.GetInt("BOLD");
        set.italicValid = parameter.GetBool("ITALICVAL");
        if (set.italicValid) set.italic = parameter.GetBool("ITALIC");
        set.underlineValid = parameter.GetBool("UNDERLINEVAL");
        if (set.underlineValid) set.underline = parameter.GetBool("UNDERLINE");
        set.fontNameValid = parameter.GetBool("FONTVAL");
        if (set.fontNameValid) set.fontName = parameter.GetString("FONT");
        set.sizeValid = parameter.GetBool("SIZEVAL");
        if (set.sizeValid) set.size = parameter.GetInt("SIZE");
    }
    // A font choice can carry a colour too, so both formats share this step.
    if (picked == kFont || picked == kColour) {
        set.colorValid = parameter.GetBool("COLVAL");
        if (set.colorValid) set.color = static_cast<unsigned long>(parameter.GetInt("COLOR"));
    }
    if (picked == kHyperlink) {
        // The link text is handed over whole rather than read key by key. Without an application
        // the link attributes stay as they were.
        if (FormattedTextApplication* application = text->GetApplication()) {
            set.link = application->ImportLinkRTF(WyString(values.c_str()));
            set.linkValid = true;
        }
    }
    m_pEdit->ApplyAttribute(set, FormattedText::ReplaceTextExit::NoMerge);
    return 1;
}
