/*
 * Draws the simple picture classes into small in-memory bitmaps and compares the exact colour and
 * mask bytes that come out. Colours lie as blue, green, red; mask 0 is opaque, 255 fully
 * transparent, and a fresh target with masks starts at 255, so a changed mask shows where a
 * picture drew. The scaled, tiled and merged pictures are built on other pictures, so their tests
 * also cover ownership of the source, rebuilding after a source changes, and version numbers that
 * grow when something differs. A recording tile replaces pixels where the clipped coordinates
 * themselves are the result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "tests/VodororDLL/support/PictureFlags.h"

namespace {

using doubles::MemoryBitmap;
using ByteBuffer = std::vector<unsigned char>;

using testing_pictures::k16M;
using testing_pictures::k16MOpaque;

// The colour bytes of one target pixel.
ByteBuffer Pixel(const MemoryBitmap& target, int32_t row, int32_t column) {
    const ByteBuffer bytes = target.ColourRow(row);
    // Three bytes per pixel, so this suits true-colour targets only; a palette target holds one
    // byte per pixel. Column 2 gives bytes 6 to 8.
    return ByteBuffer(bytes.begin() + 3 * column, bytes.begin() + 3 * column + 3);
}

// ---- ScaledPicture ---------------------------------------------------------

TEST(ScaledPictureTest, MapsSpreadTheSourceEvenly) {
    // The expected values equal (2 i + 1) * source / (2 * target), rounded down, which samples at
    // the middle of a target pixel. For 10 to 4 that is 10/8, 30/8, 50/8 and 70/8, giving 1, 3, 6,
    // 8.
    EXPECT_EQ(ScaledPicture::BuildMap(10, 4), (std::vector<int32_t>{1, 3, 6, 8}));
    EXPECT_EQ(ScaledPicture::BuildMap(4, 8), (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 3, 3}));
    // A size of zero on either side gives an empty map instead of a division by zero.
    EXPECT_TRUE(ScaledPicture::BuildMap(0, 4).empty());
    EXPECT_TRUE(ScaledPicture::BuildMap(4, 0).empty());
    // An index outside the source would make drawing read beyond its rows, so the range is checked
    // for all size pairs up to 40, enlarging as well as shrinking.
    for (int32_t source = 1; source <= 40; ++source) {
        for (int32_t target = 1; target <= 40; ++target) {
            for (int32_t index : ScaledPicture::BuildMap(source, target)) {
                ASSERT_GE(index, 0) << source << " -> " << target;
                ASSERT_LT(index, source) << source << " -> " << target;
            }
        }
    }
}

// A 10 x 10 opaque source whose pixel (x, y) is blue x, green y, red 7.
MemoryBitmap* GridSource(uint32_t flags = k16MOpaque) {
    // The caller takes over the raw pointer: either a ScaledPicture built with true as its last
    // argument or a unique_ptr in the test.
    auto* source = new MemoryBitmap(10, 10, flags);
    for (int32_t y = 0; y < 10; ++y) {
        ByteBuffer row;
        for (int32_t x = 0; x < 10; ++x) row.insert(row.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7});
        source->SetColourRow(y, row);
        // A bitmap with masks starts fully transparent, so the mask rows are set to 0 to make the
        // grid opaque. Bitmaps without mask rows skip this.
        if (source->MaskRows()) source->SetMaskRow(y, ByteBuffer(10, 0));
    }
    return source;
}

TEST(ScaledPictureTest, EachTargetPixelShowsTheMappedSourcePixel) {
    // With true the scaled picture owns the grid and the test must not delete it.
    ScaledPicture scaled(GridSource(), 4, 4, true);
    // The target is two pixels larger than the picture, which is drawn at (1, 1). That leaves a
    // border of one pixel that must stay at mask 255.
    MemoryBitmap target(6, 6, k16M);
    scaled.Blit(&target, 1, 1, nullptr);
    const int32_t map[] = {1, 3, 6, 8};
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(Pixel(target, 1 + y, 1 + x), (ByteBuffer{static_cast<unsigned char>(map[x]),
                                                           static_cast<unsigned char>(map[y]), 7}));
        }
        EXPECT_EQ(target.MaskRow(1 + y), (ByteBuffer{255, 0, 0, 0, 0, 255}));  // opaque source writes mask 0
    }
    EXPECT_TRUE(target.PaddingIntact());

    // The target has one row, so just scaled row 0 shows, which maps to source row 1: green is 1
    // throughout. The columns come out in the order 8, 6, 3, 1.
    MemoryBitmap mirrored(4, 1, k16MOpaque);
    scaled.BlitInv(&mirrored, 0, 0, nullptr);
    EXPECT_EQ(mirrored.ColourRow(0), (ByteBuffer{8, 1, 7, 6, 1, 7, 3, 1, 7, 1, 1, 7}));
}

TEST(ScaledPictureTest, SourceMaskFollowsTheBitmapPixelRules) {
    auto* source = GridSource(k16M);
    // Scaling to one row picks source row 10 / 2 = 5, so this is the row whose masks matter.
    // Columns 1, 3, 6 and 8 hold 255, 255, 128 and 0; over a transparent target the 128 is stored
    // as it is.
    source->SetMaskRow(5, ByteBuffer{0, 255, 0, 255, 0, 255, 128, 0, 0, 0});
    ScaledPicture scaled(source, 4, 1, true);  // columns 1, 3, 6, 8 of row 5
    EXPECT_EQ(scaled.GetRowMap(), (std::vector<int32_t>{5}));
    MemoryBitmap target(4, 1, k16M);
    scaled.Blit(&target, 0, 0, nullptr);
    EXPECT_EQ(target.MaskRow(0), (ByteBuffer{255, 255, 128, 0}));
}

TEST(ScaledPictureTest, SizeZeroAndEmptySourcesDrawNothing) {
    MemoryBitmap target(4, 4, k16M);
    ScaledPicture zero(GridSource(), 0, 0, true);
    zero.Blit(&target, 0, 0, nullptr);
    EXPECT_TRUE(zero.GetColumnMap().empty());
    // A negative size is refused, while growing from size zero to 3 x 3 is accepted.
    EXPECT_FALSE(zero.ParametricResize(-2, 3));
    EXPECT_TRUE(zero.ParametricResize(3, 3));

    auto empty = std::make_unique<MemoryBitmap>(0, 0, k16MOpaque);
    // The target size is 3 x 3 but the source has no pixels, so there is nothing to map to. The
    // source is borrowed here, hence false.
    ScaledPicture overEmpty(empty.get(), 3, 3, false);
    overEmpty.Blit(&target, 0, 0, nullptr);
    EXPECT_EQ(target.MaskRow(0), ByteBuffer(4, 255));
}

TEST(ScaledPictureTest, ChangingTheSourceRebuildsTheMapsAndCountsAsAChange) {
    ScaledPicture scaled(GridSource(), 4, 4, true);
    const int32_t version = scaled.GetCurrentVersion();
    auto narrow = std::make_unique<MemoryBitmap>(2, 2, k16MOpaque);
    // The size -1 keeps the current 4 x 4. Since the size does not change, the maps must be
    // rebuilt because of the source alone; the old indices 1, 3, 6, 8 would run past its two
    // columns.
    scaled.Reinit(narrow.get(), -1, -1, false);  // same size, another source
    EXPECT_EQ(scaled.GetColumnMap(), (std::vector<int32_t>{0, 0, 1, 1}));
    EXPECT_GT(scaled.GetCurrentVersion(), version);

    // The owned blank of Clear keeps the size and maps everything to its pixel.
    scaled.Clear();
    EXPECT_EQ(scaled.GetXSize(), 4);
    EXPECT_EQ(scaled.GetColumnMap(), (std::vector<int32_t>{0, 0, 0, 0}));
    MemoryBitmap target(4, 4, k16M);
    scaled.Blit(&target, 0, 0, nullptr);
    EXPECT_EQ(target.MaskRow(0), ByteBuffer(4, 255));  // black and fully transparent

    // Giving it the source it owns again changes nothing (and frees nothing).
    BitmapPicture* owned = scaled.GetSource();
    const int32_t before = scaled.GetCurrentVersion();
    scaled.Reinit(owned, 4, 4, true);
    EXPECT_EQ(scaled.GetSource(), owned);
    EXPECT_EQ(scaled.GetCurrentVersion(), before);
    scaled.Blit(&target, 0, 0, nullptr);
}

TEST(ScaledPictureTest, ASourceThatShrinksIsMappedAgainBeforeDrawing) {
    auto source = std::make_unique<PDibPicture>(24, 10, 10, 1, 1);
    ScaledPicture scaled(source.get(), 4, 4, false);
    // The source shrinks from 10 x 10 to 2 x 1 without the scaled picture being told. Its maps
    // still hold indices up to 8 until Blit notices the new size.
    source->Reinit(24, 2, 1, 1, 1, 0);
    source->Clear(1, 2, 3, 0);
    MemoryBitmap target(4, 4, k16M);
    scaled.Blit(&target, 0, 0, nullptr);
    EXPECT_EQ(scaled.GetColumnMap(), (std::vector<int32_t>{0, 0, 1, 1}));
    // Clear takes red, green, blue, while the pixel bytes lie as blue, green, red: 1, 2, 3 reads
    // back as 3, 2, 1.
    EXPECT_EQ(Pixel(target, 3, 3), (ByteBuffer{3, 2, 1}));
}

TEST(ScaledPictureTest, ReportsChangesOfItsSource) {
    auto source = std::unique_ptr<MemoryBitmap>(GridSource());
    ScaledPicture scaled(source.get(), 4, 4, false);
    int32_t seen = scaled.GetCurrentVersion();
    DWORD next = 0xFFFFFFFF;
    EXPECT_EQ(scaled.Changed(seen, next), Picture::eUnchanged);
    // A change of the source must show through the scaled picture, although nothing was called on
    // the scaled picture itself. The change is reported once; a second query with the same
    // variables finds nothing new.
    source->SetChanged();
    EXPECT_EQ(scaled.Changed(seen, next), Picture::eChangedAll);
    EXPECT_EQ(scaled.Changed(seen, next), Picture::eUnchanged);
}

// ---- TiledPicture ----------------------------------------------------------

// A tile that records the target columns and tile columns it is drawn at.
class RecordingTile : public Picture {
public:
    struct Call {
        int32_t dstX, srcX, width;
        // EXPECT_EQ on the call lists needs this comparison; it goes member by member.
        bool operator==(const Call&) const = default;
    };
    RecordingTile(int32_t width, int32_t hotX) {
        // The base class fields are set directly because the tile has no bitmap behind it. The
        // height is 1, so a single tile row covers the one-row pictures in these tests.
        m_nXSize = m_nOrigXSize = width;
        m_nYSize = m_nOrigYSize = 1;
        m_nHotX = hotX;
    }
    void Clear() override {}
    std::vector<Call> calls;

protected:
    // Receives the rectangle after clipping, so the recorded numbers show both where a tile lands
    // and which of its columns is the first one visible.
    void Blit_(BitmapPicture*, int32_t dstX, int32_t, int32_t srcX, int32_t, int32_t width, int32_t, void*) override {
        calls.push_back({dstX, srcX, width});
    }
    void BlitInv_(BitmapPicture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*) override {
        ADD_FAILURE() << "a tiled picture is never drawn mirrored";
    }
};

using TileCalls = std::vector<RecordingTile::Call>;

TEST(TiledPictureTest, TilesLieOnTheGridOfTheTileHotspot) {
    struct Case {
        int32_t tileHotX;
        bool ignoreHotspot;
        int32_t x;  // position of the picture (hotspot 0)
        TileCalls calls;
    };
    const Case cases[] = {
        // Phase 0: tiles at 0, 30, 60, 90, the last cut at column 99.
        {0, false, 0, {{0, 0, 30}, {30, 0, 30}, {60, 0, 30}, {90, 0, 10}}},
        // Phase -10: tiles at -10, 20, 50, 80; the first shows its right 20 columns.
        {10, false, 0, {{0, 10, 20}, {20, 0, 30}, {50, 0, 30}, {80, 0, 20}}},
        // Left 35 columns outside the target: local columns from 35 on.
        {10, false, -35, {{0, 15, 15}, {15, 0, 30}, {45, 0, 20}}},
        {10, true, 0, {{0, 0, 30}, {30, 0, 30}, {60, 0, 30}, {90, 0, 10}}},
    };
    for (const Case& c : cases) {
        // A new tile for each case starts with an empty call list.
        RecordingTile tile(30, c.tileHotX);
        // The picture is 100 wide and the tile 30, so the grid does not fit evenly and the last
        // tile is cut. In the third case local column 35 lies in the tile that starts at 20, so
        // drawing begins at tile column 15 with 15 columns left.
        TiledPicture tiled(&tile, 100, 1);
        if (c.ignoreHotspot) tiled.IgnoreHotspot();
        MemoryBitmap target(200, 1, k16M);
        tiled.Blit(&target, c.x, 0, nullptr);
        EXPECT_EQ(tile.calls, c.calls) << "hotspot " << c.tileHotX << " at " << c.x;
    }
}

TEST(TiledPictureTest, LimitedFormsCutTheTilesAndATileOfSizeZeroDrawsNothing) {
    RecordingTile tile(30, 10);
    TiledPicture tiled(&tile, 100, 1);
    MemoryBitmap target(200, 1, k16M);

    // The right edge belongs to the rectangle: 25 to 55 is 31 columns. The tile at 20 is entered
    // at column 5 and gives 25 of them, the tile at 50 the other 6.
    tiled.Blit(&target, 0, 0, nullptr, CRectWithZOrder(25, 0, 55, 0, 0));
    EXPECT_EQ(tile.calls, (TileCalls{{25, 5, 25}, {50, 0, 6}}));

    tile.calls.clear();
    // The list holds pointers and the test frees the rectangles itself at the end through Kill.
    CRectWithZOrderList dirty;
    dirty.AddTail(new CRectWithZOrder(0, 0, 5, 0, 3));
    dirty.AddTail(new CRectWithZOrder(60, 0, 70, 0, 9));  // above the picture
    // The picture is drawn at z-order 5, so the rectangle with 3 applies and the one with 9 does
    // not. Columns 0 to 5 give one call of width 6, starting at tile column 10.
    tiled.Blit(&target, 0, 0, nullptr, 5, dirty, nullptr);
    EXPECT_EQ(tile.calls, (TileCalls{{0, 10, 6}}));
    while (!dirty.IsEmpty()) CRectWithZOrder::Kill(dirty.RemoveHead());

    tile.calls.clear();
    // Stepping by a tile width of zero would never reach the right edge, so such a tile has to be
    // caught before the loop.
    RecordingTile flat(0, 0);
    TiledPicture overFlat(&flat, 100, 1);
    overFlat.Blit(&target, 0, 0, nullptr);
    // A mirrored draw of a tiled picture does nothing; had it reached the tile, BlitInv_ would
    // fail the test.
    tiled.BlitInv(&target, 0, 0, nullptr);
    EXPECT_TRUE(flat.calls.empty());
}

TEST(TiledPictureTest, ReinitAndResizeCountChangesOnlyWhenSomethingDiffers) {
    RecordingTile tile(30, 0);
    RecordingTile other(20, 0);
    TiledPicture tiled(&tile, 100, 10);
    int32_t version = tiled.GetCurrentVersion();
    // A null tile and the size -1 both mean keep the current value, and 100 is already the width.
    // The call succeeds without raising the version, so nobody redraws for nothing.
    EXPECT_EQ(tiled.Reinit(nullptr, 100, -1), 1);
    EXPECT_EQ(tiled.GetCurrentVersion(), version);
    EXPECT_EQ(tiled.GetTile(), &tile);
    tiled.Reinit(&other, -1, -1);
    EXPECT_EQ(tiled.GetTile(), &other);
    EXPECT_GT(tiled.GetCurrentVersion(), version);
    version = tiled.GetCurrentVersion();
    EXPECT_TRUE(tiled.ParametricResize(100, 10));
    EXPECT_EQ(tiled.GetCurrentVersion(), version);
    tiled.SetSize(-1, 12);
    EXPECT_EQ(tiled.GetYSize(), 12);
    EXPECT_GT(tiled.GetCurrentVersion(), version);

    // A change of the tile is a change of the tiled picture.
    int32_t seen = tiled.GetCurrentVersion();
    DWORD next = 0xFFFFFFFF;
    // This first query brings seen and next up to date with the earlier calls, so that the next
    // answer can come from the tile's change alone.
    tiled.Changed(seen, next);
    other.SetChanged();
    EXPECT_EQ(tiled.Changed(seen, next), Picture::eChangedAll);
}

// ---- UniPicture ------------------------------------------------------------

TEST(UniPictureTest, OpaqueTrueColourFillsWithoutAlpha) {
    UniPicture red(10, 10, 255, 0, 0, 0);
    EXPECT_EQ(red.IsNoAlpha(), 1);
    // The packed colour is mask, red, green, blue from the highest byte down.
    EXPECT_EQ(red.GetColor(), 0x00FF0000u);
    MemoryBitmap target(4, 2, k16M);
    red.Blit(&target, 1, 0, nullptr);  // columns 1 ... 3
    // Column 0 lies left of the picture and keeps its zeros.
    EXPECT_EQ(target.ColourRow(1), (ByteBuffer{0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255}));
    EXPECT_EQ(target.MaskRow(0), (ByteBuffer{255, 0, 0, 0}));
    EXPECT_TRUE(target.PaddingIntact());
}

TEST(UniPictureTest, TranslucentColourMixesAndMaskOnlyTargetsTakeTheMask) {
    // Mask 128 makes the colour about half transparent. Over the opaque grey 100, blue becomes (0
    // * 127 + 100 * 128) / 255 = 50 and red (200 * 127 + 100 * 128) / 255 = 149, both rounded
    // down.
    UniPicture half(2, 1, 200, 100, 0, 128);
    EXPECT_EQ(half.IsNoAlpha(), 0);
    EXPECT_EQ(half.GetColor(), 0x80C86400u);
    MemoryBitmap target(2, 1, k16M);
    target.SetMaskRow(0, ByteBuffer{0, 255});
    target.SetColourRow(0, ByteBuffer{100, 100, 100, 9, 9, 9});
    half.BlitInv(&target, 0, 0, nullptr);
    // Over the opaque pixel (s 127 + t 128) / 255; over the clear one colour and mask 128.
    EXPECT_EQ(target.ColourRow(0), (ByteBuffer{50, 100, 149, 0, 100, 200}));
    EXPECT_EQ(target.MaskRow(0), (ByteBuffer{0, 128}));

    // The picture covers two of the three columns; the third keeps 255.
    MemoryBitmap mask(3, 1, Picture::kMaskOnly);
    half.Blit(&mask, 0, 0, nullptr);
    EXPECT_EQ(mask.MaskRow(0), (ByteBuffer{128, 128, 255}));
}

TEST(UniPictureTest, PaletteIndexAndReinitKeepingValues) {
    // The short constructor takes a palette index in place of red, green and blue, and the index
    // is written as it is into a target of one byte per pixel.
    UniPicture index(3, 1, 17, 0);
    MemoryBitmap target(3, 1, 0);
    index.Blit(&target, 0, 0, nullptr);
    EXPECT_EQ(target.ColourRow(0), (ByteBuffer{17, 17, 17}));
    MemoryBitmap trueColour(3, 1, k16M);
    index.Blit(&trueColour, 0, 0, nullptr);  // another depth: left alone
    EXPECT_EQ(trueColour.MaskRow(0), ByteBuffer(3, 255));

    UniPicture colour(5, 5, 1, 2, 3, 0);
    const int32_t version = colour.GetCurrentVersion();
    // Each -1 keeps the value it stands for, so nothing differs and the version stays.
    colour.Reinit(-1, -1, -1, -1, -1, -1);
    EXPECT_EQ(colour.GetCurrentVersion(), version);
    // Height, green and mask change: 40 is 0x28, which gives 0x28010903. With a mask other than 0
    // the picture no longer counts as free of alpha.
    colour.Reinit(-1, 7, -1, 9, -1, 40);
    EXPECT_GT(colour.GetCurrentVersion(), version);
    EXPECT_EQ(colour.GetXSize(), 5);
    EXPECT_EQ(colour.GetYSize(), 7);
    EXPECT_EQ(colour.GetColor(), 0x28010903u);
    EXPECT_EQ(colour.IsNoAlpha(), 0);
}

// ---- Inverting pictures ----------------------------------------------------

TEST(InvertPictureTest, InvertsColoursAndLeavesMasksAndMaskOnlyTargets) {
    InvertPicture invert(2, 1);
    // The result depends on what lies below, so the picture must not be treated as an opaque
    // cover.
    EXPECT_EQ(invert.IsNoAlpha(), 0);
    MemoryBitmap target(3, 1, k16M);
    target.SetColourRow(0, ByteBuffer{0, 10, 255, 1, 2, 3, 4, 5, 6});
    invert.BlitInv(&target, 1, 0, nullptr);  // columns 1 and 2
    EXPECT_EQ(target.ColourRow(0), (ByteBuffer{0, 10, 255, 254, 253, 252, 251, 250, 249}));
    EXPECT_EQ(target.MaskRow(0), ByteBuffer(3, 255));

    MemoryBitmap mask(3, 1, Picture::kMaskOnly);
    invert.Blit(&mask, 0, 0, nullptr);
    EXPECT_EQ(mask.MaskRow(0), ByteBuffer(3, 255));
}

TEST(InvertPatternPictureTest, CodesInvertMarkOrLeaveByPatternPosition) {
    const unsigned char pattern[] = {1, 0, 2, 0};  // 4 wide, 1 high
    // The picture is five wide and the pattern four, so column 4 takes code 0 of the pattern's
    // positions again. The codes in use are 1, 0, 2, 0, 1, which read the same from either end.
    InvertPatternPicture picture(5, 1, 4, 1, pattern);
    MemoryBitmap target(5, 1, k16M);
    // Pixel 2 is reddish (red - green - blue > 0), the others are not.
    target.SetColourRow(0, ByteBuffer{0, 0, 0, 0, 0, 0, 10, 20, 90, 0, 0, 0, 10, 20, 30});
    // Pixel 2 has red 90 - 20 - 10 = 60 > 0, so code 2 marks it with blue and green 255 and red 0.
    // Code 1 inverts pixels 0 and 4; code 0 leaves pixels 1 and 3.
    picture.Blit(&target, 0, 0, nullptr);
    EXPECT_EQ(target.ColourRow(0), (ByteBuffer{255, 255, 255, 0, 0, 0, 255, 255, 0, 0, 0, 0, 245, 235, 225}));

    // Mirrored, column k (from the right) takes code k and inverts for code 2 too.
    target.SetColourRow(0, ByteBuffer(15, 0));
    picture.BlitInv(&target, 0, 0, nullptr);
    EXPECT_EQ(target.ColourRow(0), (ByteBuffer{255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}));
}

// ---- EmptyPicture ----------------------------------------------------------

void Button(UINT message) {
    // The message is posted and at once taken out again, so that the button state is in place for
    // the next hit test and no message stays in the queue.
    PostMessageA(nullptr, message, 0, 0);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
}

TEST(EmptyPictureTest, NeverDrawsAndKeepsThePointerWhileTheButtonIsDown) {
    EmptyPicture empty(10, 10, 0, 0);
    EXPECT_EQ(empty.IsNoAlpha(), 1);
    EXPECT_EQ(empty.IsMaskOnly(), 1);
    EXPECT_EQ(empty.GetOrigXSize(), 10);

    empty.SetKeepIn(true);
    Button(WM_LBUTTONDOWN);
    // The point lies far outside the 10 x 10 area and still counts as a hit, because keep-in holds
    // while the button is down.
    EXPECT_EQ(empty.IsPointWithinPixels(50, 50, 0, nullptr), 1);
    Button(WM_LBUTTONUP);
    // This query sees the released button and thereby ends keep-in, so the order of the calls
    // matters for the press that follows.
    EXPECT_EQ(empty.IsPointWithinPixels(50, 50, 0, nullptr), 0);
    // Once released, pressing again does not bring keep-in back.
    Button(WM_LBUTTONDOWN);
    EXPECT_EQ(empty.IsPointWithinPixels(50, 50, 0, nullptr), 0);
    EXPECT_EQ(empty.IsPointWithinPixels(5, 5, 0, nullptr), 1);
    Button(WM_LBUTTONUP);
    // The key state outlives this test, so it is reset for the tests that run afterwards.
    platform::ResetKeyState();
}

// ---- MergedVerticalPict ----------------------------------------------------

// An opaque 24-bit picture of one colour (blue byte = tag).
std::unique_ptr<PDibPicture> Part(int32_t width, int32_t height, unsigned char tag, int32_t hotX = 0) {
    auto part = std::make_unique<PDibPicture>(24, width, height, 1, 1);
    part->Clear(0, 0, tag, 0);
    // The vertical hotspot 3 has no effect on the expected rows. It is there so that a test can
    // see whether merging restored it.
    part->SetHotspot(hotX, 3);
    return part;
}

TEST(MergedVerticalPictTest, StacksBottomRepeatedMiddleAndTop) {
    auto top = Part(4, 10, 1);
    auto bottom = Part(4, 10, 2);
    auto middle = Part(4, 8, 3);
    // Bottom and top take 10 rows each, which leaves 40 - 20 = 20 rows for the middle: two full
    // repeats of 8 and one cut to 4. The parts are borrowed and outlive the merged picture.
    MergedVerticalPict merged(top.get(), bottom.get(), middle.get(), 40);
    EXPECT_EQ(merged.GetXSize(), 4);
    EXPECT_EQ(merged.GetYSize(), 40);
    EXPECT_EQ(merged.GetDeltaX(), 0);
    EXPECT_EQ(merged.GetTopOffset(), 30);
    for (int32_t row = 0; row < 40; ++row) {
        // Row 0 belongs to the bottom part, so the row numbers run upwards and the top begins at
        // 40 - 10 = 30.
        const unsigned char expected = row < 10 ? 2 : row < 30 ? 3 : 1;
        EXPECT_EQ(merged.GetDataRow(row)[0], expected) << "row " << row;
        EXPECT_EQ(merged.GetMaskRow(row)[3], 0) << "row " << row;
    }
    // Every part has its hotspot back.
    EXPECT_EQ(middle->GetHotY(), 3);

    // At height 20 bottom and top fill the picture, and no middle row is left between rows 9 and
    // 10.
    merged.SetHeight(20);
    EXPECT_EQ(merged.GetTopOffset(), 10);
    EXPECT_EQ(merged.GetDataRow(9)[0], 2);
    EXPECT_EQ(merged.GetDataRow(10)[0], 1);
}

TEST(MergedVerticalPictTest, LinesThePartsUpByTheirHotspotsAndSurvivesAnEmptyMiddle) {
    auto top = Part(2, 1, 1, 0);
    auto bottom = Part(3, 1, 2, 2);
    // Height 0 means that repeating the middle would never advance. Here 1 + 1 rows already fill
    // the height of 2, so none is needed.
    auto middle = Part(2, 0, 3, 1);
    MergedVerticalPict merged(top.get(), bottom.get(), middle.get(), 2);
    // The delta is the largest hotspot column, 2 from the bottom part. The width 5 equals that
    // delta plus 3, the widest part. The bottom covers columns 0 to 2 and the top columns 2 and 3;
    // what a part does not cover has mask 255.
    EXPECT_EQ(merged.GetDeltaX(), 2);
    EXPECT_EQ(merged.GetXSize(), 5);
    // The bottom's hotspot column 2 and the top's column 0 land on column 2.
    EXPECT_EQ(merged.GetMaskRow(0)[0], 0);
    EXPECT_EQ(merged.GetMaskRow(0)[3], 255);
    EXPECT_EQ(merged.GetMaskRow(1)[1], 255);
    EXPECT_EQ(merged.GetDataRow(1)[3 * 2], 1);
    EXPECT_EQ(merged.GetDataRow(1)[3 * 3], 1);
}

}  // namespace
