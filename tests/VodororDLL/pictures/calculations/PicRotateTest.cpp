/*
 * Checks picture rotation with sources whose colours hold their own coordinates, so a turned pixel
 * tells where it came from. The rotator splits an angle into quarter turns and a residual from -45
 * to 45 degrees; the tests check that split, then the exact copies that whole quarters give, then
 * the blended results of other angles through sums of opacity. The remaining tests cover making,
 * keeping and resizing the destination, and the inputs refused with -1.
 */
#include "VodororDLL/pictures/calculations/PicRotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "tests/VodororDLL/pictures/CoordinatePicture.h"

namespace {

using PicturePtr = std::unique_ptr<PDibPicture>;

// Opens the rotator's state to the tests.
struct RotateProbe : PicRotate {
    // The column is shifted by 255, so that d = -255 lands on column 0.
    int Lerp(int f, int d) const { return m_aLerp[f][d + 255]; }
    int Quarter() const { return m_nQuarter; }
    double ShearY() const { return m_dShearY; }
    const PDibPicture* Work() const { return m_pWork.get(); }
};

// Pixel (x, y) is blue x, green y, red 200 + (x + y) % 50.
PicturePtr MakeRotateSource(int width, int height, int mask) {
    // The modulus keeps red between 200 and 249, so it fits a byte at any size. A mask of -1 asks
    // for a picture without one.
    return testpictures::CoordinatePicture(width, height, mask, [](int x, int y) { return 200 + (x + y) % 50; });
}

// Starts from a null destination, so the rotator makes the picture and the returned pointer owns
// it. The check is an EXPECT because ASSERT needs a function returning void.
PicturePtr RotateInto(PicRotate& rotate, PDibPicture& source, double angle) {
    PDibPicture* destination = nullptr;
    EXPECT_EQ(rotate.Rotate(&source, &destination, angle), 0);
    return PicturePtr(destination);
}

// Mask bytes run the other way: 0 is opaque and gives 255, 255 is transparent and gives 0. The row
// accessors take y before x.
double Opacity(const PDibPicture& picture, int x, int y) { return 255 - *picture.GetMaskRow(y, x); }

// An entry is f * d / 32 plus 0.5, cut towards zero, so negative values do not mirror positive
// ones: 16 * -100 / 32 is -50, plus 0.5 is -49.5, which gives -49.
TEST(PicRotateTest, InterpolationTableTruncatesAfterAddingAHalf) {
    const RotateProbe probe;
    EXPECT_EQ(probe.Lerp(16, 100), 50);
    EXPECT_EQ(probe.Lerp(16, -100), -49);
    EXPECT_EQ(probe.Lerp(0, 256), 0);
    EXPECT_EQ(probe.Lerp(31, -255), -246);
    EXPECT_EQ(probe.Lerp(31, 1), 1);
}

TEST(PicRotateTest, AngleSplitsIntoQuarterTurnsAndAResidual) {
    struct Case {
        double angle;
        int quarter;
        double residual;
    };
    // Both 45 and -45 stay in quarter 0; one degree further changes the quarter and the sign of
    // the residual. -46 is -90 + 44, and quarter -1 counts as 3. The last case is ten million full
    // turns plus 30 degrees.
    const Case cases[] = {{45, 0, 45},  {46, 1, -44},   {-45, 0, -45}, {-46, 3, 44},
                          {405, 0, 45}, {-270, 1, 0},   {180, 2, 0},   {3600000000.0 + 30, 0, 30}};
    for (const Case& c : cases) {
        const PicturePtr source = MakeRotateSource(6, 4, 0);
        RotateProbe rotate;
        const PicturePtr destination = RotateInto(rotate, *source, c.angle);
        EXPECT_EQ(rotate.Quarter(), c.quarter) << c.angle;
        EXPECT_NEAR(rotate.ShearY(), std::sin(c.residual * std::numbers::pi / 180), 1e-9) << c.angle;
    }
}

TEST(PicRotateTest, QuarterTurnsAreExactCopiesWithATransparentMargin) {
    // Turned pixel (column k, row i) of the destination comes from these
    // source pixels; the turned picture sits at column 1, row 3.
    const int w = 6, h = 4;
    for (const int quarter : {0, 1, 2, 3}) {
        SCOPED_TRACE(quarter);
        const PicturePtr source = MakeRotateSource(w, h, 0);
        *source->GetMaskRow(1, 2) = 77;
        source->SetHotspot(w / 2, h / 2);
        PicRotate rotate;
        const PicturePtr turned = RotateInto(rotate, *source, 90.0 * quarter);
        // Odd quarters swap the sides, so 6 x 4 becomes 4 x 6. The margin does not turn along: one
        // column on either side and three rows at either end make that 6 x 12.
        const int tw = quarter % 2 ? h : w, th = quarter % 2 ? w : h;
        ASSERT_EQ(turned->GetXSize(), tw + 2);
        ASSERT_EQ(turned->GetYSize(), th + 6);
        for (int y = 0; y < th + 6; ++y) {
            for (int x = 0; x < tw + 2; ++x) {
                const int i = y - 3, k = x - 1;
                if (i < 0 || i >= th || k < 0 || k >= tw) {
                    EXPECT_EQ(*turned->GetMaskRow(y, x), 255) << x << "," << y;
                    continue;
                }
                // Indexed by the quarter. For one quarter, k = 1 and i = 3 come from source column
                // 3 and row 4 - 1 - 1 = 2, the hotspot, which therefore lands at column 2, row 6
                // of the destination.
                const int sx[4] = {k, i, w - 1 - k, w - 1 - i};
                const int sy[4] = {i, h - 1 - k, h - 1 - i, k};
                const unsigned char* expected = source->GetDataRow(sy[quarter], sx[quarter]);
                const unsigned char* actual = turned->GetDataRow(y, x);
                ASSERT_EQ(std::vector(actual, actual + 3), std::vector(expected, expected + 3)) << x << "," << y;
                ASSERT_EQ(*turned->GetMaskRow(y, x), *source->GetMaskRow(sy[quarter], sx[quarter]));
            }
        }
        // The hotspot is the pixel the source hotspot went to.
        const unsigned char* hot = turned->GetDataRow(turned->GetHotY(), turned->GetHotX());
        EXPECT_EQ(hot[0], w / 2);
        EXPECT_EQ(hot[1], h / 2);
    }
}

// 100, 200 and -117 degrees combine quarters 1, 2 and 3 with residuals of 10, 20 and -27, so the
// hotspot must follow both parts of the turn.
TEST(PicRotateTest, HotspotFollowsItsPixelAtAnyAngle) {
    // A 3 x 3 opaque block around the hotspot on a transparent picture: the
    // turned block's centre of opacity lies on the new hotspot.
    for (const double angle : {10.0, 30.0, -30.0, 45.0, 100.0, 200.0, -117.0}) {
        SCOPED_TRACE(angle);
        const PicturePtr source = MakeRotateSource(31, 20, 255);
        const int hx = 7, hy = 13;
        for (int y = hy - 1; y <= hy + 1; ++y) {
            for (int x = hx - 1; x <= hx + 1; ++x) *source->GetMaskRow(y, x) = 0;
        }
        source->SetHotspot(hx, hy);
        PicRotate rotate;
        const PicturePtr turned = RotateInto(rotate, *source, angle);
        // Positions are weighted by opacity, so the mean stays the block's centre even where its
        // edges are blended.
        double sum = 0, sumX = 0, sumY = 0;
        for (int y = 0; y < turned->GetYSize(); ++y) {
            for (int x = 0; x < turned->GetXSize(); ++x) {
                const double o = Opacity(*turned, x, y);
                sum += o;
                sumX += o * x;
                sumY += o * y;
            }
        }
        EXPECT_NEAR(sum / 255, 9, 0.5);  // the block keeps its area
        EXPECT_NEAR(sumX / sum, turned->GetHotX(), 0.1);
        EXPECT_NEAR(sumY / sum, turned->GetHotY(), 0.1);
    }
}

TEST(PicRotateTest, UniformSquareKeepsItsColourInsideAndGetsSoftEdges) {
    const int n = 40;
    PDibPicture source(24, n, n, 1, 1);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            unsigned char* p = source.GetDataRow(y, x);
            p[0] = 10, p[1] = 120, p[2] = 230;
            *source.GetMaskRow(y, x) = 0;
        }
    }
    source.SetHotspot(n / 2, n / 2);
    for (const double angle : {7.0, -20.0, 33.0}) {
        SCOPED_TRACE(angle);
        PicRotate rotate;
        const PicturePtr turned = RotateInto(rotate, source, angle);
        const double a = angle * std::numbers::pi / 180;
        // The square's centre: the hotspot pixel lay half a pixel up and right of it.
        const double cx = turned->GetHotX() - 0.5 * (std::cos(a) - std::sin(a));
        // Pixel centres run from 0 to 39, so the middle is 19.5 and the hotspot 20. That offset of
        // (0.5, 0.5) turns with the square: at 7 degrees it is about (0.435, 0.557).
        const double cy = turned->GetHotY() - 0.5 * (std::sin(a) + std::cos(a));
        double area = 0;
        int partial = 0;
        for (int y = 0; y < turned->GetYSize(); ++y) {
            for (int x = 0; x < turned->GetXSize(); ++x) {
                // The pixel in the square's own frame.
                const double u = std::cos(a) * (x - cx) + std::sin(a) * (y - cy);
                const double v = -std::sin(a) * (x - cx) + std::cos(a) * (y - cy);
                // Signed distance to the border, negative inside: -20 at the centre. Within 1.5
                // pixels of the border the opacity is left open, because the edge is blended
                // there.
                const double edge = std::max(std::abs(u), std::abs(v)) - n / 2.0;
                const double o = Opacity(*turned, x, y);
                area += o / 255;
                if (o > 0) {
                    // Every visible pixel has the square's colour.
                    const unsigned char* p = turned->GetDataRow(y, x);
                    // Exact even at partial opacity: colour from the transparent surroundings must
                    // not be mixed in.
                    ASSERT_EQ(p[0], 10);
                    ASSERT_EQ(p[1], 120);
                    ASSERT_EQ(p[2], 230);
                }
                if (edge < -1.5) {
                    ASSERT_EQ(o, 255) << x << "," << y;  // inside: opaque
                }
                if (edge > 1.5) {
                    ASSERT_EQ(o, 0) << x << "," << y;  // outside: transparent
                }
                partial += o > 0 && o < 255;
            }
        }
        // Blending may spread the border but must keep the total, 1600 pixels give or take 20.
        EXPECT_NEAR(area, n * n, n * 0.5);
        EXPECT_GT(partial, 2 * n);  // anti-aliased edges
    }
}

TEST(PicRotateTest, SourceWithoutMaskTurnsOpaqueWithTransparentCorners) {
    const PicturePtr source = MakeRotateSource(20, 20, -1);
    source->SetHotspot(10, 10);
    PicRotate rotate;
    const PicturePtr turned = RotateInto(rotate, *source, 30);
    // The turned square leaves the corners uncovered, so the result needs a mask although the
    // source has none.
    ASSERT_NE(turned->GetMaskHeader(), nullptr);
    EXPECT_EQ(Opacity(*turned, turned->GetHotX(), turned->GetHotY()), 255);
    for (const auto& [x, y] : {std::pair{0, 0}, {turned->GetXSize() - 1, 0}, {0, turned->GetYSize() - 1},
                               {turned->GetXSize() - 1, turned->GetYSize() - 1}}) {
        EXPECT_EQ(Opacity(*turned, x, y), 0) << x << "," << y;
    }
}

TEST(PicRotateTest, LargerExistingDestinationKeepsItsSize) {
    const PicturePtr source = MakeRotateSource(10, 10, 0);
    PDibPicture* destination = new PDibPicture(24, 100, 80, 1, 1);
    const PicturePtr owner(destination);
    PicRotate rotate;
    ASSERT_EQ(rotate.Rotate(source.get(), &destination, 30), 0);
    EXPECT_EQ(destination, owner.get());
    EXPECT_EQ(destination->GetXSize(), 100);
    EXPECT_EQ(destination->GetYSize(), 80);
    // The turn needs only 16 x 20 pixels; the far corner of the kept picture must be transparent.
    EXPECT_EQ(Opacity(*destination, 99, 79), 0);

    // A smaller one gets the size the turn needs.
    PDibPicture* small = new PDibPicture(24, 5, 5, 1, 1);
    const PicturePtr smallOwner(small);
    ASSERT_EQ(rotate.Rotate(source.get(), &small, 30), 0);
    EXPECT_EQ(small->GetXSize(), 16);  // ceil(10 cos 30 + 10 sin 30) + 2
    // 13.66 rounded up to 14, plus the six margin rows.
    EXPECT_EQ(small->GetYSize(), 20);
}

// 20 and -20 degrees need the same size. The address alone would not reveal a re-initialisation in
// place, so the version is compared too.
TEST(PicRotateTest, WorkPictureIsKeptForTheSameSize) {
    const PicturePtr source = MakeRotateSource(12, 9, 0);
    RotateProbe rotate;
    const PicturePtr first = RotateInto(rotate, *source, 20);
    const PDibPicture* work = rotate.Work();
    const int32_t version = work->GetCurrentVersion();
    const PicturePtr second = RotateInto(rotate, *source, -20);
    EXPECT_EQ(rotate.Work(), work);
    EXPECT_EQ(work->GetCurrentVersion(), version);
}

TEST(PicRotateTest, DibFormsGiveThePicturesPixels) {
    const PicturePtr source = MakeRotateSource(9, 7, 0);
    PicRotate rotate;
    const PicturePtr turned = RotateInto(rotate, *source, 25);
    BITMAPINFOHEADER* picture = nullptr;
    BITMAPINFOHEADER* mask = nullptr;
    ASSERT_EQ(rotate.Rotate(source->GetPictureHeader(), source->GetMaskHeader(), &picture, &mask, 25), 0);
    PDibPicture wrapped(24, picture, mask, 0, nullptr, nullptr, true);
    ASSERT_EQ(wrapped.GetXSize(), turned->GetXSize());
    ASSERT_EQ(wrapped.GetYSize(), turned->GetYSize());
    for (int y = 0; y < turned->GetYSize(); ++y) {
        for (int x = 0; x < turned->GetXSize(); ++x) {
            ASSERT_EQ(*wrapped.GetMaskRow(y, x), *turned->GetMaskRow(y, x)) << x << "," << y;
        }
    }
}

TEST(PicRotateTest, RefusesWhatItCannotTurn) {
    PDibPicture eightBit(8, 4, 4, 1, 1);
    PDibPicture maskOnly(24, 4, 4, 0, 1);
    const PicturePtr source = MakeRotateSource(4, 4, 0);
    PicRotate rotate;
    PDibPicture* destination = nullptr;
    EXPECT_EQ(rotate.Rotate(&eightBit, &destination, 30), -1);
    EXPECT_EQ(rotate.Rotate(&maskOnly, &destination, 30), -1);
    EXPECT_EQ(rotate.Rotate(source.get(), &destination, std::nan("")), -1);
    EXPECT_EQ(rotate.Rotate(source.get(), &destination, INFINITY), -1);
    // Still null after four refusals, so no picture is handed out for a bad source or angle.
    EXPECT_EQ(destination, nullptr);

    // Even a turn by 0 adds the margin, so 4 x 4 would need 6 x 10. Re-initialising the
    // destination would destroy the pixels still to be read.
    PDibPicture* itself = source.get();
    EXPECT_EQ(rotate.Rotate(itself, &itself, 0), -1);  // the result needs a larger picture
    EXPECT_EQ(itself->GetXSize(), 4);
}

}  // namespace
