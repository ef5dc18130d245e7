// The formatted-text entry field on a page: typing, keys, case and
// attribute commands, splitting, the clipboard, and the mouse on its button.
#include "VodororDLL/richtext/FormattedTextEdit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/time/Time.h"
#include "Platform/ole/DragDrop.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/testing/TestTime.h"
#include "tests/VodororDLL/richtext/FormattedFieldPage.h"

namespace formatted_fields {
namespace {

// ---- Keys ------------------------------------------------------------------------------

TEST_F(FormattedField, TypesPrintableCharactersWithCtrlButNoControlCodes) {
    // Holding Ctrl does not by itself turn a character into a command; the character code decides.
    // The @ and 0xE9 are typed, while 0x01 is dropped and not counted, so with the c after the
    // release three keys are entered.
    Open("ab");
    Select(Position(0, 2), Position(0, 2));
    HoldKey(VK_CONTROL);
    Char('@');  // Ctrl+Alt+Q on some layouts
    Char(0x01);  // Ctrl+A
    Char(0xE9);
    platform::ResetKeyState();
    Char('c');
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the c would become part of the escape.
    EXPECT_EQ(Plain(), "ab@\xE9" "c\n");
    EXPECT_EQ(edit->GetKeysEntered(), 3);
}

// The selection from (0, 2) to (1, 0) covers just the closing paragraph mark, and Enter leaves
// that alone. From a cursor inside the text Enter splits the paragraph.
TEST_F(FormattedField, EnterOnTheLastParagraphMarkDoesNothing) {
    Open("ab");
    Select(Position(0, 2), Position(1, 0));
    Char(VK_RETURN);
    EXPECT_EQ(Plain(), "ab\n");
    Select(Position(0, 1), Position(0, 1));
    Char(VK_RETURN);
    EXPECT_EQ(Plain(), "a\nb\n");
}

TEST_F(FormattedField, TabWithoutANextFieldTypesATabAndCtrlTabNothing) {
    Open("ab");
    Char(VK_TAB);
    EXPECT_EQ(Plain(), "\tab\n");
    HoldKey(VK_CONTROL);
    Char(VK_TAB);
    EXPECT_EQ(Plain(), "\tab\n");
}

TEST_F(FormattedField, KeysOnAnInactiveFieldAreLeftUnhandled) {
    Open("ab");
    edit->SetInactive();
    bool handled = false;
    // The message goes straight to the field. A result of 0 with handled still false tells the
    // sender that the key is free for other use.
    EXPECT_EQ(edit->DispatchKeyboardMessage(WM_CHAR, 'x', 1, handled), 0);
    EXPECT_FALSE(handled);
    EXPECT_EQ(Plain(), "ab\n");
    EXPECT_EQ(edit->DispatchMouseWheelMessage(0, 0, handled), 0);
    EXPECT_FALSE(handled);
}

// The field's text ends with a break, so an empty paragraph 2 stands behind "ef". The steps build
// on one another, the cursor being carried from key to key. Ctrl+End, Right and Delete must treat
// (1, 2), in front of that last break, as the end of the text.
TEST_F(FormattedField, MovesAndDeletesNeverEnterTheFinalParagraph) {
    Open("ab cd\nef");
    Key(VK_END);
    EXPECT_EQ(text->GetMarker(0).end, Position(0, 5));
    Key(VK_HOME, 1);
    EXPECT_EQ(text->GetMarker(0).begin, Position(0, 0));
    Key(VK_RIGHT, 3);  // count 3
    EXPECT_EQ(text->GetMarker(0).end, Position(0, 3));
    HoldKey(VK_CONTROL);
    Key(VK_LEFT);
    EXPECT_EQ(text->GetMarker(0).end, Position(0, 0));
    Key(VK_RIGHT);
    EXPECT_EQ(text->GetMarker(0).end, Position(0, 3)) << "to the next word start";
    Key(VK_END);
    EXPECT_EQ(text->GetMarker(0).end, Position(1, 2)) << "the last real paragraph's mark";
    platform::ResetKeyState();
    Key(VK_RIGHT);
    EXPECT_EQ(text->GetMarker(0).end, Position(1, 2));
    Key(VK_DELETE);
    EXPECT_EQ(Plain(), "ab cd\nef\n");
    // The repeat count of 2 removes the f and the e and leaves the cursor at (1, 0) in a paragraph
    // that is now empty; Shift+Up starts from there.
    Key(VK_BACK, 2);
    EXPECT_EQ(Plain(), "ab cd\n\n");
    HoldKey(VK_SHIFT);
    Key(VK_UP);
    EXPECT_EQ(text->GetMarker(0).begin, Position(0, 0)) << "Shift+Up from a cursor in the first paragraph";
}

// The fixed end is 2. Right moves the caret to 3, and three steps left take it across the fixed
// end to 0. The marker stays in text order, begin before end, so caretAtBegin has to say which
// side the next key moves.
TEST_F(FormattedField, ShiftExtendsAcrossTheFixedEnd) {
    Open("abcd");
    Select(Position(0, 2), Position(0, 2));
    HoldKey(VK_SHIFT);
    Key(VK_RIGHT);
    Key(VK_LEFT, 3);
    const Marker m = text->GetMarker(0);
    EXPECT_EQ(m.begin, Position(0, 0));
    EXPECT_EQ(m.end, Position(0, 2));
    EXPECT_TRUE(m.caretAtBegin);
}

// ---- Case and attributes ------------------------------------------------------------------------

TEST_F(FormattedField, ToggleCaseCyclesTitleUpperLower) {
    Open("ab cd");
    Select(Position(0, 0), Position(0, 5));
    // The selection is set once and has to survive the changes, as the next call works on it
    // again.
    const char* expected[] = {"Ab Cd\n", "AB CD\n", "ab cd\n"};
    for (const char* want : expected) {
        ASSERT_TRUE(edit->ToggleCase());
        EXPECT_EQ(Plain(), want);
    }
    Open("ab Cd");
    Select(Position(0, 0), Position(0, 5));
    edit->ToggleCase();
    EXPECT_EQ(Plain(), "ab cd\n") << "a lower-case word before a capitalised one";
}

// Where nothing may happen, the weight checked is one that a working toggle would have changed:
// 400 while the hook refuses, and 700 once there is no hook.
TEST_F(FormattedField, BoldNeedsTheHookAndTogglesByTheCommonWeight) {
    Open("abcd");
    exit.allowAttributes = false;
    Select(Position(0, 0), Position(0, 4));
    edit->SetToBold();
    EXPECT_EQ(text->GetTextAttributes().weight, 400);

    exit.allowAttributes = true;
    edit->SetToBold();
    EXPECT_EQ(text->GetTextAttributes().weight, 700) << "all 400";
    edit->SetToBold();
    EXPECT_EQ(text->GetTextAttributes().weight, 400) << "all 700";
    Select(Position(0, 0), Position(0, 2));
    edit->SetToBold();
    Select(Position(0, 0), Position(0, 4));
    // With half the selection bold there is no common weight. The next toggle then makes the whole
    // selection bold instead of swapping each half.
    ASSERT_FALSE(text->GetTextAttributes().boldValid);
    edit->SetToBold();
    EXPECT_EQ(text->GetTextAttributes().weight, 700) << "mixed";
    EXPECT_TRUE(text->GetTextAttributes().boldValid);

    text->SetReplaceTextExit(nullptr);
    edit->SetToBold();
    EXPECT_EQ(text->GetTextAttributes().weight, 700) << "without a hook nothing";
}

// ---- Split ------------------------------------------------------------------------------------

TEST_F(FormattedField, SplitAtAParagraphStartTakesTheBreakBefore) {
    Open("zz\ncd\nef");
    Select(Position(1, 0), Position(1, 0));
    // The text from the cursor on leaves the field and reaches the hook as rich text. The break
    // before the cursor goes as well; otherwise an empty paragraph would stay behind and the text
    // would read "zz\n\n".
    ASSERT_TRUE(edit->Split());
    EXPECT_EQ(Plain(), "zz\n");
    ASSERT_EQ(exit.splitRtf.size(), 1u);
    EXPECT_NE(exit.splitRtf[0].find("cd"), std::string::npos);
    EXPECT_NE(exit.splitRtf[0].find("ef"), std::string::npos);
    EXPECT_EQ(exit.splitRtf[0].find("zz"), std::string::npos);

    exit.allowSplit = false;
    EXPECT_FALSE(edit->Split());
}

TEST_F(FormattedField, SplitInsideAParagraphKeepsItsHead) {
    Open("abcd");
    Select(Position(0, 2), Position(0, 2));
    edit->Split();
    EXPECT_EQ(Plain(), "ab\n");
    ASSERT_EQ(exit.splitRtf.size(), 1u);
    EXPECT_NE(exit.splitRtf[0].find("cd"), std::string::npos);
}

// ---- Clipboard ---------------------------------------------------------------------------------

std::string Block(UINT format, std::size_t* size = nullptr) {
    // The clipboard has to be open here, and it keeps ownership of the block: the handle is locked
    // and unlocked, but not freed.
    HANDLE block = GetClipboardData(format);
    if (block == nullptr) return "<none>";
    const auto* memory = static_cast<const char*>(GlobalLock(block));
    const std::size_t bytes = GlobalSize(block);
    // Copied by size, so zeros become part of the string and the comparisons cover the closing one
    // too.
    std::string text(memory, bytes);
    GlobalUnlock(block);
    if (size != nullptr) *size = bytes;
    return text;
}

// Needs an open clipboard. SetClipboardData takes a movable block and owns it from then on, so
// there is no GlobalFree. The size comes from the caller, which allows a block without a closing
// zero.
void PutBlock(UINT format, const char* bytes, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    SetClipboardData(format, block);
}

// The old text shows whether a Copy without a selection leaves the clipboard alone. The clipboard
// is closed before Copy is called, because one window at a time can hold it open.
TEST_F(FormattedField, CopyWritesOwnRtfRtfAndTextEachZeroTerminated) {
    Open("ab cd");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    PutBlock(CF_TEXT, "old", 4);
    CloseClipboard();
    edit->Copy();  // no selection
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(Block(CF_TEXT), std::string("old\0", 4));
    CloseClipboard();

    Select(Position(0, 3), Position(0, 5));
    edit->Copy();
    ASSERT_TRUE(OpenClipboard(nullptr));
    const std::string own = Block(FormattedTextEdit::sm_CF_QVRTF);
    const std::string rtf = Block(RegisterClipboardFormatA("Rich Text Format"));
    EXPECT_EQ(own, rtf);
    EXPECT_EQ(own.substr(0, 5), "{\\rtf");
    EXPECT_EQ(own.back(), '\0');
    // strlen stops at the first zero, so this equality means that the closing zero is the only one
    // in the block.
    EXPECT_EQ(std::strlen(own.c_str()), own.size() - 1);
    EXPECT_EQ(Block(CF_TEXT), std::string("cd\0", 3));
    CloseClipboard();
    EXPECT_EQ(Plain(), "ab cd\n");

    edit->Cut();
    EXPECT_EQ(Plain(), "ab \n");
}

class RichPaste : public FormattedField, public testing::WithParamInterface<bool> {};

// Both formats lie on the clipboard in both runs, so the switch alone decides which one is taken.
TEST_P(RichPaste, TakesRichTextOnlyWhenRichPasteIsOn) {
    const bool rich = GetParam();
    Open("ab", rich);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const char rtf[] = "{\\rtf1 RICH}";
    PutBlock(FormattedTextEdit::sm_CF_QVRTF, rtf, sizeof rtf);
    PutBlock(CF_TEXT, "plain", 6);
    CloseClipboard();
    Select(Position(0, 2), Position(0, 2));
    edit->Paste();
    EXPECT_EQ(Plain(), rich ? "abRICH\n" : "abplain\n");
    // The cursor ends behind the pasted text: 2 + 4 for RICH, 2 + 5 for plain. The paste counts as
    // one key however many characters it brings.
    EXPECT_EQ(text->GetMarker(0).end, Position(0, rich ? 6 : 7));
    EXPECT_EQ(edit->GetKeysEntered(), 1);
}

INSTANTIATE_TEST_SUITE_P(FormattedField, RichPaste, testing::Bool());

TEST_F(FormattedField, PasteReadsABlockOnlyUpToItsSize) {
    Open("ab", false);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    PutBlock(CF_TEXT, "xyz", 3);  // no closing zero
    CloseClipboard();
    edit->Paste();
    EXPECT_EQ(Plain(), "xyzab\n");
}

TEST_F(FormattedField, ReadOnlyTextRefusesTypingAndPaste) {
    Open("ab");
    text->SetReadOnly(true);
    Char('x');
    Key(VK_DELETE);
    edit->Paste("y");
    EXPECT_EQ(Plain(), "ab\n");
}

// ---- Mouse -------------------------------------------------------------------------------------

TEST_F(FormattedField, APressInsideTheSelectionReleasedInPlacePlacesTheCursor) {
    Open("ab cd ef");
    Select(Position(0, 0), Position(0, 5));
    FormattedTextOnButton* button = edit->GetOnButton();
    button->SetState(OnButton::Focus);  // the mouse is over it
    MouseAt(Position(0, 3));
    // This is the press. Position 3 lies inside the selection from 0 to 5, where a press may begin
    // a drag. Here nothing is dropped, so the selection turns into a cursor and no second marker
    // is left.
    button->SetActive();
    const Marker m = text->GetMarker(0);
    EXPECT_EQ(m.begin, Position(0, 3));
    EXPECT_EQ(m.end, Position(0, 3));
    EXPECT_EQ(text->GetNumOfMarkers(), 1);
    EXPECT_FALSE(button->IsDraggingText());
}

// The clicks come 100 milliseconds apart on the test clock. The count is that of repeats, 0 after
// the first click, so the triple click reaches 2. The marked range ends at 6, behind the break at
// index 5, and so includes the paragraph mark.
TEST_F(FormattedField, ATripleClickMarksTheParagraph) {
    Open("ab cd\nef");
    platform::ScopedTestTime clock(1000);
    page.Cycle();
    MouseAt(Position(0, 3));
    const int expectedCounts[] = {0, 1, 2};
    for (int count : expectedCounts) {
        page.OnLButtonDown(MK_LBUTTON, static_cast<LPARAM>(0xCAFEBABE));
        page.OnLButtonUp(0, static_cast<LPARAM>(0xCAFEBABE));
        EXPECT_EQ(edit->GetOnButton()->GetClickCount(), count);
        clock.Set(1000 + 100 * (count + 1));
    }
    const Marker m = text->GetMarker(0);
    EXPECT_EQ(m.begin, Position(0, 0));
    EXPECT_EQ(m.end, Position(0, 6));
}

// Two presses on one button: the first is ended with SetInactive and the key state is cleared, so
// that Ctrl does not still count at the Shift press.
TEST_F(FormattedField, ACtrlPressMarksAWordAndAShiftPressExtends) {
    Open("ab cd ef");
    FormattedTextOnButton* button = edit->GetOnButton();
    button->SetState(OnButton::Focus);
    HoldKey(VK_CONTROL);
    MouseAt(Position(0, 4));
    button->SetActive();
    EXPECT_EQ(text->GetMarker(0).begin, Position(0, 3));
    EXPECT_EQ(text->GetMarker(0).end, Position(0, 6)) << "the word with its trailing blank";
    button->SetInactive(true, true);
    platform::ResetKeyState();

    Select(Position(0, 1), Position(0, 1));
    button->SetState(OnButton::Focus);
    HoldKey(VK_SHIFT);
    MouseAt(Position(0, 6));
    button->SetActive();
    EXPECT_EQ(text->GetMarker(0).begin, Position(0, 1));
    EXPECT_EQ(text->GetMarker(0).end, Position(0, 6));
}

TEST_F(FormattedField, ARightClickOutsideTheSelectionPlacesTheCursorAndAsksTheHook) {
    Open("ab cd ef");
    Select(Position(0, 0), Position(0, 2));
    MouseAt(Position(0, 4));
    edit->GetOnButton()->RClick();
    EXPECT_EQ(text->GetMarker(0).begin, Position(0, 4));
    EXPECT_TRUE(text->GetMarker(0).IsCursor());
    EXPECT_EQ(exit.calls, std::vector<std::string>{"RightClick"});
}

// A press inside the selection starts a drag; the hook drops at `to`.
struct DragCase {
    // Also becomes part of the test's name, so it must be unique among the cases and free of
    // blanks and punctuation.
    const char* name;
    DWORD keys;
    Position to;
    const char* result;
    Position cursor;
};

class TextDrags : public FormattedField, public testing::WithParamInterface<DragCase> {};

// The whole drag runs inside SetActive: the button starts it, the hook checks and drops on the
// same button, and control returns with the text already changed. The lambda can therefore use the
// test's locals by reference, and the results are checked right after the press.
TEST_P(TextDrags, DropInsideTheText) {
    const DragCase& c = GetParam();
    Open("ab cd ef");
    Select(Position(0, 0), Position(0, 2));
    FormattedTextOnButton* button = edit->GetOnButton();
    DWORD effect = 0xFF;
    exit.onBeginDrag = [&](IDataObject* data) {
        MouseAt(c.to);
        DWORD over = 0;
        EXPECT_EQ(button->ExecCheckDragDropFunc(data, c.keys, POINTL{0, 0}, &over), 1);
        EXPECT_EQ(over, (c.keys & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
        EXPECT_EQ(text->GetNumOfMarkers(), 2) << "the selection is parked while over the text";
        EXPECT_EQ(button->ExecDoDragDropFunc(data, c.keys, POINTL{0, 0}, &effect), 1);
    };
    button->SetState(OnButton::Focus);
    MouseAt(Position(0, 1));
    button->SetActive();
    EXPECT_EQ(Plain(), c.result);
    EXPECT_EQ(text->GetMarker(0).end, c.cursor);
    EXPECT_EQ(text->GetNumOfMarkers(), 1);
}

// Moving "ab" to 6 also removes two characters before that place, so the text goes in at 4 and the
// cursor ends at 6. A copy keeps the source, goes in at 6 and ends at 8. A drop at 1, inside the
// source, changes nothing but the cursor.
INSTANTIATE_TEST_SUITE_P(
    FormattedField, TextDrags,
    testing::Values(DragCase{"MoveLater", 0, Position(0, 6), " cd abef\n", Position(0, 6)},
                    DragCase{"CopyWithCtrl", MK_CONTROL, Position(0, 6), "ab cd abef\n", Position(0, 8)},
                    DragCase{"OntoItself", 0, Position(0, 1), "ab cd ef\n", Position(0, 1)}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

}  // namespace
}  // namespace formatted_fields
