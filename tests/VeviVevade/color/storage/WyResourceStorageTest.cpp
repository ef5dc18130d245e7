/*
 * Opens the storages embedded as a resource in the filter library module and compares their
 * listing with fixed names and one stream with its source file. Sub-storages are opened from the
 * resource and streams from those, with names matched regardless of case, while requests to write,
 * create or remove are turned down. A module without the resource behaves as an empty storage. The
 * lock bytes, a COM view of a block of memory, are tested alone.
 */
#include "VeviVevade/color/storage/WyResourceStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Platform/process/LoadLibrary.h"
#include "Platform/process/Process.h"
#include "tests/VeviVevade/color/storage/StorageTestSupport.h"
#include "tests/VeviVevade/support/FilterLibraryModule.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace storagetest;
using Elements_t = std::vector<std::pair<std::string, int>>;

// Makes the comparison independent of listing order. Expected lists must be in byte order too:
// PicMask, Pic_Mask, Pictures, because 'M' sorts before '_' and '_' before 't'.
Elements_t Sorted(Elements_t elements) {
    std::sort(elements.begin(), elements.end());
    return elements;
}

TEST(WyResourceStorage, TheServerCarriesItsStorages) {
    ASSERT_NE(filtertest::FilterLibraryModule(), nullptr);
    // The pages spell the name in capitals; resource names compare without case.
    EXPECT_NE(FindResourceA(filtertest::FilterLibraryModule(), "WYRESOURCESTORAGE", "storage"), nullptr);
    StoragePtr resource(new WyResourceStorage(filtertest::FilterLibraryModule()));
    EXPECT_EQ(resource->GetType(), 5);
    EXPECT_EQ(Sorted(Elements(*resource)),
              (Elements_t{{"PicMask", 16}, {"Pic_Mask", 16}, {"Pictures", 16}, {"Scripts", 16}}));

    StoragePtr pictures(resource->OpenStorage("PICTURES", 1, false, false));
    ASSERT_NE(pictures, nullptr);
    // Its three sub-storages among the streams of the filter icons.
    Elements_t folders;
    // Attribute 16 marks a sub-storage, so the icon streams drop out and the test need not name
    // them.
    for (const auto& element : Elements(*pictures))
        if (element.second == 16) folders.push_back(element);
    EXPECT_EQ(Sorted(folders), (Elements_t{{"OnlyMask", 16}, {"OnlyPic", 16}, {"PicMask", 16}}));
    StoragePtr empty(pictures->OpenStorage("OnlyPic", 1, false, false));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(Elements(*empty).empty());

    StoragePtr scripts(resource->OpenStorage("Scripts", 1, false, false));
    ASSERT_NE(scripts, nullptr);
    StreamPtr strings(scripts->OpenStream("COLOR.STRINGS", 1));
    ASSERT_NE(strings, nullptr);
    const std::string source = testsupport::ReadFile(OZMAR_WY_RESOURCE_FOLDER "/Scripts/color.strings");
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(strings->stLength(), source.size());
    EXPECT_EQ(ReadAll(*strings), source);
}

TEST(WyResourceStorage, IsReadOnly) {
    ASSERT_NE(filtertest::FilterLibraryModule(), nullptr);
    StoragePtr resource(new WyResourceStorage(filtertest::FilterLibraryModule()));
    StoragePtr scripts(resource->OpenStorage("Scripts", 11, false, false));
    EXPECT_EQ(scripts, nullptr);
    scripts.reset(resource->OpenStorage("Scripts", 1, false, false));
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(StreamPtr(scripts->CreateStream("new", 11)), nullptr);
    EXPECT_EQ(StreamPtr(scripts->OpenStream("color.strings", 3)), nullptr);
    EXPECT_EQ(StoragePtr(resource->CreateStorage("New", 11, false, false)), nullptr);
    // PicMask is present, as the listing test shows, so false here means a refusal and not a
    // missing name.
    EXPECT_FALSE(resource->DestroyStream("PicMask"));
    StreamPtr strings(scripts->OpenStream("color.strings", 1));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->stWrite("x", 1), 0u);
}

TEST(WyResourceStorage, ModuleWithoutTheResourceGivesAnEmptyStorage) {
    // A null name yields the handle of the running test program, which has no such resource.
    StoragePtr resource(new WyResourceStorage(GetModuleHandleA(nullptr)));
    EXPECT_TRUE(Elements(*resource).empty());
    EXPECT_EQ(StoragePtr(resource->OpenStorage("Scripts", 1, false, false)), nullptr);
    EXPECT_EQ(StreamPtr(resource->OpenStream("x", 9)), nullptr);
}

TEST(WyResourceStorage, LockBytesStayInsideTheirBlock) {
    const char block[] = "0123456789";
    // The array has eleven bytes with its terminating zero; the length of 10 keeps that zero out
    // of reach.
    auto* bytes = new WyResourceLockBytes(block, 10);
    bytes->AddRef();
    char buffer[16] = {};
    // Starts at 99 so that a count left unset would show.
    ULONG read = 99;
    ULARGE_INTEGER offset{};
    // From offset 6 only 4 of the 10 bytes remain, so a request for 16 is cut to "6789" and still
    // succeeds.
    offset.QuadPart = 6;
    EXPECT_EQ(bytes->ReadAt(offset, buffer, 16, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // Truncated to 32 bits this offset would be 0 and the read would wrongly return the whole
    // block.
    offset.QuadPart = 0x100000000ull;  // beyond, even in its low 32 bits' eyes
    EXPECT_EQ(bytes->ReadAt(offset, buffer, 16, &read), S_OK);
    EXPECT_EQ(read, 0u);
    ULONG written = 99;
    // A write reports success yet stores nothing, so a caller has to look at the count.
    EXPECT_EQ(bytes->WriteAt(ULARGE_INTEGER{}, "x", 1, &written), S_OK);
    EXPECT_EQ(written, 0u);
    STATSTG stat{};
    EXPECT_EQ(bytes->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 10u);
    void* unknown = nullptr;
    EXPECT_EQ(bytes->QueryInterface(IID_IStorage, &unknown), E_NOINTERFACE);
    EXPECT_EQ(bytes->QueryInterface(IID_ILockBytes, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<ILockBytes*>(bytes));
    // A successful QueryInterface adds a reference by COM's rules: the count goes from 0 after new
    // to 1 with AddRef and 2 with the query, then back to 0 through these two releases.
    EXPECT_EQ(bytes->Release(), 1u);
    EXPECT_EQ(bytes->Release(), 0u);
}

}  // namespace
