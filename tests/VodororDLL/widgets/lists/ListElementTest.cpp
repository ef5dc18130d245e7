// List elements and their factory's chain: the sorted order of the element
// kinds, linking after an element or at the head, counting, indexes, ids
// and removal.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementFactory.h"

namespace {

std::vector<std::string> ElementTexts(ListElementFactory& factory) {
    std::vector<std::string> texts;
    for (ListElementData* e = factory.GetFirstElement(); e != nullptr; e = e->GetNext()) {
        texts.emplace_back(e->GetText());
        // The chain runs the same way back.
        if (e->GetNext() != nullptr) {
            EXPECT_EQ(e->GetNext()->GetPrev(), e);
        }
    }
    return texts;
}

TEST(ListElements, SortedInsertsOfEachKind) {
    using Texts_ = std::vector<std::string>;
    {
        // ElementTexts without case; equal texts go before the ones already there.
        ListElementFactory factory(nullptr, "");
        for (const char* text : {"b", "A", "c", "B"}) factory.AddDataSorted(new ListElementData(text, "", false));
        EXPECT_EQ(ElementTexts(factory), (Texts_{"A", "B", "b", "c"}));
    }
    {
        // Icons first, icon names without case, then the texts.
        ListElementFactory factory(nullptr, "");
        factory.AddDataSorted(new ListElementStandardData("plain", "", 0, false, false));
        factory.AddDataSorted(new ListElementStandardData("big", "B", 0, false, false));
        factory.AddDataSorted(new ListElementStandardData("small", "a", 0, false, false));
        factory.AddDataSorted(new ListElementStandardData("also small", "A", 0, false, false));
        factory.AddDataSorted(new ListElementStandardData("another", "", 0, false, false));
        EXPECT_EQ(ElementTexts(factory), (Texts_{"also small", "small", "big", "another", "plain"}));
    }
    {
        // Directories first, each group by text; accents do not count.
        ListElementFactory factory(nullptr, "");
        factory.AddDataSorted(new ListElementDirData(false, "b.txt", "", 0, false, false));
        factory.AddDataSorted(new ListElementDirData(true, "zeta", "", 0, false, false));
        factory.AddDataSorted(new ListElementDirData(false, "a.txt", "", 0, false, false));
        factory.AddDataSorted(new ListElementDirData(true, "\xC9t\xE9", "", 0, false, false));  // "Été"
        EXPECT_EQ(ElementTexts(factory), (Texts_{"\xC9t\xE9", "zeta", "a.txt", "b.txt"}));
    }
    ListElementFactory factory(nullptr, "");
    EXPECT_EQ(factory.AddDataSorted(nullptr), nullptr);
    EXPECT_EQ(factory.AddData(nullptr, nullptr), nullptr);
    EXPECT_EQ(factory.GetCountElements(), 0);
}

// A factory that records the links sorted inserts ask for.
class RecordingFactory : public ListElementFactory {
public:
    RecordingFactory() : ListElementFactory(nullptr, "") {}
    ListElementData* AddData(ListElementData* element, ListElementData* after) override {
        links.emplace_back(element, after);
        return ListElementFactory::AddData(element, after);
    }
    std::vector<std::pair<ListElementData*, ListElementData*>> links;
};

// Sorted inserts land where a walk from the head puts them (before the first
// element they are less than), with the same links asked for, on random
// texts and icons full of ties (letter case and accents are ties too), with
// removals, links after an element and elements of another kind between them.
TEST(ListElements, SortedInsertsLandWhereTheChainWalkPutsThem) {
    const char* const texts[] = {"a", "A", "b", "B", "\xE9", "\xC9", "e", "ab", "Ab", "", "zz"};
    const char* const icons[] = {"", "", "x", "X", "y"};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::mt19937 random(static_cast<unsigned>(round));
        auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
        RecordingFactory factory;
        std::vector<ListElementData*> model;  // the chain as the walk builds it
        for (int i = 0; i < 600; ++i) {
            const unsigned what = random() % 20;
            if (what == 0 && !model.empty()) {
                ListElementData* gone = model[random() % model.size()];
                std::erase(model, gone);
                ASSERT_TRUE(factory.RemoveElement(gone));
                continue;
            }
            if ((what == 1 && round >= 2) || (what == 2 && round == 3)) {
                // Linked after an element, or an element of another kind.
                ListElementData* element = what == 1 ? new ListElementStandardData(pick(texts), pick(icons), 0, false, false)
                                                      : new ListElementDirData(random() % 2 == 0, pick(texts), "", 0,
                                                                               false, false);
                if (what == 1) {
                    const size_t at = model.empty() ? 0 : random() % (model.size() + 1);
                    factory.AddData(element, at == 0 ? nullptr : model[at - 1]);
                    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), element);
                    continue;
                }
                factory.links.clear();
                factory.AddDataSorted(element);
                size_t at = 0;
                while (at < model.size() && !element->IsLess(model[at])) ++at;
                ASSERT_EQ(factory.links.size(), 1u);
                EXPECT_EQ(factory.links[0].second, at == 0 ? nullptr : model[at - 1]);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), element);
                continue;
            }
            auto* element = new ListElementStandardData(pick(texts), pick(icons), 0, false, false);
            factory.links.clear();
            EXPECT_EQ(factory.AddDataSorted(element), element);
            size_t at = 0;
            while (at < model.size() && !element->IsLess(model[at])) ++at;
            ASSERT_EQ(factory.links.size(), 1u);
            EXPECT_EQ(factory.links[0].first, element);
            EXPECT_EQ(factory.links[0].second, at == 0 ? nullptr : model[at - 1]);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), element);
        }
        std::vector<ListElementData*> chain;
        for (ListElementData* e = factory.GetFirstElement(); e != nullptr; e = e->GetNext()) chain.push_back(e);
        EXPECT_EQ(chain, model);
        if (round == 0) {
            // Emptied, the factory sorts from scratch again.
            factory.RemoveAllElements();
            for (const char* text : {"b", "a", "B"}) factory.AddDataSorted(new ListElementData(text, "", false));
            EXPECT_EQ(ElementTexts(factory), (std::vector<std::string>{"a", "B", "b"}));
        }
    }
}

TEST(ListElements, ChainLinksCountsFindsAndRemoves) {
    ListElementFactory factory(nullptr, "");
    auto* b = new ListElementData("b", nullptr, false);
    auto* a = new ListElementData("a", nullptr, false);
    auto* c = new ListElementData("c", nullptr, true);
    EXPECT_EQ(factory.AddData(b, nullptr), b);
    EXPECT_EQ(factory.AddData(a, nullptr), a);  // at the head
    EXPECT_EQ(factory.AddData(c, b), c);        // after b, at the end
    EXPECT_EQ(ElementTexts(factory), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(factory.GetCountElements(), 3);
    EXPECT_EQ(factory.GetNthElement(1), a);
    EXPECT_EQ(factory.GetNthElement(3), c);
    EXPECT_EQ(factory.GetNthElement(0), nullptr);
    EXPECT_EQ(factory.GetNthElement(4), nullptr);
    EXPECT_EQ(factory.GetElementNr(c), 3);
    EXPECT_TRUE(c->GetChecked());
    c->ToggleCheck();
    EXPECT_FALSE(c->GetChecked());
    EXPECT_FALSE(a->HasIcon());

    b->SetMaskID(0x10000042);
    EXPECT_EQ(factory.GetElementByID(0x10000042), b);
    // Elements without line have mask id 0: no id finds them.
    EXPECT_EQ(factory.GetElementByID(0), nullptr);
    EXPECT_EQ(factory.GetElementByID(-1), nullptr);
    EXPECT_EQ(factory.GetElementNr(nullptr), 0);

    ListElementData outside("x", "", false);
    EXPECT_FALSE(factory.RemoveElement(&outside));
    EXPECT_EQ(factory.GetElementNr(&outside), 0);
    EXPECT_TRUE(factory.RemoveElement(b));
    EXPECT_EQ(ElementTexts(factory), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(factory.RemoveElement(a));
    EXPECT_EQ(factory.GetFirstElement(), c);
    EXPECT_EQ(c->GetPrev(), nullptr);
    factory.RemoveAllElements();
    EXPECT_EQ(factory.GetCountElements(), 0);
    EXPECT_FALSE(factory.IsTreeView());
}

TEST(ListElements, TreeNodesTakeTheirLevelFromTheParentAndSortDirectoriesFirst) {
    ListElementTreeViewData root(nullptr, true, true, "root", "", 0, false, false);
    ListElementTreeViewData child(&root, false, false, "child", "", 0, false, false);
    ListElementTreeViewData grandchild(&child, false, true, "z", "", 0, false, false);
    EXPECT_EQ(root.GetLevel(), 0);
    EXPECT_EQ(grandchild.GetLevel(), 2);
    EXPECT_EQ(grandchild.GetParent(), &child);
    EXPECT_TRUE(grandchild.IsLess(&child));  // a directory before a file
    EXPECT_FALSE(child.IsLess(&grandchild));
}

}  // namespace
