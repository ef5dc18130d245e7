// Cursor declarations: applying them to a page, and their archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"

#include <cstring>
#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"

// Holds a named set of cursor picture names with a hot spot, applies it to a page and reads it
// from archives. Activate passes on just the pictures that are set, and the version read by
// Serialize decides which of them the archive holds.
IMPLEMENT_SERIAL_VERSION(DynaCursor);
IMPLEMENT_SERIAL(DynaCursor, DObject, 1)

namespace {

constexpr short kDynaCursorVersion = 5;
constexpr short kDynaCursorOldest = 2;
constexpr short kDynaCursorPerObject = 2;

}  // namespace

DynaCursor::DynaCursor(const char* name) : m_pName(dyna_names::Copy(name)) {}

DynaCursor::~DynaCursor() {
    for (CObString* name : {m_pName, m_pDefault, m_pButton, m_pRButton, m_pRLButton, m_pFocus}) DObject::Kill(name);
}

// The comparison is exact and case-sensitive; a missing name on either side counts as no match, so
// two nulls do not match.
int DynaCursor::IsNamed(const char* name) const {
    return m_pName != nullptr && name != nullptr && std::strcmp(*m_pName, name) == 0 ? 1 : 0;
}

void DynaCursor::Activate(Page* page, int mode) {
    if (page == nullptr) return;
    if (m_pButton != nullptr) page->SetButtonCursor(*m_pButton);
    if (m_pRButton != nullptr) page->SetRButtonCursor(*m_pRButton);
    if (m_pRLButton != nullptr) page->SetRLButtonCursor(*m_pRLButton);
    if (m_pFocus != nullptr) page->SetFocusCursor(*m_pFocus);
    // The hot spot is kept in 32 bits and used as 16-bit values.
    if (m_pDefault != nullptr) {
        // The narrowing keeps the low 16 bits, so offsets outside -32768 to 32767 change: 65541
        // becomes 5.
        page->CreateDefaultCursor(*m_pDefault, static_cast<short>(m_nHotX), static_cast<short>(m_nHotY), mode);
    }
}

void DynaCursor::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaCursor, kDynaCursorVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaCursor, kDynaCursorPerObject, kDynaCursorOldest, kDynaCursorVersion);
    // Newer fields stand in front of older ones, so these tests must run from the highest version
    // down. A version 4 archive starts with the focus name, a version 3 archive with the cursor's
    // own name.
    if (version >= 5) {
        dyna_names::LoadName(ar, m_pRButton);
        dyna_names::LoadName(ar, m_pRLButton);
    }
    if (version >= 4) dyna_names::LoadName(ar, m_pFocus);
    dyna_names::LoadName(ar, m_pName);
    dyna_names::LoadName(ar, m_pDefault);
    dyna_names::LoadName(ar, m_pButton);
    // The hot spot is read as two 32-bit values, x before y, in every accepted version.
    m_nHotX = ar.Read<LONG>();
    m_nHotY = ar.Read<LONG>();
}
