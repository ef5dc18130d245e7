// Picture nodes of resolved pictures.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/ObjectPictureNodes.h"

#include <utility>

#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

// Shows pictures that the nodes hold by direct pointer, and reads and writes these nodes in
// archives. StartCycle lets the sequence set the display's times and make the node current, then
// hands it the picture with the mirror mode. The mirrored kind differs in playing only by its
// GetMirrored. Each class handles its base part first, and loading must read in the order of
// storing.
IMPLEMENT_SERIAL_VERSION(PicNode);
IMPLEMENT_SERIAL_VERSION(PicMNode);

IMPLEMENT_SERIAL(PicNode, Node, 1)
IMPLEMENT_SERIAL(PicMNode, PicNode, 1)

namespace {

constexpr short kPicNodeVersion = 3;
constexpr short kPicNodeOldest = 2;
constexpr short kPicNodePerObject = 2;
constexpr short kPicMNodeVersion = 2;
constexpr short kPicMNodeOldest = 1;
constexpr short kPicMNodePerObject = 1;

}  // namespace

// Only the duration is deleted here, because the picture belongs to its base object.
PicNode::~PicNode() { DObject::Kill(m_pDuration); }

void PicNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    sequence->BeginPictureDisplay(this, m_pDuration, time);
    sequence->ShowPicture(m_pPicture, GetMirrored());
}

const char* PicNode::GetPicName() { return m_pPicture ? m_pPicture->GetName() : nullptr; }

void PicNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionPicNode, kPicNodeVersion);
        ar.WriteObject(m_pPicture);
        ar.WriteObject(m_pDuration);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionPicNode, kPicNodePerObject, kPicNodeOldest, kPicNodeVersion);
    m_pPicture = static_cast<ObjectPicture*>(ar.ReadReferenceObject(RUNTIME_CLASS(ObjectPicture)));
    // The new duration is in place before the old one is deleted, so loading into a node that
    // already has one does not leak it.
    DObject::Kill(std::exchange(m_pDuration, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value)))));
}

void PicMNode::Serialize(CArchive& ar) {
    PicNode::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionPicMNode, kPicMNodeVersion);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionPicMNode, kPicMNodePerObject, kPicMNodeOldest, kPicMNodeVersion);
}
