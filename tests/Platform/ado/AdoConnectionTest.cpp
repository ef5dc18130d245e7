/*
 * Pins down how a connection opens files, which statements it lets a client run, and how errors
 * and query rows come back. The opening tests use files of their own, while the statement tests
 * share a fixture whose table "Img" starts with ids 4, 5 and 6, so a row count of three means that
 * nothing was deleted. A failure shows in three places that must agree: the returned HRESULT, the
 * connection's single error record and the text from TakeErrorDescription. The next operation on
 * the connection clears what the last one left.
 */
#include "Platform/ado/AdoConnection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/Platform/ado/AdoTestSupport.h"

namespace {

using namespace adotest;

TEST(AdoConnectionTest, RefusesWhatIsNoDatabase) {
    testsupport::TempFolder folder;
    // SQLite by itself takes a zero-length file for a new, empty database, so this refusal has to
    // come from Open.
    testsupport::WriteFile(folder / "empty.db", "");
    testsupport::WriteFile(folder / "text.db", "Name;Size\r\nRera;12\r\n");
    std::filesystem::create_directory(folder / "folder.db");
    for (const char* name : {"missing.db", "empty.db", "text.db", "folder.db"}) {
        SCOPED_TRACE(name);
        Connection connection;
        EXPECT_EQ(connection.Open(folder / name), E_FAIL);
        EXPECT_FALSE(connection.IsOpen());
        ASSERT_EQ(connection.GetErrors().GetCount(), 1);
        Error error;
        ASSERT_EQ(connection.GetErrors().GetItem(0, error), S_OK);
        EXPECT_EQ(error.Number, E_FAIL);
        EXPECT_EQ(error.Source, "SQLite");
        EXPECT_FALSE(error.Description.empty());
        EXPECT_EQ(TakeErrorDescription(), error.Description);
    }
    // Nothing was made or changed.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.db"));
    EXPECT_EQ(std::filesystem::file_size(folder / "empty.db"), 0u);
    EXPECT_EQ(testsupport::ReadFile(folder / "text.db"), "Name;Size\r\nRera;12\r\n");
}

TEST(AdoConnectionTest, NamesAreNeverUris) {
    testsupport::TempFolder folder;
    Catalog catalog;
    Connection made;
    ASSERT_EQ(catalog.Create(folder / "file:x.db?mode=memory", made), S_OK) << TakeErrorDescription();
    ASSERT_EQ(made.Execute("CREATE TABLE t (a INTEGER)"), S_OK);
    // An in-memory database would vanish here, so finding the table after the reopening proves
    // that the whole name, question mark included, named a file on disk.
    made.Close();
    Connection connection;
    ASSERT_EQ(connection.Open(folder / "file:x.db?mode=memory"), S_OK) << TakeErrorDescription();
    EXPECT_EQ(Scalar(connection, "SELECT count(*) FROM sqlite_schema WHERE name = 't'").integer, 1);
}

TEST(AdoConnectionTest, AnUnwritableFileOpensReadOnly) {
    if (geteuid() == 0) GTEST_SKIP() << "the super-user writes every file";
    testsupport::TempFolder folder;
    {
        Catalog catalog;
        Connection made;
        ASSERT_EQ(catalog.Create(folder / "ro.db", made), S_OK);
        ASSERT_EQ(made.Execute("CREATE TABLE t (a INTEGER)"), S_OK);
    }
    chmod((folder / "ro.db").c_str(), 0400);
    Connection connection;
    ASSERT_EQ(connection.Open(folder / "ro.db"), S_OK) << TakeErrorDescription();
    EXPECT_TRUE(connection.IsReadOnly());
    // The INSERT itself is well formed and fails when it runs, hence E_FAIL and not
    // DB_E_ERRORSINCOMMAND, the code for a statement that is refused as such.
    EXPECT_EQ(connection.Execute("INSERT INTO t VALUES (1)"), E_FAIL);
}

class AdoStatementTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        MakeTable("Img");
        for (int id : {4, 5, 6})
            ASSERT_EQ(connection.ExecuteBound("INSERT INTO \"Img\" (\"$ID$\", \"Name\") VALUES (?1, 'x')",
                                              {FieldValue::Integer(id)}),
                      S_OK);
    }
    int64_t Rows() { return Scalar(connection, "SELECT count(*) FROM \"Img\"").integer; }
};

TEST_F(AdoStatementTest, KeepsAWriteAheadLogWithNormalSync) {
    EXPECT_EQ(connection.GetJournalMode(), "wal");
    EXPECT_EQ(Scalar(connection, "PRAGMA synchronous").integer, 1);  // NORMAL
    // A new file got its header while the connection is open.
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST_F(AdoStatementTest, RunsOneClientStatementInSqlitesDialect) {
    // Starts at a value no row count can have, so a call that left it untouched would show.
    long affected = -1;
    EXPECT_EQ(connection.Execute("delete from [Img] where [$ID$] = 5", &affected), S_OK) << TakeErrorDescription();
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(connection.Execute("delete from Img where \"$ID$\" = 6;  -- the last one\n"), S_OK);
    EXPECT_EQ(Rows(), 1);
    // A query's rows are read and dropped; reading PRAGMAs is allowed.
    EXPECT_EQ(connection.Execute("select * from Img"), S_OK);
    EXPECT_EQ(connection.Execute("PRAGMA journal_mode"), S_OK);
    EXPECT_EQ(connection.Execute("PRAGMA table_info(Img)"), S_OK);
}

TEST_F(AdoStatementTest, RefusesStatementsThatReachBeyondTheirText) {
    const char* refused[] = {
        "delete from Img where $ID$ = 5",  // an unquoted $ID$ is a parameter
        "delete from Img where \"$ID$\" = ?",
        "ATTACH 'x' AS y",
        "DETACH main",
        "VACUUM INTO 'x'",
        "VACUUM",
        "PRAGMA journal_mode=DELETE",
        "PRAGMA writable_schema = ON",
        "delete from Img where \"$ID$\" = 4; delete from Img",
        "delete from Img where \"$ID$\" = 4; garbage",
        "",
        "-- nothing",
    };
    std::vector<std::string> statements(std::begin(refused), std::end(refused));
    // Cut at the zero byte, the statement would delete every record.
    statements.push_back(std::string("delete from Img\0 where \"$ID$\" = 4", 33));
    for (const std::string& sql : statements) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(connection.Execute(sql), DB_E_ERRORSINCOMMAND);
        EXPECT_EQ(connection.GetErrors().GetCount(), 1);
        EXPECT_FALSE(TakeErrorDescription().empty());
    }
    // All three rows must remain, which also shows that in "delete ... = 4; delete from Img" the
    // valid first statement did not run before the second was refused.
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(connection.GetJournalMode(), "wal");
    // SQLite resolves the relative name 'x' against the working directory, so both that and the
    // database's folder are searched for a file left by ATTACH or VACUUM INTO.
    EXPECT_FALSE(std::filesystem::exists(folder / "x"));
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(AdoStatementTest, AFailedStatementLeavesOneErrorRecord) {
    EXPECT_EQ(connection.Execute("delete from Nope"), DB_E_ERRORSINCOMMAND);
    ASSERT_EQ(connection.GetErrors().GetCount(), 1);
    Error error;
    ASSERT_EQ(connection.GetErrors().GetItem(0, error), S_OK);
    EXPECT_EQ(error.Number, DB_E_ERRORSINCOMMAND);
    EXPECT_EQ(error.NativeError, 1);  // SQLITE_ERROR
    EXPECT_EQ(error.Description, "no such table: Nope");
    EXPECT_EQ(error.Source, "SQLite");
    EXPECT_EQ(TakeErrorDescription(), "no such table: Nope");
    EXPECT_EQ(connection.GetErrors().GetItem(1, error), adErrItemNotFound);

    // A constraint is no statement error; its native code is the extended one.
    EXPECT_EQ(connection.Execute("insert into Img (\"$ID$\") values (4)"), E_FAIL);
    ASSERT_EQ(connection.GetErrors().GetItem(0, error), S_OK);
    // An extended code keeps the primary one in its low byte: 2067 is 8 * 256 + 19, where 19 is
    // SQLITE_CONSTRAINT.
    EXPECT_EQ(error.NativeError, 2067);  // SQLITE_CONSTRAINT_UNIQUE
    EXPECT_NE(TakeErrorDescription().find("UNIQUE"), std::string::npos);

    // The next operation starts clean.
    EXPECT_EQ(connection.Execute("select 1"), S_OK);
    EXPECT_EQ(connection.GetErrors().GetCount(), 0);
    EXPECT_EQ(TakeErrorDescription(), "");
}

TEST_F(AdoStatementTest, RecordsetsHoldTheRowsOfAQuery) {
    Recordset rows;
    // Ids 4 and 5 lie below 6, so the single row holds 5 and 2. The lookup below finds MaxID as
    // "maxid", so column names match without regard to case.
    ASSERT_EQ(connection.OpenRecordset("SELECT max(\"$ID$\") AS MaxID, count(*) AS Anzahl FROM \"Img\" WHERE \"$ID$\" < ?1",
                                       {FieldValue::Integer(6)}, rows),
              S_OK);
    EXPECT_FALSE(rows.IsBOF());
    FieldValue value;
    EXPECT_EQ(rows.GetCollect("maxid", value), S_OK);
    EXPECT_EQ(value, FieldValue::Integer(5));
    EXPECT_EQ(rows.GetCollect("Nope", value), adErrItemNotFound);
    EXPECT_EQ(rows.MoveNext(), S_OK);
    EXPECT_TRUE(rows.IsEOF());
    // The column exists but there is no current row after the end, which gives a different error
    // from the unknown column above.
    EXPECT_EQ(rows.GetCollect("MaxID", value), E_FAIL);

    ASSERT_EQ(connection.OpenRecordset("SELECT \"$ID$\" FROM \"Img\" WHERE \"$ID$\" > 99", {}, rows), S_OK);
    EXPECT_TRUE(rows.IsBOF());
    EXPECT_TRUE(rows.IsEOF());
    // Values and parameters must agree in number.
    EXPECT_EQ(connection.OpenRecordset("SELECT ?1", {}, rows), DB_E_ERRORSINCOMMAND);
}

TEST(AdoConnectionTest, AnInMemoryDatabaseWorks) {
    Connection connection;
    ASSERT_EQ(connection.OpenInMemory(), S_OK);
    // SQLite rejects a table definition that names an unknown collation, so this shows that
    // ADOTEXT is registered for in-memory connections as well.
    EXPECT_EQ(connection.Execute("create table t (a text collate ADOTEXT)"), S_OK);
    EXPECT_EQ(connection.Execute("ATTACH ':memory:' AS y"), DB_E_ERRORSINCOMMAND);
}

TEST_F(AdoStatementTest, DoubleQuotesOnlyName) {
    // A misspelt quoted column is an error, not the text "Nmae".
    EXPECT_EQ(connection.Execute("delete from Img where \"Nmae\" = 'Nmae'"), DB_E_ERRORSINCOMMAND);
    // Every row's Name is 'x', so here too the fallback to a string would delete all three.
    EXPECT_EQ(connection.Execute("delete from Img where Name = \"x\""), DB_E_ERRORSINCOMMAND);
    EXPECT_EQ(Rows(), 3);
}

}  // namespace
