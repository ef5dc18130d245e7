#pragma once
// The keyboard-field interface: what a page asks of the field that has its
// keyboard focus (entry fields, scroll collections, lists).  The order of
// the virtual operations is fixed: other libraries derive from it.
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"

class Page;

class TextEdit {
public:
    virtual ~TextEdit() = default;

    // Ends the field.
    virtual void Kill() = 0;
    // Page input: the field takes a key or character message (wheel
    // message) and sets `handled`; 0 with `handled` set ends the input.
    virtual int DispatchKeyboardMessage(unsigned message, unsigned wParam, LPARAM lParam, bool& handled) = 0;
    virtual int DispatchMouseWheelMessage(WPARAM wParam, LPARAM lParam, bool& handled) = 0;
    // The text the field shows now.
    virtual CString GetText() = 0;
    // Takes the keyboard focus (shows the caret) or loses it.
    virtual void SetActive() = 0;
    virtual void SetInactive() = 0;
    virtual void SetText(const char* text) = 0;
    // The field's page.
    virtual Page* GetPage() = 0;
    virtual void Disable() = 0;
    virtual void Enable() = 0;
    virtual bool IsEnabled() = 0;
    // The names of the fields Tab and Shift+Tab move to.
    virtual CString GetNextField() = 0;
    virtual CString GetPrevField() = 0;
    // Editing commands; each answers whether it did something.
    virtual bool Cut() = 0;
    virtual bool Copy() = 0;
    virtual bool Paste() = 0;
    virtual bool SelectAll(bool select) = 0;
    virtual bool Split() = 0;
    virtual bool ToggleCase() = 0;
    // Runs the field's sequence for losing the focus to no other field.
    virtual void RunNoFocusSequence() = 0;
    // Selects a range of the text; a field without a text range ignores it.
    virtual void SetRange(int, int, bool) {}
    virtual bool IsPlainTextEdit() { return false; }

protected:
    // Tab (Shift+Tab when backward): gives the page's focus to the next
    // (previous) field by name, all selected.  Disabled fields are passed,
    // each once, so a cycle of disabled fields that does not lead back here
    // ends the walk and the focus stays.  When no field of the name takes
    // the focus, the fallback (if any) does.  Answers the field that has
    // the focus then (this when the walk came back or ended among disabled
    // fields), null when no field took it.
    TextEdit* MoveFocus(Page* page, bool backward, TextEdit* fallback);
};
