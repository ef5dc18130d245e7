#pragma once
// A page's timer and callback service (Page::m_timers): the page's timers
// (counted down once a turn; at most one expired timer fires per turn, in
// list order), the script waits that die with a cancelled click or as the
// mouse enters or leaves, and the callback serializers whose triggers the
// turn delivers.  `Timer` is the page's timer record (Page::TimerCallback),
// which Page declares itself; PageTimers.cpp makes the service for it.  The
// service owns the timers and the serializers.  Page thread only, except
// Triggered, which any thread may call.
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/pages/PageTimerState.h"

class CallBackSerializer;
class DynaButton;
class Page;

template <class Timer>
class PageTimers : public PageTimerState<Timer> {
public:
    using Callback = decltype(Timer::m_pCallback);
    using DirectCallback = decltype(Timer::m_pDirectCallback);

    explicit PageTimers(Page* page) : m_pPage(page) {}
    PageTimers(const PageTimers&) = delete;
    PageTimers& operator=(const PageTimers&) = delete;

    // A new timer of `ms` with its datum at the end of the list; the first
    // timer of an empty list takes the clock as the count-down's base.
    Timer* Add(DWORD ms, DWORD data);
    // The same with the page's member callbacks (either may be null), or
    // with plain functions.
    Timer* Set(DWORD ms, Callback callback, DWORD data, Callback cancelCallback);
    Timer* SetDirect(DWORD ms, DirectCallback callback, DWORD data, DirectCallback cancelCallback);
    // A timer still in the list leaves it and the kill maps, and its cancel
    // callbacks run; one that fired or was cancelled before is not touched.
    void Cancel(Timer* timer);
    // The waits of the declaration's click (right-click) sequences are
    // cancelled: Click, DoubleClick, CancelClick (RClick, RDoubleClick,
    // CancelRClick).
    void CancelClickWaits(DynaButton* button);
    void CancelRClickWaits(DynaButton* button);
    // Counts the timers down by the time since the last check, lowers the
    // top page's wait to the nearest pending one, and fires the first
    // expired timer (out of the list first: its callback may set or cancel
    // timers).
    void Check(DWORD now);
    // As the page ends: every serializer goes and every timer is cancelled.
    void KillAll();

    // Callback bindings: the serializer joins the page's list, which owns it.
    template <class Serializer>
    Serializer* Bind(Serializer* serializer) {
        this->m_Callbacks.Add(serializer);
        return serializer;
    }
    // Removes the serializer from the list and deletes it.
    void Clear(CallBackSerializer* serializer);
    // Some serializer is triggered (any thread).
    void Triggered();
    // When some serializer was triggered, every serializer checks its own.
    void DeliverTriggered();

private:
    Page* m_pPage;
};
