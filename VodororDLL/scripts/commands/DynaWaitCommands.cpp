// Wait and the single-step commands: their archives and script text.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"

// Archives the timing commands and gives Wait its script text. Each class first serializes its
// DynaCom part, then its own version word; only Wait adds a value, its time. Of these commands,
// SingleStep alone acts on the page when executed, while Wait hands its time out through
// ExecuteValue.
IMPLEMENT_SERIAL_VERSION(DynaWait);
IMPLEMENT_SERIAL_VERSION(DynaStartSingleStep);
IMPLEMENT_SERIAL_VERSION(DynaStopSingleStep);
IMPLEMENT_SERIAL_VERSION(DynaSingleStep);
IMPLEMENT_SERIAL(DynaWait, DynaCom, 1)
IMPLEMENT_SERIAL(DynaStartSingleStep, DynaCom, 1)
IMPLEMENT_SERIAL(DynaStopSingleStep, DynaCom, 1)
IMPLEMENT_SERIAL(DynaSingleStep, DynaCom, 1)

namespace {

// Every class of this family: current 2, accepted 1..2, per object while 1.
constexpr short kWaitVersion = 2;
constexpr short kWaitOldest = 1;
constexpr short kWaitPerObject = 1;

// The version step of a class without fields of its own.
void SerializeVersionOnly(CArchive& ar, short& word) {
    // The word passed in is the static of the calling class, so each class tracks its own version
    // although all share the same limits.
    if (ar.IsStoring()) {
        if (kStoresArchives) SerialInit::StoreVersion(ar, word, kWaitVersion);
        return;
    }
    SerialInit::LoadVersion(ar, word, kWaitPerObject, kWaitOldest, kWaitVersion);
}

}  // namespace

void DynaWait::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaWait, kWaitVersion);
        ar << m_nTime;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaWait, kWaitPerObject, kWaitOldest, kWaitVersion);
    // The time has no version condition, since both accepted versions hold it.
    ar >> m_nTime;
}

void DynaStartSingleStep::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeVersionOnly(ar, sm_versionDynaStartSingleStep);
}

void DynaStopSingleStep::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeVersionOnly(ar, sm_versionDynaStopSingleStep);
}

void DynaSingleStep::Execute(Page* page, DynaCloneHandler*) {
    // The step itself is kept and run by the page; without a page the command does nothing.
    if (page != nullptr) page->PerformSingleStep();
}

void DynaSingleStep::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeVersionOnly(ar, sm_versionDynaSingleStep);
}

CString DynaWait::DumpSource() const {
    CString text;
    // The time is written as a signed number, so a negative wait keeps its sign: -1 gives
    // "Wait(-1)".
    text.Format("Wait(%d)", static_cast<int>(m_nTime));
    return text;
}
