#pragma once
// The nodes that release a waiting repeat condition of another sequence: the
// first condition, from the head of that sequence's list, that waits to be
// continued.  A ChildContinueNode continues the child sequence playing its
// frame control, a FatherContinueNode the sequence's father.
//
// Archive forms (after the Node part; version words as for Node):
//   ContinueNode       version 2 (accepted 1..2, per object while <= 1); no
//                      fields.  The kind is abstract: an archive holding a
//                      plain ContinueNode shows "Object of pure virtual class
//                      ContinueNode in archive" and throws CUserException.
//   ChildContinueNode  the ContinueNode part, version 3 (accepted 2..3, per
//                      object while <= 2); the frame control (a FrameCtrl
//                      object, not owned)
//   FatherContinueNode the ContinueNode part, version 2 (accepted 1..2, per
//                      object while <= 1); no fields
#include "Sources/CObString.h"
#include "VodororDLL/runtime/sequences/Node.h"

class ContinueNode : public Node {
    DECLARE_SERIAL(ContinueNode)
public:
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // The sequence to continue; null for none (and for a null sequence).
    virtual NodeSequence* GetContNS(NodeSequence* sequence);
    void Serialize(CArchive& ar) override;

    static short sm_versionContinueNode;

protected:
    // Only the archive makes a plain ContinueNode, to refuse it.
    ContinueNode() = default;
};

class ChildContinueNode : public ContinueNode {
    DECLARE_SERIAL(ChildContinueNode)
public:
    ChildContinueNode() = default;
    explicit ChildContinueNode(const CObString& childFrameCtrlName);
    ~ChildContinueNode() override;

    NodeSequence* GetContNS(NodeSequence* sequence) override;
    // A name the base object has no frame control of: "ccntnode: FrameCtrl
    // %s not found!" on "VodororDLL_Error" and in a message box, then
    // CUserException.
    void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) override;
    void ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) override;
    FrameCtrl* GetChildFrameCtrl() const { return m_pChildFrameCtrl; }
    void Serialize(CArchive& ar) override;

    static short sm_versionChildContinueNode;

private:
    FrameCtrl* m_pChildFrameCtrl = nullptr;
    CObString* m_pChildName = nullptr;
};

class FatherContinueNode : public ContinueNode {
    DECLARE_SERIAL(FatherContinueNode)
public:
    FatherContinueNode() = default;
    NodeSequence* GetContNS(NodeSequence* sequence) override;
    void Serialize(CArchive& ar) override;

    static short sm_versionFatherContinueNode;
};
