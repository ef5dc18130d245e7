// The selection tree's bounds and combining rules, where a query's walk
// would hide a wrong range behind its record-by-record test.
#include <gtest/gtest.h>

#include "Tools/Ordavest/query/SelectionTree.h"

namespace {

using namespace ordavest;

// Both ends belong to the range, and the two comparisons must name the same field, since a child
// on another field would leave no range to report.
std::unique_ptr<SelectionNode> Between(const char* field, int32_t low, int32_t high) {
    auto node = std::make_unique<CombineNode>(CombineNode::kAnd);
    node->Append(std::make_unique<CompareNode>(field, kGreaterOrEqual, std::make_unique<LongValue>(low)));
    node->Append(std::make_unique<CompareNode>(field, kLessOrEqual, std::make_unique<LongValue>(high)));
    return node;
}

std::unique_ptr<SelectionNode> Below(const char* field, int32_t high) {
    return std::make_unique<CompareNode>(field, kLess, std::make_unique<LongValue>(high));
}

// "low..high" with "-" for an open side; "none" without a range.
std::string RangeOf(const SelectionNode& node, const char* field) {
    // Both start null; after GetRange succeeds, a side that is still null is open and prints as
    // "-".
    std::unique_ptr<SelectionValue> low, high;
    if (!node.GetRange(field, low, high)) return "none";
    auto text = [](const std::unique_ptr<SelectionValue>& value) {
        // The cast is unchecked, so RangeOf may be asked only about fields compared with
        // LongValue; a text bound here would be undefined behaviour.
        return value ? std::to_string(static_cast<LongValue*>(value.get())->Value()) : std::string("-");
    };
    return text(low) + ".." + text(high);
}

// One tree grows through the first half, so each expected range depends on every addition before
// it, and steps can't be reordered or dropped alone.
TEST(SelectionTree, CombinedNodesImplyTheirRanges) {
    std::unique_ptr<SelectionNode> tree;
    ASSERT_TRUE(AddSelection(tree, Between("$ID$", 10, 50), 1));
    ASSERT_TRUE(AddSelection(tree, Between("$ID$", 30, 80), 4));
    EXPECT_EQ(RangeOf(*tree, "$ID$"), "30..50") << "AND: the tightest sides";
    EXPECT_EQ(RangeOf(*tree, "Num"), "none");

    // 5..7 joined to 30..50 gives 5..50, which also spans 8..29: the range only bounds the
    // matches, and the records in the gap still need the tree's own test.
    ASSERT_TRUE(AddSelection(tree, Between("$ID$", 5, 7), 2));
    EXPECT_EQ(RangeOf(*tree, "$ID$"), "5..50") << "OR: the widest sides";
    ASSERT_TRUE(AddSelection(tree, Below("$ID$", 3), 2));
    EXPECT_EQ(RangeOf(*tree, "$ID$"), "-..50") << "a child without a low bound opens that side";
    ASSERT_TRUE(AddSelection(tree, Between("$ID$", 1, 90), 2));
    EXPECT_EQ(RangeOf(*tree, "$ID$"), "-..90") << "an open side stays open";
    // A record can now match through Num with any $ID$ at all.
    ASSERT_TRUE(AddSelection(tree, Between("Num", 1, 2), 2));
    EXPECT_EQ(RangeOf(*tree, "$ID$"), "none") << "a child on another field opens both sides";

    std::unique_ptr<SelectionNode> none;
    EXPECT_FALSE(AddSelection(none, Between("$ID$", 1, 2), 2)) << "adding to every record changes nothing";
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(AddSelection(none, Between("$ID$", 1, 2), 7));
    // Unlike 2, operation 3 does change an empty tree: it takes 1..2 out of every record.
    ASSERT_TRUE(AddSelection(none, Between("$ID$", 1, 2), 3));
    EXPECT_EQ(none->Kind(), 3) << "the negated AND is an OR";
    EXPECT_EQ(RangeOf(*none, "$ID$"), "none") << "x < 1 OR x > 2: each side left open by one child";
}

TEST(SelectionTree, TextBoundsIgnoreCaseAndAnOpenHighSortsLast) {
    StringValue abc("abc");
    StringValue upper("ABC");
    EXPECT_TRUE(abc.Compare(kEqual, &upper));
    EXPECT_FALSE(abc.Compare(kEqual, nullptr));
    LongValue five(5);
    EXPECT_FALSE(abc.Compare(kNotEqual, &five)) << "other kinds compare false under every operator";
    EXPECT_FALSE(five.Compare(kNotEqual, &abc));
    auto open = abc.Highest();
    StringValue high("\xFF\xFF\xFF\xFF\xFF\xFF");
    EXPECT_TRUE(high.Compare(kLess, open.get()));
    // A clone must stay the open high; the temporary lives until Compare returns.
    EXPECT_TRUE(open->Compare(kEqual, open->Clone().get()));
}

}  // namespace
