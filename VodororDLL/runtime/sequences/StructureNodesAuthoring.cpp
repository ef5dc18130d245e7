// The authoring build's half of StructureNodes.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/StructureNodes.h"

#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

void RepNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    if (m_pControl) m_pControl->SetFrameCtrls(object, frameCtrl);
    Node::SetFrameCtrls(object, frameCtrl);
}

void RepNode::ReplacePath(IPath* oldPath, IPath* newPath) {
    if (m_pControl) m_pControl->ReplacePath(oldPath, newPath);
    Node::ReplacePath(oldPath, newPath);
}
