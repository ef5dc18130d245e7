#pragma once
// An edit field or scroll list of a page.  The rich text builds the class;
// the members here are those the pages call (page objects family): the
// field's text, taking and losing the keyboard focus, and selecting all.
class TextEdit {
public:
    virtual ~TextEdit();

    // Takes the keyboard focus (shows the caret) or loses it.
    void SetActive();
    void SetInactive();
    // The text the field shows now.
    const char* GetText();
    void SetText(const char* text);
    void SelectAll(bool select);
};
