// Run-time paths at an offset from another object: following it while it
// lives, standing at the offset after its death, and leaving no callback
// behind when the path dies first.
#include "VodororDLL/runtime/paths/RelativePath.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "tests/VodororDLL/support/PageScreen.h"

namespace {

struct RelativePathScene : ::testing::Test {
    testing_pages::BarePage page;
    testing_screens::PageScreen screen{&page};

    // A new object on the screen, which the test deletes (its death).
    ActiveObject* NewObject(Path* path) {
        auto* object = new ActiveObject(&screen, 0);
        object->SetPath(path);
        return object;
    }
    void TearDown() override { ActiveObject::ClearFree(); }
};

TEST_F(RelativePathScene, FollowsTheOtherObjectUntilItDies) {
    // The other object's path is at (100, 200) at 2000 ms (and asked first
    // at the clock's 1000 when the object takes it).
    animSetTime(1000);
    ActiveObject* other = NewObject(new LinearPath(0, 100, CPoint32(100, 0), CPoint32(100, 400)));
    RelativePath path(5, 5, other);
    EXPECT_EQ(path.PositionAt(2000), CPoint32(105, 205));
    EXPECT_EQ(path.PositionAt(3000), CPoint32(105, 305));
    EXPECT_EQ(path.CurrentDirection(3000), 0);
    EXPECT_EQ(path.NewIPath(nullptr, 3000), 1);

    delete other;
    EXPECT_EQ(path.GetOther(), nullptr);
    EXPECT_EQ(path.PositionAt(4000), CPoint32(5, 5));

    // An object without a path stands at (0, 0); without another object the
    // offset alone.
    ActiveObject* still = NewObject(nullptr);
    EXPECT_EQ(RelativePath(-3, 4, still).PositionAt(0), CPoint32(-3, 4));
    EXPECT_EQ(RelativePath(-3, 4, nullptr).PositionAt(0), CPoint32(-3, 4));
    delete still;
}

TEST_F(RelativePathScene, APathDestroyedFirstRemovesOnlyItsOwnCallback) {
    ActiveObject* other = NewObject(new ImmediatePath(10, 20));
    auto* first = new RelativePath(1, 1, other);
    RelativePath second(2, 2, other);
    // The follower's path is replaced by a new motion description: the
    // relative path cannot take it over and dies with its callback.
    ActiveObject* follower = NewObject(first);
    EXPECT_EQ(follower->GetNextPosition(0), CPoint32(11, 21));
    ImmedIPath stand;
    follower->SetIPath(&stand);
    EXPECT_NE(dynamic_cast<ActIPath*>(follower->GetPath()), nullptr);
    delete follower;

    // The death reaches the remaining path only (a callback left behind
    // would call into the deleted one).
    delete other;
    EXPECT_EQ(second.GetOther(), nullptr);
    EXPECT_EQ(second.PositionAt(0), CPoint32(2, 2));
}

TEST_F(RelativePathScene, ObjectsRelativeToEachOtherStayFinite) {
    ActiveObject* a = NewObject(nullptr);
    ActiveObject* b = NewObject(new RelativePath(10, 20, a));
    a->SetPath(new RelativePath(1, 2, b));
    // a asks b, whose question back to a answers a's offset.
    EXPECT_EQ(a->GetPath()->PositionAt(0), CPoint32(12, 24));
    EXPECT_EQ(b->GetPath()->PositionAt(0), CPoint32(21, 42));
    // Each dies with a callback registered on the other.
    delete a;
    EXPECT_EQ(b->GetPath()->PositionAt(0), CPoint32(10, 20));
    delete b;
}

}  // namespace
