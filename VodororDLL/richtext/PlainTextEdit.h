#pragma once
// The single-line text-entry field.  The rich text builds the class (its
// text, caret, drawing and keys, and the edit-text button over it that its
// constructor makes); the members here are those the edit-text button
// calls.
#include <utility>

#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/EditTextOnButton.h"

class PlainTextEdit : public TextEdit {
public:
    bool IsPlainTextEdit() override { return true; }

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
