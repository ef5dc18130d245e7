// A page's timers, its callback bindings, its named sounds and its drawn
// cursor.
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Cursor.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/conditions/CallBackSerializers.h"
#include "VodororDLL/runtime/matrices/MatrixCallBackSerializers.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/ScriptChain.h"
#include "VodororDLL/runtime/paths/MouseIPaths.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace {

// The plain functions of a direct sound or event binding and their datum.
struct DirectCallbackRecord {
    void (*done)(void*);
    void (*cancelled)(void*);
    void* data;
};

}  // namespace

// ---- Timers -------------------------------------------------------------------

void Page::TimerCallback::Kill(Page* page) {
    if (m_pCancelCallback != nullptr && page != nullptr) (page->PtrUmbastler2()->*m_pCancelCallback)(m_dwData);
    if (m_pDirectCancelCallback != nullptr) m_pDirectCancelCallback(m_dwData);
    delete this;
}

Page::TimerCallback* Page::AddTimer(DWORD ms, DWORD data) {
    // The first timer of an empty list takes the clock as its base.
    if (m_timers.m_Timers.empty()) m_timers.m_dwLastTimerCheck = animTimeGetTime();
    auto* timer = new TimerCallback;
    timer->m_dwRemaining = ms;
    timer->m_dwData = data;
    m_timers.m_Timers.push_back(timer);
    return timer;
}

Page::TimerCallback* Page::SetTimer(DWORD ms, void (Page::*callback)(DWORD), DWORD data,
                                    void (Page::*cancelCallback)(DWORD)) {
    TimerCallback* timer = AddTimer(ms, data);
    timer->m_pCallback = callback;
    timer->m_pCancelCallback = cancelCallback;
    return timer;
}

Page::TimerCallback* Page::SetTimerDirect(DWORD ms, void (*callback)(DWORD), DWORD data,
                                          void (*cancelCallback)(DWORD)) {
    TimerCallback* timer = AddTimer(ms, data);
    timer->m_pDirectCallback = callback;
    timer->m_pDirectCancelCallback = cancelCallback;
    return timer;
}

void Page::CancelTimer(TimerCallback* timer) {
    if (timer == nullptr) return;
    for (auto it = m_timers.m_Timers.begin(); it != m_timers.m_Timers.end(); ++it) {
        if (*it != timer) continue;
        m_timers.m_Timers.erase(it);
        // The kill maps forget it too: a later timer made at the same
        // address must not be taken for this one.
        m_timers.ForgetKillEntries(timer);
        timer->Kill(this);
        return;
    }
}

void Page::SetTimerToKillOnClickCancel(TimerCallback* timer, DynaSeq* seq) {
    m_timers.m_KillOnClickCancel[seq] = timer;
}

void Page::SetTimerToKillOnRClickCancel(TimerCallback* timer, DynaSeq* seq) {
    m_timers.m_KillOnRClickCancel[seq] = timer;
}

void Page::SetTimerToKillOnOutof(TimerCallback* timer, DynaSeq* seq) { m_timers.m_KillOnOutof[seq] = timer; }

void Page::SetTimerToKillOnInto(TimerCallback* timer, DynaSeq* seq) { m_timers.m_KillOnInto[seq] = timer; }

void Page::DynaClickCancel(DynaButton* button) {
    if (button == nullptr) return;
    for (DynaSeq* seq : {button->GetClickSeq(), button->GetDoubleClickSeq(), button->GetCancelClickSeq()}) {
        CancelTimer(m_timers.Take(m_timers.m_KillOnClickCancel, seq));
    }
}

void Page::DynaRClickCancel(DynaButton* button) {
    if (button == nullptr) return;
    for (DynaSeq* seq : {button->GetRClickSeq(), button->GetRDoubleClickSeq(), button->GetCancelRClickSeq()}) {
        CancelTimer(m_timers.Take(m_timers.m_KillOnRClickCancel, seq));
    }
}

void Page::CheckTimers(DWORD now) {
    for (Page* child : std::list<Page*>(m_ChildPages)) {
        if (child != nullptr) child->CheckTimers(now);
    }
    ApplySoundEnds();
    if (m_timers.m_Timers.empty()) return;

    // The clock wraps: the time passed is a signed difference; a clock set
    // back counts as no time.
    const int passed = static_cast<int>(now - m_timers.m_dwLastTimerCheck);
    for (TimerCallback* timer : m_timers.m_Timers) {
        if (passed > 0 && static_cast<DWORD>(passed) < timer->m_dwRemaining) {
            timer->m_dwRemaining -= static_cast<DWORD>(passed);
        } else if (passed > 0) {
            timer->m_dwRemaining = 0;
        }
    }
    m_timers.m_dwLastTimerCheck = now;

    for (auto it = m_timers.m_Timers.begin(); it != m_timers.m_Timers.end(); ++it) {
        TimerCallback* timer = *it;
        if (timer->m_dwRemaining != 0) {
            if (m_pMotherPage != nullptr) {
                m_pMotherPage->SetMaxWait(timer->m_dwRemaining);
            } else if (timer->m_dwRemaining < m_dwMaxWait) {
                m_dwMaxWait = timer->m_dwRemaining;
            }
            continue;
        }
        // Out of the list before it runs: the callback may set or cancel
        // timers.
        m_timers.m_Timers.erase(it);
        m_timers.ForgetKillEntries(timer);
        if (timer->m_pCallback != nullptr) {
            (PtrUmbastler2()->*timer->m_pCallback)(timer->m_dwData);
        } else if (timer->m_pDirectCallback != nullptr) {
            timer->m_pDirectCallback(timer->m_dwData);
        }
        delete timer;
        return;
    }
}

// ---- Callback bindings --------------------------------------------------------

void Page::CallBackSerializerTriggered() {
    m_timers.m_bCallbackTriggered.store(true, std::memory_order_release);
    m_timers.m_Callbacks.SetTriggered();
}

void Page::ClearCallback(CallBackSerializer* serializer) {
    if (serializer == nullptr || m_timers.m_Callbacks.IsEmpty()) return;
    m_timers.m_Callbacks.Remove(serializer);
}

// The page keeps no map of its active objects: a dying object has nothing
// to leave.
void Page::RemoveActiveObjectFromMap(ActiveObject*) {}

CallBackSerializer* Page::SetPosCallback(void (Page::*callback)(ActiveObject*, int, int), ActiveObject* object) {
    auto* serializer = new PosCallBackSerializer(callback, object, this);
    m_timers.m_Callbacks.Add(serializer);
    return serializer;
}

CallBackSerializer* Page::SetKillCallback(void (Page::*callback)(ActiveObject*, bool,
                                                                 std::map<CString, ActiveObject*>::iterator),
                                          ActiveObject* object) {
    auto* serializer = new KillCallBackSerializer(callback, object, this);
    m_timers.m_Callbacks.Add(serializer);
    return serializer;
}

CallBackSerializer* Page::SetNodeCallback(void (Page::*callback)(short), const char* name) {
    auto* serializer = new NodeCallBackSerializer(callback, name, this);
    m_timers.m_Callbacks.Add(serializer);
    return serializer;
}

CallBackSerializer* Page::SetNodeCallback(void (Page::*callback)(void*), const char* name, void* parm) {
    auto* serializer = new NodeCallBackSerializerWithParm(callback, name, this, parm);
    m_timers.m_Callbacks.Add(serializer);
    return serializer;
}

TransMatChangedCallBackSerializer* Page::SetTransMatChangedCallback(void (Page::*callback)(TransformMatrix*, void*),
                                                                    TransformMatrix* matrix, void* parm) {
    auto* serializer = new TransMatChangedCallBackSerializer(callback, matrix, parm, this);
    if (matrix != nullptr) matrix->SetChangedCallbackSerializer(serializer);
    m_timers.m_Callbacks.Add(serializer);
    return serializer;
}

CallBackSerializer* Page::SetSoundCallback(void (Page::*done)(void*), void (Page::*cancelled)(void*),
                                           const char* soundName, int group, void* data) {
    auto* serializer =
        new SoundCallBackSerializer(CString(soundName != nullptr ? soundName : ""), group, done, cancelled, data, this);
    m_timers.m_Callbacks.Add(serializer);
    return serializer;
}

CallBackSerializer* Page::SetDirectSoundCallback(void (*done)(void*), void (*cancelled)(void*), CString soundName,
                                                 int group, void* data) {
    auto* record = new DirectCallbackRecord{done, cancelled, data};
    return SetSoundCallback(&Page::SerializedSoundCallback, &Page::SerializedSoundCallbackCancelled, soundName, group,
                            record);
}

std::atomic<int>* Page::SetDirectEventCallback(void (*done)(void*), void (*cancelled)(void*), void* data) {
    auto* record = new DirectCallbackRecord{done, cancelled, data};
    auto* serializer = new EventCallBackSerializer(&Page::SerializedSoundCallback,
                                                   &Page::SerializedSoundCallbackCancelled, record, this);
    m_timers.m_Callbacks.Add(serializer);
    return serializer->GetTrigger();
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
    if (name == nullptr) name = "";
    void* found = nullptr;
    if (m_script.m_NodeCallbacks.Lookup(name, found) && found != nullptr) {
        auto* record = static_cast<NCB*>(found);
        if (callback == nullptr && data == nullptr) {
            m_script.m_NodeCallbacks.RemoveKey(name);
            record->Kill();
            return;
        }
        record->m_pCallback = callback;
        record->m_pData = data;
        return;
    }
    if (callback == nullptr && data == nullptr) return;
    auto* record = new NCB;
    record->m_pCallback = callback;
    record->m_pData = data;
    m_script.m_NodeCallbacks[name] = record;
}

void Page::NodeCallback(const char* name, short value) {
    void* found = nullptr;
    if (!m_script.m_NodeCallbacks.Lookup(name != nullptr ? name : "", found) || found == nullptr) return;
    const NCB* record = static_cast<NCB*>(found);
    if (record->m_pCallback != nullptr) record->m_pCallback(record->m_pData, value);
}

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
