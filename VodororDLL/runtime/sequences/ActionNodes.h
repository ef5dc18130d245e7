#pragma once
// The nodes that act and pass on at once: give the sequence's own object a
// path (PathNode, SelfSetNode), give the object of a child sequence a path
// (SetNode), start a child sequence on a new object (StartNode), or let a
// child sequence run on without its father (UnchainNode).
//
// A path written in place in the sequence script belongs to the node (its
// path-owned flag is 1) and is deleted with it; a path of the base object,
// found by name, is the base object's.  The compiler gives SetNode,
// SelfSetNode and StartNode a PathNode that holds the path or its name;
// SetFrameCtrls resolves it, takes its path over and deletes it.
//
// Archive forms (after the Node part; version words as for Node):
//   PathNode     version 2 (accepted 1..2, per object while <= 1); the path
//                (an IPath object of any kind, or a reference, or null).
//                Whether the node owns it is not archived: a loaded PathNode
//                owns no path.
//   SetNode      version 3 (accepted 2..3, per object while <= 2); the frame
//                control (a FrameCtrl object or reference, not owned); the
//                path; the path-owned flag (16 bits)
//   SelfSetNode  version 2 (accepted 1..2, per object while <= 1); the path;
//                the path-owned flag (16 bits)
//   StartNode    version 2 (accepted 1..2, per object while <= 1); the path;
//                the frame control; the path-owned flag (16 bits)
//   UnchainNode  version 3 (accepted 2..3, per object while <= 2); the frame
//                control
// A path the flag says is owned must be new in this archive: a reference to
// one read before is badIndex (it has another owner).  A new path that is
// not owned stays the archive's, as MFC leaves such objects.  Names are not
// archived.
#include "Sources/CObString.h"
#include "VodororDLL/runtime/sequences/Node.h"

class PathNode;

// The frame control an action node names: the base object's frame control
// of that name, resolved by SetFrameCtrls (authoring build); never owned.
class NodeFrameCtrl {
public:
    NodeFrameCtrl() = default;
    // Takes the name over.
    explicit NodeFrameCtrl(CObString* name) : m_pName(name) {}
    ~NodeFrameCtrl();
    NodeFrameCtrl(const NodeFrameCtrl&) = delete;
    NodeFrameCtrl& operator=(const NodeFrameCtrl&) = delete;

    FrameCtrl* Get() const { return m_pFrameCtrl; }
    // The frame control by name ("FrameCtrl %s not found!\n" and
    // CUserException when missing); nothing without a name.
    void Resolve(BaseObject* object);
    void Replace(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl);
    void Write(CArchive& ar) const;
    // A reference: base objects own frame controls.
    void Read(CArchive& ar);

private:
    FrameCtrl* m_pFrameCtrl = nullptr;
    CObString* m_pName = nullptr;
};

// The path an action node gives an object, whether the node owns it, and
// (authoring build) the compiler's path node until it is resolved.
class NodePath {
public:
    NodePath() = default;
    // Takes the path node over.
    explicit NodePath(PathNode* pathNode) : m_pPathNode(pathNode) {}
    ~NodePath();
    NodePath(const NodePath&) = delete;
    NodePath& operator=(const NodePath&) = delete;

    IPath* Get() const { return m_pPath; }
    short IsOwned() const { return m_bOwned; }
    // Resolves the path node in the base object, takes its path and flag
    // over and deletes it; nothing once it is gone.
    void Resolve(BaseObject* object, FrameCtrl* frameCtrl);
    void Replace(IPath* oldPath, IPath* newPath);
    PathNode* GetPathNode() const { return m_pPathNode; }

    // Storing: the path, later the flag.  Loading: the path is read first
    // (ReadPath) and kept aside until the flag (ReadFlag) says who owns it;
    // a failure in between must DropPending.  Until it is claimed, a path
    // this read made is the archive's, which frees it when the load fails.
    void WritePath(CArchive& ar) const;
    void WriteFlag(CArchive& ar) const;
    void ReadPath(CArchive& ar);
    void ReadFlag(CArchive& ar);
    void DropPending();

private:
    void Set(IPath* path, short owned);

    IPath* m_pPath = nullptr;
    short m_bOwned = 0;
    PathNode* m_pPathNode = nullptr;
    IPath* m_pPending = nullptr;
};

class PathNode : public Node {
    DECLARE_SERIAL(PathNode)
public:
    PathNode() = default;
    // The base object's path of that name, resolved by SetFrameCtrls; takes
    // the name over (null: the path comes from SetIPath).
    explicit PathNode(CObString* pathName) : m_pPathName(pathName) {}
    ~PathNode() override;

    // The sequence's own object gets the path; then passes on.
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // With a name: the base object's path of that name (not owned), and the
    // name is freed.  A missing one: "IPath %s not found!\n" in a message
    // box, then CUserException.
    void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) override;
    void ReplacePath(IPath* oldPath, IPath* newPath) override;

    // The path written in place; the node owns it.
    void SetIPath(IPath* path);
    // Hands the path and its flag over and keeps neither.
    IPath* GetIPath(short& owned);
    IPath* PeekIPath() const { return m_pPath; }
    short IsPathOwned() const { return m_bPathOwned; }

    void Serialize(CArchive& ar) override;

    static short sm_versionPathNode;

private:
    CObString* m_pPathName = nullptr;
    IPath* m_pPath = nullptr;
    short m_bPathOwned = 0;
};

class SetNode : public Node {
    DECLARE_SERIAL(SetNode)
public:
    SetNode() = default;
    // Takes the name and the path node over.
    SetNode(CObString* frameCtrlName, PathNode* pathNode) : m_FrameCtrl(frameCtrlName), m_Path(pathNode) {}

    // The object of the first child sequence playing the frame control gets
    // the path; nothing without one.  Then passes on.
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // The frame control by name ("FrameCtrl %s not found!\n" and
    // CUserException when missing), then the path node.
    void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) override;
    void ReplacePath(IPath* oldPath, IPath* newPath) override;
    void ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) override;
    FrameCtrl* GetFrameCtrl() const { return m_FrameCtrl.Get(); }
    IPath* GetPath() const { return m_Path.Get(); }
    short IsPathOwned() const { return m_Path.IsOwned(); }

    void Serialize(CArchive& ar) override;

    static short sm_versionSetNode;

private:
    NodeFrameCtrl m_FrameCtrl;
    NodePath m_Path;
};

class SelfSetNode : public Node {
    DECLARE_SERIAL(SelfSetNode)
public:
    SelfSetNode() = default;
    // Takes the path node over.
    explicit SelfSetNode(PathNode* pathNode) : m_Path(pathNode) {}

    // The sequence's own object gets the path; then passes on.
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) override;
    void ReplacePath(IPath* oldPath, IPath* newPath) override;
    IPath* GetPath() const { return m_Path.Get(); }
    short IsPathOwned() const { return m_Path.IsOwned(); }

    void Serialize(CArchive& ar) override;

    static short sm_versionSelfSetNode;

private:
    NodePath m_Path;
};

class StartNode : public Node {
    DECLARE_SERIAL(StartNode)
public:
    StartNode() = default;
    // Takes the name and the path node over.
    StartNode(CObString* frameCtrlName, PathNode* pathNode) : m_Path(pathNode), m_FrameCtrl(frameCtrlName) {}

    // With a path, starts a child sequence playing the frame control on a
    // new object of the same screen and z-order (NodeSequence::AddChild);
    // without one, nothing.  Then passes on.
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // As SetNode's.
    void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) override;
    void ReplacePath(IPath* oldPath, IPath* newPath) override;
    void ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) override;
    FrameCtrl* GetFrameCtrl() const { return m_FrameCtrl.Get(); }
    IPath* GetPath() const { return m_Path.Get(); }
    short IsPathOwned() const { return m_Path.IsOwned(); }

    void Serialize(CArchive& ar) override;

    static short sm_versionStartNode;

private:
    NodePath m_Path;
    NodeFrameCtrl m_FrameCtrl;
};

class UnchainNode : public Node {
    DECLARE_SERIAL(UnchainNode)
public:
    UnchainNode() = default;
    // Takes the name over.
    explicit UnchainNode(CObString* frameCtrlName) : m_FrameCtrl(frameCtrlName) {}

    // The first child sequence playing the frame control leaves this
    // sequence and runs on alone (NodeSequence::Unchain); then passes on.
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) override;
    void ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) override;
    FrameCtrl* GetFrameCtrl() const { return m_FrameCtrl.Get(); }

    void Serialize(CArchive& ar) override;

    static short sm_versionUnchainNode;

private:
    NodeFrameCtrl m_FrameCtrl;
};
