// CMYK JPEGs (plain, Adobe's inverted inks, and YCCK) load as RGB pictures.
// The files are written here with libjpeg, which stores four-channel
// pictures as they are given.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/mfc/File.h"
#include "Platform/qvimage/ImageLoader.h"
#include "tests/Platform/qvimage/JpegWriter.h"

namespace {

using ByteVector = std::vector<unsigned char>;

struct Ink {
    unsigned char c, m, y, k;
    unsigned char red, green, blue;  // what the ink gives on white paper
};

// Each colour fills a square of 16 x 16 pixels, so every 8 x 8 block of the
// JPEG (and of its subsampled channels) is one flat colour.
constexpr int kSquare = 16;
const Ink kInks[] = {
    {0, 0, 0, 0, 255, 255, 255},       // paper
    {255, 0, 0, 0, 0, 255, 255},       // cyan
    {0, 255, 0, 0, 255, 0, 255},       // magenta
    {0, 0, 255, 0, 255, 255, 0},       // yellow
    {0, 0, 0, 255, 0, 0, 0},           // black
    {0, 0, 0, 128, 127, 127, 127},     // half black
    {64, 128, 192, 32, 167, 111, 55},  // a mixture
};
constexpr int kWidth = kSquare * static_cast<int>(std::size(kInks));

// A JPEG of the ink squares stored as `space` (JCS_CMYK or JCS_YCCK); with
// `adobe` the inks are written inverted behind an Adobe segment, as Adobe's
// programs do, else as they are and without the segment.
ByteVector WriteInkJpeg(J_COLOR_SPACE space, bool adobe) {
    ByteVector row(4 * static_cast<std::size_t>(kWidth));
    for (int x = 0; x < kWidth; ++x) {
        const Ink& ink = kInks[x / kSquare];
        const unsigned char values[] = {ink.c, ink.m, ink.y, ink.k};
        for (int i = 0; i < 4; ++i) row[4 * x + i] = adobe ? static_cast<unsigned char>(255 - values[i]) : values[i];
    }
    return qvimagetest::WriteJpeg(
        kWidth, kSquare, 4, JCS_CMYK,
        [&](jpeg_compress_struct& info) {
            jpeg_set_colorspace(&info, space);
            jpeg_set_quality(&info, 100, TRUE);
            info.write_Adobe_marker = adobe ? TRUE : FALSE;
        },
        [&](JDIMENSION) { return row.data(); });
}

TEST(ImageLoaderCmyk, InkJpegsLoadAsRgbPictures) {
    const struct {
        const char* name;
        J_COLOR_SPACE space;
        bool adobe;
    } cases[] = {
        {"plain CMYK", JCS_CMYK, false},
        {"Adobe inverted CMYK", JCS_CMYK, true},
        {"Adobe inverted YCCK", JCS_YCCK, true},
    };
    for (const auto& c : cases) {
        const ByteVector jpeg = WriteInkJpeg(c.space, c.adobe);
        // Full size, and halved through a reduced decode.
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", scale 1/" << scale);
            CMemFile file;
            file.Write(jpeg.data(), static_cast<UINT>(jpeg.size()));
            file.SeekToBegin();
            ImageLoader loader(&file);
            if (scale != 1) loader.PreferedLoadingSize(kWidth / scale, kSquare / scale);
            ASSERT_EQ(loader.HadError(), 0);
            EXPECT_EQ(loader.GetType(), ImageLoader::kTypeJpeg);
            EXPECT_EQ(loader.MaskDIB(), nullptr);
            const BITMAPINFOHEADER* dib = loader.ImageDIB();
            ASSERT_NE(dib, nullptr);
            ASSERT_EQ(dib->biBitCount, 24);
            ASSERT_EQ(dib->biWidth, kWidth / scale);
            ASSERT_EQ(dib->biHeight, kSquare / scale);
            const auto* pixels = reinterpret_cast<const unsigned char*>(dib) + dib->biSize;
            const std::size_t stride = (3 * static_cast<std::size_t>(dib->biWidth) + 3) / 4 * 4;
            const int square = kSquare / scale;
            for (std::size_t i = 0; i < std::size(kInks); ++i) {
                SCOPED_TRACE(i);
                const unsigned char* p = pixels + (square / 2) * stride + 3 * (i * square + square / 2);
                EXPECT_NEAR(p[2], kInks[i].red, 4);
                EXPECT_NEAR(p[1], kInks[i].green, 4);
                EXPECT_NEAR(p[0], kInks[i].blue, 4);
            }
        }
    }
}

}  // namespace
