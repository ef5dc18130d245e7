/*
 * Exercises the storage that keeps streams as files and sub-storages as folders.
 * CreateNewWyStorage turns a name into a folder path: a plain folder keeps its name and is made at
 * once if the mode allows it, while otherwise "_wy" is added and the folders appear with the first
 * stream. The fixture supplies a temporary folder, and its tests look at the disk directly to
 * check what the storage objects answer. Modes, seeking, locks, listing, removal and refused names
 * are covered, and so are the texts for file exceptions.
 */
#include "VeviVevade/color/storage/WySimpStorage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/ui/MessageBox.h"
#include "tests/VeviVevade/color/storage/StorageTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

using storagetest::ReadAll;
using storagetest::StoragePtr;
using storagetest::StreamPtr;

TEST(WySimpStorageNames, MapsNamesToFolders) {
    // In the rows with a box file, "_wy" goes on the part before the first slash and the rest
    // becomes subfolders, so Album.box/Pictures ends in Album.box_wy\Pictures\. A plain folder has
    // its slashes turned round, and a separator already at the end is not doubled.
    const struct {
        const char* name;
        bool plainFolder;
        const char* path;
    } cases[] = {
        {"C:\\Data\\Album", false, "C:\\Data\\Album_wy\\"},
        {"C:\\Data\\Album.box/Pictures", false, "C:\\Data\\Album.box_wy\\Pictures\\"},
        {"C:\\Data\\Album.box/Pictures/Small", false, "C:\\Data\\Album.box_wy\\Pictures\\Small\\"},
        {"C:\\Data\\Album", true, "C:\\Data\\Album\\"},
        {"C:/Data/Album/", true, "C:\\Data\\Album\\"},
    };
    for (const auto& c : cases) {
        // Mode 1: nothing is made, not even for a plain folder.
        StoragePtr storage(WySimpStorage::CreateNewWyStorage(c.name, 1, false, c.plainFolder));
        EXPECT_STREQ(storage->GetPath(), c.path) << c.name;
        // Name and path are the same here, unlike in WyStorage, where the path is the folder and
        // the name the file.
        EXPECT_STREQ(storage->GetName(), c.path) << c.name;
        EXPECT_EQ(storage->GetType(), 1);
        EXPECT_EQ(storage->IsPlainFolder(), c.plainFolder);
    }
}

class WySimpStorageTest : public ::testing::Test {
protected:
    // Must stay declared before album_, whose initialiser uses it.
    TempFolder folder_;
    std::string album_ = folder_.SystemName("Album");
};

TEST_F(WySimpStorageTest, FoldersAreMadeWhenTheFirstStreamIsWritten) {
    StoragePtr album(WySimpStorage::CreateNewWyStorage(album_.c_str(), 11, true, false));
    EXPECT_TRUE(album->IsFileMode());
    EXPECT_EQ(std::string(album->GetPath()), album_ + "_wy\\");
    EXPECT_FALSE(fs::exists(folder_ / "Album_wy"));

    StoragePtr pictures(album->CreateStorage("Pictures", 11, false, false));
    ASSERT_NE(pictures, nullptr);
    EXPECT_FALSE(fs::exists(folder_ / "Album_wy"));

    // Creating the stream makes both missing levels, Album_wy and Pictures; the two storages above
    // only remembered their paths.
    StreamPtr stream(pictures->CreateStream("one.pic", 11));
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(fs::is_directory(folder_ / "Album_wy/Pictures"));
    EXPECT_EQ(stream->stWrite("hello", 5), 5u);
    // Closes the file so that its contents can be read from outside.
    stream.reset();
    EXPECT_EQ(testsupport::ReadFile(folder_ / "Album_wy/Pictures/one.pic"), "hello");

    // The child stays usable after its parent is closed.
    album.reset();
    EXPECT_TRUE(pictures->Exists("one.pic", nullptr));
    EXPECT_FALSE(pictures->Exists("ONE.PIC_", nullptr));
}

TEST_F(WySimpStorageTest, PlainFolderIsMadeAtOnce) {
    StoragePtr album(WySimpStorage::CreateNewWyStorage(album_.c_str(), 11, false, true));
    EXPECT_EQ(std::string(album->GetPath()), album_ + "\\");
    EXPECT_TRUE(fs::is_directory(folder_ / "Album"));
    EXPECT_FALSE(fs::exists(folder_ / "Album_wy"));
}

TEST_F(WySimpStorageTest, OpenStreamModes) {
    StoragePtr album(WySimpStorage::CreateNewWyStorage(album_.c_str(), 11, false, false));
    // Mode 1 neither creates the file nor leaves an empty folder behind.
    EXPECT_EQ(StreamPtr(album->OpenStream("a.txt", 1)), nullptr);
    EXPECT_FALSE(fs::exists(folder_ / "Album_wy"));

    StreamPtr created(album->OpenStream("a.txt", 11));  // makes the folder and the file
    ASSERT_NE(created, nullptr);
    created->stWrite("contents", 8);
    created.reset();

    // Mode 11 creates what is missing but keeps what exists, so the contents written above are
    // still there.
    StreamPtr kept(album->OpenStream("a.txt", 11));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(ReadAll(*kept), "contents");
    kept.reset();

    StreamPtr reader(album->OpenStream("a.txt", 1));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->stWrite("x", 1), 0u);  // read-only: the failure is shown, not thrown
    reader.reset();

    // Mode 75 opens the same existing file but empties it.
    StreamPtr emptied(album->OpenStream("a.txt", 75));
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(emptied->stLength(), 0u);
}

TEST_F(WySimpStorageTest, SeekLockAndSize) {
    StoragePtr album(WySimpStorage::CreateNewWyStorage(album_.c_str(), 11, false, true));
    StreamPtr stream(album->CreateStream("s.bin", 11));
    ASSERT_NE(stream, nullptr);
    stream->stWrite("0123456789", 10);
    EXPECT_EQ(stream->stSeek(4, IWySeek::kBegin), 4u);
    // 3 is not a valid origin: the seek answers -1 and the position stays at 4.
    EXPECT_EQ(stream->stSeek(2, 3), static_cast<DWORD>(-1));
    EXPECT_EQ(stream->stPosition(), 4u);
    // From the end of 10 bytes, -3 gives 7; from there, -1 gives 6.
    EXPECT_EQ(stream->stSeek(-3, IWySeek::kEnd), 7u);
    EXPECT_EQ(stream->stSeek(-1, IWySeek::kCurrent), 6u);

    static_cast<WySimpStream&>(*stream).SetSize(5);
    EXPECT_EQ(stream->stLength(), 5u);

    StreamPtr other(album->OpenStream("s.bin", 3));
    ASSERT_NE(other, nullptr);
    // Holds bytes 0 to 3. The second stream asks for 2 to 5, which overlaps at 2 and 3, and is
    // refused until the first lets go.
    EXPECT_EQ(stream->stLock(0, 4, 0), 1);
    EXPECT_EQ(other->stLock(2, 4, 0), 0);  // held by the first
    stream->stUnlock(0, 4);
    EXPECT_EQ(other->stLock(2, 4, 0), 1);
}

TEST_F(WySimpStorageTest, EnumerationAndRemoval) {
    StoragePtr album(WySimpStorage::CreateNewWyStorage(album_.c_str(), 11, false, true));
    WyString name;
    // Preset to a value that must be overwritten: a listing without a match sets the attributes to
    // 0, whereas the compound storage leaves them alone.
    int attributes = 7;
    EXPECT_FALSE(album->FindFirst(name, attributes));
    EXPECT_EQ(attributes, 0);

    StreamPtr(album->CreateStream("b.pic", 11));
    StoragePtr sub(album->CreateStorage("Sub", 11, false, true));
    StreamPtr(sub->CreateStream("inner", 11));

    // FindFirst reads the pattern from the same string it returns the name in, so the string is
    // set anew before each listing. Empty matches everything.
    name = "";
    ASSERT_TRUE(album->FindFirst(name, attributes));
    EXPECT_STREQ(name, "Sub");
    EXPECT_EQ(attributes, 16);
    ASSERT_TRUE(album->FindNext(name, attributes));
    EXPECT_STREQ(name, "b.pic");
    EXPECT_EQ(attributes, 32);
    EXPECT_FALSE(album->FindNext(name, attributes));
    // Asking again after the end stays false.
    EXPECT_FALSE(album->FindNext(name, attributes));

    name = "*.pic";
    ASSERT_TRUE(album->FindFirst(name, attributes));
    EXPECT_STREQ(name, "b.pic");

    EXPECT_FALSE(album->DestroyStorage("Sub"));  // not empty
    EXPECT_TRUE(fs::exists(folder_ / "Album/Sub/inner"));
    EXPECT_TRUE(sub->DestroyStream("inner"));
    EXPECT_FALSE(sub->DestroyStream("inner"));
    EXPECT_TRUE(album->DestroyStorage("Sub"));
    EXPECT_TRUE(album->DestroyStream("b.pic"));
    // Null removes the storage's own folder, which works here because Sub and b.pic have gone
    // first.
    EXPECT_TRUE(album->DestroyStorage(nullptr));
    EXPECT_FALSE(fs::exists(folder_ / "Album"));
}

TEST_F(WySimpStorageTest, NamesAreOnePathComponent) {
    fs::create_directories(folder_ / "Album");
    // The file lies beside Album, where "..\secret" would lead if names were joined to the path
    // unchecked.
    testsupport::WriteFile(folder_ / "secret", "s");
    fs::create_symlink(folder_ / "secret", folder_ / "Album/link");
    StoragePtr album(WySimpStorage::CreateNewWyStorage(album_.c_str(), 11, false, true));
    // Covers parent and current folder, both separators, a drive prefix, the empty name and a
    // control character; the five calls below must refuse each of them.
    for (const char* name : {"..\\secret", "a\\b", "a/b", "..", ".", "C:x", "", "tab\there"}) {
        EXPECT_EQ(StreamPtr(album->OpenStream(name, 11)), nullptr) << name;
        EXPECT_EQ(StreamPtr(album->CreateStream(name, 11)), nullptr) << name;
        EXPECT_EQ(StoragePtr(album->CreateStorage(name, 11, false, true)), nullptr) << name;
        EXPECT_FALSE(album->Exists(name, nullptr)) << name;
        EXPECT_FALSE(album->DestroyStream(name)) << name;
    }
    EXPECT_EQ(StreamPtr(album->OpenStream("link", 1)), nullptr);
    // If the link were followed, mode 75 would empty the target, which the next check would
    // notice.
    EXPECT_EQ(StreamPtr(album->OpenStream("link", 75)), nullptr);
    EXPECT_EQ(testsupport::ReadFile(folder_ / "secret"), "s");
    EXPECT_TRUE(fs::exists(folder_ / "secret"));
}

TEST(WySimpStorageReport, FileExceptionTexts) {
    // No error gives an empty text, a generic one just the line with the file name, and a known
    // cause adds a second line.
    EXPECT_STREQ(FileExceptionText(CFileException(CFileException::none, -1, "f")), "");
    EXPECT_STREQ(FileExceptionText(CFileException(CFileException::generic, -1, "f")), "Error processing file 'f'");
    EXPECT_STREQ(FileExceptionText(CFileException(CFileException::diskFull, -1, "f")),
                 "Error processing file 'f'\nThe disk is full.");
    EXPECT_STREQ(FileExceptionText(CFileException(CFileException::fileNotFound, -1, "f")),
                 "Error processing file 'f'\nThe file could not be located.");
}

}  // namespace
