// Chunked fills and copies of a column, and dropping and renaming columns.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Platform/ado/AdoColumnFill.h"
#include "tests/Platform/ado/AdoTestSupport.h"

namespace {

using namespace adotest;

class AdoColumnFillTest : public DatabaseTest {
protected:
    // T with "$ID$" 0..count-1 (inserted in reverse), Src = "s<id>", Dst null.
    void MakeRows(int count) {
        // Dst is declared INTEGER, but SQLite's column affinity still stores text that is not a
        // number as text, which the copy test relies on when "s0" lands there.
        ASSERT_EQ(connection.ExecuteBound("CREATE TABLE T (\"$ID$\" INTEGER, Src TEXT, Dst INTEGER)", {}), S_OK);
        // With 300 rows, id 299 gets the first rowid and id 0 the last, so a fill that walked the
        // table in storage order would fail the tests that expect ascending ids.
        for (int id = count - 1; id >= 0; --id)
            ASSERT_EQ(connection.ExecuteBound("INSERT INTO T VALUES (?1, ?2, NULL)",
                                              {FieldValue::Integer(id), FieldValue::Text("s" + std::to_string(id))}),
                      S_OK);
    }
    long Count(const std::string& where) {
        return static_cast<long>(Scalar(connection, "SELECT count(*) FROM T WHERE " + where).integer);
    }
};

TEST_F(AdoColumnFillTest, ChunksCommitInIdOrderAndReportTheirRows) {
    MakeRows(300);
    std::vector<std::vector<int64_t>> chunks;
    const HRESULT hr = FillColumnInChunks(
        connection, "T", "Dst", "", [](const FieldValue&, FieldValue& v) { v = FieldValue::Integer(7); return S_OK; },
        [&](const std::vector<FilledRow>& rows) {
            // Each chunk is committed when it is reported.
            EXPECT_EQ(Scalar(connection, "SELECT count(*) FROM T WHERE Dst = 7").integer,
                      static_cast<int64_t>(rows.back().id + 1));
            std::vector<int64_t> ids;
            for (const FilledRow& row : rows) ids.push_back(row.id);
            chunks.push_back(ids);
        });
    ASSERT_EQ(hr, S_OK);
    // 300 rows split into ids 0 to 127, 128 to 255 and 256 to 299, so the counts checked in the
    // reports are 128, 256 and 300, each the chunk's last id plus one.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 128u);
    EXPECT_EQ(chunks[1].front(), 128);
    EXPECT_EQ(chunks[2].size(), 44u);
    EXPECT_EQ(Count("Dst = 7"), 300);
}

TEST_F(AdoColumnFillTest, AFailureRollsBackOnlyTheOpenChunk) {
    MakeRows(300);
    int seen = 0, reported = 0;
    const HRESULT hr = FillColumnInChunks(
        connection, "T", "Dst", "",
        [&](const FieldValue&, FieldValue& v) {
            // Rows come in id order, so call 200 is for id 199, inside the second chunk (128 to
            // 255). The 71 values already given for ids 128 to 198 must be undone with it.
            if (++seen == 200) return E_FAIL;
            v = FieldValue::Integer(7);
            return S_OK;
        },
        [&](const std::vector<FilledRow>& rows) { reported += static_cast<int>(rows.size()); });
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(reported, 128);
    EXPECT_EQ(Count("Dst = 7"), 128);
    EXPECT_EQ(Count("Dst = 7 AND \"$ID$\" < 128"), 128);
    // The connection is usable afterwards: no transaction stays open.
    EXPECT_EQ(connection.ExecuteBound("UPDATE T SET Dst = 1", {}), S_OK);
    EXPECT_EQ(Count("Dst = 1"), 300);
}

TEST_F(AdoColumnFillTest, CopyReadsTheSourceAndSkipsNullValues) {
    MakeRows(3);
    ASSERT_EQ(connection.ExecuteBound("UPDATE T SET Src = NULL WHERE \"$ID$\" = 1", {}), S_OK);
    // Each report overwrites this, so it ends up holding the last chunk alone; three rows fit in
    // one chunk, which makes it the whole result.
    std::vector<FilledRow> seen;
    ASSERT_EQ(FillColumnInChunks(
                  connection, "T", "Dst", "Src",
                  [](const FieldValue& source, FieldValue& v) {
                      // For id 1 this hands on a null, and that row is left out of the report: ids
                      // 0 and 2 remain, which is why seen[1] is id 2.
                      v = source;
                      return S_OK;
                  },
                  [&](const std::vector<FilledRow>& rows) { seen = rows; }),
              S_OK);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].id, 2);
    EXPECT_EQ(seen[1].value, FieldValue::Text("s2"));
    EXPECT_EQ(Texts(connection, "SELECT Dst FROM T ORDER BY \"$ID$\""), (std::vector<std::string>{"s0", "", "s2"}));
}

TEST_F(AdoColumnFillTest, RefusesBadNamesAndAnEmptyTableWritesNothing) {
    ASSERT_EQ(connection.ExecuteBound("CREATE TABLE T (\"$ID$\" INTEGER, Dst INTEGER)", {}), S_OK);
    int calls = 0;
    auto value = [&](const FieldValue&, FieldValue& v) { ++calls; v = FieldValue::Integer(1); return S_OK; };
    // The name would close its own quotes and start a second statement, so it must be refused
    // before it becomes SQL. S_OK from the next call shows that T still exists.
    EXPECT_EQ(FillColumnInChunks(connection, "T", "Dst\"; DROP TABLE T; --", "", value, nullptr), E_INVALIDARG);
    EXPECT_EQ(FillColumnInChunks(connection, "T", "Dst", "", value, nullptr), S_OK);
    EXPECT_EQ(calls, 0);
}

TEST_F(AdoColumnFillTest, DropsAndRenamesColumns) {
    MakeRows(2);
    EXPECT_EQ(DropColumn(connection, "T", "Missing"), adErrItemNotFound);
    EXPECT_EQ(RenameColumn(connection, "T", "Missing", "Other"), adErrItemNotFound);
    ASSERT_EQ(DropColumn(connection, "T", "Dst"), S_OK);
    ASSERT_EQ(RenameColumn(connection, "T", "Src", "Name"), S_OK);
    EXPECT_EQ(Texts(connection, "SELECT Name FROM T ORDER BY \"$ID$\""), (std::vector<std::string>{"s0", "s1"}));
    EXPECT_EQ(connection.ExecuteBound("SELECT Dst FROM T", {}), DB_E_ERRORSINCOMMAND);
}

TEST(AdoNewGuidText, GivesDistinctBracedGuids) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string text = NewGuidText();
        ASSERT_EQ(text.size(), 38u);
        EXPECT_EQ(text.front(), '{');
        // After the brace, eight digits, a hyphen, four digits and a hyphen fill positions 1 to
        // 14, so position 15 is the version digit; 4 marks a random GUID.
        EXPECT_EQ(text[15], '4');
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
