#pragma once
// The sound commands: StartSound (a named sound of the wave collection,
// once or looped, in a volume group), StopSound, and Wait(Sound(...)),
// whose run waits until the named sound ends (DynaSeq.h).
//
// Archive forms (after the DynaCom part; names are script string objects):
//   DynaStopSound   version 2 (accepted 1..2, read before every command of
//                   the class while the version read is 1); the sound name
//   DynaStartSound  version 2 (accepted 1..2, per object while 1); the sound
//                   name, looped (16-bit), volume group (16-bit)
//   DynaWaitSound   version 3 (accepted 1..3, per object while <= 2);
//                   versions 2 and 3: volume group (16-bit), sound name;
//                   version 1: the sound name
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class SimpString;

class DynaStopSound : public DynaCom {
    DECLARE_SERIAL(DynaStopSound)
public:
    // Takes the name (null: none).
    explicit DynaStopSound(SimpString* name) : m_pSound(name) {}
    ~DynaStopSound() override;

    // Page::StopSound with the rendered name; nothing without a name.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kStopSound; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaStopSound;

protected:
    DynaStopSound() = default;

    SimpString* m_pSound = nullptr;
};

class DynaStartSound : public DynaCom {
    DECLARE_SERIAL(DynaStartSound)
public:
    // Takes the name (null: none); group 0, played once.
    explicit DynaStartSound(SimpString* name) : m_pSound(name) {}
    ~DynaStartSound() override;

    short GetVolumeGroup() const { return m_nVolumeGroup; }
    void SetVolumeGroup(short group) { m_nVolumeGroup = group; }
    short GetLooped() const { return m_nLooped; }
    void SetLooped(short looped) { m_nLooped = looped; }

    // Page::AddSound with the rendered name, the group and looped; nothing
    // without a name.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kStartSound; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaStartSound;

protected:
    DynaStartSound() = default;

    SimpString* m_pSound = nullptr;
    short m_nVolumeGroup = 0;
    short m_nLooped = 0;
};

class DynaWaitSound : public DynaCom {
    DECLARE_SERIAL(DynaWaitSound)
public:
    // Takes the name (null: none); group 0.
    explicit DynaWaitSound(SimpString* name) : m_pSound(name) {}
    ~DynaWaitSound() override;

    short GetVolumeGroup() const { return m_nVolumeGroup; }
    void SetVolumeGroup(short group) { m_nVolumeGroup = group; }
    // The name rendered for the page without clone handler; "" for none.
    CString GetSoundName(Page* page) const;

    // Run as a single step: plays the sound once in the group, without
    // waiting; nothing without a name or when the collection lacks it.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kWaitSound; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaWaitSound;

protected:
    DynaWaitSound() = default;

    SimpString* m_pSound = nullptr;
    short m_nVolumeGroup = 0;
};
