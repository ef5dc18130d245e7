#include "VodororDLL/pictures/calculations/PicScale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "VodororDLL/pictures/dib/PDibPicture.h"

// Reaches the scaler's private table and kernel.
struct PicScaleTestAccess {
    static const int32_t* Table() { return PicScale::sm_pExpTab; }
    static double Cubic(double t) { return PicScale::GetCubicCoeff(t); }
};

namespace {

using PicturePtr = std::unique_ptr<PDibPicture>;

struct ScaleBgr {
    int b, g, r;
};

// A 24-bit picture with the given parts, its pixels from the functions.
PicturePtr MakePicture(int width, int height, const std::function<ScaleBgr(int, int)>& colour,
                       const std::function<int(int, int)>& mask) {
    auto picture = std::make_unique<PDibPicture>(24, width, height, colour ? 1 : 0, mask ? 1 : 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (colour) {
                const ScaleBgr c = colour(x, y);
                unsigned char* pixel = picture->GetDataRowTable()[y] + 3 * x;
                pixel[0] = static_cast<unsigned char>(c.b);
                pixel[1] = static_cast<unsigned char>(c.g);
                pixel[2] = static_cast<unsigned char>(c.r);
            }
            if (mask) picture->GetMaskRowTable()[y][x] = static_cast<unsigned char>(mask(x, y));
        }
    }
    return picture;
}

int ChannelAt(const PDibPicture& picture, int x, int y, int b) { return picture.GetDataRowTable()[y][3 * x + b]; }
int Mask(const PDibPicture& picture, int x, int y) { return picture.GetMaskRowTable()[y][x]; }

// Scales by size (factor 0) or by factor into a new picture.
struct Scaled {
    int result;
    PicturePtr picture;
};
Scaled ScaleInto(PicScale& scale, PDibPicture& source, int width, int height, double factor = 0) {
    PDibPicture* destination = nullptr;
    const int result = factor != 0 ? scale.Scale(&source, &destination, factor)
                                   : scale.Scale(&source, &destination, width, height);
    return {result, PicturePtr(destination)};
}
Scaled ScaleInto(PDibPicture& source, int width, int height, double factor = 0) {
    PicScale scale;
    return ScaleInto(scale, source, width, height, factor);
}

const ScaleBgr kScaleGrey{77, 140, 201};
const auto kStepAt50 = [](int x, int) { return x < 50 ? ScaleBgr{0, 0, 0} : ScaleBgr{200, 200, 200}; };

TEST(PicScaleTest, SharedExponentialTable) {
    const PicScale scale;
    const int32_t* table = PicScaleTestAccess::Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(PicScale::kExpTableSize, 21293);
    const struct {
        int index, value;
    } cases[] = {{0, 65535}, {1, 65471}, {1024, 24108}, {10645, 2}, {10646, 1}, {21292, 1}};
    for (const auto& c : cases) EXPECT_EQ(table[c.index], c.value) << c.index;
}

TEST(PicScaleTest, CubicKernel) {
    const struct {
        double t, value;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {0.5, 0.5625}, {1.5, -0.0625}, {-0.5, 0.5625}, {-1.5, -0.0625}, {2.5, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PicScaleTestAccess::Cubic(c.t), c.value) << c.t;
}

// Sizes, and a uniform colour staying uniform wherever the result is not
// fully transparent, for both methods, with and without the guard against
// overflow, with every kind of mask.
TEST(PicScaleTest, KeepsAUniformColourAtEverySize) {
    enum MaskKind { kNone, kZero, kPartial };
    struct Case {
        int width, height, toWidth, toHeight;
        double factor;
        int wantWidth, wantHeight;
    };
    const Case cases[] = {
        {100, 50, 0, 0, 0.5, 50, 25},   // area sampling
        {60, 40, 0, 0, 0.1, 6, 4},      // area sampling, sums kept in 256ths
        {20, 20, 0, 0, 0.01, 1, 1},     // a size of 0 becomes 1
        {100, 50, 50, 0, 0, 50, 25},    // the height follows the width's factor
        {30, 20, 0, 0, 0, 30, 20},      // no size wanted: the same size
        {10, 10, 20, 5, 0, 20, 5},      // bicubic, growing in one direction
        {7, 5, 0, 0, 2.0, 14, 10},      // bicubic
    };
    PicScale scale;  // one scaler for all runs: each rebuilds its grids
    for (const Case& c : cases) {
        for (MaskKind kind : {kNone, kZero, kPartial}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.wantWidth << "x"
                                            << c.wantHeight << ", mask kind " << kind);
            std::function<int(int, int)> mask;
            if (kind != kNone) mask = [kind](int, int) { return kind == kZero ? 0 : 100; };
            const PicturePtr source = MakePicture(c.width, c.height, [](int, int) { return kScaleGrey; }, mask);
            const Scaled out = ScaleInto(scale, *source, c.toWidth, c.toHeight, c.factor);
            ASSERT_EQ(out.result, 0);
            ASSERT_EQ(out.picture->GetXSize(), c.wantWidth);
            ASSERT_EQ(out.picture->GetYSize(), c.wantHeight);
            ASSERT_EQ(out.picture->GetMaskRowTable() != nullptr, kind != kNone);
            for (int y = 0; y < c.wantHeight; ++y) {
                for (int x = 0; x < c.wantWidth; ++x) {
                    if (kind == kZero) {
                        ASSERT_EQ(Mask(*out.picture, x, y), 0) << x << "," << y;
                    }
                    if (kind == kPartial && Mask(*out.picture, x, y) == 255) continue;
                    ASSERT_EQ(ChannelAt(*out.picture, x, y, 0), kScaleGrey.b) << x << "," << y;
                    ASSERT_EQ(ChannelAt(*out.picture, x, y, 1), kScaleGrey.g) << x << "," << y;
                    ASSERT_EQ(ChannelAt(*out.picture, x, y, 2), kScaleGrey.r) << x << "," << y;
                }
            }
        }
    }
}

// Halving samples 4 x 4 taps per pixel with weight indices 2880, 320, 320,
// 2880 each way; the sharpening (s = 0.125: Q = 98304, R = -8192) then
// overshoots on the bright side of the edge and clamps the dark side at 0.
// Unsharpened, columns 22 ... 27 would be 0, 0, 8, 192, 200, 200.  At 0.1
// (s = 0.225: Q = 124518, R = -14745, sums kept in 256ths) the unsharpened
// row is 0, 0, 11, 189, 200, 200.  With a Gaussian factor of 0 every tap
// weighs the same: unsharpened 0, 0, 50, 150, 200, 200.
TEST(PicScaleTest, ShrinksByAreaSamplingAndSharpens) {
    const struct {
        double gauss;
        int width, height;
        double factor;
        int wantWidth, wantHeight, firstColumn;
        int expected[6];
    } cases[] = {
        {5.0, 100, 50, 0.5, 50, 25, 22, {0, 0, 0, 214, 201, 200}},
        {5.0, 60, 40, 0.1, 6, 4, 0, {0, 0, 0, 226, 202, 200}},
        {0.0, 100, 50, 0.5, 50, 25, 22, {0, 0, 43, 156, 206, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "g " << c.gauss << ", factor " << c.factor);
        PicScale scale(c.gauss);
        const int edge = c.width / 2;
        const PicturePtr source = MakePicture(
            c.width, c.height, [edge](int x, int) { return x < edge ? ScaleBgr{0, 0, 0} : ScaleBgr{200, 200, 200}; }, nullptr);
        const Scaled out = ScaleInto(scale, *source, 0, 0, c.factor);
        ASSERT_EQ(out.result, 0);
        ASSERT_EQ(out.picture->GetXSize(), c.wantWidth);
        ASSERT_EQ(out.picture->GetYSize(), c.wantHeight);
        for (int y = 0; y < c.wantHeight; ++y) {
            for (int i = 0; i < 6; ++i) {
                for (int b = 0; b < 3; ++b) {
                    const int x = c.firstColumn + i;
                    ASSERT_EQ(ChannelAt(*out.picture, x, y, b), c.expected[i]) << x << "," << y;
                }
            }
        }
    }
}

// A mask of zeros takes the colour-only path: the colours are those of the
// picture without mask, and the mask stays opaque also at the borders (where
// a real mask would count the outside as transparent).
TEST(PicScaleTest, ZeroMaskScalesAsColourOnly) {
    const PicturePtr plain = MakePicture(100, 50, kStepAt50, nullptr);
    const PicturePtr masked = MakePicture(100, 50, kStepAt50, [](int, int) { return 0; });
    const Scaled a = ScaleInto(*plain, 0, 0, 0.5);
    const Scaled b = ScaleInto(*masked, 0, 0, 0.5);
    for (int y = 0; y < 25; ++y) {
        EXPECT_EQ(std::memcmp(a.picture->GetDataRowTable()[y], b.picture->GetDataRowTable()[y], 150), 0) << y;
        for (int x = 0; x < 50; ++x) ASSERT_EQ(Mask(*b.picture, x, y), 0) << x << "," << y;
    }
}

// A mask without colours: the outside counts as transparent, so an opaque
// mask gets slightly transparent borders, which the sharpening then lifts.
TEST(PicScaleTest, ScalesAMaskWithoutColours) {
    BITMAPINFOHEADER* mask = PDibPicture::CreateDib(8, 20, 10);
    unsigned char** rows = nullptr;
    PDibPicture::CreateRowPointer(8, mask, &rows);
    for (int y = 0; y < 10; ++y) std::memset(rows[y], 0, 20);
    PicScale scale;
    PDibPicture* raw = nullptr;
    ASSERT_EQ(scale.Scale(nullptr, mask, &raw, 0.5), 0);
    const PicturePtr out(raw);
    delete[] rows;
    PDibPicture::DeleteDib(mask);
    ASSERT_EQ(out->GetDataRowTable(), nullptr);
    const int bottom[] = {21, 10, 11, 11, 11, 11, 11, 11, 10, 21};
    const int middle[] = {11, 0, 0, 0, 0, 0, 0, 0, 0, 11};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(Mask(*out, x, 0), bottom[x]) << x;
        EXPECT_EQ(Mask(*out, x, 4), bottom[x]) << x;
        EXPECT_EQ(Mask(*out, x, 2), middle[x]) << x;
    }
}

// An opaque colour beside a transparent one: wherever the result is not
// fully transparent its colour is exactly the opaque one, on both methods.
// The sharpening takes no neighbour from the transparent side either (the
// colour bytes there are whatever the destination held).
TEST(PicScaleTest, TransparentPixelsDoNotBleedColour) {
    const ScaleBgr opaque{40, 90, 160};
    const PicturePtr source = MakePicture(
        40, 12, [&](int x, int) { return x < 20 ? opaque : ScaleBgr{250, 10, 10}; },
        [](int x, int) { return x < 20 ? 0 : 255; });
    for (double factor : {0.5, 0.3, 2.0, 3.7}) {
        SCOPED_TRACE(factor);
        const Scaled out = ScaleInto(*source, 0, 0, factor);
        ASSERT_EQ(out.result, 0);
        bool mixed = false;
        for (int y = 0; y < out.picture->GetYSize(); ++y) {
            for (int x = 0; x < out.picture->GetXSize(); ++x) {
                const int m = Mask(*out.picture, x, y);
                if (m == 255) continue;
                mixed |= m > 0;
                ASSERT_EQ(ChannelAt(*out.picture, x, y, 0), opaque.b) << x << "," << y;
                ASSERT_EQ(ChannelAt(*out.picture, x, y, 1), opaque.g) << x << "," << y;
                ASSERT_EQ(ChannelAt(*out.picture, x, y, 2), opaque.r) << x << "," << y;
            }
        }
        EXPECT_TRUE(mixed) << "no partly transparent edge";
    }
}

// 10 x 10 to 20 x 5 grows horizontally, so both directions go bicubic (no
// sharpening).  Blue steps along x, green along y, red is flat.  The
// horizontal table's first entry is index 0 with weights 978, 3511, -291, 0;
// every vertical entry (a fraction of 49/50 quantised to 1) has weights
// -256, 2304, 2304, -256.
TEST(PicScaleTest, GrowingUsesBicubicInterpolationInBothDirections) {
    const PicturePtr source = MakePicture(
        10, 10, [](int x, int y) { return ScaleBgr{x < 5 ? 0 : 250, y < 5 ? 0 : 250, 100}; }, nullptr);
    const Scaled out = ScaleInto(*source, 20, 5);
    ASSERT_EQ(out.result, 0);
    ASSERT_EQ(out.picture->GetXSize(), 20);
    ASSERT_EQ(out.picture->GetYSize(), 5);
    const int blue[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 48, 192, 255, 250, 250, 250, 250, 250, 250, 250, 250};
    const int green[] = {0, 0, 125, 250, 250};
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(ChannelAt(*out.picture, x, y, 0), blue[x]) << x << "," << y;
            ASSERT_EQ(ChannelAt(*out.picture, x, y, 1), green[y]) << x << "," << y;
            ASSERT_EQ(ChannelAt(*out.picture, x, y, 2), 100) << x << "," << y;
        }
    }
}

// Growing a source one pixel wide cannot pad its columns: result 1 and the
// destination as it was made.  Shrinking it is area sampling and works.
TEST(PicScaleTest, OnePixelWideSourceCannotGrow) {
    const PicturePtr source = MakePicture(1, 4, [](int, int) { return kScaleGrey; }, [](int, int) { return 0; });
    const Scaled grown = ScaleInto(*source, 2, 8);
    EXPECT_EQ(grown.result, 1);
    const PDibPicture fresh(24, 2, 8, 1, 1);
    ASSERT_EQ(grown.picture->GetXSize(), 2);
    ASSERT_EQ(grown.picture->GetYSize(), 8);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(std::memcmp(grown.picture->GetDataRowTable()[y], fresh.GetDataRowTable()[y], 6), 0) << y;
        EXPECT_EQ(std::memcmp(grown.picture->GetMaskRowTable()[y], fresh.GetMaskRowTable()[y], 2), 0) << y;
    }
    const Scaled shrunk = ScaleInto(*source, 1, 2);
    EXPECT_EQ(shrunk.result, 0);
    EXPECT_EQ(ChannelAt(*shrunk.picture, 0, 1, 2), kScaleGrey.r);
}

// DIBs in, DIBs out (made by the scaler): a 24-bit colour DIB and an 8-bit
// mask.
TEST(PicScaleTest, ScalesDibsIntoDibs) {
    BITMAPINFOHEADER* colour = PDibPicture::CreateDib(24, 10, 6);
    BITMAPINFOHEADER* mask = PDibPicture::CreateDib(8, 10, 6);
    unsigned char** colourRows = nullptr;
    unsigned char** maskRows = nullptr;
    PDibPicture::CreateRowPointer(24, colour, &colourRows);
    PDibPicture::CreateRowPointer(8, mask, &maskRows);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            colourRows[y][3 * x] = static_cast<unsigned char>(kScaleGrey.b);
            colourRows[y][3 * x + 1] = static_cast<unsigned char>(kScaleGrey.g);
            colourRows[y][3 * x + 2] = static_cast<unsigned char>(kScaleGrey.r);
            maskRows[y][x] = 100;
        }
    }
    PicScale scale;
    BITMAPINFOHEADER* outColour = nullptr;
    BITMAPINFOHEADER* outMask = nullptr;
    EXPECT_EQ(scale.Scale(colour, mask, &outColour, &outMask, 0.5), 0);
    ASSERT_NE(outColour, nullptr);
    ASSERT_NE(outMask, nullptr);
    EXPECT_EQ(outColour->biWidth, 5);
    EXPECT_EQ(outColour->biHeight, 3);
    EXPECT_EQ(outColour->biBitCount, 24);
    unsigned char** rows = nullptr;
    PDibPicture::CreateRowPointer(24, outColour, &rows);
    EXPECT_EQ(rows[1][3 * 2], kScaleGrey.b);
    EXPECT_EQ(rows[1][3 * 2 + 2], kScaleGrey.r);
    delete[] rows;
    delete[] colourRows;
    delete[] maskRows;
    for (BITMAPINFOHEADER* dib : {colour, mask, outColour, outMask}) PDibPicture::DeleteDib(dib);
}

TEST(PicScaleTest, MovesTheHotspotWithTheFactor) {
    const struct {
        int hot;
        double factor;
        int want;
    } cases[] = {{3, 0.5, 1}, {2, 0.25, 0}, {5, 0.5, 2}, {-3, 0.5, -2}, {4, 2.0, 8}, {3, 1.5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hot << " x " << c.factor);
        const PicturePtr source = MakePicture(16, 16, [](int, int) { return kScaleGrey; }, nullptr);
        source->SetHotspot(c.hot, c.hot);
        const Scaled out = ScaleInto(*source, 0, 0, c.factor);
        ASSERT_EQ(out.result, 0);
        EXPECT_EQ(out.picture->GetHotX(), c.want);
        EXPECT_EQ(out.picture->GetHotY(), c.want);
    }
}

// Sources the sampling cannot read, and factors that give no size, are
// refused and leave the destination alone.
TEST(PicScaleTest, RefusesWhatItCannotScale) {
    BITMAPINFOHEADER* colour24 = PDibPicture::CreateDib(24, 8, 8);
    BITMAPINFOHEADER* colour8 = PDibPicture::CreateDib(8, 8, 8);
    BITMAPINFOHEADER* smallMask = PDibPicture::CreateDib(8, 4, 8);
    BITMAPINFOHEADER* mask = PDibPicture::CreateDib(8, 8, 8);
    const struct {
        const char* what;
        BITMAPINFOHEADER* picture;
        BITMAPINFOHEADER* mask;
        double factor;
    } cases[] = {
        {"nothing", nullptr, nullptr, 0.5},
        {"8-bit colours", colour8, nullptr, 0.5},
        {"a mask of another size", colour24, smallMask, 0.5},
        {"a 24-bit mask", nullptr, colour24, 0.5},
        {"factor 0", colour24, mask, 0.0},
        {"a negative factor", colour24, mask, -1.0},
        {"a factor past any size", colour24, mask, 1e300},
        {"a factor too small to index its windows", colour24, mask, 1e-12},
    };
    PicScale scale;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PDibPicture* destination = nullptr;
        EXPECT_EQ(scale.Scale(c.picture, c.mask, &destination, c.factor), -1);
        EXPECT_EQ(destination, nullptr);
    }
    for (BITMAPINFOHEADER* dib : {colour24, colour8, smallMask, mask}) PDibPicture::DeleteDib(dib);
}

}  // namespace

namespace {

// A picture of mask only is sampled on its mask: the inside keeps its
// uniform value, the border is pulled towards transparent by the taps that
// fall outside the source.
TEST(PicScaleTest, MaskOnlyPictureSamplesItsMask) {
    const PicturePtr source = MakePicture(40, 40, nullptr, [](int, int) { return 100; });
    const Scaled scaled = ScaleInto(*source, 0, 0, 0.5);
    ASSERT_EQ(scaled.result, 0);
    ASSERT_EQ(scaled.picture->GetPictureHeader(), nullptr);
    ASSERT_NE(scaled.picture->GetMaskHeader(), nullptr);
    EXPECT_EQ(Mask(*scaled.picture, 10, 10), 100);
    EXPECT_GT(Mask(*scaled.picture, 0, 0), 100);
}

}  // namespace
