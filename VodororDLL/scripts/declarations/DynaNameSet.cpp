// Name sets of button states: the names, their script text and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"

#include <utility>

#include "VodororDLL/runtime/values/ScriptStrings.h"

IMPLEMENT_SERIAL_VERSION(DynaNameSet);
IMPLEMENT_SERIAL(DynaNameSet, DObject, 1)

namespace {

constexpr short kDynaNameSetVersion = 1;
constexpr short kDynaNameSetOldest = 1;
// Below the only accepted version, so the version word is read once per archive.
constexpr short kDynaNameSetPerObject = 0;

}  // namespace

DynaNameSet::~DynaNameSet() {
    for (SimpString* name : m_pNames) SimpString::KillHeld(name);
}

CString DynaNameSet::Name(Slot slot, Page* page) const { return SimpString::Char(m_pNames[slot], page, nullptr); }

void DynaNameSet::Set(Slot slot, SimpString* name) {
    // Setting the string already held must do nothing, or it would be deleted while the slot still
    // points to it. Otherwise the slot gets the new pointer first and the old string is released
    // after; null empties the slot.
    if (m_pNames[slot] != name) SimpString::KillHeld(std::exchange(m_pNames[slot], name));
}

CString DynaNameSet::GetDisabledName(Page* page) const { return Name(kDisabled, page); }
CString DynaNameSet::GetInactiveName(Page* page) const { return Name(kInactive, page); }
CString DynaNameSet::GetActiveName(Page* page) const { return Name(kActive, page); }
CString DynaNameSet::GetRActiveName(Page* page) const { return Name(kRActive, page); }
CString DynaNameSet::GetRLActiveName(Page* page) const { return Name(kRLActive, page); }
CString DynaNameSet::GetFocusName(Page* page) const { return Name(kFocus, page); }
CString DynaNameSet::GetMaskName(Page* page) const { return Name(kMask, page); }

void DynaNameSet::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // A build that does not store archives writes nothing here, not even the version word.
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaNameSet, kDynaNameSetVersion);
        // Empty slots are written as null objects, so a record has an entry for each slot and
        // needs no count.
        for (const SimpString* name : m_pNames) ar.WriteObject(name);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaNameSet, kDynaNameSetPerObject, kDynaNameSetOldest, kDynaNameSetVersion);
    // Slots are filled in enum order, which makes the order of Slot part of the archive format.
    // Set releases the strings from an earlier load.
    for (int slot = 0; slot < kSlots; ++slot) Set(static_cast<Slot>(slot), SimpString::LoadHeld(ar));
}
