/*
 * Checks the case-insensitive collation twice, first as a plain comparison function and then as
 * the order a database uses. The first test compares Windows-1252 texts directly and repeats its
 * pairs in UTF-8, so both entry points must agree. The second fills a table in shuffled order and
 * reads it back through an index and through a sort, expecting one and the same sequence from
 * both.
 */
#include "Platform/ado/TextCollation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Platform/text/Cp1252.h"
#include "tests/Platform/ado/AdoTestSupport.h"

namespace {

using namespace adotest;

// Windows-1252: \xE4 ä, \xC4 Ä, \xFC ü, \xDF ß.
TEST(TextCollationTest, OrdersGermanTextWithoutCaseButWithAccents) {
    // Each text against the next: -1 before it, 0 equal to it.
    struct Step {
        const char* text;
        int orderToNext;
    };
    // An accent decides only when the base letters tie: \xC4pfel follows Apfel yet precedes the
    // longer Apfelsaft, while \xE4lter comes before apfel because l sorts before p. The order
    // given in the last entry is not read, since the loop stops one short.
    const Step chain[] = {{"\xE4lter", -1}, {"apfel", 0}, {"Apfel", -1}, {"\xC4pfel", -1}, {"Apfelsaft", -1}, {"Zebra", 0}};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
        EXPECT_EQ(platform::ado::CompareTextNoCase(chain[i].text, chain[i + 1].text), chain[i].orderToNext)
            << chain[i].text << " / " << chain[i + 1].text;

    struct Pair {
        const char* a;
        const char* b;
        int order;
    };
    // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
    // the e would become part of it. Digits compare as characters, so "10" comes before "9".
    const Pair pairs[] = {
        {"abc", "ABC", 0},         {"ABC", "Abc", 0},          {"Strasse", "STRASSE", 0},
        {"STRASSE", "Stra\xDF" "e", -1}, {"Mueller", "M\xFCller", -1}, {"10", "9", -1},
        {"a b", "ab", -1},         {"Zebra", "\xE4lter", 1},    {"", "a", -1},
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(platform::ado::CompareTextNoCase(pair.a, pair.b), pair.order) << pair.a << " / " << pair.b;
        // Swapping the arguments must flip the sign exactly, which works because results are
        // compared as -1, 0 and 1.
        EXPECT_EQ(platform::ado::CompareTextNoCase(pair.b, pair.a), -pair.order) << pair.b << " / " << pair.a;
        EXPECT_EQ(platform::ado::CompareUtf8NoCase(platform::Cp1252ToUtf8(pair.a), platform::Cp1252ToUtf8(pair.b)),
                  pair.order);
    }
}

class CollationIndexTest : public DatabaseTest {};

TEST_F(CollationIndexTest, IndexAndSortOrderFollowTheCollation) {
    MakeTable("Names");
    Table table;
    Tables tables;
    ASSERT_EQ(catalog.GetTables(tables), S_OK);
    ASSERT_EQ(tables.GetItem("Names", table), S_OK);
    ASSERT_EQ(table.GetIndexes().Append(Index{"Name", false, false, {{"Name", false}}}), S_OK);

    std::vector<std::string> expected = {"\xE4lter", "Apfel", "\xC4pfel", "Apfelsaft", "Mueller", "M\xFCller",
                                         "Strasse", "Stra\xDF" "e", "Zebra"};
    std::vector<std::string> shuffled = expected;
    // The fixed seed repeats the same insertion order on each run with a given library.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (std::size_t i = 0; i < shuffled.size(); ++i)
        ASSERT_EQ(connection.ExecuteBound("INSERT INTO \"Names\" (\"$ID$\", \"Name\") VALUES (?1, ?2)",
                                          {FieldValue::Integer(static_cast<int64_t>(i)), FieldValue::Text(shuffled[i])}),
                  S_OK);

    // Walked through the index (the plan's own choice) and sorted.
    EXPECT_EQ(Texts(connection, "SELECT \"Name\" FROM \"Names\" INDEXED BY \"Names:Name\" WHERE \"Name\" > ''"), expected);
    // NOT INDEXED keeps SQLite off the index, so the rows have to be sorted by the column's
    // collation instead.
    EXPECT_EQ(Texts(connection, "SELECT \"Name\" FROM \"Names\" NOT INDEXED ORDER BY \"Name\""), expected);
    // Equality ignores case, not accents.
    EXPECT_EQ(Scalar(connection, "SELECT count(*) FROM \"Names\" WHERE \"Name\" = 'apfel'").integer, 1);
    EXPECT_EQ(Scalar(connection, "SELECT count(*) FROM \"Names\" WHERE \"Name\" = 'APFELSAFT'").integer, 1);
    // The file holds UTF-8.
    EXPECT_EQ(Scalar(connection, "SELECT hex(\"Name\") FROM \"Names\" WHERE \"Name\" = ?1",
                     {FieldValue::Text("M\xFCller")}).bytes,
              "4DC3BC6C6C6572");
}

}  // namespace
