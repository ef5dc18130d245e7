#include "Platform/mfc/TypedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class TYPE, class ARG_TYPE>
std::vector<TYPE> Forward(const CList<TYPE, ARG_TYPE>& list) {
    std::vector<TYPE> values;
    for (POSITION pos = list.GetHeadPosition(); pos;) values.push_back(list.GetNext(pos));
    return values;
}

template <class TYPE, class ARG_TYPE>
std::vector<TYPE> Backward(const CList<TYPE, ARG_TYPE>& list) {
    std::vector<TYPE> values;
    for (POSITION pos = list.GetTailPosition(); pos;) values.push_back(list.GetPrev(pos));
    return values;
}

using Strings = std::vector<std::string>;

// Values that own memory, in blocks of two nodes, so that nodes are taken,
// given back and reused across blocks (the sanitizer sees any slip).
TEST(CList, LinksInsertsAndRemovesInOrder) {
    CList<std::string, const std::string&> list(2);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);

    const POSITION b = list.AddTail("b");
    list.AddHead("a");
    const POSITION d = list.AddTail("d");
    list.InsertBefore(d, "c");
    list.InsertAfter(d, "e");
    list.InsertBefore(nullptr, "head");
    list.InsertAfter(nullptr, "tail");
    EXPECT_EQ(Forward(list), (Strings{"head", "a", "b", "c", "d", "e", "tail"}));
    EXPECT_EQ(Backward(list), (Strings{"tail", "e", "d", "c", "b", "a", "head"}));
    EXPECT_EQ(list.GetCount(), 7);
    EXPECT_EQ(list.GetSize(), 7);

    EXPECT_EQ(list.Find("b"), b);
    EXPECT_EQ(list.Find("b", b), nullptr) << "search starts after the position";
    EXPECT_EQ(list.FindIndex(4), d);
    EXPECT_EQ(list.FindIndex(7), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    list.SetAt(b, "B");
    list.GetAt(d) += "!";
    list.RemoveAt(list.Find("c"));
    EXPECT_EQ(list.RemoveHead(), "head");
    EXPECT_EQ(list.RemoveTail(), "tail");
    EXPECT_EQ(list.GetHead(), "a");
    EXPECT_EQ(list.GetTail(), "e");
    EXPECT_EQ(Forward(list), (Strings{"a", "B", "d!", "e"}));

    CList<std::string, const std::string&> other;
    other.AddTail("x");
    other.AddTail("y");
    list.AddHead(&other);
    list.AddTail(&other);
    EXPECT_EQ(Forward(list), (Strings{"x", "y", "a", "B", "d!", "e", "x", "y"}));

    while (list.GetCount() > 1) list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    list.AddTail("again");
    EXPECT_EQ(Forward(list), (Strings{"again"}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(CList, PointerListsCompareAddresses) {
    int values[3] = {};
    CPtrList list;
    for (int& value : values) list.AddTail(&value);
    EXPECT_EQ(list.GetAt(list.Find(&values[2])), &values[2]);
    EXPECT_EQ(list.Find(nullptr), nullptr);
    EXPECT_EQ(list.GetHead(), &values[0]);

    // A list argument appends the other list's elements, not the list itself.
    CPtrList other;
    other.AddTail(&values[1]);
    list.AddTail(&other);
    list.AddHead(&other);
    EXPECT_EQ(Forward(list), (std::vector<void*>{&values[1], &values[0], &values[1], &values[2], &values[1]}));
}

// The MFC way of removing while walking: GetNext has already moved past the
// element, so its position can go.  An element inserted before the position
// the walk goes to next lies behind the walk and is not visited.
TEST(CList, ElementsMayBeRemovedWhileWalking) {
    int values[6] = {};
    CPtrList list(2);
    for (int& value : values) list.AddTail(&value);
    std::vector<void*> visited;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION current = pos;
        void* element = list.GetNext(pos);
        visited.push_back(element);
        if (element != &values[2]) list.RemoveAt(current);
        if (element == &values[0]) list.InsertBefore(pos, &values[5]);
    }
    EXPECT_EQ(visited, (std::vector<void*>{&values[0], &values[1], &values[2], &values[3], &values[4], &values[5]}));
    EXPECT_EQ(Forward(list), (std::vector<void*>{&values[5], &values[2]}));
}

}  // namespace
