#pragma once
// Button declarations of page scripts.  A declaration is inert data: the
// names of the button's state pictures, its keys, drag settings, repeat
// timing and up to fifteen command sequences.  Activate turns it into a
// runtime button (OnButton) on a running page and links the two, so that
// the runtime button fetches its sequences, keys, cursor and drag groups
// from the declaration.
//
// DynaButton is abstract; DynaButton_Scripted is a button declared in a
// page script (it owns what it holds and is archived with its page
// script); DynaButton_Cloned borrows every setting of another declaration
// under a new name and rewrites the names it renders (search text to
// replacement text).
//
// Archive form of DynaButton_Scripted (version word 29, once per archive,
// accepted 13..29): a record of version N holds, newest group first,
//   29 cancel-drag sequence        28 layout information
//   27 step x, y (words)           26 relative object name
//   25 drag visibilities (longs)
//   24 restrictions: count (long), per restriction the right flag (byte),
//      the modifier set, the angle count and the angles (longs); then the
//      two down-ignore flags (bytes)
//   23 down repeat delays, left then right (words)
//   22 right drag group, right drag rectangle (words), right-active and
//      right-left-active names, right click key, the right begin-drag,
//      click, cancel-click, double-click and down sequences, the pressed
//      and grayed name sets
//   21 check and do drag-drop functions (names), each with its parameter
//   20 init, kill sequence         19 click key
//   18 cancel-click sequence       17 down sequence
//   16 drag rectangle (words), drag group
//   15 group                       14 cursor name
//   13 double-click and begin-drag sequences, z-order (word), focus name,
//      keep-cursor (word), disabled name, the declaration's name (a name),
//      position x, y (longs), mask, inactive and active names, click, in
//      and out sequences
// Strings are script-string objects, sequences and name sets objects (null
// allowed); names are name strings (pooled in a compact archive).
#include <list>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "Sources/WyString.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"

class DynaNameSet;
class DynaSeq;
class OnButton;
class Page;
class SimpString;

class DynaButton : public DObject, public DynaCloneHandler {
    DECLARE_SERIAL(DynaButton)
public:
    // One drag restriction: the directions (degrees, 0 right, 90 down,
    // ascending in 0..359) a drag of that mouse button snaps to while
    // exactly that modifier set (1 Shift, 2 Ctrl, 4 Alt) is held.
    class Restrict {
    public:
        Restrict(bool right, LONG modifiers, std::list<LONG>* angles)
            : m_bRight(right), m_lModifiers(modifiers), m_pAngles(angles) {}
        ~Restrict() { delete m_pAngles; }
        Restrict(const Restrict&) = delete;
        Restrict& operator=(const Restrict&) = delete;

        bool m_bRight;
        LONG m_lModifiers;
        std::list<LONG>* m_pAngles;  // owned, never null
    };
    using RestrictList = std::list<Restrict*>;

    // The value of a drag visibility that is not set.
    static constexpr LONG kNoVisibility = static_cast<LONG>(0x80000000u);

    ~DynaButton() override;
    DynaButton(const DynaButton&) = delete;
    DynaButton& operator=(const DynaButton&) = delete;

    // The declaration's name ("" for none).
    virtual const char* GetName() const = 0;
    // Presses (non-zero) or releases the runtime button of the last
    // activation, while it lives.
    virtual void SetPressed(int pressed);
    virtual void SetPosition(LONG x, LONG y);

    DynaButton* GetDynaButton() override { return this; }
    // The handler the declaration's sequences and names render with.
    DynaCloneHandler* GetCloneHandler() { return this; }

    // Makes the declared button on the page (Page::AddButton) and links it
    // to the declaration; runs the init sequence.  Answers the button, or
    // null when the init sequence removed it again.
    OnButton* Activate(Page* page);
    // Snaps the drag offset (dx, dy) of the left or right mouse button to
    // the directions allowed for the modifier keys held.
    void RestrictDrag(bool right, int& dx, int& dy);
    // The runtime button of the last activation while it lives, else null.
    OnButton* GetOnButton() const { return m_pOnButton; }

    // Names rendered for the page through this declaration ("" unset).
    CString GetDynaCursorName(Page* page);
    CString GetDragGroupName(Page* page);
    CString GetRDragGroupName(Page* page);
    CString GetClickKey(Page* page);
    CString GetRClickKey(Page* page);

    bool GetDownIgnore() const { return m_bDownIgnore; }
    bool GetRDownIgnore() const { return m_bRDownIgnore; }
    short GetDragMinX() const { return m_nDragMinX; }
    short GetDragMinY() const { return m_nDragMinY; }
    short GetDragMaxX() const { return m_nDragMaxX; }
    short GetDragMaxY() const { return m_nDragMaxY; }
    short GetRDragMinX() const { return m_nRDragMinX; }
    short GetRDragMinY() const { return m_nRDragMinY; }
    short GetRDragMaxX() const { return m_nRDragMaxX; }
    short GetRDragMaxY() const { return m_nRDragMaxY; }
    short GetStepX() const { return m_nStepX; }
    short GetStepY() const { return m_nStepY; }
    short GetDownInitialDelay() const { return m_nDownInitialDelay; }
    short GetDownDelay() const { return m_nDownDelay; }
    short GetRDownInitialDelay() const { return m_nRDownInitialDelay; }
    short GetRDownDelay() const { return m_nRDownDelay; }
    LONG GetPositionX() const { return m_lPosX; }
    LONG GetPositionY() const { return m_lPosY; }
    LONG GetDragVisibility(bool right) const { return right ? m_lRDragVisibility : m_lDragVisibility; }
    const RestrictList* GetRestricts() const { return m_pRestricts; }

    DynaSeq* GetDownSeq() const { return m_pDownSeq; }
    DynaSeq* GetRDownSeq() const { return m_pRDownSeq; }
    DynaSeq* GetClickSeq() const { return m_pClickSeq; }
    DynaSeq* GetRClickSeq() const { return m_pRClickSeq; }
    DynaSeq* GetCancelClickSeq() const { return m_pCancelClickSeq; }
    DynaSeq* GetCancelRClickSeq() const { return m_pCancelRClickSeq; }
    DynaSeq* GetDoubleClickSeq() const { return m_pDoubleClickSeq; }
    DynaSeq* GetRDoubleClickSeq() const { return m_pRDoubleClickSeq; }
    DynaSeq* GetInSeq() const { return m_pInSeq; }
    DynaSeq* GetOutSeq() const { return m_pOutSeq; }
    DynaSeq* GetBeginDragSeq() const { return m_pBeginDragSeq; }
    DynaSeq* GetRBeginDragSeq() const { return m_pRBeginDragSeq; }
    DynaSeq* GetCancelDragSeq() const { return m_pCancelDragSeq; }
    DynaSeq* GetInitSeq() const { return m_pInitSeq; }
    DynaSeq* GetKillSeq() const { return m_pKillSeq; }

    SimpString* GetLayoutInfo() const { return m_pLayoutInfo; }
    CObString* GetCheckDragDropFunc() const { return m_pCheckDragDropFunc; }
    SimpString* GetCheckDragDropFuncParm() const { return m_pCheckDragDropParm; }
    CObString* GetDoDragDropFunc() const { return m_pDoDragDropFunc; }
    SimpString* GetDoDragDropFuncParm() const { return m_pDoDragDropParm; }

    // The drag rectangles (minimum x, minimum y, maximum x, maximum y).
    void SetDragable(short minX, short minY, short maxX, short maxY);
    void SetRDragable(short minX, short minY, short maxX, short maxY);

protected:
    DynaButton() = default;
    // Takes every setting of the source, pointers shared (a clone).
    void CopySettings(const DynaButton& source);
    // Unlinks every runtime button it made that still lives: neither the
    // buttons nor their pages reach the declaration any more.
    void ForgetOnButtons();
    static void staticOnButtonKilled(void* data, OnButton* button);

    bool m_bDownIgnore = false;
    bool m_bRDownIgnore = false;
    LONG m_lPosX = 0;
    LONG m_lPosY = 0;
    short m_nDragMinX = 0, m_nDragMinY = 0, m_nDragMaxX = 0, m_nDragMaxY = 0;
    short m_nRDragMinX = 0, m_nRDragMinY = 0, m_nRDragMaxX = 0, m_nRDragMaxY = 0;
    short m_nStepX = 0, m_nStepY = 0;
    short m_nDownInitialDelay = 0, m_nDownDelay = 0;
    short m_nRDownInitialDelay = 0, m_nRDownDelay = 0;
    short m_nKeepCursor = 0;
    short m_nZOrder = 0;
    LONG m_lDragVisibility = kNoVisibility;
    LONG m_lRDragVisibility = kNoVisibility;

    DynaSeq* m_pDownSeq = nullptr;
    DynaSeq* m_pRDownSeq = nullptr;
    DynaSeq* m_pClickSeq = nullptr;
    DynaSeq* m_pRClickSeq = nullptr;
    DynaSeq* m_pCancelClickSeq = nullptr;
    DynaSeq* m_pCancelRClickSeq = nullptr;
    DynaSeq* m_pDoubleClickSeq = nullptr;
    DynaSeq* m_pRDoubleClickSeq = nullptr;
    DynaSeq* m_pInSeq = nullptr;
    DynaSeq* m_pOutSeq = nullptr;
    DynaSeq* m_pBeginDragSeq = nullptr;
    DynaSeq* m_pRBeginDragSeq = nullptr;
    DynaSeq* m_pCancelDragSeq = nullptr;
    DynaSeq* m_pInitSeq = nullptr;
    DynaSeq* m_pKillSeq = nullptr;

    RestrictList* m_pRestricts = nullptr;

    SimpString* m_pDisabledName = nullptr;
    SimpString* m_pInactiveName = nullptr;
    SimpString* m_pActiveName = nullptr;
    SimpString* m_pRActiveName = nullptr;
    SimpString* m_pRLActiveName = nullptr;
    SimpString* m_pFocusName = nullptr;
    SimpString* m_pMaskName = nullptr;
    SimpString* m_pGroupName = nullptr;
    SimpString* m_pDragGroupName = nullptr;
    SimpString* m_pRDragGroupName = nullptr;

    DynaNameSet* m_pPressedNameSet = nullptr;
    DynaNameSet* m_pGrayedNameSet = nullptr;

    // Not owned, not archived; cleared when that button is destroyed.
    OnButton* m_pOnButton = nullptr;
    // Every runtime button Activate made that still lives, the last one
    // included; each tells the declaration when it is destroyed.
    std::vector<OnButton*> m_LiveButtons;

    SimpString* m_pClickKey = nullptr;
    SimpString* m_pRClickKey = nullptr;
    SimpString* m_pRelativeName = nullptr;
    SimpString* m_pCursorName = nullptr;
    SimpString* m_pLayoutInfo = nullptr;

    CObString* m_pCheckDragDropFunc = nullptr;
    SimpString* m_pCheckDragDropParm = nullptr;
    CObString* m_pDoDragDropFunc = nullptr;
    SimpString* m_pDoDragDropParm = nullptr;
};

class DynaButton_Scripted : public DynaButton {
    DECLARE_SERIAL(DynaButton_Scripted)
public:
    // All numbers 0, all pointers null, both drag visibilities unset.
    explicit DynaButton_Scripted(const char* name = nullptr);
    ~DynaButton_Scripted() override;

    const char* GetName() const override;
    // 1 when the name is exactly that text (case matters), else 0.
    int IsNamed(const char* name) const;

    CString GetGroupName(Page* page);
    CString GetRelativeName(Page* page);
    CString GetMaskName(Page* page);
    CString GetInactiveName(Page* page);
    CString GetActiveName(Page* page);
    CString GetRActiveName(Page* page);
    CString GetRLActiveName(Page* page);
    CString GetFocusName(Page* page);
    CString GetDisabledName(Page* page);
    short GetZOrder() const { return m_nZOrder; }
    DynaNameSet* GetPressedNameSet() const { return m_pPressedNameSet; }
    DynaNameSet* GetGrayedNameSet() const { return m_pGrayedNameSet; }

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaButton_Scripted;

    // Names: the declaration takes the string and deletes the one it held
    // (unless the project owns it).
    void SetMaskName(SimpString* name);
    void SetInactName(SimpString* name);
    void SetActName(SimpString* name);
    void SetRActName(SimpString* name);
    void SetRLActName(SimpString* name);
    void SetFocusName(SimpString* name);
    void SetDisabName(SimpString* name);
    void SetCursorName(SimpString* name);
    void SetGroupName(SimpString* name);
    void SetDragGroupName(SimpString* name);
    void SetRDragGroupName(SimpString* name);
    void SetRelativeName(SimpString* name);
    void SetLayoutInfo(SimpString* info);
    void SetClickKey(const char* key);
    void SetRClickKey(const char* key);
    void SetCheckDragDropFunc(const char* function, SimpString* parameter);
    void SetDoDragDropFunc(const char* function, SimpString* parameter);

    // Sequences: the declaration takes the sequence and deletes the one it
    // held.
    void SetClickSeq(DynaSeq* sequence);
    void SetRClickSeq(DynaSeq* sequence);
    void SetCancelClickSeq(DynaSeq* sequence);
    void SetCancelRClickSeq(DynaSeq* sequence);
    void SetDoubleClickSeq(DynaSeq* sequence);
    void SetRDoubleClickSeq(DynaSeq* sequence);
    void SetInSeq(DynaSeq* sequence);
    void SetOutSeq(DynaSeq* sequence);
    void SetDownSeq(DynaSeq* sequence);
    void SetRDownSeq(DynaSeq* sequence);
    void SetBeginDragSeq(DynaSeq* sequence);
    void SetRBeginDragSeq(DynaSeq* sequence);
    void SetCancelDragSeq(DynaSeq* sequence);
    void SetInitSeq(DynaSeq* sequence);
    void SetKillSeq(DynaSeq* sequence);

    void SetPressedNameSet(DynaNameSet* set);
    void SetGrayedNameSet(DynaNameSet* set);

    void SetDownRepeat(short initialDelay, short delay);
    void SetRDownRepeat(short initialDelay, short delay);
    void SetStep(short x, short y);
    void SetZOrder(short z);
    void SetKeepCursor(int keep);
    void SetDownIgnore(bool ignore);
    void SetRDownIgnore(bool ignore);
    // The right button's visibility when `right`, else the left one's.
    void SetDragVisibility(bool right, int value);
    // Appends a restriction, which takes the angle list over.
    void AddRestrict(bool right, LONG modifiers, std::list<LONG>* angles);

    // The declaration as page-script text.
    CString DumpSource();
    void Store(CArchive& ar);

private:
    void KillRestricts();

    CObString* m_pName = nullptr;
};

// Every setting of another declaration under a new name; the names it
// renders have the search text replaced.  The source must outlive it.  It
// has no archive form.
class DynaButton_Cloned : public DynaButton {
public:
    DynaButton_Cloned(WyString name, DynaButton* source, WyString search, WyString replace);
    ~DynaButton_Cloned() override;

    const char* GetName() const override { return m_strName; }
    CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(DynaButton); }
    // Every occurrence of the search text replaced, left to right (an empty
    // search text changes nothing).
    CString StringReplace(CString text) override;

private:
    WyString m_strName;
    DynaButton* m_pSource;
    WyString m_strSearch;
    WyString m_strReplace;
};
