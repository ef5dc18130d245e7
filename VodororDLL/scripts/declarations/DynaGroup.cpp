// Group declarations: the matrix a page makes of them, and their archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

IMPLEMENT_SERIAL_VERSION(DynaGroup);
IMPLEMENT_SERIAL(DynaGroup, DObject, 1)

namespace {

constexpr short kDynaGroupVersion = 3;
constexpr short kDynaGroupOldest = 1;
// Below every accepted version, so the version word is read once per archive and not before each
// record.
constexpr short kDynaGroupPerObject = 0;

// The groups making their matrices on this thread, innermost last: a group
// asked for again while it makes its own matrix is a ring of factors, which
// would recurse without end.
std::vector<const DynaGroup*>& GroupsBeingMade() {
    // One list per thread, so a group being made on another thread is not mistaken for a ring.
    thread_local std::vector<const DynaGroup*> groups;
    return groups;
}

}  // namespace

DynaGroup::DynaGroup(const char* name) : m_pName(name != nullptr ? new CObString(name) : nullptr) {}

// The script strings go through KillHeld because the project may own them; the name and the
// sequences belong to this declaration alone.
DynaGroup::~DynaGroup() {
    DObject::Kill(m_pName);
    SimpString::KillHeld(m_pFirstFactor);
    SimpString::KillHeld(m_pSecondFactor);
    DObject::Kill(m_pChangedSeq);
    DObject::Kill(m_pDragChangedSeq);
}

const char* DynaGroup::GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

int DynaGroup::IsNamed(const char* name) const {
    // An unnamed group matches nothing, not even "", although GetName returns "" for it.
    return m_pName != nullptr && name != nullptr && std::strcmp(*m_pName, name) == 0 ? 1 : 0;
}

TransformMatrix* DynaGroup::CreateTransformMatrix(Page* page) {
    std::vector<const DynaGroup*>& making = GroupsBeingMade();
    // Null tells the caller that this factor is missing. With A = B * C and B = A * D, making A
    // asks for B, B asks for A again, and that inner call ends here.
    if (std::find(making.begin(), making.end(), this) != making.end()) return nullptr;

    TransformMatrix* matrix = nullptr;
    // One factor name alone is not enough: without both names and a page the group is a plain
    // translation.
    if (m_pFirstFactor != nullptr && m_pSecondFactor != nullptr && page != nullptr) {
        const CString firstName = SimpString::Char(m_pFirstFactor, page, nullptr);
        const CString secondName = SimpString::Char(m_pSecondFactor, page, nullptr);
        // The group is listed only while its factors are looked up, since those lookups can come
        // back to this method. The pop must match the push, or later calls on this thread would
        // take the group for a ring.
        making.push_back(this);
        TransformMatrix* second = page->GetTransformMatrix(secondName);
        TransformMatrix* first = page->GetTransformMatrix(firstName);
        making.pop_back();
        matrix = new TransformMatrix(first, second);
    } else {
        matrix = new TransformMatrix(static_cast<int>(m_nX), static_cast<int>(m_nY));
    }
    matrix->SetName(GetName());
    return matrix;
}

void DynaGroup::SetPos(short x, short y) {
    m_nX = x;
    m_nY = y;
}

void DynaGroup::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaGroup, kDynaGroupVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaGroup, kDynaGroupPerObject, kDynaGroupOldest, kDynaGroupVersion);
    // Newer fields come first in a record, so an older one simply starts further down: version 2
    // begins at the changed sequence, version 1 at the name. Fields that the record lacks keep
    // their present values.
    if (version >= 3) Replace(m_pDragChangedSeq, DynaSeq::ReadOwned(ar));
    if (version >= 2) {
        Replace(m_pChangedSeq, DynaSeq::ReadOwned(ar));
        Replace(m_pSecondFactor, SimpString::LoadHeld(ar));
    }
    // The new name is read before the old one is deleted, so a read that throws leaves the old
    // name in place.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    Replace(m_pFirstFactor, SimpString::LoadHeld(ar));
    ar >> m_nX >> m_nY;
}
