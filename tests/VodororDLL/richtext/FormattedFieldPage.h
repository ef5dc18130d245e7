/*
 * Sets up a script page holding one formatted-text field, so that tests can send it keys,
 * characters, mouse positions and data objects and then read the text back. A test derives from
 * the fixture and calls Open first, which fills the field, picture and text pointers the other
 * helpers use. Open also attaches the replacement hook, which carries out the edits on the
 * document and keeps a record that tests can compare. The key state is shared beyond a single
 * test, so it is reset before and after each one.
 */
#pragma once
// A page with one formatted-text entry field over a formatted text, and a
// recording replacement hook for its text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ole/DataObject.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "Sources/DataXfer.h"
#include "VodororDLL/richtext/FormattedTextEdit.h"
#include "VodororDLL/richtext/FormattedTextOnButton.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/text/DynaFormattedText.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace formatted_fields {

using Position = FormattedText::Position;
using Marker = FormattedText::Marker;

// Does every replacement itself and records what the field asks.
class RecordingExit : public FormattedText::ReplaceTextExit {
public:
    // Notes the merge kind, then makes the change through doReplaceText; without that call the
    // edit would be recorded but never reach the document.
    void ReplaceText(FormattedText* document, FormattedText* text, Marker& m, FormattedText& removed,
                     Mergeability merge) override {
        merges.push_back(merge);
        document->doReplaceText(text, m, removed);
    }
    void Undo() override { calls.push_back("Undo"); }
    void Redo() override { calls.push_back("Redo"); }
    void RightClick() override { calls.push_back("RightClick"); }
    // Passed on to the document without being recorded, so marker moves leave no entry in calls.
    void SetMarker(FormattedText* document, Marker m, int n) override { document->SetMarker(m, n); }
    bool AllowSplit() override { return allowSplit; }
    void Splitted(WyString rtf) override { splitRtf.push_back(std::string(rtf)); }
    bool AllowRTF() override { return allowRtf; }
    bool AllowAttributeChange() override { return allowAttributes; }
    void FilterPlainText(WyString&) override {}
    bool SwallowChar(char) override { return false; }
    // The callback runs inside the field's own call, which lets a test act on the data object
    // while the drag is starting. Without a callback nothing is recorded.
    void BeginDrag(WyString, IDataObject* data, int) override {
        if (onBeginDrag) onBeginDrag(data);
    }
    void EndDrag() override { calls.push_back("EndDrag"); }

    // Answers for the Allow methods, read at each question, so a test can change them after Open.
    bool allowSplit = true;
    bool allowRtf = true;
    bool allowAttributes = true;
    std::vector<int> merges;
    std::vector<std::string> calls;
    std::vector<std::string> splitRtf;
    std::function<void(IDataObject*)> onBeginDrag;
};

class FieldPage : public testing_pages::ScriptScreenPage {
public:
    using ScriptScreenPage::ScriptScreenPage;
    void SetMouse(int x, int y) {
        m_input.m_nMouseX = static_cast<short>(x);
        m_input.m_nMouseY = static_cast<short>(y);
    }
    // One animation cycle of the screen: objects stand where they are drawn.
    void Cycle() { m_pScreen->AnimationCycle(nullptr, ++m_nCycleTime); }

private:
    // Raised before use, so the first cycle runs at time 1 and each later one at a greater time.
    DWORD m_nCycleTime = 0;
};

// Sets the key down as a key message taken from the queue would.
inline void HoldKey(int key) {
    // A null window posts to the calling thread's own queue. The loop then takes out everything
    // waiting there, including messages posted earlier, and dispatches none of them.
    PostMessageA(nullptr, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

// A data object with zero-terminated text blocks under registered names
// (CF_TEXT for "").
inline IDataObject* MakeData(const std::vector<std::pair<std::string, std::string>>& blocks) {
    // The caller owns the reference added here and must Release it.
    IDataObject* data = CDataXferObj::Create();
    data->AddRef();
    for (const auto& [name, text] : blocks) {
        FORMATETC format{};
        if (name.empty()) {
            WyClipboard::SetFormatHGlobal(&format, CF_TEXT);
        } else {
            WyClipboard::RegisterFormatHGlobal(&format, name.c_str());
        }
        STGMEDIUM medium{};
        // One byte more than the text, for the terminating zero: "T" is stored as 2 bytes.
        WyClipboard::SetMediumDataHGlobal(&medium, static_cast<DWORD>(text.size() + 1), text.c_str());
        // TRUE hands the medium over to the data object, so it is not freed here.
        data->SetData(&format, &medium, TRUE);
    }
    return data;
}

class FormattedField : public testing::Test {
protected:
    void SetUp() override { platform::ResetKeyState(); }
    void TearDown() override {
        platform::ResetKeyState();
        // The field is still null if a test never called Open or its lookup failed.
        if (edit != nullptr && edit->GetOnButton() != nullptr) page.RemoveOnButton(edit->GetOnButton());
    }

    // The field over the plain text (lines split by '\n'), which ends with
    // a break and the empty final paragraph; richPaste as the declaration's
    // RTF flag.
    void Open(const char* content, bool richPaste = true) {
        auto* rich = new DynaFormattedText("rich");
        rich->SetPos(20, 300);
        rich->SetMaxwidth(400);
        rich->SetRTF(richPaste);
        page.Script().AddFormattedText(rich);
        auto* field = new DynaEdit("field");
        field->SetFormatted();
        // Names the formatted text added above; this name ties the field to it.
        field->SetText(new SimpString("rich"));
        page.Script().AddEdit(field);
        edit = dynamic_cast<FormattedTextEdit*>(page.Edit("field"));
        ASSERT_NE(edit, nullptr);
        picture = edit->GetPic();
        picture->SetText(content,
                         FormattedText::Font(12, "Arial", 0, false, false, false, false, nullptr, WyString(""),
                                             WyString(""), 1033, false, false, 0),
                         nullptr);
        text = picture->GetFormattedText();
        // Adds the closing break, which is why Plain gives "ab\n" for a field opened with "ab".
        text->EnsureLastCR();
        text->SetMarker(Marker(Position(0, 0), Position(0, 0), false), 0);
        // Attached last, so that filling in the starting text leaves no entries in the hook's
        // records.
        text->SetReplaceTextExit(&exit);
    }

    // Extraction works on the marked range, so everything is marked for a moment and marker 0 is
    // put back afterwards. Tests can therefore check the text between two steps without losing
    // their selection.
    std::string Plain() {
        const Marker keep = text->GetMarker(0);
        text->MarkAll();
        std::string plain(text->ExtractPlainText());
        text->SetMarker(keep, 0);
        return plain;
    }
    void Select(Position from, Position to) { text->SetMarker(Marker(from, to, false), 0); }
    // Returns the dispatcher's own result; the handled flag is dropped.
    int Key(unsigned key, LPARAM data = 1) {
        bool handled = false;
        return edit->DispatchKeyboardMessage(WM_KEYDOWN, key, data, handled);
    }
    void Char(unsigned code, LPARAM data = 1) {
        bool handled = false;
        edit->DispatchKeyboardMessage(WM_CHAR, code, data, handled);
    }
    // Puts the page's mouse on the left edge of the character at p.
    void MouseAt(Position p) {
        // The offset is relative to the text, so the object's position is added and the hot spot's
        // height taken off. The extra pixel each way puts the mouse just inside the character
        // instead of on its border.
        const tagPOINT32 offset = picture->GetOffsetFromPosition(p);
        const CPoint32 at = picture->GetActiveObject()->GetNextPosition(0);
        page.SetMouse(at.x + offset.x + 1, at.y + offset.y + 1 - picture->GetHotY());
    }

    // Declared before the page, which is built from it and so must be destroyed first.
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    FieldPage page{project.get(), "Fields"};
    RecordingExit exit;
    FormattedTextEdit* edit = nullptr;
    FormattedTextPicture* picture = nullptr;
    FormattedText* text = nullptr;
};

}  // namespace formatted_fields
