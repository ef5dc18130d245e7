#pragma once
// A sequence whose repeat conditions the path tests set and read: from the
// head, one waiting for the path, one not, one waiting (the outer one, at
// the tail).
#include <vector>

#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/conditions/Condition.h"

namespace testing_paths {

class WaitingSequence : public Sequence {
public:
    explicit WaitingSequence(ActiveObject* object) : Sequence(0, object) {
        for (short waits : {1, 0, 1}) {
            conditions_.AddHead(new Condition(nullptr, 0, nullptr));
            conditions_.GetHead()->m_bWaitPath = waits;
        }
    }
    ~WaitingSequence() override {
        while (!conditions_.IsEmpty()) delete conditions_.RemoveHead();
    }
    Picture* PicAt(unsigned long, int) override { return nullptr; }
    ConditionList* GetRepCondList() override { return &conditions_; }

    std::vector<short> Waiting() {
        std::vector<short> flags;
        for (POSITION pos = conditions_.GetHeadPosition(); pos;) flags.push_back(conditions_.GetNext(pos)->m_bWaitPath);
        return flags;
    }

private:
    ConditionList conditions_;
};

}  // namespace testing_paths
