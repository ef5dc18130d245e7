#pragma once
// The archived node trees that frame controls play.  A tree holds no run-time
// state: everything a running tree changes lives in the NodeSequence that
// plays it, so one tree serves any number of objects.
//
// Protocol: StartCycle (sequence, time) enters a node; a picture node becomes
// the sequence's current node and sets when its display ends, other kinds act
// and pass on at once.  To pass on (AniCycleToFather) is the father's
// AniCycleFromSon (sequence, time, this), or, for a root, the sequence's
// Return.  AnimationCycle is the catch-up loop that passes on from the
// current node while the current display has ended.
//
// A node owns its first son and its next brother: deleting a node deletes
// the sons below it and the brothers after it.
//
// Archive form (little-endian; the version word follows the rules of
// SerialInit):
//   Node  version 5 (accepted 3..5, per object while <= 3); versions 3 and 4
//         first carry an obsolete name (a name object, read and dropped);
//         the father (a Node reference); the sons as Node objects from the
//         first along the brothers, ended by a null object; the number of
//         sons (16 bits); the factor (16 bits)
// The father links and the number of sons are taken from the structure read,
// not from the stored words, so a damaged archive cannot link a node to a
// tree it does not belong to.
#include "Platform/mfc/Archive.h"
#include "Sources/DObject.h"

class BaseObject;
class FrameCtrl;
class IPath;
class NodeSequence;
class SoundServer;

class Node : public DObject {
    DECLARE_SERIAL(Node)
public:
    Node() = default;
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // These pass the call to the first son and then to the next brother, so
    // a call on a root reaches the whole tree.
    virtual void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl);
    virtual void ReplacePath(IPath* oldPath, IPath* newPath);
    virtual void ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl);
    void Store(CArchive& ar);
    virtual void CollectSounds(SoundServer* server);
    // Enters the node.  The base has no way in: a message box, then
    // CUserException.
    virtual void StartCycle(NodeSequence* sequence, unsigned long time);
    // The name of the picture the node shows; null for other kinds.
    virtual const char* GetPicName();
    // A son has ended.  The base is no father: a message box, then
    // CUserException.
    virtual void AniCycleFromSon(NodeSequence* sequence, unsigned long time, Node* son);

    // Makes this node the sequence's current node and passes on from the
    // current node while `now` is later than the end of its display.
    void AnimationCycle(NodeSequence* sequence, unsigned long now);

    // Appends `son` after the last son.  A son that has a father already: a
    // message box, then CUserException.
    void AddChild(Node* son);
    // The same seen from the son.
    void Add2Father(Node* father);
    void SetFactor(short factor) { m_nFactor = factor; }
    // The next node in depth-first order; null after the last.
    Node* GetNextNode();

    Node* GetFather() const { return m_pFather; }
    Node* GetFirstSon() const { return m_pFirstSon; }
    Node* GetNext() const { return m_pNext; }
    short GetSons() const { return m_nSons; }
    short GetFactor() const { return m_nFactor; }

    void Serialize(CArchive& ar) override;

    static short sm_versionNode;

protected:
    // Hands control to the father, or returns from the frame control.
    void AniCycleToFather(NodeSequence* sequence, unsigned long now);

    Node* m_pFather = nullptr;
    Node* m_pFirstSon = nullptr;
    Node* m_pNext = nullptr;
    short m_nSons = 0;
    short m_nFactor = 1;
};
