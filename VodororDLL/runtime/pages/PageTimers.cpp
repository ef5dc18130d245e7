#include "VodororDLL/runtime/pages/PageTimers.h"

#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"

void Page::TimerCallback::Kill(Page* page) {
    if (m_pCancelCallback != nullptr && page != nullptr) (page->PtrUmbastler2()->*m_pCancelCallback)(m_dwData);
    if (m_pDirectCancelCallback != nullptr) m_pDirectCancelCallback(m_dwData);
    delete this;
}

template <class Timer>
Timer* PageTimers<Timer>::Add(DWORD ms, DWORD data) {
    if (this->m_Timers.empty()) this->m_dwLastTimerCheck = animTimeGetTime();
    auto* timer = new Timer;
    timer->m_dwRemaining = ms;
    timer->m_dwData = data;
    this->m_Timers.push_back(timer);
    return timer;
}

template <class Timer>
Timer* PageTimers<Timer>::Set(DWORD ms, Callback callback, DWORD data, Callback cancelCallback) {
    Timer* timer = Add(ms, data);
    timer->m_pCallback = callback;
    timer->m_pCancelCallback = cancelCallback;
    return timer;
}

template <class Timer>
Timer* PageTimers<Timer>::SetDirect(DWORD ms, DirectCallback callback, DWORD data, DirectCallback cancelCallback) {
    Timer* timer = Add(ms, data);
    timer->m_pDirectCallback = callback;
    timer->m_pDirectCancelCallback = cancelCallback;
    return timer;
}

template <class Timer>
void PageTimers<Timer>::Cancel(Timer* timer) {
    if (timer == nullptr) return;
    for (auto it = this->m_Timers.begin(); it != this->m_Timers.end(); ++it) {
        if (*it != timer) continue;
        this->m_Timers.erase(it);
        // The kill maps forget it too: a later timer made at the same
        // address must not be taken for this one.
        this->ForgetKillEntries(timer);
        timer->Kill(m_pPage);
        return;
    }
}

template <class Timer>
void PageTimers<Timer>::CancelClickWaits(DynaButton* button) {
    if (button == nullptr) return;
    for (DynaSeq* seq : {button->GetClickSeq(), button->GetDoubleClickSeq(), button->GetCancelClickSeq()}) {
        Cancel(this->Take(this->m_KillOnClickCancel, seq));
    }
}

template <class Timer>
void PageTimers<Timer>::CancelRClickWaits(DynaButton* button) {
    if (button == nullptr) return;
    for (DynaSeq* seq : {button->GetRClickSeq(), button->GetRDoubleClickSeq(), button->GetCancelRClickSeq()}) {
        Cancel(this->Take(this->m_KillOnRClickCancel, seq));
    }
}

template <class Timer>
void PageTimers<Timer>::Check(DWORD now) {
    if (this->m_Timers.empty()) return;

    // The clock wraps: the time passed is a signed difference; a clock set
    // back counts as no time.
    const int passed = static_cast<int>(now - this->m_dwLastTimerCheck);
    for (Timer* timer : this->m_Timers) {
        if (passed > 0 && static_cast<DWORD>(passed) < timer->m_dwRemaining) {
            timer->m_dwRemaining -= static_cast<DWORD>(passed);
        } else if (passed > 0) {
            timer->m_dwRemaining = 0;
        }
    }
    this->m_dwLastTimerCheck = now;

    for (auto it = this->m_Timers.begin(); it != this->m_Timers.end(); ++it) {
        Timer* timer = *it;
        if (timer->m_dwRemaining != 0) {
            // The top page waits no longer than the nearest timer.
            m_pPage->SetMaxWait(timer->m_dwRemaining);
            continue;
        }
        // Out of the list before it runs: the callback may set or cancel
        // timers.
        this->m_Timers.erase(it);
        this->ForgetKillEntries(timer);
        if (timer->m_pCallback != nullptr) {
            (m_pPage->PtrUmbastler2()->*timer->m_pCallback)(timer->m_dwData);
        } else if (timer->m_pDirectCallback != nullptr) {
            timer->m_pDirectCallback(timer->m_dwData);
        }
        delete timer;
        return;
    }
}

template <class Timer>
void PageTimers<Timer>::KillAll() {
    this->m_Callbacks.Clear();
    for (Timer* timer : this->m_Timers) timer->Kill(m_pPage);
    this->m_Timers.clear();
}

template <class Timer>
void PageTimers<Timer>::Clear(CallBackSerializer* serializer) {
    if (serializer == nullptr || this->m_Callbacks.IsEmpty()) return;
    this->m_Callbacks.Remove(serializer);
}

template <class Timer>
void PageTimers<Timer>::Triggered() {
    this->m_bCallbackTriggered.store(true, std::memory_order_release);
    this->m_Callbacks.SetTriggered();
}

template <class Timer>
void PageTimers<Timer>::DeliverTriggered() {
    // The list walks a snapshot and skips what went: a serializer that runs
    // may remove itself or others, and add new ones (for the next turn).
    if (!this->m_bCallbackTriggered.exchange(false, std::memory_order_acq_rel) || this->m_Callbacks.IsEmpty()) return;
    this->m_Callbacks.Deliver();
}

template class PageTimers<Page::TimerCallback>;
