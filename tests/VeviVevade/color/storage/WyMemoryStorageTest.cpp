/*
 * Builds a compound storage in memory, dumps it to disk and reads the dump back with libgsf and
 * with WyStorage. The elements are written and closed first; DumpToFile then writes the file and
 * leaves the memory storage without a root, so later opens and creates answer null. A dump into a
 * folder that does not exist makes neither folder nor file.
 */
#include "VeviVevade/color/storage/WyMemoryStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "VeviVevade/color/storage/WyStorage.h"
#include "VeviVevade/color/storage/WyStorageStream.h"
#include "tests/VeviVevade/color/storage/StorageTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace storagetest;
using testsupport::TempFolder;

TEST(WyMemoryStorage, BuildsInMemoryAndDumpsAFileThatOthersOpen) {
    TempFolder folder;
    const std::string big = Pattern(70000);
    // The concrete pointer is kept for DumpToFile and used beside the owner, which does the
    // deleting.
    auto* memory = new WyMemoryStorage(512);
    StoragePtr owner(memory);
    EXPECT_EQ(memory->GetType(), 4);
    EXPECT_STREQ(memory->GetName(), "");
    {
        StoragePtr scripts(memory->CreateStorage("Scripts", 11, false, false));
        ASSERT_NE(scripts, nullptr);
        StreamPtr stream(scripts->CreateStream("color.strings", 11));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->stWrite(big.data(), static_cast<DWORD>(big.size())), big.size());
        // Cuts the 70000 bytes written to 60000, so ten before the end is 59990 and the dump must
        // hold just the first 60000.
        static_cast<WyCompoundStream&>(*stream).SetSize(60000);
        EXPECT_EQ(stream->stLength(), 60000u);
        EXPECT_EQ(stream->stSeek(-10, IWySeek::kEnd), 59990u);
        EXPECT_EQ(stream->stPosition(), 59990u);
        // Compound streams answer 0 to a lock request, where the folder streams answer 1 for a
        // lock they grant.
        EXPECT_EQ(stream->stLock(0, 10, 0), 0);
        // Opened again while open: the compound storage does not wait.
        EXPECT_EQ(StreamPtr(scripts->OpenStream("color.strings", 1)), nullptr);
    }
    StreamPtr top(memory->OpenStream("Top", 11));  // created by the open
    ASSERT_NE(top, nullptr);
    top->stWrite("top", 3);
    top.reset();

    memory->DumpToFile(folder.SystemName("dump.box").c_str());
    // The storage has no root now.
    EXPECT_TRUE(Elements(*memory).empty());
    EXPECT_EQ(StreamPtr(memory->OpenStream("Top", 1)), nullptr);
    EXPECT_EQ(StreamPtr(memory->CreateStream("x", 11)), nullptr);

    EXPECT_EQ(GsfRead(folder / "dump.box", {"Scripts", "color.strings"}), big.substr(0, 60000));
    EXPECT_EQ(GsfRead(folder / "dump.box", {"Top"}), "top");
    StoragePtr reread(WyStorage::CreateNewWyStorage(folder.SystemName("dump.box").c_str(), 1, false, false));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(Elements(*reread).size(), 2u);
}

TEST(WyMemoryStorage, DumpToAFolderThatIsMissingWritesNothing) {
    TempFolder folder;
    StoragePtr memory(new WyMemoryStorage(0));
    // The temporary pointer closes the new stream at the end of the statement, before the dump.
    StreamPtr(memory->CreateStream("a", 11));
    static_cast<WyMemoryStorage&>(*memory).DumpToFile(folder.SystemName("missing\\dump.box").c_str());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
