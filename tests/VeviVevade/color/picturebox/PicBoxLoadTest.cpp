/*
 * Runs a wyPicBox over an in-memory storage and checks what its loading side makes of streams
 * written there byte by byte. The tests put a stream under a name into the box's picture storage,
 * ask for that name, and compare DIBs, hotspot and error flag with what went in. The streams range
 * from well-formed ones through forged sizes and headers to plain JPEG files. The box's error flag
 * stays set once raised and changes later loads, so the order of loads within a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/mfc/File.h"
#include "Platform/qvimage/ImageLoader.h"
#include "Sources/TraceLog.h"
#include "VeviVevade/color/storage/WyMemoryStorage.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "tests/VeviVevade/color/picturebox/PicBoxTestSupport.h"

namespace {

using namespace picboxtest;

// The box works on the raw pointer from root, so root has to stay declared first: members are
// destroyed in reverse order, and the box goes before its storage.
struct MemoryLoadBox {
    StoragePtr root{new WyMemoryStorage(4096)};
    wyPicBox box{root.get(), 11, nullptr, false, false};
    IWyStorage& pictures() { return *box.GetPictures(); }
};

// Encodes a patterned 24-bit DIB in memory. Save leaves the file position behind the written
// bytes, so without SeekToBegin the Read would find nothing and the string would keep its zeros.
std::string Jpeg(int width, int height) {
    const DibPtr dib = MakeDib(width, height, 24);
    ImageLoader saver;
    saver.SetImage(dib.get());
    CMemFile file;
    saver.Save(&file, ImageLoader::kTypeJpeg);
    std::string bytes(file.GetLength(), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Kind 1, "JPG" and a zero, marker 1, flag 0, then the zlib part.
std::string HandBuilt(const std::string& zlib) { return std::string("\x01JPG\0\x01", 6) + std::string(4, '\0') + zlib; }

TEST(PicBoxLoad, HandBuiltStreamIsFoundAtStepThreeAndLoaded) {
    MemoryLoadBox m;
    // The DIBs have different seeds and depths, so a picture and mask handed out in the wrong
    // order would fail the byte comparison. The negative hotspot shows that both coordinates are
    // read as signed values.
    const DibPtr picture = MakeDib(22, 13, 24, 3);
    const DibPtr mask = MakeDib(22, 13, 8, 4);
    ASSERT_TRUE(WriteStream(m.pictures(), "fe_red", HandBuilt(ZlibPart(-98, -237, {{picture.get(), -1}, {mask.get(), -1}}))));

    PicBoxStreamInfo info;
    StreamPtr stream(m.box.FindPictureStream("fe_red", nullptr, info));
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(info.isFile);
    EXPECT_EQ(info.kind, 1);
    EXPECT_STREQ(info.type, "JPG");
    EXPECT_EQ(info.embeddedLength, 0);
    // HandBuilt puts 6 + 4 = 10 bytes before the zlib part, so the 14 reported here is not the
    // offset of the compressed data in this stream.
    EXPECT_EQ(info.headerBytes, 14);
    stream.reset();

    const Loaded loaded = Load(m.box, "fe_red");
    ASSERT_NE(loaded.picture, nullptr);
    ASSERT_NE(loaded.mask, nullptr);
    EXPECT_EQ(DibBytes(loaded.picture.get()), DibBytes(picture.get()));
    // Checked before the bytes because DibBytes takes its length from the header: biClrUsed of 256
    // adds the 1024 bytes of the colour table.
    EXPECT_EQ(loaded.mask->biClrUsed, 256u);
    EXPECT_EQ(DibBytes(loaded.mask.get()), DibBytes(mask.get()));
    EXPECT_EQ(loaded.x, -98);
    EXPECT_EQ(loaded.y, -237);
    EXPECT_FALSE(m.box.HadError());
}

TEST(PicBoxLoad, ForgedStreamsGiveNothingAndSetTheErrorFlag) {
    const DibPtr picture = MakeDib(22, 13, 24);
    const DibPtr mask = MakeDib(22, 13, 8);
    const DibPtr mask4 = MakeDib(22, 13, 4);
    DibPtr wide = MakeDib(22, 13, 24);
    // A row of 30000 pixels at 24 bits takes 90000 bytes, while biSizeImage still says 68 * 13 =
    // 884. DibSize goes by biSizeImage, so ZlibPart copies just the 924 bytes that exist.
    wide->biWidth = 30000;  // more rows than the bytes hold
    DibPtr header = MakeDib(22, 13, 24);
    header->biSize = 44;
    // A second value other than -1 replaces the true size prefix: 924 becomes 0x7FFFFF00, or 12,
    // which is less than the 40 bytes of a header. The last case keeps 30 bytes, the 10 of the
    // stream header and 20 of the compressed data, so inflating cannot finish.
    const struct {
        const char* name;
        std::string stream;
    } cases[] = {
        {"size beyond what the zlib part can hold", HandBuilt(ZlibPart(0, 0, {{picture.get(), 0x7FFFFF00}}))},
        {"size below a header", HandBuilt(ZlibPart(0, 0, {{picture.get(), 12}}))},
        {"rows beyond the bytes", HandBuilt(ZlibPart(0, 0, {{wide.get(), -1}, {mask.get(), -1}}))},
        {"header size not 40", HandBuilt(ZlibPart(0, 0, {{header.get(), -1}}))},
        {"mask of 4 bits", HandBuilt(ZlibPart(0, 0, {{picture.get(), -1}, {mask4.get(), -1}}))},
        {"data cut short", HandBuilt(ZlibPart(0, 0, {{picture.get(), -1}}).substr(0, 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh box, as a flag left over from the case before would satisfy the
        // HadError check.
        MemoryLoadBox m;
        ASSERT_TRUE(WriteStream(m.pictures(), "p", c.stream));
        const Loaded loaded = Load(m.box, "p");
        EXPECT_EQ(loaded.mask, nullptr);
        EXPECT_TRUE(m.box.HadError());
        // A mask that failed may leave its valid picture; nothing else comes out.
        if (loaded.picture) {
            EXPECT_EQ(DibBytes(loaded.picture.get()), DibBytes(picture.get()));
        }
    }
}

TEST(PicBoxLoad, WithTheErrorFlagSetOnlyThePictureComes) {
    TraceLog::sf_InitTrace(nullptr, false);
    MemoryLoadBox m;
    const DibPtr picture = MakeDib(22, 13, 24);
    const DibPtr mask = MakeDib(22, 13, 8);
    ASSERT_TRUE(WriteStream(m.pictures(), "good", HandBuilt(ZlibPart(1, 2, {{picture.get(), -1}, {mask.get(), -1}}))));
    // The prefix 7 is too small for a DIB header, which makes this the stream that raises the
    // flag.
    ASSERT_TRUE(WriteStream(m.pictures(), "bad", HandBuilt(ZlibPart(0, 0, {{picture.get(), 7}}))));

    // A missing name: null outputs and no trace line.
    const std::string before = TraceLog::GetLastLogEntry();
    // The missing name comes before the bad stream, while the flag is still clear; afterwards the
    // check that it raises no error would prove nothing.
    const Loaded missing = Load(m.box, "nothing");
    EXPECT_EQ(missing.picture, nullptr);
    EXPECT_EQ(missing.mask, nullptr);
    EXPECT_EQ(TraceLog::GetLastLogEntry(), before);
    EXPECT_FALSE(m.box.HadError());

    Load(m.box, "bad");
    ASSERT_TRUE(m.box.HadError());
    // The same stream holds a valid mask, yet the mask is withheld because of the earlier failure.
    // Picture and hotspot still arrive.
    const Loaded loaded = Load(m.box, "good");
    ASSERT_NE(loaded.picture, nullptr);
    EXPECT_EQ(loaded.mask, nullptr);
    EXPECT_EQ(loaded.x, 1);
    EXPECT_NE(std::string(TraceLog::GetLastLogEntry()).find("PicBox::GetPic(): Fehler"), std::string::npos);
}

TEST(PicBoxLoad, JpegFileLoadsWholeOrReduced) {
    MemoryLoadBox m;
    ASSERT_TRUE(WriteStream(m.pictures(), "photo.JPG", Jpeg(800, 600)));
    // The name is given without its extension, and the box finds "photo.JPG" by itself. A width
    // and height of -1 ask for the full size.
    const Loaded whole = Load(m.box, "photo", -1, -1);
    ASSERT_NE(whole.picture, nullptr);
    EXPECT_EQ(whole.picture->biWidth, 800);
    EXPECT_EQ(whole.picture->biHeight, 600);
    EXPECT_EQ(whole.mask, nullptr);
    EXPECT_EQ(m.box.GetLastType(), 1);
    // A height of 0 leaves it to be derived from the width: 600 * 100 / 800 = 75.
    const Loaded reduced = Load(m.box, "photo", 100, 0);
    ASSERT_NE(reduced.picture, nullptr);
    EXPECT_EQ(reduced.picture->biWidth, 100);
    EXPECT_EQ(reduced.picture->biHeight, 75);
}

TEST(PicBoxLoad, JpegHeaderEndsWithTheStartOfScan) {
    MemoryLoadBox m;
    const std::string jpeg = Jpeg(40, 30);
    const std::size_t sos = jpeg.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    // The segment length is big-endian and counts its own two bytes but not the marker, hence the
    // extra 2 in the substr below. With three colour components it is 12, so the header ends 14
    // bytes after the 0xFF.
    const std::size_t sosLength = (static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]);
    const std::string expected = jpeg.substr(0, sos + 2 + sosLength);

    // As a picture file and as the embedded file of a picture stream.
    ASSERT_TRUE(WriteStream(m.pictures(), "file.JPG", jpeg));
    // Six bytes of kind, type and marker, then the flag 1 and the length put the JPEG at offset
    // 14. The zlib part behind it holds a hotspot and no DIB.
    std::string embedded("\x02JPG\0\x08", 6);
    Put32(embedded, 1);
    Put32(embedded, static_cast<std::int32_t>(jpeg.size()));
    embedded += jpeg + ZlibPart(0, 0, {});
    ASSERT_TRUE(WriteStream(m.pictures(), "embedded", embedded));
    for (const char* name : {"file", "embedded"}) {
        void* header = nullptr;
        const int count = m.box.GetJPegHeader(name, &header, nullptr);
        // The header comes back as an array the caller must delete. It is owned before the
        // assertions, since a failing ASSERT leaves the test at once.
        std::unique_ptr<BYTE[]> owner(static_cast<BYTE*>(header));
        ASSERT_EQ(count, static_cast<int>(expected.size())) << name;
        EXPECT_EQ(std::string(static_cast<const char*>(header), expected.size()), expected) << name;
    }

    // An embedded file that is no JPEG: 0, no error.
    std::string png("\x02JPG\0\x08", 6);
    // The type field still says "JPG", so the result of 0 has to come from looking at the eight
    // embedded bytes. This case runs before the cut file because both share one box and its error
    // flag.
    Put32(png, 1);
    Put32(png, 8);
    png += "\x89PNG\r\n\x1A\n";
    ASSERT_TRUE(WriteStream(m.pictures(), "png", png));
    void* header = nullptr;
    EXPECT_EQ(m.box.GetJPegHeader("png", &header, nullptr), 0);
    EXPECT_EQ(header, nullptr);
    EXPECT_FALSE(m.box.HadError());

    // A segment length running past the end: 0 and the error flag.
    std::string cut = jpeg.substr(0, sos + 2) + "\x7F\xFF";
    ASSERT_TRUE(WriteStream(m.pictures(), "cut.JPG", cut));
    EXPECT_EQ(m.box.GetJPegHeader("cut", &header, nullptr), 0);
    EXPECT_TRUE(m.box.HadError());
}

TEST(PicBoxLoad, DetectFileTypeLooksAtTheBytesAndPutsTheStreamBack) {
    MemoryLoadBox m;
    // The explicit lengths keep zero bytes inside the strings, as in the TIFF case. The space
    // after \xFF ends the hex escape, which would otherwise swallow the letters a to f.
    ASSERT_TRUE(WriteStream(m.pictures(), "j", std::string("xx\xFF\xD8\xFF garbage", 13)));
    ASSERT_TRUE(WriteStream(m.pictures(), "t", std::string("xxII*\0rest", 10)));
    ASSERT_TRUE(WriteStream(m.pictures(), "u", "xxunknown"));
    const struct {
        const char* name;
        int type;
        const char* extension;
    } cases[] = {{"j", 1, "jpg"}, {"t", 2, "tif"}, {"u", 0, ""}};
    for (const auto& c : cases) {
        StreamPtr stream(m.pictures().OpenStream(c.name, 1));
        ASSERT_NE(stream, nullptr);
        // Detection starts at the current position, so the two leading "xx" bytes are skipped.
        // Afterwards the position must be 2 again, not 0.
        stream->stSeek(2, IWySeek::kBegin);
        // The "?" shows that an unknown type really clears the extension instead of leaving it
        // untouched.
        WyString extension = "?";
        EXPECT_EQ(m.box.DetectFileType(stream.get(), &extension), c.type) << c.name;
        EXPECT_STREQ(extension, c.extension) << c.name;
        EXPECT_EQ(stream->stPosition(), 2u);
    }
    EXPECT_STREQ(wyPicBox::ExtensionOfType(15), "ppm");
    EXPECT_STREQ(wyPicBox::ExtensionOfType(17), "");
}

}  // namespace
