#pragma once
// A button declaration of a page script.  The page scripts grow the class;
// the members here are those the compiled page script archives and looks
// up, and those the pages call.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaCloneHandler;
class DynaSeq;
class OnButton;
class Page;

class DynaButton : public DObject {
    DECLARE_SERIAL(DynaButton)
public:
    explicit DynaButton(const char* name = nullptr);
    ~DynaButton() override;
    DynaButton(const DynaButton&) = delete;
    DynaButton& operator=(const DynaButton&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaButton;

    // Pages: the members they call (pages family).  The sequences run while
    // the left, the right mouse button is held on the button; null for none.
    DynaSeq* GetDownSeq();
    DynaSeq* GetRDownSeq();

    // Page timers: the members they call (timers family).  The click, double
    // click and cancelled click sequences, left and right; null for none.
    DynaSeq* GetClickSeq();
    DynaSeq* GetDoubleClickSeq();
    DynaSeq* GetCancelClickSeq();
    DynaSeq* GetRClickSeq();
    DynaSeq* GetRDoubleClickSeq();
    DynaSeq* GetCancelRClickSeq();

    // Buttons: the members they call (buttons family).  The declaration's
    // name; its kill and begin-drag sequences (null for none); the clone
    // handler its sequences run with (null for none); the cursor name and
    // click keys evaluated on the page; RestrictDrag bends a drag distance
    // to the directions the declaration allows.
    virtual const char* GetName() const;
    DynaSeq* GetKillSeq();
    DynaSeq* GetBeginDragSeq();
    DynaSeq* GetRBeginDragSeq();
    DynaCloneHandler* GetCloneHandler();
    CString GetDynaCursorName(Page* page);
    CString GetClickKey(Page* page);
    CString GetRClickKey(Page* page);
    void RestrictDrag(bool right, int& x, int& y);

    // Page buttons: the member they call (page buttons family).  Makes the
    // declared button on the page (through Page::AddButton); null when it
    // cannot.
    OnButton* Activate(Page* page);

protected:
    CObString* m_pName = nullptr;
};
