// Collections: the child chain and its reports, the bounding rectangle,
// moving and sizing, killing and exporting, finding by name, a child's death
// travelling up, arranging through the parent, and the script dump.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/widgets/layout/COLayout.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "tests/VodororDLL/widgets/base/EventTestObjects.h"
#include "tests/VodororDLL/widgets/layout/LayoutTestObjects.h"

namespace {

using layouttest::Leaf;

// A collection that records the events it handles.
class RecordingCollection : public CommonObjectCollection {
public:
    using CommonObjectCollection::CommonObjectCollection;
    bool HandleEvent(COEvent* event) override {
        // Recorded before the base handles it, so events caused by that handling come later in the
        // list.
        events.push_back(*event);
        return CommonObjectCollection::HandleEvent(event);
    }
    std::vector<COEvent> events;
};

// A layout that only counts its arrangements and keeps children in place.
class CountingLayout : public COLayout {
public:
    explicit CountingLayout(int* arranges) : m_arranges(arranges) {}
    // Counts through the test's own int, so a test can read and reset the number without reaching
    // into the layout, and no child is moved.
    void ArrangeCollection(ICommonObjectCollection*) override { ++*m_arranges; }

private:
    int* m_arranges;
};

class CollectionTest : public eventtest::EventTest {
protected:
    Leaf* NewLeaf(int x, int y, int width, int height) { return new Leaf(Manager(), x, y, width, height); }

    // Reads the children in chain order by following the sibling links from the first child, so a
    // comparison checks membership and order together.
    static std::vector<ICommonObject*> Chain(ICommonObjectCollection& collection) {
        std::vector<ICommonObject*> chain;
        for (ICommonObject* child = collection.GetChild(); child != nullptr; child = child->GetSibling()) {
            chain.push_back(child);
        }
        return chain;
    }
};

TEST_F(CollectionTest, AddingLinksInOrderAndReportsEachChildToTheParent) {
    RecordingCollection outer(Manager());
    auto* inner = new CommonObjectCollection(Manager());
    outer.AddObject(inner);
    // Drops the report about `inner` itself, leaving only those about its children.
    outer.events.clear();
    Leaf* a = NewLeaf(0, 0, 1, 1);
    Leaf* b = NewLeaf(0, 0, 1, 1);
    Leaf* c = NewLeaf(0, 0, 1, 1);
    Leaf* d = NewLeaf(0, 0, 1, 1);

    inner->AddObject(a);
    inner->AddObject(b);
    // A null predecessor puts the child at the front; AddObject puts it at the end.
    EXPECT_EQ(inner->AddChild(c, nullptr), c);
    EXPECT_EQ(Chain(*inner), (std::vector<ICommonObject*>{c, a, b}));
    // With a predecessor given, the child goes right behind it, so d lands between a and b.
    EXPECT_EQ(inner->AddChild(d, a), d);
    EXPECT_EQ(Chain(*inner), (std::vector<ICommonObject*>{c, a, d, b}));
    for (Leaf* leaf : {a, b, c, d}) EXPECT_EQ(leaf->GetParent(), inner);

    // Adding a child again moves it instead of linking it twice.
    auto* other = new CommonObjectCollection(Manager());
    outer.AddObject(other);
    // The child leaves its old chain in the same step. Otherwise two collections would own it and
    // delete it twice.
    other->AddObject(a);
    EXPECT_EQ(Chain(*inner), (std::vector<ICommonObject*>{c, d, b}));
    EXPECT_EQ(a->GetParent(), other);
    inner->AddChild(a, nullptr);
    // The child is already at the front of this very chain; adding it again moves it to the end.
    inner->AddObject(a);
    EXPECT_EQ(Chain(*inner), (std::vector<ICommonObject*>{c, d, b, a}));
    EXPECT_EQ(other->GetChild(), nullptr);
    // A child can't follow itself. The call gives null, and the chain must not become a ring.
    EXPECT_EQ(inner->AddChild(a, a), nullptr);
    // Keeps the reports of the first four additions and cuts off those caused by the later moves.
    outer.events.resize(4);

    std::vector<LONG> reported;
    for (const COEvent& event : outer.events) {
        EXPECT_EQ(event.message, CommonObject::kChildAdded);
        EXPECT_EQ(event.sender, inner->GetID());
        // The report names the collection as its sender and carries the new child's id as data.
        reported.push_back(static_cast<LONG>(event.data));
    }
    EXPECT_EQ(reported, (std::vector<LONG>{a->GetID(), b->GetID(), c->GetID(), d->GetID()}));
}

TEST_F(CollectionTest, RecalcCountsOnlyLivingChildrenOfSomeSize) {
    CommonObjectCollection collection(Manager());
    Leaf* sized = NewLeaf(5, 6, 10, 20);
    Leaf* flat = NewLeaf(100, 100, 30, 0);
    Leaf* thin = NewLeaf(-100, -100, 0, 30);
    Leaf* dead = NewLeaf(-50, -50, 10, 10);
    // Marks the leaf as dead while it stays in the chain, as a widget does whose object is gone.
    dead->empty = true;
    for (Leaf* leaf : {sized, flat, thin, dead}) collection.AddObject(leaf);
    collection.AddObject(NewLeaf(20, 30, 5, 5));

    collection.Recalc();
    EXPECT_EQ(collection.GetPos().x, 5);
    EXPECT_EQ(collection.GetPos().y, 6);
    // The two counted leaves span x 5 to 25 and y 6 to 35, giving 20 by 29. The flat, thin and
    // dead ones would stretch the box far beyond that.
    EXPECT_EQ(collection.GetWidth(), 20);
    EXPECT_EQ(collection.GetHeight(), 29);

    EXPECT_TRUE(collection.KillChild(sized));
    // With `sized` gone the chain is flat, thin, dead and the unnamed leaf, so three steps from
    // the first child reach that last one.
    EXPECT_TRUE(collection.KillChild(collection.GetChild()->GetSibling()->GetSibling()->GetSibling()));
    collection.Recalc();
    // No child counts any more, and the rectangle falls back to zeros instead of keeping its old
    // values.
    EXPECT_EQ(collection.GetPos().x, 0);
    EXPECT_EQ(collection.GetPos().y, 0);
    EXPECT_EQ(collection.GetWidth(), 0);
    EXPECT_EQ(collection.GetHeight(), 0);
}

TEST_F(CollectionTest, SetPosMovesEveryChildByTheOffsetOnlyWhenThePositionChanges) {
    CommonObjectCollection collection(Manager());
    Leaf* a = NewLeaf(1, 2, 3, 3);
    // Dead children are moved along too, so they keep their place relative to the others.
    Leaf* dead = NewLeaf(-4, 5, 3, 3);
    dead->empty = true;
    collection.AddObject(a);
    collection.AddObject(dead);

    collection.SetPos(10, 20);
    // The collection was at (0, 0), so the offset is (10, 20) and the child goes from (1, 2) to
    // (11, 22).
    EXPECT_EQ(a->pos.x, 11);
    EXPECT_EQ(a->pos.y, 22);
    EXPECT_EQ(dead->pos.x, 6);
    EXPECT_EQ(dead->pos.y, 25);
    EXPECT_EQ(collection.GetPos().x, 10);
    EXPECT_EQ(collection.GetPos().y, 20);

    // The offset is now zero, and the children aren't called at all: their move counts stay at 1.
    collection.SetPos(10, 20);
    EXPECT_EQ(a->moves, 1);
    EXPECT_EQ(dead->moves, 1);
}

TEST_F(CollectionTest, WidthChangesReachTheLayoutAndOnlyViewSettersSetTheField) {
    CommonObjectCollection collection(Manager());
    // Without a layout these two calls have no visible effect: the collection's own size stays 0.
    collection.SetWidth(50);
    collection.SetHeight(60);
    EXPECT_EQ(collection.GetWidth(), 0);
    EXPECT_EQ(collection.GetHeight(), 0);
    collection.SetViewWidth(100);
    collection.SetViewHeight(40);
    EXPECT_EQ(collection.GetWidth(), 100);
    EXPECT_EQ(collection.GetHeight(), 40);

    int arranges = 0;
    auto* layout = new CountingLayout(&arranges);
    collection.SetLayout(layout);
    // The layout takes the 70, while the collection goes on answering the 100 that the view setter
    // stored.
    collection.SetWidth(70);
    EXPECT_EQ(layout->GetWidth(), 70);
    EXPECT_EQ(collection.GetWidth(), 100);
}

TEST_F(CollectionTest, KillExportAndDestructionOwnTheChildren) {
    int deaths = 0;
    // Held by a pointer so that the test can destroy it midway and count the deaths afterwards.
    auto collection = std::make_unique<CommonObjectCollection>(Manager());
    Leaf* a = NewLeaf(0, 0, 1, 1);
    Leaf* b = NewLeaf(0, 0, 1, 1);
    Leaf* c = NewLeaf(0, 0, 1, 1);
    for (Leaf* leaf : {a, b, c}) {
        leaf->deaths = &deaths;
        collection->AddObject(leaf);
    }
    // Lives on the stack and was never added. The collection has to refuse it, for deleting it
    // would be undefined.
    Leaf stranger(Manager(), 0, 0, 1, 1);

    EXPECT_FALSE(collection->KillChild(&stranger));
    EXPECT_FALSE(collection->KillChild(nullptr));
    EXPECT_EQ(collection->ExportChild(&stranger), nullptr);

    // Export unlinks the child without killing it, and the caller owns it from here on. Parent and
    // sibling are cleared, so it holds no pointer into the old chain.
    EXPECT_EQ(collection->ExportChild(b), b);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetSibling(), nullptr);
    EXPECT_EQ(Chain(*collection), (std::vector<ICommonObject*>{a, c}));

    EXPECT_TRUE(collection->KillChild(a));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Chain(*collection), (std::vector<ICommonObject*>{c}));

    // A child that dies by itself leaves the chain.
    collection->AddObject(b);
    // The child's destructor has to get it off the chain, or the collection would later delete it
    // a second time.
    delete c;
    EXPECT_EQ(Chain(*collection), (std::vector<ICommonObject*>{b}));

    collection.reset();
    // One death each for a, c and b; the export of b added none.
    EXPECT_EQ(deaths, 3);
}

TEST_F(CollectionTest, FirstLivingChildAndFindByNameSkipWhatTheyMust) {
    CommonObjectCollection collection(Manager());
    Leaf* dead = NewLeaf(0, 0, 1, 1);
    dead->empty = true;
    dead->SetCOName("gone");
    Leaf* text = NewLeaf(0, 0, 1, 1);
    // The leaf stays alive but isn't taken for an object. It therefore counts as the first living
    // child, yet the search by name passes over it.
    text->object = false;
    text->SetCOName("text");
    auto* nested = new CommonObjectCollection(Manager());
    nested->SetCOName("group");
    Leaf* button = NewLeaf(0, 0, 1, 1);
    button->SetCOName("b1");
    for (ICommonObject* child : std::vector<ICommonObject*>{dead, text, nested, button}) collection.AddObject(child);

    EXPECT_EQ(collection.GetFirstLivingChild(), text);
    EXPECT_EQ(collection.FindChildByName("b1"), button);
    EXPECT_EQ(collection.FindChildByName("text"), nullptr);
    // The nested collection bears this name and is alive, but the search doesn't answer
    // collections.
    EXPECT_EQ(collection.FindChildByName("group"), nullptr);
    // Names are compared with regard to case.
    EXPECT_EQ(collection.FindChildByName("B1"), nullptr);
}

TEST_F(CollectionTest, AChildsDeathShrinksAndRearrangesItsParentAndReachesTheGrandparent) {
    RecordingCollection top(Manager());
    auto* parent = new CommonObjectCollection(Manager());
    top.AddObject(parent);
    int arranges = 0;
    parent->SetLayout(new CountingLayout(&arranges));
    Leaf* keep = NewLeaf(0, 0, 10, 10);
    Leaf* dying = NewLeaf(50, 0, 10, 10);
    parent->AddObject(keep);
    parent->AddObject(dying);
    parent->Recalc();
    // The leaves span x 0 to 60. Asserted first, so that the later 10 proves a shrinking.
    ASSERT_EQ(parent->GetWidth(), 60);
    top.events.clear();

    // Set before the event goes out, because the parent measures its children while handling it
    // and must already see this one as dead.
    dying->empty = true;
    CommonObjectEventManager::SendSimpleEvent(dying->GetID(), CommonObject::kKilled, LONG(0));

    // Only `keep` counts now, although the dead leaf hasn't been deleted.
    EXPECT_EQ(parent->GetWidth(), 10);
    EXPECT_EQ(arranges, 1);
    ASSERT_FALSE(top.events.empty());
    // The first event to reach the top is the parent's report of a killed child.
    EXPECT_EQ(top.events.front().message, CommonObject::kChildKilled);
}

TEST_F(CollectionTest, ArrangingANestedCollectionRearrangesItsParentsUnlessTheyArrange) {
    CommonObjectCollection top(Manager());
    auto* middle = new CommonObjectCollection(Manager());
    auto* inner = new CommonObjectCollection(Manager());
    top.AddObject(middle);
    middle->AddObject(inner);
    int topArranges = 0, middleArranges = 0, innerArranges = 0;
    top.SetLayout(new CountingLayout(&topArranges));
    middle->SetLayout(new CountingLayout(&middleArranges));
    inner->SetLayout(new CountingLayout(&innerArranges));

    // Starts at the innermost level. The change travels upward, and each level arranges exactly
    // once.
    inner->ArrangeSelf();
    EXPECT_EQ(innerArranges, 1);
    EXPECT_EQ(middleArranges, 1);
    EXPECT_EQ(topArranges, 1);

    // The whole tree: the parents arranging do not start again from below.
    topArranges = middleArranges = innerArranges = 0;
    top.Arrange();
    // Started from the top, each layout runs twice, whatever its depth; the counts don't grow
    // toward the leaves or the root.
    EXPECT_EQ(topArranges, 2);
    EXPECT_EQ(middleArranges, 2);
    EXPECT_EQ(innerArranges, 2);
}

TEST_F(CollectionTest, AGroupedCollectionMapsItsPlaceAndHandsTheMatrixToEveryChild) {
    // Declared before the collection, so it outlives the collection and the leaves that hold a
    // pointer to it.
    TransformMatrix matrix(100, 200);
    CommonObjectCollection collection(Manager());
    Leaf* a = NewLeaf(105, 210, 10, 10);
    collection.AddObject(a);
    EXPECT_EQ(collection.GetGroupOffset().x, 0);

    collection.SetTransformMatrix(&matrix);
    EXPECT_EQ(a->matrix, &matrix);
    // The children's places are page places; the collection keeps its own
    // untransformed and answers it mapped.
    EXPECT_EQ(collection.GetPos().x, 105);
    EXPECT_EQ(collection.GetPos().y, 210);
    // The group's offset is the matrix's own (100, 200), and the answered position is still the
    // leaf's page place (105, 210).
    EXPECT_EQ(collection.GetGroupOffset().x, 100);
    EXPECT_EQ(collection.GetGroupOffset().y, 200);
    Leaf* b = NewLeaf(0, 0, 1, 1);
    collection.AddObject(b);
    // A child added after the grouping gets the same matrix, so the order of grouping and adding
    // doesn't matter.
    EXPECT_EQ(b->matrix, &matrix);

    // Without a page there is nothing to group under.
    CommonObjectCollection loose(Manager());
    // The cast picks the overload that takes a matrix. The fixture's manager was made with a null
    // page.
    loose.GroupCollection(static_cast<TransformMatrix*>(nullptr));
    EXPECT_EQ(loose.GetGroupOffset().x, 0);
}

TEST_F(CollectionTest, ZOrderGoesToEveryChildAndAnEmptyCollectionAnswersNone) {
    CommonObjectCollection collection(Manager());
    // With no child to ask, -32768 stands for no z-order, and adding to it doesn't change it.
    EXPECT_EQ(collection.AddZOrder(3), -32768);
    EXPECT_EQ(collection.GetZOrder(), -32768);
    Leaf* a = NewLeaf(0, 0, 1, 1);
    Leaf* b = NewLeaf(0, 0, 1, 1);
    collection.AddObject(a);
    collection.AddObject(b);
    collection.SetZOrder(10);
    // Written straight into the leaf to set the two apart: a stays at 10 while b goes to 20.
    b->z = 20;
    // Each child is raised by 3 from its own value, to 13 and 23, so their distance is kept. The
    // answer is the 23 of b.
    EXPECT_EQ(collection.AddZOrder(3), 23);
    EXPECT_EQ(a->z, 13);
}

TEST_F(CollectionTest, DumpSequenceCommentsEachChildAndFailsOnAnUndumpableChildOrShortBuffer) {
    CommonObjectCollection collection(Manager());
    Leaf* b1 = NewLeaf(1, 2, 3, 4);
    b1->script = "Call(%COBUTTON%,\"b1\")";
    Leaf* b2 = NewLeaf(-5, 6, 7, 8);
    b2->script = "Call(%COBUTTON%,\"b2\")";
    collection.AddObject(b1);
    collection.AddObject(b2);
    // Each child's script follows a Wait(0) line whose comment gives its number from 1, its place
    // and its size. A comma and a line break part the children, and the last one has none.
    const std::string expected =
        "Wait(0),  // 1. Pos=(1,2), Width=3, Height=4\nCall(%COBUTTON%,\"b1\"),\n"
        "Wait(0),  // 2. Pos=(-5,6), Width=7, Height=8\nCall(%COBUTTON%,\"b2\")";

    // A null buffer makes the collection allocate the text, which the caller then frees.
    std::unique_ptr<char[]> owned(collection.DumpSequence(false, nullptr, 0));
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(std::string(owned.get()), expected);

    // The one extra byte is for the terminator, which makes this the smallest buffer that works.
    std::vector<char> exact(expected.size() + 1, 'x');
    EXPECT_EQ(collection.DumpSequence(false, exact.data(), int(exact.size())), exact.data());
    EXPECT_EQ(std::string(exact.data()), expected);
    // One byte shorter, the text would fit but not its terminator. The call gives null and leaves
    // the last byte as it was.
    std::vector<char> small(expected.size(), 'x');
    EXPECT_EQ(collection.DumpSequence(false, small.data(), int(small.size())), nullptr);
    EXPECT_EQ(small.back(), 'x');

    // This leaf has no script. A single such child makes the whole dump fail, even though the two
    // before it can be written.
    collection.AddObject(NewLeaf(0, 0, 1, 1));
    EXPECT_EQ(collection.DumpSequence(false, nullptr, 0), nullptr);
}

}  // namespace
