// The directory trees we write are valid red-black trees in the format's
// name order (readers that search the tree rely on it), whatever the
// number of elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ole/Storage.h"
#include "tests/Platform/ole/CompoundFileTestUtil.h"
#include "tests/support/TempFolder.h"

using namespace cfbtest;

namespace {

struct Entry {
    std::u16string name;
    uint8_t type;
    bool red;
    uint32_t left, right, child;
};

// The directory of a version 3 file whose FAT fits the header.
std::vector<Entry> Directory(const std::string& f) {
    std::vector<uint32_t> fat;
    for (uint32_t i = 0; i < Get32(f, 44); ++i)
        for (uint32_t k = 0; k < 128; ++k) fat.push_back(Get32(f, (Get32(f, 76 + 4 * i) + 1) * 512 + 4 * k));
    std::vector<Entry> entries;
    for (uint32_t s = Get32(f, 48); s != 0xFFFFFFFE && entries.size() < 100000; s = fat.at(s))
        for (uint32_t k = 0; k < 4; ++k) {
            const std::size_t at = (s + 1) * 512 + 128 * k;
            Entry e;
            const uint16_t bytes = static_cast<uint16_t>(Get32(f, at + 64));
            for (uint16_t i = 0; i + 2 < bytes; i += 2)
                e.name.push_back(
                    static_cast<char16_t>(static_cast<uint8_t>(f[at + i]) | static_cast<uint8_t>(f[at + i + 1]) << 8));
            e.type = static_cast<uint8_t>(f[at + 66]);
            e.red = f[at + 67] == 0;
            e.left = Get32(f, at + 68);
            e.right = Get32(f, at + 72);
            e.child = Get32(f, at + 76);
            entries.push_back(e);
        }
    return entries;
}

// The format's order: shorter names first, then by upper-case units.
bool Before(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
        const char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 32 : b[i];
        if (x != y) return x < y;
    }
    return false;
}

// Checks the subtree: its names in order, no red node under a red one, and
// the black count to every missing child; answers that count (-1 if bad).
int Check(const std::vector<Entry>& d, uint32_t id, bool parentRed, std::vector<std::u16string>& inOrder) {
    if (id == 0xFFFFFFFF) return 1;
    const Entry& e = d.at(id);
    if (parentRed && e.red) return -1;
    const int left = Check(d, e.left, e.red, inOrder);
    inOrder.push_back(e.name);
    const int right = Check(d, e.right, e.red, inOrder);
    if (left < 0 || left != right) return -1;
    return left + (e.red ? 0 : 1);
}

TEST(CompoundFileTree, WrittenTreesAreOrderedRedBlackTrees) {
    testsupport::TempFolder folder;
    for (int count : {1, 2, 3, 4, 7, 8, 9, 40, 100}) {
        SCOPED_TRACE(count);
        const std::string path = folder / ("tree" + std::to_string(count) + ".cfb");
        {
            Ref<IStorage> root, inner;
            ASSERT_EQ(StgCreateDocfile(W(Wide(path)), kCreate, 0, &root), S_OK);
            ASSERT_EQ(root->CreateStorage(W(u"inner"), kCreate, 0, 0, &inner), S_OK);
            // Names of several lengths and letter cases.
            for (int i = 0; i < count; ++i) {
                const std::string name =
                    (i % 3 == 0 ? "S" : "s") + std::string(i % 5, 'x') + std::to_string(i * 7919 % 1000);
                ASSERT_EQ(WriteStream(inner.get(), Wide(name), "x"), S_OK);
            }
        }
        const std::vector<Entry> d = Directory(testsupport::ReadFile(path));
        ASSERT_EQ(d.at(0).type, 5);
        for (const Entry& storage : d) {
            if (storage.type != 1 && storage.type != 5) continue;
            std::vector<std::u16string> names;
            ASSERT_GT(Check(d, storage.child, false, names), 0);
            if (storage.child != 0xFFFFFFFF) {
                EXPECT_FALSE(d.at(storage.child).red);
            }
            for (std::size_t i = 1; i < names.size(); ++i) EXPECT_TRUE(Before(names[i - 1], names[i]));
            EXPECT_EQ(names.size(), storage.type == 5 ? 1u : static_cast<std::size_t>(count));
        }
    }
}

}  // namespace
