// The node that calls the page back.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/CallbackNode.h"

#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"

// Calls the page with a name and number when the cycle reaches the node, then passes the cycle on.
// Loading follows the version: version 1 holds number and project, versions 2 and 3 name, number
// and project, version 4 name and number.
IMPLEMENT_SERIAL_VERSION(CallbackNode);

IMPLEMENT_SERIAL(CallbackNode, Node, 1)

namespace {

constexpr short kCallbackVersion = 4;
constexpr short kCallbackOldest = 1;
constexpr short kCallbackPerObject = 2;
constexpr short kCallbackFirstWithName = 2;
constexpr short kCallbackLastWithProject = 3;

}  // namespace

CallbackNode::CallbackNode(const char* name, short number) : m_nNumber(number) {
    // A null name makes no object, while "" makes an empty one; GetName and the callback treat
    // both as "".
    if (name) m_pName = new CObString(name);
}

CallbackNode::~CallbackNode() { DObject::Kill(m_pName); }

CString CallbackNode::GetName() const { return m_pName ? CString(*m_pName) : CString(); }

void CallbackNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    // Without a page the callback is skipped, but the cycle still passes on.
    if (Page* page = sequence->GetPage())
        page->NodeCallback(m_pName ? static_cast<const char*>(*m_pName) : "", m_nNumber);
    AniCycleToFather(sequence, time);
}

void CallbackNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionCallbackNode, kCallbackVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionCallbackNode, kCallbackPerObject, kCallbackOldest, kCallbackVersion);
    // The new name is loaded before the old one is released, so a failed load keeps the old name.
    if (version >= kCallbackFirstWithName) DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    ar >> m_nNumber;
    if (version <= kCallbackLastWithProject) {
        Project* project = nullptr;
        // Read only to move the archive past the reference; otherwise whatever follows would be
        // read from the wrong place.
        ar >> project;
    }
}
