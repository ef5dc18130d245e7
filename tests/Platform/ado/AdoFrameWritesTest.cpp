// The log frames of a writer's connection, each written with one write
// (AdoFrameWrites.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/ado/AdoFrameWrites.h"
#include "tests/Platform/ado/AdoTestSupport.h"

namespace {

using namespace adotest;

// The file and its log as a killed writer leaves them, copied while the
// writer's connection is open: opening the copy rebuilds the log's index
// from the frames' headers alone, so it finds every committed record only
// when each header reached the log beside its page.
TEST_F(DatabaseTest, ACopyOfTheFileAndItsLogHoldsEveryCommit) {
    ASSERT_NE(FrameWritingVfsName(), nullptr);
    ASSERT_EQ(connection.Execute("CREATE TABLE t (a INTEGER PRIMARY KEY, b BLOB)"), S_OK);
    // Commits of one page up to several pages each, all in the log.
    constexpr int kCommits = 60;
    long long bytes = 0;
    for (int i = 1; i <= kCommits; ++i) {
        const int size = 100 + (i * 397) % 9000;
        bytes += size;
        ASSERT_EQ(connection.Execute("INSERT INTO t VALUES (" + std::to_string(i) + ", randomblob(" +
                                     std::to_string(size) + "))"),
                  S_OK)
            << TakeErrorDescription();
    }
    // The records are read from the log by another connection meanwhile.
    Connection reader;
    ASSERT_EQ(reader.Open(path), S_OK) << TakeErrorDescription();
    EXPECT_EQ(Scalar(reader, "SELECT count(*) FROM t").integer, kCommits);
    const std::string hash = Scalar(connection, "SELECT sum(length(b) * a) || ':' || sum(unicode(b)) FROM t").bytes;

    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    const std::string copy = folder / "copy.db";
    std::filesystem::copy_file(path, copy);
    std::filesystem::copy_file(path + "-wal", copy + "-wal");
    Connection recovered;
    ASSERT_EQ(recovered.Open(copy), S_OK) << TakeErrorDescription();
    EXPECT_EQ(Scalar(recovered, "SELECT count(*) FROM t").integer, kCommits);
    EXPECT_EQ(Scalar(recovered, "SELECT sum(length(b)) FROM t").integer, bytes);
    EXPECT_EQ(Scalar(recovered, "SELECT sum(length(b) * a) || ':' || sum(unicode(b)) FROM t").bytes, hash);
    EXPECT_EQ(Scalar(recovered, "PRAGMA integrity_check").bytes, "ok");
}

}  // namespace
