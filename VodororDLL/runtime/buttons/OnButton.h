#pragma once
// The clickable region of a page.  An active object on the page's screen
// shows the button; the picture it shows follows the button's state (hidden,
// disabled, normal, pressed with the left, right or both mouse buttons,
// hovered) and comes from one of three sets of seven state pictures.  The
// button is hit-tested against a mask picture or the object's picture, turns
// the page's mouse input into presses, clicks, double clicks, cancelled
// clicks, mouse-in and mouse-out events, and reports them to member
// functions of a page.  It can be dragged within limits, moving itself or a
// group's matrix (OnButtonDragging.cpp), and take OLE drops through drop
// functions of the page class.
//
// The page owns its buttons: it creates them, feeds them mouse input and
// deletes them.  OnButton.cpp holds construction, pictures, states and
// input; OnButtonDragging.cpp dragging and drops.
#include <map>

#include "Platform/mfc/String.h"
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class ActiveObject;
class CObString;
class DynaButton;
class DynaRadio;
class DynaSeq;
class FrameCtrl;
class Page;
class Picture;
class SimpString;
class TransformMatrix;
struct IDataObject;

class OnButton {
public:
    // The numbers are an interface: page components set states by number.
    enum State : int32_t {
        Hidden = 0,
        Disabled = 1,
        DisabledOut = 2,
        Suspended = 3,
        Inactive = 4,
        Active = 5,
        ActiveOut = 6,
        RActive = 7,
        RActiveOut = 8,
        RLActive = 9,
        RLActiveOut = 10,
        Focus = 11,
        Mask = 12,
        DisabledIn = 13,
    };
    enum StateSet : int32_t { Normal = 0, Pressed = 1, Grayed = 2 };

    // The position CheckIn and CheckOut take as nowhere (in both coordinates).
    static constexpr int kNoMouse = static_cast<int>(0x80000000u);

    // A page callback; it gets the button's callback data.
    using PageCallback = void (Page::*)(void*);
    using KillCallbackFn = void (*)(void* data, OnButton* button);

    // One state picture: a picture or a frame control.
    union PicOrFctl {
        Picture* picture;
        FrameCtrl* frames;
    };
    // Seven entries: disabled, inactive, active, right-active,
    // right-left-active, focus, mask; a flag per entry marks a frame control.
    struct StateSetPictures {
        enum Entry { kDisabled = 0, kInactive, kActive, kRActive, kRLActive, kFocus, kMask, kEntries };
        PicOrFctl m_Entries[kEntries] = {};
        bool m_bIsFrames[kEntries] = {};
        bool Present(int entry) const { return m_Entries[entry].picture != nullptr; }
    };

    // How the button is dragged: the matrix the drag moves (null: the button
    // moves itself), the limits of the drag value, where the drag began and
    // the margin that keeps the button on screen (kNoScreenLimit: none).
    struct DragData {
        static constexpr int kNoScreenLimit = static_cast<int>(0x80000000u);
        DragData(TransformMatrix* matrix, short minX, short minY, short maxX, short maxY, int margin);
        TransformMatrix* m_pMatrix;
        short m_nMinX;
        short m_nMinY;
        short m_nMaxX;
        short m_nMaxY;
        int m_nStartX = 0;
        int m_nStartY = 0;
        int m_nOffsetX = 0;
        int m_nOffsetY = 0;
        int m_nScreenMargin;
    };

    // The drop functions of the page class: the check function and its
    // parameter, then the drop function and its parameter.
    using DropFunction = WORD (Page::*)(int, const char* parameter, IDataObject* data, DWORD keyState, POINTL point,
                                        DWORD* effect);
    struct OLEDragAndDropData {
        // Looks both names up in the page's class and its base classes; an
        // unknown name gives a null function and a trace line.
        OLEDragAndDropData(CObString* checkFunc, SimpString* checkParm, CObString* doFunc, SimpString* doParm,
                           Page* page);
        DropFunction m_pfnCheck = nullptr;
        SimpString* m_pCheckParm = nullptr;
        DropFunction m_pfnDo = nullptr;
        SimpString* m_pDoParm = nullptr;
    };

    // The eleven callbacks come in the order Down, RDown, Click, RClick,
    // DoubleClick, DoubleRClick, CancelClick, CancelRClick, Into, Outof,
    // CancelDrag.  A null name keeps the picture beside it; a name replaces
    // it ("" for none).
    OnButton(Page* page, int x, int y, short zOrder, ActiveObject* object, const char* disabledName, Picture* disabled,
             const char* inactiveName, Picture* inactive, const char* activeName, Picture* active,
             const char* rActiveName, Picture* rActive, const char* rlActiveName, Picture* rlActive,
             const char* focusName, Picture* focus, const char* maskName, Picture* mask, void* callbackData,
             PageCallback down, PageCallback rDown, PageCallback click, PageCallback rClick, PageCallback doubleClick,
             PageCallback doubleRClick, PageCallback cancelClick, PageCallback cancelRClick, PageCallback into,
             PageCallback outof, PageCallback cancelDrag, bool keepCursor);
    virtual ~OnButton();
    OnButton(const OnButton&) = delete;
    OnButton& operator=(const OnButton&) = delete;

    // ---- Virtual operations, in slot order ---------------------------------

    virtual int IsAt(int x, int y);
    virtual int IsAtAndEnabled(int x, int y);
    virtual CRect2 GetLastDisplayRect();
    virtual void MoveTo(int x, int y);
    virtual void GetXY(int* x, int* y);
    virtual void Down();
    virtual void RDown();
    virtual void Click();
    virtual void RClick();
    virtual void DoubleClick();
    virtual void DoubleRClick();
    virtual void CancelClick();
    virtual void CancelRClick();
    virtual void CallIntoFunc();
    virtual void CallOutofFunc();
    virtual void DownOrDoubleClick();
    virtual void RDownOrDoubleRClick();
    virtual bool CancelDrag();
    // Releases; `inside` tells whether the mouse is over the button.  The
    // second flag is for derived buttons.
    virtual void SetInactive(bool inside, bool);
    virtual void SetRInactive(bool inside, bool);
    virtual void SetActive();
    virtual void SetRActive();
    virtual void SetIgnorePageFocusOnClick(bool ignore) { m_bIgnorePageFocusOnClick = ignore; }
    virtual bool GetIgnorePageFocusOnClick() { return m_bIgnorePageFocusOnClick; }
    virtual DynaSeq* GetBeginDragSeq();
    virtual DynaSeq* GetRBeginDragSeq();
    virtual bool IsDragging();
    virtual bool IsRDragging();
    virtual void BeginDrag();
    virtual void BeginRDrag();
    virtual bool DoesBeginDrag();
    virtual bool DoesBeginRDrag();
    virtual bool CheckOut(int x, int y);
    virtual bool CheckIn(int x, int y);
    virtual int ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
    virtual int ExecCheckDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
    virtual void ExecLeaveDragDropFunc() {}
    virtual void ShowButtonCursor();
    virtual void ShowDefaultCursor() {}
    virtual void PoschangeCallback(int, int) {}
    virtual bool IsChildPage() { return false; }
    virtual bool IsWinChildPage() { return false; }

    // ---- Construction and wiring --------------------------------------------

    void SetButtonCallbacks(PageCallback down, PageCallback rDown, PageCallback click, PageCallback rClick,
                            PageCallback doubleClick, PageCallback doubleRClick, PageCallback cancelClick,
                            PageCallback cancelRClick, PageCallback into, PageCallback outof, PageCallback cancelDrag);
    void SetBeginDragFunc(PageCallback callback) { m_pfnBeginDrag = callback; }
    void SetBeginRDragFunc(PageCallback callback) { m_pfnBeginRDrag = callback; }
    // Null means the owner page.
    void SetCallbackPage(Page* page) { m_pCallbackPage = page != nullptr ? page : m_pPage; }
    void ClearCallbackPage(Page* page) {
        if (page == m_pCallbackPage) m_pCallbackPage = m_pPage;
    }
    // Kill callbacks run, newest first, as the button is destroyed.
    void SetKillCallback(KillCallbackFn fn, void* data);
    void ClearKillCallback(KillCallbackFn fn, void* data);
    void ClearAllKillCallbacks();
    void SetDynaRadio(DynaRadio* radio) { m_pDynaRadio = radio; }
    void SetDynaButton(DynaButton* button) { m_pDynaButton = button; }
    DynaRadio* GetDynaRadio() const { return m_pDynaRadio; }
    DynaButton* GetDynaButton() const { return m_pDynaButton; }
    // The declaration is going while the button lives: the button and its
    // page no longer reach it (its declaration, the page callbacks that
    // carry it, its click keys on the page).
    void ForgetDeclaration(DynaButton* declaration);
    // Detaches the button from its page (running its declaration's kill
    // sequence) and returns the former owner page.
    Page* ClearPagePtr();
    // The owner page; null once detached.
    Page* GetPage() const { return m_pPage; }
    // ClearPagePtr, then deletes the button.
    void Kill();
    CString GetKeyClick();
    CString GetKeyRClick();
    using PageMapIterator = std::map<CString, OnButton*>::iterator;
    void SetMapIteratorInPage(PageMapIterator it) {
        m_itPageMap = it;
        m_bPageMapValid = true;
    }
    void ClearMapIteratorInPage() { m_bPageMapValid = false; }
    PageMapIterator GetMapIteratorInPage() const { return m_itPageMap; }
    bool GetMapIteratorInPageValid() const { return m_bPageMapValid; }
    // Asks the owner page to count the button as visible this cycle.
    void SetIsVisible(bool visible = true);

    // ---- Pictures and state --------------------------------------------------

    void SetPictures(StateSet set, Picture* disabled, Picture* inactive, Picture* active, Picture* rActive,
                     Picture* rlActive, Picture* focus, Picture* mask);
    void SetPictures(StateSet set, Page* page, const char* disabledName, const char* inactiveName,
                     const char* activeName, const char* rActiveName, const char* rlActiveName, const char* focusName,
                     const char* maskName);
    Picture* GetPicture(StateSet set, State state);
    void SetPicture(StateSet set, State state, Picture* picture);
    void SetPicture(StateSet set, State state, Page* page, const char* name);
    // A state number 0 to 13; nothing leaves state 12 (Mask).
    void SetState(int state);
    State GetState() const { return m_eState; }
    StateSet GetStateSet() const { return m_eStateSet; }
    void SetStateSet(StateSet set);
    void SetPressed(int pressed);
    bool IsHidden() const { return m_eState == Hidden; }
    bool IsActive() const { return m_eState == Active || m_eState == RLActive; }
    bool IsRActive() const { return m_eState == RActive || m_eState == RLActive; }
    int GetZOrder() const { return m_nZOrder; }
    void ChangeZOrder(short z);
    void ChangeZOrderWithoutSort(short z);
    ActiveObject* GetCurrentActObj() const { return m_pActObj; }
    ActiveObject* GetActObj() const { return m_pActObj; }

    // ---- Dragging and drops (OnButtonDragging.cpp) ---------------------------

    void SetDragData(DragData* data);
    void SetRDragData(DragData* data);
    DragData* GetDragData() const { return m_pDragData; }
    DragData* GetRDragData() const { return m_pRDragData; }
    bool HasDragGroup() const { return m_pDragData != nullptr; }
    bool HasRDragGroup() const { return m_pRDragData != nullptr; }
    // (minX, minY, maxX, maxY) on both paths.
    void SetDragMinMax(int minX, int minY, int maxX, int maxY);
    void SetRDragMinMax(int minX, int minY, int maxX, int maxY);
    void CopyDragDataFrom(OnButton* other);
    void SetOLEDragAndDropData(OLEDragAndDropData* data);

    // Child pages: the member pages call on their child-page button (child
    // screens family).  The child page has ended; a plain button has none.
    virtual void ForgetChildPage() {}

protected:
    // Picks the state's picture and gives it to the object (creating the
    // object first when the button has none).
    void Refresh();
    // Whether the owner page's previous press of that mouse button was on
    // this button, at the page's mouse position now, within the
    // double-click time.
    bool IsSecondPress(bool right);
    // Calls a page callback on the callback page.
    void Call(PageCallback callback);
    // The set shown: the selected one when it exists, else the normal set.
    StateSetPictures* ShownSet();
    // The first present entry of the state's chain; -1 for none.
    static int ChainEntry(const StateSetPictures& set, State state);
    // A drag start or step with that side's data.
    void StartDrag(DragData* data);
    void DragStep(DragData* data, bool right);
    // The left (right) mouse button went up: the drag's last step and the
    // state after the release.
    void Release(bool right, bool inside);
    // The left (right) mouse button went down: the drag's start or step and
    // the state after the press.
    void Press(bool right);
    // The point the drag value moves: the matrix's image of (0, 0), or the
    // button's own position.
    CPoint32 DragOrigin(const DragData* data) const;
    // Calls the drop function or the component for a drag over or a drop.
    int ExecDropFunc(bool drop, IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
    void AttachObject();
    static void staticObjectKilled(void* data, ActiveObject* dying, bool, std::map<CString, ActiveObject*>::iterator);
    static void staticPoschange(void* data, int x, int y);

    struct KillEntry {
        KillCallbackFn fn;
        void* data;
        KillEntry* next;
    };

    Page* m_pPage = nullptr;
    Page* m_pCallbackPage = nullptr;
    ActiveObject* m_pActObj = nullptr;
    int m_nX = 0;
    int m_nY = 0;
    State m_eState = Inactive;
    StateSet m_eStateSet = Normal;
    StateSetPictures m_Pictures;
    StateSetPictures* m_pPressedSet = nullptr;
    StateSetPictures* m_pGrayedSet = nullptr;
    DragData* m_pDragData = nullptr;
    DragData* m_pRDragData = nullptr;
    Page* m_pTopPage = nullptr;
    KillEntry* m_pKillCallbacks = nullptr;
    PageCallback m_pfnDown = nullptr;
    PageCallback m_pfnRDown = nullptr;
    PageCallback m_pfnClick = nullptr;
    PageCallback m_pfnRClick = nullptr;
    PageCallback m_pfnDoubleClick = nullptr;
    PageCallback m_pfnDoubleRClick = nullptr;
    PageCallback m_pfnCancelClick = nullptr;
    PageCallback m_pfnCancelRClick = nullptr;
    PageCallback m_pfnInto = nullptr;
    PageCallback m_pfnOutof = nullptr;
    PageCallback m_pfnBeginDrag = nullptr;
    PageCallback m_pfnBeginRDrag = nullptr;
    PageCallback m_pfnCancelDrag = nullptr;
    void* m_pCallbackData = nullptr;
    void* m_pShown = nullptr;  // the picture or frame control shown
    short m_nZOrder = 0;
    bool m_bKeepCursor = false;
    bool m_bIgnorePageFocusOnClick = false;
    DynaRadio* m_pDynaRadio = nullptr;
    DynaButton* m_pDynaButton = nullptr;
    OLEDragAndDropData* m_pOLEDragAndDropData = nullptr;
    PageMapIterator m_itPageMap{};
    bool m_bPageMapValid = false;
    // The screen draws the button once a cycle, but the page may take
    // several drag steps in one: the margin compares the button's last
    // display rectangle with the drag origin it was drawn at, not the one
    // the last step set.
    CRect2 m_DragRect{};
    CPoint32 m_DragRectOrigin{};
    CPoint32 m_DragOriginSet{};
};
