// Path, set, self-set, start and unchain nodes.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/paths/IPath.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"

// Acts on the paths and child sequences of a running node sequence: StartCycle does the node's
// work if it has what it needs, then hands the cycle on through AniCycleToFather either way.
// NodeFrameCtrl and NodePath hold the references the nodes have in common, so name lookup,
// replacement, archiving and deletion are written once. The pointers come from SetFrameCtrls,
// which looks names up in the base object, or from loading an archive; a node without a path or
// frame control to use just passes on. A path is deleted by its holder only while the owned flag
// is set, so pointer and flag are handed over together.
IMPLEMENT_SERIAL_VERSION(PathNode);
IMPLEMENT_SERIAL_VERSION(SetNode);
IMPLEMENT_SERIAL_VERSION(SelfSetNode);
IMPLEMENT_SERIAL_VERSION(StartNode);
IMPLEMENT_SERIAL_VERSION(UnchainNode);

IMPLEMENT_SERIAL(PathNode, Node, 1)
IMPLEMENT_SERIAL(SetNode, Node, 1)
IMPLEMENT_SERIAL(SelfSetNode, Node, 1)
IMPLEMENT_SERIAL(StartNode, Node, 1)
IMPLEMENT_SERIAL(UnchainNode, Node, 1)

namespace {

// `current` is the version written, `oldest` to `current` is the range accepted on loading, and
// versions up to `perObject` carry their version word with each object. With {3, 2, 2} a node is
// written as version 3, versions 2 and 3 load, and version 2 has the word per object.
struct VersionRule {
    short current;
    short oldest;
    short perObject;
};
constexpr VersionRule kPathNodeVersion{2, 1, 1};
constexpr VersionRule kSetNodeVersion{3, 2, 2};
constexpr VersionRule kSelfSetNodeVersion{2, 1, 1};
constexpr VersionRule kStartNodeVersion{2, 1, 1};
constexpr VersionRule kUnchainNodeVersion{3, 2, 2};

void StoreVersion(CArchive& ar, short& word, const VersionRule& rule) {
    SerialInit::StoreVersion(ar, word, rule.current);
}

// The arguments go in the order perObject, oldest, current, not in the struct's order. All three
// are shorts, so a swap would compile without complaint: {3, 2, 2} must arrive as 2, 2, 3.
void LoadVersion(CArchive& ar, short& word, const VersionRule& rule) {
    SerialInit::LoadVersion(ar, word, rule.perObject, rule.oldest, rule.current);
}

// The base object's frame control of that name; a missing one is a message
// box and CUserException.
FrameCtrl* ActionNodeFrameCtrlOrThrow(BaseObject* object, const CObString& name) {
    FrameCtrl* found = object ? object->Frames(name) : nullptr;
    if (!found) {
        CString text;
        text.Format("FrameCtrl %s not found!\n", static_cast<const char*>(name));
        VuzMessageBox(text);
        // Throws and does not return, so a caller that gets a result has a non-null frame control.
        AfxThrowUserException();
    }
    return found;
}

}  // namespace

// ---- NodeFrameCtrl -----------------------------------------------------------

NodeFrameCtrl::~NodeFrameCtrl() {
#ifndef VODOROR_PLAYER
    DObject::Kill(m_pName);
#endif
}

void NodeFrameCtrl::Write(CArchive& ar) const { ar.WriteObject(m_pFrameCtrl); }

void NodeFrameCtrl::Read(CArchive& ar) {
    m_pFrameCtrl = static_cast<FrameCtrl*>(ar.ReadReferenceObject(RUNTIME_CLASS(FrameCtrl)));
}

// ---- NodePath ----------------------------------------------------------------

NodePath::~NodePath() {
    // A path that is not owned belongs to the base object or the archive and must outlive this
    // node untouched.
    if (m_bOwned) DObject::Kill(m_pPath);
    DropPending();
#ifndef VODOROR_PLAYER
    DObject::Kill(m_pPathNode);
#endif
}

// Deletes the old owned path before taking the new one. Setting the same pointer again skips the
// deletion, which would otherwise leave m_pPath dangling, and just updates the flag.
void NodePath::Set(IPath* path, short owned) {
    if (m_bOwned && m_pPath != path) DObject::Kill(m_pPath);
    m_pPath = path;
    m_bOwned = owned;
}

void NodePath::WritePath(CArchive& ar) const { ar.WriteObject(m_pPath); }

void NodePath::WriteFlag(CArchive& ar) const { ar << m_bOwned; }

void NodePath::ReadPath(CArchive& ar) {
    // Forgets a path left from an earlier read first, so nothing stale is pending if this read
    // throws.
    DropPending();
    m_pPending = static_cast<IPath*>(ar.ReadReferenceObject(RUNTIME_CLASS(IPath)));
}

// Second half of loading: the path waiting from ReadPath becomes the node's own only after the
// flag is read and, for an owned path, the claim has succeeded. A failure in either leaves m_pPath
// and m_bOwned as they were.
void NodePath::ReadFlag(CArchive& ar) {
    short owned = 0;
    try {
        ar >> owned;
        // An owned path becomes this node's; one with an owner already
        // would be deleted twice and is refused.
        if (owned && m_pPending) ar.ClaimObject(m_pPending);
    } catch (...) {
        DropPending();
        throw;
    }
    // The exchange empties m_pPending in the same step, so the path is held in one place from here
    // on.
    Set(std::exchange(m_pPending, nullptr), owned);
}

// Only forgets the pointer: an unclaimed path is still the archive's, and deleting it here would
// free it twice.
void NodePath::DropPending() { m_pPending = nullptr; }

// ---- PathNode ----------------------------------------------------------------

PathNode::~PathNode() {
    if (m_bPathOwned) DObject::Kill(m_pPath);
#ifndef VODOROR_PLAYER
    DObject::Kill(m_pPathName);
#endif
}

void PathNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    ActiveObject* object = sequence->GetActiveObject();
    if (object && m_pPath) object->SetIPath(m_pPath);
    AniCycleToFather(sequence, time);
}

// Whatever is set here is owned from now on, even a pointer that was held unowned before, so the
// caller must not delete it or pass a path of the base object.
void PathNode::SetIPath(IPath* path) {
    if (m_bPathOwned && m_pPath != path) DObject::Kill(m_pPath);
    m_pPath = path;
    m_bPathOwned = 1;
}

// Both fields are emptied, so the destructor has no path left to delete. NodePath::Resolve depends
// on this, since it deletes the path node right after taking the path.
IPath* PathNode::GetIPath(short& owned) {
    owned = std::exchange(m_bPathOwned, short{0});
    return std::exchange(m_pPath, nullptr);
}

void PathNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        StoreVersion(ar, sm_versionPathNode, kPathNodeVersion);
        ar.WriteObject(m_pPath);
        return;
    }
    LoadVersion(ar, sm_versionPathNode, kPathNodeVersion);
    // A reference: base objects own their paths.
    auto* path = static_cast<IPath*>(ar.ReadReferenceObject(RUNTIME_CLASS(IPath)));
    // The old path goes only after the read has succeeded; if reading throws, the node still holds
    // its previous path and flag.
    if (m_bPathOwned && m_pPath != path) DObject::Kill(m_pPath);
    m_pPath = path;
    m_bPathOwned = 0;
}

// ---- SetNode -----------------------------------------------------------------

void SetNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    // Each link may be missing: no frame control, no child playing it, or a child without an
    // object. Any of them leaves `object` null and the path unset, but the cycle still passes on.
    NodeSequence* child = m_FrameCtrl.Get() ? sequence->GetChild(m_FrameCtrl.Get()) : nullptr;
    ActiveObject* object = child ? child->GetActiveObject() : nullptr;
    if (object && m_Path.Get()) object->SetIPath(m_Path.Get());
    AniCycleToFather(sequence, time);
}

void SetNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        StoreVersion(ar, sm_versionSetNode, kSetNodeVersion);
        // The order frame control, path, flag is the archive form and must match the loading half
        // below. StartNode writes the path first.
        m_FrameCtrl.Write(ar);
        m_Path.WritePath(ar);
        m_Path.WriteFlag(ar);
        return;
    }
    LoadVersion(ar, sm_versionSetNode, kSetNodeVersion);
    m_FrameCtrl.Read(ar);
    m_Path.ReadPath(ar);
    // No handler is needed between the two reads, because ReadFlag drops the pending path itself
    // when it fails.
    m_Path.ReadFlag(ar);
}

// ---- SelfSetNode -------------------------------------------------------------

void SelfSetNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    ActiveObject* object = sequence->GetActiveObject();
    if (object && m_Path.Get()) object->SetIPath(m_Path.Get());
    AniCycleToFather(sequence, time);
}

void SelfSetNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        StoreVersion(ar, sm_versionSelfSetNode, kSelfSetNodeVersion);
        m_Path.WritePath(ar);
        m_Path.WriteFlag(ar);
        return;
    }
    LoadVersion(ar, sm_versionSelfSetNode, kSelfSetNodeVersion);
    m_Path.ReadPath(ar);
    m_Path.ReadFlag(ar);
}

// ---- StartNode ---------------------------------------------------------------

void StartNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    // The node keeps its path and flag after AddChild, so running it again starts another child
    // with the same path.
    if (m_Path.Get()) sequence->AddChild(m_FrameCtrl.Get(), m_Path.Get());
    AniCycleToFather(sequence, time);
}

void StartNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        StoreVersion(ar, sm_versionStartNode, kStartNodeVersion);
        m_Path.WritePath(ar);
        m_FrameCtrl.Write(ar);
        m_Path.WriteFlag(ar);
        return;
    }
    LoadVersion(ar, sm_versionStartNode, kStartNodeVersion);
    m_Path.ReadPath(ar);
    // The frame control lies between path and flag in this form, so its failure happens while a
    // path is pending. The path must be dropped here before the exception goes on.
    try {
        m_FrameCtrl.Read(ar);
    } catch (...) {
        m_Path.DropPending();
        throw;
    }
    m_Path.ReadFlag(ar);
}

// ---- UnchainNode -------------------------------------------------------------

void UnchainNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    // The child is looked up anew on each run; if none is playing the frame control, nothing is
    // unchained.
    if (NodeSequence* child = m_FrameCtrl.Get() ? sequence->GetChild(m_FrameCtrl.Get()) : nullptr) child->Unchain();
    AniCycleToFather(sequence, time);
}

void UnchainNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        StoreVersion(ar, sm_versionUnchainNode, kUnchainNodeVersion);
        m_FrameCtrl.Write(ar);
        return;
    }
    LoadVersion(ar, sm_versionUnchainNode, kUnchainNodeVersion);
    m_FrameCtrl.Read(ar);
}

void NodeFrameCtrl::Resolve(BaseObject* object) {
    if (m_pName) m_pFrameCtrl = ActionNodeFrameCtrlOrThrow(object, *m_pName);
}

void NodeFrameCtrl::Replace(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    if (m_pFrameCtrl == oldFrameCtrl) m_pFrameCtrl = newFrameCtrl;
}

// Runs the path node's own lookup, then empties and deletes it. If the lookup throws, m_pPathNode
// is still set and stays this object's to delete. Once it is null, a further call returns at once
// and keeps the path already found.
void NodePath::Resolve(BaseObject* object, FrameCtrl* frameCtrl) {
    if (!m_pPathNode) return;
    m_pPathNode->SetFrameCtrls(object, frameCtrl);
    short owned = 0;
    IPath* path = m_pPathNode->GetIPath(owned);
    DObject::Kill(std::exchange(m_pPathNode, nullptr));
    Set(path, owned);
}

// Changes the pointer alone: the old path is not deleted and the owned flag stays as it was.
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
        // A path written in place gives way to the named one. The flag is then cleared, because
        // the found path is the base object's and must not be deleted with this node.
        if (m_bPathOwned && m_pPath != found) DObject::Kill(m_pPath);
        m_pPath = found;
        m_bPathOwned = 0;
        DObject::Kill(std::exchange(m_pPathName, nullptr));
    }
    Node::SetFrameCtrls(object, frameCtrl);
}

void PathNode::ReplacePath(IPath* oldPath, IPath* newPath) {
    if (m_pPath == oldPath) m_pPath = newPath;
    Node::ReplacePath(oldPath, newPath);
}

// The frame control is resolved first, so a missing one throws before the path node is touched.
// The Node part comes last and is not reached when either lookup fails.
void SetNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    m_FrameCtrl.Resolve(object);
    m_Path.Resolve(object, frameCtrl);
    Node::SetFrameCtrls(object, frameCtrl);
}

void SetNode::ReplacePath(IPath* oldPath, IPath* newPath) {
    m_Path.Replace(oldPath, newPath);
    Node::ReplacePath(oldPath, newPath);
}

// Only a match is swapped, but the call always goes on to Node, which has to see the replacement
// as well.
void SetNode::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    m_FrameCtrl.Replace(oldFrameCtrl, newFrameCtrl);
    Node::ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}

void SelfSetNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    m_Path.Resolve(object, frameCtrl);
    Node::SetFrameCtrls(object, frameCtrl);
}

void SelfSetNode::ReplacePath(IPath* oldPath, IPath* newPath) {
    m_Path.Replace(oldPath, newPath);
    Node::ReplacePath(oldPath, newPath);
}

void StartNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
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
    m_FrameCtrl.Replace(oldFrameCtrl, newFrameCtrl);
    Node::ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}
