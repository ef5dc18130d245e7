#pragma once
// The repeat condition that holds while a sound plays: its own sound, played
// when the repeat starts, or without a name the sequence's current sound.  It
// holds until the sound ends or its deadline passes: the play time plus
// 4000 ms, or plus the extra time when the control has one (with sound off,
// or when the wave did not start, the play time plus the extra time only).
//
// The sound's end arrives on the sound thread: the end function only raises
// the condition record's end mark (Condition::m_bSoundEnded), registered
// with the record as its value.  Check, on the page thread, turns the mark
// into the inactive state.  The record takes its registration back under
// the sound library's lock when its deadline passes and before it dies, so
// no end reaches a record that is gone.  The library keeps one end function
// per sound: of several conditions waiting for one sound, the newest hears
// its end.
//
// Archive forms (after the ConditionControl part; a version word is read
// again before each further object of the class while the one read is below
// the current):
//   SoundConditionControl     version 4 (accepted 3..4); the extra time (a
//                             Value object of any kind, or null; owned); the
//                             name (a pooled text of the current project's
//                             string pool in a CAS archive, else a CObString
//                             object; null for none)
//   SoundVolConditionControl  the base's part; version 2 (accepted 1..2); the
//                             group (32 bits signed)
#include <cstdint>

#include "Sources/CObString.h"
#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/sound/WaveRecord.h"  // DWORD_PTR, _WAVEHDREX

class SoundConditionControl : public ConditionControl {
    DECLARE_SERIAL(SoundConditionControl)
public:
    SoundConditionControl() = default;
    // Copies the name (null: wait for the sequence's current sound) and takes
    // the extra time over (null: 4000 ms after the play time).
    SoundConditionControl(const CObString* name, Value* extraTime);
    ~SoundConditionControl() override;

    // Non-zero while the sound plays and the deadline has not passed.
    int Check(NodeSequence* sequence, unsigned long time, Condition* condition) override;
    // Plays the sound (or takes the sequence's current one) and registers
    // for its end.
    void Init(NodeSequence* sequence, unsigned long time, Condition* condition) override;
    // Enters the name, when there is one, into the set being collected and
    // remembers the set.
    void CollectSounds(SoundServer* server) override;
    // Starts the wave once; the id, 0 when nothing started.
    virtual int Play(_WAVEHDREX* wave);

    // The end function of the condition's sound (sound thread, the sound
    // library's lock held): `condition` is the Condition record.
    static void SndNotify(DWORD_PTR condition, DWORD_PTR id);

    const CObString* GetName() const { return m_pName; }
    Value* GetExtraTime() const { return m_pExtraTime; }

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    static short sm_versionSoundConditionControl;

    // The allowance after the play time without an extra time.
    static constexpr DWORD kExtraTime = 4000;

protected:
    CObString* m_pName = nullptr;
    Value* m_pExtraTime = nullptr;
    _WAVEHDREX* m_pWave = nullptr;  // the wave found at the last Init
    SoundServer* m_pServer = nullptr;
};

// A SoundConditionControl whose sound plays in a sound group.
class SoundVolConditionControl : public SoundConditionControl {
    DECLARE_SERIAL(SoundVolConditionControl)
public:
    SoundVolConditionControl() = default;
    SoundVolConditionControl(const CObString* name, Value* extraTime, int32_t group)
        : SoundConditionControl(name, extraTime), m_nGroup(group) {}

    int Play(_WAVEHDREX* wave) override;
    int32_t GetGroup() const { return m_nGroup; }

    void Serialize(CArchive& ar) override;

    static short sm_versionSoundVolConditionControl;

private:
    int32_t m_nGroup = 0;
};
