/*
 * Checks image resampling on small DIBs built in memory whose right result is known beforehand: a
 * uniform colour must survive, a gradient must stay in place, and three pixels shrunk to one must
 * give a value worked out by hand. The Gauss factor and the sampling grids are shared state that
 * outlives a ResizeImage object, so the fixture clears the grids around a test and puts the factor
 * back. Grid reuse is observed through the GridsBuilt counter. The last tests cover refused input
 * and who frees the source DIB.
 */
#include "VodororDLL/pictures/calculations/ResizeImage.h"

#include <gtest/gtest.h>

#include <memory>

#include "Sources/Dib.h"

namespace {

using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;

// A DIB of the library (24 bits, or 8 bits with 256 colours) with every byte `value`.
DibPtr Uniform(int bits, int width, int height, unsigned char value) {
    DibPtr dib(DibCreate(bits, width, height));
    std::fill_n(dib::Pixels(dib.get()), dib->biSizeImage, value);
    return dib;
}

// Byte `b` of pixel (x, y).
int Byte(const BITMAPINFOHEADER* dib, int x, int y, int b = 0) {
    // Rows step by their padded length: with 24 bits and width 7 a row takes 24 bytes, so byte 1
    // of pixel (2, 1) is at 1 * 24 + 2 * 3 + 1 = 31.
    return dib::Pixels(dib)[y * dib::RowSize(dib) + x * (dib->biBitCount / 8) + b];
}

// Every byte of every pixel equals `value`.
bool AllPixels(const BITMAPINFOHEADER* dib, int value) {
    for (int y = 0; y < dib->biHeight; ++y) {
        for (int x = 0; x < dib->biWidth; ++x) {
            // Stops at the last pixel of the row, so padding bytes may hold anything.
            for (int b = 0; b < dib->biBitCount / 8; ++b) {
                if (Byte(dib, x, y, b) != value) return false;
            }
        }
    }
    return true;
}

class ResizeImageTest : public testing::Test {
protected:
    void SetUp() override { ResizeImage::Deinit(); }
    void TearDown() override {
        // The factor is not tied to a test object: a test that left 3.0 or 50.0 behind would
        // change the weights of the next one.
        SetGauss(5.0);
        ResizeImage::Deinit();
    }
};

TEST_F(ResizeImageTest, KeepsAUniformColourAtAnySize) {
    struct Case {
        int bits, fromWidth, fromHeight, toWidth, toHeight;
    };
    // Shrinks both ways, grows one way while shrinking the other, starts from a single row and
    // ends in a single pixel. Weights that did not add up to one would move the result off 77.
    const Case cases[] = {{24, 100, 100, 50, 50}, {24, 3, 5, 7, 2}, {24, 37, 1, 1, 9}, {8, 13, 11, 4, 30}, {8, 5, 5, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << ": " << c.fromWidth << "x" << c.fromHeight << " -> " << c.toWidth
                                        << "x" << c.toHeight);
        DibPtr source = Uniform(c.bits, c.fromWidth, c.fromHeight, 77);
        DibPtr target = Uniform(c.bits, c.toWidth, c.toHeight, 0);
        ASSERT_TRUE(ResizeImage().DoResize(source.get(), target.get()));
        EXPECT_TRUE(AllPixels(target.get(), 77));
    }
}

TEST_F(ResizeImageTest, ReusesGridsUntilASizeOrTheFactorChanges) {
    DibPtr source = Uniform(24, 100, 100, 10);
    DibPtr target = Uniform(24, 50, 50, 0);
    // Only differences of the counter are checked, so grids built by earlier tests do not matter.
    const unsigned before = ResizeImage::GridsBuilt();
    ResizeImage resize;
    resize.DoResize(source.get(), target.get());
    resize.DoResize(source.get(), target.get());
    EXPECT_EQ(ResizeImage::GridsBuilt() - before, 2u);  // one column grid, one row grid

    SetGauss(3.0);
    // The sizes are the same, but the weights depend on the factor, so both grids are built again:
    // 2 + 2 = 4.
    resize.DoResize(source.get(), target.get());
    EXPECT_EQ(ResizeImage::GridsBuilt() - before, 4u);

    // Another height rebuilds only the row grid.
    DibPtr shorter = Uniform(24, 100, 60, 10);
    resize.DoResize(shorter.get(), target.get());
    EXPECT_EQ(ResizeImage::GridsBuilt() - before, 5u);

    ResizeImage::Deinit();
    // Deinit dropped both grids, so the same call builds two more, 5 + 2 = 7, and the object stays
    // usable.
    resize.DoResize(shorter.get(), target.get());
    EXPECT_EQ(ResizeImage::GridsBuilt() - before, 7u);
}

TEST_F(ResizeImageTest, ReusedGridsFollowTheDepthAndRowLength) {
    // Same sizes, so both grids are reused and only their offsets rescaled
    // between 3 bytes and 1 byte per pixel (row lengths 24 and 8).
    // A gradient shows offsets that are off.
    const auto gradient = [](int bits) {
        DibPtr dib = Uniform(bits, 7, 6, 0);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 7; ++x) {
                for (int b = 0; b < bits / 8; ++b) {
                    // Values run from 0 to 20 * 6 + 10 * 5 = 170, which fits a byte. The channels
                    // of a pixel are equal, so a colour result can be compared with the grey one.
                    dib::Pixels(dib.get())[y * dib::RowSize(dib.get()) + x * bits / 8 + b] =
                        static_cast<unsigned char>(20 * x + 10 * y);
                }
            }
        }
        return dib;
    };
    const auto resized = [&](int bits) {
        DibPtr source = gradient(bits);
        DibPtr target = Uniform(bits, 3, 3, 0);
        // An ASSERT macro returns without a value, which a lambda returning a DibPtr cannot do.
        EXPECT_TRUE(ResizeImage().DoResize(source.get(), target.get()));
        return target;
    };
    const DibPtr fresh8 = resized(8);
    // Read after the first resize, which has to build the grids because SetUp cleared them; the
    // next two must add none.
    const unsigned built = ResizeImage::GridsBuilt();
    const DibPtr colour = resized(24);
    const DibPtr grey = resized(8);
    EXPECT_EQ(ResizeImage::GridsBuilt(), built);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(Byte(grey.get(), x, y), Byte(fresh8.get(), x, y));
            for (int b = 0; b < 3; ++b) {
                const int g = Byte(fresh8.get(), x, y);
                EXPECT_EQ(Byte(colour.get(), x, y, b), g == 255 ? 254 : g);  // grey stores 254 as 255
            }
        }
    }
    // Equal results could also be equally flat; the gradient must still rise towards the far
    // corner.
    EXPECT_LT(Byte(grey.get(), 0, 0), Byte(grey.get(), 2, 2));
}

TEST_F(ResizeImageTest, WeighsByTheGaussianInDestinationPixels) {
    // 255, 0, 255 to one pixel: the outer pixels lie 1/3 destination pixel
    // from the centre and weigh e^(-g/9) each.
    struct Case {
        double g;
        int expected;
    };
    // For g = 5 the outer weight is e^(-5/9) = 0.574, giving 255 * 1.148 / 2.148 = 136. For g = 0
    // the three weigh the same, 255 * 2 / 3 = 170. For g = 50 the outer weight is 0.0039, giving
    // 1.96, rounded to 2.
    const Case cases[] = {{5.0, 136}, {0.0, 170}, {50.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        SetGauss(c.g);
        DibPtr source = Uniform(24, 3, 1, 255);
        // Bytes 3 to 5 are the middle pixel.
        std::fill_n(dib::Pixels(source.get()) + 3, 3, 0);
        DibPtr target(CreateResizedDIBImage(source.get(), 1, 1));
        ASSERT_TRUE(target);
        EXPECT_EQ(Byte(target.get(), 0, 0, 1), c.expected);
    }
}

TEST_F(ResizeImageTest, GreyAveragesOf254AreStoredAs255) {
    struct Case {
        unsigned char value;
        int expected;
    };
    const Case cases[] = {{254, 255}, {253, 253}, {255, 255}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.value});
        DibPtr source = Uniform(8, 6, 4, c.value);
        // 9 is none of the expected values, so a pixel left unwritten shows.
        DibPtr target = Uniform(8, 3, 2, 9);
        source->biClrUsed = 0;  // completed by the call
        ASSERT_TRUE(ResizeGrayScaleImage(source.get(), target.get()));
        EXPECT_EQ(source->biClrUsed, 256u);
        EXPECT_TRUE(AllPixels(target.get(), c.expected));
    }
}

TEST_F(ResizeImageTest, RefusesWhatItCannotResample) {
    DibPtr grey = Uniform(8, 4, 4, 1);
    DibPtr colour = Uniform(24, 4, 4, 1);
    ResizeImage resize;
    EXPECT_FALSE(resize.DoResize(grey.get(), colour.get()));  // depths differ
    EXPECT_FALSE(ResizeGrayScaleImage(colour.get(), colour.get()));
    EXPECT_EQ(ResizeDIBImage(grey.get(), 2, 2, 0), nullptr);  // 24-bit sources only; the source stays
    EXPECT_EQ(grey->biBitCount, 8);
    EXPECT_EQ(ResizeDIBImage(colour.get(), 0, 2, 1), nullptr);
}

TEST_F(ResizeImageTest, ResizeDIBImageFreesTheSourceUnlessKept) {
    DibPtr source = Uniform(24, 8, 8, 40);
    source->biSizeImage = 0;  // completed by the call
    DibPtr kept(ResizeDIBImage(source.get(), 4, 2, 1));
    ASSERT_TRUE(kept);
    // Eight pixels of 3 bytes make 24, already a multiple of four, so rows have no padding.
    EXPECT_EQ(source->biSizeImage, 24u * 8);
    EXPECT_EQ(kept->biBitCount, 24);
    EXPECT_EQ(kept->biWidth, 4);
    EXPECT_EQ(kept->biHeight, 2);
    EXPECT_TRUE(AllPixels(kept.get(), 40));

    // A last argument of 0 makes the call free the source, so the pointer must give up ownership
    // first.
    DibPtr result(ResizeDIBImage(source.release(), 3, 3, 0));  // the sanitizer sees a leak or a double free
    ASSERT_TRUE(result);
    EXPECT_TRUE(AllPixels(result.get(), 40));
}

}  // namespace
