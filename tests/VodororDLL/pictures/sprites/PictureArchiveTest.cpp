/*
 * Builds small picture archives byte by byte, loads them and compares the records and the sprite
 * buffer with expected bytes. ContentWriter lays out the records: its Content goes straight to
 * PictureArchive::LoadSprites, while its File adds the length and the compression that
 * PictureArchive::Load undoes first. Jpeg and Decoded supply the image records and the colours
 * expected from them. The refusal tests install recording message boxes, and the one for bad
 * records also captures the trace, so reports can be compared as text.
 */
#include "VodororDLL/pictures/sprites/PictureArchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/Dib.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "tests/VodororDLL/support/ScreenFiles.h"
#include "tests/support/Streams.h"

namespace {

using ByteBuffer = std::vector<unsigned char>;
using DibPtr = std::unique_ptr<BITMAPINFOHEADER, dib::Deleter>;

using testing_screens::PutDword;
// Low byte first, in two's complement: -3 goes out as 0xFD 0xFF.
void PutShort(ByteBuffer& out, int v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// Writes the content of an archive: the total, then records of a header
// and their data.
struct ContentWriter {
    // Four bytes hold the place of the total until Content fills it in, so the first record starts
    // at offset 4.
    ByteBuffer content{0, 0, 0, 0};

    // Appends a 20-byte header (two DWORDs, two bytes, five shorts) and then the data. The stored
    // length always comes from data, so a case that needs a wrong one has to shorten the content
    // afterwards. Image records that load below leave unpacked at 0.
    void Record(BYTE flags, BYTE storage, int width, int height, const ByteBuffer& data, DWORD unpacked = 0) {
        PutDword(content, static_cast<DWORD>(data.size()));
        PutDword(content, unpacked);
        content.push_back(flags);
        content.push_back(storage);
        PutShort(content, width);
        PutShort(content, height);
        PutShort(content, 7);  // hotspot
        PutShort(content, -3);
        PutShort(content, 0xEEEE);
        content.insert(content.end(), data.begin(), data.end());
    }
    // The content with its total set.
    ByteBuffer Content(DWORD total) const {
        // Works on a copy, low byte first. The total counts the bytes of the finished sprite
        // buffer, not those of this content.
        ByteBuffer out = content;
        for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(total >> (8 * i));
        return out;
    }
    // The archive file: content length, then the compressed content.
    ByteBuffer File(DWORD total) const {
        ByteBuffer out;
        const ByteBuffer plain = Content(total);
        // The length is that of the plain content, its four total bytes included; the packed size
        // is not stored.
        PutDword(out, static_cast<DWORD>(plain.size()));
        const ByteBuffer packed = testsupport::Compress(plain);
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    }
};

// A JPEG of a w x h picture with a colour gradient.
ByteBuffer Jpeg(int width, int height) {
    // 40 bytes of header, then rows of 3 bytes a pixel rounded up to a multiple of 4: width 5
    // needs 15 bytes and takes 16.
    DibPtr image(dib::Allocate(40 + static_cast<size_t>((3 * width + 3) / 4 * 4) * height));
    dib::InitHeader(image.get(), 24, width, height);
    const std::uint64_t stride = dib::RowSize(image.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            BYTE* p = dib::Pixels(image.get()) + stride * y + 3 * x;
            p[0] = static_cast<BYTE>(40 * x);
            p[1] = static_cast<BYTE>(60 * y);
            p[2] = static_cast<BYTE>(200 - 20 * x);
        }
    }
    CMemFile file;
    ImageLoader saver;
    saver.SetImage(image.get());
    saver.SetJpgQuality(90);
    EXPECT_NE(saver.Save(&file, 1), 0u);
    // The length has to be read before Detach, which takes the buffer away from the file.
    const DWORD length = file.GetLength();
    // After Detach the buffer belongs to this function. CMemFile gets its memory from the malloc
    // family, so it is copied out and released with std::free.
    BYTE* bytes = file.Detach();
    ByteBuffer out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

// The picture the image library decodes from the JPEG.
DibPtr Decoded(ByteBuffer jpeg) {
    // The file reads these bytes in place and wants them writable, so jpeg is taken by value and
    // has to outlive both the file and the loader.
    CMemFile file(jpeg.data(), static_cast<UINT>(jpeg.size()));
    ImageLoader loader(&file);
    BITMAPINFOHEADER* image = loader.ImageDIB();
    EXPECT_NE(image, nullptr);
    // Needed before the loader goes out of scope: the returned DibPtr becomes the image's owner,
    // so the loader must leave the memory alone.
    loader.KeepDibMemory();
    return DibPtr(image);
}

// Rows count in storage order and lie RowSize apart, padding included. The 3 bytes a pixel hold
// for 24-bit images only. An x equal to the width gives the end of a row's pixels.
const BYTE* Pixel(const BITMAPINFOHEADER* dib, int x, int y) { return dib::Pixels(dib) + dib::RowSize(dib) * y + 3 * x; }

ByteBuffer WithLength(const ByteBuffer& data) {
    ByteBuffer out;
    PutDword(out, static_cast<DWORD>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

ByteBuffer Concat(ByteBuffer a, const ByteBuffer& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Needs at least one byte. A length written at the front stays as it was and then claims one byte
// more than follows.
ByteBuffer Cut(ByteBuffer a) {
    a.pop_back();
    return a;
}

TEST(PictureArchiveTest, RawAndImageRecordsFollowEachOtherInTheSpriteBuffer) {
    // Width 5 pads the decoded DIB's rows to 16 bytes.
    const ByteBuffer jpeg = Jpeg(5, 2);
    // JPEG loses precision, so the expected colours come from decoding the same bytes and not from
    // the gradient.
    const DibPtr colours = Decoded(jpeg);
    // Mask values 0, 10, 255 in a row 3 wide: two pixels with mask values of
    // their own, then a transparent one; then the two pixels' colours.
    const ByteBuffer raw{0x81, 0x00, 0x0A, 0xC0, 1, 2, 3, 4, 5, 6};

    ContentWriter writer;
    writer.Record(0x03, 0, 3, 1, raw, 10);
    // A record without data takes no room in the sprite buffer, so the next one starts at the same
    // offset, 10.
    writer.Record(0x00, 0, 0, 0, {});
    ByteBuffer maskedImage = WithLength(jpeg);
    const ByteBuffer rowCodes{0x81, 0x00, 0x0A, 0xC0, 0x00, 0x20,  // row 0: x 0-1 own masks, x 2 transparent, x 3-4 run
                         0xC2, 0x00, 0x30};                   // row 1: x 0-2 transparent, x 3-4 run
    const ByteBuffer controls = WithLength(rowCodes);
    maskedImage.insert(maskedImage.end(), controls.begin(), controls.end());
    writer.Record(0x03, 1, 5, 2, maskedImage);
    writer.Record(0x01, 1, 5, 2, WithLength(jpeg));
    // Rows: 10 raw; 6 codes + 4 colours and 3 codes + 2 colours; 2 x 15 plain.
    ByteBuffer file = writer.File(10 + 18 + 9 + 30);
    file.insert(file.end(), {0x01, 0x02});  // ignored after the compressed stream
    testsupport::MemorySource source(file);

    const PictureArchiveContents got = PictureArchive::Load(source);
    ASSERT_EQ(got.records.size(), 4u);

    ByteBuffer expected = raw;
    // Each masked row is its codes, then the colours of its pixels that are not transparent. Row 0
    // gives 6 + 4 x 3 = 18 bytes, row 1 gives 3 + 2 x 3 = 9.
    for (const auto& [codesAt, codesEnd, columns] :
         {std::tuple{0, 6, std::vector<int>{0, 1, 3, 4}}, std::tuple{6, 9, std::vector<int>{3, 4}}}) {
        const int y = codesAt == 0 ? 0 : 1;
        expected.insert(expected.end(), rowCodes.begin() + codesAt, rowCodes.begin() + codesEnd);
        for (int x : columns) expected.insert(expected.end(), Pixel(colours.get(), x, y), Pixel(colours.get(), x, y) + 3);
    }
    // Column 5 is the end of the pixels, so 15 bytes of each row are taken and the padding byte
    // stays out.
    for (int y = 0; y < 2; ++y) expected.insert(expected.end(), Pixel(colours.get(), 0, y), Pixel(colours.get(), 5, y));
    EXPECT_EQ(got.sprites, expected);
    EXPECT_EQ(got.total, expected.size());

    // An offset is the sum of the sizes before it: 10 + 0 + 27 = 37, and 37 + 30 = 67 is the
    // total.
    const DWORD offsets[] = {0, 10, 10, 37};
    const DWORD sizes[] = {10, 0, 27, 30};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got.records[i].offset, offsets[i]) << i;
        EXPECT_EQ(got.records[i].size, sizes[i]) << i;
    }
    EXPECT_EQ(got.records[2].flags, 0x03);
    EXPECT_EQ(got.records[2].storage, 1);
    EXPECT_EQ(got.records[2].width, 5);
    EXPECT_EQ(got.records[2].height, 2);
    EXPECT_EQ(got.records[2].hotX, 7);
    EXPECT_EQ(got.records[2].hotY, -3);
    EXPECT_EQ(got.records[0].unpackedSize, 10u);

    // The sprites take their rows in list order and finish at the buffer's end.
    ByteBuffer buffer = got.sprites;
    unsigned char* cursor = buffer.data();
    ObjectPicture masked3(nullptr, "a", "a.bmp", "a.msk");
    masked3.SetPicGeometry(3, 1, 0, 0, 3, 1);
    ObjectPicture masked5(nullptr, "b", "b.bmp", "b.msk");
    masked5.SetPicGeometry(5, 2, 0, 0, 5, 2);
    ObjectPicture plain5(nullptr, "c", "c.bmp", nullptr);
    plain5.SetPicGeometry(5, 2, 0, 0, 5, 2);
    // The order matters, as each call starts where the one before left the cursor. The empty
    // record has no sprite here because it holds no bytes to consume.
    for (ObjectPicture* sprite : {&masked3, &masked5, &plain5}) {
        sprite->LoadData(nullptr, 1, &cursor, buffer.data() + buffer.size());
    }
    EXPECT_EQ(cursor, buffer.data() + buffer.size());
}

// Seven bytes cannot hold a 20-byte header, so loading ends there without an error and keeps the
// record already read.
TEST(PictureArchiveTest, EndOfContentEndsTheRecords) {
    ContentWriter writer;
    writer.Record(0x01, 0, 1, 1, {9, 8, 7}, 3);
    ByteBuffer content = writer.Content(3);
    content.insert(content.end(), {1, 2, 3, 4, 5, 6, 7});  // a header cut short
    testsupport::MemorySource source(content);
    const PictureArchiveContents got = PictureArchive::LoadSprites(source);
    EXPECT_EQ(got.sprites, (ByteBuffer{9, 8, 7}));
    EXPECT_EQ(got.records.size(), 1u);

    // A source without even the content length gives no records and does not throw.
    testsupport::MemorySource empty(ByteBuffer{});
    EXPECT_TRUE(PictureArchive::Load(empty).records.empty());
}

// With flag 0x02 and not 0x01 the data holds no image block, just the control block. Its length
// prefix is dropped, which leaves the one byte counted by the total.
TEST(PictureArchiveTest, MaskOnlyRecordInImageFormCopiesItsCodes) {
    ContentWriter shapes;
    shapes.Record(0x02, 1, 4, 1, WithLength({0x03}));
    testsupport::MemorySource shapeSource(shapes.Content(1));
    EXPECT_EQ(PictureArchive::LoadSprites(shapeSource).sprites, (ByteBuffer{0x03}));
}

TEST(PictureArchiveTest, BadRecordsAreRefused) {
    const ByteBuffer jpeg = Jpeg(4, 3);
    auto controls = [&](const ByteBuffer& codes) { return Concat(WithLength(jpeg), WithLength(codes)); };
    struct Case {
        const char* name;
        BYTE flags, storage;
        int width, height;
        ByteBuffer data;
        DWORD total;
        int cutContent;  // bytes taken off the end of the content
    };
    // A 4 x 3 picture fills 36 bytes. The wrong-size cases set the total to their declared size, 5
    // x 3 x 3 = 45 and 4 x 2 x 3 = 24, and the masked ones get a roomy 100, so the total is not
    // what refuses them. In the codes, 0xC3 skips four pixels, a whole row; 0x01 0x00 covers three
    // and 0xC1 two more, one past the width.
    const Case cases[] = {
        {"data past the content", 0x01, 0, 1, 1, {1, 2, 3}, 3, 1},
        {"image data past the content", 0x01, 1, 4, 3, WithLength(jpeg), 36, 5},
        {"raw rows past the total", 0x01, 0, 1, 1, {1, 2, 3}, 2, 0},
        {"image rows past the total", 0x01, 1, 4, 3, WithLength(jpeg), 35, 0},
        {"image in another storage form", 0x01, 2, 4, 3, WithLength(jpeg), 36, 0},
        {"image that does not decode", 0x01, 1, 4, 3, WithLength(ByteBuffer(jpeg.begin(), jpeg.begin() + 200)), 36, 0},
        {"image of another width", 0x01, 1, 5, 3, WithLength(jpeg), 45, 0},
        {"image of another height", 0x01, 1, 4, 2, WithLength(jpeg), 24, 0},
        {"empty image", 0x03, 1, 4, 3, Concat(WithLength({}), WithLength({0xC3, 0xC3, 0xC3})), 100, 0},
        {"image length past the record", 0x01, 1, 4, 3, Cut(WithLength(jpeg)), 36, 0},
        {"control block past the record", 0x03, 1, 4, 3, Cut(controls({0xC3, 0xC3, 0xC3})), 100, 0},
        {"codes past the width", 0x03, 1, 4, 3, controls({0xC3, 0xC3, 0x01, 0x00, 0xC1}), 100, 0},
        {"codes cut short", 0x03, 1, 4, 3, controls({0xC3, 0xC3, 0x81, 0x00}), 100, 0},
        {"codes for too few rows", 0x03, 1, 4, 3, controls({0xC3, 0xC3}), 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentWriter writer;
        // Its three bytes are the + 3 in the total below. It has storage 0, so a trace with Format
        // 1 or 2 must come from the second record.
        writer.Record(0x01, 0, 1, 1, {1, 2, 3});  // a good record first
        writer.Record(c.flags, c.storage, c.width, c.height, c.data);
        ByteBuffer content = writer.Content(c.total + 3);
        // Cut after the record is written, so its header still states the full data length.
        content.resize(content.size() - c.cutContent);
        testsupport::MemorySource source(content);
        // Declared before the scoped backend that points to it, so it is destroyed after it. A new
        // one for each case starts the count of boxes at zero.
        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend scoped(&boxes);
        platform::DebugMonitorCapture trace;

        EXPECT_THROW(PictureArchive::LoadSprites(source), CUserException);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        // The box text stops here; only the trace goes on to name the storage form.
        EXPECT_EQ(boxes.Shown()[0].text, "LiveScreen16M::LoadSprites\nError reading ");
        // The image library traces its own failures on a channel of its own.
        std::vector<std::string> lines;
        for (const auto& [channel, text] : trace.Entries()) {
            if (channel == "VodororDLL_Baseobject") lines.push_back(text);
        }
        EXPECT_EQ(lines, std::vector<std::string>{"LiveScreen16M::LoadSprites\nError reading Format " +
                                                  std::to_string(c.storage)});
    }
}

TEST(PictureArchiveTest, DamagedCompressedContentIsRefused) {
    ContentWriter writer;
    writer.Record(0x01, 0, 1, 1, {1, 2, 3});
    // The plain length at the front stays correct, so it is the shortened stream that causes the
    // refusal.
    ByteBuffer file = writer.File(3);
    file.resize(file.size() - 3);  // the stream's end and check sum are missing
    testsupport::MemorySource source(file);
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend scoped(&boxes);
    EXPECT_THROW(PictureArchive::Load(source), CUserException);
}

}  // namespace
