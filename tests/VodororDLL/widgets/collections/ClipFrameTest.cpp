// Clips and frames on a real page of the headless backend: what a clip
// shows of its children, how it moves and sizes, and a frame's border,
// face and content in the window's pixels, moved and resized by its
// handles.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/widgets/layout/COLayoutWhole.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/collections/CommonObjectClip.h"
#include "VodororDLL/widgets/views/CommonObjectFrame.h"
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"
#include "tests/VodororDLL/widgets/WidgetTestObjects.h"
#include "tests/VodororDLL/widgets/WindowPageFixture.h"

namespace {

constexpr unsigned kFrameRed = 0xFF0000;
constexpr unsigned kFrameGrey = 0x808080;

class ClipsAndFrames : public widgettest::WindowPageTest {
protected:
    // The page must exist before its manager can be asked for. The fixture keeps only a plain
    // pointer to that manager.
    ClipsAndFrames() {
        MakePage();
        manager_ = page_->Manager();
    }
    // A red rectangle of the given size at (x, y) above the frame's parts.
    CommonObjectTiledObject* Red(int x, int y, int width, int height) {
        return new CommonObjectTiledObject(manager_, 5, x, y, width, height, 255, 0, 0, 0);
    }
    // Gives x, y, width and height in one array, so a single comparison checks a whole rectangle.
    static std::array<int, 4> Box(ICommonObject* widget) {
        const tagPOINT32 pos = widget->GetPos();
        return {pos.x, pos.y, widget->GetWidth(), widget->GetHeight()};
    }
    // The frame's n-th child (0-based).
    static ICommonObject* Child(CommonObjectFrame& frame, int n) {
        // Follows the sibling chain n steps and gives null when the chain is shorter.
        ICommonObject* child = frame.GetChild();
        while (n-- > 0 && child != nullptr) child = child->GetSibling();
        return child;
    }

    CommonObjectEventManager* manager_ = nullptr;
};

TEST_F(ClipsAndFrames, AClipShowsItsChildrenOnlyInsideItsRectangleAndMovesThemWithIt) {
    auto* clip = new CommonObjectClip(manager_, 20, 30, 40, 30, true);
    page_->Top()->AddObject(clip);
    EXPECT_TRUE(clip->IsObjectType(CommonObjectBase::kClip));
    EXPECT_FALSE(clip->IsObjectType(CommonObjectBase::kCollection));
    EXPECT_EQ(Box(clip), (std::array<int, 4>{20, 30, 40, 30}));
    // The qualified call goes past the clip's own GetPos to the collection's.
    EXPECT_EQ(clip->CommonObjectCollection::GetPos().x, 20) << "the content's origin";
    // Much larger than the clip and starting outside it, so every point tested below lies under
    // the child and only the clipping can keep it from being red.
    clip->AddObject(Red(0, 0, 150, 90));
    Draw();
    EXPECT_EQ(Pixel(25, 35), kFrameRed);
    // The clip covers x 20 to 59 and y 30 to 59, which makes this its last pixel.
    EXPECT_EQ(Pixel(59, 59), kFrameRed);
    for (const auto& [x, y] : std::vector<std::array<int, 2>>{{10, 10}, {19, 35}, {61, 35}, {25, 61}}) {
        EXPECT_NE(Pixel(x, y), kFrameRed) << x << "," << y;
    }

    // Moving the clip moves the content as much; a new size goes to the
    // layout and the clip rectangle.
    ICommonObject* content = clip->GetChild();
    // Starts with the clip's present rectangle, so the 60 read from it later can only have come
    // from SetWidth.
    clip->SetLayout(new CONoLayout(20, 30, 40, 30));
    clip->SetPos(30, 40);
    EXPECT_EQ(Box(clip), (std::array<int, 4>{30, 40, 40, 30}));
    // The clip went from (20, 30) to (30, 40), and the content follows by the same (10, 10) from
    // its place at (0, 0).
    EXPECT_EQ(content->GetPos().x, 10);
    EXPECT_EQ(content->GetPos().y, 10);
    clip->SetWidth(60);
    EXPECT_EQ(clip->GetWidth(), 60);
    EXPECT_EQ(clip->GetLayout()->GetWidth(), 60);
    Draw();
    // The clip now spans x 30 to 89. The child reaches to 159, so 95 is dark only because of the
    // clip.
    EXPECT_EQ(Pixel(85, 45), kFrameRed);
    EXPECT_NE(Pixel(95, 45), kFrameRed);
}

TEST_F(ClipsAndFrames, AClipClipsWhatItAddsAndWhatShowsItselfAgainButIsNeverClippedItself) {
    CommonObjectClip clip(manager_, 0, 0, 10, 10, true);
    auto* child = new widgettest::TestWidget(manager_);
    clip.AddObject(child);
    // The test widget notes each clip call it gets as a word; adding the child gave it exactly
    // one.
    EXPECT_EQ(child->clips, std::vector<std::string>{"object"});
    child->Unhide();
    // Showing itself again first clears the child's clip and then sets it anew, which adds two
    // entries.
    EXPECT_EQ(child->clips, (std::vector<std::string>{"object", "none", "object"}));
    CRect2 box(0, 0, 5, 5);
    clip.SetClipRect(&box);
    // The cast picks the overload, as a bare nullptr would fit both. Neither call may reach the
    // child, so its list stays at three.
    clip.SetClipRect(static_cast<ActiveObject*>(nullptr));
    EXPECT_EQ(child->clips.size(), 3u);

    // The last argument turns clipping off, and children are then added without a clip call.
    CommonObjectClip open(manager_, 0, 0, 10, 10, false);
    auto* free = new widgettest::TestWidget(manager_);
    open.AddObject(free);
    EXPECT_TRUE(free->clips.empty());
}

TEST_F(ClipsAndFrames, AFrameDrawsBorderFaceAndClippedContentAndFollowsItsHandles) {
    // The content is far larger than the frame, so the frame has to cut it to the inner rectangle.
    auto* frame = new CommonObjectFrame(manager_, Red(0, 0, 300, 300), 20, 10, 100, 60);
    page_->Top()->AddObject(frame);
    EXPECT_TRUE(frame->IsObjectType(CommonObjectBase::kFrame));
    EXPECT_FALSE(frame->IsObjectType(CommonObjectBase::kCollection));
    EXPECT_EQ(Box(frame), (std::array<int, 4>{20, 10, 100, 60}));
    // The border is 5 wide, so the inner rectangle is (25, 15) with 100 - 10 by 60 - 10. Part 3 is
    // the move handle over the whole frame, part 4 the size handle at x 20 + 100 - 5 = 115, and
    // part 5 the content.
    const std::array<std::array<int, 4>, 6> parts{
        {{25, 15, 90, 50}, {25, 15, 90, 50}, {20, 10, 100, 60}, {20, 10, 100, 60}, {115, 10, 5, 5}, {25, 15, 90, 50}}};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(Box(Child(*frame, n)), parts[n]) << n;
    Draw();
    EXPECT_EQ(Pixel(21, 11), kFrameGrey);
    EXPECT_EQ(Pixel(118, 68), kFrameGrey);
    EXPECT_EQ(Pixel(26, 16), kFrameRed) << "the content fills the inner rectangle";
    EXPECT_NE(Pixel(19, 11), kFrameGrey);

    frame->SetFrame(30, 20, 80, 40);
    EXPECT_EQ(Box(frame), (std::array<int, 4>{30, 20, 80, 40}));
    // The handle sticks to the right edge: 30 + 80 - 5 = 105.
    EXPECT_EQ(Box(Child(*frame, 4)), (std::array<int, 4>{105, 20, 5, 5}));
    EXPECT_EQ(Box(Child(*frame, 5)), (std::array<int, 4>{35, 25, 70, 30}));
    Draw();
    EXPECT_EQ(Pixel(31, 21), kFrameGrey);
    EXPECT_EQ(Pixel(40, 30), kFrameRed);
    EXPECT_NE(Pixel(25, 15), kFrameGrey);

    // The size handle held and dragged: the top edge stays.
    auto* size = dynamic_cast<CommonObjectButton*>(Child(*frame, 4));
    auto* move = dynamic_cast<CommonObjectButton*>(Child(*frame, 3));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(move, nullptr);
    // Sends the frame the event a dragged handle would cause, with the handle's new x and y as two
    // shorts. Without the button being held, the frame ignores it.
    size->SendEvent(frame->GetID(), CommonObject::kChildPosChanged, short{125}, short{10});
    EXPECT_EQ(Box(frame), (std::array<int, 4>{30, 20, 80, 40})) << "not held";
    size->GetOnButton()->SetState(OnButton::Active);
    size->SendEvent(frame->GetID(), CommonObject::kChildPosChanged, short{125}, short{10});
    // The right edge becomes 125 + 5 = 130, so the width is 130 - 30 = 100. The bottom drops to 10
    // while the top stays at 20 + 40 = 60, which gives the height 50.
    EXPECT_EQ(Box(frame), (std::array<int, 4>{30, 10, 100, 50}));
    EXPECT_EQ(Box(size), (std::array<int, 4>{125, 10, 5, 5}));
    // Released before the other handle is held, so that only one handle is active in the next
    // step.
    size->GetOnButton()->SetState(OnButton::Inactive);

    // The move handle held: the frame and all its parts move.
    move->GetOnButton()->SetState(OnButton::Active);
    move->SendEvent(frame->GetID(), CommonObject::kChildPosChanged, short{50}, short{30});
    // Position (50, 30) is taken over as it is, and the size of 100 by 50 is kept.
    EXPECT_EQ(Box(frame), (std::array<int, 4>{50, 30, 100, 50}));
    EXPECT_EQ(Box(move), (std::array<int, 4>{50, 30, 100, 50}));
    EXPECT_EQ(Box(Child(*frame, 5)), (std::array<int, 4>{55, 35, 90, 40}));
    move->GetOnButton()->SetState(OnButton::Inactive);
}

}  // namespace
