#include "Platform/mfc/MapStringToPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, void*>>;

Entries Iterate(const CMapStringToPtr& map) {
    Entries entries;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        entries.emplace_back(static_cast<LPCSTR>(key), value);
    }
    return entries;
}

void* P(intptr_t n) { return reinterpret_cast<void*>(n); }

TEST(CMapStringToPtr, LooksUpSetsAndRemovesByExactText) {
    CMapStringToPtr map;
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);

    char name[] = "Name";
    map.SetAt(name, P(1));
    name[0] = 'X';  // the map keeps a copy of the key
    map["name"] = P(2);
    map.SetAt("N\xC9", P(3));  // Windows-1252 letters compare as bytes too
    map.SetAt(nullptr, P(4));  // a null key is the empty text
    EXPECT_EQ(map.GetCount(), 4);

    void* value = P(99);
    EXPECT_FALSE(map.Lookup("NAME", value));
    EXPECT_FALSE(map.Lookup("Xame", value));
    EXPECT_FALSE(map.Lookup("N\xE9", value));
    EXPECT_EQ(value, P(99)) << "a miss leaves the value alone";
    for (const auto& [key, expected] : Entries{{"Name", P(1)}, {"name", P(2)}, {"N\xC9", P(3)}, {"", P(4)}}) {
        EXPECT_TRUE(map.Lookup(key.c_str(), value)) << key;
        EXPECT_EQ(value, expected) << key;
    }
    EXPECT_TRUE(map.Lookup(nullptr, value));
    EXPECT_EQ(value, P(4));

    map.SetAt("Name", P(5));
    EXPECT_EQ(map["Name"], P(5));
    EXPECT_EQ(map["new"], nullptr) << "operator[] enters a new key with null";
    EXPECT_EQ(map.GetCount(), 5);

    EXPECT_TRUE(map.RemoveKey("name"));
    EXPECT_FALSE(map.RemoveKey("name"));
    EXPECT_FALSE(map.RemoveKey("NAME"));
    EXPECT_TRUE(map.RemoveKey(""));
    EXPECT_FALSE(map.Lookup("name", value));
    EXPECT_EQ(map.GetCount(), 3);

    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map.SetAt("again", P(6));
    EXPECT_TRUE(map.Lookup("again", value));
    EXPECT_EQ(value, P(6));
}

// The table grows past any size it was given; entries keep their place in
// memory and in the order of entry.
TEST(CMapStringToPtr, GrowsAndKeepsEntriesInPlaceAndInOrder) {
    for (UINT hashSize : {0u, 1u, 10u, 17u, 1009u}) {
        CMapStringToPtr map;
        map.InitHashTable(hashSize);
        void*& first = map["key0"];
        Entries expected;
        for (int i = 0; i < 3000; ++i) {
            const std::string key = "key" + std::to_string(i);
            map[key.c_str()] = P(i + 1);
            expected.emplace_back(key, P(i + 1));
        }
        EXPECT_EQ(map.GetCount(), 3000);
        EXPECT_EQ(first, P(1)) << "a reference from operator[] survives growth";
        EXPECT_EQ(Iterate(map), expected) << hashSize;
        for (const auto& [key, expected_value] : expected) {
            void* value = nullptr;
            ASSERT_TRUE(map.Lookup(key.c_str(), value)) << key;
            EXPECT_EQ(value, expected_value);
        }
    }

    CMapStringToPtr map;
    for (const char* key : {"c", "a", "b"}) map.SetAt(key, P(key[0]));
    map.SetAt("c", P(1));  // a present key keeps its place
    map.RemoveKey("a");
    map.SetAt("a", P(2));  // a key entered again comes last
    map.InitHashTable(1);  // entries present are spread over the new table
    map.SetAt("d", P(3));
    EXPECT_EQ(Iterate(map), (Entries{{"c", P(1)}, {"b", P('b')}, {"a", P(2)}, {"d", P(3)}}));
}

// What MFC allows while iterating: removing the entry just returned, and
// adding entries (here they come at the end and are visited).
TEST(CMapStringToPtr, EntriesMayBeRemovedAndAddedWhileIterating) {
    CMapStringToPtr map;
    for (int i = 0; i < 50; ++i) map.SetAt(std::to_string(i).c_str(), P(i));

    std::vector<std::string> visited;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        visited.emplace_back(static_cast<LPCSTR>(key));
        if (reinterpret_cast<intptr_t>(value) % 2 == 0) {
            EXPECT_TRUE(map.RemoveKey(key));
        }
        if (visited.size() <= 3) map.SetAt(("added" + std::to_string(visited.size())).c_str(), P(1001));
    }
    EXPECT_EQ(visited.size(), 53u);
    EXPECT_EQ(visited.back(), "added3");
    EXPECT_EQ(map.GetCount(), 28);
    for (const auto& [key, value] : Iterate(map)) EXPECT_EQ(reinterpret_cast<intptr_t>(value) % 2, 1) << key;

    // Emptying the map entry by entry as it is walked.
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        map.RemoveKey(key);
    }
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

}  // namespace
