#pragma once
// One running page of a project: the object a compiled page script comes
// alive in.  It owns the page's drawing screen, the button that stands for it
// on its mother page, its objects, texts, edit fields, buttons, menus,
// timers, callbacks, sounds and page component, and it receives its window's
// messages.  Pages form trees: a child page is shown inside its mother's
// screen or window; the top of the chain is the top page.  Page classes
// derive from Page, override its virtual operations and are found by class
// name in the page-class registry (PageClassRegistry.h).
//
// The definitions are split by service: PageLife.cpp (construction, creation
// by name, destruction, values), PageInit.cpp (initialisation and sizing),
// EngineWindow.cpp (the window and its dispatchers), PageRun.cpp (the turn
// and run loop), PageFront.cpp (the calls forwarded to the navigation,
// timer, callback, sound, cursor, edit-field, input, keyboard and button
// services), PageContent.cpp (the content service, and the formatted-text
// settings), PageComponentsAuthoring.cpp (script text compiled at run time)
// and PageLock.cpp (the page lock and the thread count).
//
// The page's own data, its place among pages, its screen and its window are
// fields of Page.  The state of each service is a member of its own, one
// file per concern: m_input (PageInput.h: the mouse-input service: mouse,
// presses, buttons under the mouse, input focus), m_keys (PageKeys.h: the
// keyboard service: key routing, click keys), m_buttons (PageButtons.h: the
// button service: button map and names, retiring, disable-all levels),
// m_timers (PageTimers.h: the timer and callback service), m_sounds
// (PageSounds.h: the sound service), m_cursor (PageCursors.h: the cursor
// service), m_navigation (PageNavigation.h: the navigation service:
// queued moves, leaving, deactivation, child pages), m_edits (PageEdits.h: the edit-field
// service), m_menus
// (PageMenuState.h), m_components (PageComponents.h: the component
// service: runnables, page-class functions, child pages by name),
// m_dragDrop (PageDragDrop.h: the COM identity and OLE drag and drop; the
// drop target and source are in PageDropObjects.h), m_content
// (PageContent.h: the content service: objects, texts, text values,
// matrices, owned pictures) and m_script (PageScriptBindings.h: the
// script-binding service: values, node callbacks, single step).
//
// Threads: a page is built, run and destroyed on the page thread, under the
// page lock during a turn (Lock); CallBackSerializerTriggered and the end
// of a once-played sound may come from other threads.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/com/Unknown.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/MapStringToPtr.h"
#include "Platform/mfc/String.h"
#include "Platform/ui/Window.h"
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "VodororDLL/runtime/pages/PageButtons.h"
#include "VodororDLL/runtime/pages/PageComponents.h"
#include "VodororDLL/runtime/pages/PageContent.h"
#include "VodororDLL/runtime/pages/PageCursors.h"
#include "VodororDLL/runtime/pages/PageDragDrop.h"
#include "VodororDLL/runtime/pages/PageEdits.h"
#include "VodororDLL/runtime/pages/PageInput.h"
#include "VodororDLL/runtime/pages/PageKeys.h"
#include "VodororDLL/runtime/pages/PageMenuState.h"
#include "VodororDLL/runtime/pages/PageNavigation.h"
#include "VodororDLL/runtime/pages/PageScriptBindings.h"
#include "VodororDLL/runtime/pages/PageSounds.h"
#include "VodororDLL/runtime/pages/PageTimers.h"

class ActiveMenu;
class ActiveObject;
class CallBackSerializer;
class COAnimPage;
class CPageDropSource;
class CPageDropTarget;
class CommonObjectEventManager;
class COEvent;
class DynaButton;
class DynaCom;
class DynaCursor;
class DynaEditBase;
class DynaFormattedText;
class DynaText;
class Font;
class TextField;
class DynaPage;
class DynaSeq;
class EventCallBackSerializer;
class FormattedTextApplication;
class FormattedTextPicture;
class IPath;
class LiveScreen;
class LocString;
class MouseIPath;
class OnButton;
class Picture;
class PageCommonObjectCollection;
class Project;
class SoundServer;
class TextEdit;
class TextObject;
class TiledPicture;
class TransMatChangedCallBackSerializer;
class TransformMatrix;
class Value;
struct IAnimComPage;
struct IAnimRunnable;
struct IDataObject;
struct PageListNode;
namespace TextObjectNS {
enum Alignment : int;
}  // namespace TextObjectNS

class Page : public DWndClient, public IUnknown {
    // The services that act across pages reach the page's other state
    // groups (the top page's focus and saved levels, the text values).
    template <class>
    friend class PageNavigation;
    friend class PageInput;
    friend class PageKeys;
    template <class>
    friend class PageButtons;
    // The content service binds the page's kill and matrix callbacks.
    friend class PageContent;

public:
    // Thrown from a page turn: the kill flag (0 when the page window was
    // destroyed) and a return code.
    struct Exception {
        int kind;
        int code;
    };

    // A queued navigation request.
    struct NavigateRequest {
        enum RequestType : int32_t { kGoto = 0, kGosub = 1, kReturn = 2, kAbort = 3, kNothing = 4, kKillPage = 5 };
        NavigateRequest(RequestType type, short code);
        NavigateRequest(RequestType type, const CString& page, const CString& param);
        NavigateRequest(RequestType type, const CString& page, const CString& param, int x, int y, short z,
                        TransformMatrix* matrix, Project* project);
        NavigateRequest(RequestType type, Page* page);

        RequestType m_Type;
        CString m_strPage;
        CString m_strParam;
        int m_nX = 0;
        int m_nY = 0;
        short m_nZ = 0;
        TransformMatrix* m_pMatrix = nullptr;
        Project* m_pProject = nullptr;
        int m_nCode = 0;
        Page* m_pPage = nullptr;
    };

    // A page timer: one allocation, owned by the page's timer list until it
    // fires or is cancelled.
    struct TimerCallback {
        DWORD m_dwRemaining = 0;
        DWORD m_dwUnused = 0;
        void (Page::*m_pCallback)(DWORD) = nullptr;
        void (Page::*m_pCancelCallback)(DWORD) = nullptr;
        void (*m_pDirectCallback)(DWORD) = nullptr;
        void (*m_pDirectCancelCallback)(DWORD) = nullptr;
        DWORD m_dwData = 0;
        // Calls the cancel callbacks with the data, then frees the timer.
        void Kill(Page* page);
    };

    // A node callback by name.
    struct NCB {
        void (*m_pCallback)(void* data, short value) = nullptr;
        void* m_pData = nullptr;
        void Kill() { delete this; }
    };

    // A sound started by AddSound: the wave, a heap copy of its name and the
    // playing handle.  Deleting it frees the name and the wave.  The sound
    // thread only marks its end (m_bEnded); the page's next timer check
    // takes the entry out of the page's sounds and deletes it.
    struct SoundCallbackData {
        SoundCallbackData(void* wave, const char* name, DWORD id);
        ~SoundCallbackData();
        SoundCallbackData(const SoundCallbackData&) = delete;
        SoundCallbackData& operator=(const SoundCallbackData&) = delete;
        void* m_pWave;
        char* m_pName;
        DWORD m_dwId;
        std::atomic<bool> m_bEnded{false};
        bool m_bLooped = false;
    };

    // ---- Construction and destruction (PageLife.cpp) -----------------------

    // Stores the arguments and builds the page's event manager, widget
    // collection, component and drop target; InitWithSubclass brings the page
    // to life.  A null window gives a page without window (nothing attached).
    Page(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* dynaPage,
         const char* param, Page** slot, Page* opener, TransformMatrix* placement, TransformMatrix* drag);
    ~Page() override;

    // Creates and starts a page of the named compiled page script: a page of
    // a library class when the script names one (Project::GetPageConstructor),
    // in a window of its own when the window-page table lists it.  The page
    // stores itself in *slot and clears it when it ends.  Null when the
    // script does not exist.
    static Page* CreatePage(AniWindow* window, Project* project, Page* mother, int x, int y, short z,
                            TransformMatrix* placement, TransformMatrix* drag, const char* name, const char* param,
                            Page** slot, Page* opener);
    // Allocates and constructs a plain page with the constructor's arguments;
    // the constructor function of the engine's class record "Page".
    static Page* CreatePage(AniWindow* window, Project* project, Page* mother, int x, int y, short z,
                            DynaPage* dynaPage, const char* param, Page** slot, Page* opener,
                            TransformMatrix* placement, TransformMatrix* drag);

    // The engine's own class record "Page".  Its constructor is the second
    // CreatePage.
    static PageListNode pagePage;

    // ---- Virtual operations, in slot order after DWndClient's ---------------

    DWndClient* PtrUmbastler() override { return this; }
    void FrameSizeChanged(int width, int height) override;
    // The class record of the page's class; a page class returns its own.
    virtual PageListNode* GetPageListNode();
    // DestroyWithSubClass, then deletes the page.
    virtual void Kill();
    // The object the page class's member functions are called on.
    virtual Page* PtrUmbastler2() { return this; }
    // Non-zero lets the system close command through; a page refuses (0).
    virtual int AnswerCloseRequest() { return 0; }
    virtual void Redraw();
    virtual void SetSize(int width, int height);
    virtual void FrameSizeChangedHookBeforeAnimationCycle() {}
    virtual void DuringRunLoop(DWORD time);
    virtual void DuringRunLoopHookBefore(DWORD time);
    virtual void DuringRunLoopHookAfter(DWORD time);
    virtual void InitWithSubclass();
    virtual void DestroyWithSubClass();
    virtual void LeavePage();
    virtual void BeforeRunLoopHook() {}
    virtual void PostInitHook() {}
    virtual void PostReinitHook() {}
    virtual void Deactivate(SoundServer* sounds);
    virtual void Reactivate(SoundServer* sounds, LiveScreen* previous);
    // Non-zero refuses a go-to or go-sub; a page accepts every move.
    virtual int GotoGosubFilter(const char* page, const char* param);
    virtual void Return(int code);
    virtual void Abort(int code);
    virtual void DynaKeyDown(UINT key, LPARAM lParam, bool& handled, int repeat);
    virtual FormattedTextApplication* GetFormattedTextApplication(DynaFormattedText* text);
    virtual void DisableAllButtons();
    virtual void EnableAllButtons();
    virtual LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam, bool& handled);
    virtual void NotifyChildPageRemoved(Page* child);
    virtual void NotifyDown();
    virtual DWORD DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
    virtual DWORD DragLeave();
    virtual int IsInDrag();
    virtual int GetDisplaySizeX(HWND window);
    virtual int GetDisplaySizeY(HWND window);
    virtual void PositionChanged(int, int) {}

    // ---- COM identity (PageFront.cpp: the drag-and-drop service) ------------

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // Count the page's references; they never delete the page.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ---- Page data (PageLife.cpp) -------------------------------------------

    Project* GetProject() const { return m_pProject; }
    DynaPage* GetDynaPage() const { return m_pDynaPage; }
    LiveScreen* GetScreen() const { return m_pScreen; }
    AniWindow* GetAniWindow() const { return m_pWindow; }
    // The mother page; null for a top page.
    Page* GetMotherPage() const { return m_pMotherPage; }
    // The top page of the chain (this page when it has no mother).
    Page* GetTopPage();
    OnButton* GetMyOnButton() const { return m_pMyOnButton; }
    short GetZOrder() const { return m_nZOrder; }
    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    const CString& GetParam() const { return m_strParam; }
    int GetInitState() const { return m_nInitState; }
    Page* GetReturnPage() const { return m_navigation.m_pReturnPage; }
    const std::list<Page*>& GetChildPages() const { return m_ChildPages; }
    // The slot that holds the page, cleared when it ends.
    void SetPageSlot(Page** slot) { m_ppPageSlot = slot; }
    Page** GetPageSlot() const { return m_ppPageSlot; }
    // The anchor "$LB".."$RT" by index (LB, CB, RB, LC, CC, RC, LT, CT, RT).
    TransformMatrix* GetAnchor(int index) const { return m_pAnchors[index]; }
    const std::list<TransformMatrix*>& GetTransformMatrices() const { return m_content.m_TransformMatrices; }

    // True when the page shows in a window of its own (its window is not the
    // top page's, and it is not a "SlideShowDescriptorPage"); fills the four
    // window margins by position: left, bottom, right, top as the
    // window-page table names them (each pointer may be null, 0 when false).
    bool IsWinWinPage(int* left, int* bottom, int* right, int* top);

    // The page's value of that name, evaluated for the page; 0 (with a trace
    // line) when the page has none.
    LONG GetValue(const char* name);
    // Enters a value under the name; an owned value replaces and deletes an
    // earlier owned one of that name.
    void SetValue(const char* name, Value* value, int owned);
    // The picture is removed from the project and deleted with the page.
    void DeletePicOnPageDestruct(Picture* picture);
    // Sets the function and datum called when a node sequence reaches a
    // callback node of that name; null and null clear them.
    void SetNodeCallback(const char* name, void (*callback)(void* data, short number), void* data);
    // Calls the node callback of that name, if it has a function.
    void NodeCallback(const char* name, short value);
    // Stores the single-step continuation (performed by PerformSingleStep).
    void SetSingleStepper(void (*stepper)(void*), void (*cancel)(void*), void* data);

    // The process-wide flag set while any page's destructor runs.
    static bool IsPageBeingDestructed() { return bPageIsBeingDestructedFlag; }

    // ---- Turn and run loop (PageRun.cpp, PageLock.cpp) ----------------------

    // One turn of the page's loop; the page's result.  May throw Exception.
    int Run();
    void ActualizeMousePosition();
    // Lowers the top page's wait of this turn to `ms`.
    void SetMaxWait(DWORD ms);
    void CheckTransformMatrices();
    void AnimationCycle(DWORD time);
    // Raises the page's flag that some serializer is triggered (any thread).
    void CallBackSerializerTriggered();
    // Enter and leave the page lock, which a page holds for the work of its
    // turn.  Recursive, like the critical section it stands for.
    static void Lock();
    static void Unlock();
    static bool GetIdleState();
    // Count the background threads working on pictures of running pages:
    // add 1 and answer the new count; subtract 1 when the count is above 0
    // and answer the count.
    static int IncrementActiveThreads();
    static int DecrementActiveThreads();

    // ---- Navigation (PageFront.cpp: service) --------------------------------

    void Goto(const char* page, const char* param);
    void Gosub(const char* page, const char* param);
    Page* ChildPage(const char* page, const char* param, int x, int y, short z, TransformMatrix* matrix,
                    Project* project);

    // ---- Timers, callbacks, sounds and cursors (PageFront.cpp: services) -

    TimerCallback* SetTimer(DWORD ms, void (Page::*callback)(DWORD), DWORD data, void (Page::*cancelCallback)(DWORD));
    TimerCallback* SetTimerDirect(DWORD ms, void (*callback)(DWORD), DWORD data, void (*cancelCallback)(DWORD));
    void CancelTimer(TimerCallback* timer);
    void SetTimerToKillOnClickCancel(TimerCallback* timer, DynaSeq* seq);
    void SetTimerToKillOnRClickCancel(TimerCallback* timer, DynaSeq* seq);
    void SetTimerToKillOnOutof(TimerCallback* timer, DynaSeq* seq);
    void SetTimerToKillOnInto(TimerCallback* timer, DynaSeq* seq);
    void DynaClickCancel(DynaButton* button);
    void DynaRClickCancel(DynaButton* button);
    // The turn's timer service: child pages first, then the ends of this
    // page's once-played sounds that the sound thread marked are applied,
    // the timers are counted down by the time since the last check, the
    // maximum wait is lowered to the nearest one, and at most one expired
    // timer fires.
    void CheckTimers(DWORD now);
    // The timer callback of page components: offers "TimerCallback" with the
    // data to the runnables.
    void COMTimerCallback(DWORD data);
    // Removes the serializer from the page's list and deletes it.
    void ClearCallback(CallBackSerializer* serializer);
    // Plays the named sound once in the group and calls done(data) in the
    // turn after it ended (cancelled(data) when the binding is cleared
    // first).
    CallBackSerializer* SetDirectSoundCallback(void (*done)(void*), void (*cancelled)(void*), CString soundName,
                                               int group, void* data);
    // Answers the trigger flag of a new event binding: whoever raises it
    // (and tells CallBackSerializerTriggered) makes the page call done(data)
    // in a later turn.
    std::atomic<int>* SetDirectEventCallback(void (*done)(void*), void (*cancelled)(void*), void* data);
    // Called by a dying active object; the page keeps no map of its
    // objects, so there is nothing to forget.
    void RemoveActiveObjectFromMap(ActiveObject* object);
    void AddSound(CString name, short group, int looped);
    void StopSound(CString name);
    void SoundCallback(const char*) {}
    void CreateDefaultCursor(const char* name, short hotX, short hotY, int mode);
    void SetButtonCursor(const char* name);
    void SetRButtonCursor(const char* name);
    void SetRLButtonCursor(const char* name);
    void SetFocusCursor(const char* name);
    void SetWaitingCursor(const char* name);
    void ShowDefaultCursor();
    void ShowButtonCursor();
    void ShowRButtonCursor();
    void ShowRLButtonCursor();
    void ShowFocusCursor();
    void ShowWaitingCursor();
    // The drawn cursor object (null: the window's cursor shows).
    ActiveObject* GetCursorObject() const { return m_cursor.m_pCursorObject; }
    const CString& GetCurrentCursor() const { return m_cursor.m_strCurrentCursor; }
    HICON SetWindowsCursor(HICON cursor);
    static HICON SetStaticWindowsCursor(HICON cursor);
    void SetCursor(const char* name);
    void SetCursor(DynaCursor* cursor);
    void SetDynaCursor(DynaCursor* cursor);
    DynaCursor* GetDynaCursor();
    void SetLastDynaCom(DynaCom* command) { m_script.m_pLastDynaCom = command; }
    DynaCom* GetLastDynaCom() const { return m_script.m_pLastDynaCom; }

    // ---- Components, drag and drop, scripts (PageFront.cpp: services) ------
    // Forwards to the component service (PageComponents.h: the calls, their
    // results and the text buffer) and the drag-and-drop service
    // (PageDragDrop.h).  The form of COMFunktionsAufruf for an int result is
    // the LONG one (LONG is int here); the int form has no result.

    int COMFunktionsAufruf(const char* function, const char* parameter, LONG* result);
    int COMFunktionsAufruf(const char* function, const char* parameter, char** result);
    int COMFunktionsAufruf(const char* function, const char* parameter, int noResult);
    void COMCallFunction(const char* function, const char* parameter, void* result, int size, int* status);
    int CallValueFunc(const char* function, const char* parameter);
    void COMAddAnimRunnable(const char* name, IAnimRunnable* runnable);
    void COMRemoveAnimRunnable(const char* name);
    // The component objects made for the page enter and leave the page's
    // list; those still in it when the page ends are told (PageGone).
    void AddComponentObject(COAnimPage* object);
    void RemoveComponentObject(COAnimPage* object);
    void COMDuringRunLoopBefore(DWORD time);
    void COMDuringRunLoopAfter(DWORD time);
    void COMEventKey(UINT key);
    int EnableDragAndDrop();
    DWORD DoDragDrop(IDataObject* data, DWORD okEffects, DWORD* effect);
    Page* FindChildPage(const char* name, Page* after);
    // Authoring build only.
    void ParseScript(const char* text, bool newPage);
    void ParseStrings(const char* text);
    void ParseSequences(const char* text);

    // ---- Input (PageFront.cpp: PageInput, PageKeys; PageScriptSequences.cpp) -

    // The mouse position in page coordinates (x from the left, y from the
    // bottom), as the turn sampled it or the last mouse message gave it.
    void GetMousePos(POINT* point) const;
    // The top page's page with the input focus, and moving it (null: to
    // none; 0xDEADBABE clears it without running focus sequences).
    Page* GetActivePage();
    void SetActivePage(Page* page);
    // Moves the input focus to the page (null: to none) without running
    // focus sequences or moving the edit field.
    void SetActivePageQuietly(Page* page);
    // The page's edit fields and, on the top page, the field with the
    // keyboard (the edit service of any page moves the keyboard through the
    // top page's).
    PageEditState& GetEditState() { return m_edits; }
    // On the top page: the field leaves every saved disable-all level.
    void ForgetSavedEdit(TextEdit* edit);
    // The mouse buttons: 1 when the page took the message, 0 when not;
    // lParam 0xCAFEBABE uses the stored position (a press passed on).
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonUp(WPARAM wParam, LPARAM lParam);
    void IncreaseNumberOfLDowns() { ++m_input.m_nNumberOfLDowns; }
    int GetNumberOfLDowns() const { return m_input.m_nNumberOfLDowns; }
    int GetNumberOfRDowns() const { return m_input.m_nNumberOfRDowns; }
    // The button that took the left (right) press, until release.
    OnButton* GetLPressedButton() const { return m_input.m_pLPressedButton; }
    OnButton* GetRPressedButton() const { return m_input.m_pRPressedButton; }
    // Enters the button into the buttons under the mouse; exclusive: checks
    // every other one out first.
    void SetButtonIsIn(OnButton* button, bool exclusive);
    std::vector<OnButton*>& GetButtonsUnderMouse() { return m_input.m_ButtonsUnderMouse; }
    // The button the mouse entered last (OnButton::CheckIn), forgotten by its
    // check-out and when it leaves the page; null for none.
    void SetButtonUnderMouse(OnButton* button) { m_input.m_pButtonUnderMouse = button; }
    void ForgetButtonUnderMouse(OnButton* button) {
        if (m_input.m_pButtonUnderMouse == button) m_input.m_pButtonUnderMouse = nullptr;
    }
    OnButton* GetButtonUnderMouse() const { return m_input.m_pButtonUnderMouse; }
    // The window's key, wheel and character messages, routed to the page
    // with the input focus; `handled` stays false for a key nobody took.
    void DynaKeyDown(UINT vk, LPARAM lParam, bool& handled);
    void DynaKeyUp(UINT vk, LPARAM lParam);
    void DynaChar(WPARAM ch, LPARAM lParam, bool& handled);
    void DynaMouseWheel(WPARAM wParam, LPARAM lParam, bool& handled);
    // Bind a one-character key to the button declaration's click (right
    // click), replacing an earlier binding of the key.
    void ActivateButtonClickKey(const char* key, DynaButton* button);
    void ActivateButtonRClickKey(const char* key, DynaButton* button);
    // The declaration is going: its click keys go with it, and the page
    // counts it as gone until a button is made from that address again.
    void ForgetButtonDeclaration(DynaButton* declaration);
    bool IsDeclarationGone(const DynaButton* declaration) const {
        return m_buttons.m_GoneDeclarations.count(declaration) != 0;
    }
    // Runs the click (right-click) sequence of the button bound to (char)vk.
    void ExecuteButtonKeyClick(UINT vk, LPARAM lParam, bool& handled);
    void ExecuteButtonKeyRClick(UINT vk, LPARAM lParam, bool& handled);
    // Calls and clears the single-step continuation, if one is set.
    void PerformSingleStep();
    // 0x404: lParam is the token of a waiting script sequence, handed on as
    // it is (DynaSeq::staticDelayedExecute; an unknown one does nothing).
    void OnEnable(WPARAM wParam, LPARAM lParam);
    // A script sequence waits until the page's window has processed the
    // messages queued so far: its token goes to the window as 0x404; one
    // that cannot be posted is given up, so that its sequence is freed.
    void DynaSeqWaitUntilSystemIsReady(LPARAM token);
    // A scripted button of the declaration, entered by name (PageButtons).
    OnButton* AddButton(DynaButton* declaration, const char* name, int x, int y, short zOrder, const char* disabledName,
                        const char* inactiveName, const char* activeName, const char* rActiveName,
                        const char* rlActiveName, const char* focusName, const char* maskName, bool keepCursor,
                        const char* matrixName, const char* dragGroup, const char* rDragGroup, short minX, short minY,
                        short maxX, short maxY, short rMinX, short rMinY, short rMaxX, short rMaxY);
    // The declared left (right) drag rectangle of the button declaration of
    // that name; *has is true only for a declaration with a drag group.
    void GetDragRegionOfButton(const char* name, bool* has, int* minX, int* minY, int* maxX, int* maxY);
    void GetRDragRegionOfButton(const char* name, bool* has, int* minX, int* minY, int* maxX, int* maxY);
    // The page callbacks of scripted buttons; each runs a sequence of the
    // declaration given as data (the Edit ones: of the edit declaration).
    void DynaDown(void* declaration);
    void DynaRDown(void* declaration);
    void DynaClick(void* declaration);
    void DynaRClick(void* declaration);
    void DynaDoubleClick(void* declaration);
    void DynaDoubleRClick(void* declaration);
    void DynaCancelClick(void* declaration);
    void DynaCancelRClick(void* declaration);
    void DynaCancelDrag(void* declaration);
    void DynaInto(void* declaration);
    void DynaOutof(void* declaration);
    void DynaIntoEdit(void* edit);
    void DynaOutofEdit(void* edit);

    // ---- Buttons and menus (PageFront.cpp: PageButtons, PageMenuState) -------

    // A saved entry of a disable-all level: kind 0 a button and its state,
    // kind 1 the top page's edit focus (flag, edit, declaration, active page).
    struct OnButtonPlusSavedState {
        explicit OnButtonPlusSavedState(OnButton* button);
        OnButtonPlusSavedState(TextEdit* edit, DynaEditBase* declaration, int editFocus, Page* activePage);
        int32_t m_nKind;
        OnButton* m_pButton = nullptr;
        int m_nState = 0;
        bool m_bEditFocus = false;
        TextEdit* m_pTextEdit = nullptr;
        DynaEditBase* m_pDynaEdit = nullptr;
        Page* m_pActivePage = nullptr;
    };

    // A button callback: a member function of the page class, given the
    // button's callback data.
    using ButtonCallback = void (Page::*)(void*);

    // Enters the button after every button of its z-order (so it is hit
    // before them); returns it.
    OnButton* SetOnButton(OnButton* button);
    // The button of that name; null for a null or empty or unknown name.
    OnButton* GetOnButton(const char* name);
    void EnableButton(const char* name);
    void DisableButton(const char* name);
    void SetButtonPressed(const char* name, int pressed);
    void MoveButtonTo(const char* name, int x, int y);
    // Moves the button after the others of z-order z, for drawing and hits.
    void ChangeZOrderOfButtonTo(const char* name, short z);
    void ChangeZOrderOfButtonTo(OnButton* button, short z);
    // Retire a button: it leaves the page's lists at once and is deleted
    // after the turn, so a callback may remove its own button.
    void KillButton(const char* name);
    void RemoveButton(const char* name);
    void RemoveButton(OnButton* button);
    // Detaches the button, takes it out of the lists and deletes it if it
    // still had this page as owner.
    void RemoveOnButton(OnButton* button);
    // Takes the button out of the page's maps, input records, key maps and
    // saved levels.
    void RemoveOnButtonFromLists(OnButton* button);
    // Activates the page script's button declaration of that name on this
    // page (a menu window page looks in its owner's script); null, traced,
    // when there is none.
    OnButton* Button(const char* name);
    // Opens the declared menu of that name (closing an open one of that
    // name first); without a declaration `menu` is kept under the name.
    ActiveMenu* MenuOn(const char* name, ActiveMenu* menu);
    ActiveMenu* FindMenu(const char* name);
    void MenuOff(const char* name);
    // Activate or deactivate the declared dialog or radio group of that name.
    void Dialog(const char* name);
    void KillDialog(const char* name);
    void Radio(const char* name);
    void KillRadio(const char* name);
    // The buttons drawn in this animation cycle.
    void SetButtonIsVisible(OnButton* button);
    void ResetVisibleButtons() { m_input.m_VisibleButtons.clear(); }
    const std::vector<OnButton*>& GetVisibleButtons() const { return m_input.m_VisibleButtons; }
    // The last left (right) press: button, position, timeGetTime().
    OnButton* GetLastPressButton(bool right) const { return right ? m_input.m_pLastRButton : m_input.m_pLastLButton; }
    void GetLastPressPosition(bool right, int* x, int* y) const;
    DWORD GetLastPressTime(bool right) const { return right ? m_input.m_dwLastRTime : m_input.m_dwLastLTime; }

    // ---- Objects, texts, edit fields and matrices (PageFront.cpp: services) --
    // Objects, texts and matrices forward to the content service
    // (PageContent.h documents each).

    ActiveObject* Object(const char* name);
    ActiveObject* AddObject(const char* name, const char* picture, long x, long y, DynaSeq* killSeq, short zOrder,
                            int tiled, long width, long height, const char* matrixName);
    ActiveObject* GetAO(const char* name);
    // RemoveObject under another name.
    void KillObject(const char* name);
    void RemoveObject(const char* name);
    void MoveObjectTo(const char* name, int x, int y);
    TiledPicture* GetTiledPicOfObject(const char* name);

    void Text(const char* name, const char* text);
    // The page's text value of that name; "" or null removes the name.
    void SetTextText(const char* name, const char* text);
    // The page's text value of that name; null when the page has none.
    const CString* FindTextValue(const char* name) const;
    CString GetText(const char* name);
    // The declaration is not used.
    TextObject* AddText(DynaText* declaration, const char* name, Font* font, TextField* field, long x, long y,
                        TextObjectNS::Alignment alignment, const char* text, short zOrder, const char* matrixName,
                        const char* format);
    TextObject* FindTextA(const char* name);
    void AddFormattedText(const char* name, FormattedTextPicture* picture);
    FormattedTextPicture* FindFormattedText(const char* name);

    // Edit fields (PageFront.cpp: the edit-field service, PageEdits).
    // Activates the edit field (or scroll list) and gives it the keyboard,
    // unless another page has the input focus.
    TextEdit* Edit(const char* name);
    void Edit(TextEdit* edit);
    // The live field of the declaration of that name; null when there is
    // none on the page.
    TextEdit* SearchEdit(const char* name);
    void KillEdit(const char* name);
    void KillEdit(TextEdit* edit);
    // The top page's edit loses the keyboard and its active page the focus.
    void NoEditFocus();
    // The field's text, or the page text it shows; valid until that text
    // changes.
    const char* GetEditText(const char* name);
    // Shows the text in the field and gives it the keyboard; on the active
    // page a field that was not the page's edit selects all of a new text.
    void SetEditText(const char* name, const char* text);

    TransformMatrix* GetTransformMatrix(const char* name);
    void AddTransformMatrix(TransformMatrix* matrix);
    void GetGroupPosition(const char* name, int* x, int* y);
    void SetGroupPosition(const char* name, int x, int y);

    // Runs the focus (no-focus) sequences of the page's super pages and then
    // of its script, as the page takes (loses) the input focus; the no-focus
    // form first clears the top page's active page.
    void RunFocusSequence();
    void RunNoFocusSequence();
    // Mouse in and out of the page's buttons and the held buttons' repeat and
    // drag start, once a turn.
    void CheckInOut();

    // ---- Child-page buttons: the members they call (child screens family) ---

    // The button that stood for this page on its mother is going: the page
    // forgets it, if it is that one.
    void ForgetMyOnButton(OnButton* button) {
        if (m_pMyOnButton == button) m_pMyOnButton = nullptr;
    }

    // ---- Localised texts and the formatted-text settings (PageFront.cpp) ----

    // The formatted-text settings all pages share, made when the library
    // starts (GetFormattedTextApplication answers it).
    static FormattedTextApplication sm_FormattedTextApplication;
    // The content service renders them (PageContent.h: Localize, Text).
    CString StringLocalize(const char* id);
    void Text(const char* name, LocString* text);

    // ---- What the page's component object reaches (components/) ------------

    CommonObjectEventManager* GetEventManager() const { return m_pEventManager; }
    // The page's top widget collection.
    PageCommonObjectCollection* GetPageCollection() const { return m_pCommonObjects; }

    // ---- Menu window pages: what the pop-up menus place (CommonObjectContext) --

    // The position the page's window stands for: its lower left corner,
    // counted as the page's own (x, y) are (see PlaceOwnWindow).
    void SetWindowPagePosition(int x, int y) {
        m_nX = x;
        m_nY = y;
    }
    // The matrix the page's position passes through; null for none.
    TransformMatrix* GetPlacementMatrix() const { return m_pTransformMatrix; }

protected:
    // Window message handlers (InitWithSubclass registers them).
    void Destroy(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryNewPalette(bool& handled);
    void OnPaint(bool& handled);
    void PerformSingleStep(WPARAM, LPARAM) { PerformSingleStep(); }
    void DynaKeyDownHandler(WPARAM key, LPARAM lParam, bool& handled);
    void DynaKeyUp(WPARAM key, LPARAM lParam, bool& handled);
    // The mouse-button handlers: handled when the page took the message.
    void OnLButtonDown(WPARAM wParam, LPARAM lParam, bool& handled);
    void OnLButtonUp(WPARAM wParam, LPARAM lParam, bool& handled);
    void OnRButtonDown(WPARAM wParam, LPARAM lParam, bool& handled);
    void OnRButtonUp(WPARAM wParam, LPARAM lParam, bool& handled);

    // Buttons and menus: a button with exactly these arguments and this page
    // as owner, entered into the button map but not the name map.  Pictures
    // in the order disabled, inactive, active, right-active,
    // right-left-active, focus, mask; callbacks Down, RDown, Click, RClick,
    // DoubleClick, DoubleRClick, CancelClick, CancelRClick, Into, Outof,
    // CancelDrag.
    OnButton* SetOnButton(int x, int y, short zOrder, ActiveObject* object, const char* disabledName, Picture* disabled,
                          const char* inactiveName, Picture* inactive, const char* activeName, Picture* active,
                          const char* rActiveName, Picture* rActive, const char* rlActiveName, Picture* rlActive,
                          const char* focusName, Picture* focus, const char* maskName, Picture* mask,
                          void* callbackData, ButtonCallback down, ButtonCallback rDown, ButtonCallback click,
                          ButtonCallback rClick, ButtonCallback doubleClick, ButtonCallback doubleRClick,
                          ButtonCallback cancelClick, ButtonCallback cancelRClick, ButtonCallback into,
                          ButtonCallback outof, ButtonCallback cancelDrag, bool keepCursor);

    // Objects: the kill callback of every object AddObject made; it runs in
    // the turn after the object died.
    void DynaObjectKilled(ActiveObject* object, bool inMap, std::map<CString, ActiveObject*>::iterator entry);

    // Script sequences of the page and its super pages: the super pages'
    // first (outermost first), then the script's own, with this page, no
    // clone handler and kind 4 (PageScriptSequences.cpp).
    void RunInitSequence(DynaPage* script);
    void RunPostInitSequence(DynaPage* script);
    void RunReinitSequence(DynaPage* script);
    void RunFocusSequence(DynaPage* script);
    void RunNoFocusSequence(DynaPage* script);
    // The first such sequence of the script, else of its super pages.
    DynaSeq* GetClickSequence(DynaPage* script);
    DynaSeq* GetRClickSequence(DynaPage* script);
    DynaSeq* GetKeySequence(DynaPage* script);
    void InitCallbackSequences(DynaPage* script);
    // Super pages first: a key set other than 255 becomes current.
    void InitKeySet(DynaPage* script);
    // The script or a super page has named key sequences or a key sequence.
    bool HasKeySequence(DynaPage* script);
    DynaCursor* GetDynaCursor(DynaPage* script);

    // Stops and frees the page's sounds as the page ends (once-played sounds
    // play on and free themselves), and forgets the drawn cursor.
    void ReleaseSounds();

    // Callback bindings (PageFront.cpp): each is appended to the page's
    // list, which owns it, and returned.
    CallBackSerializer* SetPosCallback(void (Page::*callback)(ActiveObject*, int, int), ActiveObject* object);
    CallBackSerializer* SetKillCallback(void (Page::*callback)(ActiveObject*, bool,
                                                               std::map<CString, ActiveObject*>::iterator),
                                        ActiveObject* object);
    CallBackSerializer* SetNodeCallback(void (Page::*callback)(short), const char* name);
    CallBackSerializer* SetNodeCallback(void (Page::*callback)(void*), const char* name, void* parm);
    TransMatChangedCallBackSerializer* SetTransMatChangedCallback(void (Page::*callback)(TransformMatrix*, void*),
                                                                  TransformMatrix* matrix, void* parm);
    CallBackSerializer* SetSoundCallback(void (Page::*done)(void*), void (Page::*cancelled)(void*),
                                         const char* soundName, int group, void* data);
    // The plain-function records of SetDirectSoundCallback and
    // SetDirectEventCallback: call done (or cancelled) and free the record.
    void SerializedSoundCallback(void* record);
    void SerializedSoundCallbackCancelled(void* record);
    // Runs the script sequence on the page (kind 4), as a callback node of
    // its name or a matrix change asks.
    void DynaNodeCallback(void* sequence);
    void DynaTransMatChangedCallback(TransformMatrix* matrix, void* sequence);
    // End of a once-played sound, on the sound thread: marks the entry; with
    // a null page (the page has ended) deletes it.
    static void staticSoundCallback(uintptr_t page, uintptr_t entry);
    // The cursor object's kill callback: the page forgets its cursor.
    static void staticKillCallback(void* page, ActiveObject* object, bool inMap,
                                   std::map<CString, ActiveObject*>::iterator entry);
    // Takes ended once-played sounds out of the page's sounds and frees them.
    void ApplySoundEnds();
    // Kills the drawn cursor object and forgets it.
    void KillCursorObject();

    // The nine anchors at the positions for a page of that size.
    void PlaceAnchors(int width, int height, bool create);
    // Whether the page's script is one of the menu pages.
    bool IsMenuPage() const;
    // The page script's name ("" without script).
    const char* PageName() const;

    // ---- Fields, in declaration order ---------------------------------------
    // Each service's state is a member of its own (see the top of the file).

    TransformMatrix* m_pAnchors[9] = {};
    int m_nInitState = 0;
    PageNavigation<NavigateRequest> m_navigation{this};
    PageEdits m_edits{this};
    PageMenuState m_menus;
    short m_nZOrder = 0;
    Page* m_pMotherPage = nullptr;
    OnButton* m_pMyOnButton = nullptr;
    std::list<Page*> m_ChildPages;
    LiveScreen* m_pScreen = nullptr;
    int m_nX = 0;
    int m_nY = 0;
    Page** m_ppPageSlot = nullptr;
    TransformMatrix* m_pTransformMatrix = nullptr;
    TransformMatrix* m_pDragMatrix = nullptr;
    PageInput m_input{this};
    PageKeys m_keys{this};
    PageComponents m_components{this};
    PageDragDrop m_dragDrop{this};
    PageScriptBindings m_script{this};
    std::list<void*> m_UnusedList;
    Project* m_pProject = nullptr;
    AniWindow* m_pWindow = nullptr;
    int m_bHasFocus = 0;
    CString m_strParam;
    CommonObjectEventManager* m_pEventManager = nullptr;
    PageCommonObjectCollection* m_pCommonObjects = nullptr;
    PageTimers<TimerCallback> m_timers{this};
    DWORD m_dwMaxWait = 1000;
    PageButtons<OnButtonPlusSavedState> m_buttons{this};
    PageCursors m_cursor{this};
    IPath* m_pPath = nullptr;
    int m_nExitCode = 0;
    int m_nUnused1 = 0;
    int m_nUnused2 = 0;
    DynaPage* m_pDynaPage = nullptr;
    PageContent m_content{this};
    PageSounds m_sounds;
    CObList m_BaseObjects;
    CString m_strScreenFile;
    bool m_bTrackWindowRect = true;
    RECT m_rcWindow{};
    int m_nStoredWidth = 0;
    int m_nStoredHeight = 0;

    static bool sm_bIdle;  // the last two animation cycles drew nothing
    static HICON hStaticWindowsCursor;
    static bool bPageIsBeingDestructedFlag;

private:
    // The turn's parts (PageRun.cpp).  The pump takes the thread's messages;
    // with `idle` it first waits for one up to the wait the last turn
    // computed.
    void CheckMessages(bool idle);
    // Handles a message for the page's own window or one of its child
    // page's windows: `owner` is that page.
    void HandleWindowMessage(Page* owner, MSG& message);
    // (CheckTimers, the timer service, is public with the timers.)
    void CheckCallbacks();
    void Close(WPARAM wParam, LPARAM lParam);
    // Places a window page's window where the page wants it.
    void PlaceOwnWindow(HWND window);
    // Carries out the queued navigation (the navigation service); the
    // turn's result.
    int HandleNavigateRequests();
};

// timeGetTime() of the last left-button message the run loop pumped (the
// start of a held press's repeat delay).
extern DWORD dwLastTimeLButtonDown;
