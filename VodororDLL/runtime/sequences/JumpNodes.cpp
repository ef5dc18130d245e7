// Die, goto and gosub nodes.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/JumpNodes.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"

// Ends a sequence or sends it to another frame control. Unlike other kinds that act at once, these
// nodes do not hand control to their father from StartCycle; the sequence itself is told where to
// go. Goto and gosub share the frame control pointer and the choice of time, but gosub first
// records itself as the place to come back to. A name given at construction has to be resolved by
// SetFrameCtrls before the pointer can be used or stored.
IMPLEMENT_SERIAL_VERSION(DieNode);
IMPLEMENT_SERIAL_VERSION(GotoNode);
IMPLEMENT_SERIAL_VERSION(GosubNode);

IMPLEMENT_SERIAL(DieNode, Node, 1)
IMPLEMENT_SERIAL(GotoNode, Node, 1)
IMPLEMENT_SERIAL(GosubNode, GotoNode, 1)

namespace {

constexpr short kJumpVersion = 2;
constexpr short kJumpOldest = 1;
constexpr short kJumpPerObject = 1;

// The version steps of a kind whose words follow the same rule.
short JumpVersion(CArchive& ar, short& word) {
    // The caller passes its own class's static word, so the three kinds share the rule but not the
    // state.
    if (ar.IsStoring()) {
        SerialInit::StoreVersion(ar, word, kJumpVersion);
        return kJumpVersion;
    }
    return SerialInit::LoadVersion(ar, word, kJumpPerObject, kJumpOldest, kJumpVersion);
}

}  // namespace

// ---- DieNode -----------------------------------------------------------------

void DieNode::StartCycle(NodeSequence* sequence, unsigned long) {
    sequence->SetKillflag();
    // The catch-up loop in Node::AnimationCycle tests both the kill flag and the current node, so
    // it stops after this.
    sequence->SetCurNode(nullptr);
}

void DieNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring() && !kStoresArchives) return;
    // Serves both directions, as JumpVersion itself tells storing from loading.
    JumpVersion(ar, sm_versionDieNode);
}

// ---- GotoNode ----------------------------------------------------------------

GotoNode::~GotoNode() {
#ifndef VODOROR_PLAYER
    DObject::Kill(m_pFrameCtrlName);
#endif
}

unsigned long GotoNode::JumpTime(NodeSequence* sequence, unsigned long time) {
    // Starting from the planned end keeps lateness from adding up: with a next time of 1200 and a
    // `time` of 1250 the jump counts from 1200. A next time of 0 gives 1250.
    return sequence->GetNextTime() ? sequence->GetNextTime() : time;
}

void GotoNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    sequence->Goto(JumpTime(sequence, time), m_pFrameCtrl);
}

void GotoNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        JumpVersion(ar, sm_versionGotoNode);
        ar.WriteObject(m_pFrameCtrl);
        return;
    }
    JumpVersion(ar, sm_versionGotoNode);
    // A reference: base objects own frame controls.
    m_pFrameCtrl = static_cast<FrameCtrl*>(ar.ReadReferenceObject(RUNTIME_CLASS(FrameCtrl)));
}

// ---- GosubNode ---------------------------------------------------------------

void GosubNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    // Has to precede the call: the sequence must stand on this node when Gosub runs, so that
    // control can later pass on from here.
    sequence->SetCurNode(this);
    sequence->Gosub(JumpTime(sequence, time), m_pFrameCtrl);
}

void GosubNode::Serialize(CArchive& ar) {
    // The Node part, then the frame control under this kind's own word.
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        // Going through GotoNode::Serialize instead would add the goto's version word and a second
        // frame control to the archive form.
        JumpVersion(ar, sm_versionGosubNode);
        ar.WriteObject(m_pFrameCtrl);
        return;
    }
    JumpVersion(ar, sm_versionGosubNode);
    m_pFrameCtrl = static_cast<FrameCtrl*>(ar.ReadReferenceObject(RUNTIME_CLASS(FrameCtrl)));
}

void GotoNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    // Without a name, as after loading, the existing pointer is kept. Gosub nodes inherit this
    // resolving unchanged.
    if (m_pFrameCtrlName) {
        FrameCtrl* found = object ? object->Frames(*m_pFrameCtrlName) : nullptr;
        if (!found) {
            CString text;
            text.Format("FrameCtrl %s not found!\n", static_cast<const char*>(*m_pFrameCtrlName));
            VuzMessageBox(text);
            AfxThrowUserException();
        }
        m_pFrameCtrl = found;
    }
    Node::SetFrameCtrls(object, frameCtrl);
}

void GotoNode::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    // Patches this node's own target; the base call then does the same for the sons.
    if (m_pFrameCtrl == oldFrameCtrl) m_pFrameCtrl = newFrameCtrl;
    Node::ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}
