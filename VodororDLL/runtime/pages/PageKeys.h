#pragma once
// A page's keyboard service (Page::m_keys): it routes the window's key,
// character and wheel messages to the page with the input focus, the
// context help, a cancelled drag, the edit field with the keyboard, the page
// components, the named key sequences and the buttons' click keys, and it
// keeps those click keys.  The service's page owns it; the declarations the
// keys are bound to are not owned.  Page thread only.
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/pages/PageKeyState.h"

class DynaButton;
class OnButton;
class Page;
class TextEdit;

class PageKeys : public PageKeyState {
public:
    explicit PageKeys(Page* page) : m_pPage(page) {}
    PageKeys(const PageKeys&) = delete;
    PageKeys& operator=(const PageKeys&) = delete;

    // The key-down, character and wheel messages; `handled` stays false for
    // what nobody took.  A key goes on to the page's virtual key-sequence
    // handler when the page has key sequences.
    void KeyDown(UINT vk, LPARAM lParam, bool& handled);
    void Char(WPARAM ch, LPARAM lParam, bool& handled);
    void MouseWheel(WPARAM wParam, LPARAM lParam, bool& handled);
    // The key-up message: the held modifier keys follow it.
    void KeyUp(UINT vk, LPARAM lParam);
    // The page's named key sequence that matches the key (the script's, then
    // its super pages'), else its key sequence, runs; handled when one ran.
    void RunKeySequence(UINT vk, int keyCode, bool& handled);

    // Bind a one-character key to the button declaration's click (right
    // click), replacing an earlier binding of the key.
    void BindClick(const char* key, DynaButton* button);
    void BindRClick(const char* key, DynaButton* button);
    // Runs the click (right-click) sequence of the declaration bound to
    // (char)vk; handled when one is bound.
    void Click(UINT vk, bool& handled);
    void RClick(UINT vk, bool& handled);
    // The declaration's keys go.
    void ForgetDeclaration(const DynaButton* declaration);
    // The button's own click keys go.
    void ForgetButton(OnButton* button);

private:
    // The edit field's key, character or wheel result: its text into the
    // text map of `textPage` (empty: the name goes), and its Enter sequence
    // when the field ended the input.
    void AfterEditInput(int result, TextEdit* edit, Page* textPage);

    Page* m_pPage;
};
