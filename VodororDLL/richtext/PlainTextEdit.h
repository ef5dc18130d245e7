#pragma once
// The single-line text-entry field.  The rich text builds the class (its
// text, caret, drawing and keys, and the edit-text button over it that its
// constructor makes); the members here are those the edit-text button and
// the entry-field declarations call (not built yet;
// fixtures/runtime/PlainTextEditStandIn.cpp stands in).
#include <utility>

#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/EditTextOnButton.h"

class ActiveObject;
class DynaEdit;
class DynaSeq;
class TextObject;

class PlainTextEdit : public TextEdit {
public:
    // A field drawn through the text object at (x, y), width pixels wide (a
    // negative width scrolls the text sideways), with the caret object (null:
    // none) placed at (caretX, caretY) from the text, showing the initial
    // text; the mouse-in and mouse-out sequences and the declaration go to
    // its edit-text button.
    PlainTextEdit(TextObject* text, int x, int y, int width, ActiveObject* caret, int caretX, int caretY,
                  const char* initialText, DynaSeq* inSequence, DynaSeq* outSequence, DynaEdit* declaration);
    ~PlainTextEdit() override;

    void Kill() override;
    int DispatchKeyboardMessage(unsigned message, unsigned wParam, LPARAM lParam, bool& handled) override;
    int DispatchMouseWheelMessage(WPARAM wParam, LPARAM lParam, bool& handled) override;
    CString GetText() override;
    void SetActive() override;
    void SetInactive() override;
    void SetText(const char* text) override;
    Page* GetPage() override;
    void Disable() override;
    void Enable() override;
    bool IsEnabled() override;
    CString GetNextField() override;
    CString GetPrevField() override;
    bool Cut() override;
    bool Copy() override;
    bool Paste() override;
    bool SelectAll(bool select) override;
    bool Split() override;
    bool ToggleCase() override;
    void RunNoFocusSequence() override;
    // The bounds of a numeric field's value.
    void SetRange(int minimum, int maximum, bool on) override;
    bool IsPlainTextEdit() override { return true; }

    // Entry-field declarations: the members they call.  With next flow the
    // right-arrow key at the text's end moves the focus to the next field,
    // with previous flow the left-arrow or backspace key at its start to the
    // previous one.
    void SetFlow(bool nextFlow, bool prevFlow);
    // Typing starts in insert mode.
    void StartWithInsert();
    void SetNextField(CString name);
    void SetPrevField(CString name);
    void SetEditmarkAO(ActiveObject* mark);
    void SetChangedSequence(DynaSeq* sequence);
    void SetNofocusSequence(DynaSeq* sequence);
    void SetMaxChars(int count);

    // Edit-text buttons: the members they call (edit-text button family).
    // The two ends of the current marking (caret and focus character).
    std::pair<int, int> GetFocus();
    // Mode Chars: an index >= 0 puts the caret there with nothing marked, a
    // negative index ~i moves the focus end of the marking to character i;
    // Words and All mark by whole words or by the field's widest unit.  The
    // flag goes to the field's text output.
    void SetCaretAtIndex(int index, bool flag, EditTextOnButton::MarkMode mode);
    // The field's right-click action (its context menu).
    void RClick();
};
