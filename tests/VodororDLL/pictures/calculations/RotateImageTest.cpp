/*
 * Checks rotation and mirroring of pictures with an optional grey mask, in which 0 is opaque and
 * 255 transparent. A rotation takes two steps: SetImage accepts or refuses the picture and mask,
 * then Rotate or RotateSimple hands out new DIBs and moves the hotspot, which the helper Turn
 * collects into one owning result. Quarter turns are compared pixel by pixel through letters
 * stored in the blue byte, while 30 degree turns are checked at points whose source position is
 * worked out by hand. The last tests run the same rotation on PDibPicture objects and mirror an
 * image in place.
 */
#include "VodororDLL/pictures/calculations/RotateImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/MessageBox.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "tests/VodororDLL/support/PDibPtr.h"

namespace {

using testing_pictures::PDibPtr;

// A DIB (bits 24, 8, or -8 for a grey mask) with its row table, row 0 the bottom row.
struct Image {
    PDibPtr dib;
    // The table belongs to this object, but its entries point into the pixels of `dib`, so they
    // are valid only as long as that DIB lives.
    std::unique_ptr<unsigned char*[]> rows;

    Image(int bits, int width, int height) : dib(PDibPicture::CreateDib(bits, width, height)) { Index(); }
    // Takes ownership of a DIB that a rotation handed out.
    explicit Image(BITMAPINFOHEADER* adopt) : dib(adopt) { Index(); }
    void Index() {
        unsigned char** table = nullptr;
        // The depth comes from the header, not from the constructor argument, which may be -8.
        PDibPicture::CreateRowPointer(static_cast<short>(dib->biBitCount), dib.get(), &table);
        rows.reset(table);
    }
    int Width() const { return dib->biWidth; }
    int Height() const { return dib->biHeight; }
    // Depths other than 24 are read as one byte per pixel.
    unsigned char* Pixel(int x, int y) const { return rows[y] + (dib->biBitCount == 24 ? 3 * x : x); }
};

struct PixelColour {
    // In the order of the bytes in a 24-bit pixel. Being int, they print as numbers and take
    // coordinates without a cast.
    int b, g, r;
    bool operator==(const PixelColour&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PixelColour& c) {
    return out << '(' << c.b << ',' << c.g << ',' << c.r << ')';
}

PixelColour ImagePixelAt(const Image& image, int x, int y) {
    const unsigned char* p = image.Pixel(x, y);
    return {p[0], p[1], p[2]};
}
void Set(Image& image, int x, int y, PixelColour c) {
    unsigned char* p = image.Pixel(x, y);
    p[0] = static_cast<unsigned char>(c.b);
    p[1] = static_cast<unsigned char>(c.g);
    p[2] = static_cast<unsigned char>(c.r);
}
void FillMask(Image& mask, unsigned char value) {
    for (int y = 0; y < mask.Height(); ++y) std::fill_n(mask.rows[y], mask.Width(), value);
}

constexpr PixelColour kRotateRed{0, 0, 255};
constexpr PixelColour kRotateBlue{255, 0, 0};
constexpr PixelColour kRotateGreen{0, 255, 0};
constexpr PixelColour kRotateWhite{255, 255, 255};

// The result of one rotation, owning its DIBs.
struct Rotated {
    int result = 0;
    int hotX = 0, hotY = 0;
    std::unique_ptr<Image> picture, mask;
};

// Runs one rotation and gathers what it returns through its reference parameters. The hotspot goes
// in as a source position and comes back as a position in the result.
Rotated Turn(RotateImage& rotate, double degrees, int hotX, int hotY, bool simple = false) {
    Rotated out;
    BITMAPINFOHEADER* picture = nullptr;
    BITMAPINFOHEADER* mask = nullptr;
    out.hotX = hotX;
    out.hotY = hotY;
    out.result = simple ? rotate.RotateSimple(degrees, out.hotX, out.hotY, picture, mask)
                        : rotate.Rotate(degrees, out.hotX, out.hotY, picture, mask);
    // A pointer the call left null stays null in the result, so a test can tell that no picture or
    // mask was made.
    if (picture) out.picture = std::make_unique<Image>(picture);
    if (mask) out.mask = std::make_unique<Image>(mask);
    return out;
}

// Labels pixels by their blue byte: 3 x 2, displayed (top row first)
//   d e f
//   a b c
Image Labelled() {
    Image image(24, 3, 2);
    // Index 0 is the bottom row, so "abc" is displayed below "def".
    const char* labels[2] = {"abc", "def"};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) Set(image, x, y, {labels[y][x], 0, 0});
    }
    return image;
}

// The labels of an image, top row first.
std::vector<std::string> Labels(const Image& image) {
    std::vector<std::string> out;
    // Walks down from the highest row because row 0 is the bottom one.
    for (int y = image.Height() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < image.Width(); ++x) row += static_cast<char>(ImagePixelAt(image, x, y).b);
        out.push_back(row);
    }
    return out;
}

TEST(RotateImageTest, QuarterTurnsCopyExactlyAndCarryTheHotspot) {
    struct Case {
        double degrees;
        std::vector<std::string> expected;
        bool simpleOnly;  // RotateSimple takes the nearest quarter turn; Rotate would resample
    };
    const std::vector<std::string> none = {"def", "abc"};
    // Turning left brings the right column, f above c, to the top row. Pixel (x, y) goes to
    // (height - 1 - y, x), so f at (2, 1) lands at (0, 2).
    const std::vector<std::string> left = {"fc", "eb", "da"};
    const std::vector<std::string> half = {"cba", "fed"};
    const std::vector<std::string> right = {"ad", "be", "cf"};
    // 44 and 46 lie on either side of the switch from no turn to a left turn. 450 is 90 after a
    // full turn, and -135.5 equals 224.5, which is 44.5 from 180 but 45.5 from 270.
    const Case cases[] = {{0, none, false},    {44, none, true},    {46, left, true},
                          {90, left, false},   {180, half, false},  {270, right, false},
                          {-90, right, false}, {450, left, false},  {-135.5, half, true},
                          {90.001, left, false}};  // near enough to stay axis-parallel
    Image source = Labelled();
    RotateImage rotate;
    ASSERT_EQ(rotate.SetImage(source.dib.get(), nullptr), 0);
    for (const Case& c : cases) {
        // RotateSimple runs with hotspots on f and a, Rotate with one on b. The letters are all
        // different, so comparing the hotspot pixel proves its position.
        for (const auto& [hx, hy, simple] : {std::tuple{2, 1, true}, std::tuple{0, 0, true}, std::tuple{1, 0, false}}) {
            if (!simple && c.simpleOnly) continue;
            SCOPED_TRACE(testing::Message() << c.degrees << " hotspot " << hx << "," << hy << " simple " << simple);
            Rotated out = Turn(rotate, c.degrees, hx, hy, simple);
            ASSERT_EQ(out.result, 0);
            ASSERT_TRUE(out.picture);
            EXPECT_FALSE(out.mask);
            EXPECT_EQ(Labels(*out.picture), c.expected);
            // The hotspot stays on the pixel it was on.
            EXPECT_EQ(ImagePixelAt(*out.picture, out.hotX, out.hotY), ImagePixelAt(source, hx, hy));
        }
    }
}

TEST(RotateImageTest, CropsToTheVisibleBoxBeforeTurning) {
    // Visible (mask below 245) in the box (1, 1)-(10, 4) of 12 x 6.
    Image picture(24, 12, 6);
    Image mask(8, 12, 6);
    FillMask(mask, 255);
    for (int y = 1; y <= 4; ++y) {
        for (int x = 1; x <= 10; ++x) {
            // Column 10 holds 244, the highest value still visible, so the box reaches it only if
            // the limit is exact. The other values tell the row.
            mask.Pixel(x, y)[0] = static_cast<unsigned char>(x == 10 ? 244 : 10 * y);
            // Stores the pixel's own coordinates as its colour, so a result pixel names where it
            // came from.
            Set(picture, x, y, {x, y, 0});
        }
    }
    mask.Pixel(0, 0)[0] = 245;  // not visible at the default tolerance

    RotateImage rotate;
    ASSERT_EQ(rotate.SetImage(picture.dib.get(), mask.dib.get()), 0);
    // The box is 10 x 4 and starts at (1, 1), so hotspot (3, 4) is (2, 3) inside it. The left turn
    // takes that to (4 - 1 - 3, 2) = (0, 2) in a 4 x 10 result.
    Rotated out = Turn(rotate, 90, 3, 4);
    ASSERT_EQ(out.result, 0);
    ASSERT_TRUE(out.picture && out.mask);
    EXPECT_EQ(out.picture->Width(), 4);
    EXPECT_EQ(out.picture->Height(), 10);
    EXPECT_EQ(out.hotX, 0);
    EXPECT_EQ(out.hotY, 2);
    EXPECT_EQ(ImagePixelAt(*out.picture, out.hotX, out.hotY), (PixelColour{3, 4, 0}));
    EXPECT_EQ(out.mask->Pixel(out.hotX, out.hotY)[0], 40);
    EXPECT_EQ(out.mask->Pixel(0, 9)[0], 244);  // (10, 4) lands top left

    // A higher tolerance, taken at the next SetImage, widens the box to (0, 0).
    rotate.SetMaskTolerance(246);
    ASSERT_EQ(rotate.SetImage(picture.dib.get(), mask.dib.get()), 0);
    out = Turn(rotate, 0, 3, 4);
    // With 246 the value 245 at (0, 0) counts as visible, so the box runs from (0, 0) to (10, 4).
    // It now starts at the origin, and without a turn the hotspot keeps its coordinates.
    EXPECT_EQ(out.picture->Width(), 11);
    EXPECT_EQ(out.picture->Height(), 5);
    EXPECT_EQ(out.hotX, 3);
    EXPECT_EQ(out.hotY, 4);

    // Nothing visible: an empty result.
    FillMask(mask, 255);
    ASSERT_EQ(rotate.SetImage(picture.dib.get(), mask.dib.get()), 0);
    out = Turn(rotate, 30, 0, 0);
    // An empty box is no error: the call succeeds and still hands out a picture, of size 0 x 0.
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.picture->Width(), 0);
    EXPECT_EQ(out.picture->Height(), 0);
}

TEST(RotateImageTest, RefusesPicturesThatDoNotFitAndThenHasNoImage) {
    struct Case {
        const char* name;
        int pictureBits, maskBits, maskWidth, maskHeight;
        int expected;
        const char* text;
    };
    // The picture is 4 x 3 throughout. Each case breaks one condition only, so the code and text
    // can be put down to that condition: -3 for the picture's depth, -1 for the size, -2 for the
    // mask's depth.
    const Case cases[] = {
        {"8-bit picture", 8, 8, 4, 3, -3, "Pic is not TrueColor"},
        {"mask height", 24, 8, 4, 2, -1, "Pic and Mask don't belong together,\n(size is different)"},
        {"mask width", 24, -8, 5, 3, -1, "Pic and Mask don't belong together,\n(size is different)"},
        {"24-bit mask", 24, 24, 4, 3, -2, "Mask is not a grayscale picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingMessageBoxes boxes;
        // Sends message boxes to the recorder while in scope, so no dialog waits for a click. It
        // is declared after `boxes` and therefore goes away before it.
        platform::ScopedMessageBoxBackend scoped(&boxes);
        Image picture(c.pictureBits, 4, 3);
        Image mask(c.maskBits, c.maskWidth, c.maskHeight);
        Image good(24, 4, 3);
        RotateImage rotate;
        // A valid image is set first, so the -4 at the end of the loop shows that a refused
        // SetImage also drops the image held before.
        ASSERT_EQ(rotate.SetImage(good.dib.get(), nullptr), 0);
        EXPECT_EQ(rotate.SetImage(picture.dib.get(), mask.dib.get()), c.expected);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, c.text);
        EXPECT_EQ(boxes.Shown()[0].caption, "Alert");
        EXPECT_EQ(Turn(rotate, 90, 0, 0).result, -4);
    }
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend scoped(&boxes);
    RotateImage rotate;
    // No SetImage came before, which gives the same -4 as a refused one.
    EXPECT_EQ(Turn(rotate, 30, 0, 0).result, -4);
    // A missing picture is reported with the code for an unsuitable one.
    EXPECT_EQ(rotate.SetImage(nullptr, nullptr), -3);
}

TEST(RotateImageTest, OtherQualitiesDoNothing) {
    Image picture(24, 4, 3);
    RotateImage rotate;
    ASSERT_EQ(rotate.SetImage(picture.dib.get(), nullptr), 0);
    rotate.SetQuality(1);
    Rotated out = Turn(rotate, 30, 1, 2);
    // Success alone does not mean there is a picture: with this quality the call returns 0, hands
    // out nothing and leaves the hotspot as it was passed.
    EXPECT_EQ(out.result, 0);
    EXPECT_FALSE(out.picture);
    EXPECT_EQ(out.hotX, 1);
    EXPECT_EQ(out.hotY, 2);
}

TEST(RotateImageTest, WeightsPeakOnTheNeighbourUnderTheSamplePoint) {
    // The first two arguments place the sample point between pixels, 32 being half a pixel; the
    // last two choose the neighbour, with 2 being the one under the point at offset 0.
    EXPECT_EQ(RotateImage::Weight(0, 0, 2, 2), 65535);
    EXPECT_EQ(RotateImage::Weight(32, 32, 2, 2), RotateImage::Weight(32, 32, 3, 3));  // halfway: symmetric
    // e^-1.8 is 0.165, or about 10830 of 65535, below the limit of 13107.
    EXPECT_LT(RotateImage::Weight(0, 0, 2, 3), 65535 / 5);                           // one pixel away: e^-1.8
}

// 20 x 20, blue left of x = 10 and red from it, turned 30 degrees about (10, 10).
// The turned corners span x and y from floor(-3.16) to floor(22.79), so the
// result is 30 x 30 with the hotspot at (16, 16).
class GoodRotation : public testing::TestWithParam<bool> {};

// Runs once without and once with a fully opaque mask. The turn and size must be the same in both;
// only the treatment of the border differs.
TEST_P(GoodRotation, TurnsCounterClockwiseAboutTheHotspot) {
    const bool withMask = GetParam();
    Image picture(24, 20, 20);
    Image mask(8, 20, 20);
    FillMask(mask, 0);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) Set(picture, x, y, x < 10 ? kRotateBlue : kRotateRed);
    }
    RotateImage rotate;
    ASSERT_EQ(rotate.SetImage(picture.dib.get(), withMask ? mask.dib.get() : nullptr), 0);
    Rotated out = Turn(rotate, 30, 10, 10);
    ASSERT_EQ(out.result, 0);
    ASSERT_TRUE(out.picture);
    ASSERT_EQ(out.mask != nullptr, withMask);
    EXPECT_EQ(out.picture->Width(), 30);
    EXPECT_EQ(out.picture->Height(), 30);
    EXPECT_EQ(out.hotX, 16);
    EXPECT_EQ(out.hotY, 16);

    // (21, 19) maps back to (15.83, 10.10), (11, 13) to (4.17, 9.90).
    EXPECT_EQ(ImagePixelAt(*out.picture, 21, 19), kRotateRed);
    // Both points lie more than five pixels from the colour edge and well inside the picture, so
    // no other colour mixes in and the match can be exact.
    EXPECT_EQ(ImagePixelAt(*out.picture, 11, 13), kRotateBlue);
    // Far from the picture: untouched, white and transparent.
    EXPECT_EQ(ImagePixelAt(*out.picture, 0, 0), kRotateWhite);
    // Lies (13, 13) from the hotspot and maps back to about (27.76, 14.76), well past the last
    // column, 19.
    EXPECT_EQ(ImagePixelAt(*out.picture, 29, 29), kRotateWhite);
    if (withMask) {
        EXPECT_EQ(out.mask->Pixel(21, 19)[0], 0);
        EXPECT_EQ(out.mask->Pixel(0, 0)[0], 255);
        // Along the border the mask fades.
        bool partial = false;
        // The source corner (0, 0) lands near (12.34, 2.34), so row 2 just grazes the picture,
        // where opaque pixels blend with the transparent outside.
        for (int x = 0; x < 30; ++x) partial |= out.mask->Pixel(x, 2)[0] > 0 && out.mask->Pixel(x, 2)[0] < 255;
        EXPECT_TRUE(partial);
    } else {
        // Outside counts as white: border pixels are mixed with it.
        bool lighter = false;
        for (int x = 0; x < 30; ++x) {
            const PixelColour c = ImagePixelAt(*out.picture, x, 2);
            lighter |= c.g > 0 && c.g < 255;  // only white brings green
        }
        EXPECT_TRUE(lighter);
    }
}

// Bool() supplies false and true, the two values of `withMask`.
INSTANTIATE_TEST_SUITE_P(RotateImageTest, GoodRotation, testing::Bool());

TEST(RotateImageTest, TransparentPixelsLendNoColour) {
    // Opaque red with a transparent green stripe in columns 8 to 11.
    Image picture(24, 20, 20);
    Image mask(8, 20, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool stripe = x >= 8 && x <= 11;
            Set(picture, x, y, stripe ? kRotateGreen : kRotateRed);
            // The stripe is as transparent as the outside, but it has a colour of its own that
            // would show if it leaked.
            mask.Pixel(x, y)[0] = stripe ? 255 : 0;
        }
    }
    RotateImage rotate;
    ASSERT_EQ(rotate.SetImage(picture.dib.get(), mask.dib.get()), 0);
    Rotated out = Turn(rotate, 30, 10, 10);
    ASSERT_TRUE(out.picture && out.mask);
    // (14, 15) maps back to (7.77, 10.13), beside the stripe.
    EXPECT_EQ(ImagePixelAt(*out.picture, 14, 15), kRotateRed);
    // The nearest source column is 8, part of the stripe. It still counts towards the mask, which
    // therefore lies between opaque and transparent, although it adds nothing to the colour.
    const int m = out.mask->Pixel(14, 15)[0];
    EXPECT_GT(m, 0);
    EXPECT_LT(m, 255);
}

TEST(RotatePDibPicTest, RotatesIntoANewOrReusedPictureWithItsHotspot) {
    PDibPicture source(24, 10, 4, 1, 1);
    // The whole picture is made opaque, so nothing is cropped and the result sizes follow from 10
    // x 4.
    for (int y = 0; y < 4; ++y) std::fill_n(source.GetMaskRow(y), 10, 0);
    source.SetHotspot(2, 3);

    RotatePDibPic rotate(nullptr);
    ASSERT_EQ(rotate.SetImage(&source), 0);
    // A null pointer asks Rotate to create the picture; the caller then owns it.
    PDibPicture* destination = nullptr;
    ASSERT_EQ(rotate.Rotate(90, destination), 0);
    ASSERT_NE(destination, nullptr);
    std::unique_ptr<PDibPicture> owned(destination);
    EXPECT_EQ(destination->GetXSize(), 4);
    EXPECT_EQ(destination->GetYSize(), 10);
    // Hotspot (2, 3) in a picture 4 high goes to (4 - 1 - 3, 2) = (0, 2).
    EXPECT_EQ(destination->GetHotX(), 0);
    EXPECT_EQ(destination->GetHotY(), 2);
    EXPECT_EQ(destination->GetMaskRow(9)[3], 0);

    // Into the same picture again; pixels no source pixel reaches stay transparent white.
    ASSERT_EQ(rotate.Rotate(30, destination), 0);
    // The existing object is refilled, not replaced, so `owned` stays valid.
    EXPECT_EQ(destination, owned.get());
    // A 10 x 4 picture turned by 30 degrees spans about 10 * 0.866 + 4 * 0.5 = 10.66 across.
    EXPECT_GT(destination->GetXSize(), 10);
    EXPECT_EQ(destination->GetMaskRow(0)[0], 255);
    EXPECT_EQ(destination->GetDataRow(0)[0], 255);
    // The hotspot was in the top row, so part of its neighbours lie outside and fade the mask, but
    // the opaque pixel under it weighs most.
    EXPECT_LT(destination->GetMaskRow(destination->GetHotY())[destination->GetHotX()], 128);  // on the edge

    // A source without mask gives a destination without mask.
    PDibPicture plain(24, 10, 4, 1, 0);
    ASSERT_EQ(rotate.SetImage(&plain), 0);
    // The destination still has the mask of the previous turn, which this call must remove.
    ASSERT_EQ(rotate.Rotate(90, destination), 0);
    EXPECT_EQ(destination->GetMaskHeader(), nullptr);
    EXPECT_EQ(destination->GetXSize(), 4);
}

TEST(MirrorImageTest, SwapsPixelsEndForEndAndKeepsTheMiddle) {
    Image picture = Labelled();
    // Width 3 leaves a middle pixel with no partner and rows with padding, which must not be
    // swapped in with the pixels.
    Image mask(-8, 3, 2);
    for (int x = 0; x < 3; ++x) {
        mask.Pixel(x, 0)[0] = static_cast<unsigned char>(x + 1);
        mask.Pixel(x, 1)[0] = static_cast<unsigned char>(x + 4);
    }
    MirrorImage(picture.dib.get(), mask.dib.get());
    EXPECT_EQ(Labels(picture), (std::vector<std::string>{"fed", "cba"}));
    EXPECT_EQ(mask.rows[0][0], 3);
    EXPECT_EQ(mask.rows[0][1], 2);
    EXPECT_EQ(mask.rows[0][2], 1);
    // Row 1 held 4, 5, 6, so its first value shows that rows are mirrored separately and keep
    // their order.
    EXPECT_EQ(mask.rows[1][0], 6);

    MirrorImage(picture.dib.get(), nullptr);  // and back, without a mask
    EXPECT_EQ(Labels(picture), (std::vector<std::string>{"def", "abc"}));
}

}  // namespace
