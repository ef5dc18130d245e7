// Scroll thumbs on a page: pictures built from their pieces (checked in the
// window's pixels), sizing and placing by the scroll information, position
// reports, attaching to collections, paging toward a point, a group's
// matrix, and the focus thumb's three pictures.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VodororDLL/widgets/scroll/CommonObjectFocusScroller.h"
#include "VodororDLL/widgets/scroll/CommonObjectScroller.h"
#include "tests/VodororDLL/widgets/scroll/ScrollBarTestPage.h"
#include "tests/VodororDLL/widgets/WidgetTestObjects.h"

namespace {

using scrollbartest::CollectionSide;
using scrollbartest::Compose;

// Each end piece is 2 pixels long along the thumb's axis and each tile 1, so a thumb of these
// pieces can take any length from 4 up: length = 4 + tiles. The tests below derive their tile
// counts and ranges from that.
class ScrollerWidget : public scrollbartest::ScrollBarPage {
protected:
    ScrollerWidget() {
        hFirst = AddPiece("hFirst", 2, 5);
        hTile = AddPiece("hTile", 1, 5);
        hLast = AddPiece("hLast", 2, 5);
        vFirst = AddPiece("vFirst", 5, 2);
        vTile = AddPiece("vTile", 5, 1);
        vLast = AddPiece("vLast", 5, 2);
        // These are the rest positions that the expected pixels build on. A thumb at offset (dx,
        // dy) is drawn from 100 + dx, 50 + dy, or 300 + dx, 400 + dy.
        DeclareButton("hthumb", 100, 50);
        DeclareButton("vthumb", 300, 400);
    }

    // A notify of 0 leaves the thumb without a collection, which the tests about sizes and parents
    // use. The two flags swap places between this and the vertical maker.
    std::unique_ptr<CommonObjectScroller> Horizontal(LONG notify, LONG notify2 = 0) {
        return std::make_unique<CommonObjectScroller>(&manager, true, false, WyString("hthumb"), notify, "hFirst",
                                                      "hTile", "hLast", notify2);
    }
    std::unique_ptr<CommonObjectScroller> Vertical(LONG notify, LONG notify2 = 0) {
        return std::make_unique<CommonObjectScroller>(&manager, false, true, WyString("vthumb"), notify, "vFirst",
                                                      "vTile", "vLast", notify2);
    }
    // The pieces of a thumb with `tiles` tiles, in their order along the
    // axis.
    static std::vector<const PDibPicture*> Pieces(const PDibPicture* lead, const PDibPicture* tile, int tiles,
                                                  const PDibPicture* tail) {
        // The tile count must not be negative, since the cast to size_t would turn -1 into an
        // enormous count.
        std::vector<const PDibPicture*> pieces{lead};
        pieces.insert(pieces.end(), static_cast<size_t>(tiles), tile);
        pieces.push_back(tail);
        return pieces;
    }
    // Delivers what the turn posted.
    void Dispatch() { CommonObjectEventManager::staticDispatchEvents(time); }

    // The thumbs look their pieces up by name; these pointers serve to compose the expected
    // images.
    PDibPicture* hFirst;
    PDibPicture* hTile;
    PDibPicture* hLast;
    PDibPicture* vFirst;
    PDibPicture* vTile;
    PDibPicture* vLast;
};

TEST_F(ScrollerWidget, HorizontalThumbIsItsPiecesAtTheVisibleShareAndStopsAtTheEndOfItsRange) {
    // The collection is declared before the thumb so that it is destroyed after it: a thumb sends
    // its collection a detach message as it goes.
    CollectionSide collection(&manager);
    auto thumb = Horizontal(collection.GetID());
    EXPECT_EQ(thumb->GetWidth(), 4) << "built at length 0: the two ends";
    // SetWidth gives the length of the track and leaves the picture as it is. The range of the
    // offset is track less thumb: 100 - 4 = 96.
    thumb->SetWidth(100);
    EXPECT_EQ(thumb->GetOnButton()->GetDragData()->m_nMaxX, 96);

    // The arguments are view, total and position. The thumb gets the visible share of the track,
    // 100 * 20 / 100 = 20, which leaves a range of 80. The offset is position * range / (total -
    // view) = 80 * 80 / 80 = 80, the far end.
    thumb->SetScrollInfoX(20, 100, 80);
    EXPECT_EQ(thumb->GetWidth(), 20) << "16 tiles between the ends";
    EXPECT_EQ(thumb->GetHeight(), 5);
    EXPECT_EQ(thumb->GetOnButton()->GetDragData()->m_nMaxX, 80);
    EXPECT_EQ(OffsetOf(*thumb).x, 80);
    EXPECT_EQ(thumb->GetPos().x, 100) << "the rest position stays";
    EXPECT_EQ(thumb->GetPos().y, 50);
    // Drawing adds the offset to the rest position, so the picture starts at x 100 + 80 = 180
    // although GetPos still says 100.
    Draw();
    ExpectShown(Compose(true, Pieces(hFirst, hTile, 16, hLast)), 180, 50);
    const auto background = WindowPixel(10, 10);
    // The thumb covers x 180 to 199, so 179 and 200 are its nearest neighbours, and row 52 is the
    // middle of its five rows. A picture one pixel too long or misplaced by one would show here.
    EXPECT_EQ(WindowPixel(179, 52), background);
    EXPECT_EQ(WindowPixel(200, 52), background);

    struct Case {
        int position;
        int offset;
    };
    // Positions outside 0 to 80 are clamped to the ends. Inside, the scrollable 80 equals the
    // thumb's range of 80, so 40 maps to 40.
    for (const Case c : {Case{500, 80}, Case{-5, 0}, Case{40, 40}}) {
        thumb->SetScrollInfoX(20, 100, c.position);
        EXPECT_EQ(OffsetOf(*thumb).x, c.offset) << "position " << c.position;
    }
    thumb->SetScrollInfoY(20, 100, 80);
    EXPECT_EQ(OffsetOf(*thumb).y, 0) << "a horizontal thumb ignores vertical information";
}

TEST_F(ScrollerWidget, VerticalThumbBuildsUpwardAndHidesOnlyOnceWhenEverythingIsVisible) {
    CollectionSide collection(&manager);
    auto thumb = Vertical(collection.GetID());
    thumb->SetHeight(200);
    // A vertical thumb moves toward smaller y, so its range is a negative minimum, -(200 - 4),
    // instead of a positive maximum.
    EXPECT_EQ(thumb->GetOnButton()->GetDragData()->m_nMinY, -196);
    // The length is 200 * 50 / 200 = 50 and the range 150. Position 75 of the 150 scrollable gives
    // 75, stored negated.
    thumb->SetScrollInfoY(50, 200, 75);
    EXPECT_EQ(thumb->GetHeight(), 50);
    EXPECT_EQ(thumb->GetOnButton()->GetDragData()->m_nMinY, -150);
    EXPECT_EQ(OffsetOf(*thumb).y, -75);
    // The picture's top row is at 400 - 75 = 325, and its 50 pixels are two ends and 46 tiles.
    Draw();
    // Upward from y 0: the last end, the tiles, the first end.
    ExpectShown(Compose(false, Pieces(vLast, vTile, 46, vFirst)), 300, 325);

    // Drops the messages from construction and sizing, so that the count below covers the hiding
    // alone.
    collection.Take();
    // A view as large as the total leaves nothing to scroll: the picture shrinks to nothing and
    // 0xC012 goes out with 0. The same message with 1 reports the return.
    thumb->SetScrollInfoY(10, 10, 0);
    EXPECT_EQ(thumb->GetHeight(), 0);
    EXPECT_EQ(thumb->GetWidth(), 0);
    auto received = collection.Take();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 0xC012u);
    EXPECT_EQ(received[0].data, 0);
    EXPECT_EQ(received[0].sender, thumb->GetID());
    thumb->SetScrollInfoY(10, 10, 0);
    EXPECT_TRUE(collection.Take().empty()) << "no second report while hidden";

    // The length of 50 comes from the track of 200 set before the thumb was hidden; no new
    // SetHeight is needed.
    thumb->SetScrollInfoY(50, 200, 0);
    EXPECT_EQ(thumb->GetHeight(), 50) << "the track was kept while hidden";
    received = collection.Take();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 0xC012u);
    EXPECT_EQ(received[0].data, 1);
}

TEST_F(ScrollerWidget, AMillionLinesOfTwentyPixelsPlaceTheThumbWithoutOverflow) {
    auto thumb = Vertical(0);
    thumb->SetHeight(400);
    // The product of range and position reaches 396 * 19,999,600, about 7.9 billion, which does
    // not fit in 32 bits, while the total of 20,000,000 itself does.
    constexpr int kTotal = 1000000 * 20;
    constexpr int kView = 400;
    struct Case {
        int position;
        int offset;
    };
    // The thumb is its two ends (4 pixels): a range of 396.
    for (const Case c : {Case{0, 0}, Case{(kTotal - kView) / 2, 198}, Case{kTotal - kView - 20, 395},
                         Case{kTotal - kView, 396}, Case{kTotal, 396}}) {
        // The visible share is 400 * 400 / 20,000,000, far below one pixel, so the length stays at
        // the two ends. One line before the end the offset is 395.9996, cut to 395: the thumb
        // touches its end only when the content does. A position past the end is clamped to 396.
        thumb->SetScrollInfoY(kView, kTotal, c.position);
        EXPECT_EQ(thumb->GetHeight(), 4);
        EXPECT_EQ(OffsetOf(*thumb).y, -c.offset) << "position " << c.position;
    }
}

TEST_F(ScrollerWidget, FirstPositionEventIsReportedAtZeroThenOnlyChangesToBothReceivers) {
    CollectionSide collection(&manager);
    CollectionSide second(&manager);
    auto across = Horizontal(collection.GetID(), second.GetID());
    across->SetWidth(100);
    // Clears what construction and sizing sent, so the next check sees position reports alone.
    collection.Take();
    Draw();
    Dispatch();
    EXPECT_TRUE(collection.Take().empty()) << "drawn where it was made: no move";
    // A layout places the thumb: it moved, its offset is still (0, 0).
    across->SetPos(120, 50);
    // Position reports need both steps: the draw notices the move and posts the report, and the
    // dispatch delivers it.
    Draw();
    Dispatch();
    for (CollectionSide* receiver : {&collection, &second}) {
        const auto received = receiver->Take();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].message, 0x3010u);
        // The report packs the offset first and the range second; the range is the track of 100
        // less the two ends.
        EXPECT_EQ(received[0].data, COEvent::PackXY(0, 96));
    }
    Draw();
    Dispatch();
    EXPECT_TRUE(collection.Take().empty()) << "unchanged";

    // A drag moves the matrix; the next turn reports it.
    across->GetOnButton()->GetDragData()->m_pMatrix->Reinit(30, 0, TransformMatrix::kDragChanged);
    Draw();
    Dispatch();
    auto received = collection.Take();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].data, COEvent::PackXY(30, 96));
    // This also empties the second receiver, which got the same report as the first.
    EXPECT_EQ(second.Take().size(), 1u);

    // An offset set by message is no news.
    collection.SendEvent(across->GetID(), 0x301C, 60);
    EXPECT_EQ(OffsetOf(*across).x, 60);
    Draw();
    Dispatch();
    EXPECT_TRUE(collection.Take().empty());

    // Vertical reports negate the offset and the range.
    across.reset();
    // The track of 100 gives a range of 96 again. An offset of -30 is reported as 30, so the
    // collection sees positive numbers on both axes.
    auto up = Vertical(collection.GetID());
    up->SetHeight(100);
    Draw();
    Dispatch();
    collection.Take();
    up->GetOnButton()->GetDragData()->m_pMatrix->Reinit(0, -30, TransformMatrix::kDragChanged);
    Draw();
    Dispatch();
    received = collection.Take();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 0x3011u);
    EXPECT_EQ(received[0].data, COEvent::PackXY(30, 96));
    // The negation works in the other direction too: 45 in the message becomes an offset of -45.
    collection.SendEvent(up->GetID(), 0x301D, 45);
    EXPECT_EQ(OffsetOf(*up).y, -45);
}

TEST_F(ScrollerWidget, RetargetingDetachesFromTheOldCollectionAndAttachesToTheNew) {
    struct Case {
        bool horizontal;
        UINT attach, detach;
    };
    // The horizontal and vertical thumbs use separate message pairs, so the whole sequence runs
    // once for each.
    for (const Case c : {Case{true, 0x3012, 0x3014}, Case{false, 0x3013, 0x3015}}) {
        CollectionSide a(&manager);
        CollectionSide b(&manager);
        auto thumb = c.horizontal ? Horizontal(a.GetID()) : Vertical(a.GetID());
        auto received = a.Take();
        // Construction may send more than the attach message, so only the first entry is checked.
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received[0].message, c.attach);
        EXPECT_EQ(received[0].sender, thumb->GetID());

        // SetNotifyID returns the previous ID. The old collection gets exactly one detach and the
        // new one exactly one attach.
        EXPECT_EQ(thumb->SetNotifyID(b.GetID()), a.GetID());
        EXPECT_EQ(a.Messages(), std::vector<UINT>{c.detach});
        EXPECT_EQ(b.Messages(), std::vector<UINT>{c.attach});
        // Empties b, so that the check after the thumb is gone sees the detach alone.
        b.Take();
        thumb.reset();
        EXPECT_EQ(b.Messages(), std::vector<UINT>{c.detach}) << "the thumb detaches as it goes";
    }
}

TEST_F(ScrollerWidget, RailRequestsPageTowardThePointThroughBothReceivers) {
    CollectionSide collection(&manager);
    CollectionSide second(&manager);
    CollectionSide rail(&manager);
    auto up = Vertical(collection.GetID(), second.GetID());
    up->SetHeight(200);
    collection.SendInfo();  // 100 of 1000 at 0: a 20-pixel thumb at the top
    ASSERT_EQ(up->GetHeight(), 20);
    collection.Take();
    // The block lives on the lambda's stack and travels as a pointer, so it is valid only while
    // SendEvent runs.
    const auto request = [&](bool horizontal, int x, int y) {
        CommonObjectScroller::PageRequest block{static_cast<uint8_t>(horizontal), x, y};
        return rail.SendEvent(up->GetID(), 0x3104, &block, 0);
    };

    // The collection pages by a view less a line (90 of 900 scrollable
    // pixels) and sends the thumb its new place: 18 of its 180.
    struct Case {
        int y;
        bool pages;
        short direction;
    };
    // The cases depend on their order, since each starts where the last left the thumb. It begins
    // at [400, 420). Point 300 moves it to [382, 402), which covers 390 but not 410; 410 brings it
    // back to [400, 420) and is then covered. Point 421 lies beyond the thumb, but the offset is
    // already 0, so the message goes out with direction 0.
    for (const Case c :
         {Case{300, true, -1}, Case{390, false, 0}, Case{410, true, 1}, Case{410, false, 0}, Case{421, true, 0}}) {
        EXPECT_EQ(request(false, 300, c.y), up->GetID()) << "handled";
        for (CollectionSide* receiver : {&collection, &second}) {
            const auto received = receiver->Take();
            if (!c.pages) {
                EXPECT_TRUE(received.empty()) << "y " << c.y << ": the thumb covers it";
                continue;
            }
            ASSERT_EQ(received.size(), 2u) << "y " << c.y;
            EXPECT_EQ(received[0].message, 0x3105u);
            EXPECT_EQ(received[0].data, COEvent::PackXY(c.direction, -1)) << "y " << c.y;
            EXPECT_EQ(received[1].message, 0x301Fu);
            EXPECT_EQ(received[1].pointee, 0);
        }
        if (c.y == 300) {
            EXPECT_EQ(OffsetOf(*up).y, -18);
        }
    }

    auto across = Horizontal(collection.GetID());
    across->SetWidth(100);
    across->SetScrollInfoX(20, 100, 0);
    collection.Take();
    EXPECT_EQ(rail.SendEvent(across->GetID(), 0x3104, nullptr, 0), across->GetID()) << "no block: nothing";
    // The thumb covers x 100 to 119, so 150 lies to its right. Unlike the vertical thumb, which
    // sends a direction, the horizontal one reports a new offset: 20, equal to its own length,
    // with the range of 80.
    CommonObjectScroller::PageRequest right{1, 150, 52};
    rail.SendEvent(across->GetID(), 0x3104, &right, 0);
    const auto received = collection.Take();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, 0x3010u);
    EXPECT_EQ(received[0].data, COEvent::PackXY(20, 80));
    EXPECT_EQ(received[1].message, 0x301Eu);
    EXPECT_EQ(received[1].pointee, 0);
}

TEST_F(ScrollerWidget, WithoutItsPageButtonTheThumbIsEmptyAndTakesItsMessagesWithoutEffect) {
    CollectionSide collection(&manager);
    // Two ways to be without a button: a name the page never declared, and the short constructor
    // that is given no name.
    CommonObjectScroller missing(&manager, true, false, WyString("nothere"), collection.GetID(), "hFirst", "hTile",
                                 "hLast", 0);
    CommonObjectScroller unbound(&manager, false, true);
    for (CommonObjectScroller* thumb : {&missing, &unbound}) {
        EXPECT_TRUE(thumb->IsObjectType(CommonObjectBase::kEmpty));
        EXPECT_TRUE(thumb->IsObjectType(CommonObjectBase::kScroller));
        thumb->SetWidth(100);
        thumb->SetHeight(100);
        thumb->SetScrollInfoX(20, 100, 50);
        thumb->SetScrollInfoY(20, 100, 50);
        CommonObjectScroller::ScrollInfo info{20, 100, 50};
        CommonObjectScroller::PageRequest block{1, 0, 0};
        // An empty thumb still answers with its own ID, so the sender sees the message as handled,
        // even with a null block.
        for (const auto& [message, data] : std::vector<std::pair<UINT, void*>>{
                 {0x3016u, &info}, {0x3016u, nullptr}, {0x301Cu, nullptr}, {0x3104u, &block}}) {
            EXPECT_EQ(collection.SendEvent(thumb->GetID(), message, data, 0), thumb->GetID()) << message;
        }
        EXPECT_EQ(thumb->GetPos().x, 0);
    }
    // The collection's ID was passed to the constructor but not kept, which is why no attach or
    // detach is sent.
    EXPECT_EQ(missing.GetNotifyID(), 0);
    EXPECT_TRUE(collection.Take().empty()) << "an empty thumb attaches nowhere";
    // The counterpart: with its button declared, the same class is a button and not empty, even
    // without a collection.
    auto thumb = Horizontal(0);
    EXPECT_FALSE(thumb->IsObjectType(CommonObjectBase::kEmpty));
    EXPECT_TRUE(thumb->IsObjectType(CommonObjectBase::kButton));
}

// A parent that records which children told it they arranged themselves.
class ArrangedParent : public widgettest::TestWidget {
public:
    using TestWidget::TestWidget;
    bool OnChildArranged(LONG child) override {
        arranged.push_back(child);
        return true;
    }
    std::vector<LONG> arranged;
};

TEST_F(ScrollerWidget, ANewLengthAsksTheParentToArrangeUnlessUnconventionalAndReportsGoUpWithoutNotifyID) {
    ArrangedParent parent(&manager);
    auto thumb = Vertical(0);
    thumb->SetParent(&parent);
    thumb->SetHeight(200);
    // The length changes from 4 to 50, which asks the parent to arrange once. Setting the track
    // before it did not ask.
    thumb->SetScrollInfoY(50, 200, 0);
    EXPECT_EQ(parent.arranged, std::vector<LONG>{thumb->GetID()});
    EXPECT_EQ(parent.Messages(), std::vector<UINT>{}) << "the thumb was already visible";
    // Hiding reports 0xC012 to the parent, as there is no notify ID, but does not ask it to
    // arrange.
    thumb->SetScrollInfoY(200, 200, 0);
    ASSERT_EQ(parent.Messages(), std::vector<UINT>{0xC012u});
    EXPECT_EQ(parent.events[0].data, 0);
    thumb->UnconventionalMode();
    // The mode suppresses the arranging request alone: the count stays at 1, while the return to
    // view is still reported.
    thumb->SetScrollInfoY(50, 200, 0);
    EXPECT_EQ(parent.arranged.size(), 1u);
    EXPECT_EQ(parent.Messages(), (std::vector<UINT>{0xC012u, 0xC012u}));
}

TEST_F(ScrollerWidget, InAGroupTheThumbShowsAtTheGroupsPlaceAndFollowsItsOffsetAtOnce) {
    auto* group = new TransformMatrix(10, 20);
    page.AddTransformMatrix(group);
    auto thumb = Horizontal(0);
    thumb->SetWidth(100);
    thumb->SetTransformMatrix(group);
    // The rest position becomes the button's plus the group's, 100 + 10 and 50 + 20. The scroll
    // offset of 40 comes on top when drawing: 110 + 40 = 150.
    thumb->SetScrollInfoX(20, 100, 40);
    EXPECT_EQ(thumb->GetPos().x, 110);
    EXPECT_EQ(thumb->GetPos().y, 70);
    Draw();
    ExpectShown(Compose(true, Pieces(hFirst, hTile, 16, hLast)), 150, 70);
    // SetPos takes the place on the page with the group's offset already in it, so GetPos returns
    // the same 200, 100 and the picture starts at 200 + 40.
    thumb->SetPos(200, 100);
    EXPECT_EQ(thumb->GetPos().x, 200);
    EXPECT_EQ(thumb->GetPos().y, 100);
    Draw();
    ExpectShown(Compose(true, Pieces(hFirst, hTile, 16, hLast)), 240, 100);
}

// The tiles here are 3 pixels long, so many lengths cannot be met exactly and the rounding of the
// focus thumb and the plain thumb can be told apart.
class FocusScrollerWidget : public scrollbartest::ScrollBarPage {
protected:
    FocusScrollerWidget() {
        // The order gives the triples their indices: 0 inactive, 1 active, 2 focus. Expected and
        // the state array in the test below rely on it.
        for (const char* state : {"i", "a", "f"}) {
            const std::string s(state);
            triples.push_back({AddPiece((s + "First").c_str(), 2, 5), AddPiece((s + "Tile").c_str(), 3, 5),
                               AddPiece((s + "Last").c_str(), 2, 5)});
        }
        DeclareButton("thumb", 100, 50);
    }
    // The name of the active tile can be replaced, so that a test can make the second of the three
    // pictures fail.
    std::unique_ptr<CommonObjectFocusScroller> Make(const char* activeTile = "aTile") {
        return std::make_unique<CommonObjectFocusScroller>(&manager, true, false, WyString("thumb"), 0, "iFirst",
                                                           "iTile", "iLast", "aFirst", activeTile, "aLast", "fFirst",
                                                           "fTile", "fLast", 0);
    }
    // The image of a triple with `tiles` tiles.
    scrollbartest::Image Expected(int state, int tiles) {
        std::vector<const PDibPicture*> pieces{triples[state][0]};
        pieces.insert(pieces.end(), static_cast<size_t>(tiles), triples[state][1]);
        pieces.push_back(triples[state][2]);
        return Compose(true, pieces);
    }
    static scrollbartest::Image ImageOf(Picture* picture) {
        const PDibPicture* dib = picture->GetPDibPicture();
        // Rows come first, so a pixel is image[y][x].
        scrollbartest::Image image(static_cast<size_t>(dib->GetYSize()),
                                   std::vector<scrollbartest::Bgr>(static_cast<size_t>(dib->GetXSize())));
        for (int y = 0; y < dib->GetYSize(); ++y) {
            for (int x = 0; x < dib->GetXSize(); ++x) image[y][x] = scrollbartest::PixelOf(*dib, x, y);
        }
        return image;
    }

    std::vector<std::array<PDibPicture*, 3>> triples;
};

TEST_F(FocusScrollerWidget, BuildsItsThreeStatePicturesInWholeTilesNoLongerThanAsked) {
    auto thumb = Make();
    OnButton* button = thumb->GetOnButton();
    ASSERT_NE(button, nullptr);
    const OnButton::State states[3] = {OnButton::Inactive, OnButton::Active, OnButton::Focus};
    // The ends take 4 of the 20, and 16 holds 5 whole tiles: 4 + 15 = 19. A sixth tile would make
    // 22.
    EXPECT_EQ(thumb->SetScrollerWidth(20), 19) << "5 tiles of 3: the plain thumb would take 6";
    // One call builds the pictures of the three states, whichever is showing, so a later change of
    // state needs no rebuild.
    for (int state = 0; state < 3; ++state) {
        Picture* picture = button->GetPicture(OnButton::Normal, states[state]);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(ImageOf(picture), Expected(state, 5)) << "state picture " << state;
    }
    Draw();
    ExpectShown(Expected(0, 5), 100, 50);
    button->SetState(OnButton::Focus);
    Draw();
    ExpectShown(Expected(2, 5), 100, 50);

    EXPECT_EQ(thumb->SetScrollerWidth(3), 4) << "the ends alone";
    // A negative length empties the pictures, while a small positive one such as 3 still leaves
    // both ends.
    EXPECT_EQ(thumb->SetScrollerWidth(-1), 0);
    for (OnButton::State state : states) EXPECT_EQ(button->GetPicture(OnButton::Normal, state)->GetXSize(), 0);

    // The plain thumb over the same pieces is at least as long as asked.
    DeclareButton("plain", 100, 150);
    CommonObjectScroller plain(&manager, true, false, WyString("plain"), 0, "iFirst", "iTile", "iLast", 0);
    EXPECT_EQ(plain.SetScrollerWidth(20), 22);
}

TEST_F(FocusScrollerWidget, AMissingPieceStopsTheRebuildAtItsPicture) {
    auto thumb = Make("noSuchTile");
    OnButton* button = thumb->GetOnButton();
    // The pictures are built in the order inactive, active, focus. The first is complete with 5
    // tiles; the missing active tile ends the work there, so the focus picture stays at width 0
    // although its own pieces exist.
    EXPECT_EQ(thumb->SetScrollerWidth(20), 0) << "the current width";
    EXPECT_EQ(ImageOf(button->GetPicture(OnButton::Normal, OnButton::Inactive)), Expected(0, 5));
    EXPECT_EQ(button->GetPicture(OnButton::Normal, OnButton::Focus)->GetXSize(), 0);
}

}  // namespace
