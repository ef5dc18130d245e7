// The command base: its refused creation, its archive part and its source
// position.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

#include "Platform/mfc/Exceptions.h"
#include "Sources/CObString.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

// Supplies what script commands share: the base part of their archive form, default results and
// text helpers. A derived Serialize calls the one here before reading its own version word, so
// this part must consume exactly what was stored for it.
IMPLEMENT_SERIAL_VERSION(DynaCom);

// DynaCom is abstract: an archive that names the class itself is refused.
CObject* DynaCom::CreateObject() {
    VuzMessageBox("Object of pure virtual class DynaCom in archive");
    AfxThrowUserException();
}
AFX_IMPLEMENT_RUNTIMECLASS(DynaCom, DObject, 1, DynaCom::CreateObject)
[[maybe_unused]] CArchive& operator>>(CArchive& ar, DynaCom*& pOb) {
    pOb = static_cast<DynaCom*>(ar.ReadObject(RUNTIME_CLASS(DynaCom)));
    return ar;
}

namespace {

constexpr short kDynaComVersion = 5;
constexpr short kDynaComOldest = 3;
constexpr short kDynaComPerObject = 3;
// The first version that carries the source position.
constexpr short kDynaComWithPosition = 5;

}  // namespace

LONG DynaCom::ExecuteValue(Page*, DynaCloneHandler*) { return -1; }

const char* DynaCom::NameText(const CObString* name) { return name != nullptr ? static_cast<const char*>(*name) : ""; }

void DynaCom::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaCom, kDynaComVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaCom, kDynaComPerObject, kDynaComOldest, kDynaComVersion);
    // Without a stored position, reading on would swallow words that belong to the derived
    // command.
    if (version < kDynaComWithPosition || MemSaved()) return;
    short position[4] = {};
    // The player reads the four words as well and drops them, which keeps the stream in step.
    for (short& word : position) ar >> word;
#ifndef VODOROR_PLAYER
    m_SourcePos = {position[0], position[1], position[2], position[3]};
#endif
}

// Placeholder text for a command kind that does not override this.
CString DynaCom::DumpSource() const { return "missing DumpSource"; }

CString DynaCom::ScriptSource(const SimpString* string) {
    // The fallback contains the quotes themselves, so callers add none.
    return string != nullptr ? string->DumpSource() : CString("\"\"");
}
