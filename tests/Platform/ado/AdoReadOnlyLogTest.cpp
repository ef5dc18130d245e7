// A database in write-ahead-log mode whose folder the process cannot write:
// SQLite cannot make the log's shared-memory file there, and the database
// must still open read-only and show every committed transaction, those in
// a log left behind included.  Root writes every folder, so the reader runs
// in a child under the account "nobody".
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/Platform/ado/AdoTestSupport.h"

namespace {

using namespace adotest;

// The child's answers.
enum ChildResult { kRead = 0, kOpenFailed = 1, kWrongCount = 2, kWritable = 3, kNoAccount = 4 };

// Opens the database as another account and counts the rows of "t".
int CountAsNobody(const std::string& path, int64_t expected) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(kNoAccount);
        Connection connection;
        if (connection.Open(path) != S_OK) _exit(kOpenFailed);
        if (!connection.IsReadOnly()) _exit(kWritable);
        const FieldValue count = Scalar(connection, "SELECT count(*) FROM t");
        _exit(count == FieldValue::Integer(expected) ? kRead : kWrongCount);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void Insert(Connection& connection, int from, int to) {
    for (int i = from; i <= to; ++i)
        ASSERT_EQ(connection.Execute("INSERT INTO t VALUES (" + std::to_string(i) + ")"), S_OK);
}

TEST(AdoReadOnlyLog, OpensInAFolderItCannotWrite) {
    testsupport::TempFolder folder;
    namespace fs = std::filesystem;
    const std::string work = folder / "work";
    const std::string plain = folder / "plain";
    const std::string left = folder / "left";
    for (const std::string& path : {work, plain, left}) fs::create_directory(path);

    // "plain": a closed database, its log checkpointed and gone.
    {
        Catalog catalog;
        Connection connection;
        ASSERT_EQ(catalog.Create(work + "/test.db", connection), S_OK) << TakeErrorDescription();
        ASSERT_EQ(connection.GetJournalMode(), "wal");
        ASSERT_EQ(connection.Execute("CREATE TABLE t (a INTEGER)"), S_OK);
        Insert(connection, 1, 2);
    }
    ASSERT_FALSE(fs::exists(work + "/test.db-wal"));
    ASSERT_FALSE(fs::exists(work + "/test.db-shm"));
    fs::copy_file(work + "/test.db", plain + "/test.db");

    // "left": the same database with a log of two more transactions that no
    // checkpoint has moved into it, and no shared-memory file (as a copy of
    // a database and its log leaves them).
    fs::copy_file(work + "/test.db", left + "/test.db");
    {
        Connection connection;
        ASSERT_EQ(connection.Open(work + "/test.db"), S_OK);
        Insert(connection, 3, 4);
        fs::copy_file(work + "/test.db-wal", left + "/test.db-wal");
    }
    const auto leftSize = fs::file_size(left + "/test.db");

    for (const std::string& file : {plain + "/test.db", left + "/test.db", left + "/test.db-wal"})
        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    for (const std::string& path : {folder.path(), plain, left}) ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(plain.c_str(), 0555), 0);
    ASSERT_EQ(chmod(left.c_str(), 0555), 0);

    const struct {
        std::string path;
        int64_t rows;
    } cases[] = {{plain + "/test.db", 2}, {left + "/test.db", 4}};
    for (const auto& c : cases) {
        const int result = CountAsNobody(c.path, c.rows);
        if (result == kNoAccount) GTEST_SKIP() << "cannot change to the account nobody (65534) here";
        EXPECT_EQ(result, kRead) << c.path << " (1 did not open, 2 wrong rows, 3 writable)";
        EXPECT_FALSE(fs::exists(c.path + "-shm")) << c.path;
    }
    // Nothing was changed: the log is still there, the database as it was.
    EXPECT_TRUE(fs::exists(left + "/test.db-wal"));
    EXPECT_EQ(fs::file_size(left + "/test.db"), leftSize);

    chmod(plain.c_str(), 0700);
    chmod(left.c_str(), 0700);
}

}  // namespace
