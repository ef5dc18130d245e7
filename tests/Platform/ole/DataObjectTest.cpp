/*
 * Checks the global memory calls, the release of storage media, the registering of clipboard
 * formats and the clipboard through their return values. GlobalSize doubles as the test for a live
 * block: the blocks watched this way hold at least one byte, so a size of 0 means the block is
 * gone. Ownership decides who frees: a block belongs to the test until a medium's release or the
 * clipboard takes it over. The clipboard is shared state, so its test empties and closes what it
 * opened.
 */
#include "Platform/ole/DataObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemoryTest, BlockIsZeroFilledSizedAndCountsLocks) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 5u);
    auto* first = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first[i], 0);
    EXPECT_EQ(GlobalLock(block), first);  // the memory does not move while locked
    // Two locks are held here: the first unlock leaves one and gives TRUE, the second reaches 0
    // and gives FALSE, which is not a failure.
    EXPECT_EQ(GlobalUnlock(block), TRUE);
    EXPECT_EQ(GlobalUnlock(block), FALSE);
    EXPECT_EQ(GlobalUnlock(block), FALSE);  // not locked: stays at 0
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemoryTest, EmptyBlockCanBeLocked) {
    HGLOBAL block = GlobalAlloc(GHND, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    // Even at size 0 the lock gives a pointer, so null can still mean failure.
    EXPECT_NE(GlobalLock(block), nullptr);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemoryTest, FreedOrForeignHandlesFailEveryCall) {
    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 4);
    GlobalFree(freed);
    int local = 0;
    // A null handle, a freed one and an address that never came from GlobalAlloc. GlobalFree hands
    // back the handle on failure and null on success, so for the null handle its result cannot
    // tell the two apart.
    for (HGLOBAL bad : {HGLOBAL{nullptr}, freed, HGLOBAL{&local}}) {
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GlobalUnlock(bad), FALSE);
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalFree(bad), bad);  // a double free is refused, not done
    }
}

TEST(GlobalMemoryTest, DuplicateCopiesIntoABlockOfItsOwn) {
    HGLOBAL source = GlobalAlloc(GMEM_MOVEABLE, 3);
    // No terminator is stored, so the copy must be compared by its size of 3.
    std::memcpy(GlobalLock(source), "abc", 3);
    GlobalUnlock(source);
    HANDLE copy = OleDuplicateData(source, CF_TEXT, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    EXPECT_EQ(GlobalSize(copy), 3u);
    EXPECT_EQ(std::memcmp(GlobalLock(copy), "abc", 3), 0);
    GlobalUnlock(copy);
    GlobalFree(source);
    GlobalFree(copy);
    EXPECT_EQ(OleDuplicateData(source, CF_TEXT, 0), nullptr);
}

// The count starts at 1 for the reference the medium holds. Release deletes nothing because the
// object lives on the stack, so the count can still be read at 0.
struct CountingUnknown : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    ULONG count = 1;
};

TEST(StgMediumTest, ReleaseGoesThroughTheReleaseObjectElseFreesTheBlock) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2);
    CountingUnknown owner;
    STGMEDIUM withOwner{TYMED_HGLOBAL, block, &owner};
    ReleaseStgMedium(&withOwner);
    EXPECT_EQ(owner.count, 0u);
    EXPECT_EQ(GlobalSize(block), 2u);  // the owner's to free

    // The same block, still live, now has no release object, so the release frees it.
    STGMEDIUM plain{TYMED_HGLOBAL, block, nullptr};
    ReleaseStgMedium(&plain);
    EXPECT_EQ(GlobalSize(block), 0u);
}

TEST(ClipboardFormatTest, NamesAreRegisteredOnceWithoutRegardToCase) {
    const UINT first = RegisterClipboardFormatA("DataObjectTest Format");
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_EQ(RegisterClipboardFormatA("dataobjecttest FORMAT"), first);
    const UINT second = RegisterClipboardFormatA("DataObjectTest Other");
    EXPECT_GE(second, 0xC000u);
    EXPECT_NE(second, first);
    // 0 reports failure and lies outside the range 0xC000 to 0xFFFF.
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
    EXPECT_EQ(RegisterClipboardFormatA(nullptr), 0u);
}

// Copies the terminator too, so "one" takes 4 bytes, and returns the block unlocked and owned by
// the caller.
HGLOBAL TextBlock(const char* text) {
    const std::size_t bytes = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    return block;
}

TEST(ClipboardTest, HoldsOneBlockPerFormatWhileOpenedByOneAtATime) {
    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EXPECT_EQ(OpenClipboard(nullptr), FALSE);
    ASSERT_EQ(EmptyClipboard(), TRUE);

    HGLOBAL first = TextBlock("one");
    // Once accepted, the block belongs to the clipboard, so the test never frees it.
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    HGLOBAL second = TextBlock("two");
    EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);  // frees `first`
    EXPECT_EQ(GlobalSize(first), 0u);
    EXPECT_EQ(GetClipboardData(CF_TEXT), second);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(SetClipboardData(0, second), nullptr);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, first), nullptr);  // no live block
    EXPECT_EQ(CloseClipboard(), TRUE);

    // Closed: the data stays, but only an opener reads or changes it.
    EXPECT_EQ(IsClipboardFormatAvailable(CF_TEXT), TRUE);
    EXPECT_EQ(IsClipboardFormatAvailable(CF_UNICODETEXT), FALSE);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(EmptyClipboard(), FALSE);
    EXPECT_EQ(CloseClipboard(), FALSE);

    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "two");
    // The lock above was taken on this same handle, so this balances it.
    GlobalUnlock(second);
    EXPECT_EQ(EmptyClipboard(), TRUE);
    EXPECT_EQ(GlobalSize(second), 0u);
    EXPECT_EQ(IsClipboardFormatAvailable(CF_TEXT), FALSE);
    EXPECT_EQ(CloseClipboard(), TRUE);
}

}  // namespace
