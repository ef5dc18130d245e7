#include "Sources/Dib.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "tests/Sources/support/TestDibs.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/PictureLimit.h"
#include "tests/support/TempFolder.h"

namespace {

using ByteVector = std::vector<BYTE>;
using dibtest::DibPtr;
using dibtest::MakeDib;

void Put16(ByteVector& out, unsigned value) {
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}
void Put32(ByteVector& out, DWORD value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
void Append(ByteVector& out, const ByteVector& more) { out.insert(out.end(), more.begin(), more.end()); }

// The fields of a bitmap header to write; `size` 40 or more is written as
// a 40-byte header followed by `extra` (the rest of a longer header).
struct Header {
    LONG width = 2;
    LONG height = 2;
    WORD bits = 8;
    DWORD compression = BI_RGB;
    DWORD sizeImage = 0;
    DWORD clrUsed = 0;
    DWORD size = 40;
    WORD planes = 1;
};

ByteVector InfoHeader(const Header& h) {
    ByteVector out;
    Put32(out, h.size);
    Put32(out, static_cast<DWORD>(h.width));
    Put32(out, static_cast<DWORD>(h.height));
    Put16(out, h.planes);
    Put16(out, h.bits);
    Put32(out, h.compression);
    Put32(out, h.sizeImage);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, h.clrUsed);
    Put32(out, 0);
    out.resize(h.size, 0);
    return out;
}

ByteVector FileHeader(DWORD offBits, DWORD fileSize) {
    ByteVector out = {'B', 'M'};
    Put32(out, fileSize);
    Put32(out, 0);
    Put32(out, offBits);
    return out;
}

// A BMP file: file header with the pixel offset, then `body` (headers,
// colour table, pixels), whose first `infoSize` bytes come before the pixels.
ByteVector WithFileHeader(const ByteVector& body, std::size_t infoSize) {
    ByteVector out = FileHeader(static_cast<DWORD>(14 + infoSize), static_cast<DWORD>(14 + body.size()));
    Append(out, body);
    return out;
}

// An 8-bit 3 x 2 DIB with 3 colours: rows (1 2 0) and (2 1 1), padded to 4.
const ByteVector kColors3 = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0, 0x70, 0x80, 0x90, 0};
const ByteVector kPixels3x2 = {1, 2, 0, 0, 2, 1, 1, 0};

ByteVector Packed8Bit() {
    Header h;
    h.width = 3;
    h.clrUsed = 3;
    ByteVector out = InfoHeader(h);
    Append(out, kColors3);
    Append(out, kPixels3x2);
    return out;
}

class DibFiles : public ::testing::Test {
protected:
    // Loads the bytes as a file with DibOpenFile.
    DibPtr LoadFile(const ByteVector& bytes) {
        const std::string path = folder_ / "picture.bmp";
        testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return DibPtr(DibOpenFile(path.c_str()));
    }

    // Loads the bytes as a bitmap resource of a module of its own.  The
    // resource memory is exactly the bytes, so a read past them shows.
    DibPtr LoadResource(const ByteVector& bytes) {
        resources_.push_back(std::make_unique<ByteVector>(bytes));
        const std::string name = "TESTBMP" + std::to_string(resources_.size());
        platform::RegisterResource(Module(), RT_BITMAP, name.c_str(), resources_.back()->data(), bytes.size());
        return DibPtr(DibOpenFromModule(name.c_str(), Module()));
    }

    static HMODULE Module() {
        static int anchor;
        return reinterpret_cast<HMODULE>(&anchor);
    }

    testsupport::TempFolder folder_;
    std::vector<std::unique_ptr<ByteVector>> resources_;
};

void ExpectPacked8Bit(const BITMAPINFOHEADER* dib) {
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biSize, 40u);
    EXPECT_EQ(dib->biWidth, 3);
    EXPECT_EQ(dib->biHeight, 2);
    EXPECT_EQ(dib->biBitCount, 8);
    EXPECT_EQ(dib->biCompression, BI_RGB);
    EXPECT_EQ(dib->biClrUsed, 3u);
    EXPECT_EQ(dib->biSizeImage, 8u);
    EXPECT_EQ(std::memcmp(dib::Colors(dib), kColors3.data(), kColors3.size()), 0);
    EXPECT_EQ(std::memcmp(dib::Pixels(dib), kPixels3x2.data(), kPixels3x2.size()), 0);
}

TEST_F(DibFiles, LoadsWithAndWithoutFileHeaderAndFromResources) {
    const ByteVector packed = Packed8Bit();
    const ByteVector file = WithFileHeader(packed, 40 + kColors3.size());
    ExpectPacked8Bit(LoadFile(file).get());
    ExpectPacked8Bit(LoadFile(packed).get());
    ExpectPacked8Bit(LoadResource(packed).get());
    ExpectPacked8Bit(LoadResource(file).get());

    // A name that is no file is looked up among the program's bitmaps.
    static const ByteVector program = packed;
    platform::RegisterResource(nullptr, RT_BITMAP, "SplashBitmap", program.data(), program.size());
    ExpectPacked8Bit(DibPtr(DibOpenFile("splashbitmap")).get());
    EXPECT_EQ(DibOpenFile((folder_ / "missing.bmp").c_str()), nullptr);
    EXPECT_EQ(DibOpenFromModule("SplashBitmap", Module()), nullptr);
    // Numbered resources, also named as "#<number>".
    platform::RegisterResource(Module(), RT_BITMAP, MAKEINTRESOURCE(7), program.data(), program.size());
    ExpectPacked8Bit(DibPtr(DibOpenFromModule("#7", Module())).get());
    EXPECT_EQ(DibOpenFromModule(MAKEINTRESOURCE(8), Module()), nullptr);
}

TEST_F(DibFiles, ReadsAtAnOffsetAndFollowsThePixelOffset) {
    // A gap between the colour table and the pixels, named by the file header.
    ByteVector body = Packed8Bit();
    body.insert(body.begin() + 40 + 12, {0xEE, 0xEE, 0xEE, 0xEE});
    ByteVector data = {0xAA, 0xBB, 0xCC};
    Append(data, WithFileHeader(body, 40 + 12 + 4));
    const std::string path = folder_ / "archive.bin";
    testsupport::WriteFile(path, std::string(data.begin(), data.end()));

    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ExpectPacked8Bit(DibPtr(DibReadDib(fd, 3)).get());

    // The info alone leaves the descriptor at the pixels.
    ASSERT_EQ(lseek(fd, 3, SEEK_SET), 3);
    DibPtr info(DibReadBitmapInfo(fd));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->biClrUsed, 3u);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3 + 14 + 40 + 12 + 4);
    close(fd);
    EXPECT_EQ(DibReadDib(-1, 0), nullptr);
}

TEST_F(DibFiles, CoreHeaderIsWidenedWithItsColours) {
    ByteVector core;
    Put32(core, 12);
    Put16(core, 9);  // width
    Put16(core, 1);  // height
    Put16(core, 1);  // planes
    Put16(core, 1);  // bits
    Append(core, {0x01, 0x02, 0x03, 0xF1, 0xF2, 0xF3});  // two RGBTRIPLEs
    Append(core, {0x80, 0x80, 0, 0});                    // one row: pixels 0 and 8 set

    DibPtr dib = LoadFile(WithFileHeader(core, 12 + 6));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biSize, 40u);
    EXPECT_EQ(dib->biWidth, 9);
    EXPECT_EQ(dib->biHeight, 1);
    EXPECT_EQ(dib->biBitCount, 1);
    EXPECT_EQ(dib->biClrUsed, 2u);
    const ByteVector widened = {0x01, 0x02, 0x03, 0, 0xF1, 0xF2, 0xF3, 0};
    EXPECT_EQ(std::memcmp(dib::Colors(dib.get()), widened.data(), widened.size()), 0);
    EXPECT_EQ(dib::Pixels(dib.get())[1], 0x80);
    // The same without file header, from a resource.
    EXPECT_NE(LoadResource(core), nullptr);
}

TEST_F(DibFiles, TopDownRowsAreTurnedBottomUp) {
    Header h;
    h.width = 3;
    h.height = -2;
    h.clrUsed = 3;
    ByteVector bytes = InfoHeader(h);
    Append(bytes, kColors3);
    Append(bytes, {2, 1, 1, 0, 1, 2, 0, 0});
    ExpectPacked8Bit(LoadFile(bytes).get());
}

// 16-bit pixels: 5-5-5 without masks, the masks of the header otherwise.
TEST_F(DibFiles, SixteenBitPixelsConvertThroughTheirMasks) {
    Header h;
    h.width = 2;
    h.height = 1;
    h.bits = 16;
    ByteVector plain = InfoHeader(h);
    Append(plain, {0xFF, 0x7F, 0x00, 0x7C});  // white, red
    DibPtr dib = LoadFile(plain);
    ASSERT_NE(dib, nullptr);
    DibPtr rgb(Make24BitDib(dib.get()));
    ASSERT_NE(rgb, nullptr);
    const ByteVector whiteRed = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(dib::Pixels(rgb.get()), whiteRed.data(), whiteRed.size()), 0);

    // 5-6-5 masks behind a 40-byte header, and inside a 124-byte header, with a
    // zero blue mask (component 0).
    h.compression = BI_BITFIELDS;
    for (DWORD size : {40u, 124u}) {
        SCOPED_TRACE(size);
        h.size = size;
        ByteVector bytes = InfoHeader(h);
        ByteVector masks;
        Put32(masks, 0xF800);
        Put32(masks, 0x07E0);
        Put32(masks, 0);
        if (size == 40) {
            Append(bytes, masks);
        } else {
            std::copy(masks.begin(), masks.end(), bytes.begin() + 40);
        }
        Append(bytes, {0xE0, 0x07, 0x00, 0xF8});  // green, red
        dib = LoadFile(bytes);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->biSize, 40u);
        EXPECT_EQ(dib->biCompression, BI_BITFIELDS);
        rgb.reset(Make24BitDib(dib.get()));
        ASSERT_NE(rgb, nullptr);
        const ByteVector greenRed = {0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF};
        EXPECT_EQ(std::memcmp(dib::Pixels(rgb.get()), greenRed.data(), greenRed.size()), 0);
    }
}

TEST_F(DibFiles, RleEightIsExpandedOnLoad) {
    Header h;
    h.width = 3;
    h.compression = BI_RLE8;
    h.clrUsed = 3;
    const ByteVector rle = {1, 1, 1, 2, 0, 0, 0, 3, 2, 1, 1, 0, 0, 1};
    h.sizeImage = static_cast<DWORD>(rle.size());
    ByteVector bytes = InfoHeader(h);
    Append(bytes, kColors3);
    Append(bytes, rle);
    ExpectPacked8Bit(LoadFile(bytes).get());
}

struct Damaged {
    const char* name;
    ByteVector bytes;
};

ByteVector Valid8BitWith(void (*change)(Header&), std::size_t pixelBytes = 8) {
    Header h;
    h.width = 3;
    h.clrUsed = 3;
    change(h);
    ByteVector out = InfoHeader(h);
    Append(out, kColors3);
    out.insert(out.end(), pixelBytes, 0);
    return out;
}

std::vector<Damaged> DamagedFixtures() {
    std::vector<Damaged> cases = {
        {"empty", {}},
        {"file header only", FileHeader(54, 54)},
        {"header size 20", Valid8BitWith([](Header& h) { h.size = 20; })},
        {"header size 5000", Valid8BitWith([](Header& h) { h.size = 5000; })},
        {"no planes", Valid8BitWith([](Header& h) { h.planes = 0; })},
        {"7 bits", Valid8BitWith([](Header& h) { h.bits = 7; })},
        {"zero width", Valid8BitWith([](Header& h) { h.width = 0; })},
        {"negative width", Valid8BitWith([](Header& h) { h.width = -3; })},
        {"zero height", Valid8BitWith([](Header& h) { h.height = 0; })},
        {"lowest height", Valid8BitWith([](Header& h) { h.height = INT32_MIN; })},
        {"257 colours", Valid8BitWith([](Header& h) { h.clrUsed = 257; }, 8 + 257 * 4)},
        {"RLE4", Valid8BitWith([](Header& h) { h.compression = BI_RLE4; })},
        {"JPEG", Valid8BitWith([](Header& h) { h.compression = 4; })},
        {"bit fields at 8 bits", Valid8BitWith([](Header& h) { h.compression = BI_BITFIELDS; })},
        {"huge image", Valid8BitWith([](Header& h) { h.width = 100000, h.height = 100000; })},
        {"overflowing image", Valid8BitWith([](Header& h) { h.bits = 32, h.width = INT_MAX, h.height = INT_MAX; })},
        {"pixels one byte short", Valid8BitWith([](Header&) {}, 7)},
        {"lying small image size", Valid8BitWith([](Header& h) { h.sizeImage = 4; }, 4)},
        {"colour count beyond the data", Valid8BitWith([](Header& h) { h.clrUsed = 200; })},
        {"RLE8 longer than the data", Valid8BitWith([](Header& h) { h.compression = BI_RLE8, h.sizeImage = 9; })},
        {"RLE8 without length", Valid8BitWith([](Header& h) { h.compression = BI_RLE8; })},
        {"RLE8 top-down", Valid8BitWith([](Header& h) { h.compression = BI_RLE8, h.sizeImage = 8, h.height = -2; })},
        // A literal of 9 pixels in 8 bytes of data.
        {"RLE8 literal cut short", [] {
             ByteVector b = Valid8BitWith([](Header& h) { h.compression = BI_RLE8, h.sizeImage = 8; }, 0);
             Append(b, {0, 9, 1, 2, 3, 4, 5, 6});
             return b;
         }()},
        {"bit fields without masks", [] {
             Header h;
             h.bits = 16;
             h.compression = BI_BITFIELDS;
             h.height = 1;
             h.width = 1;
             ByteVector b = InfoHeader(h);
             Append(b, {0xFF, 0xFF, 0, 0});
             return b;
         }()},
        {"pixel offset beyond the end", [] {
             ByteVector b = FileHeader(5000, 100);
             Append(b, Packed8Bit());
             return b;
         }()},
    };
    const ByteVector cut = Packed8Bit();
    cases.push_back({"header cut", ByteVector(cut.begin(), cut.begin() + 30)});
    cases.push_back({"colour table cut", ByteVector(cut.begin(), cut.begin() + 46)});
    return cases;
}

TEST_F(DibFiles, DamagedHeadersAndDataAreRefused) {
    for (const Damaged& fixture : DamagedFixtures()) {
        SCOPED_TRACE(fixture.name);
        EXPECT_EQ(LoadFile(fixture.bytes), nullptr);
        EXPECT_EQ(LoadResource(fixture.bytes), nullptr);
    }
}

TEST_F(DibFiles, ForgedImageSizeIsRefusedBeforeAllocating) {
    Header h;  // 8192 x 16384 x 24 bits: 384 MiB, and one byte of pixels
    h.width = 8192;
    h.height = 16384;
    h.bits = 24;
    ByteVector bmp = FileHeader(54, 55);
    Append(bmp, InfoHeader(h));
    bmp.push_back(0);
    ASSERT_EQ(bmp.size(), 55u);
    for (bool resource : {false, true}) {
        SCOPED_TRACE(resource ? "resource" : "file");
        DibPtr dib;
        const std::size_t largest =
            testsupport::LargestAllocation::During([&] { dib = resource ? LoadResource(bmp) : LoadFile(bmp); });
        EXPECT_EQ(dib, nullptr);
        EXPECT_LT(largest, 1u << 20);
    }
}

// An RLE8 BMP file of the size with one colour (black) and the data `rle`.
ByteVector Rle8File(LONG width, LONG height, const ByteVector& rle) {
    Header h;
    h.width = width;
    h.height = height;
    h.compression = BI_RLE8;
    h.clrUsed = 1;
    h.sizeImage = static_cast<DWORD>(rle.size());
    ByteVector body = InfoHeader(h);
    Append(body, {0, 0, 0, 0});
    const std::size_t infoSize = body.size();
    Append(body, rle);
    return WithFileHeader(body, infoSize);
}

TEST_F(DibFiles, RleEightDeclaringMoreThanItsDataReachIsRefusedBeforeAllocating) {
    // Like a 60-byte file seen in fuzzing: 16384 x 32768 pixels (512 MiB)
    // over 2 bytes of data, past the pixel limit; and 4096 rows within the
    // limit that 2 bytes cannot reach (a delta moves 255 rows in 4 bytes).
    struct Case {
        const char* name;
        ByteVector bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"512 MiB", Rle8File(16384, 32768, {0, 1}), "16384 x 32768 pixels exceed the limit of 178956970 pixels"},
        {"4096 rows", Rle8File(4096, 4096, {0, 1}), "2 bytes of RLE8 data cannot reach its 4096 rows"},
    };
    ASSERT_EQ(cases[0].bytes.size(), 60u);
    const testsupport::ScopedPictureLimit defaultLimit(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DebugMonitorCapture capture;
        DibPtr dib;
        const std::size_t largest = testsupport::LargestAllocation::During([&] { dib = LoadFile(c.bytes); });
        EXPECT_EQ(dib, nullptr);
        EXPECT_TRUE(testsupport::AnyContains(testsupport::ReasonsOn(capture, "Dib"), c.reason));
        EXPECT_LT(largest, 1u << 20);
    }

    // Data that skip rows with deltas reach as far as they say: row 255 of
    // 300 gets its pixels.
    const DibPtr skipping = LoadFile(Rle8File(2, 300, {0, 2, 0, 255, 2, 7, 0, 1}));
    ASSERT_NE(skipping, nullptr);
    EXPECT_EQ(dib::Pixels(skipping.get())[255 * 4 + 1], 7);
    EXPECT_EQ(dib::Pixels(skipping.get())[254 * 4 + 1], 0);
}

// Decodes RLE8 data into a 4 x 3 picture and answers its rows (4 bytes each).
std::pair<BOOL, ByteVector> DecodeRle(const ByteVector& rle) {
    ByteVector pixels(12, 0xCD);
    const BOOL ok = xlatRle8(rle.data(), static_cast<DWORD>(rle.size()), pixels.data(), 4, 3);
    return {ok, pixels};
}

TEST(Rle8, DecodesRunsLiteralsRowEndsAndDeltas) {
    // Row 0: a run of 2, a literal of 3 (its last pixel beyond the row, one
    // byte of padding), end of row.  Row 1: a delta of 1 right and 1 up, a
    // run of 2 in row 2, end of bitmap (the run behind it is not read).
    const auto [ok, pixels] = DecodeRle({2, 7, 0, 3, 1, 2, 3, 0xFF, 0, 0, 0, 2, 1, 1, 2, 9, 0, 1, 5, 5});
    EXPECT_TRUE(ok);
    EXPECT_EQ(pixels, (ByteVector{7, 7, 1, 2, 0, 0, 0, 0, 0, 9, 9, 0}));
}

TEST(Rle8, WritesOnlyInsideTheRows) {
    // A run far past the row's end, then a delta beyond the top.
    auto [ok, pixels] = DecodeRle({255, 4, 0, 0, 255, 5, 0, 2, 0, 200, 9, 6});
    EXPECT_TRUE(ok);
    EXPECT_EQ(pixels, (ByteVector{4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0, 0}));
    // A literal and a delta cut by the end of the data; a lone byte.
    for (const ByteVector& cut : {ByteVector{0, 5, 1, 2}, ByteVector{0, 2, 1}, ByteVector{3, 1, 0}}) {
        EXPECT_FALSE(DecodeRle(cut).first);
    }
}

TEST(DibCreate, SizesRowsAndFillsTheStandardColours) {
    // Three rows each; the file size counts the colours in use (2 for 1 bit).
    struct Case {
        int bits, width;
        DWORD rowSize, colors, fileSize;
    };
    for (const Case c : {Case{1, 33, 8, 0, 14 + 40 + 8 + 24}, Case{4, 9, 8, 16, 14 + 40 + 64 + 24},
                         Case{8, 5, 8, 256, 14 + 40 + 1024 + 24}, Case{16, 3, 8, 0, 14 + 40 + 24},
                         Case{24, 5, 16, 0, 14 + 40 + 48}, Case{32, 3, 12, 0, 14 + 40 + 36}}) {
        SCOPED_TRACE(c.bits);
        DibPtr dib(DibCreate(c.bits, c.width, 3));
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->biSizeImage, c.rowSize * 3);
        EXPECT_EQ(dib->biClrUsed, c.colors);
        EXPECT_EQ(DIBFileSize(dib.get()), c.fileSize);
    }
    DibPtr dib(DibCreate(8, 1, 1));
    const RGBQUAD* colors = dib::Colors(dib.get());
    // Dark red at 1, yellow at 11, white at 15, repeated every 16 entries.
    EXPECT_EQ(colors[1].rgbRed, 0x80);
    EXPECT_EQ(colors[1].rgbBlue, 0);
    EXPECT_EQ(colors[16 * 7 + 11].rgbRed, 0xFF);
    EXPECT_EQ(colors[16 * 7 + 11].rgbGreen, 0xFF);
    EXPECT_EQ(colors[16 * 7 + 11].rgbBlue, 0);
    EXPECT_EQ(colors[255].rgbBlue, 0xFF);

    EXPECT_EQ(DibCreate(7, 1, 1), nullptr);
    EXPECT_EQ(DibCreate(8, 0, 1), nullptr);
    EXPECT_EQ(DibCreate(8, 1, -1), nullptr);
    EXPECT_EQ(DibCreate(32, 100000, 100000), nullptr);
    EXPECT_EQ(DibCreateEx(8, 1, 1, -1), nullptr);
    EXPECT_EQ(DIBFileSize(nullptr), 0u);
}

TEST(DIBFileSize, CountsMasksAndFillsTheHeader) {
    DibPtr dib(DibCreate(16, 2, 2));
    dib->biCompression = BI_BITFIELDS;
    dib->biSizeImage = 0;
    EXPECT_EQ(DIBFileSize(dib.get()), 14u + 40 + 12 + 8);
    EXPECT_EQ(dib->biSizeImage, 8u);
}

TEST(Mirror256, MirrorsEveryRow) {
    DibPtr dib = MakeDib(8, 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(Mirror256(dib.get()), 1);
    const ByteVector mirrored = {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9};
    EXPECT_EQ(std::memcmp(dib::Pixels(dib.get()), mirrored.data(), mirrored.size()), 0);

    // Other depths are left alone.
    DibPtr other = MakeDib(4, 4, 1, {0x12, 0x34});
    EXPECT_EQ(Mirror256(other.get()), 0);
    EXPECT_EQ(dib::Pixels(other.get())[0], 0x12);
    EXPECT_EQ(Mirror256(nullptr), 0);
}

TEST(GolorGray, AveragesTheColourBytes) {
    DibPtr dib = MakeDib(24, 2, 2, {30, 60, 90, 255, 255, 254, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0});
    DibPtr gray(GolorGray(dib.get()));
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->biBitCount, 8);
    const ByteVector expected = {60, 254, 0, 0, 1, 4, 0, 0};
    EXPECT_EQ(std::memcmp(dib::Pixels(gray.get()), expected.data(), expected.size()), 0);
    const RGBQUAD grey = dib::Colors(gray.get())[200];
    EXPECT_EQ((ByteVector{grey.rgbBlue, grey.rgbGreen, grey.rgbRed}), (ByteVector{200, 200, 200}));

    EXPECT_EQ(GolorGray(nullptr), nullptr);
    DibPtr eight(DibCreate(8, 2, 2));
    EXPECT_EQ(GolorGray(eight.get()), nullptr);
}

TEST(Make24BitDib, ConvertsEveryDepth) {
    // Palette DIBs use 3 colours; an index beyond them is black.
    const ByteVector c0 = {0x10, 0x20, 0x30}, c1 = {0x40, 0x50, 0x60}, c2 = {0x70, 0x80, 0x90}, black = {0, 0, 0};
    auto join = [](std::initializer_list<ByteVector> parts) {
        ByteVector out;
        for (const ByteVector& p : parts) Append(out, p);
        return out;
    };
    struct Case {
        const char* name;
        DibPtr dib;
        ByteVector row;
    };
    std::vector<Case> cases;
    cases.push_back({"1 bit", MakeDib(1, 3, 1, {0b10100000}, kColors3), join({c1, c0, c1})});
    cases.push_back({"4 bits", MakeDib(4, 3, 1, {0x21, 0x50}, kColors3), join({c2, c1, black})});
    cases.push_back({"8 bits", MakeDib(8, 3, 1, {2, 0, 200}, kColors3), join({c2, c0, black})});
    cases.push_back({"24 bits", MakeDib(24, 1, 1, {1, 2, 3}), ByteVector{1, 2, 3}});
    cases.push_back({"32 bits", MakeDib(32, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}), ByteVector{1, 2, 3, 5, 6, 7}});
    DibPtr fields(DibCreate(32, 1, 1));
    fields->biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xFF000000, 0x00FF0000, 0x0000FF00};  // red on top
    std::memcpy(dib::Colors(fields.get()), masks, sizeof(masks));
    dib::Pixels(fields.get())[3] = 0xFF;
    cases.push_back({"32 bit fields", std::move(fields), ByteVector{0, 0, 0xFF}});

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibPtr rgb(Make24BitDib(c.dib.get()));
        ASSERT_NE(rgb, nullptr);
        EXPECT_EQ(rgb->biBitCount, 24);
        EXPECT_EQ(rgb->biWidth, c.dib->biWidth);
        EXPECT_EQ(ByteVector(dib::Pixels(rgb.get()), dib::Pixels(rgb.get()) + c.row.size()), c.row);
    }
    EXPECT_EQ(Make24BitDib(nullptr), nullptr);
    DibPtr odd(DibCreate(8, 1, 1));
    odd->biBitCount = 2;
    EXPECT_EQ(Make24BitDib(odd.get()), nullptr);
}

}  // namespace
