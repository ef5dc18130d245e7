// Named command sequences: their name, script text and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/project/StringPool.h"

// Gives a command sequence a name, which is archived after the sequence's own part and leads its
// script text. The object owns the name string: the destructor frees it and loading replaces it. A
// null pointer stands for no name.
IMPLEMENT_SERIAL_VERSION(DynaNamedSeq);
IMPLEMENT_SERIAL(DynaNamedSeq, DynaSeq, 1)

namespace {

constexpr short kDynaNamedSeqVersion = 3;
constexpr short kDynaNamedSeqOldest = 2;
constexpr short kDynaNamedSeqPerObject = 2;

}  // namespace

DynaNamedSeq::DynaNamedSeq(const char* name) {
    if (name != nullptr) m_pName = new CObString(name);
}

DynaNamedSeq::~DynaNamedSeq() { DObject::Kill(m_pName); }

void DynaNamedSeq::Serialize(CArchive& ar) {
    // Base part first in both directions, so the commands come before this class's version and
    // name.
    DynaSeq::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaNamedSeq, kDynaNamedSeqVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaNamedSeq, kDynaNamedSeqPerObject, kDynaNamedSeqOldest,
                            kDynaNamedSeqVersion);
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
}

CString DynaNamedSeq::DumpSource() const { return "\"" + CString(GetName()) + "\"" + DumpCommands(); }
