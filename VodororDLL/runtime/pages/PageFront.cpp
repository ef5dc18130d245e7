// Page's front to its timer, callback, sound, cursor, edit-field,
// navigation, input, keyboard and button services and its node callbacks by
// name (PageTimers, PageSounds, PageCursors, PageEdits, PageScriptBindings,
// PageNavigation, PageInput, PageKeys, PageButtons), and to its component,
// drag-and-drop and content services (PageComponents, PageDragDrop,
// PageContent): the page's public calls and its window-message handlers
// forward to them; the page's callback sequences stay here.
#include <vector>

#include "Platform/ui/Cursor.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/conditions/CallBackSerializers.h"
#include "VodororDLL/runtime/matrices/MatrixCallBackSerializers.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/ScriptChain.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

// The plain functions of a direct sound or event binding and their datum.
struct DirectCallbackRecord {
    // Either function may be null: the matching handler then skips the call and still frees the
    // record.
    void (*done)(void*);
    void (*cancelled)(void*);
    // Handed unchanged to whichever function runs. Deleting the record does not free what it
    // points to, so that stays the caller's business.
    void* data;
};

}  // namespace

// ---- Timers (PageTimers) ------------------------------------------------------

Page::TimerCallback* Page::SetTimer(DWORD ms, void (Page::*callback)(DWORD), DWORD data,
                                    void (Page::*cancelCallback)(DWORD)) {
    // The returned pointer is the handle for the timer: CancelTimer takes it, and so do the four
    // SetTimerToKill calls below.
    return m_timers.Set(ms, callback, data, cancelCallback);
}

// The same for a plain function instead of a page method. It is called without a page, so whatever
// it needs has to fit into the one DWORD.
Page::TimerCallback* Page::SetTimerDirect(DWORD ms, void (*callback)(DWORD), DWORD data,
                                          void (*cancelCallback)(DWORD)) {
    return m_timers.SetDirect(ms, callback, data, cancelCallback);
}

void Page::CancelTimer(TimerCallback* timer) { m_timers.Cancel(timer); }

// Ties a running timer to a script sequence. The table is keyed by seq, so a second timer filed
// under the same sequence replaces the entry of the first; the replaced timer is not cancelled
// here.
void Page::SetTimerToKillOnClickCancel(TimerCallback* timer, DynaSeq* seq) {
    m_timers.m_KillOnClickCancel[seq] = timer;
}

// The right-button table is separate from the click table, so one sequence can have an entry in
// both, with different timers.
void Page::SetTimerToKillOnRClickCancel(TimerCallback* timer, DynaSeq* seq) {
    m_timers.m_KillOnRClickCancel[seq] = timer;
}

// The same filing by sequence, in a table of its own for leaving a button; the one for entering
// follows.
void Page::SetTimerToKillOnOutof(TimerCallback* timer, DynaSeq* seq) { m_timers.m_KillOnOutof[seq] = timer; }

void Page::SetTimerToKillOnInto(TimerCallback* timer, DynaSeq* seq) { m_timers.m_KillOnInto[seq] = timer; }

// Called with the button's declaration, whereas the tables above are filled by sequence; m_timers
// makes the connection between the two.
void Page::DynaClickCancel(DynaButton* button) { m_timers.CancelClickWaits(button); }

void Page::DynaRClickCancel(DynaButton* button) { m_timers.CancelRClickWaits(button); }

// One timer pass over the page tree, depth first: the child pages run their whole pass before this
// page applies its sound ends and checks its own timers. All of them get the same `now`, so the
// pages of one pass agree on the time.
void Page::CheckTimers(DWORD now) {
    // Walks a copy of the list, because callbacks run by a child's timers can open or close pages
    // and so change m_ChildPages; the copy keeps the iterator valid then. Empty slots in the list
    // are tolerated.
    for (Page* child : std::list<Page*>(m_ChildPages)) {
        if (child != nullptr) child->CheckTimers(now);
    }
    // Sound ends come before the page's own timers, so a timer callback of this pass already sees
    // their effects.
    ApplySoundEnds();
    m_timers.Check(now);
}

// ---- Callback bindings --------------------------------------------------------

void Page::CallBackSerializerTriggered() { m_timers.Triggered(); }

// Takes a serializer as returned by the Set...Callback methods below; those all bind through
// m_timers, which is therefore the place to clear them.
void Page::ClearCallback(CallBackSerializer* serializer) { m_timers.Clear(serializer); }

// The page keeps no map of its active objects: a dying object has nothing
// to leave.
void Page::RemoveActiveObjectFromMap(ActiveObject*) {}

// This and the next binders work alike: they allocate a serializer holding the page method, its
// datum and this page, hand it to m_timers.Bind and return the bound object. The caller keeps the
// pointer only as a handle, for instance for ClearCallback.
CallBackSerializer* Page::SetPosCallback(void (Page::*callback)(ActiveObject*, int, int), ActiveObject* object) {
    return m_timers.Bind(new PosCallBackSerializer(callback, object, this));
}

// The method bound here has the shape of DynaObjectKilled: the dying object, whether it is in a
// map, and its iterator there.
CallBackSerializer* Page::SetKillCallback(void (Page::*callback)(ActiveObject*, bool,
                                                                 std::map<CString, ActiveObject*>::iterator),
                                          ActiveObject* object) {
    return m_timers.Bind(new KillCallBackSerializer(callback, object, this));
}

// Binds a page method by node name through the timers' bindings. The overload further down that
// takes a plain function goes to m_script instead, so the two kinds are kept in different places.
CallBackSerializer* Page::SetNodeCallback(void (Page::*callback)(short), const char* name) {
    return m_timers.Bind(new NodeCallBackSerializer(callback, name, this));
}

// This form passes `parm` to the method instead of the node's short value. InitCallbackSequences
// uses it to carry a script sequence.
CallBackSerializer* Page::SetNodeCallback(void (Page::*callback)(void*), const char* name, void* parm) {
    return m_timers.Bind(new NodeCallBackSerializerWithParm(callback, name, this, parm));
}

// Needs two links: the matrix must know the serializer to report a change, and m_timers must know
// it as one of the page's bindings. With a null matrix only the second link is made.
TransMatChangedCallBackSerializer* Page::SetTransMatChangedCallback(void (Page::*callback)(TransformMatrix*, void*),
                                                                    TransformMatrix* matrix, void* parm) {
    auto* serializer = new TransMatChangedCallBackSerializer(callback, matrix, parm, this);
    if (matrix != nullptr) matrix->SetChangedCallbackSerializer(serializer);
    return m_timers.Bind(serializer);
}

// `data` goes to `done` or to `cancelled`, whichever is called, so both must agree on its type. A
// null sound name is turned into an empty string before the serializer gets it.
CallBackSerializer* Page::SetSoundCallback(void (Page::*done)(void*), void (Page::*cancelled)(void*),
                                           const char* soundName, int group, void* data) {
    return m_timers.Bind(new SoundCallBackSerializer(CString(soundName != nullptr ? soundName : ""), group, done,
                                                     cancelled, data, this));
}

// The serializer can call only page methods, so the plain functions travel in a heap record. With
// done = f and data = p, the end of the sound calls SerializedSoundCallback(record), which calls
// f(p) and deletes the record.
CallBackSerializer* Page::SetDirectSoundCallback(void (*done)(void*), void (*cancelled)(void*), CString soundName,
                                                 int group, void* data) {
    auto* record = new DirectCallbackRecord{done, cancelled, data};
    // The name passes through as a plain pointer, but SetSoundCallback builds its own CString from
    // it, so the parameter may go away when this call returns.
    return SetSoundCallback(&Page::SerializedSoundCallback, &Page::SerializedSoundCallbackCancelled, soundName, group,
                            record);
}

// Works with the same record and the same two handlers as a direct sound. The caller gets the
// serializer's atomic trigger rather than the serializer, and so has nothing it could hand to
// ClearCallback.
std::atomic<int>* Page::SetDirectEventCallback(void (*done)(void*), void (*cancelled)(void*), void* data) {
    auto* record = new DirectCallbackRecord{done, cancelled, data};
    return m_timers
        .Bind(new EventCallBackSerializer(&Page::SerializedSoundCallback, &Page::SerializedSoundCallbackCancelled,
                                          record, this))
        ->GetTrigger();
}

// The end of a direct binding. It frees the record, so for one binding exactly one of this method
// and its cancelled twin may run, and only once; a second call would read freed memory.
void Page::SerializedSoundCallback(void* record) {
    auto* direct = static_cast<DirectCallbackRecord*>(record);
    if (direct == nullptr) return;
    if (direct->done != nullptr) direct->done(direct->data);
    // Freed also when `done` is null, since nobody else holds the record.
    delete direct;
}

// The other end of a direct binding, with the same duty to free the record after telling the
// caller.
void Page::SerializedSoundCallbackCancelled(void* record) {
    auto* direct = static_cast<DirectCallbackRecord*>(record);
    if (direct == nullptr) return;
    if (direct->cancelled != nullptr) direct->cancelled(direct->data);
    delete direct;
}

// This overload keeps a plain function and its datum with the script bindings; NodeCallback with
// the same name then passes the short value on to it.
void Page::SetNodeCallback(const char* name, void (*callback)(void*, short), void* data) {
    m_script.SetNodeCallback(name, callback, data);
}

void Page::NodeCallback(const char* name, short value) { m_script.NodeCallback(name, value); }

// Binds each callback sequence of the script and its super scripts to the node of the sequence's
// own name. InitWithSubclass calls it before the script's Start and before the init sequence, so
// the bindings exist by the time those run.
void Page::InitCallbackSequences(DynaPage* script) {
    // The super chain's sequences first, the root's before all.
    const std::vector<DynaPage*> chain = page_scripts::ScriptChain(script);
    // The chain begins with the page's own script, hence the walk from its end: for {page, base,
    // root} the sequences are bound in the order root, base, page.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        CObList* sequences = (*it)->QueryDynamicCallbackSequences();
        // GetNext returns the current element and moves pos on, so the loop header has no step of
        // its own.
        for (POSITION pos = sequences->GetHeadPosition(); pos != nullptr;) {
            auto* sequence = static_cast<DynaNamedSeq*>(sequences->GetNext(pos));
            // The cast to DynaSeq* must happen here, before the pointer becomes a void*.
            // DynaNodeCallback casts the void* straight back to DynaSeq*, which is valid only if
            // exactly that type went in.
            SetNodeCallback(&Page::DynaNodeCallback, sequence->GetName(), static_cast<DynaSeq*>(sequence));
        }
    }
}

// Expects the DynaSeq* that InitCallbackSequences stored, not a pointer to a derived type. The
// sequence runs for this page as a whole, and a null one is ignored.
void Page::DynaNodeCallback(void* sequence) {
    if (sequence != nullptr) static_cast<DynaSeq*>(sequence)->Execute(this, nullptr, DynaSeq::kPage);
}

// Has the shape SetTransMatChangedCallback asks for. The changed matrix is not passed on, so the
// sequence has to fetch it by name if it needs it.
void Page::DynaTransMatChangedCallback(TransformMatrix*, void* sequence) {
    if (sequence != nullptr) static_cast<DynaSeq*>(sequence)->Execute(this, nullptr, DynaSeq::kPage);
}

// ---- Sounds (PageSounds) ------------------------------------------------------

void Page::staticSoundCallback(uintptr_t page, uintptr_t entry) { PageSounds::EndNotification(page, entry); }

void Page::ApplySoundEnds() { m_sounds.ApplyEnds(); }

void Page::AddSound(CString name, short group, int looped) { m_sounds.Add(name, group, looped); }

void Page::StopSound(CString name) { m_sounds.Stop(name); }

// Releases more than the sounds: the cursor service is released with them, after them.
void Page::ReleaseSounds() {
    m_sounds.Release();
    m_cursor.Release();
}

// ---- Cursors (PageCursors) ----------------------------------------------------

void Page::staticKillCallback(void* page, ActiveObject* object, bool, std::map<CString, ActiveObject*>::iterator) {
    // The page arrives as a void* because this has to be a plain function. The pointer is cleared
    // only if the dying object is still the cursor object; when a newer one has taken its place,
    // the death of the old one must not make the page forget it.
    auto* self = static_cast<Page*>(page);
    if (self != nullptr && self->m_cursor.m_pCursorObject == object) self->m_cursor.m_pCursorObject = nullptr;
}

void Page::KillCursorObject() { m_cursor.KillObject(); }

void Page::CreateDefaultCursor(const char* name, short hotX, short hotY, int mode) {
    m_cursor.CreateDefault(name, hotX, hotY, mode);
}

void Page::ShowDefaultCursor() { m_cursor.ShowDefault(); }

void Page::ShowButtonCursor() { m_cursor.ShowButton(); }

void Page::ShowRButtonCursor() { m_cursor.ShowRButton(); }

void Page::ShowRLButtonCursor() { m_cursor.ShowRLButton(); }

void Page::ShowFocusCursor() { m_cursor.ShowFocus(); }

void Page::ShowWaitingCursor() { m_cursor.ShowWaiting(); }

// Stores the name only, as do the four setters that follow. What is on the screen stays as it is
// until a cursor is shown again.
void Page::SetButtonCursor(const char* name) { m_cursor.m_strButtonCursor = name; }

void Page::SetRButtonCursor(const char* name) { m_cursor.m_strRButtonCursor = name; }

void Page::SetRLButtonCursor(const char* name) { m_cursor.m_strRLButtonCursor = name; }

void Page::SetFocusCursor(const char* name) { m_cursor.m_strFocusCursor = name; }

void Page::SetWaitingCursor(const char* name) { m_cursor.m_strWaitingCursor = name; }

HICON Page::SetWindowsCursor(HICON cursor) { return m_cursor.SetWindowsCursor(cursor); }

// The standard arrow is stored as null, meaning no special cursor. LoadCursor gives a shared
// handle for a system cursor, so comparing handles is enough. Setting a hand and then the arrow
// returns the hand from the second call, and a third call returns null, not the arrow.
HICON Page::SetStaticWindowsCursor(HICON cursor) {
    HICON previous = hStaticWindowsCursor;
    hStaticWindowsCursor = cursor == LoadCursorA(nullptr, IDC_ARROW) ? nullptr : cursor;
    return previous;
}

void Page::SetCursor(const char* name) { m_cursor.SetByName(name); }

void Page::SetCursor(DynaCursor* cursor) { m_cursor.Set(cursor); }

void Page::SetDynaCursor(DynaCursor* cursor) { m_cursor.SetInForce(cursor); }

DynaCursor* Page::GetDynaCursor() { return m_cursor.InForce(); }

// Looks only at the given script, not at the page's state; InitWithSubclass uses it to find the
// cursor a page starts with. The form without a parameter asks for the cursor in force now.
DynaCursor* Page::GetDynaCursor(DynaPage* script) { return PageCursors::OfScript(script); }

// ---- Edit fields (PageEdits) --------------------------------------------------

TextEdit* Page::Edit(const char* name) { return m_edits.ActivateByName(name); }

void Page::Edit(TextEdit* edit) { m_edits.Activate(edit); }

TextEdit* Page::SearchEdit(const char* name) { return m_edits.FindByName(name); }

void Page::KillEdit(const char* name) { m_edits.KillByName(name); }

void Page::KillEdit(TextEdit* edit) { m_edits.Kill(edit); }

void Page::NoEditFocus() { m_edits.DropFocus(); }

const char* Page::GetEditText(const char* name) { return m_edits.Text(name); }

void Page::SetEditText(const char* name, const char* text) { m_edits.SetText(name, text); }

// ---- Navigation (PageNavigation) -----------------------------------------------

void Page::Goto(const char* page, const char* param) { m_navigation.Goto(page, param); }

void Page::Gosub(const char* page, const char* param) { m_navigation.Gosub(page, param); }

void Page::Return(int code) { m_navigation.Return(code); }

void Page::Abort(int code) { m_navigation.Abort(code); }

// Answers 0 for every target and looks at neither name.
int Page::GotoGosubFilter(const char*, const char*) { return 0; }

int Page::HandleNavigateRequests() { return m_navigation.Carry(); }

Page* Page::ChildPage(const char* page, const char* param, int x, int y, short z, TransformMatrix* matrix,
                      Project* project) {
    return m_navigation.OpenChild(page, param, x, y, z, matrix, project);
}

void Page::LeavePage() { m_navigation.Leave(); }

// `sounds` may be null. InitWithSubclass passes null to the opener when the new screen's
// activation is given the sound server itself.
void Page::Deactivate(SoundServer* sounds) { m_navigation.Deactivate(sounds); }

void Page::Reactivate(SoundServer* sounds, LiveScreen* previous) { m_navigation.Reactivate(sounds, previous); }

// ---- Mouse input (PageInput) ---------------------------------------------------

void Page::GetMousePos(POINT* point) const { *point = m_input.MousePosition(); }

// Returns nonzero when the press was used. The overloads with a `handled` reference turn that into
// a bool, and those are the ones InitWithSubclass registers with the window.
LRESULT Page::OnLButtonDown(WPARAM wParam, LPARAM lParam) { return m_input.LButtonDown(wParam, lParam); }

LRESULT Page::OnLButtonUp(WPARAM wParam, LPARAM lParam) { return m_input.LButtonUp(wParam, lParam); }

LRESULT Page::OnRButtonDown(WPARAM wParam, LPARAM lParam) { return m_input.RButtonDown(wParam, lParam); }

LRESULT Page::OnRButtonUp(WPARAM wParam, LPARAM lParam) { return m_input.RButtonUp(wParam, lParam); }

// Overwrites `handled` both ways: a result of 0 makes it false even if the caller had set it.
void Page::OnLButtonDown(WPARAM wParam, LPARAM lParam, bool& handled) { handled = OnLButtonDown(wParam, lParam) != 0; }

void Page::OnLButtonUp(WPARAM wParam, LPARAM lParam, bool& handled) { handled = OnLButtonUp(wParam, lParam) != 0; }

void Page::OnRButtonDown(WPARAM wParam, LPARAM lParam, bool& handled) { handled = OnRButtonDown(wParam, lParam) != 0; }

void Page::OnRButtonUp(WPARAM wParam, LPARAM lParam, bool& handled) { handled = OnRButtonUp(wParam, lParam) != 0; }

// Does nothing at this level.
void Page::NotifyDown() {}

void Page::SetButtonIsIn(OnButton* button, bool exclusive) { m_input.SetButtonIsIn(button, exclusive); }

void Page::SetButtonIsVisible(OnButton* button) { m_input.SetButtonIsVisible(button); }

// Both output pointers are written without a test, so neither may be null. Left and right presses
// are remembered apart, so asking for one is not disturbed by the other.
void Page::GetLastPressPosition(bool right, int* x, int* y) const {
    *x = right ? m_input.m_nLastRX : m_input.m_nLastLX;
    *y = right ? m_input.m_nLastRY : m_input.m_nLastLY;
}

void Page::CheckInOut() { m_input.CheckInOut(); }

Page* Page::GetActivePage() { return m_input.ActivePage(); }

// InitWithSubclass calls this on the top page with a newly made child page, once the child's init
// sequence has run.
void Page::SetActivePage(Page* page) { m_input.SetActivePage(page); }

void Page::SetActivePageQuietly(Page* page) { m_input.SetActivePageQuietly(page); }

// ---- Keys (PageKeys) -----------------------------------------------------------

void Page::DynaKeyDownHandler(WPARAM key, LPARAM lParam, bool& handled) {
    // The window handler for WM_KEYDOWN and WM_SYSKEYDOWN alike. It needs a name of its own: in a
    // 32-bit build WPARAM and UINT are the same type, and an overload of DynaKeyDown taking WPARAM
    // would clash with the UINT one.
    DynaKeyDown(static_cast<UINT>(key), lParam, handled);
}

// The `handled` reference is left untouched, so a key release keeps the value its dispatcher
// started with.
void Page::DynaKeyUp(WPARAM key, LPARAM lParam, bool&) { DynaKeyUp(static_cast<UINT>(key), lParam); }

void Page::DynaKeyDown(UINT vk, LPARAM lParam, bool& handled) { m_keys.KeyDown(vk, lParam, handled); }

// Unlike the overload with three parameters, this one goes directly to the key sequence for
// keyCode, without the rest of the key-down treatment.
void Page::DynaKeyDown(UINT vk, LPARAM, bool& handled, int keyCode) { m_keys.RunKeySequence(vk, keyCode, handled); }

void Page::DynaKeyUp(UINT vk, LPARAM lParam) { m_keys.KeyUp(vk, lParam); }

void Page::DynaChar(WPARAM ch, LPARAM lParam, bool& handled) { m_keys.Char(ch, lParam, handled); }

void Page::DynaMouseWheel(WPARAM wParam, LPARAM lParam, bool& handled) { m_keys.MouseWheel(wParam, lParam, handled); }

void Page::ActivateButtonClickKey(const char* key, DynaButton* button) { m_keys.BindClick(key, button); }

void Page::ActivateButtonRClickKey(const char* key, DynaButton* button) { m_keys.BindRClick(key, button); }

// Runs the click that ActivateButtonClickKey bound to a key. The lParam is not used, so repeat
// count and key flags make no difference here.
void Page::ExecuteButtonKeyClick(UINT vk, LPARAM, bool& handled) { m_keys.Click(vk, handled); }

void Page::ExecuteButtonKeyRClick(UINT vk, LPARAM, bool& handled) { m_keys.RClick(vk, handled); }

// ---- Buttons (PageButtons) -------------------------------------------------------

OnButton* Page::SetOnButton(OnButton* button) { return m_buttons.Enter(button); }

// Builds the button from ready pictures and enters it with this page as its owner page. All
// callbacks share one type, and so do all pictures, so two swapped arguments compile without a
// word; keep the order of this list and of the constructor call in step.
OnButton* Page::SetOnButton(int x, int y, short zOrder, ActiveObject* object, const char* disabledName,
                            Picture* disabled, const char* inactiveName, Picture* inactive, const char* activeName,
                            Picture* active, const char* rActiveName, Picture* rActive, const char* rlActiveName,
                            Picture* rlActive, const char* focusName, Picture* focus, const char* maskName,
                            Picture* mask, void* callbackData, ButtonCallback down, ButtonCallback rDown,
                            ButtonCallback click, ButtonCallback rClick, ButtonCallback doubleClick,
                            ButtonCallback doubleRClick, ButtonCallback cancelClick, ButtonCallback cancelRClick,
                            ButtonCallback into, ButtonCallback outof, ButtonCallback cancelDrag, bool keepCursor) {
    return m_buttons.Enter(new OnButton(this, x, y, zOrder, object, disabledName, disabled, inactiveName, inactive,
                                        activeName, active, rActiveName, rActive, rlActiveName, rlActive, focusName,
                                        focus, maskName, mask, callbackData, down, rDown, click, rClick, doubleClick,
                                        doubleRClick, cancelClick, cancelRClick, into, outof, cancelDrag, keepCursor));
}

// The scripted counterpart, which takes picture names instead of pictures. The eight limits are
// two groups of four in the order minX, minY, maxX, maxY, first for dragGroup and then for
// rDragGroup, and they are all shorts, so a mix-up is not caught by the compiler.
OnButton* Page::AddButton(DynaButton* declaration, const char* name, int x, int y, short zOrder,
                          const char* disabledName, const char* inactiveName, const char* activeName,
                          const char* rActiveName, const char* rlActiveName, const char* focusName,
                          const char* maskName, bool keepCursor, const char* matrixName, const char* dragGroup,
                          const char* rDragGroup, short minX, short minY, short maxX, short maxY, short rMinX,
                          short rMinY, short rMaxX, short rMaxY) {
    return m_buttons.AddScripted(declaration, name, x, y, zOrder, disabledName, inactiveName, activeName, rActiveName,
                                 rlActiveName, focusName, maskName, keepCursor, matrixName, dragGroup, rDragGroup,
                                 minX, minY, maxX, maxY, rMinX, rMinY, rMaxX, rMaxY);
}

// A mere lookup. Button() with the same name activates instead, so the two are not
// interchangeable.
OnButton* Page::GetOnButton(const char* name) { return m_buttons.Find(name); }

void Page::EnableButton(const char* name) { m_buttons.Enable(name); }

void Page::DisableButton(const char* name) { m_buttons.Disable(name); }

void Page::SetButtonPressed(const char* name, int pressed) { m_buttons.SetPressed(name, pressed); }

void Page::MoveButtonTo(const char* name, int x, int y) { m_buttons.MoveTo(name, x, y); }

void Page::ChangeZOrderOfButtonTo(const char* name, short z) {
    // A name that finds no button is ignored.
    if (OnButton* button = m_buttons.Find(name)) m_buttons.ChangeZOrder(button, z);
}

void Page::ChangeZOrderOfButtonTo(OnButton* button, short z) { m_buttons.ChangeZOrder(button, z); }

// The same operation as RemoveButton by name: look up, then retire.
void Page::KillButton(const char* name) { m_buttons.Retire(m_buttons.Find(name)); }

void Page::RemoveButton(const char* name) { m_buttons.Retire(m_buttons.Find(name)); }

void Page::RemoveButton(OnButton* button) { m_buttons.Retire(button); }

// Goes to Remove, whereas RemoveButton goes to Retire. The names are nearly alike but the paths
// differ, so do not exchange one for the other.
void Page::RemoveOnButton(OnButton* button) { m_buttons.Remove(button); }

void Page::RemoveOnButtonFromLists(OnButton* button) { m_buttons.RemoveFromLists(button); }

void Page::ForgetButtonDeclaration(DynaButton* declaration) { m_buttons.ForgetDeclaration(declaration); }

void Page::DisableAllButtons() { m_buttons.DisableAll(); }

// Needed when an edit field ends: the levels saved by DisableAllButtons remember fields, and a
// pointer left there would dangle when EnableAllButtons brings the level back.
void Page::ForgetSavedEdit(TextEdit* edit) { m_buttons.ForgetSavedEdit(edit); }

void Page::EnableAllButtons() { m_buttons.EnableAll(); }

OnButton* Page::Button(const char* name) { return m_buttons.Activate(name); }

// Shares one query with the right-button form below; the bool picks the region, false for left and
// true for right.
void Page::GetDragRegionOfButton(const char* name, bool* has, int* minX, int* minY, int* maxX, int* maxY) {
    m_buttons.DragRegion(name, false, has, minX, minY, maxX, maxY);
}

void Page::GetRDragRegionOfButton(const char* name, bool* has, int* minX, int* minY, int* maxX, int* maxY) {
    m_buttons.DragRegion(name, true, has, minX, minY, maxX, maxY);
}

// Dialog and KillDialog are one operation with an on/off flag, as are Radio and KillRadio.
void Page::Dialog(const char* name) { m_buttons.Dialog(name, true); }

void Page::KillDialog(const char* name) { m_buttons.Dialog(name, false); }

void Page::Radio(const char* name) { m_buttons.Radio(name, true); }

void Page::KillRadio(const char* name) { m_buttons.Radio(name, false); }

// ---- Menus (PageMenuState) -------------------------------------------------------

ActiveMenu* Page::MenuOn(const char* name, ActiveMenu* menu) {
    // The declaration stays null for a page without a script, and Open is called all the same. A
    // null name is replaced only for the search; Open receives it as it came.
    DynaMenu* declaration = m_pDynaPage != nullptr ? m_pDynaPage->SearchMenu(name != nullptr ? name : "") : nullptr;
    return m_menus.Open(this, declaration, name, menu);
}

ActiveMenu* Page::FindMenu(const char* name) { return m_menus.Find(name); }

void Page::MenuOff(const char* name) { m_menus.Close(name); }
// ---- Components (PageComponents) ------------------------------------------------

void Page::COMCallFunction(const char* function, const char* parameter, void* result, int size, int* status) {
    m_components.Call(function, parameter, result, size, status);
}

// The three overloads of this name are told apart by the last parameter: LONG* for a number,
// char** for a text, int for no result. A literal 0 selects the int form, while nullptr would be
// ambiguous.
int Page::COMFunktionsAufruf(const char* function, const char* parameter, LONG* result) {
    return m_components.CallForNumber(function, parameter, result);
}

int Page::COMFunktionsAufruf(const char* function, const char* parameter, char** result) {
    return m_components.CallForText(function, parameter, result);
}

// The int is never read; it only selects this overload.
int Page::COMFunktionsAufruf(const char* function, const char* parameter, int) {
    return m_components.CallWithoutResult(function, parameter);
}

int Page::CallValueFunc(const char* function, const char* parameter) {
    return m_components.CallValue(function, parameter);
}

void Page::COMAddAnimRunnable(const char* name, IAnimRunnable* runnable) { m_components.AddRunnable(name, runnable); }

void Page::COMRemoveAnimRunnable(const char* name) { m_components.RemoveRunnable(name); }

void Page::AddComponentObject(COAnimPage* object) { m_components.AddObject(object); }

void Page::RemoveComponentObject(COAnimPage* object) { m_components.RemoveObject(object); }

void Page::COMDuringRunLoopBefore(DWORD time) { m_components.RunLoopBefore(time); }

void Page::COMDuringRunLoopAfter(DWORD time) { m_components.RunLoopAfter(time); }

void Page::COMEventKey(UINT key) { m_components.EventKey(key); }

// Has the signature SetTimer expects of a page method, so it can be given there directly.
void Page::COMTimerCallback(DWORD data) { m_components.TimerCallback(data); }

Page* Page::FindChildPage(const char* name, Page* after) { return m_components.FindChildPage(name, after); }

// ---- COM identity, drag and drop (PageDragDrop) ------------------------------

HRESULT STDMETHODCALLTYPE Page::QueryInterface(REFIID iid, void** object) {
    // The three IUnknown methods all go to m_dragDrop, so the reference count lives there and not
    // in the page. They must stay together, or AddRef and Release would count in different places.
    return m_dragDrop.QueryInterface(iid, object);
}

ULONG STDMETHODCALLTYPE Page::AddRef() { return m_dragDrop.AddRef(); }

ULONG STDMETHODCALLTYPE Page::Release() { return m_dragDrop.Release(); }

int Page::EnableDragAndDrop() { return m_dragDrop.Enable(); }

DWORD Page::DoDragDrop(IDataObject* data, DWORD okEffects, DWORD* effect) {
    // Hands over the top page's drag state, so a drag started on a child page is recorded where
    // IsInDrag looks for it, whichever page asks.
    return m_dragDrop.DoDragDrop(GetTopPage()->m_dragDrop, data, okEffects, effect);
}

// Returns 1 without writing the effect, so the value the caller passed in stands.
DWORD Page::DragEnter(IDataObject*, DWORD, POINTL, DWORD*) { return 1; }

DWORD Page::DragLeave() { return 1; }

int Page::IsInDrag() { return GetTopPage()->m_dragDrop.m_bInDrag; }

// ---- Objects, texts and matrices (PageContent) ----------------------------------

ActiveObject* Page::Object(const char* name) { return m_content.Object(name); }

ActiveObject* Page::AddObject(const char* name, const char* picture, long x, long y, DynaSeq* killSeq, short zOrder,
                              int tiled, long width, long height, const char* matrixName) {
    return m_content.AddObject(name, picture, x, y, killSeq, zOrder, tiled, width, height, matrixName);
}

ActiveObject* Page::GetAO(const char* name) { return m_content.FindObject(name); }

// Does exactly what RemoveObject does; both names lead to the same call.
void Page::KillObject(const char* name) { m_content.RemoveObject(name); }

void Page::RemoveObject(const char* name) { m_content.RemoveObject(name); }

void Page::MoveObjectTo(const char* name, int x, int y) { m_content.MoveObjectTo(name, x, y); }

TiledPicture* Page::GetTiledPicOfObject(const char* name) { return m_content.TiledPictureOf(name); }

// Matches the method type of SetKillCallback. The iterator is dropped here: the content service
// learns only whether the object was in the map.
void Page::DynaObjectKilled(ActiveObject* object, bool inMap, std::map<CString, ActiveObject*>::iterator) {
    m_content.ObjectKilled(object, inMap);
}

void Page::Text(const char* name, const char* text) { m_content.Text(name, text); }

void Page::Text(const char* name, LocString* text) { m_content.Text(name, text); }

CString Page::StringLocalize(const char* id) { return m_content.Localize(id); }

void Page::SetTextText(const char* name, const char* text) { m_content.SetTextValue(name, text); }

const CString* Page::FindTextValue(const char* name) const { return m_content.FindTextValue(name); }

CString Page::GetText(const char* name) { return m_content.GetText(name); }

// The declaration is not used; the text is made from the other arguments and known by its name.
TextObject* Page::AddText(DynaText*, const char* name, Font* font, TextField* field, long x, long y,
                          TextObjectNS::Alignment alignment, const char* text, short zOrder, const char* matrixName,
                          const char* format) {
    return m_content.AddText(name, font, field, x, y, alignment, text, zOrder, matrixName, format);
}

// In ANSI builds the Windows header commdlg.h defines FindText as a macro for FindTextA, so
// wherever that header is seen both spellings mean this method.
TextObject* Page::FindTextA(const char* name) { return m_content.FindText(name); }

void Page::AddFormattedText(const char* name, FormattedTextPicture* picture) {
    m_content.AddFormattedText(name, picture);
}

FormattedTextPicture* Page::FindFormattedText(const char* name) { return m_content.FindFormattedText(name); }

TransformMatrix* Page::GetTransformMatrix(const char* name) { return m_content.Matrix(name); }

// PlaceAnchors files the page's nine anchors through the same AddMatrix, so they share one store
// with the matrices added here.
void Page::AddTransformMatrix(TransformMatrix* matrix) { m_content.AddMatrix(matrix); }

void Page::GetGroupPosition(const char* name, int* x, int* y) { m_content.GetGroupPosition(name, x, y); }

void Page::SetGroupPosition(const char* name, int x, int y) { m_content.SetGroupPosition(name, x, y); }
