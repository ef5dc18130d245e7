#pragma once
// The nodes that leave the tree they stand in: a goto continues the sequence
// at another frame control, a gosub calls one as a subroutine and comes back
// after itself when that frame control's root ends, a die node ends the
// sequence (and so its object).
//
// Archive forms (after the Node part; version words as for Node):
//   DieNode    version 2 (accepted 1..2, per object while <= 1); no fields
//   GotoNode   version 2 (accepted 1..2, per object while <= 1); the frame
//              control (a FrameCtrl object, not owned: base objects own
//              frame controls)
//   GosubNode  as GotoNode, its own version word
// Names are not archived: the authoring build resolves them once
// (SetFrameCtrls) before a project is written.
#include "Sources/CObString.h"
#include "VodororDLL/runtime/sequences/Node.h"

class DieNode : public Node {
    DECLARE_SERIAL(DieNode)
public:
    DieNode() = default;
    // Sets the sequence's kill flag and clears its current node.
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    void Serialize(CArchive& ar) override;
    static short sm_versionDieNode;
};

class GotoNode : public Node {
    DECLARE_SERIAL(GotoNode)
public:
    GotoNode() = default;
    // The frame control of that name, resolved by SetFrameCtrls.
    explicit GotoNode(const CObString& frameCtrlName);
    ~GotoNode() override;

    // Continues the sequence at the frame control, from the end of the
    // current display (or `time` when that is 0).
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // A name the base object has no frame control of: "FrameCtrl %s not
    // found!\n" in a message box, then CUserException.
    void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) override;
    void ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) override;
    FrameCtrl* GetFrameCtrl() const { return m_pFrameCtrl; }
    void Serialize(CArchive& ar) override;

    static short sm_versionGotoNode;

protected:
    // The jump's time: the end of the current display, or `time` when that
    // is 0.
    static unsigned long JumpTime(NodeSequence* sequence, unsigned long time);

    FrameCtrl* m_pFrameCtrl = nullptr;
    CObString* m_pFrameCtrlName = nullptr;
};

class GosubNode : public GotoNode {
    DECLARE_SERIAL(GosubNode)
public:
    GosubNode() = default;
    explicit GosubNode(const CObString& frameCtrlName) : GotoNode(frameCtrlName) {}
    // Becomes the current node, then calls the frame control.
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    void Serialize(CArchive& ar) override;

    static short sm_versionGosubNode;
};
