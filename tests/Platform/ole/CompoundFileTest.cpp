// Compound files through the storage interfaces: round trips on files and
// on global memory, updates, names, modes and error codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/kernel/Error.h"
#include "Platform/kernel/FormatMessage.h"
#include "Platform/kernel/Security.h"
#include "Platform/ole/CompoundFileFormat.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ole/Storage.h"
#include "tests/Platform/ole/CompoundFileTestUtil.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/TempFolder.h"

using namespace cfbtest;

namespace {

class CompoundFile : public ::testing::Test {
protected:
    std::u16string PathOf(const std::string& name) const { return Wide(folder_ / name); }

    // A file with a storage "Scripts" holding a 44,960-byte stream, a small
    // stream and an empty one at the root, and a nested storage.
    void WriteSample(const std::u16string& path) {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(path), kCreate, 0, &root), S_OK);
        Ref<IStorage> scripts;
        ASSERT_EQ(root->CreateStorage(W(u"Scripts"), kCreate, 0, 0, &scripts), S_OK);
        ASSERT_EQ(WriteStream(scripts.get(), u"color.strings", Pattern(44960, 1)), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"small", Pattern(100, 2)), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"empty", ""), S_OK);
        Ref<IStorage> pictures, inner;
        ASSERT_EQ(root->CreateStorage(W(u"Pictures"), kCreate, 0, 0, &pictures), S_OK);
        ASSERT_EQ(pictures->CreateStorage(W(u"OnlyPic"), kCreate, 0, 0, &inner), S_OK);
        ASSERT_EQ(WriteStream(inner.get(), u"deep", Pattern(5000, 3)), S_OK);
    }

    void CheckSample(IStorage* root) {
        EXPECT_EQ(Elements(root), (std::vector<Element>{{u"empty", STGTY_STREAM, 0},
                                                        {u"small", STGTY_STREAM, 100},
                                                        {u"Scripts", STGTY_STORAGE, 0},
                                                        {u"Pictures", STGTY_STORAGE, 0}}));
        Ref<IStorage> scripts, pictures, inner;
        ASSERT_EQ(root->OpenStorage(W(u"SCRIPTS"), nullptr, kRead, nullptr, 0, &scripts), S_OK);
        EXPECT_EQ(ReadStream(scripts.get(), u"COLOR.STRINGS"), Pattern(44960, 1));
        EXPECT_EQ(ReadStream(root, u"small"), Pattern(100, 2));
        EXPECT_EQ(ReadStream(root, u"empty"), "");
        ASSERT_EQ(root->OpenStorage(W(u"pictures"), nullptr, kRead, nullptr, 0, &pictures), S_OK);
        ASSERT_EQ(pictures->OpenStorage(W(u"onlypic"), nullptr, kRead, nullptr, 0, &inner), S_OK);
        EXPECT_EQ(ReadStream(inner.get(), u"deep"), Pattern(5000, 3));
    }

    testsupport::TempFolder folder_;
};

TEST_F(CompoundFile, FileRoundTripFindsNamesWithoutCase) {
    const std::u16string path = PathOf("sample.cfb");
    WriteSample(path);
    Ref<IStorage> root;
    ASSERT_EQ(StgOpenStorage(W(path), nullptr, kRead, nullptr, 0, &root), S_OK);
    CheckSample(root.get());

    Ref<IStorage> scripts;
    ASSERT_EQ(root->OpenStorage(W(u"Scripts"), nullptr, kRead, nullptr, 0, &scripts), S_OK);
    Ref<IStream> stream;
    ASSERT_EQ(scripts->OpenStream(W(u"Color.Strings"), nullptr, kRead, 0, &stream), S_OK);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(stat.pwcsName)), u"color.strings");
    EXPECT_EQ(stat.type, STGTY_STREAM);
    EXPECT_EQ(stat.cbSize.QuadPart, 44960u);
    EXPECT_EQ(stat.grfMode, kRead);
    CoTaskMemFree(stat.pwcsName);
}

TEST_F(CompoundFile, MemoryRoundTripThroughGlobalMemory) {
    Ref<ILockBytes> bytes;
    ASSERT_EQ(CreateILockBytesOnHGlobal(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1000), TRUE, &bytes), S_OK);
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kCreate, 0, &root), S_OK);
        Ref<IStorage> scripts;
        ASSERT_EQ(root->CreateStorage(W(u"Scripts"), kCreate, 0, 0, &scripts), S_OK);
        ASSERT_EQ(WriteStream(scripts.get(), u"color.strings", Pattern(44960, 1)), S_OK);
    }
    STATSTG stat{};
    ASSERT_EQ(bytes->Stat(&stat, STATFLAG_NONAME), S_OK);
    HGLOBAL block = nullptr;
    ASSERT_EQ(GetHGlobalFromILockBytes(bytes.get(), &block), S_OK);
    ASSERT_GE(GlobalSize(block), stat.cbSize.QuadPart);

    // The same bytes as a file, and again through the lock bytes.
    std::string image(static_cast<const char*>(GlobalLock(block)), static_cast<std::size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(block);
    testsupport::WriteFile(folder_ / "dump.cfb", image);
    for (int pass = 0; pass < 2; ++pass) {
        Ref<IStorage> root;
        if (pass == 0)
            ASSERT_EQ(StgOpenStorage(W(PathOf("dump.cfb")), nullptr, kRead, nullptr, 0, &root), S_OK);
        else
            ASSERT_EQ(StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_PRIORITY, nullptr, 0, &root), S_OK);
        Ref<IStorage> scripts;
        ASSERT_EQ(root->OpenStorage(W(u"scripts"), nullptr, kRead, nullptr, 0, &scripts), S_OK);
        EXPECT_EQ(ReadStream(scripts.get(), u"color.strings"), Pattern(44960, 1));
        // Read-only storages refuse changes with the access error.
        Ref<IStream> stream;
        EXPECT_EQ(scripts->CreateStream(W(u"new"), kCreate, 0, 0, &stream), STG_E_ACCESSDENIED);
        EXPECT_EQ(root->DestroyElement(W(u"Scripts")), STG_E_ACCESSDENIED);
    }
}

TEST_F(CompoundFile, UpdatesReachTheFileAtCommitAndRelease) {
    const std::u16string path = PathOf("update.cfb");
    WriteSample(path);
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgOpenStorage(W(path), nullptr, kReadWrite, nullptr, 0, &root), S_OK);
        ASSERT_EQ(root->DestroyElement(W(u"SMALL")), S_OK);
        ASSERT_EQ(root->RenameElement(W(u"empty"), W(u"Renamed")), S_OK);
        Ref<IStorage> scripts;
        ASSERT_EQ(root->OpenStorage(W(u"Scripts"), nullptr, kReadWrite, nullptr, 0, &scripts), S_OK);
        Ref<IStream> stream;
        ASSERT_EQ(scripts->OpenStream(W(u"color.strings"), nullptr, kReadWrite, 0, &stream), S_OK);
        // Overwrite the middle, grow past the end, then shrink into the
        // mini stream and grow again.
        ULONG n = 0;
        LARGE_INTEGER at;
        at.QuadPart = 100;
        ASSERT_EQ(stream->Seek(at, STREAM_SEEK_SET, nullptr), S_OK);
        ASSERT_EQ(stream->Write("abc", 3, &n), S_OK);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        // The committed file opens elsewhere only once released (it is
        // held), but its bytes are complete: the name leads to them.
        ULARGE_INTEGER size;
        size.QuadPart = 3000;
        ASSERT_EQ(stream->SetSize(size), S_OK);
        at.QuadPart = 6000;
        ASSERT_EQ(stream->Seek(at, STREAM_SEEK_SET, nullptr), S_OK);
        ASSERT_EQ(stream->Write("z", 1, &n), S_OK);
    }
    std::string expected = Pattern(44960, 1).substr(0, 3000);
    expected.replace(100, 3, "abc");
    expected.resize(6000, '\0');
    expected += "z";
    Ref<IStorage> root;
    ASSERT_EQ(StgOpenStorage(W(path), nullptr, kRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(Elements(root.get()),
              (std::vector<Element>{
                  {u"Renamed", STGTY_STREAM, 0}, {u"Scripts", STGTY_STORAGE, 0}, {u"Pictures", STGTY_STORAGE, 0}}));
    Ref<IStorage> scripts;
    ASSERT_EQ(root->OpenStorage(W(u"Scripts"), nullptr, kRead, nullptr, 0, &scripts), S_OK);
    EXPECT_EQ(ReadStream(scripts.get(), u"color.strings"), expected);
}

// Changed large streams: overwritten, cut inside a block and grown again
// (the grown bytes are zero, not what the block held before), before and
// after a commit, and grown past the size up to which blocks are kept in
// memory.
TEST_F(CompoundFile, LargeStreamsChangeAnywhere) {
    const std::u16string path = PathOf("changes.cfb");
    std::string expected = Pattern(200000, 4);
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(path), kCreate, 0, &root), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"big", expected), S_OK);
    }
    Ref<IStorage> root;
    ASSERT_EQ(StgOpenStorage(W(path), nullptr, kReadWrite, nullptr, 0, &root), S_OK);
    {
        Ref<IStream> stream;
        ASSERT_EQ(root->OpenStream(W(u"big"), nullptr, kReadWrite, 0, &stream), S_OK);
        const auto writeAt = [&](uint64_t offset, const std::string& bytes) {
            LARGE_INTEGER at;
            at.QuadPart = static_cast<LONGLONG>(offset);
            ULONG n = 0;
            ASSERT_EQ(stream->Seek(at, STREAM_SEEK_SET, nullptr), S_OK);
            ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n), S_OK);
            expected.resize(std::max<std::size_t>(expected.size(), offset + bytes.size()), '\0');
            expected.replace(offset, bytes.size(), bytes);
        };
        const auto setSize = [&](uint64_t size) {
            ULARGE_INTEGER to;
            to.QuadPart = size;
            ASSERT_EQ(stream->SetSize(to), S_OK);
            expected.resize(size, '\0');
        };
        writeAt(65530, Pattern(20, 5));  // across a block boundary
        setSize(70000);
        setSize(140000);
        writeAt(150000, "end");
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        writeAt(1, "x");
        setSize(100);
        setSize(131072);
        // Cut inside a block kept in memory, then grown past the size up
        // to which blocks are kept.
        setSize(100);
        writeAt(100, Pattern(platform::cfb::StreamBytes::kKeepLimit, 9));
    }
    EXPECT_EQ(ReadStream(root.get(), u"big"), expected);
    root.Reset();
    ASSERT_EQ(StgOpenStorage(W(path), nullptr, kRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(ReadStream(root.get(), u"big"), expected);
}

// A large stream reaches the new file in one of three ways, all giving the
// same file: written once into the scratch file, which then becomes the new
// file (the stream written last, where the new file wants it); copied by the
// kernel from the scratch file (a small stream added after the large one
// moves the large one's place); read and written through the file layer
// (while faults are injected).  Pieces of odd sizes and whole blocks mix, so
// that blocks are filled in memory and go to the scratch file directly, one
// or several at a time; the first blocks are kept in memory until the
// stream outgrows the limit for that, then move to the scratch file ahead
// of the rest.  A stream written again after a commit that copied it lands
// in a scratch file emptied and placed afresh.
TEST_F(CompoundFile, LargeStreamsGiveTheSameFileHoweverTheyReachIt) {
    const std::string big = Pattern(platform::cfb::StreamBytes::kKeepLimit + 5 * 65536 + 1234, 6);
    const auto writeBig = [&](IStorage* root) {
        Ref<IStream> stream;
        ASSERT_EQ(root->CreateStream(W(u"big"), kCreate, 0, 0, &stream), S_OK);
        const std::size_t pieces[] = {100, 65436, 131072, 7, 65536, 65529};
        std::size_t at = 0;
        for (std::size_t piece : pieces) {
            ULONG n = 0;
            ASSERT_EQ(stream->Write(big.data() + at, static_cast<ULONG>(piece), &n), S_OK);
            at += piece;
        }
        ULONG n = 0;
        ASSERT_EQ(stream->Write(big.data() + at, static_cast<ULONG>(big.size() - at), &n), S_OK);
    };
    const auto write = [&](const char* name, bool smallFirst, bool again = false) {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(PathOf(name)), kCreate, 0, &root), S_OK);
        const auto writeSmall = [&] { ASSERT_EQ(WriteStream(root.get(), u"small", Pattern(300, 8)), S_OK); };
        if (smallFirst) writeSmall();
        writeBig(root.get());
        if (!smallFirst) writeSmall();
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        if (!again) return;
        writeBig(root.get());
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    };
    write("once.cfb", true);
    write("copied.cfb", false);
    write("again.cfb", false, true);
    {
        // Installed, never firing: the writer reads and writes the bytes.
        testsupport::FaultInjector never(platform::IoOperation::Sync, 1000000, EIO);
        write("plain.cfb", false);
    }
    const std::string once = testsupport::ReadFile(folder_ / "once.cfb");
    for (const char* name : {"copied.cfb", "again.cfb", "plain.cfb"}) {
        const std::string other = testsupport::ReadFile(folder_ / name);
        ASSERT_EQ(other.size(), once.size()) << name;
        // The directory sector holds the times; the rest is equal byte for byte.
        EXPECT_EQ(other.substr(0, 512), once.substr(0, 512)) << name;
        EXPECT_EQ(other.substr(1024), once.substr(1024)) << name;
    }
    for (const char* name : {"once.cfb", "copied.cfb", "again.cfb", "plain.cfb"}) {
        Ref<IStorage> root;
        ASSERT_EQ(StgOpenStorage(W(PathOf(name)), nullptr, kRead, nullptr, 0, &root), S_OK);
        EXPECT_EQ(ReadStream(root.get(), u"big"), big) << name;
        EXPECT_EQ(ReadStream(root.get(), u"small"), Pattern(300, 8)) << name;
    }
    // Only the four files are left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 4);
}

// Full blocks of small streams wait in memory, within the process's budget:
// the budget comes back when the blocks are written out by a commit or go
// with their stream, and once it is spent a stream's further blocks go to
// the scratch file, the stream still reading and committing whole.
TEST_F(CompoundFile, KeptBlocksStayWithinTheBudgetAndComeBack) {
    using platform::cfb::MemoryClaim;
    const uint64_t before = MemoryClaim::InUse();
    const std::string a = Pattern(3 * 65536 + 10, 11), b = Pattern(2 * 65536, 12), c = Pattern(6 * 65536 + 99, 13);
    Ref<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(W(PathOf("kept.cfb")), kCreate, 0, &root), S_OK);
    ASSERT_EQ(WriteStream(root.get(), u"a", a), S_OK);
    ASSERT_EQ(WriteStream(root.get(), u"b", b), S_OK);
    EXPECT_EQ(MemoryClaim::InUse(), before + 5 * 65536);
    ASSERT_EQ(root->DestroyElement(W(u"b")), S_OK);
    EXPECT_EQ(MemoryClaim::InUse(), before + 3 * 65536);
    {
        // Room for two more blocks only: "c" keeps two, the rest of it
        // goes to the scratch file.
        MemoryClaim rest = MemoryClaim::Take(MemoryClaim::kBudget - MemoryClaim::InUse() - 2 * 65536);
        ASSERT_TRUE(rest);
        ASSERT_EQ(WriteStream(root.get(), u"c", c), S_OK);
        EXPECT_EQ(MemoryClaim::InUse(), MemoryClaim::kBudget);
        EXPECT_EQ(ReadStream(root.get(), u"c"), c);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    EXPECT_EQ(MemoryClaim::InUse(), before);
    root.Reset();
    ASSERT_EQ(StgOpenStorage(W(PathOf("kept.cfb")), nullptr, kRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(Elements(root.get()),
              (std::vector<Element>{{u"a", STGTY_STREAM, a.size()}, {u"c", STGTY_STREAM, c.size()}}));
    EXPECT_EQ(ReadStream(root.get(), u"a"), a);
    EXPECT_EQ(ReadStream(root.get(), u"c"), c);
}

// More than 109 FAT sectors: the FAT's sectors are listed in DIFAT sectors.
TEST_F(CompoundFile, LargeFilesUseTheDifat) {
    const std::u16string path = PathOf("large.cfb");
    const std::string big = Pattern(9 << 20, 7);
    {
        Ref<IStorage> root;
        ASSERT_EQ(StgCreateDocfile(W(path), kCreate, 0, &root), S_OK);
        ASSERT_EQ(WriteStream(root.get(), u"big", big), S_OK);
    }
    const std::string file = testsupport::ReadFile(folder_ / "large.cfb");
    uint32_t fatSectors = 0, difatSectors = 0;
    std::memcpy(&fatSectors, file.data() + 44, 4);
    std::memcpy(&difatSectors, file.data() + 72, 4);
    EXPECT_GT(fatSectors, 109u);
    EXPECT_GE(difatSectors, 1u);
    Ref<IStorage> root;
    ASSERT_EQ(StgOpenStorage(W(path), nullptr, kRead, nullptr, 0, &root), S_OK);
    Ref<IStream> stream;
    ASSERT_EQ(root->OpenStream(W(u"big"), nullptr, kRead, 0, &stream), S_OK);
    // A read across many sectors from the middle.
    LARGE_INTEGER at;
    at.QuadPart = 1234567;
    ASSERT_EQ(stream->Seek(at, STREAM_SEEK_SET, nullptr), S_OK);
    std::string part(100000, '\0');
    ULONG got = 0;
    ASSERT_EQ(stream->Read(part.data(), 100000, &got), S_OK);
    EXPECT_EQ(got, 100000u);
    EXPECT_EQ(part, big.substr(1234567, 100000));
}

TEST_F(CompoundFile, NamesAndModesAreChecked) {
    const std::u16string path = PathOf("names.cfb");
    Ref<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(W(path), kCreate, 0, &root), S_OK);
    Ref<IStream> stream;
    const std::u16string longest(31, u'x');
    EXPECT_EQ(root->CreateStream(W(longest), kCreate, 0, 0, &stream), S_OK);
    stream.Reset();
    struct Case {
        std::u16string name;
        HRESULT expected;
    };
    for (const Case& c :
         {Case{longest + u"x", STG_E_INVALIDNAME}, Case{u"", STG_E_INVALIDNAME}, Case{u"a/b", STG_E_INVALIDNAME},
          Case{u"a\\b", STG_E_INVALIDNAME}, Case{u"a:b", STG_E_INVALIDNAME}, Case{u"a!b", STG_E_INVALIDNAME}}) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(root->CreateStream(W(c.name), kCreate, 0, 0, &stream), c.expected);
        EXPECT_EQ(stream.get(), nullptr);
        Ref<IStorage> child;
        EXPECT_EQ(root->OpenStorage(W(c.name), nullptr, kRead, nullptr, 0, &child), c.expected);
    }

    // Names differing only in case are one element.
    ASSERT_EQ(root->CreateStream(W(u"Foo"), kReadWrite, 0, 0, &stream), S_OK);
    stream.Reset();
    EXPECT_EQ(root->CreateStream(W(u"FOO"), kReadWrite, 0, 0, &stream), STG_E_FILEALREADYEXISTS);
    Ref<IStorage> child;
    EXPECT_EQ(root->CreateStorage(W(u"fOO"), kReadWrite, 0, 0, &child), STG_E_FILEALREADYEXISTS);
    // STGM_CREATE replaces it, keeping the new spelling.
    ASSERT_EQ(root->CreateStorage(W(u"fOO"), kCreate, 0, 0, &child), S_OK);
    EXPECT_EQ(root->OpenStream(W(u"foo"), nullptr, kRead, 0, &stream), STG_E_FILENOTFOUND);

    // One opener per element; an open element cannot go.
    Ref<IStorage> again;
    EXPECT_EQ(root->OpenStorage(W(u"foo"), nullptr, kRead, nullptr, 0, &again), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->DestroyElement(W(u"FOO")), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->CreateStream(W(u"foo"), kCreate, 0, 0, &stream), STG_E_ACCESSDENIED);
    child.Reset();
    EXPECT_EQ(root->DestroyElement(W(u"FOO")), S_OK);
    EXPECT_EQ(root->DestroyElement(W(u"FOO")), STG_E_FILENOTFOUND);

    // Elements are opened exclusively; children open no wider than their
    // parent; an open takes no create flag.
    EXPECT_EQ(root->CreateStream(W(u"s"), STGM_READWRITE | STGM_SHARE_DENY_NONE, 0, 0, &stream), STG_E_INVALIDFLAG);
    EXPECT_EQ(root->OpenStream(W(longest), nullptr, kCreate, 0, &stream), STG_E_INVALIDFLAG);
    ASSERT_EQ(root->CreateStorage(W(u"ro"), kCreate, 0, 0, &child), S_OK);
    child.Reset();
    ASSERT_EQ(root->OpenStorage(W(u"ro"), nullptr, kRead, nullptr, 0, &child), S_OK);
    EXPECT_EQ(child->CreateStream(W(u"s"), kCreate, 0, 0, &stream), STG_E_ACCESSDENIED);
    ASSERT_EQ(root->OpenStream(W(longest), nullptr, kRead, 0, &stream), S_OK);
    ULONG n = 0;
    EXPECT_EQ(stream->Write("x", 1, &n), STG_E_ACCESSDENIED);
    LARGE_INTEGER back;
    back.QuadPart = -1;
    EXPECT_EQ(stream->Seek(back, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
}

TEST_F(CompoundFile, OpeningAndCreatingFilesReportsTheCause) {
    Ref<IStorage> root;
    EXPECT_EQ(StgOpenStorage(W(PathOf("missing.cfb")), nullptr, kRead, nullptr, 0, &root), STG_E_FILENOTFOUND);
    EXPECT_EQ(StgOpenStorage(W(PathOf("no/missing.cfb")), nullptr, kRead, nullptr, 0, &root), STG_E_PATHNOTFOUND);
    EXPECT_EQ(StgCreateDocfile(W(PathOf("no/new.cfb")), kCreate, 0, &root), STG_E_PATHNOTFOUND);
    EXPECT_EQ(root.get(), nullptr);
    testsupport::WriteFile(folder_ / "text.txt", "just some text, not a compound file");
    EXPECT_EQ(StgOpenStorage(W(PathOf("text.txt")), nullptr, kRead, nullptr, 0, &root), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgCreateDocfile(W(PathOf("text.txt")), kReadWrite, 0, &root), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(testsupport::ReadFile(folder_ / "text.txt"), "just some text, not a compound file");
    EXPECT_EQ(StgOpenStorage(W(PathOf("text.txt")), nullptr, STGM_READ | STGM_TRANSACTED, nullptr, 0, &root),
              STG_E_INVALIDFLAG);
    EXPECT_EQ(StgCreateDocfile(W(PathOf("ro.cfb")), STGM_READ | STGM_CREATE, 0, &root), STG_E_INVALIDFLAG);
    EXPECT_EQ(StgOpenStorage(W(std::u16string(300, u'a')), nullptr, kRead, nullptr, 0, &root), STG_E_INVALIDNAME);

    // With STGM_CREATE the file is replaced by an empty one at once.
    ASSERT_EQ(StgCreateDocfile(W(PathOf("text.txt")), kCreate, 0, &root), S_OK);
    EXPECT_TRUE(Elements(root.get()).empty());
    Ref<IStorage> second;
    EXPECT_EQ(StgOpenStorage(W(PathOf("text.txt")), nullptr, kRead, nullptr, 0, &second), STG_E_SHAREVIOLATION);
    root.Reset();
    EXPECT_EQ(StgOpenStorage(W(PathOf("text.txt")), nullptr, kRead, nullptr, 0, &second), S_OK);
    // Readers share a file.
    Ref<IStorage> third;
    EXPECT_EQ(StgOpenStorage(W(PathOf("text.txt")), nullptr, kRead, nullptr, 0, &third), S_OK);
    EXPECT_EQ(StgOpenStorage(W(PathOf("text.txt")), nullptr, kReadWrite, nullptr, 0, &root), STG_E_SHAREVIOLATION);
}

// A write that fails leaves the file as it was, and the storage still holds
// the changes for a later commit.
TEST_F(CompoundFile, AFailedWriteLeavesTheFileWhole) {
    const std::u16string path = PathOf("whole.cfb");
    WriteSample(path);
    const std::string before = testsupport::ReadFile(folder_ / "whole.cfb");
    Ref<IStorage> root;
    ASSERT_EQ(StgOpenStorage(W(path), nullptr, kReadWrite, nullptr, 0, &root), S_OK);
    ASSERT_EQ(WriteStream(root.get(), u"added", Pattern(20000, 9)), S_OK);
    {
        testsupport::FaultInjector full(platform::IoOperation::Write, 1, ENOSPC, 700);
        EXPECT_EQ(root->Commit(STGC_DEFAULT), STG_E_MEDIUMFULL);
        EXPECT_TRUE(full.Fired());
    }
    EXPECT_EQ(testsupport::ReadFile(folder_ / "whole.cfb"), before);
    EXPECT_EQ(std::filesystem::directory_iterator(folder_.path())->path().filename(), "whole.cfb");
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root.Reset();
    ASSERT_EQ(StgOpenStorage(W(path), nullptr, kRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(ReadStream(root.get(), u"added"), Pattern(20000, 9));
    EXPECT_EQ(Elements(root.get()).size(), 5u);
}

TEST_F(CompoundFile, CopyToCopiesTheWholeTreeWithClassAndStateBits) {
    const std::u16string path = PathOf("source.cfb");
    WriteSample(path);
    constexpr CLSID kClass = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    {
        Ref<IStorage> root, pictures;
        ASSERT_EQ(StgOpenStorage(W(path), nullptr, kReadWrite, nullptr, 0, &root), S_OK);
        ASSERT_EQ(root->OpenStorage(W(u"Pictures"), nullptr, kReadWrite, nullptr, 0, &pictures), S_OK);
        ASSERT_EQ(pictures->SetClass(kClass), S_OK);
        ASSERT_EQ(pictures->SetStateBits(0x5, 0xF), S_OK);
    }
    Ref<ILockBytes> bytes;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    {
        Ref<IStorage> source, target;
        ASSERT_EQ(StgOpenStorage(W(path), nullptr, kRead, nullptr, 0, &source), S_OK);
        ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kCreate, 0, &target), S_OK);
        ASSERT_EQ(WriteStream(target.get(), u"small", "to be replaced"), S_OK);
        ASSERT_EQ(source->CopyTo(0, nullptr, nullptr, target.get()), S_OK);
        // Into itself or a storage of its own: refused.
        Ref<IStorage> inner;
        ASSERT_EQ(target->OpenStorage(W(u"Scripts"), nullptr, kReadWrite, nullptr, 0, &inner), S_OK);
        EXPECT_EQ(target->CopyTo(0, nullptr, nullptr, inner.get()), STG_E_ACCESSDENIED);
    }
    Ref<IStorage> copy, pictures;
    ASSERT_EQ(StgOpenStorageOnILockBytes(bytes.get(), nullptr, kRead, nullptr, 0, &copy), S_OK);
    CheckSample(copy.get());
    ASSERT_EQ(copy->OpenStorage(W(u"Pictures"), nullptr, kRead, nullptr, 0, &pictures), S_OK);
    STATSTG stat{};
    ASSERT_EQ(pictures->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(stat.type, STGTY_STORAGE);
    EXPECT_TRUE(stat.clsid == kClass);
    EXPECT_EQ(stat.grfStateBits, 0x5u);
}

TEST(CompoundFileLockBytes, GlobalMemoryGrowsAndStaysWithItsOwner) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "abcd", 4);
    GlobalUnlock(block);
    {
        Ref<ILockBytes> bytes;
        ASSERT_EQ(CreateILockBytesOnHGlobal(block, FALSE, &bytes), S_OK);
        ULARGE_INTEGER at;
        at.QuadPart = 10;
        ULONG n = 0;
        ASSERT_EQ(bytes->WriteAt(at, "xy", 2, &n), S_OK);
        EXPECT_EQ(n, 2u);
        char read[16] = {};
        at.QuadPart = 0;
        ASSERT_EQ(bytes->ReadAt(at, read, sizeof read, &n), S_OK);
        EXPECT_EQ(n, 12u);
        EXPECT_EQ(std::string(read, 12), std::string("abcd\0\0\0\0\0\0xy", 12));
        // Cut and grown again: the bytes that come back are zero.
        ULARGE_INTEGER size;
        size.QuadPart = 2;
        ASSERT_EQ(bytes->SetSize(size), S_OK);
        size.QuadPart = 6;
        ASSERT_EQ(bytes->SetSize(size), S_OK);
        ASSERT_EQ(bytes->ReadAt(at, read, sizeof read, &n), S_OK);
        EXPECT_EQ(std::string(read, n), std::string("ab\0\0\0\0", 6));
        HGLOBAL under = nullptr;
        ASSERT_EQ(GetHGlobalFromILockBytes(bytes.get(), &under), S_OK);
        EXPECT_EQ(under, block);
    }
    // Not freed with the lock bytes: the caller still owns it.
    EXPECT_GE(GlobalSize(block), 6u);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(CompoundFileMessages, StorageCodesHaveTexts) {
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(STG_E_SHAREVIOLATION), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, std::strlen(text));
    EXPECT_NE(std::string(text).find("share violation"), std::string::npos);
    EXPECT_EQ(std::string(text).substr(length - 2), "\r\n");
    LocalFree(text);
    for (HRESULT code : {STG_E_FILENOTFOUND, STG_E_PATHNOTFOUND, STG_E_ACCESSDENIED, STG_E_LOCKVIOLATION,
                         STG_E_DOCFILECORRUPT, STG_E_INVALIDNAME, STG_E_FILEALREADYEXISTS}) {
        char buffer[200];
        EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, static_cast<DWORD>(code), 0, buffer,
                                 sizeof buffer, nullptr),
                  10u);
    }
    char small[4];
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, static_cast<DWORD>(STG_E_ACCESSDENIED), 0, small,
                             sizeof small, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x80031234u, 0, small, sizeof small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), 317u);
}

}  // namespace
