// Continue nodes: releasing a waiting repeat condition of another sequence.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/ContinueNodes.h"

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"

// Lets one sequence release a repeat condition on which another sequence waits, then passes
// control on in its own tree at once. StartCycle asks the virtual GetContNS for the target
// sequence, and the two concrete kinds differ mainly in that answer. The child kind may begin with
// a name, which SetFrameCtrls must turn into a pointer before the node is stored, because
// Serialize writes the pointer alone.
IMPLEMENT_SERIAL_VERSION(ContinueNode);
IMPLEMENT_SERIAL_VERSION(ChildContinueNode);
IMPLEMENT_SERIAL_VERSION(FatherContinueNode);

IMPLEMENT_SERIAL(ContinueNode, Node, 1)
IMPLEMENT_SERIAL(ChildContinueNode, ContinueNode, 1)
IMPLEMENT_SERIAL(FatherContinueNode, ContinueNode, 1)

namespace {

constexpr short kContinueVersion = 2;
constexpr short kContinueOldest = 1;
constexpr short kContinuePerObject = 1;
constexpr short kChildVersion = 3;
constexpr short kChildOldest = 2;
constexpr short kChildPerObject = 2;
constexpr short kFatherVersion = 2;
constexpr short kFatherOldest = 1;
constexpr short kFatherPerObject = 1;

}  // namespace

// ---- ContinueNode ------------------------------------------------------------

void ContinueNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    // A null target is no error: nothing is released and the node still passes on.
    if (NodeSequence* target = GetContNS(sequence)) {
        ConditionList* conditions = target->GetRepCondList();
        POSITION pos = conditions ? conditions->GetHeadPosition() : nullptr;
        while (pos) {
            Condition* condition = conditions->GetNext(pos);
            // One pass releases one condition. With A not waiting and B and C both waiting, B is
            // released and C stays waiting until another pass.
            if (condition && condition->m_bWaitContinue) {
                condition->m_bWaitContinue = 0;
                break;
            }
        }
    }
    // Reached whether or not a condition was released. StartCycle does not make this node the
    // current one, so without this call control would stop here.
    AniCycleToFather(sequence, time);
}

NodeSequence* ContinueNode::GetContNS(NodeSequence*) { return nullptr; }

void ContinueNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionContinueNode, kContinueVersion);
        return;
    }
    // Derived kinds run this method for their base part, so the test compares the exact class; a
    // test that also accepts derived classes would refuse every continue node.
    if (GetRuntimeClass() == RUNTIME_CLASS(ContinueNode)) {
        VuzMessageBox("Object of pure virtual class ContinueNode in archive");
        AfxThrowUserException();
    }
    SerialInit::LoadVersion(ar, sm_versionContinueNode, kContinuePerObject, kContinueOldest, kContinueVersion);
}

// ---- ChildContinueNode -------------------------------------------------------

ChildContinueNode::~ChildContinueNode() {
#ifndef VODOROR_PLAYER
    // The node owns its copy of the name, but not the frame control it stands for, so only the
    // name is deleted.
    DObject::Kill(m_pChildName);
#endif
}

NodeSequence* ChildContinueNode::GetContNS(NodeSequence* sequence) {
    // Looked up on each call and not kept, since one tree can serve several sequences at a time.
    return sequence ? sequence->GetChild(m_pChildFrameCtrl) : nullptr;
}

void ChildContinueNode::Serialize(CArchive& ar) {
    ContinueNode::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionChildContinueNode, kChildVersion);
        ar.WriteObject(m_pChildFrameCtrl);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionChildContinueNode, kChildPerObject, kChildOldest, kChildVersion);
    // Must mirror the storing order: base part, version word, frame control. It is read as a
    // reference because the node does not own it.
    m_pChildFrameCtrl = static_cast<FrameCtrl*>(ar.ReadReferenceObject(RUNTIME_CLASS(FrameCtrl)));
}

// ---- FatherContinueNode ------------------------------------------------------

NodeSequence* FatherContinueNode::GetContNS(NodeSequence* sequence) {
    return sequence ? sequence->GetNodeFather() : nullptr;
}

void FatherContinueNode::Serialize(CArchive& ar) {
    ContinueNode::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionFatherContinueNode, kFatherVersion);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionFatherContinueNode, kFatherPerObject, kFatherOldest, kFatherVersion);
}

void ChildContinueNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    // A node loaded from an archive has no name and keeps the pointer it was read with.
    if (m_pChildName) {
        FrameCtrl* found = object ? object->Frames(*m_pChildName) : nullptr;
        if (!found) {
            CString text;
            text.Format("ccntnode: FrameCtrl %s not found!", static_cast<const char*>(*m_pChildName));
            QVDebugMonitor("VodororDLL_Error", "%s", static_cast<const char*>(text));
            VuzMessageBox(text);
            AfxThrowUserException();
        }
        // Set only after the lookup has succeeded, so a failed one throws with the earlier pointer
        // unchanged.
        m_pChildFrameCtrl = found;
    }
    // The base call carries the resolving on to the sons; without it, names further down the tree
    // would stay unresolved.
    ContinueNode::SetFrameCtrls(object, frameCtrl);
}

void ChildContinueNode::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    // The pointer is compared by identity, and the stored name is left as it was.
    if (m_pChildFrameCtrl == oldFrameCtrl) m_pChildFrameCtrl = newFrameCtrl;
    ContinueNode::ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}
