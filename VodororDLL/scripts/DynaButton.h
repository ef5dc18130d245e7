#pragma once
// A button declaration of a page script.  The page scripts grow the class;
// the members here are those the compiled page script archives and looks
// up, and those the pages call.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class SimpString;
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

    // Page input: the members it calls (page input family).  A press the
    // declaration does not take (left, right); the sequences of the button
    // callbacks (null for none); the hold-repeat delay and interval in ms (0
    // none); the declared drag limits; the drop functions' names and
    // parameters (null for none); the drag-group names evaluated on the page.
    bool GetDownIgnore();
    bool GetRDownIgnore();
    DynaSeq* GetInSeq();
    DynaSeq* GetOutSeq();
    DynaSeq* GetCancelDragSeq();
    short GetDownInitialDelay();
    short GetDownDelay();
    short GetRDownInitialDelay();
    short GetRDownDelay();
    short GetDragMinX();
    short GetDragMinY();
    short GetDragMaxX();
    short GetDragMaxY();
    short GetRDragMinX();
    short GetRDragMinY();
    short GetRDragMaxX();
    short GetRDragMaxY();
    CObString* GetCheckDragDropFunc();
    SimpString* GetCheckDragDropParm();
    CObString* GetDoDragDropFunc();
    SimpString* GetDoDragDropParm();
    CString GetDragGroupName(Page* page);
    CString GetRDragGroupName(Page* page);

    // Radio groups: the member they call (radio groups family).  Presses
    // (1) or releases (0) the declaration's button on the page it was last
    // made on.
    void SetPressed(int pressed);

protected:
    CObString* m_pName = nullptr;
};
