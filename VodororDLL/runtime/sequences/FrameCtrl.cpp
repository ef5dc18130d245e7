// Frame controls: roots by direction, their enumeration and archive form.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/sequences/Node.h"

// Owns the root nodes of an animation, finds them by direction and rebuilds them from an archive.
// Directional roots sit in two structures that must agree: the table answers lookups and may
// repeat a pointer, while the list holds each distinct root once and drives deletion and
// enumeration. Serialize fills both in step, and the thread-local pair shows the archive reader
// how much of the table is already valid.
IMPLEMENT_SERIAL_VERSION(FrameCtrl);

IMPLEMENT_SERIAL(FrameCtrl, DObject, 1)

namespace {

constexpr short kFrameCtrlVersion = 6;
constexpr short kFrameCtrlOldest = 5;
constexpr short kFrameCtrlPerObject = 5;

// The roots of the table being read, so that a direction may name a root of
// a lower direction again.  One per thread; a frame control read inside a
// node of another keeps the outer one's aside.
thread_local Node* const* tLoadingRoots = nullptr;
thread_local int tLoadedRoots = 0;

bool IsLoadedRoot(const CObject* object) {
    // Only the filled part of the table counts: while direction 5 is read, directions 0 to 4 are
    // searched.
    for (int d = 0; d < tLoadedRoots; ++d) {
        if (tLoadingRoots[d] == object) return true;
    }
    return false;
}

}  // namespace

FrameCtrl::FrameCtrl(const CObString& name) {
    if (!name.IsEmpty()) m_pName = new CObString(name);
}

FrameCtrl::~FrameCtrl() {
    KillNodes();
    DObject::Kill(m_pName);
}

void FrameCtrl::KillNodes() {
    // Deletion goes through the list because a root serving directions 0 and 1 stands twice in the
    // table and would be deleted twice from there.
    if (m_pNodeList) {
        while (!m_pNodeList->IsEmpty()) DObject::Kill(static_cast<Node*>(m_pNodeList->RemoveHead()));
        delete m_pNodeList;
        m_pNodeList = nullptr;
    }
    delete[] m_pNodes;
    m_pNodes = nullptr;
    // All pointers end up null, so Serialize can call this on a filled object and the destructor
    // can call it again later.
    DObject::Kill(std::exchange(m_pNode, nullptr));
}

void FrameCtrl::ForEachRoot(const std::function<void(Node*)>& f) const {
    if (!m_bDirectional) {
        if (m_pNode) f(m_pNode);
        return;
    }
    if (!m_pNodeList) return;
    POSITION pos = m_pNodeList->GetHeadPosition();
    while (pos) f(static_cast<Node*>(m_pNodeList->GetNext(pos)));
}

Node* FrameCtrl::GetNode(int direction) const {
    // The mask works because kDirections is a power of two: 33 gives 1, and -1 gives 31.
    if (m_bDirectional) return m_pNodes ? m_pNodes[direction & (kDirections - 1)] : nullptr;
    return m_pNode;
}

CString FrameCtrl::GetName() const { return m_pName ? CString(*m_pName) : CString(); }

void FrameCtrl::AddIntoMap(CMapStringToPtr* map) {
    // SetAt replaces an existing entry, so of several frame controls without a name the last one
    // entered is found under "".
    if (map) map->SetAt(m_pName ? static_cast<const char*>(*m_pName) : "", this);
}

void FrameCtrl::CollectSounds(SoundServer* server) {
    ForEachRoot([&](Node* node) { node->CollectSounds(server); });
}

void FrameCtrl::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionFrameCtrl, kFrameCtrlVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionFrameCtrl, kFrameCtrlPerObject, kFrameCtrlOldest, kFrameCtrlVersion);
    KillNodes();
    m_bDirectional = 0;
    ar >> m_bResolved;
    // The new name is loaded before the old one is given up, so if loading throws, the old name is
    // still owned.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    short directional = 0;
    ar >> directional;
    if (!directional) {
        m_pNode = static_cast<Node*>(ar.ReadOwnedObject(RUNTIME_CLASS(Node)));
        return;
    }
    m_bDirectional = 1;
    // The parentheses zero the table, so directions not yet read are null if a later read throws.
    m_pNodes = new Node*[kDirections]();
    m_pNodeList = new CObList(10);
    const auto outerRoots = tLoadingRoots;
    const int outerCount = tLoadedRoots;
    struct Restore {
        Node* const* roots;
        int count;
        // Runs on a normal return and on an exception alike, so the outer frame control's table is
        // in force again either way.
        ~Restore() {
            tLoadingRoots = roots;
            tLoadedRoots = count;
        }
    } restore{outerRoots, outerCount};
    for (int d = 0; d < kDirections; ++d) {
        tLoadingRoots = m_pNodes;
        // Grows with the loop, so direction 0 may name no earlier root and direction 31 may name
        // any of the 31 before it.
        tLoadedRoots = d;
        Node* node = static_cast<Node*>(ar.ReadOwnedObject(RUNTIME_CLASS(Node), IsLoadedRoot));
        m_pNodes[d] = node;
        // Kept in direction order, each distinct root once.
        if (node && !m_pNodeList->Find(node)) m_pNodeList->AddTail(node);
    }
}
