#pragma once
// A page's timers and deferred callbacks (Page::m_timers): the timers in
// order of creation with the time of their last count-down, the script
// waits that die on a cancelled click, mouse-in or mouse-out, and the
// callback serializers the turn delivers.  `Timer` is the page's timer
// record (Page::TimerCallback), which the page declares itself.  The page
// owns the timers and the serializers; the kill maps refer to timers of the
// list.  Page thread only, except m_bCallbackTriggered, which any thread may
// raise.
#include <atomic>
#include <initializer_list>
#include <list>
#include <map>

#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/conditions/CallBackSerializerList.h"

class DynaSeq;

template <class Timer>
struct PageTimerState {
    std::list<Timer*> m_Timers;
    DWORD m_dwLastTimerCheck = 0;  // time base of the count-down
    CallBackSerializerList m_Callbacks;
    std::atomic<bool> m_bCallbackTriggered{false};
    // Sequence -> its waiting timer, killed when a click (right click) is
    // cancelled, the mouse enters, the mouse leaves.
    std::map<DynaSeq*, Timer*> m_KillOnClickCancel;
    std::map<DynaSeq*, Timer*> m_KillOnInto;
    std::map<DynaSeq*, Timer*> m_KillOnOutof;
    std::map<DynaSeq*, Timer*> m_KillOnRClickCancel;

    // Takes the sequence's timer out of the kill map, answering it (null for
    // none or a null sequence).
    static Timer* Take(std::map<DynaSeq*, Timer*>& map, DynaSeq* sequence) {
        if (sequence == nullptr) return nullptr;
        const auto found = map.find(sequence);
        if (found == map.end()) return nullptr;
        Timer* timer = found->second;
        map.erase(found);
        return timer;
    }
    // The timer leaves the kill maps (the first entry that holds it in
    // each), as it fires or is cancelled: a later timer made at the same
    // address must not be taken for it.
    void ForgetKillEntries(const Timer* timer) {
        for (std::map<DynaSeq*, Timer*>* map :
             {&m_KillOnClickCancel, &m_KillOnInto, &m_KillOnOutof, &m_KillOnRClickCancel}) {
            for (auto entry = map->begin(); entry != map->end(); ++entry) {
                if (entry->second == timer) {
                    map->erase(entry);
                    break;
                }
            }
        }
    }
};
