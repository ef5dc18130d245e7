#pragma once
// The nodes that arrange their sons: in order (SeqNode), repeated while a
// condition holds (RepNode), or one of them at random, weighted by the sons'
// factors (RandNode).  They show nothing themselves; a pass over sons that
// show no picture takes no time.
//
// Archive forms (after the Node part; version words as for Node):
//   SeqNode   version 2 (accepted 1..2, per object while <= 1); no fields
//   RepNode   version 2 (accepted 1..2, per object while <= 1); the condition
//             control (a ConditionControl object of any kind, owned: a
//             reference to an object already in the archive is badIndex)
//   RandNode  version 2 (accepted 1..2, per object while <= 1); no fields
#include "VodororDLL/runtime/sequences/Node.h"

class ConditionControl;

class SeqNode : public Node {
    DECLARE_SERIAL(SeqNode)
public:
    SeqNode() = default;

    // Enters the first son; without sons, passes on.
    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // Enters the son's next brother; after the last son, passes on.
    void AniCycleFromSon(NodeSequence* sequence, unsigned long time, Node* son) override;

    void Serialize(CArchive& ar) override;

    static short sm_versionSeqNode;
};

// Each start pushes a fresh Condition of the control at the head of the
// sequence's repeat-condition list; after every pass the head condition's
// Check tells whether the sons run again, so they always run at least once.
// When the repetition ends its condition is removed and deleted and the
// node passes on.  A node without sons passes on at once, and so does one
// that finds the list empty after its last son.
//
// Passes that show no picture follow one another in a loop, not in nested
// calls.  More than kMaxEmptyPasses of them in a row (a condition that
// cannot end within the turn, such as a wait around callback nodes) end the
// sequence as a die node would, with a line on "VodororDLL_Error".
class RepNode : public Node {
    DECLARE_SERIAL(RepNode)
public:
    // A count condition of 0 runs its sons 65,536 times: that many passes
    // without a picture are allowed.
    static constexpr int kMaxEmptyPasses = 65536;

    RepNode() = default;
    // Takes the control over.
    explicit RepNode(ConditionControl* control) : m_pControl(control) {}
    ~RepNode() override;

    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    void AniCycleFromSon(NodeSequence* sequence, unsigned long time, Node* son) override;
    // These reach the control, then the sons.
    void SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) override;
    void ReplacePath(IPath* oldPath, IPath* newPath) override;
    void CollectSounds(SoundServer* server) override;

    ConditionControl* GetConditionControl() const { return m_pControl; }
    void Serialize(CArchive& ar) override;

    static short sm_versionRepNode;

private:
    // Runs passes over the sons until one shows a picture or the
    // repetition ends; a later pass asked for from inside a pass of this
    // loop (one that showed nothing) is taken by the loop.
    void RunPass(NodeSequence* sequence, unsigned long time);

    ConditionControl* m_pControl = nullptr;
};

// Chooses among the sons by r = rand() mod (the sum of their factors): the
// first son whose running total of factors exceeds r.  A factor below 0 (a
// damaged archive) counts as 0; a son of factor 0 is never chosen, and with
// a sum of 0 the node passes on at once.  One son runs per entry.
class RandNode : public Node {
    DECLARE_SERIAL(RandNode)
public:
    RandNode() = default;

    void StartCycle(NodeSequence* sequence, unsigned long time) override;
    // Passes on.
    void AniCycleFromSon(NodeSequence* sequence, unsigned long time, Node* son) override;

    void Serialize(CArchive& ar) override;

    static short sm_versionRandNode;
};
