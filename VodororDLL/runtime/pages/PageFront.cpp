// Page's front to its timer, callback, sound, cursor, edit-field and
// navigation services and its node callbacks by name (PageTimers,
// PageSounds, PageCursors, PageEdits, PageScriptBindings, PageNavigation):
// the page's public calls forward to them;
// the page's callback sequences stay here.
#include <vector>

#include "Platform/ui/Cursor.h"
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
    void (*done)(void*);
    void (*cancelled)(void*);
    void* data;
};

}  // namespace

// ---- Timers (PageTimers) ------------------------------------------------------

Page::TimerCallback* Page::SetTimer(DWORD ms, void (Page::*callback)(DWORD), DWORD data,
                                    void (Page::*cancelCallback)(DWORD)) {
    return m_timers.Set(ms, callback, data, cancelCallback);
}

Page::TimerCallback* Page::SetTimerDirect(DWORD ms, void (*callback)(DWORD), DWORD data,
                                          void (*cancelCallback)(DWORD)) {
    return m_timers.SetDirect(ms, callback, data, cancelCallback);
}

void Page::CancelTimer(TimerCallback* timer) { m_timers.Cancel(timer); }

void Page::SetTimerToKillOnClickCancel(TimerCallback* timer, DynaSeq* seq) {
    m_timers.m_KillOnClickCancel[seq] = timer;
}

void Page::SetTimerToKillOnRClickCancel(TimerCallback* timer, DynaSeq* seq) {
    m_timers.m_KillOnRClickCancel[seq] = timer;
}

void Page::SetTimerToKillOnOutof(TimerCallback* timer, DynaSeq* seq) { m_timers.m_KillOnOutof[seq] = timer; }

void Page::SetTimerToKillOnInto(TimerCallback* timer, DynaSeq* seq) { m_timers.m_KillOnInto[seq] = timer; }

void Page::DynaClickCancel(DynaButton* button) { m_timers.CancelClickWaits(button); }

void Page::DynaRClickCancel(DynaButton* button) { m_timers.CancelRClickWaits(button); }

void Page::CheckTimers(DWORD now) {
    for (Page* child : std::list<Page*>(m_ChildPages)) {
        if (child != nullptr) child->CheckTimers(now);
    }
    ApplySoundEnds();
    m_timers.Check(now);
}

// ---- Callback bindings --------------------------------------------------------

void Page::CallBackSerializerTriggered() { m_timers.Triggered(); }

void Page::ClearCallback(CallBackSerializer* serializer) { m_timers.Clear(serializer); }

// The page keeps no map of its active objects: a dying object has nothing
// to leave.
void Page::RemoveActiveObjectFromMap(ActiveObject*) {}

CallBackSerializer* Page::SetPosCallback(void (Page::*callback)(ActiveObject*, int, int), ActiveObject* object) {
    return m_timers.Bind(new PosCallBackSerializer(callback, object, this));
}

CallBackSerializer* Page::SetKillCallback(void (Page::*callback)(ActiveObject*, bool,
                                                                 std::map<CString, ActiveObject*>::iterator),
                                          ActiveObject* object) {
    return m_timers.Bind(new KillCallBackSerializer(callback, object, this));
}

CallBackSerializer* Page::SetNodeCallback(void (Page::*callback)(short), const char* name) {
    return m_timers.Bind(new NodeCallBackSerializer(callback, name, this));
}

CallBackSerializer* Page::SetNodeCallback(void (Page::*callback)(void*), const char* name, void* parm) {
    return m_timers.Bind(new NodeCallBackSerializerWithParm(callback, name, this, parm));
}

TransMatChangedCallBackSerializer* Page::SetTransMatChangedCallback(void (Page::*callback)(TransformMatrix*, void*),
                                                                    TransformMatrix* matrix, void* parm) {
    auto* serializer = new TransMatChangedCallBackSerializer(callback, matrix, parm, this);
    if (matrix != nullptr) matrix->SetChangedCallbackSerializer(serializer);
    return m_timers.Bind(serializer);
}

CallBackSerializer* Page::SetSoundCallback(void (Page::*done)(void*), void (Page::*cancelled)(void*),
                                           const char* soundName, int group, void* data) {
    return m_timers.Bind(new SoundCallBackSerializer(CString(soundName != nullptr ? soundName : ""), group, done,
                                                     cancelled, data, this));
}

CallBackSerializer* Page::SetDirectSoundCallback(void (*done)(void*), void (*cancelled)(void*), CString soundName,
                                                 int group, void* data) {
    auto* record = new DirectCallbackRecord{done, cancelled, data};
    return SetSoundCallback(&Page::SerializedSoundCallback, &Page::SerializedSoundCallbackCancelled, soundName, group,
                            record);
}

std::atomic<int>* Page::SetDirectEventCallback(void (*done)(void*), void (*cancelled)(void*), void* data) {
    auto* record = new DirectCallbackRecord{done, cancelled, data};
    return m_timers
        .Bind(new EventCallBackSerializer(&Page::SerializedSoundCallback, &Page::SerializedSoundCallbackCancelled,
                                          record, this))
        ->GetTrigger();
}

void Page::SerializedSoundCallback(void* record) {
    auto* direct = static_cast<DirectCallbackRecord*>(record);
    if (direct == nullptr) return;
    if (direct->done != nullptr) direct->done(direct->data);
    delete direct;
}

void Page::SerializedSoundCallbackCancelled(void* record) {
    auto* direct = static_cast<DirectCallbackRecord*>(record);
    if (direct == nullptr) return;
    if (direct->cancelled != nullptr) direct->cancelled(direct->data);
    delete direct;
}

void Page::SetNodeCallback(const char* name, void (*callback)(void*, short), void* data) {
    m_script.SetNodeCallback(name, callback, data);
}

void Page::NodeCallback(const char* name, short value) { m_script.NodeCallback(name, value); }

void Page::InitCallbackSequences(DynaPage* script) {
    // The super chain's sequences first, the root's before all.
    const std::vector<DynaPage*> chain = page_scripts::ScriptChain(script);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        CObList* sequences = (*it)->QueryDynamicCallbackSequences();
        for (POSITION pos = sequences->GetHeadPosition(); pos != nullptr;) {
            auto* sequence = static_cast<DynaNamedSeq*>(sequences->GetNext(pos));
            SetNodeCallback(&Page::DynaNodeCallback, sequence->GetName(), static_cast<DynaSeq*>(sequence));
        }
    }
}

void Page::DynaNodeCallback(void* sequence) {
    if (sequence != nullptr) static_cast<DynaSeq*>(sequence)->Execute(this, nullptr, DynaSeq::kPage);
}

void Page::DynaTransMatChangedCallback(TransformMatrix*, void* sequence) {
    if (sequence != nullptr) static_cast<DynaSeq*>(sequence)->Execute(this, nullptr, DynaSeq::kPage);
}

// ---- Sounds (PageSounds) ------------------------------------------------------

void Page::staticSoundCallback(uintptr_t page, uintptr_t entry) { PageSounds::EndNotification(page, entry); }

void Page::ApplySoundEnds() { m_sounds.ApplyEnds(); }

void Page::AddSound(CString name, short group, int looped) { m_sounds.Add(name, group, looped); }

void Page::StopSound(CString name) { m_sounds.Stop(name); }

void Page::ReleaseSounds() {
    m_sounds.Release();
    m_cursor.Release();
}

// ---- Cursors (PageCursors) ----------------------------------------------------

void Page::staticKillCallback(void* page, ActiveObject* object, bool, std::map<CString, ActiveObject*>::iterator) {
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

void Page::SetButtonCursor(const char* name) { m_cursor.m_strButtonCursor = name; }

void Page::SetRButtonCursor(const char* name) { m_cursor.m_strRButtonCursor = name; }

void Page::SetRLButtonCursor(const char* name) { m_cursor.m_strRLButtonCursor = name; }

void Page::SetFocusCursor(const char* name) { m_cursor.m_strFocusCursor = name; }

void Page::SetWaitingCursor(const char* name) { m_cursor.m_strWaitingCursor = name; }

HICON Page::SetWindowsCursor(HICON cursor) { return m_cursor.SetWindowsCursor(cursor); }

HICON Page::SetStaticWindowsCursor(HICON cursor) {
    HICON previous = hStaticWindowsCursor;
    hStaticWindowsCursor = cursor == LoadCursorA(nullptr, IDC_ARROW) ? nullptr : cursor;
    return previous;
}

void Page::SetCursor(const char* name) { m_cursor.SetByName(name); }

void Page::SetCursor(DynaCursor* cursor) { m_cursor.Set(cursor); }

void Page::SetDynaCursor(DynaCursor* cursor) { m_cursor.SetInForce(cursor); }

DynaCursor* Page::GetDynaCursor() { return m_cursor.InForce(); }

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

int Page::GotoGosubFilter(const char*, const char*) { return 0; }

int Page::HandleNavigateRequests() { return m_navigation.Carry(); }

Page* Page::ChildPage(const char* page, const char* param, int x, int y, short z, TransformMatrix* matrix,
                      Project* project) {
    return m_navigation.OpenChild(page, param, x, y, z, matrix, project);
}

void Page::LeavePage() { m_navigation.Leave(); }

void Page::Deactivate(SoundServer* sounds) { m_navigation.Deactivate(sounds); }

void Page::Reactivate(SoundServer* sounds, LiveScreen* previous) { m_navigation.Reactivate(sounds, previous); }
