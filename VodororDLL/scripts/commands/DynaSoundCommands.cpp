// StartSound, StopSound and Wait(Sound(...)): their effect, script text and
// archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaSoundCommands.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace {

// Group 0 gives an empty text, so script text names a channel only when one is set: 3 gives ",
// Channel(3)". The leading comma belongs to the clause, so callers append it straight after the
// sound.
CString Channel(short group) {
    CString text;
    if (group != 0) text.Format(", Channel(%d)", static_cast<int>(group));
    return text;
}

}  // namespace

IMPLEMENT_SERIAL_VERSION(DynaStopSound);
IMPLEMENT_SERIAL_VERSION(DynaStartSound);
IMPLEMENT_SERIAL_VERSION(DynaWaitSound);
IMPLEMENT_SERIAL(DynaStopSound, DynaCom, 1)
IMPLEMENT_SERIAL(DynaStartSound, DynaCom, 1)
IMPLEMENT_SERIAL(DynaWaitSound, DynaCom, 1)

namespace {

// For each class, Oldest and Version bound the accepted range, and PerObject is the highest
// version whose word stands before every command. Changing one changes which bytes loading takes
// as a version word.
constexpr short kStopSoundVersion = 2;
constexpr short kStopSoundOldest = 1;
constexpr short kStopSoundPerObject = 1;
constexpr short kStartSoundVersion = 2;
constexpr short kStartSoundOldest = 1;
constexpr short kStartSoundPerObject = 1;
constexpr short kWaitSoundVersion = 3;
constexpr short kWaitSoundOldest = 1;
constexpr short kWaitSoundPerObject = 2;
// The first version with a volume group.
constexpr short kWaitSoundWithGroup = 2;

}  // namespace

// ---- DynaStopSound ------------------------------------------------------------

DynaStopSound::~DynaStopSound() { SimpString::KillHeld(m_pSound); }

void DynaStopSound::Execute(Page* page, DynaCloneHandler* handler) {
    // The name is rendered through the handler, so a command run for a cloned button stops the
    // sound under the clone's name.
    if (page != nullptr && m_pSound != nullptr) page->StopSound(m_pSound->Char(page, handler));
}

void DynaStopSound::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        // Without archive storing, the call ends here: neither the version word nor the name
        // follows the base part.
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaStopSound, kStopSoundVersion);
        ar.WriteObject(m_pSound);
        return;
    }
    // The version word comes right after the base part and has to be taken before the name, as in
    // storing.
    SerialInit::LoadVersion(ar, sm_versionDynaStopSound, kStopSoundPerObject, kStopSoundOldest, kStopSoundVersion);
    Replace(m_pSound, SimpString::LoadHeld(ar));
}

// ---- DynaStartSound -----------------------------------------------------------

DynaStartSound::~DynaStartSound() { SimpString::KillHeld(m_pSound); }

void DynaStartSound::Execute(Page* page, DynaCloneHandler* handler) {
    // Group and looped are passed here in the opposite order to the archive, which holds looped
    // first.
    if (page != nullptr && m_pSound != nullptr)
        page->AddSound(m_pSound->Char(page, handler), m_nVolumeGroup, m_nLooped);
}

void DynaStartSound::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaStartSound, kStartSoundVersion);
        ar.WriteObject(m_pSound);
        // Both values are 16-bit, so a changed order would go unnoticed on loading: looped 1 with
        // group 3 would come back as looped 3 in group 1.
        ar << m_nLooped << m_nVolumeGroup;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaStartSound, kStartSoundPerObject, kStartSoundOldest, kStartSoundVersion);
    Replace(m_pSound, SimpString::LoadHeld(ar));
    ar >> m_nLooped >> m_nVolumeGroup;
}

// ---- DynaWaitSound ------------------------------------------------------------

DynaWaitSound::~DynaWaitSound() { SimpString::KillHeld(m_pSound); }

// The null handler means that a cloned button's name rewriting does not apply here, unlike in the
// start and stop commands.
CString DynaWaitSound::GetSoundName(Page* page) const { return SimpString::Char(m_pSound, page, nullptr); }

void DynaWaitSound::Execute(Page* page, DynaCloneHandler*) {
    if (m_pSound == nullptr) return;
    // The loaded wave belongs to this call, so every path after a successful load has to reach
    // FreeMemoryWave.
    LPWAVEHDREX wave = LoadCollectedWave(GetSoundName(page));
    if (wave == nullptr) return;
    // Playing takes a copy of its own: the loaded wave goes at once.
    PlayMemoryWaveInGroup(wave, m_nVolumeGroup);
    FreeMemoryWave(wave);
}

void DynaWaitSound::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaWaitSound, kWaitSoundVersion);
        // The group goes before the name here, the reverse of DynaStartSound, and loading relies
        // on that order.
        ar << m_nVolumeGroup;
        ar.WriteObject(m_pSound);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaWaitSound, kWaitSoundPerObject, kWaitSoundOldest, kWaitSoundVersion);
    // A version 1 archive holds no group, so the value is set to 0 first and the name follows the
    // version word directly.
    m_nVolumeGroup = 0;
    if (version >= kWaitSoundWithGroup) ar >> m_nVolumeGroup;
    Replace(m_pSound, SimpString::LoadHeld(ar));
}

CString DynaStopSound::DumpSource() const { return "StopSound(" + ScriptSource(m_pSound) + ")"; }

CString DynaStartSound::DumpSource() const {
    // The clauses keep a fixed order of sound, channel, looped: group 2 with looped 1 ends in ",
    // Channel(2), Looped)", while group 0 with looped 0 leaves just the sound.
    CString text = "StartSound(" + ScriptSource(m_pSound) + Channel(m_nVolumeGroup);
    if (m_nLooped != 0) text += ", Looped";
    return text + ")";
}

CString DynaWaitSound::DumpSource() const {
    // The inner parenthesis closes before the channel, which is therefore an argument of Wait and
    // not of Sound: group 2 ends in "), Channel(2))".
    return "Wait(Sound(" + ScriptSource(m_pSound) + ")" + Channel(m_nVolumeGroup) + ")";
}
