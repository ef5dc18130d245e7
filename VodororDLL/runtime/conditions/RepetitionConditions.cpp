// Timer and wait conditions.
#include "VodororDLL/runtime/conditions/RepetitionConditions.h"

#include <cstdint>
#include <utility>

#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

IMPLEMENT_SERIAL_VERSION(TimerConditionControl);
IMPLEMENT_SERIAL_VERSION(WaitConditionControl);

IMPLEMENT_SERIAL(TimerConditionControl, ConditionControl, 1)
IMPLEMENT_SERIAL(WaitConditionControl, ConditionControl, 1)

namespace {

// Both classes in this file share these version numbers, so changing one of them changes the
// archive form of both.
constexpr short kRepetitionVersion = 2;
constexpr short kRepetitionOldest = 1;
constexpr short kRepetitionPerObject = 1;

}  // namespace

// ---- TimerConditionControl ---------------------------------------------------

TimerConditionControl::~TimerConditionControl() { DObject::Kill(m_pDuration); }

void TimerConditionControl::Init(NodeSequence* sequence, unsigned long time, Condition* condition) {
    Page* const page = sequence != nullptr ? sequence->GetPage() : nullptr;
    const auto duration = static_cast<int16_t>(m_pDuration != nullptr ? m_pDuration->GetValue(page) : 0);
    // The duration is widened with its sign before the addition, so -100 at time 1000 gives an end
    // of 900. The sum is cut to 32 bits and may wrap: a start of 0xFFFFFFF0 plus 32 ends at 0x10.
    condition->m_dwEnd = static_cast<DWORD>(time + static_cast<unsigned long>(static_cast<long>(duration)));
}

int TimerConditionControl::Check(NodeSequence*, unsigned long time, Condition* condition) {
    // The signed difference stays right across the wrap: with an end of 0x10, a check at
    // 0xFFFFFFF0 gives -32 and holds, one at 0x10 gives 0 and still holds, and one at 0x11 gives 1
    // and ends the repetition.
    return static_cast<int32_t>(static_cast<DWORD>(time) - static_cast<DWORD>(condition->m_dwEnd)) <= 0 ? 1 : 0;
}

void TimerConditionControl::Serialize(CArchive& ar) {
    ConditionControl::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionTimerConditionControl, kRepetitionVersion);
        ar.WriteObject(m_pDuration);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionTimerConditionControl, kRepetitionPerObject, kRepetitionOldest,
                            kRepetitionVersion);
    // The read comes before the exchange, so a failed read leaves the old duration in place and
    // owned.
    DObject::Kill(std::exchange(m_pDuration, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value)))));
}

// ---- WaitConditionControl ----------------------------------------------------

int WaitConditionControl::Check(NodeSequence*, unsigned long, Condition* condition) {
    // Only reports the flag; it has to be lowered from outside, and no time limit applies here.
    return condition->m_bWaitContinue;
}

void WaitConditionControl::Init(NodeSequence*, unsigned long, Condition* condition) { condition->m_bWaitContinue = 1; }

void WaitConditionControl::Serialize(CArchive& ar) {
    ConditionControl::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionWaitConditionControl, kRepetitionVersion);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionWaitConditionControl, kRepetitionPerObject, kRepetitionOldest,
                            kRepetitionVersion);
}
