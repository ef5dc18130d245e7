/*
 * Stores pictures through wyPicBox and checks both the raw streams this leaves in the storage and
 * what loading gives back. Pictures go in as DIBs with an optional mask and hotspot, or as a file
 * read in blocks, and CopyImage carries them on to a second box in a folder. A masked picture
 * becomes a stream with a zlib part, while a JPEG without a mask becomes a file stream of its own.
 * Failed stores and refused names must leave the earlier contents as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "Platform/qvimage/ImageLoader.h"
#include "tests/support/TempFolder.h"

#include "VeviVevade/color/storage/WyMemoryStorage.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "VeviVevade/color/storage/WySimpStorage.h"
#include "tests/VeviVevade/color/picturebox/PicBoxTestSupport.h"

namespace {

using namespace picboxtest;

// A box with the whole layout in a memory compound file.
struct MemoryStoreBox {
    // Declared before the box, which keeps a raw pointer to it, so that the storage is destroyed
    // after the box.
    StoragePtr root{new WyMemoryStorage(4096)};
    std::unique_ptr<wyPicBox> box{new wyPicBox(root.get(), 11, nullptr, false, false)};
    StoragePtr pictures{nullptr};
};

TEST(PicBoxStore, PictureWithMaskComesBackWithItsHotspot) {
    MemoryStoreBox m;
    ASSERT_FALSE(m.box->HadError());
    const DibPtr picture = MakeDib(22, 13, 24, 1);
    const DibPtr mask = MakeDib(22, 13, 8, 2);
    PicBoxPicture p;
    p.name = "icon";
    // The struct carries plain pointers; the DibPtr variables go on owning the DIBs and outlive
    // the call.
    p.picture = picture.get();
    p.mask = mask.get();
    p.hotspotX = -98;
    p.hotspotY = -237;
    ASSERT_TRUE(m.box->AddFile(p));

    BITMAPINFOHEADER* gotPicture = nullptr;
    BITMAPINFOHEADER* gotMask = nullptr;
    int x = 0;
    int y = 0;
    m.box->GetPic("icon", &gotPicture, &gotMask, &x, &y);
    // GetPic hands over ownership through raw pointers. They are wrapped before the assertions so
    // that an early return does not leak them.
    const DibPtr pictureOwner(gotPicture);
    const DibPtr maskOwner(gotMask);
    ASSERT_NE(gotPicture, nullptr);
    ASSERT_NE(gotMask, nullptr);
    EXPECT_EQ(DibBytes(gotPicture), DibBytes(picture.get()));
    EXPECT_EQ(DibBytes(gotMask), DibBytes(mask.get()));
    EXPECT_EQ(x, -98);
    EXPECT_EQ(y, -237);
    EXPECT_FALSE(m.box->HadError());
}

TEST(PicBoxStore, JpegFlagEmbedsAJpegWithTheMaskOrStoresAJpegFile) {
    MemoryStoreBox m;
    const DibPtr picture = MakeDib(40, 30, 24);
    const DibPtr mask = MakeDib(40, 30, 8, 5);
    PicBoxPicture p;
    p.name = "masked";
    p.picture = picture.get();
    p.mask = mask.get();
    p.hotspotX = 7;
    p.jpeg = 1;
    ASSERT_TRUE(m.box->AddFile(p));
    const std::string bytes = ReadStream(*m.box->GetPictures(), "masked");
    // The checks below read as far as byte 16, the last of the three JPEG signature bytes, so at
    // least 17 bytes are needed.
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x01JPG\0\x08", 6));
    EXPECT_EQ(bytes.substr(6, 4), std::string("\x01\0\0\0", 4));
    std::int32_t length = 0;
    // Bytes 10 to 13 hold the length of the embedded JPEG, which starts at 14. The stream must be
    // longer than 14 plus that length, because the mask follows in the zlib part.
    std::memcpy(&length, bytes.data() + 10, 4);
    ASSERT_LT(static_cast<std::size_t>(length) + 14, bytes.size());
    EXPECT_EQ(bytes.substr(14, 3), "\xFF\xD8\xFF");
    const Loaded loaded = Load(*m.box, "masked");
    ASSERT_NE(loaded.picture, nullptr);
    // JPEG is lossy, so the picture is checked by its width and not by its bytes.
    EXPECT_EQ(loaded.picture->biWidth, 40);
    ASSERT_NE(loaded.mask, nullptr);
    EXPECT_EQ(DibBytes(loaded.mask.get()), DibBytes(mask.get()));  // the mask is kept exactly
    EXPECT_EQ(loaded.x, 7);

    // Without a mask: a picture file under the name and ".JPG".
    p.name = "plain";
    // The rest of p, including jpeg = 1, is reused; the missing mask alone switches the result
    // from a picture stream to a file.
    p.mask = nullptr;
    ASSERT_TRUE(m.box->AddFile(p));
    EXPECT_EQ(ReadStream(*m.box->GetPictures(), "plain.JPG").substr(0, 3), "\xFF\xD8\xFF");
    // ReadStream gives an empty string for a missing stream, so this shows that no picture stream
    // was written next to the file.
    EXPECT_TRUE(ReadStream(*m.box->GetPictures(), "plain").empty());
    PicBoxStreamInfo info;
    StreamPtr stream(m.box->FindPictureStream("plain", nullptr, info));
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(info.isFile);
    EXPECT_EQ(info.kind, 2);
}

// A memory file that counts its reads and can fail after some.
class SourceFile : public CMemFile {
public:
    // Reads are counted from 1, so the default failAt of -1 never matches. The Write here leaves
    // the position at the end, hence the seek back.
    SourceFile(const std::string& bytes, int failAt = -1) : m_failAt(failAt) {
        Write(bytes.data(), static_cast<UINT>(bytes.size()));
        SeekToBegin();
    }
    UINT Read(void* buffer, UINT count) override {
        // The count goes up before the comparison: with failAt 2 the first block is delivered and
        // the second read throws, in the middle of a copy.
        if (++reads == m_failAt) throw CFileException(CFileException::generic);
        return CMemFile::Read(buffer, count);
    }
    int reads = 0;

private:
    int m_failAt;
};

TEST(PicBoxStore, AddFileCopiesInBlocksAndAFailedStoreKeepsTheOldPicture) {
    MemoryStoreBox m;
    // The length is exactly one copy block of 16384 bytes. The copy cannot tell from a full block
    // that the source has ended, so it has to read once more. Only the first three bytes are real
    // JPEG, enough for AnalyzeFile.
    const std::string jpeg = std::string("\xFF\xD8\xFF", 3) + std::string(16384 - 3, 'j');
    SourceFile source(jpeg);
    ASSERT_TRUE(m.box->AddFile("pic", "JPG", &source, false));
    EXPECT_EQ(source.reads, 2);  // one full block, then a read of 0 bytes
    // Kind 2 (from the type), so in "OnlyPic" with its length block and an empty zlib part.
    PicBoxStreamInfo info;
    StreamPtr stream(m.box->FindPictureStream("pic", nullptr, info));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(info.kind, 2);
    EXPECT_EQ(info.embeddedFlag, 1);
    EXPECT_EQ(info.embeddedLength, 16384);
    stream.reset();
    WyString type;
    EXPECT_EQ(m.box->AnalyzeFile("pic", type), 1);
    EXPECT_STREQ(type, "jpg");

    // A source that fails on its second read stores nothing and keeps the old picture.
    SourceFile failing(std::string(40000, 'x'), 2);
    // Of the 40000 bytes the first block has already been read when the exception comes, so the
    // old picture must survive a store that was under way.
    EXPECT_FALSE(m.box->AddFile("pic", "JPG", &failing, false));
    stream.reset(m.box->FindPictureStream("pic", nullptr, info));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(info.embeddedLength, 16384);
    stream.reset();
    // Nothing of the failed store is left behind.
    std::set<std::string> names;
    // The enumeration ends with an empty name. Collecting into a set makes the comparison
    // independent of the order.
    for (WyString name = m.box->FindFirst(); !name.IsEmpty(); name = m.box->FindNext()) names.insert(name.operator const char*());
    EXPECT_EQ(names, (std::set<std::string>{"PicMask", "OnlyPic", "OnlyMask", "pic"}));

    // Names that leave their folder are refused.
    const DibPtr dib = MakeDib(4, 4, 24);
    // So are the names of the sub-storages, which a store or delete would replace.
    for (const char* name : {"..\\x", "a/b", "..", "C:x", "", "picmask", "OnlyPic"}) {
        // Both ways of storing have to refuse the name, and "picmask" shows that the comparison
        // with the sub-storage names ignores case. DeletePicture is called for its side effects:
        // the check after the loop would miss "pic" if "OnlyPic" had been deleted.
        PicBoxPicture p;
        p.name = name;
        p.picture = dib.get();
        EXPECT_FALSE(m.box->AddFile(p)) << name;
        SourceFile file("x");
        EXPECT_FALSE(m.box->AddFile(name, "JPG", &file, true)) << name;
        m.box->DeletePicture(name, nullptr);
    }
    // The picture stored in "OnlyPic" is still there.
    EXPECT_NE(StreamPtr(m.box->FindPictureStream("pic", nullptr, info)), nullptr);
}

TEST(PicBoxStore, CopyImageOfAMaskedJpegWritesPngOrTiffWithTheMask) {
    MemoryStoreBox m;
    const DibPtr picture = MakeDib(32, 24, 24);
    const DibPtr mask = MakeDib(32, 24, 8, 9);
    PicBoxPicture p;
    p.name = "masked";
    p.picture = picture.get();
    p.mask = mask.get();
    p.jpeg = 1;
    ASSERT_TRUE(m.box->AddFile(p));

    testsupport::TempFolder folder;
    // The folder tree's names use '\\' ('/' would separate a file from a path inside it).
    std::string album = folder / "album";
    std::replace(album.begin(), album.end(), '/', '\\');
    wyPicBox destination(album.c_str(), true, false, false);
    ASSERT_NE(destination.GetPictures(), nullptr);
    // An empty type lets the box choose, and it takes PNG since JPEG cannot hold the mask. "TIF"
    // and "tiff" both end as the extension "TIF".
    const struct {
        const char* type;
        const char* file;
        int loaderType;
        const char* typeAfter;
    } cases[] = {{"", "copy.PNG", ImageLoader::kTypePng, "PNG"},
                 {"TIF", "copy.TIF", ImageLoader::kTypeTiff, "TIF"},
                 {"tiff", "copy.TIF", ImageLoader::kTypeTiff, "TIF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // CopyImage writes the type it used back into this argument, so it is set anew for each
        // case.
        WyString type = c.type;
        ASSERT_TRUE(m.box->CopyImage("masked", &destination, "copy", true, type, 0, false));
        EXPECT_STREQ(type, c.typeAfter);
        const std::string path = folder / ("album_wy/Pictures/" + std::string(c.file));
        ASSERT_TRUE(std::filesystem::exists(path));
        ImageLoader loader(path.c_str(), 0, false);
        EXPECT_EQ(loader.GetType(), c.loaderType);
        ASSERT_EQ(loader.HadError(), 0);
        ASSERT_NE(loader.MaskDIB(), nullptr);
        EXPECT_EQ(DibBytes(loader.MaskDIB()), DibBytes(mask.get()));
        // Both TIFF cases write "copy.TIF"; without the removal the second could pass the
        // existence check on the file of the first.
        std::filesystem::remove(path);
    }

    // Kept as it is: the picture stream goes over whole.
    WyString type;
    ASSERT_TRUE(m.box->CopyImage("masked", &destination, "same", false, type, 0, true));
    const Loaded copied = Load(destination, "same");
    ASSERT_NE(copied.mask, nullptr);
    EXPECT_EQ(DibBytes(copied.mask.get()), DibBytes(mask.get()));

    // A missing source: false.
    EXPECT_FALSE(m.box->CopyImage("none", &destination, "x", true, type, 0, false));
}

TEST(PicBoxStore, CopyImageIntoAPlainFolderWritesThePictureFile) {
    MemoryStoreBox m;
    const DibPtr picture = MakeDib(16, 12, 24);
    PicBoxPicture p;
    p.name = "photo";
    p.picture = picture.get();
    p.jpeg = 1;  // stored as the file "photo.JPG" inside the compound file
    ASSERT_TRUE(m.box->AddFile(p));
    const std::string jpeg = ReadStream(*m.box->GetPictures(), "photo.JPG");
    ASSERT_FALSE(jpeg.empty());

    testsupport::TempFolder folder;
    // This root is a plain folder, so the copy lands directly in "out" and not in a "Pictures"
    // folder below it. It is declared before the box that points to it and so outlives it.
    StoragePtr plainRoot(WySimpStorage::CreateNewWyStorage((folder / "out").c_str(), 11, false, true));
    wyPicBox plain(plainRoot.get(), 1, nullptr, false, false);
    ASSERT_TRUE(plain.IsPlainFolder());
    WyString type = "JPG";
    ASSERT_TRUE(m.box->CopyImage("photo", &plain, "copy", true, type, 0, true));
    // The file equals the stored stream byte for byte, so the JPEG was copied and not encoded
    // again.
    EXPECT_EQ(testsupport::ReadFile(folder / "out/copy.JPG"), jpeg);
    EXPECT_FALSE(m.box->CopyImage("photo", &plain, "../escape", true, type, 0, true));
}

}  // namespace
