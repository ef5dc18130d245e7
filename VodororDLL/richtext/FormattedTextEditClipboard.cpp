// The formatted-text entry field's clipboard: copy and cut in three formats
// (own RTF, RTF, plain text), paste of the first present one, and the texts
// that pastes and drops turn incoming data into.
#include <cstring>
#include <string>

#include "Platform/ole/DataObject.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextEdit.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"

using Position = FormattedText::Position;
using Marker = FormattedText::Marker;

namespace {

// Puts a zero-terminated copy of the text on the open clipboard.
void PutText(UINT format, const char* text) {
    const std::size_t length = std::strlen(text);
    // The clipboard takes movable blocks only. The extra byte holds the closing zero, so "abc"
    // fills 4 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, length + 1);
    if (block == nullptr) return;
    auto* memory = static_cast<char*>(GlobalLock(block));
    if (memory == nullptr) {
        GlobalFree(block);
        return;
    }
    std::memcpy(memory, text, length + 1);
    GlobalUnlock(block);
    // Once accepted, the block belongs to the system, and freeing it here would destroy the
    // clipboard's data. Only a refused block is still ours to free.
    if (SetClipboardData(format, block) == nullptr) GlobalFree(block);
}

// The text of a block, read up to its size (a block without a closing zero
// gives its own bytes only); false when the block cannot be locked.
bool ReadBlock(HANDLE block, std::string& text) {
    const std::size_t size = GlobalSize(block);
    const auto* memory = static_cast<const char*>(GlobalLock(block));
    if (memory == nullptr) return false;
    // GlobalSize can exceed the size asked for, so it only bounds the search for the zero: "abc"
    // in a 16-byte block gives 3 characters. The bytes are copied while the lock holds.
    text.assign(memory, strnlen(memory, size));
    GlobalUnlock(block);
    return true;
}

}  // namespace

bool FormattedTextEdit::Copy() {
    FormattedText* text = Text();
    // A bare cursor must stop here, or the clipboard would be emptied for nothing.
    if (text == nullptr || text->GetMarker(0).IsCursor()) return true;
    if (!OpenClipboard(nullptr)) return true;
    const WyString rtf = text->ExtractRTFText();
    WyString plain = text->ExtractPlainText();
    if (FormattedText::ReplaceTextExit* exit = text->GetReplaceTextExit()) exit->FilterPlainText(plain);
    EmptyClipboard();
    // The same RTF goes out under both numbers, so Paste can tell own text from foreign RTF while
    // other programs can still read it.
    PutText(sm_CF_QVRTF, rtf);
    PutText(sm_CF_RTF, rtf);
    PutText(CF_TEXT, plain);
    CloseClipboard();
    return true;
}

bool FormattedTextEdit::Cut() {
    FormattedText* text = Text();
    if (text == nullptr || text->GetMarker(0).IsCursor()) return true;
    Copy();
    // Tested after Copy, so that cutting from a read-only text still copies the selection and
    // leaves out only the deletion.
    if (text->GetReadOnly()) return true;
    DeleteSelection(10);
    ++m_nKeysEntered;
    return true;
}

bool FormattedTextEdit::Paste() {
    FormattedText* text = Text();
    if (text == nullptr || text->GetReadOnly()) return true;
    if (!OpenClipboard(nullptr)) return true;
    std::unique_ptr<FormattedText> incoming;
    std::string data;
    const struct {
        UINT format;
        bool rich;
        bool own;
    } formats[] = {{sm_CF_QVRTF, true, true}, {sm_CF_RTF, true, false}, {CF_TEXT, false, false}};
    // The table's order is the order of preference. Without m_bRichPaste both RTF rows are skipped
    // and only CF_TEXT can match.
    for (const auto& entry : formats) {
        if (entry.rich && !m_bRichPaste) continue;
        HANDLE block = GetClipboardData(entry.format);
        if (block == nullptr) continue;
        // A present format that cannot be read ends the paste.
        if (ReadBlock(block, data)) {
            incoming = entry.rich ? TextFromRTF(data.c_str(), entry.own) : TextFromPlain(data.c_str());
        }
        break;
    }
    CloseClipboard();
    // The text changes only after the clipboard is closed, so nothing the replacement sets off
    // runs while it is held open. Without incoming text, neither the selection nor the key count
    // changes.
    if (incoming != nullptr) {
        ReplaceSelection(incoming.get(), FormattedText::ReplaceTextExit::OtherEdit);
        ++m_nKeysEntered;
    }
    return true;
}

bool FormattedTextEdit::Paste(const char* pasted) {
    FormattedText* text = Text();
    if (pasted == nullptr || text == nullptr || text->GetReadOnly()) return true;
    std::unique_ptr<FormattedText> incoming = TextFromPlain(pasted);
    ReplaceSelection(incoming.get(), FormattedText::ReplaceTextExit::OtherEdit);
    ++m_nKeysEntered;
    return true;
}

std::unique_ptr<FormattedText> FormattedTextEdit::TextFromRTF(const char* rtf, bool own) {
    FormattedText* text = Text();
    FormattedTextApplication* application = text->GetApplication();
    const char* ignoreName = nullptr;
    int ignoreSize = -1;
    // Only foreign RTF is read with the application's font name and size to ignore; own RTF keeps
    // null and -1.
    if (!own && application != nullptr) {
        ignoreName = application->GetIgnoreFontNameOnPaste();
        ignoreSize = application->GetIgnoreFontSizeOnPaste();
    }
    auto read = std::make_unique<FormattedText>(application, rtf, false, nullptr, false, ignoreName, ignoreSize);
    FormattedText::ReplaceTextExit* exit = text->GetReplaceTextExit();
    if (exit == nullptr || exit->AllowRTF()) return read;
    // The exit refuses RTF, so the text read is marked as a whole, reduced to plain text and
    // rebuilt by TextFromPlain, which also filters it.
    read->MarkAll();
    const WyString plain = read->ExtractPlainText();
    return TextFromPlain(plain);
}

std::unique_ptr<FormattedText> FormattedTextEdit::TextFromPlain(const char* plain) {
    FormattedText* text = Text();
    WyString filtered(plain);
    if (FormattedText::ReplaceTextExit* exit = text->GetReplaceTextExit()) exit->FilterPlainText(filtered);
    // The new text takes the typing font and the paragraph in which the selection begins.
    return std::make_unique<FormattedText>(text->GetApplication(), filtered, CursorFont(),
                                           text->GetPar(text->GetMarker(0).begin.par));
}

void FormattedTextEdit::ReplaceSelection(FormattedText* incoming, int mergeability) {
    FormattedText* text = Text();
    Marker range;
    FormattedText removed(text->GetApplication());
    text->ReplaceText(incoming, range, removed, static_cast<FormattedText::ReplaceTextExit::Mergeability>(mergeability));
    // Marker 0 is read again because the replacement has moved it. The x position must be set
    // before SetMarker, so that the stored cursor carries it for later Up and Down keys.
    const Position behind = OutOfFinal(text->GetMarker(0).end);
    Marker cursor(behind, behind, false);
    m_pPicture->SetXPosOfMarker(cursor);
    text->SetMarker(cursor, 0);
}
