// The log's checkpoints on a thread of their own (CheckpointInBackground).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/Platform/ado/AdoTestSupport.h"

namespace {

using namespace adotest;

// 1,100 records of 4,000 bytes each: a commit of more than 1,000 pages.
constexpr const char* kFillTheLog =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
    "INSERT INTO t SELECT i, zeroblob(4000) FROM n";

// A database with the table t whose connection checkpoints in the
// background, and a reader holding a snapshot taken before any record.
struct WriterBehindAReader {
    Catalog catalog;
    Connection connection;
    Connection reader;

    void Open(const std::string& path) {
        ASSERT_EQ(catalog.Create(path, connection), S_OK) << TakeErrorDescription();
        connection.CheckpointInBackground();
        ASSERT_EQ(connection.Execute("CREATE TABLE t (a INTEGER, b BLOB)"), S_OK);
        ASSERT_EQ(reader.Open(path), S_OK) << TakeErrorDescription();
        ASSERT_EQ(reader.Execute("BEGIN"), S_OK);
        EXPECT_EQ(Scalar(reader, "SELECT count(*) FROM t").integer, 0);
    }
};

TEST(AdoLogCheckpointerTest, TheThreadCopiesAFullLogAndTheLastCloseFoldsIt) {
    testsupport::TempFolder folder;
    const std::string path = folder / "log.db";
    {
        Catalog catalog;
        Connection connection;
        ASSERT_EQ(catalog.Create(path, connection), S_OK) << TakeErrorDescription();
        connection.CheckpointInBackground();
        ASSERT_TRUE(connection.ChecksInBackground());
        ASSERT_EQ(connection.Execute("CREATE TABLE t (a INTEGER, b BLOB)"), S_OK);
        ASSERT_EQ(connection.Execute(kFillTheLog), S_OK) << TakeErrorDescription();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (connection.BackgroundCheckpoints() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(connection.BackgroundCheckpoints(), 1);
        // The records' pages are in the file while the connection is open.
        EXPECT_GE(std::filesystem::file_size(path), 1100u * 4000u);
        // More writes after the checkpoint go on into the log.
        ASSERT_EQ(connection.Execute("INSERT INTO t VALUES (0, zeroblob(10))"), S_OK);
    }
    // The writer's connection closed last: the log went into the file and
    // was removed.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    Connection reopened;
    ASSERT_EQ(reopened.Open(path), S_OK) << TakeErrorDescription();
    EXPECT_EQ(Scalar(reopened, "SELECT count(*) FROM t").integer, 1101);
    EXPECT_EQ(Scalar(reopened, "SELECT sum(length(b)) FROM t").integer, 1100 * 4000 + 10);
}

TEST(AdoLogCheckpointerTest, ALogThatCannotRestartIsCheckpointedOncePerFill) {
    // A reader's snapshot keeps every checkpoint from copying the whole log,
    // so the log never restarts and each commit leaves it past the bound.
    testsupport::TempFolder folder;
    const std::string path = folder / "busy.db";
    WriterBehindAReader files;
    ASSERT_NO_FATAL_FAILURE(files.Open(path));
    Connection& connection = files.connection;
    Connection& reader = files.reader;
    ASSERT_EQ(connection.Execute(kFillTheLog), S_OK) << TakeErrorDescription();
    for (int i = 0; i < 400; ++i) ASSERT_EQ(connection.Execute("INSERT INTO t VALUES (1, zeroblob(10))"), S_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (connection.BackgroundCheckpoints() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // 1,100 pages, then 400 commits of a page or two: the log reached the
    // bound once.  Asking at every commit past it ran hundreds.
    EXPECT_GE(connection.BackgroundCheckpoints(), 1);
    EXPECT_LE(connection.BackgroundCheckpoints(), 2);
    ASSERT_EQ(reader.Execute("COMMIT"), S_OK);
}

TEST(AdoLogCheckpointerTest, ALogGrownBehindAReaderIsCutBackWhenItStartsAgain) {
    // A reader's snapshot keeps the log from starting again while the writes
    // go on; once it ends, the log is copied whole, starts again and its
    // file is cut back to the bound.
    testsupport::TempFolder folder;
    const std::string path = folder / "grown.db";
    const std::string log = path + "-wal";
    const auto limit = static_cast<std::uintmax_t>(Connection::kLogSizeLimit);
    WriterBehindAReader files;
    ASSERT_NO_FATAL_FAILURE(files.Open(path));
    Connection& connection = files.connection;
    Connection& reader = files.reader;
    // 4.5 MB a fill: 12 of them pass the bound by more than a half.
    for (int fill = 0; fill < 12; ++fill) ASSERT_EQ(connection.Execute(kFillTheLog), S_OK) << TakeErrorDescription();
    ASSERT_GT(std::filesystem::file_size(log), limit + limit / 2);
    ASSERT_EQ(reader.Execute("COMMIT"), S_OK);

    // A commit past the catch-up bound copies the log itself within one
    // bound's growth; the next one starts it again.
    int writes = 0;
    while (writes < 2000 && std::filesystem::file_size(log) > limit) {
        ASSERT_EQ(connection.Execute("INSERT INTO t VALUES (1, zeroblob(10))"), S_OK);
        ++writes;
    }
    EXPECT_LE(std::filesystem::file_size(log), limit) << "after " << writes << " more writes";
    for (int fill = 0; fill < 3; ++fill) ASSERT_EQ(connection.Execute(kFillTheLog), S_OK) << TakeErrorDescription();
    EXPECT_LE(std::filesystem::file_size(log), limit) << "no reader holds the copies back";
    EXPECT_EQ(Scalar(connection, "SELECT count(*) FROM t").integer, 15 * 1100 + writes);
}

TEST(AdoLogCheckpointerTest, OnlyAWritableLogIsTakenOver) {
    Connection memory;
    ASSERT_EQ(memory.OpenInMemory(), S_OK);
    memory.CheckpointInBackground();
    EXPECT_FALSE(memory.ChecksInBackground());
    Connection closed;
    closed.CheckpointInBackground();
    EXPECT_FALSE(closed.ChecksInBackground());
}

}  // namespace
