/*
 * Compiles sprite pictures into a .WYC archive through GammaAnim, reads the archive back and
 * checks record headers, stored bytes and drawn pixels. The fixture owns a temporary folder, a
 * project that looks for files there, and the pictures; a test writes its bitmaps, adds pictures,
 * calls Compile, then ReadBack, and then draws. List order ties these steps together: it sets the
 * order of the records and the order in which rows are handed back to the pictures. A write-fault
 * injector forces one JPEG into raw form. The last test stands apart from the fixture and checks
 * the empty bitmaps made in global memory.
 */
#include "VodororDLL/compiler/GammaAnim.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/fs/IoFaults.h"
#include "Platform/mfc/File.h"
#include "Platform/ole/DataObject.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/IoFaultInjection.h"
#include "Sources/Dib.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/pictures/sprites/PictureArchive.h"
#include "VodororDLL/runtime/project/Project.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/Streams.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_bmp::WriteBmp;
using testing_bmp::WriteGreyBmp;

using ByteBuffer = std::vector<unsigned char>;
using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;
using ObjectPicturePtr = std::unique_ptr<ObjectPicture>;
// Colour (blue, green, red) and mask value by (x, row), rows in DIB order.
using BgrAt = std::function<std::array<BYTE, 3>(int, int)>;
using MaskAt = std::function<int(int, int)>;

// Rows are addressed by the DIB stride, which is rounded up to 4 bytes, so the start of a row is
// not simply 3 * width * y. Row 0 of the callback is the first row in memory.
DibPtr Picture24(int width, int height, const BgrAt& colour) {
    DibPtr dib(DibCreate(24, width, height));
    const auto stride = dib::RowSize(dib.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto c = colour(x, y);
            std::memcpy(dib::Pixels(dib.get()) + stride * y + 3 * x, c.data(), 3);
        }
    }
    return dib;
}

// The casts wrap modulo 256, so x = 100 gives blue 300 - 256 = 44. The sharp steps between
// neighbours make a shifted row or column show up in the exact comparisons.
std::array<BYTE, 3> DistinctColour(int x, int y) {
    return {static_cast<BYTE>(x * 3), static_cast<BYTE>(y * 50), static_cast<BYTE>(x ^ y)};
}
// Neighbouring pixels differ by at most 3 in a channel, so JPEG loses little. On the 40 x 24
// picture used below the channels stay within 40..118, 60..129 and 138..200, and no cast wraps.
std::array<BYTE, 3> Smooth(int x, int y) {
    return {static_cast<BYTE>(40 + 2 * x), static_cast<BYTE>(60 + 3 * y), static_cast<BYTE>(200 - x - y)};
}

// The picture drawn with its hotspot at (0, 0) onto a black true-colour
// bitmap: pixel (x, y) of the bitmap.
struct TrueColourDrawn {
    doubles::MemoryBitmap target;
    TrueColourDrawn(ObjectPicture* picture, int width, int height) : target(width, height, Picture::kTrueColour) {
        // Drawing happens once, at construction, so the tests build this object after ReadBack has
        // passed the archive's rows to the picture.
        picture->Blit(&target, 0, 0, nullptr);
    }
    std::array<BYTE, 3> At(int x, int y) const {
        const auto row = target.ColourRow(y);
        return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    }
};

class GammaAnimTest : public testing::Test {
protected:
    // Members are destroyed in reverse order: the pictures go first, then the project they were
    // created with, then the folder.
    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    std::vector<ObjectPicturePtr> pictures;

    // Pictures are given bare names such as plain.bmp; this search path leads them to the
    // temporary folder.
    GammaAnimTest() { project->AddFilePath(folder.SystemName("").c_str()); }

    // A null pic makes a mask-only picture, a null mask one without a mask. The vector owns the
    // picture; the returned pointer stays valid when the vector grows, because just the owning
    // pointers move.
    ObjectPicture* Add(const char* name, const char* pic, const char* mask) {
        pictures.emplace_back(new ObjectPicture(project.get(), name, pic, mask));
        return pictures.back().get();
    }
    // Compiles the pictures into out\things.WYC; the result and the file.
    DWORD Compile(ByteBuffer& file) {
        GammaAnim anim(nullptr);
        // Records come out in this order, so got.records[i] belongs to pictures[i].
        for (auto& picture : pictures) picture->Add2GammaAnim(&anim);
        testing::internal::CaptureStdout();
        // The path has no extension; the compiler appends .WYC itself.
        const DWORD result = anim.CompressCompile((folder.SystemName("out") + "\\things").c_str());
        testing::internal::GetCapturedStdout();
        const std::string bytes = testsupport::ReadFile(folder / "out/things.WYC");
        file.assign(bytes.begin(), bytes.end());
        // Neither working file may remain beside the finished archive.
        EXPECT_FALSE(std::filesystem::exists(folder / "out/things.WYC.DAT"));
        EXPECT_FALSE(std::filesystem::exists(folder / "out/things.DAT"));
        return result;
    }
    // The archive read back, with every picture's rows taken in list order.
    PictureArchiveContents ReadBack(const ByteBuffer& file) {
        testsupport::MemorySource source(file);
        PictureArchiveContents contents = PictureArchive::Load(source);
        // One cursor runs through the whole sprite buffer. Each LoadData call takes its own rows
        // and moves the cursor on, so a picture that reads too much or too little shifts those
        // after it.
        unsigned char* cursor = contents.sprites.data();
        for (auto& picture : pictures) {
            picture->LoadData(nullptr, 1, &cursor, contents.sprites.data() + contents.sprites.size());
        }
        // Ending exactly at the end of the buffer shows that the pictures together used up all of
        // the sprite bytes.
        EXPECT_EQ(cursor, contents.sprites.data() + contents.sprites.size());
        return contents;
    }
};

// With an empty list the result is 0 and not even the target folder is created.
TEST_F(GammaAnimTest, NoPicturesWriteNothing) {
    GammaAnim anim(nullptr);
    EXPECT_EQ(anim.CompressCompile((folder.SystemName("sub") + "\\things").c_str()), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder / "sub"));
}

TEST_F(GammaAnimTest, RawRecordsReadBackExactly) {
    // A picture without a mask.
    DibPtr plainImage = Picture24(4, 3, DistinctColour);
    WriteBmp(folder / "plain.bmp", plainImage.get());
    ObjectPicture* plain = Add("plain", "plain.bmp", nullptr);
    // A picture 130 x 2: row 0 a run of 129 opaque pixels and a transparent
    // one; row 1 64 transparent, two of their own, a run of 64.
    DibPtr maskedImage = Picture24(130, 2, DistinctColour);
    // A width of 130 is just enough to pass the longest run one control byte holds, 128 pixels, so
    // row 0 needs a second byte for its opaque run.
    WriteBmp(folder / "masked.bmp", maskedImage.get());
    const MaskAt masked = [](int x, int y) {
        if (y == 0) return x < 129 ? 0 : 255;
        return x < 64 ? 255 : x == 64 ? 10 : x == 65 ? 20 : 0;
    };
    // Mask value 0 is opaque and 255 transparent; 10 and 20 lie between and must be stored as they
    // are.
    WriteGreyBmp(folder / "masked.msk.bmp", 130, 2, masked);
    ObjectPicture* maskedPicture = Add("masked", "masked.bmp", "masked.msk.bmp");
    maskedPicture->SetHotspot(0, 0);  // its transparent colours vary: no hotspot search
    // A mask-only picture, and a picture whose mask is 0 in its whole box.
    WriteGreyBmp(folder / "shape.bmp", 5, 2, [](int x, int y) {
        static const int rows[2][5] = {{0, 0, 255, 0, 0}, {0, 255, 255, 255, 0}};
        return rows[y][x];
    });
    ObjectPicture* shape = Add("shape", nullptr, "shape.bmp");
    // The transparent fourth column is cropped away, which leaves a 3 x 3 box without a single
    // masked pixel; the record then needs no control bytes.
    WriteGreyBmp(folder / "opaque.bmp", 4, 3, [](int x, int) { return x == 3 ? 255 : 0; });
    ObjectPicture* opaque = Add("opaque", "plain.bmp", "opaque.bmp");
    // No such file is written, so this picture yields an empty record that still keeps its place
    // in the list.
    Add("nothing", "gone.bmp", nullptr);

    ByteBuffer file;
    const DWORD result = Compile(file);
    ASSERT_GE(file.size(), 4u);
    // The archive starts with its content size, low byte first. The cast before the last shift
    // keeps a high byte of 0x80 or more out of the sign bit of an int.
    const DWORD stored = file[0] | file[1] << 8 | file[2] << 16 | static_cast<DWORD>(file[3]) << 24;
    EXPECT_EQ(result, stored);

    const PictureArchiveContents got = ReadBack(file);
    ASSERT_EQ(got.records.size(), 5u);
    // Flag 1 stands for colours, 2 for control bytes, 3 for both. Colour rows are packed without
    // padding: the cropped 3 x 3 picture takes 27 bytes, not 36. In the masked picture, row 0 has
    // 3 control bytes and 129 * 3 = 387 colour bytes, row 1 has 6 and 66 * 3 = 198, together 594.
    struct Expected {
        BYTE flags;
        int width, height;
        DWORD length;
    } expected[] = {{1, 4, 3, 36}, {3, 130, 2, 3 + 387 + 6 + 3 * 66}, {2, 5, 2, 6}, {1, 3, 3, 27}, {0, 0, 0, 0}};
    // The sum starts with the 4-byte size field and adds a 20-byte header and the data per record:
    // 4 + 100 + 36 + 594 + 6 + 27 = 767.
    DWORD content = 4;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.records[i].flags, expected[i].flags);
        EXPECT_EQ(got.records[i].storage, 0);
        EXPECT_EQ(got.records[i].width, expected[i].width);
        EXPECT_EQ(got.records[i].height, expected[i].height);
        EXPECT_EQ(got.records[i].dataLength, expected[i].length);
        EXPECT_EQ(got.records[i].unpackedSize, expected[i].length);
        content += 20 + expected[i].length;
    }
    EXPECT_EQ(result, content);
    // The total covers sprite data alone, here 767 - 4 - 100 = 663.
    EXPECT_EQ(got.total, content - 4 - 5 * 20);
    EXPECT_TRUE(plain->IsNoAlpha());
    EXPECT_TRUE(opaque->IsNoAlpha());
    EXPECT_FALSE(maskedPicture->IsNoAlpha());

    // The rows: the plain picture's colours exactly; the masked picture's
    // control bytes and the colours of the pixels they do not skip.
    const TrueColourDrawn plainDrawn(plain, 4, 3);
    const TrueColourDrawn opaqueDrawn(opaque, 4, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(plainDrawn.At(x, y), DistinctColour(x, y));
            // Column 3 was cropped from this picture, so just the first three columns can be
            // compared.
            if (x < 3) {
                EXPECT_EQ(opaqueDrawn.At(x, y), DistinctColour(x, y));
            }
        }
    }
    const TrueColourDrawn maskedDrawn(maskedPicture, 130, 2);
    EXPECT_EQ(maskedDrawn.At(128, 0), DistinctColour(128, 0));
    EXPECT_EQ(maskedDrawn.At(100, 1), DistinctColour(100, 1));
    EXPECT_EQ(maskedDrawn.At(129, 0), (std::array<BYTE, 3>{0, 0, 0}));
    const BYTE* row0 = got.sprites.data() + got.records[1].offset;
    // A control byte holds the run length less one: 0x7F is 128 opaque pixels, 0x00 one more, and
    // 0xC0 one transparent pixel, which adds up to the width of 130. The colours follow the row's
    // control bytes.
    EXPECT_EQ(ByteBuffer(row0, row0 + 3), (ByteBuffer{0x7F, 0x00, 0xC0}));
    for (int x = 0; x < 129; ++x) ASSERT_EQ(0, std::memcmp(row0 + 3 + 3 * x, DistinctColour(x, 0).data(), 3)) << x;
    const BYTE* row1 = row0 + 3 + 387;
    // 0xFF is 0xC0 + 63, so 64 transparent pixels; 0x81 announces two mask values, 10 and 20. The
    // 64 opaque pixels at the end are split into 63 (0x3E) and 1 (0x00). Colours start at x = 64,
    // since skipped pixels store none.
    EXPECT_EQ(ByteBuffer(row1, row1 + 6), (ByteBuffer{0xFF, 0x81, 10, 20, 0x3E, 0x00}));
    for (int x = 64; x < 130; ++x) ASSERT_EQ(0, std::memcmp(row1 + 6 + 3 * (x - 64), DistinctColour(x, 1).data(), 3)) << x;
    const BYTE* shapeRows = got.sprites.data() + got.records[2].offset;
    // In a mask-only record a transparent run is 0x80 plus its length less one. Row 0 reads 2
    // opaque, 1 transparent, 2 opaque; row 1 reads 1, 3, 1.
    EXPECT_EQ(ByteBuffer(shapeRows, shapeRows + 6), (ByteBuffer{0x01, 0x80, 0x01, 0x00, 0x82, 0x00}));
    EXPECT_EQ(shape->GetXSize(), 5);
}

// Both lists must have the same length and not be empty: an empty pair divides 0 by 0, and the
// resulting NaN fails the comparisons. Equal lists return 99 to avoid a division by zero. The
// limit of 40 used below allows a mean squared error of about 6.5, roughly 2.5 levels per channel.
double Psnr(const std::vector<std::array<BYTE, 3>>& a, const std::vector<std::array<BYTE, 3>>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int c = 0; c < 3; ++c) sum += std::pow(double(a[i][c]) - double(b[i][c]), 2);
    }
    const double mse = sum / (3.0 * static_cast<double>(a.size()));
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(GammaAnimTest, JpegRecordsCarryTheImageAndTheControls) {
    DibPtr image = Picture24(40, 24, Smooth);
    WriteBmp(folder / "photo.bmp", image.get());
    // Transparent left columns, a soft edge, opaque elsewhere.
    const MaskAt mask = [](int x, int) { return x < 8 ? 255 : x < 12 ? 40 * (x - 7) : 0; };
    // Columns 8 to 11 take the mask values 40, 80, 120 and 160. Cropping the 8 transparent columns
    // leaves 40 - 8 = 32.
    WriteGreyBmp(folder / "photo.msk.bmp", 40, 24, mask);
    ObjectPicture* soft = Add("soft", "photo.bmp", "photo.msk.bmp");
    // Setting a quality selects JPEG storage; the raw-record test sets none and gets storage 0.
    soft->SetJPegQuality(90);
    ObjectPicture* full = Add("full", "photo.bmp", nullptr);
    full->SetJPegQuality(90);

    ByteBuffer file;
    Compile(file);
    const PictureArchiveContents got = ReadBack(file);
    ASSERT_EQ(got.records.size(), 2u);
    EXPECT_EQ(got.records[0].flags, 3);
    EXPECT_EQ(got.records[0].storage, 1);
    EXPECT_EQ(got.records[0].width, 32);  // cropped to the visible box
    EXPECT_EQ(got.records[1].flags, 1);
    EXPECT_EQ(got.records[1].storage, 1);
    // Expand sizes: the rows as the sprite buffer takes them.
    EXPECT_EQ(got.records[1].unpackedSize, 3u * 40 * 24);
    EXPECT_EQ(got.records[0].unpackedSize, got.records[0].size);
    EXPECT_EQ(got.total, got.sprites.size());

    // Drawn back, the opaque pixels match the source closely.
    const TrueColourDrawn fullDrawn(full, 40, 24);
    const TrueColourDrawn softDrawn(soft, 40, 24);
    std::vector<std::array<BYTE, 3>> source, fullPixels, softSource, softPixels;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            source.push_back(Smooth(x, y));
            fullPixels.push_back(fullDrawn.At(x, y));
            // Soft-edge pixels are blended with the black target and cannot match the source, so
            // only opaque ones count. They are compared at their uncropped positions, which also
            // checks that the crop offset is applied when drawing.
            if (mask(x, y) != 0) continue;
            softSource.push_back(Smooth(x, y));
            softPixels.push_back(softDrawn.At(x, y));
        }
    }
    EXPECT_GE(Psnr(source, fullPixels), 40.0);
    EXPECT_GE(Psnr(softSource, softPixels), 40.0);
    EXPECT_EQ(softDrawn.At(3, 5), (std::array<BYTE, 3>{0, 0, 0}));
}

// Fails the first write of more than `above` bytes with ENOSPC, once: with
// every header, placeholder and row of the test pictures smaller, that is
// the JPEG image.
class FailFirstLargeWrite final : public platform::IoFaultInjector {
public:
    // The previous injector is kept and put back by the destructor, so injectors must be destroyed
    // in the reverse order of their creation.
    explicit FailFirstLargeWrite(std::size_t above) : above_(above) { previous_ = platform::SetIoFaultInjector(this); }
    ~FailFirstLargeWrite() { platform::SetIoFaultInjector(previous_); }
    FailFirstLargeWrite(const FailFirstLargeWrite&) = delete;
    FailFirstLargeWrite& operator=(const FailFirstLargeWrite&) = delete;

    platform::IoFault Decide(platform::IoOperation operation, std::size_t count) override {
        // An empty result lets the operation go ahead. Once fired is set, later large writes pass,
        // which lets the second picture's JPEG through.
        if (operation != platform::IoOperation::Write || count <= above_ || fired) return {};
        fired = true;
        return {ENOSPC, 0};
    }
    bool fired = false;

private:
    const std::size_t above_;
    platform::IoFaultInjector* previous_ = nullptr;
};

TEST_F(GammaAnimTest, FailedJpegSaveWritesTheRawRecord) {
    // The first picture's JPEG cannot be written: it goes in raw form with
    // its controls; the second picture's JPEG is written after it as usual.
    DibPtr image = Picture24(40, 24, DistinctColour);
    WriteBmp(folder / "photo.bmp", image.get());
    const MaskAt mask = [](int x, int y) { return x >= 32 ? 255 : x == 10 + y % 3 ? 90 : 0; };
    // Cropping leaves 32 columns, so a raw row holds 32 * 3 = 96 colour bytes, below the
    // injector's limit of 200. The half-masked pixel moves with the row, which makes the control
    // bytes differ between rows.
    WriteGreyBmp(folder / "photo.msk.bmp", 40, 24, mask);
    ObjectPicture* failed = Add("failed", "photo.bmp", "photo.msk.bmp");
    failed->SetJPegQuality(90);
    failed->SetHotspot(0, 0);
    ObjectPicture* later = Add("later", "photo.bmp", nullptr);
    later->SetJPegQuality(90);

    platform::DebugMonitorCapture monitor;
    ByteBuffer file;
    {
        // The inner scope removes the injector before the archive is read back. The assertion on
        // fired guards against a test that passes because no write was large enough.
        FailFirstLargeWrite fault(200);
        Compile(file);
        ASSERT_TRUE(fault.fired);
    }
    bool reported = false;
    for (const auto& entry : monitor.Entries()) reported |= entry.first == "VodororDLL_Error";
    EXPECT_TRUE(reported);

    const PictureArchiveContents got = ReadBack(file);
    ASSERT_EQ(got.records.size(), 2u);
    EXPECT_EQ(got.records[0].flags, 3);
    EXPECT_EQ(got.records[0].storage, 0);
    EXPECT_EQ(got.records[0].width, 32);
    EXPECT_EQ(got.records[0].unpackedSize, got.records[0].dataLength);
    EXPECT_EQ(got.records[1].flags, 1);
    EXPECT_EQ(got.records[1].storage, 1);
    EXPECT_EQ(got.total, got.sprites.size());

    // The raw record gives the source exactly: every opaque pixel drawn as it
    // was, the transparent columns left black.
    const TrueColourDrawn drawn(failed, 40, 24);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // Pixels with mask 90 are blended with black and are left out here.
            if (mask(x, y) == 0) {
                EXPECT_EQ(drawn.At(x, y), DistinctColour(x, y));
            }
        }
    }
    EXPECT_EQ(drawn.At(35, 0), (std::array<BYTE, 3>{0, 0, 0}));
}

// A row of 3 true-colour pixels is 9 bytes, padded to 12; two rows make 24, and the 40-byte header
// brings the block to 64.
TEST(GammaAnimBitmaps, EmptyBitmapsInGlobalBlocks) {
    HGLOBAL trueColour = CreateDIBTrueColor(3, 2);
    ASSERT_NE(trueColour, nullptr);
    EXPECT_EQ(GlobalSize(trueColour), 64u);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(trueColour));
    EXPECT_EQ(header->biSizeImage, 24u);
    EXPECT_EQ(header->biBitCount, 24);
    GlobalUnlock(trueColour);
    GlobalFree(trueColour);

    HGLOBAL indexed = CreateDIB256Color(3, 2);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(GlobalSize(indexed), 2096u);
    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(indexed));
    // Two rows of 3 indices, each padded to 4 bytes.
    EXPECT_EQ(header->biSizeImage, 8u);
    EXPECT_EQ(header->biClrUsed, 256u);
    const auto* colours = reinterpret_cast<const RGBQUAD*>(header + 1);
    const auto rgb = [&](int i) {
        return std::array<int, 3>{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue};
    };
    // The first four entries checked fit a colour cube with steps of 51 that starts at entry 20,
    // green changing fastest, then blue, then red: 20 + 1, 20 + 6, 20 + 36 and 20 + 215 for white.
    // Entries 245 and 19 lie outside it.
    EXPECT_EQ(rgb(21), (std::array<int, 3>{0, 51, 0}));
    EXPECT_EQ(rgb(26), (std::array<int, 3>{0, 0, 51}));
    EXPECT_EQ(rgb(56), (std::array<int, 3>{51, 0, 0}));
    EXPECT_EQ(rgb(235), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(245), (std::array<int, 3>{192, 0, 170}));
    EXPECT_EQ(rgb(19), (std::array<int, 3>{0, 0, 0}));
    GlobalUnlock(indexed);
    GlobalFree(indexed);

    // The pixels would need 210000 * 70000 = 14.7 billion bytes, more than 32 bits can count; the
    // result must be null and not a block of a wrapped size.
    EXPECT_EQ(CreateDIBTrueColor(70000, 70000), nullptr);
}

}  // namespace
