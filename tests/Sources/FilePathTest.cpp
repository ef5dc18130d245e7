/*
 * Checks a list of directories that is searched for files and can be read from an MFC archive. The
 * archive tests build the byte stream by hand, load it through ReadOwned and compare the resulting
 * list or the exception, so they depend on the exact tag and index layout. The search tests work
 * on real files in a temporary folder, which the fixture fills before each test.
 */
#include "Sources/FilePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using doubles::Bytes;
using doubles::ClassRecord;
using doubles::Loading;
using doubles::ReadOwned;
using doubles::Stored;

// Walks the list to the given position and returns a copy of the text. The index must be below the
// list's count, because GetAt needs a valid POSITION; callers therefore assert the count first.
CString DirAt(FilePath& path, int index) {
    return *static_cast<CObString*>(path.GetPathList()->GetAt(path.GetPathList()->FindIndex(index)));
}

TEST(FilePath, AddDirEndsEveryDirectoryInABackslash) {
    FilePath path;
    EXPECT_EQ(path.GetFirstFilePath(), "");
    path.AddDir(new CObString("C:\\Data"));
    path.AddDir(new CObString("C:\\Sound\\"));
    // A null pointer adds no entry, so the count below stays at two.
    path.AddDir(nullptr);
    ASSERT_EQ(path.GetPathList()->GetCount(), 2);
    EXPECT_EQ(DirAt(path, 0), "C:\\Data\\");
    EXPECT_EQ(DirAt(path, 1), "C:\\Sound\\");
    EXPECT_EQ(path.GetFirstFilePath(), "C:\\Data\\");
}

// Storing drops the directories: three are added, yet the bytes after the class record are just
// the version word 3, low byte first, and two zero bytes. Loading those bytes must give a usable
// object with an empty list.
TEST(FilePath, StoresVersionThreeAndAnEmptyList) {
    FilePath path;
    for (const char* dir : {"a", "b", "c"}) path.AddDir(new CObString(dir));
    const std::string bytes = Stored([&](CArchive& ar) { ar << &path; });
    EXPECT_EQ(bytes, ClassRecord("FilePath") + Bytes({0x03, 0x00, 0x00, 0x00}));

    Loading in(bytes);
    auto loaded = ReadOwned<FilePath>(in.ar());
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->GetPathList()->IsEmpty());
}

TEST(FilePath, VersionTwoArchiveLoadsItsDirectories) {
    // Indices: FilePath class 1, the FilePath 2, CObString class 3, the strings 4 and 5.
    const std::string bytes = ClassRecord("FilePath") + Bytes({0x02, 0x00}) + ClassRecord("CObString") +
                              Bytes({0x02, 0x00, 0x06}) + "C:\\a\\\\" + Bytes({0x03, 0x80, 0x03}) + "b\\\\" +
                              Bytes({0x00, 0x00});
    // In the bytes above, 0x8003 is a class tag that refers back to class index 3, so the second
    // string needs no class record of its own. The lengths 6 and 3 count both trailing
    // backslashes, and the final zero word is the null object that ends the list.
    Loading in(bytes);
    auto loaded = ReadOwned<FilePath>(in.ar());
    ASSERT_EQ(loaded->GetPathList()->GetCount(), 2);
    // The doubled backslashes come back exactly as stored; loading does not reduce them to one.
    EXPECT_EQ(DirAt(*loaded, 0), "C:\\a\\\\");
    EXPECT_EQ(DirAt(*loaded, 1), "b\\\\");
}

TEST(FilePath, OldAndUnknownVersionsAreRefused) {
    platform::RecordingMessageBoxes boxes;
    // Must be in place before the first load, so that the alert is recorded here. It is declared
    // after the recorder it points to and is thus destroyed before it.
    platform::ScopedMessageBoxBackend backend(&boxes);

    Loading old(ClassRecord("FilePath") + Bytes({0x01, 0x00, 0x00, 0x00}));
    EXPECT_THROW(ReadOwned<FilePath>(old.ar()), CNotSupportedException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Old CAR/CAS file is incompatible");
    EXPECT_EQ(boxes.Shown()[0].caption, "Alert");
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK);

    Loading future(ClassRecord("FilePath") + Bytes({0x04, 0x00, 0x00, 0x00}));
    EXPECT_THROW(ReadOwned<FilePath>(future.ar()), CNotSupportedException);
    // Version 4 throws the same exception as version 1 but shows no alert, so the count is still
    // the one from the old archive.
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST(FilePath, OwnsWhatItLoadsOnceAndRefusesReferencesAndDuplicates) {
    // Indices: FilePath class 1, the FilePath 2, CObString class 3, the string "a" 4.
    const std::string head =
        ClassRecord("FilePath") + Bytes({0x02, 0x00}) + ClassRecord("CObString") + Bytes({0x02, 0x00, 0x01}) + "a";
    struct Case {
        const char* what;
        std::string bytes;
        int cause;
    };
    // Each case continues after a first directory "a" has been loaded. Index 4 would put that same
    // object in the list twice, and index 2 would put the FilePath in its own list. "A" is a new
    // object but repeats "a", since directories are compared without regard to case.
    const Case cases[] = {
        {"the string again by its index", head + Bytes({0x04, 0x00, 0x00, 0x00}), CArchiveException::badIndex},
        {"the FilePath itself by its index", head + Bytes({0x02, 0x00, 0x00, 0x00}), CArchiveException::badIndex},
        {"the same directory twice", head + Bytes({0x03, 0x80, 0x01}) + "A" + Bytes({0x00, 0x00}),
         CArchiveException::badIndex},
        {"two directories, then the end of the data", head + Bytes({0x03, 0x80, 0x01}) + "b",
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loading in(c.bytes);
        try {
            ReadOwned<FilePath>(in.ar());
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
}

// Pic.WYC exists only in the second directory, which shows that the search goes on past a miss.
// both.wya exists in both, which shows that the earlier directory wins.
class FilePathSearch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "first");
        fs::create_directories(folder_ / "second");
        testsupport::WriteFile(folder_ / "second/Pic.WYC", "x");
        testsupport::WriteFile(folder_ / "first/both.wya", "x");
        testsupport::WriteFile(folder_ / "second/both.wya", "x");
        path_.AddDir(new CObString(folder_.SystemName("first").c_str()));
        path_.AddDir(new CObString(folder_.SystemName("second").c_str()));
    }

    testsupport::TempFolder folder_;
    FilePath path_;
};

TEST_F(FilePathSearch, TriesTheNameThenEachDirectoryInOrder) {
    CString found;
    const std::string absolute = folder_.SystemName("second") + "\\Pic.WYC";
    // A name that already leads to a file is returned as given, with no directory put before it.
    EXPECT_EQ(path_.SearchFile(absolute.c_str(), found), 0);
    EXPECT_EQ(found, absolute.c_str());

    EXPECT_EQ(path_.SearchFile("Pic.WYC", found), 0);
    EXPECT_EQ(found, (folder_.SystemName("second") + "\\Pic.WYC").c_str());

    EXPECT_EQ(path_.SearchFile("both.wya", found), 0);
    EXPECT_EQ(found, (folder_.SystemName("first") + "\\both.wya").c_str());

    // Letter case does not matter, in the name nor in the directory.
    FilePath upper;
    std::string dir = folder_.SystemName("SECOND");
    upper.AddDir(new CObString(dir.c_str()));
    EXPECT_EQ(upper.SearchFile("pic.wyc", found), 0);
    // The result is the directory and name as the caller spelled them, not as they are on disk.
    EXPECT_EQ(found, (dir + "\\pic.wyc").c_str());
}

TEST_F(FilePathSearch, MissingNameLeavesTheResultAlone) {
    CString found("unchanged");
    EXPECT_EQ(path_.SearchFile("none.wya", found), -1);
    // An empty list gives the same -1 as a list whose directories lack the file.
    EXPECT_EQ(FilePath().SearchFile("none.wya", found), -1);
    EXPECT_EQ(found, "unchanged");
}

}  // namespace
