/*
 * Exercises the geometry, versioning, hit testing and naming of Picture without drawing a pixel.
 * The public Blit and BlitInv calls clip against the target, a rectangle or a dirty list and pass
 * what is left to the virtual Blit_ and BlitInv_, which RecordingPicture overrides to log each
 * block. Tests compare that log with blocks worked out by hand. Rows count upwards, so bottom is
 * the smaller value, and the edges of drawn rectangles are inclusive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "VodororDLL/pictures/base/Picture.h"

namespace {

using doubles::MemoryBitmap;

// One block as the front end hands it on. For a mirrored block dstX is the rightmost destination
// column and srcX the source column shown there; width then runs to the left on the target.
struct BlockCall {
    bool mirrored;
    int32_t dstX, dstY, srcX, srcY, width, height;
    bool operator==(const BlockCall&) const = default;
};

// Lets a failed comparison of call lists print readable blocks instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const BlockCall& c) {
    return out << (c.mirrored ? "BlitInv_" : "Blit_") << "(dst " << c.dstX << "," << c.dstY << " src " << c.srcX
               << "," << c.srcY << " size " << c.width << "x" << c.height << ")";
}

// A picture that records the blocks the clipping front ends hand on.
class RecordingPicture : public Picture {
public:
    // Writes size and flags straight into the base members. There is no pixel data behind them,
    // which is enough because the overridden block functions never touch any.
    RecordingPicture(int32_t width, int32_t height, uint32_t flags = 0) {
        m_nXSize = width;
        m_nYSize = height;
        m_nFlags = flags;
    }
    void Clear() override {}
    int IsLoaded() const override { return loaded ? 1 : 0; }

    bool loaded = true;
    std::vector<BlockCall> calls;

protected:
    void Blit_(BitmapPicture*, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h, void*) override {
        calls.push_back({false, dx, dy, sx, sy, w, h});
    }
    void BlitInv_(BitmapPicture*, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                  void*) override {
        calls.push_back({true, dx, dy, sx, sy, w, h});
    }
};

// A dirty list that returns its rectangles to their pool.
struct DirtyList {
    CRectWithZOrderList list;
    // GetNext moves pos on before the element is given back. The list frees its own nodes
    // afterwards and does not need the elements for that.
    ~DirtyList() {
        for (POSITION pos = list.GetHeadPosition(); pos;) CRectWithZOrder::Kill(list.GetNext(pos));
    }
    // Appends without merging or cutting, so a test decides exactly which elements the list holds.
    // The order is left, bottom, right, top, unlike CRect2, which takes top before right.
    void Add(int32_t l, int32_t b, int32_t r, int32_t t, int16_t z) { list.AddTail(new CRectWithZOrder(l, b, r, t, z)); }
    std::vector<std::vector<int32_t>> Elements() const {
        std::vector<std::vector<int32_t>> out;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            const CRectWithZOrder* r = list.GetNext(pos);
            out.push_back({r->left, r->bottom, r->right, r->top, r->zOrder});
        }
        return out;
    }
};

class PictureTest : public ::testing::Test {
protected:
    // Valid columns are 0..99 and rows 0..49; the expected blocks below depend on these limits.
    std::unique_ptr<MemoryBitmap> target = std::make_unique<MemoryBitmap>(100, 50, Picture::kTrueColour);
};

TEST_F(PictureTest, BlitClipsToTheTargetAndPlacesByHotspot) {
    struct Case {
        const char* name;
        int32_t x, y;
        std::vector<BlockCall> expected;
    };
    // The hotspot (2, 3) is subtracted first. At (-3, 1) the picture starts at (-5, -2), so five
    // source columns and two rows are skipped and 5 x 6 remain at the origin. At (95, 49) it
    // starts at (93, 46), leaving columns 93..99 and rows 46..49. At x = -8 it covers columns
    // -10..-1 and misses the target by one column.
    const Case cases[] = {
        {"inside", 20, 10, {{false, 18, 7, 0, 0, 10, 8}}},
        {"left of and below the target", -3, 1, {{false, 0, 0, 5, 2, 5, 6}}},
        {"beyond the top right corner", 95, 49, {{false, 93, 46, 0, 0, 7, 4}}},
        {"wholly outside", 200, 10, {}},
        {"just left of the target", -8, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = std::make_unique<RecordingPicture>(10, 8);
        picture->SetHotspot(2, 3);
        picture->Blit(target.get(), c.x, c.y, nullptr);
        EXPECT_EQ(picture->calls, c.expected);
    }
}

TEST_F(PictureTest, BlitWithoutTargetIsNotLimitedBySize) {
    auto picture = std::make_unique<RecordingPicture>(10, 8);
    picture->Blit(nullptr, 500, -2, nullptr);
    // Without a target there is no upper limit, but negative positions are still cut: starting at
    // row -2 costs two source rows and leaves six.
    EXPECT_EQ(picture->calls, (std::vector<BlockCall>{{false, 500, 0, 0, 2, 10, 6}}));
}

TEST_F(PictureTest, AnAbsentPictureOrATargetThatIsNotAllocatedDrawsNothing) {
    auto picture = std::make_unique<RecordingPicture>(10, 8);
    picture->loaded = false;
    picture->Blit(target.get(), 0, 0, nullptr);
    picture->BlitInv(target.get(), 0, 0, nullptr);
    EXPECT_TRUE(picture->calls.empty());

    // The size is a valid 10 x 10, so the answer of IsAllocated is what has to stop the drawing.
    // The picture is marked as loaded again below to rule out the other cause.
    struct Unallocated : MemoryBitmap {
        Unallocated() : MemoryBitmap(10, 10, 0) {}
        bool IsAllocated() const override { return false; }
    };
    auto unallocated = std::make_unique<Unallocated>();
    picture->loaded = true;
    picture->Blit(unallocated.get(), 0, 0, nullptr);
    EXPECT_TRUE(picture->calls.empty());
}

TEST_F(PictureTest, BlitInvNamesTheRightmostColumnAndTheColumnMirroredThere) {
    auto picture = std::make_unique<RecordingPicture>(10, 4);
    picture->BlitInv(target.get(), 0, 0, nullptr);
    picture->BlitInv(target.get(), -3, 0, nullptr);
    picture->BlitInv(target.get(), 95, 0, nullptr);  // right part clipped: columns 95..99
    // A picture of width 10 at x = 95 covers 95..104 with source column 0 at 104. The last visible
    // column, 99, therefore shows source column 104 - 99 = 5. At -3 the right edge, 6, is visible,
    // so the source starts at 0 and the lost columns are at the far end.
    EXPECT_EQ(picture->calls, (std::vector<BlockCall>{{true, 9, 0, 0, 0, 10, 4},
                                                      {true, 6, 0, 0, 0, 7, 4},
                                                      {true, 99, 0, 5, 0, 5, 4}}));
}

TEST_F(PictureTest, BlitIntoOneRectangleIgnoresItsZOrder) {
    auto picture = std::make_unique<RecordingPicture>(10, 8);
    const CRectWithZOrder rect(5, 2, 30, 4, -100);
    picture->Blit(target.get(), 0, 0, nullptr, rect);
    picture->BlitInv(target.get(), 0, 0, nullptr, rect);
    picture->Blit(target.get(), 20, 0, nullptr, CRectWithZOrder(0, 0, 9, 9, 0));
    // Columns 5..9 and rows 2..4 are common to picture and rectangle. Mirrored, column 9 shows
    // source column 0. The third call covers columns 20..29, which do not meet 0..9, and so adds
    // no block.
    EXPECT_EQ(picture->calls,
              (std::vector<BlockCall>{{false, 5, 2, 5, 2, 5, 3}, {true, 9, 2, 0, 2, 5, 3}}));
}

TEST_F(PictureTest, DirtyRectanglesAreDrawnByPicturesOfTheirZOrderOrAbove) {
    DirtyList dirty;
    dirty.Add(0, 0, 3, 3, 5);
    dirty.Add(10, 0, 12, 1, 7);
    for (short z : {4, 5, 7}) {
        SCOPED_TRACE(z);
        auto picture = std::make_unique<RecordingPicture>(20, 8);
        picture->Blit(target.get(), 0, 0, nullptr, z, dirty.list, nullptr);
        std::vector<BlockCall> expected;
        // An element is drawn when the picture's z-order is at least its own: 4 draws neither, 5
        // the first, 7 both. Inclusive edges make columns 0..3 four wide.
        if (z >= 5) expected.push_back({false, 0, 0, 0, 0, 4, 4});
        if (z >= 7) expected.push_back({false, 10, 0, 10, 0, 3, 2});
        EXPECT_EQ(picture->calls, expected);
    }
}

TEST_F(PictureTest, DirtyListDrawingIsLimitedByTheClipAndTheTarget) {
    DirtyList dirty;
    dirty.Add(-5, 0, 200, 60, 0);
    auto picture = std::make_unique<RecordingPicture>(20, 8);
    const CRect2 clip(2, 6, 12, 1);  // left, top, right, bottom
    picture->Blit(target.get(), -4, 0, nullptr, 0, dirty.list, &clip);
    picture->BlitInv(target.get(), -4, 0, nullptr, 0, dirty.list, &clip);
    picture->Blit(target.get(), 95, 45, nullptr, 0, dirty.list, nullptr);
    // With a dirty list a missing target draws nothing, in contrast to the plain Blit above.
    picture->Blit(nullptr, 0, 0, nullptr, 0, dirty.list, nullptr);
    // At x = -4 the picture covers columns -4..15 and rows 0..7; the clip leaves 2..12 and 1..6,
    // hence 11 x 6. The source column is 2 + 4 = 6, or mirrored 15 - 12 = 3.
    EXPECT_EQ(picture->calls, (std::vector<BlockCall>{{false, 2, 1, 6, 1, 11, 6},
                                                      {true, 12, 1, 3, 1, 11, 6},
                                                      {false, 95, 45, 0, 0, 5, 5}}));
}

TEST_F(PictureTest, SetRectsReportsTheVisibleBoxByKind) {
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<std::vector<int32_t>> dirty;
    };
    const Case cases[] = {
        {"opaque picture: its own z-order", Picture::kNoAlpha, {{3, 5, 8, 9, 12}}},
        {"picture with alpha: the lowest z-order", 0, {{3, 5, 8, 9, -32768}}},
        {"mask-only picture: nothing", Picture::kMaskOnly, {}},
    };
    const CRect2 clip(3, 9, 50, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = std::make_unique<RecordingPicture>(10, 8, c.flags);
        picture->SetHotspot(2, 1);
        DirtyList dirty;
        CRect2 area;
        // Position (1, 6) less hotspot (2, 1) gives columns -1..8 and rows 5..12, which the clip
        // cuts to 3..8 and 5..9. The area is reported for all three kinds, even where no dirty
        // element is added.
        picture->SetRects(dirty.list, nullptr, area, CPoint32(1, 6), 12, clip, Picture::eChangedAll);
        EXPECT_EQ(dirty.Elements(), c.dirty);
        EXPECT_EQ(area, CRect(3, 9, 8, 5));
    }

    auto hidden = std::make_unique<RecordingPicture>(10, 8, Picture::kNoAlpha);
    DirtyList dirty;
    CRect2 area(1, 1, 1, 1);
    hidden->SetRects(dirty.list, nullptr, area, CPoint32(-20, 0), 1, clip, Picture::eChangedAll);
    EXPECT_TRUE(dirty.Elements().empty());
    // A picture outside the clip overwrites the old area with an empty one: with inclusive edges,
    // right -1 below left 0 and top -1 below bottom 0 cover no cell.
    EXPECT_EQ(area, CRect(0, -1, -1, 0));
}

TEST_F(PictureTest, ChangedAnswersOnceForAnyNumberOfChanges) {
    auto picture = std::make_unique<RecordingPicture>(1, 1);
    int32_t seen = picture->GetCurrentVersion();
    DWORD nextChange = 0xFFFFFFFF;
    EXPECT_EQ(picture->Changed(seen, nextChange), Picture::eUnchanged);
    picture->SetChanged();
    picture->SetChanged();
    // Changed brings seen up to the current version, so two changes collapse into one answer and
    // the next call reports none.
    EXPECT_EQ(picture->Changed(seen, nextChange), Picture::eChangedAll);
    EXPECT_EQ(seen, picture->GetCurrentVersion());
    EXPECT_EQ(picture->Changed(seen, nextChange), Picture::eUnchanged);
    EXPECT_EQ(nextChange, 0xFFFFFFFFu);
}

TEST_F(PictureTest, PointWithinRectHonoursHotspotAndLimit) {
    auto picture = std::make_unique<RecordingPicture>(10, 8);
    picture->SetHotspot(2, 3);
    const CRect2 negative(-5, 100, 100, -5);  // left, top, right, bottom
    const CRect2 inner(4, 6, 7, 2);
    struct Case {
        int32_t x, y;
        const CRect2* limit;
        int expected;
    };
    // The picture covers x -2..7 and y -3..4 around its hotspot. The limit is in picture
    // coordinates, with the hotspot added: (4, 2) becomes (6, 5) and lies in inner. Its right and
    // top edges are exclusive: (5, 2) becomes (7, 5) and is refused at right = 7, (4, 3) becomes
    // (6, 6) and is refused at top = 6. A limit larger than the picture does not widen it.
    const Case cases[] = {
        {-2, -3, nullptr, 1}, {7, 4, nullptr, 1},  {8, 4, nullptr, 0},    {-3, 0, nullptr, 0},
        {0, 5, nullptr, 0},   {-3, 0, &negative, 0}, {7, 4, &negative, 1}, {1, 0, &inner, 0},
        {2, -1, &inner, 1},   {4, 2, &inner, 1},   {5, 2, &inner, 0},     {4, 3, &inner, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture->IsPointWithinRect(c.x, c.y, c.limit), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(picture->IsPointWithinPixels(c.x, c.y, 1, c.limit), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(PictureTest, GeometryAccessorsAndCalculationFlags) {
    auto picture = std::make_unique<RecordingPicture>(10, 8, 0x0008 | 0x0040 | 0x0010);
    EXPECT_EQ(picture->IsHotspotCalculated(), 1);
    EXPECT_EQ(picture->IsOrigSizeCalculated(), 1);
    picture->SetOrigHotspot(4, 5);
    EXPECT_EQ(picture->IsHotspotCalculated(), 1);
    picture->SetHotspot(1, 2);
    picture->SetOrigSize(30, 40);
    EXPECT_EQ(picture->IsHotspotCalculated(), 0);
    EXPECT_EQ(picture->IsOrigSizeCalculated(), 0);
    // SetHotspot and SetOrigSize cleared 0x0008 and 0x0040 between them and must leave the
    // unrelated bit alone. SetOrigHotspot cleared neither.
    EXPECT_EQ(picture->GetFlags(), 0x0010u);
    EXPECT_EQ((std::vector<int32_t>{picture->GetHotX(), picture->GetHotY(), picture->GetOrigXSize(),
                                    picture->GetOrigYSize(), picture->GetOrigHotX(), picture->GetOrigHotY()}),
              (std::vector<int32_t>{1, 2, 30, 40, 4, 5}));
    EXPECT_EQ(picture->GetPDibPicture(), nullptr);
    EXPECT_FALSE(picture->ParametricResize(5, 5));
    EXPECT_FALSE(picture->IsAllocated());
}

TEST_F(PictureTest, NameIsAnOwnedCopy) {
    auto picture = std::make_unique<RecordingPicture>(1, 1);
    EXPECT_STREQ(picture->GetName(), "");
    std::string text = "Tür";
    picture->SetName(text.c_str());
    // Changing the caller's buffer shows whether the picture kept the pointer or its own text.
    text[0] = 'X';
    EXPECT_STREQ(picture->GetName(), "Tür");
    picture->SetName("Fenster");
    EXPECT_EQ(std::string(picture->GetNameAsString()), "Fenster");
    picture->SetName(nullptr);
    EXPECT_STREQ(picture->GetName(), "");
}

TEST_F(PictureTest, KillOfNullDoesNothing) {
    Picture::Kill(nullptr);
    Picture::Kill(new RecordingPicture(1, 1));
}

}  // namespace
