#pragma once
// A page's edit-field service (Page::m_edits): it activates the page
// script's edit fields and scroll lists by name (or a field given
// directly), keeps them with their declarations, moves the keyboard to the
// page's field through the top page, and ends fields.  The page owns the
// fields of its list; the field with the keyboard is kept on the top page
// and may be another page's.  Page thread only.
#include "VodororDLL/runtime/pages/PageEditState.h"

class Page;

class PageEdits : public PageEditState {
public:
    explicit PageEdits(Page* page) : m_pPage(page) {}
    PageEdits(const PageEdits&) = delete;
    PageEdits& operator=(const PageEdits&) = delete;

    // Activates the declared field (or scroll list) of that name, made on
    // first use, as the page's field, and gives it the keyboard unless
    // another page has the input focus; a page without the focus takes it
    // (its focus sequences run).  Null, with a trace line, for an unknown
    // name or a field that cannot be made.
    TextEdit* ActivateByName(const char* name);
    // The same for a field given directly (kept without declaration when
    // the page does not know it yet).
    void Activate(TextEdit* edit);
    // The live field of the declaration of that name; null when none.
    TextEdit* FindByName(const char* name) const;
    // Ends the field: it leaves the page's list, the page's and the top
    // page's current field and every saved disable-all level of the top
    // page, then ends as its kind ends.  An unknown name writes a trace
    // line; a field not on the page is left alone.
    void KillByName(const char* name);
    void Kill(TextEdit* edit);
    // The top page's field loses the keyboard and its active page the input
    // focus (its no-focus sequences run).
    void DropFocus();
    // The field's text, or the page text it shows; "" for an unknown field.
    // Valid until that text changes or the next call.
    const char* Text(const char* name);
    // Shows the text in the field (or, before the field exists, in the text
    // it shows) and activates it; on the active page a field that was not
    // the page's edit selects all of a new text.  Ignored inside its own
    // callbacks.
    void SetText(const char* name, const char* text);

private:
    // The field has become the page's own: it takes the keyboard on the top
    // page unless another page has the focus (then it is made inactive).
    // `reactivate` makes an already-known field active again.  False when
    // another page keeps the focus.
    bool TakeKeyboard(TextEdit* edit, bool reactivate);

    Page* m_pPage;
};
