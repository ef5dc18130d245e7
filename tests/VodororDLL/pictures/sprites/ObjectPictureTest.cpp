/*
 * Checks ObjectPicture from three sides: drawing packed sprite rows, loading those rows, and
 * reading and writing the archive form. Row tests follow one path: Sprite sets up the geometry,
 * Load hands over the packed bytes, and a draw into a MemoryBitmap gives bytes to compare.
 * Malformed rows must be refused as a whole, leaving the sprite unloaded and the read position
 * unmoved. The archive tests build byte strings by hand, because object indices, version numbers
 * and flag positions are what they examine. The archive version is shared state, so the load and
 * store helpers reset it first.
 */
#include "VodororDLL/pictures/sprites/ObjectPicture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Sources/CObString.h"
#include "VodororDLL/runtime/project/SourceFile.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "tests/VodororDLL/support/AlphaScreen.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/VodororDLL/support/Int16Records.h"

namespace {

using testing_int16::Int16s;

using ByteBuffer = std::vector<unsigned char>;
using doubles::MemoryBitmap;

// The row layout follows from three facts. A has picture and mask file with palette colours, B a
// picture without mask, C picture and mask in true colour, D true colour without mask, and E a
// mask without picture. Sprite supplies the file names, and TrueColour the flag for LoadData.
enum class Format { kA, kB, kC, kD, kE };

bool TrueColour(Format f) { return f == Format::kC || f == Format::kD; }

// A sprite of the format's kind (file names decide mask only and no alpha)
// with known geometry, hotspot 0.
std::unique_ptr<ObjectPicture> Sprite(Format f, int32_t width, int32_t height) {
    // No file is opened for drawing; whether a name is null is what selects the layout.
    const char* picture = f == Format::kE ? nullptr : "pic.bmp";
    const char* mask = (f == Format::kB || f == Format::kD) ? nullptr : "mask.bmp";
    auto sprite = std::make_unique<ObjectPicture>(nullptr, "sprite", picture, mask);
    // The original size equals the cut size, so there is no trimmed border, and with hotspot 0 the
    // draw position is the sprite's left edge.
    sprite->SetPicGeometry(static_cast<short>(width), static_cast<short>(height), 0, 0, static_cast<short>(width),
                           static_cast<short>(height));
    return sprite;
}

// The buffer comes in by reference and stays with the caller, so the packed bytes are still there
// while the test draws.
void Load(ObjectPicture& sprite, Format f, ByteBuffer& buffer, LiveScreen* screen = nullptr) {
    unsigned char* cursor = buffer.data();
    sprite.LoadData(screen, TrueColour(f) ? 1 : 0, &cursor, buffer.data() + buffer.size());
    // The rows carry no total length. The cursor ending exactly at the buffer's end shows that
    // loading walked the codes and their data completely.
    EXPECT_EQ(cursor, buffer.data() + buffer.size());
}

// An alpha screen of 3 levels whose level k maps index t to t + 100 k.
testing_screens::AlphaScreen ThreeLevels() {
    ByteBuffer index(3 * 256);
    for (int k = 0; k < 3; ++k) {
        // Table k, counted from 0, belongs to level k + 1. The sum wraps at 256, so index 5 on
        // level 2 gives 205, and index 56 on level 2 gives 0.
        for (int t = 0; t < 256; ++t) index[k * 256 + t] = static_cast<unsigned char>(t + 100 * (k + 1));
    }
    return testing_screens::AlphaScreen(3, index, ByteBuffer(6, 0));
}

// One packed row, the target it is drawn into and the bytes expected afterwards. The defaults
// describe a black, fully transparent target and no alpha screen; cases that mix with a background
// override them.
struct RowCase {
    const char* name;
    Format format;
    ByteBuffer row;
    int32_t width;
    uint32_t targetFlags;
    int32_t targetWidth;
    int32_t x;  // where the sprite's left edge goes
    bool mirrored;
    ByteBuffer colours;  // expected target colours (empty: not looked at)
    ByteBuffer masks;    // expected target masks (empty: not looked at)
    unsigned char startColour = 0;
    unsigned char startMask = 255;
    bool screen = false;
};

constexpr uint32_t kTc = Picture::kTrueColour;
constexpr uint32_t kMaskOnlyTarget = Picture::kMaskOnly;
// A target of this kind has no mask rows, so translucent pixels must be mixed into its colours at
// once instead of leaving a mask behind.
constexpr uint32_t kColourOnly = Picture::kNoAlpha;

// Format C: an opaque pixel, a half-transparent one, a transparent one.
const ByteBuffer kRowC = {0x81, 0x00, 0x80, 0xC0, 10, 20, 30, 40, 50, 60};

// Runs the same load, draw and compare steps for each RowCase, so a new layout or clipping
// situation needs just another entry in the list.
class SpriteRows : public testing::TestWithParam<RowCase> {};

TEST_P(SpriteRows, DrawIntoTarget) {
    const RowCase& c = GetParam();
    auto sprite = Sprite(c.format, c.width, 1);
    // LoadData takes a pointer to writable bytes, while the parameter is const, hence the copy.
    ByteBuffer buffer = c.row;
    // Created for all cases, but passed on just where the case asks for it. It lives until the end
    // of the test, so it is still there when the sprite is drawn.
    testing_screens::AlphaScreen screen = ThreeLevels();
    Load(*sprite, c.format, buffer, c.screen ? &screen : nullptr);

    MemoryBitmap target(c.targetWidth, 1, c.targetFlags);
    // A mask-only target has no colour rows and a colour-only target no mask rows, so both fills
    // are conditional.
    if (target.DataRows()) target.SetColourRow(0, ByteBuffer(target.ColourRow(0).size(), c.startColour));
    if (target.MaskRows()) target.SetMaskRow(0, ByteBuffer(static_cast<size_t>(c.targetWidth), c.startMask));
    if (c.mirrored) {
        sprite->BlitInv(&target, c.x, 0, nullptr);
    } else {
        sprite->Blit(&target, c.x, 0, nullptr);
    }
    if (!c.colours.empty()) {
        EXPECT_EQ(target.ColourRow(0), c.colours);
    }
    if (!c.masks.empty()) {
        EXPECT_EQ(target.MaskRow(0), c.masks);
    }
    // Clipping mistakes tend to write past the row's end, which the pixel comparison would not
    // see; the padding check does.
    EXPECT_TRUE(target.PaddingIntact());
}

// In the A rows, 0x05 0x11 is a run of 5 + 2 = 7 pixels, and 0x42 is followed by 2 + 1 = 3 single
// ones. In the C rows the colours of a row stand behind its codes, and transparent pixels have
// none, so entering a row in the middle means counting the skipped pixels that do have colours. A
// mirrored sprite is cut at its low columns: 1, 2, 3, 4 drawn at 7 in a target of 10 shows 4, 3,
// 2. Half-transparent 40 over 0 gives 40 * 127 / 255 = 19.
INSTANTIATE_TEST_SUITE_P(
    Formats, SpriteRows,
    testing::Values(
        RowCase{"A_OneRunFillsTheWidth", Format::kA, {0x05, 0x11}, 7, 0, 7, 0, false, ByteBuffer(7, 0x11), ByteBuffer(7, 0)},
        RowCase{"A_RunEnteredAtOffset3", Format::kA, {0x05, 0x11}, 7, 0, 2, -3, false, {0x11, 0x11}, {0, 0}},
        RowCase{"A_LiteralEnteredAtOffset1", Format::kA, {0x42, 1, 2, 3}, 3, 0, 2, -1, false, {2, 3}, {0, 0}},
        RowCase{"A_TranslucentOverTransparentSetsOnlyTheMask",
                Format::kA,
                {0xA0, 2},
                1,
                0,
                1,
                0,
                false,
                {7},
                {2},
                7,
                255,
                true},
        RowCase{"A_TranslucentRunOverOpaqueMixesThroughTheScreen",
                Format::kA,
                {0x80, 2},
                2,
                0,
                2,
                0,
                false,
                {205, 205},
                {0, 0},
                5,
                0,
                true},
        RowCase{"A_IntoMaskOnly",
                Format::kA,
                {0x00, 5, 0x80, 2, 0xC0},
                5,
                kMaskOnlyTarget,
                5,
                0,
                false,
                {},
                {0, 0, 127, 127, 255}},
        RowCase{"B_RunAndLiteral", Format::kB, {0x81, 7, 8, 0x00, 9}, 4, kColourOnly, 4, 0, false, {7, 8, 9, 9}, {}},
        RowCase{"C_OpaqueHalfTransparent",
                Format::kC,
                kRowC,
                3,
                kTc,
                3,
                0,
                false,
                {10, 20, 30, 40, 50, 60, 0, 0, 0},
                {0, 0x80, 255}},
        RowCase{"C_EnteredInsideARunAfterTransparentPixels",
                Format::kC,
                {0xC0, 0x00, 0x00, 1, 2, 3, 4, 5, 6},
                3,
                kTc,
                1,
                -2,
                false,
                {4, 5, 6},
                {0}},
        RowCase{"C_IntoMaskOnly", Format::kC, kRowC, 3, kMaskOnlyTarget, 3, 0, false, {}, {0, 0x80, 255}},
        RowCase{"C_Mirrored", Format::kC, kRowC, 3, kTc, 3, 0, true, {0, 0, 0, 40, 50, 60, 10, 20, 30}, {255, 0x80, 0}},
        // Into colour only: opaque copied, (s 127 + t 128) / 255 over t = 0,
        // transparent left alone.
        RowCase{"C_IntoColourOnly",
                Format::kC,
                kRowC,
                3,
                kTc | kColourOnly,
                3,
                0,
                false,
                {10, 20, 30, 19, 24, 29, 0, 0, 0},
                {}},
        RowCase{"C_IntoColourOnlyEnteredAtOffset1",
                Format::kC,
                kRowC,
                3,
                kTc | kColourOnly,
                2,
                -1,
                false,
                {19, 24, 29, 0, 0, 0},
                {}},
        RowCase{"C_IntoColourOnlyMirrored",
                Format::kC,
                kRowC,
                3,
                kTc | kColourOnly,
                3,
                0,
                true,
                {0, 0, 0, 19, 24, 29, 10, 20, 30},
                {}},
        RowCase{"C_IntoColourOnlyMirroredCutOnTheRight",
                Format::kC,
                kRowC,
                3,
                kTc | kColourOnly,
                3,
                1,
                true,
                {0, 0, 0, 0, 0, 0, 19, 24, 29},
                {}},
        RowCase{
            "D_RawBytesAtOffset", Format::kD, {1, 2, 3, 4, 5, 6}, 2, kTc | kColourOnly, 1, -1, false, {4, 5, 6}, {}},
        RowCase{"E_CoveredAndTransparent", Format::kE, {0x01, 0x80}, 3, kMaskOnlyTarget, 3, 0, false, {}, {0, 0, 255}},
        RowCase{"A_MirroredWritesRightToLeft",
                Format::kA,
                {0x43, 1, 2, 3, 4},
                4,
                0,
                10,
                6,
                true,
                {0, 0, 0, 0, 0, 0, 4, 3, 2, 1},
                {}},
        RowCase{"A_MirroredCutOnTheRight",
                Format::kA,
                {0x43, 1, 2, 3, 4},
                4,
                0,
                10,
                7,
                true,
                {0, 0, 0, 0, 0, 0, 0, 4, 3, 2},
                {}}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// A block taller than the rows drawn per kernel call, partly below the
// target: every row inside lands on its own target row.
TEST(ObjectPictureDraw, TallTrueColourSpritesDrawEveryRowIntoColourOnlyTargets) {
    // Taller than the target's 140 rows even after the shift by 5, so the sprite is cut at both
    // ends. Values up to 149 still fit in a byte, which lets the colour name the row.
    constexpr int32_t kHeight = 150;
    auto sprite = Sprite(Format::kC, 2, kHeight);
    ByteBuffer buffer;
    for (int32_t row = 0; row < kHeight; ++row) {  // row r: one opaque pixel of colour r, one transparent
        const auto r = static_cast<unsigned char>(row);
        // Each row takes six bytes: the codes for one opaque and one transparent pixel, then a
        // single colour, since the transparent pixel has none.
        buffer.insert(buffer.end(), {0x80, 0x00, 0xC0, r, r, r});
    }
    Load(*sprite, Format::kC, buffer);
    MemoryBitmap target(2, 140, kTc | kColourOnly);
    // The background is 7 instead of 0, so that a transparent pixel written by mistake would show.
    for (int32_t row = 0; row < 140; ++row) target.SetColourRow(row, ByteBuffer(6, 7));
    // Drawn at row -5, sprite row r lands on target row r - 5. Rows 0 to 4 fall above the target
    // and rows 145 to 149 below it.
    sprite->Blit(&target, 0, -5, nullptr);
    for (int32_t row = 0; row < 140; ++row) {
        const auto r = static_cast<unsigned char>(row + 5);
        EXPECT_EQ(target.ColourRow(row), (ByteBuffer{r, r, r, 7, 7, 7})) << row;
    }
    EXPECT_TRUE(target.PaddingIntact());
}

// Rows that do not cover exactly the width inside the buffer.
struct BadRow {
    const char* name;
    Format format;
    ByteBuffer row;
    int32_t width;
};

// Holds the rows that LoadData must refuse. The sprite has a height of 1, so the fault lies in
// that single row.
class MalformedRows : public testing::TestWithParam<BadRow> {};

TEST_P(MalformedRows, RaiseTheArchiveErrorAndStayUnloaded) {
    const BadRow& c = GetParam();
    auto sprite = Sprite(c.format, c.width, 1);
    ByteBuffer buffer = c.row;
    unsigned char* cursor = buffer.data();
    EXPECT_THROW(sprite->LoadData(nullptr, TrueColour(c.format) ? 1 : 0, &cursor, buffer.data() + buffer.size()),
                 CArchiveException);
    // The cursor moves on success alone, so a caller that catches the exception still knows where
    // the data began.
    EXPECT_EQ(cursor, buffer.data());
    EXPECT_EQ(sprite->IsLoaded(), 0);
}

// The same two bytes, a run of 7, are wrong for width 6 and for width 8: a row must end exactly at
// the width. The C row has two pixels with colours and needs 6 bytes but has 5, and so does the D
// row of width 2.
INSTANTIATE_TEST_SUITE_P(
    Formats, MalformedRows,
    testing::Values(BadRow{"A_RunByteMissing", Format::kA, {0x05}, 7},
                    BadRow{"A_RunPastTheWidth", Format::kA, {0x05, 0x11}, 6},
                    BadRow{"A_CodesEndBeforeTheWidth", Format::kA, {0x05, 0x11}, 8},
                    BadRow{"B_LiteralCut", Format::kB, {0x82, 1, 2}, 3},
                    BadRow{"C_ColoursMissing", Format::kC, {0x81, 0x00, 0x80, 0xC0, 1, 2, 3, 4, 5}, 3},
                    BadRow{"D_ShortRow", Format::kD, {1, 2, 3, 4, 5}, 2}, BadRow{"E_NoCodes", Format::kE, {}, 1}),
    [](const testing::TestParamInfo<BadRow>& info) { return std::string(info.param.name); });

TEST(ObjectPictureLoad, RowsFollowEachOtherAndUnloadForgetsThem) {
    // Two format C rows: the second row's codes start behind the first row's
    // colours.
    auto sprite = Sprite(Format::kC, 2, 2);
    // The first row takes 2 bytes of codes and 2 * 3 of colours, so the second starts at byte 8.
    // Nothing in the data states this offset; it comes from walking the first row.
    ByteBuffer buffer = {0x00, 0x00, 1,    2, 3, 4, 5,  6,        // run of two opaque pixels
                    0x81, 0x00, 0x40, 7, 8, 9, 10, 11, 12};  // literal: masks 0 and 0x40
    Load(*sprite, Format::kC, buffer);
    // The comparisons below mean nothing without loaded rows, so the test stops here if loading
    // failed.
    ASSERT_EQ(sprite->IsLoaded(), 1);

    MemoryBitmap target(2, 2, kTc);
    sprite->Blit(&target, 0, 0, nullptr);
    EXPECT_EQ(target.ColourRow(0), (ByteBuffer{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(target.ColourRow(1), (ByteBuffer{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(target.MaskRow(1), (ByteBuffer{0, 0x40}));

    sprite->UnloadData();
    EXPECT_EQ(sprite->IsLoaded(), 0);
    // A new target is used because the first one already holds the sprite. Masks still at 255 show
    // that the unloaded sprite drew nothing.
    MemoryBitmap untouched(2, 2, kTc);
    sprite->Blit(&untouched, 0, 0, nullptr);
    EXPECT_EQ(untouched.MaskRow(0), (ByteBuffer{255, 255}));
}

TEST(ObjectPictureLoad, PictureWithoutPixelsCountsAsLoaded) {
    auto sprite = Sprite(Format::kA, 0, 0);
    // There are no rows to wait for, so a sprite of size 0 x 0 is ready without data. LoadData
    // must then leave even a null cursor alone.
    EXPECT_EQ(sprite->IsLoaded(), 1);
    unsigned char* cursor = nullptr;
    sprite->LoadData(nullptr, 0, &cursor, nullptr);
    EXPECT_EQ(cursor, nullptr);
}

TEST(ObjectPictureHitTest, WalksTheRowAtTheMirroredColumn) {
    // 10 wide, only column 7 opaque.
    auto sprite = Sprite(Format::kA, 10, 1);
    EXPECT_EQ(sprite->IsPointWithinPixels(2, 0, 0, nullptr), 1);  // not loaded: the rectangle decides
    // The row holds 6 + 1 = 7 transparent pixels, one pixel of colour 5 and 1 + 1 = 2 transparent
    // ones, 10 in all.
    ByteBuffer buffer = {0xC6, 0x40, 5, 0xC1};
    Load(*sprite, Format::kA, buffer);
    EXPECT_EQ(sprite->IsPointWithinPixels(2, 0, 0, nullptr), 0);
    // Mirrored, column 2 looks at column 10 - 1 - 2 = 7, the opaque one.
    EXPECT_EQ(sprite->IsPointWithinPixels(2, 0, 1, nullptr), 1);
    EXPECT_EQ(sprite->IsPointWithinPixels(7, 0, 0, nullptr), 1);
    // Column 10 is the first one outside the width; walking the codes that far would run off the
    // row.
    EXPECT_EQ(sprite->IsPointWithinPixels(10, 0, 0, nullptr), 0);
}

// ---- Archive form ----------------------------------------------------------

// A full version-11 picture: JPEG quality, tolerance, scale, flags, weight,
// geometry, a null name, two null source files, original size.
std::string Version11(int flags) {
    // The order of these numbers is the file layout, 16 bits each. The values differ from field to
    // field where the tests look, so a swapped pair of fields would show.
    return Int16s({11, 80, 200, 50, flags, 3, 4, 5, 1, 2}) + Int16s({0, 0, 0}) + Int16s({6, 7});
}

std::unique_ptr<ObjectPicture> LoadPicture(const std::string& bytes) {
    // The version is remembered outside the picture. Without the reset, the state left by an
    // earlier load or store would affect this one.
    SerialInit::ResetVersion();
    testsupport::Loading loading(bytes);
    // All names start as null, so what the tests read back comes from the archive.
    auto picture = std::make_unique<ObjectPicture>(nullptr, nullptr, nullptr, nullptr);
    picture->Serialize(loading.ar());
    return picture;
}

std::string StorePicture(ObjectPicture& picture) {
    // Same reset as for loading, so storing a picture twice gives comparable bytes.
    SerialInit::ResetVersion();
    return testsupport::Stored([&](CArchive& ar) { picture.Serialize(ar); });
}

TEST(ObjectPictureArchive, Version11ExchangesTheOldFlagPairs) {
    const struct {
        int stored;
        uint32_t loaded;
    } cases[] = {{0x0009, 0x0009}, {0x0002, 0x0040}, {0x0014, 0x0090}, {0x0441, 0x040A}};
    for (const auto& c : cases) {
        auto picture = LoadPicture(Version11(c.stored));
        EXPECT_EQ(picture->GetFlags(), c.loaded) << c.stored;
        EXPECT_EQ(picture->GetJPegQuality(), 80);
        EXPECT_EQ(picture->GetWeight(), 3);
        EXPECT_EQ(picture->GetXSize(), 4);
        EXPECT_EQ(picture->GetHotY(), 2);
        EXPECT_EQ(picture->GetOrigYSize(), 7);
    }
}

TEST(ObjectPictureArchive, OldArchivesNameTheFilesThroughSourceFiles) {
    // Indices: SourceFile class 1, the source file 2.  A tag for object 2
    // follows the picture so that the test can free the source file, which
    // the picture does not own.
    const std::string source =
        testsupport::ClassRecord("SourceFile") + Int16s({2}) + testsupport::Bytes({5}) + "a.bmp" + Int16s({0});
    // Version 11 up to the null name; the two source files and the original size follow it. The
    // stored hotspot is (1, 2), which is why a hotspot of 0 in the second case must come from the
    // loading code.
    const std::string head = Int16s({11, 80, 200, 50, 0, 3, 4, 5, 1, 2, 0});
    const struct {
        const char* what;
        std::string sources;
        bool hasMask;
        int hotX;
    } cases[] = {
        {"picture and mask", source + Int16s({2}), true, 1},
        {"picture only: the hotspot goes to 0", source + Int16s({0}), false, 0},
    };
    // The source file names a file that the project's search path finds.
    testsupport::TempFolder art;
    // The file has to exist, because the lookup goes through the search path and gives back the
    // full name of what it found.
    testsupport::WriteFile(art / "a.bmp", "x");
    auto project = testing_projects::MakeProject();
    project->AddFilePath(art.SystemName("").c_str());
    const std::string found = art.SystemName("a.bmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SerialInit::ResetVersion();
        // The trailing 2 after the original size 6, 7 is the extra tag that the test reads for
        // itself.
        testsupport::Loading loading(head + c.sources + Int16s({6, 7, 2}));
        ObjectPicture picture(project.get(), nullptr, nullptr, nullptr);
        picture.Serialize(loading.ar());
        SourceFile* read = nullptr;
        // An index already seen yields the object read before, not a second copy, so this is the
        // very source file that the picture's data brought in.
        loading.ar() >> read;
        std::unique_ptr<SourceFile> owned(read);
        // A null pointer would mean that the picture consumed more or fewer bytes than expected
        // and the tag was read from the wrong place.
        ASSERT_TRUE(owned);
        EXPECT_STREQ(picture.GetPicFilename(), found.c_str());
        // Without a mask file the name is an empty string, not null, so it can be compared
        // directly.
        EXPECT_STREQ(picture.GetMaskFilename(), c.hasMask ? found.c_str() : "");
        EXPECT_EQ(picture.GetHotX(), c.hotX);
        EXPECT_EQ(picture.GetOrigYSize(), 7);
    }
}

TEST(ObjectPictureArchive, VersionsOutside10To14AreRefused) {
    // The two versions next to the accepted range on either side.
    for (int version : {9, 15}) {
        std::string bytes = Version11(0);
        // The version is the first 16-bit number, low byte first, and is below 256, so replacing
        // one byte is enough. The rest remains a valid version 11 picture, so the version alone
        // causes the refusal.
        bytes[0] = static_cast<char>(version);
        EXPECT_THROW(LoadPicture(bytes), CNotSupportedException) << version;
    }
}

TEST(ObjectPictureArchive, Version14StoresAndReloadsUnchanged) {
    ObjectPicture original(nullptr, "hero", "hero.bmp", "hero_m.bmp");
    // Width, height, hotspot and original size all differ, and one hotspot value is negative, so
    // that lost signs and mixed-up fields show.
    original.SetPicGeometry(30, 40, 5, -6, 32, 44);
    original.SetJPegQuality(75);
    original.SetLoadOnDemand(1);
    const std::string bytes = StorePicture(original);
    // Storing writes version 14, whatever version a picture was loaded from.
    EXPECT_EQ(bytes.substr(0, 2), Int16s({14}));

    auto reloaded = LoadPicture(bytes);
    EXPECT_STREQ(reloaded->GetName(), "hero");
    // The next lines dereference the file names, so a missing one must stop the test here.
    ASSERT_NE(reloaded->GetPicFile(), nullptr);
    EXPECT_STREQ(*reloaded->GetPicFile(), "hero.bmp");
    EXPECT_STREQ(*reloaded->GetMaskFile(), "hero_m.bmp");
    EXPECT_EQ(reloaded->GetFlags(), original.GetFlags());
    EXPECT_EQ(reloaded->GetHotY(), -6);
    EXPECT_EQ(reloaded->GetOrigXSize(), 32);
    EXPECT_EQ(reloaded->GetJPegQuality(), 75);
    // Storing the reloaded picture must give the same bytes again, which also covers fields that
    // have no comparison above.
    EXPECT_EQ(StorePicture(*reloaded), bytes);
}

TEST(ObjectPictureArchive, Version14NamesMustBeObjectsOfTheirOwn) {
    // Indices: CObString class 1, the picture file name 2.
    const std::string picFile =
        Int16s({14}) + testsupport::ClassRecord("CObString") + Int16s({2}) + testsupport::Bytes({1}) + "x";
    // Quality, tolerance, scale, flags, weight, geometry.
    const std::string fields = Int16s({75, 255, 100, 0, 1, 1, 1, 0, 0});
    // Both cases are well formed for the archive itself. They are refused because the picture
    // would hold one string object under two of its names.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"mask file = picture file", picFile + Int16s({2, 0}) + fields + Int16s({0, 1, 1})},
        {"name = picture file", picFile + Int16s({0, 0}) + fields + Int16s({2, 1, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT_THROW would check the type alone; the cause matters too, hence the explicit
        // catch.
        try {
            LoadPicture(c.bytes);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        }
    }
}

TEST(ObjectPictureArchive, CasProjectsKeepTheNameInTheStringPool) {
    auto project = testing_projects::MakeProject();
    StringPool writing(1);
    // Makes the project current together with the pool, so storing puts the name there. Loading
    // below gets its project settings the same way.
    testing_projects::ScopedCurrentProject current(*project, &writing);
    ObjectPicture original(nullptr, "pooled", "a.bmp", nullptr);
    original.SetPicGeometry(1, 1, 0, 0, 1, 1);
    const std::string bytes = StorePicture(original);
    // The name is the pool's first text: index 0, then the text.
    EXPECT_NE(bytes.find(testsupport::Bytes({0, 0, 0, 0, 6}) + "pooled"), std::string::npos);

    // A second, separate pool: the name can reach the reloaded picture only through the archived
    // bytes, not through the pool used for writing.
    StringPool reading(0);
    ProjectTestAccess::SetCAS(*project, 1, &reading);
    auto reloaded = LoadPicture(bytes);
    EXPECT_STREQ(reloaded->GetName(), "pooled");
    EXPECT_EQ(reloaded->GetFlags(), original.GetFlags());
}

// ---- Authoring services ----------------------------------------------------

TEST(ObjectPictureAuthoring, FindsItsFiles) {
    testsupport::TempFolder data;
    // One of the two files exists and the other does not, so a single picture shows both outcomes
    // of the search.
    testsupport::WriteFile(data / "hero.bmp", "x");
    auto project = testing_projects::MakeProject();
    // The folder itself is added to the search path; the picture knows bare file names and gets
    // the full one through the project.
    project->AddFilePath(data.SystemName("").c_str());
    ObjectPicture picture(project.get(), "hero", "hero.bmp", "missing.bmp");
    EXPECT_EQ(picture.GetFlags(), 0x00C8u);
    EXPECT_STREQ(picture.GetPicFilename(), data.SystemName("hero.bmp").c_str());
    // A file that cannot be found gives an empty name, the same answer as for a picture without a
    // mask file.
    EXPECT_STREQ(picture.GetMaskFilename(), "");
}

}  // namespace
