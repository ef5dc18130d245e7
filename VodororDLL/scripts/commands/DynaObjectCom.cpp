// The Object command: its effect, script text and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaObjectCom.h"

#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

// Starts an object on the page by a name that is a script string, and archives and prints that
// command. The name is rendered when the command runs, so the page and clone handler of that
// moment decide which object starts.
IMPLEMENT_SERIAL_VERSION(DynaObjectCom);
IMPLEMENT_SERIAL(DynaObjectCom, DynaCom, 1)

namespace {

// Version 2 has its word before each command; from version 3 on it is not repeated.
constexpr short kObjectComVersion = 3;
constexpr short kObjectComOldest = 2;
constexpr short kObjectComPerObject = 2;

}  // namespace

DynaObjectCom::~DynaObjectCom() { SimpString::KillHeld(m_pObject); }

// With no handler, a name that depends on the clone can come out differently here than in Execute.
CString DynaObjectCom::GetDynaObjectName(Page* page) const { return SimpString::Char(m_pObject, page, nullptr); }

void DynaObjectCom::Execute(Page* page, DynaCloneHandler* handler) {
    if (page != nullptr) page->Object(SimpString::Char(m_pObject, page, handler));
}

void DynaObjectCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaObjectCom, kObjectComVersion);
        ar.WriteObject(m_pObject);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaObjectCom, kObjectComPerObject, kObjectComOldest, kObjectComVersion);
    // Loaded before the old name is replaced, so a load that throws keeps the old one.
    SimpString* name = SimpString::LoadHeld(ar);
    Replace(m_pObject, name);
}

CString DynaObjectCom::DumpSource() const { return "Object(" + ScriptSource(m_pObject) + ")"; }
