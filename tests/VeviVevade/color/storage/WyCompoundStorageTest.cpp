/*
 * Checks that WyCompoundStorage refuses damaged compound files instead of looping or returning
 * part of a stream, and that opening creates a file only when asked to. One valid file is written,
 * Layout finds the offsets of its tables, and each damage is applied to a fresh copy that
 * ReadStrings then tries to read. The last test reads a newly created file with libgsf, so the
 * result does not depend on the storage's own reader.
 */
#include "VeviVevade/color/storage/WyCompoundStorage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "VeviVevade/color/storage/WyStorage.h"
#include "tests/VeviVevade/color/storage/StorageTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace storagetest;
using testsupport::TempFolder;

// Above the 4096 bytes below which compound files use the mini stream, so the data lies in
// ordinary sectors. At 512 bytes a sector it fills 88 of them, with 96 bytes to spare.
constexpr std::size_t kStringsSize = 44960;

uint32_t Get32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
void PutAt32(std::string& bytes, std::size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// The places of a small compound file that the damages aim at.
struct Layout {
    std::size_t sectorSize;
    uint32_t directoryStart;
    std::size_t firstFatSector;
    std::size_t scriptsEntry;  // offsets of directory entries
    std::size_t stringsEntry;

    explicit Layout(const std::string& bytes) {
        // The header stores the sector size as a power of two: 9 gives 512. This and
        // directoryStart must be set before the Entry calls below, which use both.
        sectorSize = std::size_t{1} << (static_cast<unsigned char>(bytes[0x1E]) | (bytes[0x1F] << 8));
        directoryStart = Get32(bytes, 0x30);
        firstFatSector = Get32(bytes, 0x4C);
        scriptsEntry = Entry(bytes, "Scripts");
        stringsEntry = Entry(bytes, "color.strings");
    }
    // The header takes up the first sector-sized block, so sector 0 starts at 512 in a file with
    // 512-byte sectors.
    std::size_t Sector(std::size_t number) const { return (number + 1) * sectorSize; }
    // Valid for the sectors that the first FAT sector covers, which are 0 to 127 at 512 bytes; the
    // test file has to stay that small.
    std::size_t FatEntry(std::size_t sector) const { return Sector(firstFatSector) + 4 * sector; }
    // The entry with that name in the directory's first sector.
    std::size_t Entry(const std::string& bytes, const std::string& name) const {
        for (std::size_t at = Sector(directoryStart); at < Sector(directoryStart) + sectorSize; at += 128) {
            std::string text;
            // Names are stored as UTF-16, and taking the low byte of each unit is enough for the
            // ASCII names used here.
            for (std::size_t i = 0; i < 64 && bytes[at + i] != 0; i += 2) text += bytes[at + i];
            if (text == name) return at;
        }
        // An offset of 0 lies in the header, so it can stand for "not found".
        return 0;
    }
};

// What can be read of "Scripts/color.strings"; empty when any step refuses.
std::string ReadStrings(const std::string& file) {
    StoragePtr root(new WyCompoundStorage(file.c_str(), 1));
    // The list is dropped; the walk itself matters, because it follows the sibling links that some
    // damages turn into loops.
    Elements(*root);
    StoragePtr scripts(root->OpenStorage("Scripts", 1, false, false));
    if (!scripts) return {};
    Elements(*scripts);
    StreamPtr stream(scripts->OpenStream("color.strings", 1));
    if (!stream) return {};
    // The extra 8192 bytes let the read ask for more than the true size, so the forged size of
    // 44960 + 5000 is really put to the test.
    std::string bytes(kStringsSize + 8192, '\0');
    bytes.resize(stream->stRead(bytes.data(), static_cast<DWORD>(bytes.size())));
    return bytes;
}

TEST(WyCompoundStorageDamage, DamagedFilesAreRefused) {
    TempFolder folder;
    const std::string name = folder.SystemName("Album.box");
    const std::string strings = Pattern(kStringsSize);
    {
        // The inner block releases stream, sub-storage and album in that order, so the file is
        // complete before it is read back.
        StoragePtr album(WyStorage::CreateNewWyStorage(name.c_str(), 11, false, false));
        ASSERT_NE(album, nullptr);
        StoragePtr scripts(album->CreateStorage("Scripts", 11, false, false));
        StreamPtr stream(scripts->CreateStream("color.strings", 11));
        stream->stWrite(strings.data(), static_cast<DWORD>(strings.size()));
    }
    const std::string good = testsupport::ReadFile(folder / "Album.box");
    ASSERT_EQ(ReadStrings(name), strings);
    const Layout layout(good);
    ASSERT_EQ(layout.sectorSize, 512u);
    // A 0 would mean that the entry was not found, and the damages would then hit the file header
    // instead.
    ASSERT_NE(layout.scriptsEntry, 0u);
    ASSERT_NE(layout.stringsEntry, 0u);
    const uint32_t stringsStart = Get32(good, layout.stringsEntry + 0x74);

    // The loops are short: the directory sector follows itself, the stream's fourth sector leads
    // back to its first, and child 0 makes the root entry a child of "Scripts". Sector 100000
    // would lie about 51 MB into the file. The forged size of 49960 exceeds the 45056 bytes that
    // the 88 sectors hold.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"cut header", [](std::string& b) { b.resize(100); }},
        {"FAT loop in the directory",
         [&](std::string& b) { PutAt32(b, layout.FatEntry(layout.directoryStart), layout.directoryStart); }},
        {"FAT loop in the stream",
         [&](std::string& b) { PutAt32(b, layout.FatEntry(stringsStart + 3), stringsStart); }},
        {"sibling loop", [&](std::string& b) {
             // Sibling links are entry numbers, not offsets, so the offset within the directory is
             // divided by the 128 bytes of an entry.
             const uint32_t self = static_cast<uint32_t>((layout.scriptsEntry - layout.Sector(layout.directoryStart)) / 128);
             PutAt32(b, layout.scriptsEntry + 0x44, self);
         }},
        {"child loop", [&](std::string& b) { PutAt32(b, layout.scriptsEntry + 0x4C, 0); }},
        {"sector past the end", [&](std::string& b) { PutAt32(b, layout.stringsEntry + 0x74, 100000); }},
        {"directory past the end", [](std::string& b) { PutAt32(b, 0x30, 100000); }},
        {"size beyond its chain",
         [&](std::string& b) { PutAt32(b, layout.stringsEntry + 0x78, static_cast<uint32_t>(kStringsSize + 5000)); }},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        testsupport::WriteFile(folder / "Album.box", bytes);
        // An empty result is required even where the first sectors are still readable, so a partly
        // read stream counts as a failure.
        EXPECT_EQ(ReadStrings(name), "") << c.what;
    }
}

TEST(WyCompoundStorage, CreatesOnlyWithCreateBitAndNeverWaits) {
    TempFolder folder;
    const std::string name = folder.SystemName("New.box");
    StoragePtr missing(new WyCompoundStorage(name.c_str(), 1));
    EXPECT_EQ(missing->GetType(), 2);
    // The stream is asked for with mode 11, but the storage was opened with 1 on a missing file,
    // so nothing can be created in it.
    EXPECT_EQ(StreamPtr(missing->CreateStream("a", 11)), nullptr);
    EXPECT_FALSE(missing->DestroyStream("a"));
    missing.reset();

    StoragePtr created(new WyCompoundStorage(name.c_str(), 11));
    EXPECT_STREQ(created->GetName(), name.c_str());
    EXPECT_STREQ(created->GetPath(), "");
    StoragePtr sub(created->OpenStorage("Sub", 11, false, false));  // created by the open
    ASSERT_NE(sub, nullptr);
    StreamPtr stream(sub->CreateStream("s", 11));
    ASSERT_NE(stream, nullptr);
    stream->stWrite("abc", 3);
    // Stream, sub-storage and root are released from the inside out; libgsf can read the data only
    // after the root has been closed.
    stream.reset();
    sub.reset();
    created.reset();  // Close commits
    EXPECT_EQ(GsfRead(folder / "New.box", {"Sub", "s"}), "abc");
}

}  // namespace
