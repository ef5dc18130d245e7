// A sequence made from code runs its function with the page, the kind and
// its datum; one without a function does nothing.
#include "VodororDLL/runtime/conditions/CallbackSeq.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include <vector>

#include "VodororDLL/runtime/pages/Page.h"

namespace {

struct RecordedCall {
    Page* page;
    DynaSeq::SeqKind kind;
    intptr_t datum;
};

std::vector<RecordedCall>& RecordedCalls() {
    static std::vector<RecordedCall> calls;
    return calls;
}

void Record(Page* page, DynaSeq::SeqKind kind, intptr_t datum) { RecordedCalls().push_back({page, kind, datum}); }

TEST(CallbackSeq, ExecuteCallsTheFunctionWithPageKindAndDatum) {
    RecordedCalls().clear();
    testing_pages::BarePage page;
    int target = 0;
    const auto datum = reinterpret_cast<intptr_t>(&target);  // a datum may carry a pointer
    CallbackSeq sequence(&Record, datum);
    DynaSeq& asScript = sequence;  // run through the script sequence's slot
    asScript.Execute(&page, nullptr, DynaSeq::kDrag);
    asScript.Execute(nullptr, nullptr, DynaSeq::kRightClick);
    ASSERT_EQ(RecordedCalls().size(), 2u);
    EXPECT_EQ(RecordedCalls()[0].page, &page);
    EXPECT_EQ(RecordedCalls()[0].kind, DynaSeq::kDrag);
    EXPECT_EQ(RecordedCalls()[0].datum, datum);
    EXPECT_EQ(RecordedCalls()[1].page, nullptr);
    EXPECT_EQ(RecordedCalls()[1].kind, DynaSeq::kRightClick);

    RecordedCalls().clear();
    CallbackSeq empty(nullptr, 7);
    empty.Execute(&page, nullptr, DynaSeq::kClick);
    EXPECT_TRUE(RecordedCalls().empty());
}

}  // namespace
