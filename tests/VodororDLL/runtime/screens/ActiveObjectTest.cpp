// Active objects on their own and on a screen: z-order keys, clips, the
// position callback, mask-only pictures with buttons, deferred memory.
#include "VodororDLL/runtime/screens/ActiveObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/TrueColourScreen.h"

namespace {

using testing_screens::TrueColourScreen;

TEST(ActiveObjectZOrder, KeysForceOneResortAndPutTheObjectInFront) {
    // Each case starts from an object at z-order 5. GetZOrder gives the sorting key, which may
    // differ from both the requested and the old z-order until the next cycle.
    struct Case {
        const char* what;
        void (*act)(ActiveObject&);
        // Putting to front lowers the key by one per call, 5 to 4 and then 3, while the requested
        // z-order stays 5. The key thus differs from the request however often it is called, and
        // that difference forces the resort.
        short key, newZ, oldZ;
    };
    const Case cases[] = {
        {"a new z-order waits for the next cycle", [](ActiveObject& o) { o.ChangeZOrder(9); }, 5, 9, 5},
        {"the same z-order again changes nothing", [](ActiveObject& o) { o.ChangeZOrder(5); }, 5, 5, 5},
        {"front within the same z-order", [](ActiveObject& o) { o.PutToFrontWithinSameZOrder(); }, 4, 5, 5},
        {"front twice in a turn still differs",
         [](ActiveObject& o) {
             o.PutToFrontWithinSameZOrder();
             o.PutToFrontWithinSameZOrder();
         },
         3, 5, 5},
        {"without sorting", [](ActiveObject& o) { o.ChangeZOrderWithoutSort(-2); }, -2, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActiveObject object(nullptr, 5);
        c.act(object);
        EXPECT_EQ(object.GetZOrder(), c.key);
        EXPECT_EQ(object.GetNewZOrder(), c.newZ);
        EXPECT_EQ(object.GetOldZOrder(), c.oldZ);
    }
}

TEST(ActiveObjectZOrder, ANewZOrderResortsTheObjectAtTheNextCycle) {
    TrueColourScreen screen;
    UniPicture picture(4, 4, 1, 2, 3, 0);
    auto* object = new ActiveObject(&screen, 5);
    auto* other = new ActiveObject(&screen, 7);
    for (ActiveObject* o : {object, other}) {
        // Both objects show the same 4 by 4 picture at the origin, so the point (1, 1) lies in
        // both and the hit test names the one in front.
        o->SetSequence(new FixedSequence(&picture, o));
        o->MoveTo(CPoint32(0, 0), 0);
        o->SetObjectFlags(1);
    }
    screen.AnimationCycle(nullptr, 1);
    EXPECT_EQ(screen.GetObjectAt(CPoint32(1, 1)), other);
    object->ChangeZOrder(9);
    EXPECT_EQ(screen.GetObjectAt(CPoint32(1, 1)), other) << "until the next cycle";
    screen.AnimationCycle(nullptr, 2);
    EXPECT_EQ(object->GetZOrder(), 9);
    EXPECT_EQ(object->GetOldZOrder(), 9) << "taken by the redraw decision";
    EXPECT_EQ(screen.GetObjectAt(CPoint32(1, 1)), object);
    // The objects are kept sorted from back to front: with keys 7 and 9 the other object now comes
    // first.
    EXPECT_EQ(screen.GetObjects().begin()->second, other);
}

TEST(ActiveObjectClip, RectanglesAreCopiedAndRaisedToTheScreen) {
    ActiveObject object(nullptr, 0);
    // Two edges are negative so that raising them to 0 shows in the copy, while 30 and 40 must
    // come through unchanged.
    CRect2 rect(-5, 30, 40, -7);
    object.SetClipRect(&rect);
    // A clip may be a rectangle or another object, so GetClip needs a cast. IsClippedToObject
    // tells which kind is set.
    const auto* own = static_cast<const CRect2*>(object.GetClip());
    ASSERT_NE(own, &rect);
    EXPECT_EQ(own->left, 0);
    EXPECT_EQ(own->bottom, 0);
    EXPECT_EQ(own->right, 40);
    EXPECT_EQ(own->top, 30);

    // An object clip replaces it; dying, the clip object leaves none behind.
    auto* other = new ActiveObject(nullptr, 0);
    object.SetClipRect(other);
    EXPECT_TRUE(object.IsClippedToObject());
    delete other;
    EXPECT_EQ(object.GetClip(), nullptr);
    EXPECT_FALSE(object.IsClippedToObject());

    // Dropping an object clip takes its callback off the other object.
    auto* third = new ActiveObject(nullptr, 0);
    object.SetClipRect(third);
    // The cast picks the rectangle overload; a bare nullptr would fit the object overload as well.
    object.SetClipRect(static_cast<CRect2*>(nullptr));
    delete third;  // the address sanitizer reports a callback into a freed clip
    EXPECT_EQ(object.GetClip(), nullptr);
    ActiveObject::ClearFree();
}

TEST(ActiveObjectKill, CallbacksRunNewestFirstUnlessTheScreenClearedThem) {
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // callback pointer. It is cleared first because it outlives a single run of the test.
    static std::vector<int> calls;
    calls.clear();
    const auto record = [](void* data, ActiveObject*, bool, ActiveObject::PageIterator) {
        calls.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    };
    auto* object = new ActiveObject(nullptr, 0);
    object->SetKillCallback(record, reinterpret_cast<void*>(1));
    object->SetKillCallback(record, reinterpret_cast<void*>(2));
    object->SetKillCallback(record, reinterpret_cast<void*>(1));    // the same pair twice
    // The registrations are 1, 2, 1. Removing the newest match leaves 1, 2, which run newest first
    // as 2, 1; removing the oldest would have given 1, 2.
    object->ClearKillCallback(record, reinterpret_cast<void*>(1));  // the newest match only
    delete object;
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));

    calls.clear();
    {
        TrueColourScreen screen;
        auto* onScreen = new ActiveObject(&screen, 0);
        onScreen->SetKillCallback(record, reinterpret_cast<void*>(3));
        // The screen is destroyed at the end of this block with the object still on it, and the
        // cleared callback must not record a 3.
        screen.ClearAllAOKillCBs();
    }
    EXPECT_TRUE(calls.empty());
}

// Collects reported positions. The callback is a static function, so the collector itself travels
// as the data pointer.
struct Moves {
    std::vector<CPoint32> seen;
    static void Record(void* data, int x, int y) { static_cast<Moves*>(data)->seen.emplace_back(x, y); }
};

TEST(ActiveObjectCycle, RedrawRedrawsAStandingObjectAndReportsItsPosition) {
    TrueColourScreen screen;
    UniPicture picture(4, 4, 1, 2, 3, 0);
    auto* object = new ActiveObject(&screen, 0);
    Moves moves;
    object->SetPoschangeCallback(&Moves::Record, &moves);
    object->SetSequence(new FixedSequence(&picture, object));
    object->MoveTo(CPoint32(8, 9), 0);
    screen.AnimationCycle(nullptr, 1);
    EXPECT_TRUE(moves.seen.empty()) << "placed before it was first drawn";

    // Nothing has changed since the first cycle, so the object is not drawn. This shows that the
    // redraw in cycle 3 comes from the Redraw call alone.
    screen.AnimationCycle(nullptr, 2);
    EXPECT_EQ(object->IsRedrawn(), 0);
    object->Redraw();
    screen.AnimationCycle(nullptr, 3);
    EXPECT_EQ(object->IsRedrawn(), 1);
    // One entry in all: the idle second cycle reported nothing, and the redraw reports the
    // position although the object has not moved.
    EXPECT_EQ(moves.seen, std::vector<CPoint32>{CPoint32(8, 9)});
    EXPECT_EQ(object->GetCurrentPosition(), CPoint32(8, 9));
}

TEST(ActiveObjectCycle, AMaskOnlyPictureDirtiesNothingButKeepsItsButtonVisible) {
    TrueColourScreen screen;
    // Run before the object exists, so that the full redraw cannot hide whether the mask alone
    // makes anything dirty.
    screen.AnimationCycle(nullptr, 1);  // the first full redraw
    EmptyPicture mask(10, 10, 0, 0);
    testing_pages::BarePage page;
    auto* object = new ActiveObject(&screen, 0);
    // A button on the page that the object shows (it hands the object its
    // own empty sequence, which the test replaces).
    OnButton button(&page, 0, 0, 0, object, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    object->SetSequence(new FixedSequence(&mask, object));
    object->MoveTo(CPoint32(5, 5), 0);
    // Empties the list, so that what it holds afterwards was put there by the cycles below.
    page.ResetVisibleButtons();
    // The flag is static and shared by all screens. It is set to true here so that a cycle with
    // something to draw would be seen to change it.
    LiveScreen::sm_bIdle = true;
    screen.AnimationCycle(nullptr, 2);
    EXPECT_TRUE(LiveScreen::sm_bIdle) << "nothing dirty";
    EXPECT_EQ(page.GetVisibleButtons(), std::vector<OnButton*>{&button});
    screen.AnimationCycle(nullptr, 3);
    // The list is not reset between the cycles, so the same button is entered a second time.
    EXPECT_EQ(page.GetVisibleButtons().size(), 2u) << "still visible when nothing changed";
    EXPECT_EQ(object->GetLastDisplayRect().right, -1) << "no display area";
}

TEST(ActiveObjectCycle, AnObjectEndedByItsSequenceIsGoneNextCycleAndFreedAfterTheTurn) {
    TrueColourScreen screen;
    UniPicture picture(4, 4, 1, 2, 3, 0);
    auto* object = new ActiveObject(&screen, 0);
    object->SetSequence(new FixedSequence(&picture, object));
    object->MoveTo(CPoint32(0, 0), 0);
    object->SetObjectFlags(1);
    screen.AnimationCycle(nullptr, 1);
    // Empties the list of objects waiting to be freed, so that the count of 1 further down belongs
    // to this object.
    ActiveObject::ClearFree();

    object->SetKillflag(1);  // as a sequence ending outside any gosub does
    EXPECT_EQ(screen.GetObjectAt(CPoint32(1, 1)), nullptr) << "a killed object answers no hit test";
    screen.AnimationCycle(nullptr, 2);  // prepared: queued for removal
    // The killed object stays in the list for this cycle, and only the following one takes it out.
    EXPECT_EQ(screen.GetObjects().size(), 1u);
    screen.AnimationCycle(nullptr, 3);  // removed, its area repainted
    EXPECT_TRUE(screen.GetObjects().empty());
    // Leaving the screen does not release the memory at once. The object waits until ClearFree.
    EXPECT_EQ(ActiveObject::PendingFreeCount(), 1);
    ActiveObject::ClearFree();  // the page's end of turn
    EXPECT_EQ(ActiveObject::PendingFreeCount(), 0);
}

}  // namespace
