#pragma once
// A page's edit fields (Page::m_edits): the fields activated on it with
// their declarations, the page's own remembered field and, on the top page,
// the field with the keyboard focus.  The page owns the fields of the list;
// the declarations belong to the page script, and the current field of the
// top page may be another page's.  Page thread only.
#include <list>
#include <utility>

class DynaEditBase;
class TextEdit;

struct PageEditState {
    // The edit fields activated on the page with their declarations (null
    // for an edit given directly).
    std::list<std::pair<DynaEditBase*, TextEdit*>> m_EditFields;
    DynaEditBase* m_pDynaEdit = nullptr;
    DynaEditBase* m_pCurDynaEdit = nullptr;
    TextEdit* m_pTextEdit = nullptr;
    TextEdit* m_pCurTextEdit = nullptr;
    bool m_bEditFocus = false;

    // On the top page: no field has the keyboard any more (the current
    // declaration and field are forgotten and the focus flag cleared).
    void ClearCurrent() {
        m_pCurDynaEdit = nullptr;
        m_pCurTextEdit = nullptr;
        m_bEditFocus = false;
    }
};
