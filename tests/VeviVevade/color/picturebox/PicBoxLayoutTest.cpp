/*
 * Checks how a picture box lays out its contents on different kinds of root storage: the filter
 * library's resource, memory, and a plain folder. The tests go through the box and then compare
 * with the storage beneath it, reading or writing raw streams where the exact bytes matter. Each
 * root is owned by the test and handed to the box as a bare pointer, so it is declared first and
 * outlives the box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Platform/process/LoadLibrary.h"
#include "VeviVevade/color/storage/WyError.h"
#include "VeviVevade/color/storage/WyMemoryStorage.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"
#include "VeviVevade/color/storage/WySimpStorage.h"
#include "tests/VeviVevade/color/picturebox/PicBoxTestSupport.h"
#include "tests/VeviVevade/support/FilterLibraryModule.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace picboxtest;
using testsupport::TempFolder;

// A multiset keeps duplicates, so a name handed out twice makes the comparison fail. An empty name
// marks the end of the walk.
std::multiset<std::string> Enumerate(wyPicBox& box) {
    std::multiset<std::string> names;
    for (WyString name = box.FindFirst(); !name.IsEmpty(); name = box.FindNext()) {
        names.insert(static_cast<const char*>(name));
        // Stops a walk that never reaches its end, so the test fails instead of hanging.
        if (names.size() > 100000) break;
    }
    return names;
}

TEST(PicBoxLayout, ResourceBoxEnumeratesPicturesAndItsThreeSubStorages) {
    ASSERT_NE(filtertest::FilterLibraryModule(), nullptr);
    StoragePtr resource(new WyResourceStorage(filtertest::FilterLibraryModule()));
    wyPicBox box(resource.get(), 1, nullptr, false, false);
    EXPECT_FALSE(box.HadError());
    ASSERT_NE(box.GetPictures(), nullptr);

    // What "Pictures" holds (read through a second view of the resource),
    // then its three sub-storages, which are empty.
    std::multiset<std::string> expected{"PicMask", "OnlyPic", "OnlyMask"};
    std::vector<std::string> streams;
    {
        StoragePtr view(new WyResourceStorage(filtertest::FilterLibraryModule()));
        StoragePtr pictures(view->OpenStorage("Pictures", 1, false, false));
        ASSERT_NE(pictures, nullptr);
        WyString name;
        int attributes = 0;
        // Sub-storages are passed over here, since their three names are already in the expected
        // set.
        for (bool found = pictures->FindFirst(name, attributes); found; found = pictures->FindNext(name, attributes))
            if (attributes == WyAttribute::kFile) {
                expected.insert(static_cast<const char*>(name));
                streams.emplace_back(name);
            }
    }
    EXPECT_EQ(Enumerate(box), expected);
    // Every picture of the resource comes with its mask.
    for (const std::string& name : streams) {
        // The .inf streams hold image information, not a picture, so there is nothing to load. The
        // size test must come first: for a shorter name size() - 4 would wrap around and substr
        // would throw.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".inf") continue;
        const Loaded loaded = Load(box, name.c_str());
        EXPECT_NE(loaded.picture, nullptr) << name;
        EXPECT_NE(loaded.mask, nullptr) << name;
    }
    EXPECT_FALSE(box.HadError());
    EXPECT_TRUE(box.FindNext().IsEmpty());  // stays at the end
}

TEST(PicBoxLayout, WithoutPicturesTheBoxFindsNothing) {
    StoragePtr root(new WyMemoryStorage(4096));
    wyPicBox box(root.get(), 1, nullptr, false, false);
    // The error is only recorded: the box can still be used, and its lookups answer with nothing.
    EXPECT_TRUE(box.HadError());
    EXPECT_TRUE(box.FindFirst().IsEmpty());
    PicBoxStreamInfo info;
    EXPECT_EQ(box.FindPictureStream("x", nullptr, info), nullptr);
    // A pointer that is not null to begin with, so the null afterwards proves that GetPic cleared
    // it.
    BITMAPINFOHEADER* picture = reinterpret_cast<BITMAPINFOHEADER*>(1);
    box.GetPic("x", &picture, nullptr, nullptr, nullptr);
    EXPECT_EQ(picture, nullptr);
    EXPECT_FALSE(box.SetImageInfo("x", "text", nullptr));
    // Storing needs "Pictures".
    const DibPtr dib = MakeDib(2, 2, 24);
    PicBoxPicture p;
    p.name = "x";
    p.picture = dib.get();
    // Unlike SetImageInfo, which returns false, AddFile reports the absent storage by throwing.
    EXPECT_THROW(box.AddFile(p), CWyError);
}

TEST(PicBoxLayout, PlainFolderBoxWorksOnTheFolder) {
    TempFolder folder;
    testsupport::WriteFile(folder / "a.jpg", "bytes");
    StoragePtr root(WySimpStorage::CreateNewWyStorage(folder.path().c_str(), 1, false, true));
    wyPicBox box(root.get(), 1, nullptr, false, false);
    EXPECT_TRUE(box.IsPlainFolder());
    // Enumeration gives nothing for a plain folder although a.jpg is there; files are reached by
    // their full name, extension included.
    EXPECT_TRUE(box.FindFirst().IsEmpty());
    EXPECT_TRUE(box.PictureExists("a.jpg", nullptr));
    EXPECT_FALSE(box.PictureExists("b.jpg", nullptr));
    // Names stay inside the folder.
    testsupport::WriteFile(folder / "outside", "x");
    StoragePtr inner(WySimpStorage::CreateNewWyStorage((folder / "inner").c_str(), 11, false, true));
    wyPicBox innerBox(inner.get(), 1, nullptr, false, false);
    // The file does exist one level above the inner folder, so a false here means that the name
    // was not followed. The delete below tries the same with a forward slash, and only the file's
    // survival shows its outcome.
    EXPECT_FALSE(innerBox.PictureExists("..\\outside", nullptr));
    innerBox.DeletePicture("../outside", nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "outside"));

    box.DeletePicture("a.jpg", nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder / "a.jpg"));
    EXPECT_FALSE(box.PictureExists("a.jpg", nullptr));
}

TEST(PicBoxLayout, InfoStreamHoldsTextAndVersionedRecord) {
    StoragePtr root(new WyMemoryStorage(4096));
    wyPicBox box(root.get(), 11, nullptr, false, false);
    char record[36];
    std::fill(std::begin(record), std::end(record), 'r');
    ASSERT_TRUE(box.SetImageInfo("pic", "Hello", record));
    // The 6 is "Hello" with its terminator and the 36 is the record.
    EXPECT_EQ(ReadStream(*box.GetPictures(), "pic.inf").size(), 54u);  // 4 + 4 + 6 + 4 + 36

    char back[36] = {};
    EXPECT_STREQ(box.GetImageInfo("pic", back), "Hello");
    // The first five bytes of the record are replaced by the version mark; the other 31 come back
    // as they were given.
    EXPECT_EQ(std::string(back, 5), "V1000");
    EXPECT_EQ(std::string(back + 5, 31), std::string(31, 'r'));

    // Writing again replaces the whole stream.
    ASSERT_TRUE(box.SetImageInfo("pic", "Hi", nullptr));
    // "Hi" takes 3 bytes instead of 6, hence 51. The record's 36 bytes are still in the stream
    // although none was passed.
    EXPECT_EQ(ReadStream(*box.GetPictures(), "pic.inf").size(), 51u);

    // Another magic, or a text longer than the stream: nothing, record untouched.
    std::string forged = "WYKX" + std::string(4, '\0') + std::string(40, 'x');
    ASSERT_TRUE(WriteStream(*box.GetPictures(), "bad.inf", forged));
    // The magic is right here, but the length claims 1000000 bytes where only three follow. It
    // must be checked against the stream before the text is read.
    std::string longText = "WYKQ";
    Put32(longText, 1000000);
    longText += "abc";
    ASSERT_TRUE(WriteStream(*box.GetPictures(), "long.inf", longText));
    for (const char* name : {"bad", "long", "missing"}) {
        // Filled with a known letter so that a single byte written on failure would show.
        char untouched[36];
        std::fill(std::begin(untouched), std::end(untouched), 'u');
        EXPECT_TRUE(box.GetImageInfo(name, untouched).IsEmpty()) << name;
        EXPECT_EQ(std::string(untouched, 36), std::string(36, 'u')) << name;
    }
}

TEST(PicBoxLayout, StreamNamesReplaceUnsafeCharactersAndPictureExtensions) {
    // Each unsafe character becomes one underscore, so the ?" in the first name gives two; control
    // characters and bytes above ASCII are treated alike. An unknown extension such as .raw is
    // kept and the type is added after it. The type's own extension is dropped only in the same
    // case: "photo.PCD" stays single, while "photo.pcd" becomes "photo.pcd.PCD".
    const struct {
        const char* name;
        const char* type;
        const char* expected;
    } cases[] = {
        {"a:b*c?\"d", nullptr, "a_b_c__d"},
        {"x\x01y\x7F\xE9", nullptr, "x_y__"},
        {"photo.png", "JPG", "photo.JPG"},   // a picture extension goes
        {"photo.raw", "JPG", "photo.raw.JPG"},
        {"photo.PCD", "PCD", "photo.PCD"},   // the type itself goes
        {"photo.pcd", "PCD", "photo.pcd.PCD"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(wyPicBox::MakeStreamName(c.name, c.type), c.expected) << c.name;
    // Here case does not matter, unlike in the extension check above: "jpg" and "Pcd" are both
    // recognised.
    EXPECT_EQ(wyPicBox::KindFromType("jpg"), 2);
    EXPECT_EQ(wyPicBox::KindFromType("Pcd"), 2);
    EXPECT_EQ(wyPicBox::KindFromType("PNG"), 1);
}

}  // namespace
