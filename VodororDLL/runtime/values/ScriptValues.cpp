// Script numbers: evaluation for a page and the archive forms.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

#include <cstdint>
#include <utility>

#include "Platform/kernel/Random.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"

// Answers a script number as a constant, a page variable or a random draw, and reads or writes
// each kind in an archive. The derived classes run Value::Serialize first in both directions, so
// the base's version word and number come before their own fields. Each class keeps its version in
// a static shared by its objects, which the SerialInit calls are handed before any field of that
// class is moved.
IMPLEMENT_SERIAL_VERSION(Value);
IMPLEMENT_SERIAL_VERSION(VarValue);
IMPLEMENT_SERIAL_VERSION(RndValue);

IMPLEMENT_SERIAL(Value, DObject, 1)
IMPLEMENT_SERIAL(VarValue, Value, 1)
IMPLEMENT_SERIAL(RndValue, Value, 1)

namespace {

constexpr short kValueVersion = 2;
constexpr short kValueOldest = 1;
constexpr short kValuePerObject = 1;
constexpr short kVarValueVersion = 4;
constexpr short kVarValueOldest = 2;
constexpr short kVarValuePerObject = 2;
// Versions up to this one follow the name with a project reference.
constexpr short kVarValueLastWithProject = 3;
constexpr short kRndValueVersion = 2;
constexpr short kRndValueOldest = 1;
constexpr short kRndValuePerObject = 1;

}  // namespace

// ---- Value -------------------------------------------------------------------

LONG Value::GetValue(Page*) { return m_lValue; }

void Value::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Leaves before the version word too, so nothing of this part reaches the archive.
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionValue, kValueVersion);
        ar << m_lValue;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionValue, kValuePerObject, kValueOldest, kValueVersion);
    ar >> m_lValue;
}

// ---- VarValue ----------------------------------------------------------------

VarValue::VarValue(const char* name) : Value(0) {
    if (name) m_pName = new CObString(name);
}

VarValue::~VarValue() { DObject::Kill(m_pName); }

CString VarValue::GetName() const { return m_pName ? CString(*m_pName) : CString(); }

LONG VarValue::GetValue(Page* page) {
    // An unnamed variable is still looked up, under the empty name; only a null page skips the
    // lookup.
    return page ? page->GetValue(m_pName ? static_cast<const char*>(*m_pName) : "") : 0;
}

void VarValue::Serialize(CArchive& ar) {
    Value::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionVarValue, kVarValueVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionVarValue, kVarValuePerObject, kVarValueOldest, kVarValueVersion);
    // The new name is loaded before the old one is released, so a load that throws leaves m_pName
    // as it was.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    if (version <= kVarValueLastWithProject) {
        // Read only to move the archive past the reference; without it the next object would be
        // read from the wrong place.
        Project* project = nullptr;
        ar >> project;
    }
}

// ---- RndValue ----------------------------------------------------------------

LONG RndValue::GetValue(Page*) {
    // In 64 bits: the range of two 32-bit bounds may exceed 32 bits.
    const int64_t range = static_cast<int64_t>(m_lUpper) - m_lValue + 1;
    // Also keeps a zero range, as with lower 5 and upper 4, from reaching the modulo below.
    if (range <= 0) return m_lValue;
    // With bounds 3 and 7 the range is 5, the remainder 0 to 4, and the result 3 to 7.
    return static_cast<LONG>(m_lValue + platform::crt::rand() % range);
}

void RndValue::Serialize(CArchive& ar) {
    Value::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionRndValue, kRndValueVersion);
        ar << m_lUpper;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionRndValue, kRndValuePerObject, kRndValueOldest, kRndValueVersion);
    ar >> m_lUpper;
}
