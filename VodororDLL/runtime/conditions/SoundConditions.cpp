// The repeat condition that holds while a sound plays.
#include "VodororDLL/runtime/conditions/SoundConditions.h"

#include <utility>

#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/runtime/sequences/SoundNodes.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/sound/Sound.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "VodororDLL/sound/SoundServer.h"

IMPLEMENT_SERIAL_VERSION(SoundConditionControl);
IMPLEMENT_SERIAL_VERSION(SoundVolConditionControl);

IMPLEMENT_SERIAL(SoundConditionControl, ConditionControl, 1)
IMPLEMENT_SERIAL(SoundVolConditionControl, SoundConditionControl, 1)

namespace {

constexpr short kSoundConditionVersion = 4;
// The range starts at 3, so older forms of this class are not accepted; version 3 still has the
// version word before every object.
constexpr short kSoundConditionOldest = 3;
constexpr short kSoundConditionPerObject = 3;
constexpr short kSoundVolConditionVersion = 2;
constexpr short kSoundVolConditionOldest = 1;
constexpr short kSoundVolConditionPerObject = 1;

// Engine times wrap: "past" is a positive signed difference.
bool IsPast(unsigned long time, unsigned long deadline) {
    // A deadline of 0xFFFFFFF0 and a time of 5 differ by 21, which counts as past. Equal times
    // give 0 and do not.
    return static_cast<int32_t>(static_cast<DWORD>(time) - static_cast<DWORD>(deadline)) > 0;
}

// m_nData is what Check answers, so 0 ends the repetition. With m_nSound at -1 neither Check nor
// the destructor touches a notification again.
void MakeInactive(Condition* condition) {
    condition->m_nData = 0;
    condition->m_pData = nullptr;
    condition->m_nSound = -1;
}

}  // namespace

// The name is copied and the caller keeps its own; the extra time is taken over and deleted by the
// destructor.
SoundConditionControl::SoundConditionControl(const CObString* name, Value* extraTime)
    : m_pName(name ? new CObString(*name) : nullptr), m_pExtraTime(extraTime) {}

SoundConditionControl::~SoundConditionControl() {
    DObject::Kill(m_pName);
    DObject::Kill(m_pExtraTime);
}

void SoundConditionControl::CollectSounds(SoundServer* server) {
    // The server is kept for Init, which asks it for the length and the wave. The wave found
    // earlier is forgotten because it may belong to another set.
    m_pServer = server;
    m_pWave = nullptr;
    if (server && m_pName) server->AddSound(*m_pName);
}

int SoundConditionControl::Play(_WAVEHDREX* wave) { return PlayMemoryWave(wave); }

// Has two forms. With a name it starts that sound and waits for it; without one it waits for the
// sound the sequence played last. In both m_dwEnd limits the wait, so the repetition ends even if
// no end is ever reported.
void SoundConditionControl::Init(NodeSequence* sequence, unsigned long time, Condition* condition) {
    int id = -1;
    if (m_pName) {
        // Start time plus sound length plus extra time: a start at 1000, a length of 2000 and an
        // extra 500 give 3500. Without a server the default play time stands in for the length.
        DWORD deadline =
            static_cast<DWORD>(time) + (m_pServer ? m_pServer->GetSoundLength(*m_pName) : Sound::kDefaultPlayTime);
        if (m_pExtraTime)
            deadline += static_cast<DWORD>(m_pExtraTime->GetValue(sequence ? sequence->GetPage() : nullptr));
        condition->m_dwEnd = deadline;
        // Asked each time: a later sound set may have freed a wave found before.
        m_pWave = m_pServer ? m_pServer->GetSound(*m_pName) : nullptr;
        // m_nData is still 0 here, so the first check ends the repetition when there is no wave to
        // play.
        if (!m_pWave) return;
        // Set before the attempt to play: with sound off, the repetition still holds until the
        // deadline, about as long as the sound would have lasted.
        condition->m_nData = 1;
        condition->m_pData = m_pWave;
        if (!SequenceSoundEnabled(sequence)) return;
        id = Play(m_pWave);
        // A wave that did not start holds like one with sound off: it will
        // report no end, and it is not the sequence's sound.
        if (id == 0) return;
        // Only a sound that really started gets this allowance, and only when no extra time was
        // given. The end notification can then come before the deadline does.
        if (!m_pExtraTime) condition->m_dwEnd = deadline + kExtraTime;
        // Recorded before the notification is asked for, so that Check and the destructor know
        // which one to withdraw.
        condition->m_nSound = id;
        sequence->PlayingSound(id);
    } else {
        // -1 means the sequence has played no sound, so there is nothing to wait for.
        if (!sequence || sequence->GetLastSound() == -1) {
            MakeInactive(condition);
            return;
        }
        id = sequence->GetLastSound();
        // No length is looked up for a sound that is already under way; the sequence's own next
        // time serves as the deadline.
        condition->m_dwEnd = static_cast<DWORD>(sequence->GetNextTime());
        condition->m_nData = 1;
        condition->m_pData = nullptr;
        condition->m_nSound = id;
    }
    // A sound that has ended already reports at once, here.
    SetNotifyCallBack(static_cast<DWORD>(id), &SndNotify, reinterpret_cast<DWORD_PTR>(condition),
                      static_cast<DWORD_PTR>(id));
}

int SoundConditionControl::Check(NodeSequence*, unsigned long time, Condition* condition) {
    // The exchange takes the report and clears it in one step, so an end is acted on once. It sets
    // m_nSound to -1, which makes the withdrawal below unnecessary.
    if (condition->m_bSoundEnded.exchange(0, std::memory_order_acquire) != 0) MakeInactive(condition);
    if (IsPast(time, condition->m_dwEnd)) {
        // Taken back under the library's lock: after this no end can reach
        // the record.
        if (condition->m_nSound != -1) SetNotifyCallBack(static_cast<DWORD>(condition->m_nSound), nullptr, 0, 0);
        condition->m_nSound = -1;
        condition->m_nData = 0;
    }
    return condition->m_nData;
}

// May run on the sound thread, so it only raises the atomic flag and leaves the plain fields to
// Check. The record must outlive the notification, which is why the destructor withdraws it.
void SoundConditionControl::SndNotify(DWORD_PTR condition, DWORD_PTR) {
    reinterpret_cast<Condition*>(condition)->m_bSoundEnded.store(1, std::memory_order_release);
}

void SoundConditionControl::Serialize(CArchive& ar) {
    ConditionControl::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionSoundConditionControl, kSoundConditionVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionSoundConditionControl, kSoundConditionPerObject, kSoundConditionOldest,
                            kSoundConditionVersion);
    // Held in a local until the name has been read too, so no member changes if either read
    // throws.
    auto* extraTime = static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value)));
    CObString* name = nullptr;
    try {
        name = StringPool::LoadOwnedName(ar);
    } catch (...) {
        // No member owns the extra time yet, so it has to be freed here before the exception goes
        // on.
        DObject::Kill(extraTime);
        throw;
    }
    DObject::Kill(std::exchange(m_pExtraTime, extraTime));
    DObject::Kill(std::exchange(m_pName, name));
}

// Init calls Play for the named form, so this override changes only how the wave is started; the
// deadline, notification and checks stay those of the base.
int SoundVolConditionControl::Play(_WAVEHDREX* wave) { return PlayMemoryWaveInGroup(wave, m_nGroup); }

void SoundVolConditionControl::Serialize(CArchive& ar) {
    SoundConditionControl::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionSoundVolConditionControl, kSoundVolConditionVersion);
        ar << m_nGroup;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionSoundVolConditionControl, kSoundVolConditionPerObject,
                            kSoundVolConditionOldest, kSoundVolConditionVersion);
    // The group follows the whole SoundConditionControl part and is read straight into the member.
    ar >> m_nGroup;
}
