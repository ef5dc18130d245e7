/*
 * Checks how ImageLoader decodes and saves JPEG, PNG, BMP and TIFF pictures, and how it refuses
 * damaged, oversized or unwritable ones. TestDib builds packed DIBs in memory, SaveAs sends them
 * through the loader's own encoder, and WritePng, ProgressiveJpeg, RawStripTiff and the
 * byte-patching helpers make files that the encoder would not. LoadedImage puts the bytes behind a
 * loader, and Rows cuts the decoded DIB into unpadded rows, bottom row first, so that pictures
 * compare as plain vectors. The oversize tests also measure the largest single allocation and read
 * the logged reason. Pixel bytes are blue, green, red throughout, and a mask byte is 255 minus the
 * alpha.
 */
#include "Platform/qvimage/ImageLoader.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <jpeglib.h>
#include <cstdio>  // before jpeglib.h

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/Platform/qvimage/JpegWriter.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/PictureLimit.h"
#include "tests/support/TempFolder.h"

namespace {

using ByteVector = std::vector<BYTE>;

// DIB rows are padded to whole 32-bit words. For 37 pixels of 24 bits: 888 + 31 = 919, 919 / 32 =
// 28, times 4 = 112 bytes, of which 111 hold pixels.
std::size_t Stride(int width, int bits) { return static_cast<std::size_t>((width * bits + 31) / 32 * 4); }

// A packed DIB in a byte vector: header, `colours` table entries, rows.
struct TestDib {
    // The vector starts out all zero, so tests set just the bytes that matter: unset pixels are
    // black or index 0, and biCompression is BI_RGB.
    ByteVector block;

    // A negative height marks a top-down DIB. The block is sized by its absolute value, while the
    // header keeps the sign.
    TestDib(int width, int height, int bits, int colours = 0)
        : block(sizeof(BITMAPINFOHEADER) + 4 * static_cast<std::size_t>(colours) +
                Stride(width, bits) * static_cast<std::size_t>(height < 0 ? -height : height)) {
        BITMAPINFOHEADER& h = *header();
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bits);
        // row(), Rows() and BmpFile() find the pixels through this count. A test that changes it
        // after construction moves the place where they look, but not the block.
        h.biClrUsed = static_cast<DWORD>(colours);
    }
    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(block.data()); }
    RGBQUAD* colours() { return reinterpret_cast<RGBQUAD*>(block.data() + sizeof(BITMAPINFOHEADER)); }
    // Row r of the memory (bottom row for bottom-up DIBs).
    BYTE* row(int r) {
        const BITMAPINFOHEADER& h = *header();
        // Width, depth and colour count are read from the header on each call, so row() must not
        // be used once a test has forged a size the block does not hold.
        return block.data() + sizeof(BITMAPINFOHEADER) + 4 * h.biClrUsed + r * Stride(h.biWidth, h.biBitCount);
    }
};

// The rows of a loaded DIB, `bytesPerRow` bytes each, bottom row first.
std::vector<ByteVector> Rows(const BITMAPINFOHEADER* dib, int bytesPerRow) {
    // Expects a positive height, as loaded DIBs have: with a negative one the loop below would
    // give no rows at all. Padding is left out because bytesPerRow counts pixel bytes alone.
    const auto* bits = reinterpret_cast<const BYTE*>(dib) + dib->biSize + 4 * dib->biClrUsed;
    std::vector<ByteVector> rows;
    for (int y = 0; y < dib->biHeight; ++y) {
        const BYTE* row = bits + y * Stride(dib->biWidth, dib->biBitCount);
        rows.emplace_back(row, row + bytesPerRow);
    }
    return rows;
}

// Saving leaves the position behind the last byte written, hence the seek before reading. The
// vector is cut to what Read returned, so a short read shows up as a wrong size in SaveAs.
ByteVector Contents(CFile& file) {
    ByteVector bytes(file.GetLength());
    file.SeekToBegin();
    bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    return bytes;
}

// A loader over a copy of the bytes in a memory file.
struct LoadedImage {
    // The file must be declared before the loader: the loader is initialised with its address, and
    // members are destroyed in reverse order, so the file outlives the loader that reads it.
    CMemFile file;
    ImageLoader loader;
    explicit LoadedImage(const ByteVector& bytes) : loader(Filled(file, bytes)) {}
    static CFile* Filled(CMemFile& file, const ByteVector& bytes) {
        // An empty vector may have a null data(), so nothing is written for it and the loader gets
        // a file of length zero.
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.SeekToBegin();
        return &file;
    }
};

// A 24-bit gradient: blue with x, green with y, red fixed.
TestDib Gradient(int width, int height) {
    // Both sides must be at least 2, since the steps divide by width - 1 and height - 1. Row 0 is
    // the bottom row, so green runs from 0 at the bottom to 255 at the top.
    TestDib dib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* p = dib.row(y) + 3 * x;
            // The ends are exact: in a picture 16 wide, x = 1 gives 17 and x = 15 gives 255.
            p[0] = static_cast<BYTE>(x * 255 / (width - 1));
            p[1] = static_cast<BYTE>(y * 255 / (height - 1));
            p[2] = 200;
        }
    return dib;
}

// Failures are reported with EXPECT, so the bytes come back even then and the calling test goes
// on. The size that Save returns must equal the length of the file it wrote. The quality matters
// for JPEG.
ByteVector SaveAs(BITMAPINFOHEADER* image, BITMAPINFOHEADER* mask, int type, int quality = 75) {
    ImageLoader saver;
    saver.SetImage(image);
    saver.SetMask(mask);
    saver.SetJpgQuality(quality);
    CMemFile out;
    const DWORD size = saver.Save(&out, type);
    EXPECT_EQ(saver.HadError(), 0);
    ByteVector bytes = Contents(out);
    EXPECT_EQ(size, bytes.size());
    return bytes;
}

// Encodes top-down rows with libpng as the given colour type and depth.
ByteVector WritePng(int width, int height, int colourType, int depth, const std::vector<ByteVector>& rows,
                    const std::vector<png_color>& palette = {}, const ByteVector& transparency = {}) {
    // No error handler is given and no setjmp is made, so an error inside libpng ends the test
    // program. Each row must therefore hold all the bytes that width, colour type and depth call
    // for.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ByteVector out;
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<ByteVector*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes their chunks
    // ahead of the image data. Entry i of the transparency is the alpha of palette entry i.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    png_write_info(png, info);
    for (const ByteVector& row : rows) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(ImageLoader, JpegRoundTripKeepsTheGradientBottomUp) {
    // Each row has 111 pixel bytes and one byte of padding, so a decoder that forgot the padding
    // would shift the rows against each other.
    TestDib gradient = Gradient(37, 21);  // odd width: padded rows
    const ByteVector jpeg = SaveAs(gradient.header(), nullptr, ImageLoader::kTypeJpeg, 90);
    ASSERT_GT(jpeg.size(), 3u);
    // FF D8 is the marker that starts every JPEG stream.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    LoadedImage loaded(jpeg);
    ImageLoader& loader = loaded.loader;
    EXPECT_EQ(loader.GetType(), ImageLoader::kTypeJpeg);
    ASSERT_EQ(loader.HadError(), 0);
    const BITMAPINFOHEADER* dib = loader.ImageDIB();
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biSize, 40u);
    EXPECT_EQ(dib->biWidth, 37);
    EXPECT_EQ(dib->biHeight, 21);
    EXPECT_EQ(dib->biBitCount, 24);
    EXPECT_EQ(dib->biSizeImage, Stride(37, 24) * 21);
    EXPECT_EQ(loader.Width(), 37);
    EXPECT_EQ(loader.Height(), 21);
    EXPECT_EQ(loader.MaskDIB(), nullptr);
    EXPECT_FALSE(loader.HasAlphaChannel());

    // Both DIBs are bottom-up, so row y of one belongs to row y of the other. A picture decoded
    // upside down would differ by up to 255 in green and fail the limit of 12, which leaves room
    // for JPEG's losses.
    const auto expected = Rows(gradient.header(), 3 * 37);
    const auto actual = Rows(dib, 3 * 37);
    int worst = 0;
    for (int y = 0; y < 21; ++y)
        for (int i = 0; i < 3 * 37; ++i) worst = std::max(worst, std::abs(expected[y][i] - actual[y][i]));
    EXPECT_LE(worst, 12);
}

TEST(ImageLoader, PngDecodesColourAndMaskExactly) {
    // 3 x 2 RGBA, top row first in the file.
    const std::vector<ByteVector> rgba = {{10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 128},
                                          {1, 2, 3, 1, 4, 5, 6, 254, 7, 8, 9, 255}};
    // The alphas 255, 0 and 128 of the top row must become the mask bytes 0, 255 and 127, so a
    // mask value of 0 means fully opaque.
    LoadedImage loaded(WritePng(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba));
    ImageLoader& loader = loaded.loader;
    EXPECT_EQ(loader.GetType(), ImageLoader::kTypePng);
    ASSERT_EQ(loader.HadError(), 0);
    EXPECT_TRUE(loader.HasAlphaChannel());
    const BITMAPINFOHEADER* mask = loader.MaskDIB();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->biBitCount, 8);
    EXPECT_EQ(mask->biClrUsed, 256u);
    // The colour table follows the 40-byte header. Entry i must be the grey i, so that a mask byte
    // shows as its own brightness; entry 77 stands for the rest.
    const auto* greys = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(mask) + 40);
    EXPECT_EQ(greys[77].rgbBlue, 77);
    EXPECT_EQ(greys[77].rgbRed, 77);
    // Bottom-up: DIB row 0 is the file's last row.
    EXPECT_EQ(Rows(loader.ImageDIB(), 9),
              (std::vector<ByteVector>{{3, 2, 1, 6, 5, 4, 9, 8, 7}, {30, 20, 10, 60, 50, 40, 90, 80, 70}}));
    EXPECT_EQ(Rows(mask, 3), (std::vector<ByteVector>{{254, 1, 0}, {0, 255, 127}}));
}

TEST(ImageLoader, PngGreyPaletteAndSixteenBitBecomeTwentyFourBit) {
    struct Case {
        const char* name;
        ByteVector png;
        ByteVector colours;  // the single DIB row
        ByteVector mask;     // empty: no mask
    };
    // In the 1-bit case 0x40 is binary 01 followed by unused bits: a black pixel, then a white
    // one. In the palette case index 1 is blue with alpha 64, giving mask 255 - 64 = 191, and
    // index 0 is red with alpha 255, giving 0. Of the 16-bit samples the high byte counts: 0x8000
    // becomes 128.
    const std::vector<Case> cases = {
        {"grey 8", WritePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0, 200}}), {0, 0, 0, 200, 200, 200}, {}},
        {"grey 1", WritePng(2, 1, PNG_COLOR_TYPE_GRAY, 1, {{0x40}}), {0, 0, 0, 255, 255, 255}, {}},
        {"palette with tRNS",
         WritePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{1, 0}}, {{255, 0, 0}, {0, 0, 255}}, {255, 64}),
         {255, 0, 0, 0, 0, 255},
         {191, 0}},
        {"rgb 16", WritePng(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00}}), {0, 128, 255}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedImage loaded(c.png);
        ASSERT_EQ(loaded.loader.HadError(), 0);
        EXPECT_EQ(loaded.loader.ImageDIB()->biBitCount, 24);
        EXPECT_EQ(Rows(loaded.loader.ImageDIB(), static_cast<int>(c.colours.size()))[0], c.colours);
        if (c.mask.empty()) {
            EXPECT_EQ(loaded.loader.MaskDIB(), nullptr);
        } else {
            ASSERT_NE(loaded.loader.MaskDIB(), nullptr);
            EXPECT_EQ(Rows(loaded.loader.MaskDIB(), 2)[0], c.mask);
        }
    }
}

TEST(ImageLoader, PngSaveWritesTheMaskAsAlphaAndReadsBackExactly) {
    TestDib colours = Gradient(5, 3);
    TestDib mask(5, 3, 8, 256);
    // The values go up to 4 * 60 + 2 = 242, so they fit a byte and all 15 differ. A flipped,
    // mirrored or shifted mask cannot pass by chance.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) mask.row(y)[x] = static_cast<BYTE>(x * 60 + y);

    LoadedImage loaded(SaveAs(colours.header(), mask.header(), ImageLoader::kTypePng));
    ASSERT_EQ(loaded.loader.HadError(), 0);
    EXPECT_EQ(loaded.loader.GetType(), ImageLoader::kTypePng);
    EXPECT_EQ(Rows(loaded.loader.ImageDIB(), 15), Rows(colours.header(), 15));
    EXPECT_EQ(Rows(loaded.loader.MaskDIB(), 5), Rows(mask.header(), 5));
}

TEST(ImageLoader, SavesPalettedAndTopDownDibsThroughTheirColours) {
    // 4-bit, top-down, 3 x 2: indexes 0 1 2 / 2 1 5 (5 is beyond the table: black).
    TestDib dib(3, -2, 4, 3);
    dib.colours()[0] = {1, 2, 3, 0};
    dib.colours()[1] = {4, 5, 6, 0};
    dib.colours()[2] = {7, 8, 9, 0};
    // The high half of a byte is the left pixel: 0x01 holds indexes 0 and 1, and the high half of
    // 0x20 holds index 2. The low half of the second byte lies beyond the width of 3.
    dib.row(0)[0] = 0x01;
    dib.row(0)[1] = 0x20;
    dib.row(1)[0] = 0x21;
    dib.row(1)[1] = 0x50;

    LoadedImage loaded(SaveAs(dib.header(), nullptr, ImageLoader::kTypePng));
    ASSERT_EQ(loaded.loader.HadError(), 0);
    // The negative height does not survive the trip: the loaded DIB is bottom-up, so the second
    // source row, 2 1 5, is expected first.
    EXPECT_EQ(loaded.loader.ImageDIB()->biHeight, 2);
    EXPECT_EQ(Rows(loaded.loader.ImageDIB(), 9),
              (std::vector<ByteVector>{{7, 8, 9, 4, 5, 6, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}));
}

// A refused save must return 0, set the error and leave the output file empty. An unusable image
// or mask gives kErrorWrite; a type that Save does not write gives kErrorFormat, even though the
// picture itself is fine.
TEST(ImageLoader, SaveRefusesWhatItCannotWrite) {
    TestDib colours = Gradient(4, 4);
    TestDib smallMask(2, 2, 8, 256);
    TestDib rle(4, 4, 8, 256);
    // The pixels are left as they are: the compression field alone must be enough for a refusal.
    rle.header()->biCompression = BI_RLE8;
    struct Case {
        const char* name;
        BITMAPINFOHEADER* image;
        BITMAPINFOHEADER* mask;
        int type;
        int error;
    };
    // The table holds bare pointers into the TestDibs above, which have to live until the loop is
    // done.
    const Case cases[] = {
        {"no image", nullptr, nullptr, ImageLoader::kTypeJpeg, ImageLoader::kErrorWrite},
        {"compressed image", rle.header(), nullptr, ImageLoader::kTypePng, ImageLoader::kErrorWrite},
        {"mask of another size", colours.header(), smallMask.header(), ImageLoader::kTypePng, ImageLoader::kErrorWrite},
        {"bmp", colours.header(), nullptr, ImageLoader::kTypeBmp, ImageLoader::kErrorFormat},
        {"gif", colours.header(), nullptr, ImageLoader::kTypeGif, ImageLoader::kErrorFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLoader saver;
        saver.SetImage(c.image);
        saver.SetMask(c.mask);
        CMemFile out;
        EXPECT_EQ(saver.Save(&out, c.type), 0u);
        EXPECT_EQ(saver.HadError(), c.error);
        EXPECT_EQ(out.GetLength(), 0u);
    }
}

// A BMP file: 14-byte file header in front of a packed DIB.
ByteVector BmpFile(TestDib& dib, std::uint32_t pixelOffset = 0) {
    ByteVector file(14);
    file[0] = 'B';
    file[1] = 'M';
    const auto size = static_cast<std::uint32_t>(14 + dib.block.size());
    // Zero asks for the natural offset, behind both headers and the table: with two colours 14 +
    // 40 + 8 = 62. Other values are written unchecked, which lets the damage tests point anywhere.
    if (pixelOffset == 0) pixelOffset = static_cast<std::uint32_t>(14 + 40 + 4 * dib.header()->biClrUsed);
    // The file size belongs at byte 2 and the pixel offset at byte 10. Neither is a multiple of
    // four, so the values are copied bytewise instead of stored through a pointer.
    std::memcpy(&file[2], &size, 4);
    std::memcpy(&file[10], &pixelOffset, 4);
    file.insert(file.end(), dib.block.begin(), dib.block.end());
    return file;
}

TEST(ImageLoader, ReadsBmpFilesIntoTwentyFourBits) {
    TestDib dib(2, -2, 8, 2);  // top-down
    dib.colours()[0] = {10, 20, 30, 0};
    dib.colours()[1] = {40, 50, 60, 0};
    dib.row(0)[0] = 1;  // top row: 1 0
    dib.row(1)[1] = 1;  // bottom row: 0 1
    // The top-down source has to come out bottom-up, so its second row, indexes 0 1, is the first
    // one expected.
    LoadedImage loaded(BmpFile(dib));
    EXPECT_EQ(loaded.loader.GetType(), ImageLoader::kTypeBmp);
    ASSERT_EQ(loaded.loader.HadError(), 0);
    EXPECT_EQ(loaded.loader.ImageDIB()->biBitCount, 24);
    EXPECT_EQ(Rows(loaded.loader.ImageDIB(), 6),
              (std::vector<ByteVector>{{10, 20, 30, 40, 50, 60}, {40, 50, 60, 10, 20, 30}}));
}

// Content without a known signature gives kErrorFormat; a known signature with bad content behind
// it gives kErrorData. In both cases there must be no partial picture or mask, and the width must
// read 0.
TEST(ImageLoader, DamagedFilesGiveAnErrorAndNoPicture) {
    TestDib gradient = Gradient(16, 16);
    const ByteVector jpeg = SaveAs(gradient.header(), nullptr, ImageLoader::kTypeJpeg, 90);
    const ByteVector png = WritePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0, 200}});

    ByteVector hugeJpeg = jpeg;  // the frame header's height and width become 65000
    // From the marker FF C0 on, two bytes of length and one of precision come before the height at
    // i + 5 and the width at i + 7, high byte first. 65000 is 0xFDE8.
    for (std::size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xFD;
            hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0xE8;
            break;
        }
    ByteVector badCrc = png;
    // The file ends with 12 bytes of IEND, preceded by the 4-byte CRC of the data chunk. Size - 20
    // is thus among the last four data bytes, and the stored CRC no longer matches them.
    badCrc[png.size() - 20] ^= 0x55;  // inside the image data chunk

    TestDib hugeDib(1, 1, 24);
    // The header alone claims the size; the block still holds one pixel, so row() must not be
    // called on this DIB.
    hugeDib.header()->biWidth = 100000;
    hugeDib.header()->biHeight = 100000;
    TestDib small(2, 2, 24);
    TestDib rle(2, 2, 8, 256);
    rle.header()->biCompression = BI_RLE8;
    TestDib manyColours(2, 2, 4, 16);
    // A 4-bit picture can address 16 colours, so a table of 17 is malformed.
    manyColours.header()->biClrUsed = 17;

    struct Case {
        const char* name;
        ByteVector bytes;
        int error;
    };
    // Some cuts are chosen to the byte: the last 2 bytes of a JPEG are its end marker, and the
    // last 12 of a PNG are the whole IEND chunk. A picture whose pixels are all present must still
    // fail when its end is missing. Offset 20 lies inside the 54 bytes of BMP headers.
    const std::vector<Case> cases = {
        {"empty", {}, ImageLoader::kErrorFormat},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, ImageLoader::kErrorFormat},
        {"jpeg magic only", {0xFF, 0xD8, 0xFF}, ImageLoader::kErrorData},
        {"jpeg cut in half", ByteVector(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), ImageLoader::kErrorData},
        {"jpeg without its end", ByteVector(jpeg.begin(), jpeg.end() - 2), ImageLoader::kErrorData},
        {"jpeg 65000 x 65000", hugeJpeg, ImageLoader::kErrorData},
        {"png signature only", ByteVector(png.begin(), png.begin() + 8), ImageLoader::kErrorData},
        {"png cut before its end", ByteVector(png.begin(), png.end() - 12), ImageLoader::kErrorData},
        {"png data crc", badCrc, ImageLoader::kErrorData},
        {"bmp magic only", {'B', 'M'}, ImageLoader::kErrorData},
        {"bmp 100000 x 100000", BmpFile(hugeDib), ImageLoader::kErrorData},
        {"bmp pixels cut",
         [&] {
             ByteVector b = BmpFile(small);
             // Rows of two 24-bit pixels take 6 bytes and 2 of padding, so the byte removed is
             // padding. The file must be refused all the same.
             b.pop_back();
             return b;
         }(),
         ImageLoader::kErrorData},
        {"bmp pixel offset past the end", BmpFile(small, 0x7FFFFFF0), ImageLoader::kErrorData},
        {"bmp pixel offset inside the header", BmpFile(small, 20), ImageLoader::kErrorData},
        {"bmp rle", BmpFile(rle), ImageLoader::kErrorData},
        {"bmp colour table too long", BmpFile(manyColours), ImageLoader::kErrorData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedImage loaded(c.bytes);
        EXPECT_EQ(loaded.loader.HadError(), c.error);
        EXPECT_EQ(loaded.loader.ImageDIB(), nullptr);
        EXPECT_EQ(loaded.loader.MaskDIB(), nullptr);
        EXPECT_EQ(loaded.loader.Width(), 0);
    }
}

// A PNG chunk: big-endian length, type, data, CRC over type and data.
void AppendPngChunk(ByteVector& png, const char* type, const ByteVector& data) {
    // PNG numbers are big-endian, so the highest byte goes first whatever the machine's own order.
    const auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<BYTE>(v >> shift));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    // Taken after the length was written, because the CRC covers the type and the data but not the
    // length.
    const std::size_t crcStart = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = crcStart; i < png.size(); ++i) {
        crc ^= png[i];
        // The usual CRC-32, one bit at a time. 0 - (crc & 1) is all ones when the low bit is set
        // and zero otherwise, so the polynomial is mixed in just for set bits.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    put32(~crc);
}

// Signature, IHDR of an 8-bit RGBA picture, one IDAT of `dataBytes` bytes
// (not a valid stream) and IEND.
ByteVector PngHeader(std::uint32_t width, std::uint32_t height, std::size_t dataBytes) {
    ByteVector png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ByteVector header;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<BYTE>(v >> shift));
    // With width and height these five bytes (depth, colour type, compression, filter, interlace)
    // make the 13 that IHDR requires. The whole file takes 8 + 25 + (12 + dataBytes) + 12 bytes,
    // which is 69 for 12 bytes of data.
    header.insert(header.end(), {8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, 0});
    AppendPngChunk(png, "IHDR", header);
    AppendPngChunk(png, "IDAT", ByteVector(dataBytes, 0x78));
    AppendPngChunk(png, "IEND", {});
    return png;
}

// A progressive JPEG of a 24-bit bottom-up DIB, written with libjpeg.
ByteVector ProgressiveJpeg(TestDib& dib) {
    // The height must be positive. Line y of the file is counted from the top and is taken from
    // DIB row height - 1 - y. JCS_EXT_BGR lets the rows go to the encoder in DIB byte order,
    // without swapping red and blue.
    const auto height = static_cast<JDIMENSION>(dib.header()->biHeight);
    return qvimagetest::WriteJpeg(
        static_cast<JDIMENSION>(dib.header()->biWidth), height, 3, JCS_EXT_BGR,
        [](jpeg_compress_struct& info) { jpeg_simple_progression(&info); },
        [&](JDIMENSION y) { return static_cast<JSAMPROW>(dib.row(static_cast<int>(height - 1 - y))); });
}

// Sets the width and height in the frame header (SOF0 or SOF2).
void SetJpegSize(ByteVector& jpeg, int width, int height) {
    // Looks for the marker bytes without walking the segments, and changes the first match. If
    // there is none the file stays as it was.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // High byte first, height before width: 10000 is 0x2710, stored as 0x27 and 0x10.
            jpeg[i + 5] = static_cast<BYTE>(height >> 8);
            jpeg[i + 6] = static_cast<BYTE>(height);
            jpeg[i + 7] = static_cast<BYTE>(width >> 8);
            jpeg[i + 8] = static_cast<BYTE>(width);
            return;
        }
}

TEST(ImageLoader, ProgressiveJpegDecodes) {
    TestDib gradient = Gradient(40, 30);
    LoadedImage loaded(ProgressiveJpeg(gradient));
    ASSERT_EQ(loaded.loader.HadError(), 0);
    EXPECT_EQ(loaded.loader.Width(), 40);
    EXPECT_EQ(loaded.loader.Height(), 30);
    // Rows come bottom first, so row 29 of 30 is the top one, and byte 3 * 39 is the blue of the
    // last pixel.
    EXPECT_NEAR(Rows(loaded.loader.ImageDIB(), 3 * 40)[29][3 * 39], 255, 12);  // blue at the top right
}

TEST(ImageLoader, ForgedSizesAreRefusedBeforeAnythingIsAllocatedForThem) {
    TestDib tall(1, 1, 24);  // 8192 x 16384 x 24 bits: 384 MiB, and one byte of pixels
    tall.header()->biWidth = 8192;
    tall.header()->biHeight = 16384;
    ByteVector bmp = BmpFile(tall);
    // 14 + 40 bytes of headers and a single pixel byte. The declared rows of 24576 bytes times
    // 16384 would need the 384 MiB.
    bmp.resize(55);

    TestDib gradient = Gradient(16, 16);
    ByteVector jpeg = SaveAs(gradient.header(), nullptr, ImageLoader::kTypeJpeg, 90);
    SetJpegSize(jpeg, 10000, 10000);  // 286 MiB
    // 12000 x 12000 progressive: 412 MiB of picture and 412 MiB of
    // coefficients; a comment of 600 KB makes the file long enough for the
    // blocks of its first scan.
    ByteVector progressive = ProgressiveJpeg(gradient);
    SetJpegSize(progressive, 12000, 12000);
    for (int i = 0; i < 10; ++i) {
        const ByteVector comment = {0xFF, 0xFE, 0xEA, 0x60};  // 60,000 bytes with the length
        // Each comment goes in right behind the two-byte start marker. Its length 0xEA60 = 60000
        // counts its own two bytes, so 59998 spaces follow; ten comments add 600,020 bytes.
        progressive.insert(progressive.begin() + 2, comment.begin(), comment.end());
        progressive.insert(progressive.begin() + 6, 59998, ' ');
    }

    struct Case {
        const char* name;
        ByteVector bytes;
    };
    // For the third case each row inflates to 4 * 16384 + 1 bytes, 536,879,104 for 8192 rows.
    // 532,481 bytes of data at about 1024 to 1 could give 545 million, so a check of the data
    // alone lets it through and the sum of the buffers has to stop it.
    const std::vector<Case> cases = {
        {"55-byte bmp header", bmp},
        // 16384 x 8192 with alpha: picture, mask and staging rows would take
        // 1 GiB, each of them within the cap; 12 bytes of data inflate to
        // 12 KiB at most.
        {"69-byte png header", PngHeader(16384, 8192, 12)},
        // The data could inflate to the 512 MiB of its rows, but the buffers
        // of the decode together exceed the cap.
        {"png over the cap in all", PngHeader(16384, 8192, 520 * 1024 + 1)},
        {"jpeg header of 10000 x 10000", jpeg},
        {"progressive jpeg over the cap in all", progressive},
    };
    // Pins the two smallest files to the sizes in their names, so a change in the helpers cannot
    // quietly turn them into other cases.
    ASSERT_EQ(cases[0].bytes.size(), 55u);
    ASSERT_EQ(cases[1].bytes.size(), 69u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedImage loaded(c.bytes);
        int error = 0;
        // The HadError call alone is measured, which relies on the loader decoding when first
        // asked and not in its constructor. Work moved into the constructor would escape this
        // check.
        const std::size_t largest = testsupport::LargestAllocation::During([&] { error = loaded.loader.HadError(); });
        EXPECT_EQ(error, ImageLoader::kErrorData);
        EXPECT_EQ(loaded.loader.ImageDIB(), nullptr);
        EXPECT_LT(largest, 2u << 20);
    }
    // Skipping comes last, so the error and null-picture checks above have run in every build
    // before the test is marked as skipped.
    if (!testsupport::LargestAllocation::Available()) GTEST_SKIP() << "allocations are measured in sanitizer builds";
}

TEST(ImageLoader, KeepDibMemoryHandsBothDibsToTheCaller) {
    const std::vector<ByteVector> rgba = {{10, 20, 30, 0}};
    BITMAPINFOHEADER* image;
    BITMAPINFOHEADER* mask;
    {
        LoadedImage loaded(WritePng(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba));
        image = loaded.loader.ImageDIB();
        mask = loaded.loader.MaskDIB();
        loaded.loader.KeepDibMemory();
        EXPECT_EQ(loaded.loader.ImageDIB(), image);
        loaded.loader.PreferedLoadingSize(1, 1);  // nothing is decoded again once handed over
        EXPECT_EQ(loaded.loader.ImageDIB(), image);
    }
    ASSERT_NE(image, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(Rows(image, 3)[0], (ByteVector{30, 20, 10}));
    EXPECT_EQ(Rows(mask, 1)[0], (ByteVector{255}));
    // After KeepDibMemory the caller has to free both DIBs. They are released as BYTE arrays, so
    // the loader must allocate them that way.
    delete[] reinterpret_cast<BYTE*>(image);
    delete[] reinterpret_cast<BYTE*>(mask);
}

TEST(ImageLoader, PreferedLoadingSizeDecodesJpegAtTheSmallestScaleNotBelowIt) {
    TestDib gradient = Gradient(64, 40);
    const ByteVector jpeg = SaveAs(gradient.header(), nullptr, ImageLoader::kTypeJpeg);
    struct Case {
        int askedWidth, askedHeight, width, height;
    };
    // The scales for 64 x 40 are 64 x 40, 32 x 20, 16 x 10 and 8 x 5. Asking for 17 x 10 rules out
    // 16 x 10 by one pixel of width and gives 32 x 20. A side of 0 sets no demand: 0 x 20 is
    // decided by the height. With no positive side the full size stays, and 100 x 100 does not
    // enlarge the picture.
    const Case cases[] = {
        {16, 10, 16, 10}, {17, 10, 32, 20}, {8, 5, 8, 5},   {1, 1, 8, 5},       {0, 20, 32, 20},
        {33, 0, 64, 40},  {-1, -1, 64, 40}, {0, 0, 64, 40}, {100, 100, 64, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.askedWidth << " x " << c.askedHeight);
        LoadedImage loaded(jpeg);
        ASSERT_EQ(loaded.loader.Width(), 64);  // decoded in full first, then again when asked
        loaded.loader.PreferedLoadingSize(c.askedWidth, c.askedHeight);
        EXPECT_EQ(loaded.loader.HadError(), 0);
        EXPECT_EQ(loaded.loader.Width(), c.width);
        EXPECT_EQ(loaded.loader.Height(), c.height);
        EXPECT_EQ(loaded.loader.ImageDIB()->biHeight, c.height);
    }
}

TEST(ImageLoader, LoadsByPathAndReportsUnreadableFiles) {
    testsupport::TempFolder folder;
    TestDib gradient = Gradient(4, 3);
    const ByteVector png = SaveAs(gradient.header(), nullptr, ImageLoader::kTypePng);
    // Stored with capitals and opened below in lower case, so the lookup must ignore case even on
    // a file system that does not.
    testsupport::WriteFile(folder / "Pic.PNG", std::string(png.begin(), png.end()));

    ImageLoader loader(folder.SystemName("pic.png").c_str(), 0, false);  // any letter case
    ASSERT_EQ(loader.HadError(), 0);
    EXPECT_EQ(loader.GetType(), ImageLoader::kTypePng);
    EXPECT_EQ(Rows(loader.ImageDIB(), 12), Rows(gradient.header(), 12));

    ImageLoader missing(folder.SystemName("none.png").c_str(), 0, false);
    // A file that cannot be opened has its own error, apart from kErrorFormat for unknown content,
    // and its type stays kTypeNone.
    EXPECT_EQ(missing.HadError(), ImageLoader::kErrorRead);
    EXPECT_EQ(missing.ImageDIB(), nullptr);
    EXPECT_EQ(missing.GetType(), ImageLoader::kTypeNone);
}

// These files do not exist, so the answer must come from the name alone. The extension is what
// follows the last dot of the last path part, with both slashes as separators: "pic.png\\x" has
// none. It must match in full, so "a.jp" and "a.jpgx" fail.
TEST(ImageLoader, IsImageGoesByTheExtension) {
    for (const char* name : {"a.jpg", "A.JPEG", "x\\y.Png", "dir.x/b.bmp", "c.tar.jpg", "d.TIF", "e.tiff"})
        EXPECT_TRUE(ImageLoader::IsImage(name, 0)) << name;
    for (const char* name : {"", "jpg", "a.jpgx", "a.gif", "pic.png\\x", "a.jp", "a."})
        EXPECT_FALSE(ImageLoader::IsImage(name, 0)) << name;
}

// ---- TIFF ----

// A TIFF's size, samples and the first pixel of its top line as libtiff
// reads it (red, green, blue, alpha).
struct TiffProbe {
    // The zero defaults stay in place when libtiff cannot open the file, so callers have to test
    // ok before they trust the other fields.
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 0;
    ByteVector topLeft;
    bool ok = false;
};
TiffProbe ProbeTiff(const ByteVector& bytes, const std::string& path) {
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    TiffProbe probe;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) return probe;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &probe.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &probe.height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &probe.samples);
    ByteVector line(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
    // The emptiness test comes first so that libtiff is not handed a buffer without room. Row 0 of
    // a TIFF is its top line.
    probe.ok = !line.empty() && TIFFReadScanline(tiff, line.data(), 0, 0) == 1;
    // Takes one byte per sample, which fits the 8-bit interleaved pictures written here. The
    // minimum keeps the copy within a line shorter than one pixel.
    probe.topLeft.assign(line.begin(), line.begin() + std::min<std::size_t>(line.size(), probe.samples));
    TIFFClose(tiff);
    return probe;
}

TEST(ImageLoaderTiff, SavesAndReadsPictureAndMaskThatLibtiffReadsAlike) {
    testsupport::TempFolder folder;
    TestDib gradient = Gradient(5, 4);
    TestDib mask(5, 4, 8, 256);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) mask.row(y)[x] = static_cast<BYTE>(x * 60 + y);
    // Written by the loader and then read by libtiff directly as well as by the loader: an error
    // made alike in saving and loading would cancel out in a round trip, but not in the probe.
    const ByteVector tiff = SaveAs(gradient.header(), mask.header(), ImageLoader::kTypeTiff);

    // The top line is the DIB's last row: blue 0, green 255, red 200, alpha 255 - mask.
    const TiffProbe probe = ProbeTiff(tiff, folder / "probe.tif");
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.width, 5u);
    EXPECT_EQ(probe.height, 4u);
    // The top line is DIB row 3, where the mask at x = 0 is 0 * 60 + 3 = 3, so the alpha is 252.
    // TIFF samples run red, green, blue, the reverse of the DIB.
    EXPECT_EQ(probe.topLeft, (ByteVector{200, 255, 0, 255 - 3}));

    LoadedImage loaded(tiff);
    EXPECT_EQ(loaded.loader.GetType(), ImageLoader::kTypeTiff);
    ASSERT_EQ(loaded.loader.HadError(), 0);
    EXPECT_EQ(Rows(loaded.loader.ImageDIB(), 15), Rows(gradient.header(), 15));
    ASSERT_NE(loaded.loader.MaskDIB(), nullptr);
    EXPECT_EQ(Rows(loaded.loader.MaskDIB(), 5), Rows(mask.header(), 5));

    // Without a mask: no alpha sample, no mask.
    LoadedImage plain(SaveAs(gradient.header(), nullptr, ImageLoader::kTypeTiff));
    ASSERT_EQ(plain.loader.HadError(), 0);
    EXPECT_EQ(plain.loader.MaskDIB(), nullptr);
    EXPECT_EQ(Rows(plain.loader.ImageDIB(), 15), Rows(gradient.header(), 15));
}

TEST(ImageLoaderTiff, DamagedOrOversizedFilesFailThroughHadError) {
    TestDib gradient = Gradient(64, 64);
    ByteVector tiff = SaveAs(gradient.header(), nullptr, ImageLoader::kTypeTiff);
    // Eight bytes are just the TIFF header: enough to recognise the type, but the directory it
    // points to is gone.
    ByteVector cut(tiff.begin(), tiff.begin() + 8);
    LoadedImage truncated(cut);
    EXPECT_EQ(truncated.loader.GetType(), ImageLoader::kTypeTiff);
    EXPECT_EQ(truncated.loader.HadError(), ImageLoader::kErrorData);
    EXPECT_EQ(truncated.loader.ImageDIB(), nullptr);

    // A header that announces 100000 x 100000 pixels is refused before
    // anything is allocated for them.
    ByteVector huge = tiff;
    // Edits one tag in place. The directory's offset is at byte 4; there a 2-byte count is
    // followed by entries of 12 bytes, each with the tag at 0, the type at 2 and the value at 8.
    const auto patch = [&](std::uint16_t tag, std::uint32_t value) {
        std::uint32_t directory = 0;
        std::memcpy(&directory, &huge[4], 4);
        std::uint16_t count = 0;
        std::memcpy(&count, &huge[directory], 2);
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::size_t entry = directory + 2 + 12 * std::size_t{i};
            std::uint16_t entryTag = 0, type = 0;
            std::memcpy(&entryTag, &huge[entry], 2);
            std::memcpy(&type, &huge[entry + 2], 2);
            if (entryTag != tag) continue;
            // Type 3 is SHORT, which ends at 65535. To hold 100000 the entry becomes type 4, LONG,
            // which uses all four bytes of the value field.
            if (type == 3) {
                const auto shortValue = static_cast<std::uint16_t>(value > 65535 ? 65535 : value);
                std::memcpy(&huge[entry + 8], &shortValue, 2);
                huge[entry + 2] = 4;  // make it LONG to hold the value
            }
            std::memcpy(&huge[entry + 8], &value, 4);
        }
    };
    patch(TIFFTAG_IMAGEWIDTH, 100000);
    patch(TIFFTAG_IMAGELENGTH, 100000);
    // Here the constructor is measured along with the decode. At 3 bytes a pixel the declared
    // picture would take 30 GB, far above the 64 MiB allowed below.
    const std::size_t largest = testsupport::LargestAllocation::During([&] {
        LoadedImage oversized(huge);
        EXPECT_NE(oversized.loader.HadError(), 0);
        EXPECT_EQ(oversized.loader.ImageDIB(), nullptr);
    });
    EXPECT_LT(largest, std::size_t{64} << 20);
}


// An RGB TIFF of one strip whose raw (compressed) bytes are `strip`, written
// with libtiff as it stands: the header may declare more than the strip holds.
ByteVector RawStripTiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression, const ByteVector& strip) {
    testsupport::TempFolder folder;
    const std::string path = folder / "raw.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // One strip covers the full height, so strip 0 is all the data the file has, however many rows
    // the header declares.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    // Stores the bytes without running the compressor. The cast is needed because libtiff's
    // parameter is not const.
    TIFFWriteRawStrip(tiff, 0, const_cast<BYTE*>(strip.data()), static_cast<tmsize_t>(strip.size()));
    // Closing writes the directory, so the file is complete only from here on and must not be read
    // earlier.
    TIFFClose(tiff);
    const std::string bytes = testsupport::ReadFile(path);
    return ByteVector(bytes.begin(), bytes.end());
}

TEST(ImageLoaderTiff, DeclaredPixelsTheStripsCannotHoldAreRefusedBeforeAllocating) {
    // Like a 308-byte file seen in fuzzing: 2056 x 52502 pixels declared
    // over a deflate strip of some 200 bytes.  Its decode (staging, picture)
    // would pass the cap, which is now counted before anything is allocated.
    // 2056 x 20000 stays within the cap, but 200 bytes inflate to 200 KB at
    // most, not to its 123 MB of samples, in any compression; without a raw
    // byte behind it, the same header claims a whole uncompressed picture.
    ByteVector strip = {0x78, 0x9C, 0x63, 0x60, 0x18, 0x05, 0xA3, 0x60, 0x14, 0x0C, 0x77, 0x00, 0x00};
    strip.resize(200, 0);
    struct Case {
        const char* name;
        ByteVector bytes;
        const char* reason;
    };
    const char* const cannotHold = "the file's data cannot hold 2056 x 20000 pixels";
    // At 3 bytes a pixel 2056 x 52502 needs about 309 MiB for the samples and as much again for
    // the picture, which passes 512 MiB. 2056 x 20000 needs about 118 MiB twice and stays below,
    // so those cases reach the check of the data. The expected reason tells which of the two
    // checks refused the file.
    const std::vector<Case> cases = {
        {"2056 x 52502 deflate", RawStripTiff(2056, 52502, COMPRESSION_ADOBE_DEFLATE, strip),
         "2056 x 52502 pixels would take more than 512 MiB"},
        {"deflate", RawStripTiff(2056, 20000, COMPRESSION_ADOBE_DEFLATE, strip), cannotHold},
        {"packbits", RawStripTiff(2056, 20000, COMPRESSION_PACKBITS, strip), cannotHold},
        {"lzw", RawStripTiff(2056, 20000, COMPRESSION_LZW, strip), cannotHold},
        {"uncompressed", RawStripTiff(2056, 20000, COMPRESSION_NONE, strip), cannotHold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 600u);
        // The capture has to exist before the loader runs, or the reason would be logged with
        // nobody listening.
        platform::DebugMonitorCapture capture;
        LoadedImage loaded(c.bytes);
        int error = 0;
        const std::size_t largest = testsupport::LargestAllocation::During([&] { error = loaded.loader.HadError(); });
        EXPECT_EQ(error, ImageLoader::kErrorData);
        EXPECT_EQ(loaded.loader.ImageDIB(), nullptr);
        EXPECT_TRUE(testsupport::AnyContains(testsupport::ReasonsOn(capture, "ImageLoader"), c.reason));
        EXPECT_LT(largest, 1u << 20);
    }

    // A blank picture compresses about as well as deflate can: it loads.
    TestDib blank(1024, 1024, 24);
    LoadedImage loaded(SaveAs(blank.header(), nullptr, ImageLoader::kTypeTiff));
    ASSERT_EQ(loaded.loader.HadError(), 0);
    EXPECT_EQ(loaded.loader.Width(), 1024);
    if (!testsupport::LargestAllocation::Available()) GTEST_SKIP() << "allocations are measured in sanitizer builds";
}

TEST(ImageLoader, PicturesOverThePixelLimitAreRefusedInEveryFormatWithTheReason) {
    TestDib gradient = Gradient(16, 16);
    TestDib small = Gradient(10, 10);
    struct Case {
        const char* name;
        ByteVector bytes;
    };
    // All files are made before the limit is lowered, so the limit of 100 applies to the loads
    // under test and not to preparing them.
    const std::vector<Case> cases = {
        {"jpeg", SaveAs(gradient.header(), nullptr, ImageLoader::kTypeJpeg)},
        {"png", SaveAs(gradient.header(), nullptr, ImageLoader::kTypePng)},
        {"tiff", SaveAs(gradient.header(), nullptr, ImageLoader::kTypeTiff)},
        {"bmp", BmpFile(gradient)},
    };
    // 10 x 10 is exactly 100 pixels. It must load below, which fixes the limit as inclusive.
    const ByteVector atTheLimit = SaveAs(small.header(), nullptr, ImageLoader::kTypePng);

    const testsupport::ScopedPictureLimit limit(100);
    EXPECT_EQ(platform::MaxPicturePixels(), 100u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each format, so a reason logged for one cannot satisfy the check for
        // the next.
        platform::DebugMonitorCapture capture;
        LoadedImage loaded(c.bytes);
        EXPECT_EQ(loaded.loader.HadError(), ImageLoader::kErrorData);
        EXPECT_EQ(loaded.loader.ImageDIB(), nullptr);
        EXPECT_TRUE(testsupport::AnyContains(testsupport::ReasonsOn(capture, "ImageLoader"),
                                             "16 x 16 pixels exceed the limit of 100 pixels (setting MaxPixels)"));
    }
    LoadedImage allowed(atTheLimit);
    EXPECT_EQ(allowed.loader.HadError(), 0);
    EXPECT_EQ(allowed.loader.Width(), 10);
}

TEST(PictureLimit, DefaultsWithoutTheSettingAndFollowsIt) {
    {
        // A setting of 0 counts as no setting and gives the default. That default must admit 2056
        // x 52502, about 108 million pixels, and refuse 16384 x 32768, about 537 million. The
        // block ends this override before the next one begins.
        const testsupport::ScopedPictureLimit none(0);
        EXPECT_EQ(platform::MaxPicturePixels(), platform::kDefaultMaxPicturePixels);
        EXPECT_TRUE(platform::WithinPictureLimit(2056, 52502));
        EXPECT_FALSE(platform::WithinPictureLimit(16384, 32768));
    }
    const testsupport::ScopedPictureLimit raised(400000000);
    // 16384 x 16384 is 268,435,456 pixels, below the raised limit of 400 million.
    EXPECT_TRUE(platform::WithinPictureLimit(16384, 16384));
}

}  // namespace
