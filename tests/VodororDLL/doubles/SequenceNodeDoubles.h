#pragma once
// Node kinds that the node sequences' tests build trees with and that are not
// built yet: a composite node that runs its sons in order (as the sequence
// nodes will), and a node that pushes a repeat condition and passes on (as a
// repeat node does when it starts).
#include "VodororDLL/runtime/conditions/Condition.h"
#include "VodororDLL/runtime/sequences/Node.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"

namespace doubles {

class InOrderNode : public Node {
public:
    void StartCycle(NodeSequence* sequence, unsigned long time) override {
        if (m_pFirstSon) {
            m_pFirstSon->StartCycle(sequence, time);
        } else {
            AniCycleToFather(sequence, time);
        }
    }
    void AniCycleFromSon(NodeSequence* sequence, unsigned long time, Node* son) override {
        if (son->GetNext()) {
            son->GetNext()->StartCycle(sequence, time);
        } else {
            AniCycleToFather(sequence, time);
        }
    }
};

// Pushes a condition (waiting to be continued when `waits`) and passes on;
// the last condition pushed is kept for the test.
class PushConditionNode : public Node {
public:
    explicit PushConditionNode(bool waits = false) : waits_(waits) {}
    void StartCycle(NodeSequence* sequence, unsigned long time) override {
        auto* condition = new Condition(sequence, time, nullptr);
        condition->m_bWaitContinue = waits_ ? 1 : 0;
        sequence->GetRepCondList()->AddHead(condition);
        last = condition;
        AniCycleToFather(sequence, time);
    }
    Condition* last = nullptr;

private:
    bool waits_;
};

}  // namespace doubles
