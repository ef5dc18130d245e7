// The button widget over page buttons: found by name with dumped data,
// measuring, its script form, its z-order without button, and the
// auto-repeat of a held button by the engine clock's turns.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"
#include "tests/VodororDLL/widgets/WidgetTestObjects.h"

namespace {

using widgettest::TestWidget;

// Members are built in the order they are declared, and each needs the one before: the page takes
// the script and the manager takes the page. They die in reverse, so neither pointer outlives its
// target.
class ButtonWidget : public testing::Test {
protected:
    // The body runs after the members are built, so b1 joins the script when the page already
    // holds it.
    ButtonWidget() { script.AddButton(new DynaButton_Scripted("b1")); }

    DynaPage script{"widgets"};
    testing_buttons::ButtonTestPage page{640, 480, nullptr, &script};
    CommonObjectEventManager manager{&page};
    UniPicture picture{30, 20, 1, 2, 3, 0};
};

TEST_F(ButtonWidget, NameWithDumpTakesThePageButtonAndTheData) {
    // The text before the first bar is the button's name; the rest is dumped data, here the key
    // sLyXY with the value LB.
    CommonObjectButton found(&manager, WyString("b1|<sLyXY>=LB||"));
    ASSERT_NE(found.GetOnButton(), nullptr);
    EXPECT_EQ(found.GetOnButton(), page.GetOnButton("b1"));
    EXPECT_STREQ(found.GetName(), "b1");
    LONG length = 0;
    const void* data = found.GetAdditionalData("sLyXY", &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data)), "LB");
    EXPECT_TRUE(found.IsObjectType(CommonObjectBase::kButton));

    // With a null buffer the dump allocates its own text, which the caller frees with delete[].
    // The first argument decides whether the additional data is written after the name.
    std::unique_ptr<char[]> dump(found.DumpSequence(true, nullptr, 0));
    ASSERT_NE(dump, nullptr);
    EXPECT_STREQ(dump.get(), "Call(%COBUTTON%,\"b1|<sLyXY>=LB||\")");
    dump.reset(found.DumpSequence(false, nullptr, 0));
    EXPECT_STREQ(dump.get(), "Call(%COBUTTON%,\"b1\")");

    // A name the page can't resolve leaves a widget without button. It still answers every query
    // below: empty name, no dump, -32768 for both z-order calls, and the type kEmpty.
    CommonObjectButton missing(&manager, WyString("nothere|<sLyXY>=LB||"));
    EXPECT_EQ(missing.GetOnButton(), nullptr);
    EXPECT_STREQ(missing.GetName(), "");
    EXPECT_EQ(missing.DumpSequence(true, nullptr, 0), nullptr);
    EXPECT_EQ(missing.GetZOrder(), -32768);
    EXPECT_EQ(missing.AddZOrder(2), -32768);
    EXPECT_TRUE(missing.IsObjectType(CommonObjectBase::kEmpty));
}

TEST_F(ButtonWidget, DumpIntoAShortBufferWritesTheSevereErrorAndGivesNull) {
    CommonObjectButton widget(&manager, WyString("b1"));
    ASSERT_NE(widget.GetOnButton(), nullptr);
    // Started after the widget is made, so the one entry expected below comes from the dump alone.
    platform::DebugMonitorCapture capture;
    // The dump of b1 takes 21 characters and a terminator, far more than these 10 bytes. The
    // initial text fills the buffer exactly and shows that nothing is written before the space
    // check.
    char small[10] = "untouched";
    EXPECT_EQ(widget.DumpSequence(true, small, sizeof small), nullptr);
    EXPECT_STREQ(small, "untouched");
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "CommonObjectPrimitives");
    EXPECT_EQ(entries[0].second,
              "SEVERE ERROR SEVERE ERROR SEVERE ERROR CommonObjectButton::DumpSequence() -- not enough space for "
              "DUMP of b1");
}

TEST_F(ButtonWidget, ZeroSizeButtonMeasuresNothingOverAPicture) {
    // The unique_ptr gives up the button, and the page gets the raw pointer. Both widgets below
    // then share this one button.
    OnButton* button = page.SetOnButton(page.MakeButton(10, 10, &picture).release());
    page.Cycle();
    CommonObjectButton sized(&manager, button);
    CommonObjectZeroSizeButton zero(&manager, button);
    // The ordinary widget answers with the picture's 30 by 20, so the zeros of the other can't
    // come from an unmeasured button.
    EXPECT_EQ(sized.GetWidth(), 30);
    EXPECT_EQ(sized.GetHeight(), 20);
    EXPECT_EQ(zero.GetWidth(), 0);
    EXPECT_EQ(zero.GetHeight(), 0);
    zero.ExportObject();  // one widget removes the button
}

TEST_F(ButtonWidget, StateQueriesReadTheButtonsStateNumber) {
    OnButton* button = page.SetOnButton(page.MakeButton(10, 10, &picture).release());
    CommonObjectButton widget(&manager, button);
    struct Case {
        int state;
        const char* answers;  // focus, active, was active, r-active, was r-active
    };
    // One state can set two flags: 9 is active and r-active at once, 10 was active and was
    // r-active, while 4 sets none.
    for (const Case& c : {Case{4, "00000"}, Case{5, "01000"}, Case{6, "00100"}, Case{7, "00010"}, Case{8, "00001"},
                          Case{9, "01010"}, Case{10, "00101"}, Case{11, "10000"}}) {
        button->SetState(c.state);
        const std::string answers{widget.HasFocus() ? '1' : '0', widget.IsActive() ? '1' : '0',
                                  widget.WasActive() ? '1' : '0', widget.IsRActive() ? '1' : '0',
                                  widget.WasRActive() ? '1' : '0'};
        EXPECT_EQ(answers, c.answers) << "state " << c.state;
    }
    button->SetState(4);
    // Hiding overwrites the state with 1, so the 4 that comes back with Unhide must have been kept
    // somewhere meanwhile.
    widget.Hide();
    EXPECT_EQ(button->GetState(), 1);
    widget.Unhide();
    EXPECT_EQ(button->GetState(), 4);
}

TEST_F(ButtonWidget, AutoRepeatPostsAtOnceAfterTheDelayThenEveryIntervalAcrossTheClocksWrap) {
    OnButton* button = page.SetOnButton(page.MakeButton(10, 10, &picture).release());
    TestWidget target(&manager);
    CommonObjectButton widget(&manager, button);
    // Asks for message 0x7001 with data 42 to the target, first at once, then after 500, then
    // every 100 while the button is held.
    widget.RequestTriggerEvents(target.GetID(), 0x7001, 42, 500, 100);
    // Plays one clock turn per offset and returns the offsets at which the target got the
    // requested event. An offset would appear twice if its turn had posted twice.
    const auto run = [&](DWORD start, std::initializer_list<DWORD> offsets) {
        std::string fired;
        for (DWORD offset : offsets) {
            // Emptied before each turn, so an event is counted only for the turn that delivered
            // it.
            target.events.clear();
            // The sum is a DWORD and wraps modulo 2^32, which the last part of the test relies on.
            CommonObjectEventManager::staticDispatchEvents(start + offset);
            for (const COEvent& event : target.events) {
                if (event.message == 0x7001 && event.data == 42) fired += std::to_string(offset) + " ";
            }
        }
        return fired;
    };
    button->SetState(5);
    // The turn at 0 posts at once; 200 and 499 fall within the delay, 500 ends it, 550 is too
    // early for the interval, and 600 and 700 are due.
    EXPECT_EQ(run(1000, {0, 200, 499, 500, 550, 600, 700}), "0 500 600 700 ");
    button->SetState(4);
    // A turn with the button up posts nothing, and the next press begins a new sequence.
    EXPECT_EQ(run(1000, {800}), "");
    button->SetState(9);
    // State 9 counts as active too, as the state table above shows. The post at 850 is immediate,
    // and 900 falls within the new delay of 500.
    EXPECT_EQ(run(1000, {850, 900}), "850 ") << "pressed again: at once";
    button->SetState(4);
    run(0, {0});
    // Held over the clock's wrap.
    const DWORD nearEnd = 0xFFFFFF00u;
    button->SetState(5);
    // The clock wraps 256 after the start, so offset 500 arrives as time 244. A plain comparison
    // of times would miss it; the unsigned difference is still 500.
    EXPECT_EQ(run(nearEnd, {0, 100, 500, 600}), "0 500 600 ");
    button->SetState(4);
    run(0, {0});
}

TEST_F(ButtonWidget, MadeFromPicturesShowsThemAndTheZOrderGoesThroughThePage) {
    UniPicture focus{30, 20, 4, 5, 6, 0};
    UniPicture active{30, 20, 7, 8, 9, 0};
    // The 4 is the z-order, followed by the normal, focus and active pictures and the position.
    CommonObjectButton widget(&manager, 4, &picture, &focus, &active, 10, 20);
    OnButton* button = widget.GetOnButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetPicture(OnButton::Normal, OnButton::Inactive), &picture);
    EXPECT_EQ(button->GetPicture(OnButton::Normal, OnButton::Focus), &focus);
    EXPECT_EQ(button->GetPicture(OnButton::Normal, OnButton::Active), &active);
    EXPECT_EQ(widget.GetZOrder(), 4);
    // AddZOrder answers the new value, 4 + 3 = 7, and the button itself holds the same number.
    EXPECT_EQ(widget.AddZOrder(3), 7);
    EXPECT_EQ(button->GetZOrder(), 7);
    // A drag group appears only once drag data is set, so the check before the call matters as
    // much as the one after.
    EXPECT_FALSE(button->HasDragGroup());
    widget.SetDragData(0, 0, 100, 100);
    EXPECT_TRUE(button->HasDragGroup());
}

TEST_F(ButtonWidget, TheButtonsDeathEmptiesTheWidgetAndReachesItsParent) {
    OnButton* button = page.SetOnButton(page.MakeButton(10, 10, &picture).release());
    // Declared before the widget and so destroyed after it, which keeps the parent pointer good
    // while the widget dies.
    TestWidget parent(&manager);
    CommonObjectButton widget(&manager, button);
    widget.SetParent(&parent);
    // The page removes the button without going through the widget, which has to learn of it and
    // drop its pointer.
    page.RemoveOnButton(button);
    EXPECT_EQ(widget.GetOnButton(), nullptr);
    EXPECT_EQ(widget.GetActiveObject(), nullptr);
    EXPECT_EQ(widget.GetZOrder(), -32768);
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(parent.events.empty());
    EXPECT_EQ(parent.events.back().message, 0xC002u);
    // The sender is the widget and not the button, so a parent can tell which of its children was
    // emptied.
    EXPECT_EQ(parent.events.back().sender, widget.GetID());
}

}  // namespace
