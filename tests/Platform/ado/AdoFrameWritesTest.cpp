// The log frames of a writer's connection, written a commit at a time
// (AdoFrameWrites.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/ado/AdoFrameWrites.h"
#include "tests/Platform/ado/AdoTestSupport.h"

namespace {

using namespace adotest;

// A digest of table t's records.
constexpr const char* kDigest = "SELECT count(*) || ':' || total(length(b) * a) || ':' || total(unicode(b)) FROM t";

class FrameWritesTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_NE(FrameWritingVfsName(), nullptr);
        ASSERT_EQ(connection.Execute("CREATE TABLE t (a INTEGER PRIMARY KEY, b BLOB)"), S_OK);
    }

    void Commit(const std::string& sql) { ASSERT_EQ(connection.Execute(sql), S_OK) << sql << TakeErrorDescription(); }

    // The file and its log as a killed writer leaves them, copied while the
    // writer's connection is open, must hold what the writer reads: opening
    // the copy rebuilds the log's index from the frames' headers alone, so it
    // finds every committed record only when each header reached the log
    // beside its page.
    void ExpectCopyHoldsTheCommits() {
        const std::string digest = Scalar(connection, kDigest).bytes;
        ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
        const std::string copy = folder / "copy.db";
        std::filesystem::copy_file(path, copy);
        std::filesystem::copy_file(path + "-wal", copy + "-wal");
        Connection recovered;
        ASSERT_EQ(recovered.Open(copy), S_OK) << TakeErrorDescription();
        EXPECT_EQ(Scalar(recovered, kDigest).bytes, digest);
        EXPECT_EQ(Scalar(recovered, "PRAGMA integrity_check").bytes, "ok");
    }
};

TEST_F(FrameWritesTest, ACopyOfTheFileAndItsLogHoldsEveryCommit) {
    // Commits of one page up to several pages each, all in the log.
    constexpr int kCommits = 60;
    for (int i = 1; i <= kCommits; ++i)
        Commit("INSERT INTO t VALUES (" + std::to_string(i) + ", randomblob(" + std::to_string(100 + (i * 397) % 9000) +
               "))");
    // The records are read from the log by another connection meanwhile.
    Connection reader;
    ASSERT_EQ(reader.Open(path), S_OK) << TakeErrorDescription();
    EXPECT_EQ(Scalar(reader, "SELECT count(*) FROM t").integer, kCommits);
    ExpectCopyHoldsTheCommits();
}

TEST_F(FrameWritesTest, FramesOfATransactionBeyondTheCacheStayInOrder) {
    // 4.4 MB in one transaction: the cache (2 MB) writes pages into the log
    // before the commit, some read back and written again.  The first such
    // transaction is rolled back, and the next ones write over its frames.
    constexpr const char* kLarge =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
        "INSERT INTO t SELECT i, randomblob(4000) FROM n";
    Commit("BEGIN");
    Commit(kLarge);
    Commit("UPDATE t SET b = randomblob(3000) WHERE a % 7 = 0");
    Commit("ROLLBACK");
    EXPECT_EQ(Scalar(connection, "SELECT count(*) FROM t").integer, 0);
    Commit("INSERT INTO t VALUES (1, randomblob(500))");
    Commit("BEGIN");
    Commit("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
           "INSERT INTO t SELECT i, randomblob(4000) FROM n");
    Commit("UPDATE t SET b = randomblob(100) WHERE a % 5 = 0");
    Commit("COMMIT");
    for (int i = 701; i <= 720; ++i) Commit("INSERT INTO t VALUES (" + std::to_string(i) + ", randomblob(200))");
    EXPECT_EQ(Scalar(connection, "SELECT count(*) FROM t").integer, 720);
    ExpectCopyHoldsTheCommits();
}

}  // namespace
