#pragma once
// An edit field or scroll list of a page.  The rich text builds the class;
// the members here are those the pages call (page objects family): the
// field's text, taking and losing the keyboard focus, and selecting all.
#include "Platform/win32/WinTypes.h"

class Page;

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

    // Page input: the members it calls (page input family).  The field takes
    // a key or character message (wheel message) and sets `handled`; 0 with
    // `handled` set ends the input.  The field's page; whether it is enabled;
    // runs its no-focus sequence.
    int DispatchKeyboardMessage(unsigned message, unsigned key, LPARAM lParam, bool& handled);
    int DispatchMouseWheelMessage(WPARAM wParam, LPARAM lParam, bool& handled);
    Page* GetPage();
    bool IsEnabled();
    void RunNoFocusSequence();
};
