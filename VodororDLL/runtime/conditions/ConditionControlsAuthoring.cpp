// The authoring build's half of ConditionControls.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/conditions/ConditionControls.h"

#include <utility>

#include "VodororDLL/runtime/paths/IPath.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"

void ConditionControl::SetFrameCtrls(BaseObject*, FrameCtrl*) {}

void ConditionControl::ReplacePath(IPath*, IPath*) {}

void NewPathConditionControl::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    if (m_pPathNode == nullptr) return;
    m_pPathNode->SetFrameCtrls(object, frameCtrl);
    short owns = 0;
    IPath* path = m_pPathNode->GetIPath(owns);
    DObject::Kill(std::exchange(m_pPathNode, nullptr));
    if (m_bOwnsPath && m_pPath != path) DObject::Kill(m_pPath);
    m_pPath = path;
    m_bOwnsPath = owns;
}

void NewPathConditionControl::ReplacePath(IPath* old, IPath* replacement) {
    if (m_pPath == old) m_pPath = replacement;
}
