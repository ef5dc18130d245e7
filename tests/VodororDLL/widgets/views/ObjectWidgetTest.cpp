// The object widget over an active object of a page: painting through the
// screen's cycle into a headless window, position against the hot spot,
// z-order, the empty widget, and the object's death.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/views/CommonObjectObject.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/VodororDLL/widgets/WidgetTestObjects.h"

namespace {

using Bgr = std::array<unsigned char, 3>;
// Bytes are in blue, green, red order as in the window's pixels, so red is the third byte.
constexpr Bgr kWidgetWhite{255, 255, 255};
constexpr Bgr kWidgetRed{0, 0, 255};
// Screen and window share this size, so each page pixel has exactly one window pixel to compare.
constexpr int kWidgetSize = 64;

// A page whose screen is the test's.
class WidgetPage : public testing_pages::BarePage {
public:
    void UseScreen(LiveScreen* screen) { m_pScreen = screen; }
};

class WidgetScreen : public LiveScreen16M {
public:
    explicit WidgetScreen(Page* page) : LiveScreen16M(nullptr, kWidgetSize, kWidgetSize, page) { AllocateBitmap(); }
};

// Screen and manager both take the page's address and are therefore declared after it. The page
// learns of the screen only in the constructor's body, when all members exist.
class ObjectWidget : public testing::Test {
protected:
    ObjectWidget() : window(platform::CreateWindowRecord(nullptr, kWidgetSize, kWidgetSize)) { page.UseScreen(&screen); }
    ~ObjectWidget() override { DestroyWindow(window); }

    // A new object on the screen showing the picture.
    ActiveObject* Show(Picture* picture, short z = 0) {
        // The tests pass the returned object straight to a widget, and it is the widget's end that
        // kills it; the fixture keeps no pointer of its own.
        auto* object = new ActiveObject(&screen, z);
        object->SetSequence(new FixedSequence(picture, object));
        object->SetObjectFlags(1);
        return object;
    }
    // The window changes only here, so a test must run a cycle after a change before it looks at
    // pixels. The tests pass a higher time on each call.
    void Cycle(DWORD time) { screen.AnimationCycle(window, time); }
    // The window against the expected image (window rows run top-down,
    // page rows bottom-up).
    void ExpectWindow(bool (*red)(int, int)) {
        // The expected image is a plain function pointer, so the lambdas passed in cannot capture
        // anything.
        const auto pixels = platform::HeadlessWindowPixels(window);
        for (int y = 0; y < kWidgetSize; ++y) {
            for (int x = 0; x < kWidgetSize; ++x) {
                // Page row 30 is found in window row 64 - 1 - 30 = 33. A square on page rows 30 to
                // 39 thus fills window rows 24 to 33.
                const BYTE* p = pixels.At(x, kWidgetSize - 1 - y);
                // The parentheses around the Bgr value keep the macro from splitting its arguments
                // at the commas. A failing ASSERT leaves only this helper; the calling test runs
                // on.
                ASSERT_EQ((Bgr{p[0], p[1], p[2]}), red(x, y) ? kWidgetRed : kWidgetWhite) << x << "," << y;
            }
        }
    }

    HWND window;
    WidgetPage page;
    WidgetScreen screen{&page};
    CommonObjectEventManager manager{&page};
    UniPicture red{10, 10, 255, 0, 0, 0};
};

TEST_F(ObjectWidget, PaintsItsSquareAndHiddenNothing) {
    CommonObjectObject widget(&manager, Show(&red));
    widget.SetPos(20, 30);
    Cycle(1);
    ExpectWindow([](int x, int y) { return x >= 20 && x < 30 && y >= 30 && y < 40; });
    EXPECT_EQ(widget.GetWidth(), 10);
    EXPECT_EQ(widget.GetHeight(), 10);

    // Hiding must also clear what the earlier cycle painted, hence the check that the whole window
    // is white again.
    widget.Hide();
    Cycle(2);

    ExpectWindow([](int, int) { return false; });

    // No new SetPos follows, so the square's return to (20, 30) shows that hiding kept the
    // position.
    widget.Unhide();
    Cycle(3);
    ExpectWindow([](int x, int y) { return x >= 20 && x < 30 && y >= 30 && y < 40; });
}

TEST_F(ObjectWidget, PositionIsThePicturesCornerNotItsHotSpot) {
    // The picture is a member of the fixture, made anew for each test, so this hot spot does not
    // reach the others.
    red.SetHotspot(3, 4);
    CommonObjectObject widget(&manager, Show(&red));
    widget.SetPos(20, 30);
    // SetPos adds the hot spot to the corner, (20 + 3, 30 + 4) = (23, 34), and GetPos takes it off
    // again. This already holds before the first cycle.
    EXPECT_EQ(widget.GetActiveObject()->GetNextPosition(0), CPoint32(23, 34));
    const tagPOINT32 pos = widget.GetPos();
    EXPECT_EQ(pos.x, 20);
    EXPECT_EQ(pos.y, 30);
    Cycle(1);
    ExpectWindow([](int x, int y) { return x >= 20 && x < 30 && y >= 30 && y < 40; });
}

TEST_F(ObjectWidget, ZOrderIsTheObjectsAndWithoutObjectNone) {
    CommonObjectObject widget(&manager, Show(&red, 5));
    EXPECT_EQ(widget.GetZOrder(), 5);
    // AddZOrder returns the new value, 5 - 7 = -2, and the next cycle leaves it as it is.
    EXPECT_EQ(widget.AddZOrder(-7), -2);
    Cycle(1);
    EXPECT_EQ(widget.GetZOrder(), -2);

    CommonObjectObject empty(&manager);
    EXPECT_EQ(empty.GetZOrder(), -32768);
    // The value for "no object" is not counted on: adding 3 gives -32768 again, not -32765.
    EXPECT_EQ(empty.AddZOrder(3), -32768);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_EQ(empty.GetPos().x, 0);
    EXPECT_EQ(empty.GetPos().y, 0);
    EXPECT_TRUE(empty.IsObjectType(CommonObjectBase::kEmpty));
    EXPECT_FALSE(empty.RequestPosChangedEvents());
    EXPECT_FALSE(empty.RequestKilledEvents(static_cast<ActiveObject*>(nullptr)));
}

TEST_F(ObjectWidget, TheObjectsDeathEmptiesTheWidgetAndReachesItsParent) {
    widgettest::TestWidget parent(&manager);
    auto* widget = new CommonObjectObject(&manager, Show(&red));
    widget->SetParent(&parent);
    EXPECT_TRUE(widget->IsObjectType(CommonObjectBase::kObject));

    // The object is killed behind the widget's back. The widget must drop its pointer at once,
    // turn into an empty one and tell its parent with 0xC002, naming itself as the sender.
    ActiveObject::Kill(widget->GetActiveObject());
    EXPECT_EQ(widget->GetActiveObject(), nullptr);
    EXPECT_TRUE(widget->IsObjectType(CommonObjectBase::kEmpty));
    EXPECT_EQ(widget->GetZOrder(), -32768);
    // Checked first because back() on an empty vector is undefined. Only the last event counts, so
    // earlier ones of other kinds may precede it.
    ASSERT_FALSE(parent.events.empty());
    EXPECT_EQ(parent.events.back().message, 0xC002u);
    EXPECT_EQ(parent.events.back().sender, widget->GetID());
    delete widget;  // nothing left to kill
}

TEST_F(ObjectWidget, DyingWidgetKillsItsObjectWithoutReportingIt) {
    widgettest::TestWidget parent(&manager);
    auto* widget = new CommonObjectObject(&manager, Show(&red));
    widget->SetParent(&parent);
    widget->SetPos(20, 30);
    // This cycle paints the square, so that the white window after the second cycle proves the
    // object's removal.
    Cycle(1);
    delete widget;
    Cycle(2);
    ExpectWindow([](int, int) { return false; });
    // Other messages may reach the parent while the widget dies; only 0xC002, the report of an
    // object's death, must be absent.
    for (const COEvent& event : parent.events) EXPECT_NE(event.message, 0xC002u);
}

TEST_F(ObjectWidget, NamesCompareExactly) {
    // The name belongs to the widget itself: it is kept and compared although there is no object.
    // Case matters, and a null name matches nothing.
    CommonObjectObject widget(&manager);
    widget.SetName("Ball");
    EXPECT_TRUE(widget.HasName("Ball"));
    EXPECT_FALSE(widget.HasName("ball"));
    EXPECT_FALSE(widget.HasName(nullptr));
    EXPECT_STREQ(widget.GetName(), "Ball");
}

// Named objects of a page with a project holding the picture "ball".
class NamedObjectWidget : public testing::Test {
protected:
    NamedObjectWidget() {
        ball.SetName("ball");
        project->AddPicture(&ball);
    }
    // The project was given the address of a member, so the picture is taken out here, while both
    // still exist.
    ~NamedObjectWidget() override { project->RemovePicture(&ball); }

    // The page is built from this project, so the project has to be declared before it.
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    UniPicture ball{10, 10, 255, 0, 0, 0};
    testing_pages::ScriptScreenPage page{project.get(), "objects"};
    CommonObjectEventManager manager{&page};
};

TEST_F(NamedObjectWidget, KillsByNameOnlyTheObjectThePageStillKnowsByIt) {
    // The page's object of the name goes through the page.
    auto* own = new CommonObjectObject(&manager, "ball");
    // Kept because the flag is read after the widget is gone. This relies on a kill only marking
    // the object as long as no cycle has run.
    ActiveObject* first = own->GetActiveObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(page.GetAO("ball"), first);
    EXPECT_TRUE(own->HasName("ball"));
    EXPECT_EQ(own->GetWidth(), 10);
    delete own;
    EXPECT_EQ(page.GetAO("ball"), nullptr);
    EXPECT_NE(first->GetKillflag(), 0);

    // When the name has gone to another object, the widget's own dies and
    // the page's object of that name stays.
    CommonObjectObject stale(&manager, "ball");
    ActiveObject* old = stale.GetActiveObject();
    // The name now leads to the replacement, while the stale widget still holds the old object. A
    // kill that went by name alone would hit the wrong one.
    ActiveObject* replacement = page.AddObject("ball", "ball", 0, 0, nullptr, 0, 0, 0, 0, nullptr);
    ASSERT_NE(replacement, old);
    stale.KillObject();
    EXPECT_EQ(stale.GetActiveObject(), nullptr);
    EXPECT_NE(old->GetKillflag(), 0);
    EXPECT_EQ(page.GetAO("ball"), replacement);
    EXPECT_EQ(replacement->GetKillflag(), 0);
}

TEST_F(NamedObjectWidget, MadeFromAPictureAndGivenAnotherByName) {
    // Declared before the widget, so the picture outlives the object showing it.
    UniPicture square(4, 6, 0, 0, 255, 0);
    CommonObjectObject widget(&manager, 9, &square);
    ASSERT_NE(widget.GetActiveObject(), nullptr);
    EXPECT_EQ(widget.GetZOrder(), 9);
    EXPECT_EQ(widget.GetWidth(), 4);
    // Made from a picture pointer, not from a name, the widget has an empty name rather than a
    // null one.
    EXPECT_STREQ(widget.GetName(), "");
    widget.SetPicture("ball");
    EXPECT_EQ(widget.GetWidth(), 10);
    // A name the project does not hold leaves the current picture in place, so the width stays 10
    // instead of falling to 0.
    widget.SetPicture("missing");
    EXPECT_EQ(widget.GetWidth(), 10);
}

}  // namespace
