/*
 * Checks how PicturePreparation loads a picture and its mask, measures the visible box, places the
 * hotspot, scales, and takes a white matte out of blended pixels. Small images computed from
 * functions of (x, row) go into a temporary folder as BMP or PNG files, and the fixture's Entry
 * opens them together with an ObjectPicture that carries the script settings. LockPic or LockMask
 * has to run before sizes, box or pixels are read. Message boxes and debug output go to recorders,
 * so tests compare the reported texts too. In the masks, 0 is opaque and 255 transparent.
 */
#include "VodororDLL/compiler/PicturePreparation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/Dib.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_bmp::WriteBmp;
using testing_bmp::WriteGreyBmp;

using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;
// Fields stand in the byte order of a 24-bit DIB pixel, so a braced value reads blue, green, red.
struct PrepRgb {
    BYTE b, g, r;
};
// Pixel colour or mask value by (x, row), rows in the order the DIB stores them.
using PrepColourAt = std::function<PrepRgb(int, int)>;
using MaskAt = std::function<int(int, int)>;

// Rows are addressed by the DIB's row size and not by 3 * width, because DIB rows are padded to
// four bytes: 5 pixels take 15 bytes but the next row starts at 16. The caller owns the result
// through DibPtr.
DibPtr Picture24(int width, int height, const PrepColourAt& colour) {
    DibPtr dib(DibCreate(24, width, height));
    const auto stride = dib::RowSize(dib.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            BYTE* p = dib::Pixels(dib.get()) + stride * y + 3 * x;
            const PrepRgb c = colour(x, y);
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    return dib;
}

// One byte per pixel, with the same padded rows as Picture24. It serves as the mask handed to
// WriteImage, where 255 marks a pixel that is to become transparent in the PNG.
DibPtr Mask8(int width, int height, const MaskAt& value) {
    DibPtr dib(DibCreate(8, width, height));
    const auto stride = dib::RowSize(dib.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) dib::Pixels(dib.get())[stride * y + x] = static_cast<BYTE>(value(x, y));
    }
    return dib;
}

// A PNG or JPEG of the picture (and, for PNG, its mask as alpha).
void WriteImage(const std::string& path, BITMAPINFOHEADER* image, BITMAPINFOHEADER* mask, int type) {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    ImageLoader saver;
    saver.SetImage(image);
    saver.SetMask(mask);
    saver.SetJpgQuality(90);
    // A fatal failure here returns from this helper only. The calling test runs on, so its later
    // checks may fail as well when a file could not be saved.
    ASSERT_NE(saver.Save(&file, type), 0u);
}

PrepRgb Grey(int v) { return PrepRgb{static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v)}; }
// A colour that tells every pixel apart.
PrepRgb Distinct(int x, int y) { return PrepRgb{static_cast<BYTE>(x * 7), static_cast<BYTE>(y * 11), 90}; }

class PicturePreparationTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
    // Declared before the backend, which holds its address: members are destroyed in reverse
    // order, so the recorder outlives the backend that writes to it.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend{&boxes};
    platform::DebugMonitorCapture debug;
    CProgressDlg dialog;  // never shown; its presence means dialog mode
    // Shared by the entries a test makes, so a tolerance, scale or hotspot set on it stays in
    // force for those that follow. The file names given here are not the ones loaded; Entry passes
    // full paths itself.
    std::unique_ptr<ObjectPicture> picture{new ObjectPicture(nullptr, "sprite", "p.bmp", "m.bmp")};

    std::string Path(const char* name) { return folder / name; }

    // A picture file of distinct colours and a BMP mask beside it.
    void Files(int width, int height, const MaskAt& mask) {
        DibPtr image = Picture24(width, height, Distinct);
        WriteBmp(Path("p.bmp"), image.get());
        WriteGreyBmp(Path("m.bmp"), width, height, mask);
    }
    std::unique_ptr<PicturePreparation> Entry(const PicturePreparation::Variant& variant, const char* pic,
                                              const char* mask, bool dialogMode = true) {
        // A null name leaves out the picture or the mask, and a null dialog selects console mode.
        // The strings made by Path live until the end of this full expression, so the pointers are
        // valid during construction and dangle afterwards.
        return std::make_unique<PicturePreparation>(variant, dialogMode ? &dialog : nullptr,
                                                    pic ? Path(pic).c_str() : nullptr,
                                                    mask ? Path(mask).c_str() : nullptr, picture.get());
    }
    // Texts in the order shown since the last boxes.Clear(). Comparing the whole list also fails
    // on a message nobody expected.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
};

struct BoxCase {
    const char* name;
    // A mask value below the tolerance counts as visible: 200 does at 255, while 1 does not at
    // tolerance 1.
    int tolerance;
    MaskAt mask;                           // on a 6 x 5 picture
    PicturePreparation::PicInfo expected;  // flags as the quick compile keeps them
};

TEST_F(PicturePreparationTest, TheBoxFollowsTheMaskAndTheTolerance) {
    // The expected values are flags, width, height, hotX, hotY, left, top. With visible pixels at
    // (2,1) and (4,3) the box spans columns 2 to 4 and rows 1 to 3, so it is 3 x 3 at left 2, top
    // 1, and the default hotspot (0,0) becomes (-2,-1). An empty box has size 0 and left and top
    // equal to the picture's size. In these cases flags are 2 where the box holds no transparent
    // pixel, the empty box included, and 0 where it does.
    const BoxCase cases[] = {
        {"all transparent", 255, [](int, int) { return 255; }, {2, 0, 0, -6, -5, 6, 5}},
        {"all opaque", 255, [](int, int) { return 0; }, {2, 6, 5, 0, 0, 0, 0}},
        {"partial values count as visible at 255",
         255,
         [](int x, int y) { return (x == 2 && y == 1)   ? 0
                                   : (x == 4 && y == 3) ? 200
                                                        : 255; },
         {0, 3, 3, -2, -1, 2, 1}},
        {"tolerance 1: every non-zero value is transparent",
         1,
         [](int x, int y) { return (x == 2 && y == 1)   ? 0
                                   : (x == 4 && y == 3) ? 1
                                                        : 255; },
         {2, 1, 1, -2, -1, 2, 1}},
        {"rows with holes",
         255,
         [](int x, int y) { return (y == 1 && x == 1) || (y == 3 && x == 4) ? 0 : 255; },
         {0, 4, 3, -1, -1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files(6, 5, c.mask);
        picture->SetMaskTolerance(static_cast<short>(c.tolerance));

        // The quick compile measures without cropping and keeps the flags.
        auto quick = Entry(PicturePreparation::kQuick, "p.bmp", "m.bmp");
        ASSERT_EQ(quick->LockPic(), 0);
        const auto& box = quick->GetBox();
        EXPECT_EQ(box.flags, c.expected.flags);
        EXPECT_EQ(box.width, c.expected.width);
        EXPECT_EQ(box.height, c.expected.height);
        EXPECT_EQ(box.hotX, c.expected.hotX);
        EXPECT_EQ(box.hotY, c.expected.hotY);
        EXPECT_EQ(box.left, c.expected.left);
        EXPECT_EQ(box.top, c.expected.top);
        // Still the full width: measuring has not cropped the picture.
        EXPECT_EQ(quick->GetWidth(), 6);

        // The base-object entry crops picture and mask to the box.
        auto entry = Entry(PicturePreparation::kTrueColor, "p.bmp", "m.bmp");
        ASSERT_EQ(entry->LockPic(), 0);
        // The cropping entry ends with flags 0 even in the cases where the quick compile reports
        // 2.
        EXPECT_EQ(entry->GetBox().flags, 0);
        EXPECT_EQ(entry->GetWidth(), c.expected.width);
        EXPECT_EQ(entry->GetHeight(), c.expected.height);
        EXPECT_EQ(entry->GetUncroppedWidth(), 6);
        EXPECT_EQ(entry->GetUncroppedHeight(), 5);
        entry->LockMask();
        for (int y = 0; y < entry->GetHeight(); ++y) {
            for (int x = 0; x < entry->GetWidth(); ++x) {
                // Cropped coordinates are moved back by the box's corner, so each pixel is
                // compared with its source. With left 2, cropped x = 0 must show source column 2.
                const int sx = x + c.expected.left;
                const int sy = y + c.expected.top;
                const BYTE* p = entry->GetPicXY(x, y);
                ASSERT_NE(p, nullptr);
                // Blue encodes the column and green the row, so these two bytes prove the
                // position; red is the constant 90 and would tell nothing.
                EXPECT_EQ(p[0], Distinct(sx, sy).b);
                EXPECT_EQ(p[1], Distinct(sx, sy).g);
                ASSERT_NE(entry->GetMaskXY(x, y), nullptr);
                EXPECT_EQ(*entry->GetMaskXY(x, y), c.mask(sx, sy));
            }
        }
        // One step past the last column or row yields null. In the fully transparent case the size
        // is 0 x 0, so even (0,0) lies outside.
        EXPECT_EQ(entry->GetPicXY(entry->GetWidth(), 0), nullptr);
        EXPECT_EQ(entry->GetMaskXY(0, entry->GetHeight()), nullptr);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PicturePreparationTest, AMarkerPixelInTheTransparentAreaGivesTheHotspot) {
    // Visible box: columns 2..4, rows 1..3 of a 6 x 5 picture.
    const MaskAt mask = [](int x, int y) { return x >= 2 && x <= 4 && y >= 1 && y <= 3 ? 0 : 255; };
    WriteGreyBmp(Path("m.bmp"), 6, 5, mask);
    struct Case {
        const char* name;
        PrepColourAt colour;
        // Relative to the box's corner (2,1): a marker at (5,2) gives (3,1) and one at (0,4) gives
        // (-2,3). Without a marker the picture's origin is used, giving (-2,-1). Differences of
        // 100 and 80 from the background count, one of 63 does not.
        int hotX, hotY;
    } cases[] = {
        {"uniform background", [](int, int) { return Grey(100); }, -2, -1},
        {"a bright marker", [](int x, int y) { return x == 5 && y == 2 ? Grey(200) : Grey(100); }, 3, 1},
        {"a dark marker", [](int x, int y) { return x == 0 && y == 4 ? Grey(20) : Grey(100); }, -2, 3},
        {"a small difference is no marker", [](int x, int y) { return x == 5 && y == 2 ? Grey(163) : Grey(100); }, -2,
         -1},
        // Brightness is (blue + 2 red) / 3: green does not count.
        {"green does not count",
         [](int x, int y) {
             // Brightness is (100 + 2 * 100) / 3 = 100, the same as the background, although green
             // is at its maximum.
             return x == 5 && y == 2 ? PrepRgb{100, 255, 100} : Grey(100);
         },
         -2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DibPtr image = Picture24(6, 5, c.colour);
        WriteBmp(Path("p.bmp"), image.get());
        auto entry = Entry(PicturePreparation::kTrueColor, "p.bmp", "m.bmp");
        ASSERT_EQ(entry->LockPic(), 0);
        EXPECT_EQ(entry->GetBox().hotX, c.hotX);
        EXPECT_EQ(entry->GetBox().hotY, c.hotY);
    }

    // A hotspot set in the script is only moved into the box.
    picture->SetHotspot(3, 2);
    auto entry = Entry(PicturePreparation::kTrueColor, "p.bmp", "m.bmp");
    ASSERT_EQ(entry->LockPic(), 0);
    // Script hotspot (3,2) minus the corner (2,1) is (1,1).
    EXPECT_EQ(entry->GetBox().hotX, 1);
    EXPECT_EQ(entry->GetBox().hotY, 1);
}

TEST_F(PicturePreparationTest, ScalingComesBeforeTheBox) {
    DibPtr image = Picture24(101, 31, [](int, int) { return Grey(80); });
    WriteImage(Path("p.png"), image.get(), nullptr, ImageLoader::kTypePng);
    picture->SetScale(50);
    auto entry = Entry(PicturePreparation::kTrueColor, "p.png", nullptr);
    ASSERT_EQ(entry->LockPic(), 0);
    // Half of 101 x 31 is 50.5 x 15.5, and both are cut down to whole pixels.
    EXPECT_EQ(entry->GetWidth(), 50);
    EXPECT_EQ(entry->GetHeight(), 15);
    const auto& box = entry->GetBox();
    EXPECT_EQ(box.width, 50);
    EXPECT_EQ(box.height, 15);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);

    // A mask is scaled the same way: a 101 x 31 mask fits the 50 x 15 picture.
    WriteGreyBmp(Path("m.bmp"), 101, 31, [](int x, int) { return x < 50 ? 0 : 255; });
    auto masked = Entry(PicturePreparation::kTrueColor, "p.png", "m.bmp");
    ASSERT_EQ(masked->LockPic(), 0);
    EXPECT_EQ(masked->GetUncroppedWidth(), 50);
    // 50 of 101 mask columns are opaque, about 25 after halving. The range leaves room for how
    // scaling treats the edge column.
    EXPECT_GE(masked->GetBox().width, 24);
    EXPECT_LE(masked->GetBox().width, 28);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PicturePreparationTest, PicturesBeyond32767PixelsAreRefused) {
    // The file itself is within the limit; only scaling to 200 percent takes the width to 40000.
    // The refusal is reported like an unreadable file.
    DibPtr image = Picture24(20000, 1, [](int, int) { return Grey(10); });
    WriteImage(Path("p.png"), image.get(), nullptr, ImageLoader::kTypePng);
    picture->SetScale(200);
    auto entry = Entry(PicturePreparation::kTrueColor, "p.png", nullptr);
    EXPECT_EQ(entry->LockPic(), -1);
    EXPECT_FALSE(entry->IsPicLoaded());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Can't read image " + Path("p.png")});
}

TEST_F(PicturePreparationTest, UnreadableFilesAreReported) {
    testsupport::WriteFile(Path("bad.png"), "not a picture");
    auto entry = Entry(PicturePreparation::kTrueColor, "bad.png", nullptr);
    EXPECT_EQ(entry->LockPic(), -1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Can't read image " + Path("bad.png")});
    auto quick = Entry(PicturePreparation::kQuick, "missing.png", nullptr);
    EXPECT_EQ(quick->LockPic(), -1);
    // The earlier message is still in the list, so only the last one is compared. The quick
    // compile puts its own prefix before the text.
    EXPECT_EQ(BoxTexts().back(), "betaani: Can't read image " + Path("missing.png"));
    int errors = 0;
    for (const auto& [channel, text] : debug.Entries()) errors += channel == "VodororDLL_Error";
    // One debug entry for each of the two failed pictures, counted before the mask part below adds
    // to the log.
    EXPECT_EQ(errors, 2);

    // An unreadable mask: reported, and an opaque mask of the picture's size
    // stands in (the box is the whole picture).
    boxes.Clear();
    // The m.bmp written here is fully transparent and is not used by the entry. Had it been read
    // in place of bad.png, the box would be empty and not 4 x 3.
    Files(4, 3, [](int, int) { return 255; });
    auto masked = Entry(PicturePreparation::kTrueColor, "p.bmp", "bad.png");
    ASSERT_EQ(masked->LockPic(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Maske <" + Path("bad.png") + "> nicht OK!"});
    EXPECT_EQ(masked->GetBox().width, 4);
    EXPECT_EQ(masked->GetBox().height, 3);
    masked->LockMask();
    EXPECT_EQ(*masked->GetMaskXY(3, 2), 0);
}

TEST_F(PicturePreparationTest, AMaskOfAnotherSizeStopsTheCompile) {
    DibPtr image = Picture24(4, 3, Distinct);
    WriteBmp(Path("p.bmp"), image.get());
    WriteGreyBmp(Path("m.bmp"), 5, 3, [](int, int) { return 0; });
    auto entry = Entry(PicturePreparation::kTrueColor, "p.bmp", "m.bmp");
    // In dialog mode the report goes to a message box first and the exception then ends the
    // compile.
    EXPECT_THROW(entry->LockPic(), CUserException);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Fehler: Bild " + Path("p.bmp") + " und Maske " + Path("m.bmp") +
                                                   " sind verschieden gro\xDF!"});

    // Console mode prints the report and goes on with an opaque mask.
    boxes.Clear();
    auto console = Entry(PicturePreparation::kTrueColor, "p.bmp", "m.bmp", false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(console->LockPic(), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The search text stops before the \xDF byte, so the check does not depend on how that letter
    // is printed.
    EXPECT_NE(printed.find("sind verschieden gro"), std::string::npos);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(console->GetBox().width, 4);
}

TEST_F(PicturePreparationTest, TheMaskOfThePictureFileItself) {
    // A PNG with alpha: its own mask.
    DibPtr image = Picture24(4, 3, Distinct);
    // Column 0 is transparent, so the box starts at column 1 and is 3 wide.
    DibPtr alpha = Mask8(4, 3, [](int x, int) { return x == 0 ? 255 : 0; });
    WriteImage(Path("a.png"), image.get(), alpha.get(), ImageLoader::kTypePng);
    auto entry = Entry(PicturePreparation::kTrueColor, "a.png", "a.png");
    ASSERT_EQ(entry->LockPic(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Hey, we have a Alpha Channel!!"});
    EXPECT_EQ(entry->GetBox().left, 1);
    EXPECT_EQ(entry->GetWidth(), 3);
    entry->LockMask();
    // Cropped column 0 is source column 1, which is opaque.
    EXPECT_EQ(*entry->GetMaskXY(0, 0), 0);
    entry->UnlockMask();
    entry->UnlockPic();

    // Uncropped, the mask is the loader's and goes with the picture.
    auto quick = Entry(PicturePreparation::kQuick, "a.png", "a.png");
    ASSERT_EQ(quick->LockPic(), 0);
    quick->LockMask();
    // Without cropping, column 0 is still the transparent one.
    EXPECT_EQ(*quick->GetMaskXY(0, 2), 255);
    quick->UnlockPic();
    EXPECT_FALSE(quick->IsMaskLoaded());

    // The screen compiler reads the file again with a loader of its own.
    auto screen = Entry(PicturePreparation::kScreen, "a.png", "a.png");
    ASSERT_EQ(screen->LockPic(), 0);
    EXPECT_EQ(screen->GetWidth(), 3);

    // A picture without transparency serves as its own mask, in grey.
    boxes.Clear();
    // The white column 3 reads as mask value 255 and is cut off, which leaves columns 0 to 2.
    DibPtr grey = Picture24(4, 3, [](int x, int) { return x == 3 ? Grey(255) : Grey(0); });
    WriteImage(Path("g.png"), grey.get(), nullptr, ImageLoader::kTypePng);
    auto plain = Entry(PicturePreparation::kTrueColor, "g.png", "g.png");
    ASSERT_EQ(plain->LockPic(), 0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(plain->GetBox().width, 3);
    EXPECT_EQ(plain->GetBox().left, 0);
}

TEST_F(PicturePreparationTest, AMaskOnlyPictureTakesItsSizeFromTheMask) {
    WriteGreyBmp(Path("m.bmp"), 5, 4, [](int x, int y) { return x == 1 && y == 2 ? 0 : 255; });
    auto entry = Entry(PicturePreparation::kTrueColor, nullptr, "m.bmp");
    // With no picture to lock, loading the mask is what sets the sizes, and ShrinkPic is then
    // called directly to measure the box.
    entry->LockMask();
    EXPECT_EQ(entry->GetWidth(), 5);
    EXPECT_EQ(entry->GetUncroppedHeight(), 4);
    PicturePreparation::PicInfo box;
    entry->ShrinkPic(&box);
    EXPECT_EQ(box.width, 1);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.hotX, -1);
    EXPECT_EQ(box.hotY, -2);
}

TEST_F(PicturePreparationTest, UndoAntialiasingTakesTheWhiteMatteOut) {
    // Grey pixels and their mask values; the last ends dark.
    const int masks[] = {128, 100, 0, 255, 200};
    const int colours[] = {128, 200, 77, 77, 205};
    DibPtr image = Picture24(5, 1, [&](int x, int) { return Grey(colours[x]); });
    WriteBmp(Path("p.bmp"), image.get());
    WriteGreyBmp(Path("m.bmp"), 5, 1, [&](int x, int) { return masks[x]; });

    const int expected[] = {0, (100 * 255) / 155, 77, 77, (5 * 255) / 55};
    auto entry = Entry(PicturePreparation::kTrueColor, "p.bmp", "m.bmp");
    ASSERT_EQ(entry->LockPic(), 0);
    // Cropping would shift the columns against expected[], so the transparent pixel sits at x = 3
    // with a visible one after it.
    ASSERT_EQ(entry->GetWidth(), 5);  // the transparent pixel lies inside the box
    entry->UndoAntialiasing();
    // The mask is gone once the matte has been removed.
    EXPECT_FALSE(entry->IsMaskLoaded());
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(entry->GetPicXY(x, 0)[c], expected[x]);
    }
    // The screen compiler blackens what ends below 32 in every byte.
    auto screen = Entry(PicturePreparation::kScreen, "p.bmp", "m.bmp");
    ASSERT_EQ(screen->LockPic(), 0);
    screen->UndoAntialiasing();
    // Of the expected values only the last, 23, is changed by this: it becomes 0, while 164 and 77
    // stay.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(screen->GetPicXY(x, 0)[0], expected[x] < 32 ? 0 : expected[x]);
}

}  // namespace
