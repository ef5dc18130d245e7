// The shared widget: the message table, reports bubbling up the tree, drag
// and drop refusals, the container operations of a leaf, hiding, siblings
// and the page services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/widgets/base/EventTestObjects.h"
#include "tests/VodororDLL/widgets/WidgetTestObjects.h"

namespace {

using widgettest::TestWidget;

// Sends messages into small trees of test widgets and compares the answer with what each widget
// recorded. Input on a widget becomes a report that climbs from parent to parent until one takes
// it, and the takes set or a flag on an ancestor decides where it stops. The remaining tests call
// the widget directly and look at its recorded side effects, such as clips, log lines or message
// boxes. Parents are declared before their children, so a child is destroyed first and can still
// leave a living parent.
class CommonObjectTest : public eventtest::EventTest {};

// A page input message on a leaf becomes a report to its parent with the
// same x, y and the leaf as sender.  `always` marks the messages that count
// as handled whether or not the report found a taker.
struct InputCase {
    UINT message;
    UINT report;
    bool always;
};

TEST_F(CommonObjectTest, InputMessagesReportToTheParentAndAnswerByTheTable) {
    // Messages 4 to 10 and 15 report as 0xC000 plus their own number. 16 and 17 break that
    // pattern: 0xC010, which 16 would give, is the report Unhide sends.
    const InputCase cases[] = {
        {4, 0xC004, true},
        {5, 0xC005, true},
        {6, 0xC006, true},
        {7, 0xC007, false},
        {8, 0xC008, false},
        {9, 0xC009, false},
        {10, 0xC00A, false},
        {15, 0xC00F, true},
        {16, 0xC013, true},
        {17, 0xC014, true},
        {CO_MSG_POSCHANGED, 0xC001, true},
    };
    for (const InputCase& c : cases) {
        for (const bool parentTakes : {false, true}) {
            SCOPED_TRACE(testing::Message() << "message " << c.message << (parentTakes ? " taken" : " untaken"));
            // Both widgets are made anew for each pass, so the count of one event below belongs to
            // this message alone.
            TestWidget parent(Manager());
            TestWidget leaf(Manager(), &parent);
            if (parentTakes) parent.takes.insert(c.report);

            // The casts to short choose the overload that packs x and y into the data word;
            // negative x checks that the sign survives.
            const LONG result = CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), c.message, short(-3), short(7));

            // Untaken, message 4 still answers the leaf's id while message 7 answers 0.
            EXPECT_EQ(result, (c.always || parentTakes) ? leaf.GetID() : 0);
            ASSERT_EQ(parent.events.size(), 1u);
            EXPECT_EQ(parent.events[0].message, c.report);
            EXPECT_EQ(parent.events[0].sender, leaf.GetID());
            EXPECT_EQ(parent.events[0].GetX(), -3);
            EXPECT_EQ(parent.events[0].GetY(), 7);
        }
    }
}

TEST_F(CommonObjectTest, AClickReportBubblesUntilAnAncestorTakesIt) {
    TestWidget top(Manager());
    TestWidget middle(Manager(), &top);
    TestWidget leaf(Manager(), &middle);
    const TestWidget::ChildClick fromLeaf{leaf.GetID(), 4, 5};

    // Nobody takes it: the report reaches the top, which has no parent, and
    // the send of the report answers 0.
    EXPECT_EQ(leaf.SendEvent(middle.GetID(), 0xC004, short(4), short(5)), 0);
    EXPECT_EQ(middle.childClicks, std::vector{fromLeaf});
    // The sender is still the leaf here, although it was the middle widget that passed the report
    // on.
    EXPECT_EQ(top.childClicks, std::vector{fromLeaf});

    // The click itself still counts as handled.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), 4, short(4), short(5)), leaf.GetID());

    // The middle one takes it: the top does not see it.
    middle.takesChildClicks = true;
    top.childClicks.clear();
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), 4, short(4), short(5)), leaf.GetID());
    EXPECT_TRUE(top.childClicks.empty());

    // A notify id redirects the report past the parent.
    leaf.SetNotifyID(top.GetID());
    middle.childClicks.clear();
    CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), 4, short(1), short(2));
    // The middle widget would still take clicks, so its empty list shows that it was not asked at
    // all.
    EXPECT_TRUE(middle.childClicks.empty());
    const TestWidget::ChildClick redirected{leaf.GetID(), 1, 2};
    EXPECT_EQ(top.childClicks, std::vector{redirected});
}

TEST_F(CommonObjectTest, ReportsWithoutHandlerAndTheBeginOfADragTravelUpOnce) {
    TestWidget top(Manager());
    TestWidget middle(Manager(), &top);
    TestWidget leaf(Manager(), &middle);

    for (const UINT report : {0xC011u, 0xC012u, 0xC0FFu, 0xDFFFu}) {
        EXPECT_EQ(leaf.SendEvent(middle.GetID(), report, 1), 0);
    }
    // Comparing the whole list also catches a report that arrives twice or out of order.
    EXPECT_EQ(top.Messages(), (std::vector<UINT>{0xC011, 0xC012, 0xC0FF, 0xDFFF}));

    // 13 reports 0xC00D with the leaf's id; each level passes it on once.
    top.events.clear();
    middle.events.clear();
    CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), 13, 0);
    ASSERT_EQ(middle.Messages(), std::vector<UINT>{0xC00D});
    ASSERT_EQ(top.Messages(), std::vector<UINT>{0xC00D});
    // The data names the widget where the drag began, even after the second hop.
    EXPECT_EQ(top.events[0].data, leaf.GetID());
}

TEST_F(CommonObjectTest, OtherMessagesGetTheirOwnHandling) {
    TestWidget parent(Manager());
    TestWidget leaf(Manager(), &parent);

    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), 14, 0), leaf.GetID());
    EXPECT_EQ(leaf.arranges, 1);
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), CO_MSG_IDLE, 1234), leaf.GetID());
    EXPECT_EQ(leaf.idles, std::vector<DWORD>{1234});
    // These two are answered with 0 and go no further. 0xE000 lies just above 0xDFFF, which still
    // travels up in the test before.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), 0x4003, 0), 0);
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), 0xE000, 0), 0);
    EXPECT_TRUE(parent.events.empty());

    // The wrapped item died: forgotten, and the parent hears 0xC002 with -1.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(leaf.GetID(), 2, 0), leaf.GetID());
    EXPECT_EQ(leaf.exports, 1);
    ASSERT_EQ(parent.Messages(), std::vector<UINT>{0xC002});
    EXPECT_EQ(parent.events[0].data, -1);
}

TEST_F(CommonObjectTest, AnUntakenDragOrDropIsRefusedThroughTheEffect) {
    // The recording backend takes the place of real message boxes, so the text can be compared and
    // the run does not wait for a click.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend scoped(&boxes);
    TestWidget top(Manager());
    TestWidget middle(Manager(), &top);
    // Any value other than 0 would do: a refusal writes 0, so an unchanged 5 means that the drag
    // or drop was taken.
    DWORD effect = 5;
    ICommonObject::DnDData data;
    data.effect = &effect;

    // Taken above: the effect stays.
    top.takes = {0xC00B, 0xC00C};
    // The handlers return true whether the drag was taken or refused, so only the effect tells the
    // two apart.
    EXPECT_TRUE(middle.OnChildDrag(&data));
    EXPECT_TRUE(middle.OnChildDrop(&data));
    EXPECT_EQ(effect, 5u);
    EXPECT_TRUE(boxes.Shown().empty());

    // Nobody above: refused, the drop with a message box.
    top.takes.clear();
    EXPECT_TRUE(middle.OnChildDrag(&data));
    EXPECT_EQ(effect, 0u);
    effect = 5;
    EXPECT_TRUE(top.OnChildDrop(&data));
    EXPECT_EQ(effect, 0u);
    // One box for two refusals: the drag before it was refused silently.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Ooops, someone droped something on me,\nbut has forgotten to inherit an OnChildDrop()-Handler.\n"
              "Do not drop on CommonObjectMasks any more!");

    // A record without effect is refused without writing.
    data.effect = nullptr;
    EXPECT_TRUE(top.OnChildDrop(&data));
    EXPECT_TRUE(top.OnChildDrop(nullptr));
}

TEST_F(CommonObjectTest, ContainerOperationsOnALeafWriteTheErrorLine) {
    // The capture has to exist before the first call, since it counts the lines written from here
    // on.
    platform::DebugMonitorCapture capture;
    TestWidget leaf(Manager());
    TestWidget other(Manager());

    // Killing a child answers true even on a leaf, while the calls that return an object answer
    // null.
    EXPECT_TRUE(leaf.KillChild(&other));
    EXPECT_EQ(leaf.AddChild(&other, nullptr), nullptr);
    leaf.AddObject(&other);
    leaf.AddObjectAtPosition(&other, 1, 2);
    // The qualified name runs CommonObject's own version, whatever TestWidget overrides.
    EXPECT_EQ(leaf.CommonObject::ExportChild(&other), nullptr);
    leaf.GroupCollection("m");
    // The cast chooses the matrix overload over the one that takes text.
    leaf.GroupCollection(static_cast<TransformMatrix*>(nullptr));
    leaf.SetLayout(nullptr);
    const tagPOINT32 offset = leaf.GetGroupOffset();
    EXPECT_EQ(leaf.FindChildByName("x"), nullptr);

    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    const auto entries = capture.Entries();
    // Ten calls on the leaf, ten lines: none is silent and none writes twice.
    ASSERT_EQ(entries.size(), 10u);
    for (const auto& [channel, text] : entries) {
        EXPECT_EQ(channel, "CommonObjectPrimitives");
        EXPECT_EQ(text, "ERROR: Collection-Function called on Object!!!");
    }
    // The refused adds must not leave the other widget believing it has a parent.
    EXPECT_EQ(other.GetParent(), nullptr);
}

TEST_F(CommonObjectTest, HideClipsEverythingAndUnhideReportsTheWidgetAgain) {
    TestWidget parent(Manager());
    TestWidget leaf(Manager(), &parent);

    leaf.Hide();
    EXPECT_TRUE(parent.events.empty());
    leaf.Unhide();

    // Hiding sets a clip rectangle whose right and bottom lie before its left and top, so nothing
    // falls inside; unhiding removes the clip.
    EXPECT_EQ(leaf.clips, (std::vector<std::string>{"0,0,-1,-1", "none"}));
    ASSERT_EQ(parent.Messages(), std::vector<UINT>{0xC010});
    EXPECT_EQ(parent.events[0].data, leaf.GetID());
    EXPECT_EQ(parent.events[0].sender, leaf.GetID());
}

TEST_F(CommonObjectTest, TheNextLivingSiblingSkipsEmptyWidgets) {
    TestWidget a(Manager()), b(Manager()), c(Manager()), d(Manager());
    a.SetSibling(&b);
    b.SetSibling(&c);
    c.SetSibling(&d);
    b.empty = true;
    c.empty = true;

    // GetSibling gives the direct neighbour even when it is empty; only GetNextLivingSibling walks
    // past b and c to d.
    EXPECT_EQ(a.GetSibling(), &b);
    EXPECT_EQ(a.GetNextLivingSibling(), &d);
    d.empty = true;
    EXPECT_EQ(a.GetNextLivingSibling(), nullptr);
    EXPECT_EQ(d.GetNextLivingSibling(), nullptr);
}

TEST_F(CommonObjectTest, AWidgetThatDiesLeavesItsParent) {
    TestWidget parent(Manager());
    LONG id = 0;
    {
        TestWidget leaf(Manager(), &parent);
        // Kept outside the block, because the leaf is gone by the time the parent's record is
        // compared.
        id = leaf.GetID();
    }
    EXPECT_EQ(parent.exported, std::vector<LONG>{id});
}

TEST_F(CommonObjectTest, BroadcastsReachAWidgetWhileItRequestsThem) {
    TestWidget widget(Manager());
    const LONG broadcast = CommonObjectEventManager::staticGetDispatcher("Broadcast");

    EXPECT_TRUE(widget.RequestBroadcasts());
    // A send is delivered before it returns, so no drain is needed between the steps, and 0x7002
    // finds the widget already off the list.
    CommonObjectEventManager::SendSimpleEvent(broadcast, 0x7001, 0);
    EXPECT_TRUE(widget.UnrequestBroadcasts());
    CommonObjectEventManager::SendSimpleEvent(broadcast, 0x7002, 0);

    EXPECT_EQ(widget.Messages(), std::vector<UINT>{0x7001});
}

// Works without the fixture because the manager here must be tied to a page made by the test
// itself.
TEST(CommonObjectPage, SetMaxWaitLowersThePagesWaitAndNeedsAPage) {
    testing_pages::BarePage page;
    // Starts well above 40, so that the lowered value is visible.
    page.SetMaxWaitTo(1000);
    {
        // The inner block ends the widget first and then its manager, while the page they refer to
        // still exists.
        CommonObjectEventManager manager(&page);
        TestWidget widget(&manager);
        EXPECT_EQ(widget.GetCurrentPage(), &page);
        widget.SetMaxWait(40);
        EXPECT_EQ(page.MaxWait(), 40u);
    }
    TestWidget pageless(nullptr);
    EXPECT_EQ(pageless.GetCurrentPage(), nullptr);
    // There is no page to change, so the call only has to return.
    pageless.SetMaxWait(10);
}

}  // namespace
