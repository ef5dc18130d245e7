// Gosub, Goto and Return: their effect on the page, script text and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaNavigationCommands.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"

// Carries out Gosub, Goto and Return by handing them to the page, and archives and prints them.
// Gosub and Goto share their names, archive form and script text through DynaPageMove and differ
// in the page method they call and in their version word. Return has no data beyond its version.
IMPLEMENT_SERIAL_VERSION(DynaGosub);
IMPLEMENT_SERIAL_VERSION(DynaGoto);
IMPLEMENT_SERIAL_VERSION(DynaReturn);
IMPLEMENT_SERIAL(DynaGosub, DynaCom, 1)
IMPLEMENT_SERIAL(DynaGoto, DynaCom, 1)
IMPLEMENT_SERIAL(DynaReturn, DynaCom, 1)

namespace {

constexpr short kMoveVersion = 3;
constexpr short kMoveOldest = 2;
constexpr short kMovePerObject = 2;
// A Return of version 1 has the word before each command, while version 2 does not repeat it.
constexpr short kReturnVersion = 2;
constexpr short kReturnOldest = 1;
constexpr short kReturnPerObject = 1;

}  // namespace

// ---- DynaPageMove -------------------------------------------------------------

DynaPageMove::DynaPageMove(const char* page, const char* parameter)
    : m_pPage(dyna_names::Copy(page)), m_pParam(dyna_names::Copy(parameter)) {}

DynaPageMove::~DynaPageMove() {
    DObject::Kill(m_pPage);
    DObject::Kill(m_pParam);
}

// The version is the static word of the calling class, so Gosub and Goto keep track of their
// versions separately although the format is the same.
void DynaPageMove::SerializeMove(CArchive& ar, short& version) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, version, kMoveVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, version, kMovePerObject, kMoveOldest, kMoveVersion);
    // The page name comes before the parameter, the order in which Store writes them; swapping the
    // two lines would swap the names.
    DObject::Kill(std::exchange(m_pPage, StringPool::LoadOwnedName(ar)));
    DObject::Kill(std::exchange(m_pParam, StringPool::LoadOwnedName(ar)));
}

// ---- DynaGosub, DynaGoto, DynaReturn --------------------------------------------

void DynaGosub::Execute(Page* page, DynaCloneHandler*) {
    // An unset page name goes out as "", but an unset parameter stays null, so the page can tell
    // it from an empty one.
    if (page != nullptr) page->Gosub(NameText(m_pPage), m_pParam != nullptr ? NameText(m_pParam) : nullptr);
}

void DynaGosub::Serialize(CArchive& ar) { SerializeMove(ar, sm_versionDynaGosub); }

void DynaGoto::Execute(Page* page, DynaCloneHandler*) {
    if (page != nullptr) page->Goto(NameText(m_pPage), m_pParam != nullptr ? NameText(m_pParam) : nullptr);
}

void DynaGoto::Serialize(CArchive& ar) { SerializeMove(ar, sm_versionDynaGoto); }

void DynaReturn::Execute(Page* page, DynaCloneHandler*) {
    if (page != nullptr) page->Return(0);
}

void DynaReturn::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (kStoresArchives) SerialInit::StoreVersion(ar, sm_versionDynaReturn, kReturnVersion);
        return;
    }
    // The version must be read although nothing follows it, or the next read from the archive
    // would start at this word.
    SerialInit::LoadVersion(ar, sm_versionDynaReturn, kReturnPerObject, kReturnOldest, kReturnVersion);
}

CString DynaPageMove::DumpMove(const char* keyword) const {
    // Page Map with parameter 3 gives Gosub(Map, "3"), and without parameter Gosub(Map). Only the
    // parameter is quoted, and an empty but set one still appears as "".
    CString text = CString(keyword) + "(" + NameText(m_pPage);
    if (m_pParam != nullptr) text += CString(", \"") + NameText(m_pParam) + "\"";
    return text + ")";
}
