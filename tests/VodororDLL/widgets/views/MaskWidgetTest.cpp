// The mask widget: an invisible hit area on the page whose clicks travel up
// the widgets above it, sized by its hit picture and draggable in a matrix.
#include <gtest/gtest.h>

#include <vector>

#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/views/CommonObjectMask.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"
#include "tests/VodororDLL/widgets/WidgetTestObjects.h"

namespace {

using widgettest::TestWidget;

// Window coordinates run top-down on the 480 rows of the page.
LPARAM MouseAt(int x, int y) { return static_cast<LPARAM>(480 - 1 - y) << 16 | x; }

// Members are built in the order they are declared, so page must stay above manager, which takes
// its address. They go in reverse order, so the manager never outlives the page it points to.
class MaskWidget : public testing::Test {
protected:
    testing_buttons::ButtonTestPage page;
    CommonObjectEventManager manager{&page};
};

// The chain is mask, inner, middle, top. Only top is set to take child clicks, so the click has to
// pass the two lower widgets, and each still records it once on the way.
TEST_F(MaskWidget, AClickThreeCollectionsDeepReachesEachAncestorUntilOneTakesIt) {
    TestWidget top(&manager);
    TestWidget middle(&manager, &top);
    TestWidget inner(&manager, &middle);
    top.takesChildClicks = true;
    // The mask is on the heap because the test deletes it midway and then looks at what the page
    // still holds.
    auto* mask = new CommonObjectMask(&manager, 0, false, true, false, false, 50, 60, 40, 30, false);
    mask->SetParent(&inner);
    ASSERT_NE(mask->GetOnButton(), nullptr);
    EXPECT_TRUE(mask->IsObjectType(CommonObjectBase::kMask));
    EXPECT_EQ(mask->GetWidth(), 40);
    EXPECT_EQ(mask->GetHeight(), 30);
    page.Cycle();

    // The hit area starts at (50, 60) and is 40 by 30, so (60, 70) lies inside it. MouseAt packs
    // the point as x 60 in the low half and row 480 - 1 - 70 = 409 in the high half.
    page.OnLButtonDown(0, MouseAt(60, 70));
    page.OnLButtonUp(0, MouseAt(60, 70));
    const LONG id = mask->GetID();
    for (TestWidget* ancestor : {&inner, &middle, &top}) {
        ASSERT_EQ(ancestor->childClicks.size(), 1u);
        // The child named in each record is the mask itself, even at the top, not the widget
        // directly below the ancestor.
        EXPECT_EQ(ancestor->childClicks[0].child, id);
    }

    // A click beside the area reaches nobody.
    page.OnLButtonDown(0, MouseAt(10, 10));
    page.OnLButtonUp(0, MouseAt(10, 10));
    // The count of 1 is left over from the first click; a second record would make it 2.
    EXPECT_EQ(top.childClicks.size(), 1u);

    // Once its mask is deleted, a button that was pressed before must not remain as the page's
    // pressed button.
    delete mask;
    page.Cycle();
    EXPECT_TRUE(page.GetLPressedButton() == nullptr);
}

TEST_F(MaskWidget, ResizesItsHitAreaAndDragsInARegisteredMatrix) {
    CommonObjectMask mask(&manager, 0, true, false, false, false, 0, 0, 40, 30, false);
    EXPECT_FALSE(mask.HasFixedWidth());
    EXPECT_FALSE(mask.HasFixedHeight());
    // Each setter changes one dimension and leaves the other alone: 40 by 30 becomes 70 by 30,
    // then 70 by 12.
    mask.SetWidth(70);
    EXPECT_EQ(mask.GetWidth(), 70);
    EXPECT_EQ(mask.GetHeight(), 30);
    mask.SetHeight(12);
    EXPECT_EQ(mask.GetWidth(), 70);
    EXPECT_EQ(mask.GetHeight(), 12);
    ASSERT_NE(mask.GetOnButton(), nullptr);
    EXPECT_TRUE(mask.GetOnButton()->HasDragGroup());

    // This mask has false where the first one has true in its third argument, and so it gets no
    // drag group.
    CommonObjectMask still(&manager, 0, false, false, false, false, 0, 0, 10, 10, false);
    EXPECT_FALSE(still.GetOnButton()->HasDragGroup());
    // A mask made from the manager alone has nothing to click or measure: the request is refused,
    // the width is 0 and the z-order is -32768, the lowest 16-bit value.
    CommonObjectMask empty(&manager);
    EXPECT_FALSE(empty.RequestClickEvents());
    EXPECT_EQ(empty.GetZOrder(), -32768);
    EXPECT_EQ(empty.GetWidth(), 0);
}

TEST_F(MaskWidget, MovingInAndOutReportsToTheParent) {
    TestWidget parent(&manager);
    CommonObjectMask mask(&manager, 0, false, false, true, false, 50, 60, 40, 30, false);
    mask.SetParent(&parent);
    page.Cycle();
    OnButton* button = mask.GetOnButton();
    ASSERT_NE(button, nullptr);
    // The button is asked directly, without mouse messages: (60, 70) is inside the area, (10, 10)
    // outside it.
    EXPECT_TRUE(button->CheckIn(60, 70));
    EXPECT_TRUE(button->CheckOut(10, 10));
    std::vector<UINT> reports;
    for (const COEvent& event : parent.events) {
        if (event.sender == mask.GetID()) reports.push_back(event.message);
    }
    // Comparing whole vectors checks the order and the number of reports as well as their values.
    // The sender filter above leaves out events from elsewhere.
    EXPECT_EQ(reports, (std::vector<UINT>{0xC005, 0xC006}));
}

}  // namespace
