// Sequential, repeated and random nodes.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"

#include <algorithm>
#include <utility>

#include "Platform/kernel/Random.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"

// Control enters a node by StartCycle and comes back from a finished son by AniCycleFromSon; each
// answers by starting a son or by handing on with AniCycleToFather, and the time travels along as
// an argument. SeqNode and RandNode need no state of their own between these calls. RepNode keeps
// its running state outside itself: a Condition at the head of the sequence's repeat list, and a
// PassLoop on the thread's chain while RunPass is on the stack.
IMPLEMENT_SERIAL_VERSION(SeqNode);
IMPLEMENT_SERIAL_VERSION(RepNode);
IMPLEMENT_SERIAL_VERSION(RandNode);

IMPLEMENT_SERIAL(SeqNode, Node, 1)
IMPLEMENT_SERIAL(RepNode, Node, 1)
IMPLEMENT_SERIAL(RandNode, Node, 1)

namespace {

constexpr short kStructureVersion = 2;
constexpr short kStructureOldest = 1;
constexpr short kStructurePerObject = 1;

// The version steps of the three kinds, which follow the same rule.
void StructureVersion(CArchive& ar, short& word) {
    // The word is the class's own static, taken by reference, so what one object's load leaves in
    // it is there for the next object of that class.
    if (ar.IsStoring()) {
        SerialInit::StoreVersion(ar, word, kStructureVersion);
    } else {
        SerialInit::LoadVersion(ar, word, kStructurePerObject, kStructureOldest, kStructureVersion);
    }
}

// A repeat node's passes in progress, innermost first.  A pass that shows
// no picture ends by asking its node for the next pass from deep inside the
// calls it made; the request is handed to the loop that runs the passes,
// which goes on once those calls have returned (each of them only passed
// control on, so nothing is left for them to do).
struct PassLoop {
    // Node and sequence together identify a loop; a request must match both.
    const RepNode* node;
    NodeSequence* sequence;
    // The time at which the next pass starts, replaced by each request.
    unsigned long time;
    bool again;
    PassLoop* outer;
};
// One chain per thread, since its entries are locals of RunPass calls on that thread's stack.
thread_local PassLoop* t_pPassLoops = nullptr;

}  // namespace

// ---- SeqNode -----------------------------------------------------------------

void SeqNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    if (m_pFirstSon) {
        m_pFirstSon->StartCycle(sequence, time);
    } else {
        AniCycleToFather(sequence, time);
    }
}

void SeqNode::AniCycleFromSon(NodeSequence* sequence, unsigned long time, Node* son) {
    if (son && son->GetNext()) {
        son->GetNext()->StartCycle(sequence, time);
    } else {
        AniCycleToFather(sequence, time);
    }
}

void SeqNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring() && !kStoresArchives) return;
    StructureVersion(ar, sm_versionSeqNode);
}

// ---- RepNode -----------------------------------------------------------------

RepNode::~RepNode() { DObject::Kill(m_pControl); }

void RepNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    if (!m_pFirstSon) {
        AniCycleToFather(sequence, time);
        return;
    }
    // Added at the head, so that a repeat nested among the sons finds its own condition in front
    // of this one.
    sequence->GetRepCondList()->AddHead(new Condition(sequence, time, m_pControl));
    RunPass(sequence, time);
}

void RepNode::AniCycleFromSon(NodeSequence* sequence, unsigned long time, Node* son) {
    if (son && son->GetNext()) {
        son->GetNext()->StartCycle(sequence, time);
        return;
    }
    ConditionList* conditions = sequence->GetRepCondList();
    if (conditions->IsEmpty()) {
        AniCycleToFather(sequence, time);
        return;
    }
    // The head is this node's condition only because each inner repeat removes its own before it
    // passes on.
    Condition* head = conditions->GetHead();
    if (head->Check(sequence, time)) {
        // Another pass: joins this node's loop when the pass that just ended
        // was run from it.
        for (PassLoop* loop = t_pPassLoops; loop; loop = loop->outer) {
            // The loop need not be the innermost. When inner repeat B ends inside a pass of A, B's
            // loop is still in front: A's request marks A's loop, B's RunPass returns with its
            // flag unset, and A's then runs the next pass.
            if (loop->node == this && loop->sequence == sequence) {
                loop->again = true;
                loop->time = time;
                return;
            }
        }
        // No loop is waiting when the earlier pass showed a picture and its calls have long
        // returned; a new loop starts, with its count at 0.
        RunPass(sequence, time);
        return;
    }
    // Removed before control passes on, because an enclosing repeat reads the head at once.
    conditions->RemoveHead();
    Condition::Kill(head);
    AniCycleToFather(sequence, time);
}

void RepNode::RunPass(NodeSequence* sequence, unsigned long time) {
    PassLoop loop{this, sequence, time, false, t_pPassLoops};
    t_pPassLoops = &loop;
    // Restores the chain on every way out, an exception included; otherwise it would point at a
    // dead stack frame.
    struct Leave {
        PassLoop& loop;
        ~Leave() { t_pPassLoops = loop.outer; }
    } leave{loop};
    for (int emptyPasses = 0;; ++emptyPasses) {
        // The count is of passes already run, so 65,536 passes that end by their condition never
        // reach this branch.
        if (emptyPasses > kMaxEmptyPasses) {
            FrameCtrl* frameCtrl = sequence->GetFrameCtrl();
            QVDebugMonitor("VodororDLL_Error", "RepNode - %d passes without a picture in \"%s\": the sequence ends\n",
                           kMaxEmptyPasses, frameCtrl ? static_cast<const char*>(frameCtrl->GetName()) : "");
            sequence->SetKillflag();
            sequence->SetCurNode(nullptr);
            return;
        }
        // Cleared before each pass: a flag left from the last one would repeat the sons without
        // their condition asking for it.
        loop.again = false;
        m_pFirstSon->StartCycle(sequence, loop.time);
        // No request means that a son is still running or that control has already gone on to the
        // father, so nothing may follow here.
        if (!loop.again) return;
    }
}

void RepNode::CollectSounds(SoundServer* server) {
    if (m_pControl) m_pControl->CollectSounds(server);
    Node::CollectSounds(server);
}

void RepNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        StructureVersion(ar, sm_versionRepNode);
        ar.WriteObject(m_pControl);
        return;
    }
    StructureVersion(ar, sm_versionRepNode);
    // The new control is read before the old one is exchanged and deleted, so a read that throws
    // leaves the node as it was.
    DObject::Kill(
        std::exchange(m_pControl, static_cast<ConditionControl*>(ar.ReadOwnedObject(RUNTIME_CLASS(ConditionControl)))));
}

// ---- RandNode ----------------------------------------------------------------

void RandNode::StartCycle(NodeSequence* sequence, unsigned long time) {
    int sum = 0;
    for (Node* son = m_pFirstSon; son; son = son->GetNext()) sum += std::max<int>(son->GetFactor(), 0);
    // Also the case of no sons; it keeps the remainder below from dividing by 0.
    if (sum == 0) {
        AniCycleToFather(sequence, time);
        return;
    }
    int r = platform::crt::rand() % sum;
    for (Node* son = m_pFirstSon; son; son = son->GetNext()) {
        // Must clamp as the sum does. Factors 2, -1 and 3 give a sum of 5: r = 1 falls to -1 at
        // the first son, while r = 4 goes to 2, stays 2, then falls to -1 at the third.
        r -= std::max<int>(son->GetFactor(), 0);
        if (r < 0) {
            son->StartCycle(sequence, time);
            return;
        }
    }
}

void RandNode::AniCycleFromSon(NodeSequence* sequence, unsigned long time, Node*) { AniCycleToFather(sequence, time); }

void RandNode::Serialize(CArchive& ar) {
    Node::Serialize(ar);
    if (ar.IsStoring() && !kStoresArchives) return;
    StructureVersion(ar, sm_versionRandNode);
}

void RepNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    if (m_pControl) m_pControl->SetFrameCtrls(object, frameCtrl);
    Node::SetFrameCtrls(object, frameCtrl);
}

void RepNode::ReplacePath(IPath* oldPath, IPath* newPath) {
    if (m_pControl) m_pControl->ReplacePath(oldPath, newPath);
    Node::ReplacePath(oldPath, newPath);
}
