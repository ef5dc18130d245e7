// The authoring build's half of ActionNodes.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/ActionNodes.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/paths/IPath.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

namespace {

// The base object's frame control of that name; a missing one is a message
// box and CUserException.
FrameCtrl* FindFrameCtrl(BaseObject* object, const CObString& name) {
    // A null base object is treated like an unknown name: the same message box and exception
    // follow.
    FrameCtrl* found = object ? object->Frames(name) : nullptr;
    if (!found) {
        CString text;
        text.Format("FrameCtrl %s not found!\n", static_cast<const char*>(name));
        VuzMessageBox(text);
        AfxThrowUserException();
    }
    return found;
}

}  // namespace

void NodeFrameCtrl::Resolve(BaseObject* object) {
    // The name is kept after the lookup, so a later call searches again in the object it is given.
    // When the lookup throws, the assignment does not happen and the earlier pointer remains.
    if (m_pName) m_pFrameCtrl = FindFrameCtrl(object, *m_pName);
}

void NodeFrameCtrl::Replace(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    if (m_pFrameCtrl == oldFrameCtrl) m_pFrameCtrl = newFrameCtrl;
}

void NodePath::Resolve(BaseObject* object, FrameCtrl* frameCtrl) {
    if (!m_pPathNode) return;
    // Must come before GetIPath: it is this call that turns a path name into a path. Taken
    // earlier, the path of a named node would still be null.
    m_pPathNode->SetFrameCtrls(object, frameCtrl);
    short owned = 0;
    IPath* path = m_pPathNode->GetIPath(owned);
    // The member is emptied before the deletion, so it never points at a deleted node, and the
    // destructor finds nothing to delete again.
    DObject::Kill(std::exchange(m_pPathNode, nullptr));
    Set(path, owned);
}

void NodePath::Replace(IPath* oldPath, IPath* newPath) {
    if (m_pPath == oldPath) m_pPath = newPath;
}

void PathNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    if (m_pPathName) {
        IPath* found = object ? object->Paths(*m_pPathName) : nullptr;
        if (!found) {
            CString text;
            text.Format("IPath %s not found!\n", static_cast<const char*>(*m_pPathName));
            VuzMessageBox(text);
            AfxThrowUserException();
        }
        // Reached only after the lookup has succeeded; a missing name leaves the path, its flag
        // and the name unchanged.
        if (m_bPathOwned && m_pPath != found) DObject::Kill(m_pPath);
        m_pPath = found;
        m_bPathOwned = 0;
        // With the name gone, a second call skips the lookup and goes straight to Node, so the
        // path found first stays.
        DObject::Kill(std::exchange(m_pPathName, nullptr));
    }
    Node::SetFrameCtrls(object, frameCtrl);
}

void PathNode::ReplacePath(IPath* oldPath, IPath* newPath) {
    if (m_pPath == oldPath) m_pPath = newPath;
    Node::ReplacePath(oldPath, newPath);
}

void SetNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    // Both helpers may throw, and a frame control already resolved stays set if the path lookup
    // then fails.
    m_FrameCtrl.Resolve(object);
    m_Path.Resolve(object, frameCtrl);
    Node::SetFrameCtrls(object, frameCtrl);
}

void SetNode::ReplacePath(IPath* oldPath, IPath* newPath) {
    m_Path.Replace(oldPath, newPath);
    Node::ReplacePath(oldPath, newPath);
}

void SetNode::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    m_FrameCtrl.Replace(oldFrameCtrl, newFrameCtrl);
    Node::ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}

void SelfSetNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    // `frameCtrl` is not used here but passed down to the path node and to Node.
    m_Path.Resolve(object, frameCtrl);
    Node::SetFrameCtrls(object, frameCtrl);
}

void SelfSetNode::ReplacePath(IPath* oldPath, IPath* newPath) {
    m_Path.Replace(oldPath, newPath);
    Node::ReplacePath(oldPath, newPath);
}

void StartNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    // The lookup order is the same as in SetNode, although this class archives its path first; the
    // two orders are independent.
    m_FrameCtrl.Resolve(object);
    m_Path.Resolve(object, frameCtrl);
    Node::SetFrameCtrls(object, frameCtrl);
}

void StartNode::ReplacePath(IPath* oldPath, IPath* newPath) {
    m_Path.Replace(oldPath, newPath);
    Node::ReplacePath(oldPath, newPath);
}

void StartNode::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    m_FrameCtrl.Replace(oldFrameCtrl, newFrameCtrl);
    Node::ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}

void UnchainNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    m_FrameCtrl.Resolve(object);
    Node::SetFrameCtrls(object, frameCtrl);
}

void UnchainNode::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    // The node does not own frame controls, so the old one is dropped without being deleted.
    m_FrameCtrl.Replace(oldFrameCtrl, newFrameCtrl);
    Node::ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}
