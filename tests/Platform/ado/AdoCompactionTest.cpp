/*
 * Checks the lock file that keeps open databases and compaction apart, the compacting copy into a
 * new file, the integrity check, and the comparison of a copy with its database. The fixture
 * leaves ten rows in a table that held two hundred, and its connection stays open while copies are
 * made from the same path. Copies are then judged from outside, by opening them with a separate
 * connection or by damaging their bytes. Results come back as an HRESULT, with the reason for a
 * failure fetched through TakeErrorDescription.
 */
#include "Platform/ado/AdoCompaction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/Platform/ado/AdoTestSupport.h"

namespace {

using namespace adotest;

class AdoCompactionTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        MakeTable("Img");
        for (int id = 0; id < 200; ++id)
            ASSERT_EQ(connection.ExecuteBound("INSERT INTO \"Img\" VALUES (?1, ?2)",
                                              {FieldValue::Integer(id), FieldValue::Text(std::string(500, 'x'))}),
                      S_OK);
        // Ids 0 to 9 stay, and the space of the other 190 rows is what a compaction can give back.
        // The tests below count on these ten rows.
        ASSERT_EQ(connection.Execute("delete from Img where \"$ID$\" >= 10"), S_OK);
        lockFile = path + ".sem";
    }
    std::string lockFile;
};

TEST_F(AdoCompactionTest, ObjectsAndCompactionExcludeEachOther) {
    // All the locks here belong to one process, so they must conflict between objects inside it,
    // which plain POSIX record locks, being owned by the process, do not do by themselves.
    DatabaseOpenLock first, second;
    ASSERT_EQ(first.Acquire(lockFile), S_OK) << TakeErrorDescription();
    ASSERT_EQ(second.Acquire(lockFile), S_OK);  // objects share the byte
    struct stat status {};
    ASSERT_EQ(stat(lockFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    DatabaseCompactionLock compaction;
    EXPECT_EQ(compaction.TryAcquire(lockFile), DB_E_OBJECTOPEN);
    first.Release();
    EXPECT_EQ(compaction.TryAcquire(lockFile), DB_E_OBJECTOPEN);
    second.Release();
    ASSERT_EQ(compaction.TryAcquire(lockFile), S_OK);
    DatabaseOpenLock late;
    // An object that comes during a compaction fails at once instead of waiting, and the failed
    // attempt leaves it unheld, so the same object can try again after the release.
    EXPECT_EQ(late.Acquire(lockFile), E_FAIL);
    EXPECT_FALSE(late.IsHeld());
    compaction.Release();
    EXPECT_EQ(late.Acquire(lockFile), S_OK);
}

TEST_F(AdoCompactionTest, CompactsIntoANewPrivateFile) {
    const std::string copy = folder / "test.db-comp";
    ASSERT_EQ(CompactInto(path, copy), S_OK) << TakeErrorDescription();
    struct stat status {};
    ASSERT_EQ(stat(copy.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_LT(static_cast<std::uintmax_t>(status.st_size), std::filesystem::file_size(path) + 200 * 500);
    EXPECT_EQ(CheckIntegrity(copy), S_OK);

    Connection compacted;
    ASSERT_EQ(compacted.Open(copy), S_OK);
    EXPECT_EQ(Scalar(compacted, "SELECT count(*) FROM \"Img\"").integer, 10);
    EXPECT_EQ(Scalar(compacted, "SELECT count(*) FROM sqlite_schema WHERE name = 'Img:PrimaryKey'").integer, 1);

    // An existing name is never written over.
    testsupport::WriteFile(folder / "taken", "mine");
    EXPECT_EQ(CompactInto(path, folder / "taken"), E_FAIL);
    EXPECT_EQ(testsupport::ReadFile(folder / "taken"), "mine");
    // A source that is no database leaves no copy.
    testsupport::WriteFile(folder / "text.db", "no database here, just some text to fill the header");
    EXPECT_EQ(CompactInto(folder / "text.db", folder / "text-comp"), E_FAIL);
    EXPECT_FALSE(TakeErrorDescription().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "text-comp"));
}

TEST_F(AdoCompactionTest, IntegrityCheckFindsDamage) {
    EXPECT_EQ(CheckIntegrity(path), S_OK) << TakeErrorDescription();
    // Closing the last connection folds the write-ahead log into the file. With a log still there,
    // SQLite could read an intact copy of the page from it and miss the damage.
    connection.Close();
    // Overwrite a page in the middle of the table's data.
    const auto size = std::filesystem::file_size(path);
    ASSERT_GT(size, 8192u);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // With pages of 4096 bytes this lands in the second page, just past an 8-byte leaf header;
        // the junk covers bytes 4104 to 6103, which the size check above keeps inside the file.
        file.seekp(4096 + 8);
        const std::string junk(2000, '\x7F');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    EXPECT_EQ(CheckIntegrity(path), E_FAIL);
    EXPECT_FALSE(TakeErrorDescription().empty());
}

// The copy check compares a copy with its database: a fresh compacted copy
// passes; a copy that lost or gained a table, lost a record or has a
// damaged page is refused with a finding that names the copy.
TEST_F(AdoCompactionTest, CopyCheckRefusesACopyThatDiffersFromItsDatabase) {
    auto onCopy = [](const std::string& sql) {
        return [sql](const std::string& copy, Connection&) {
            Connection opened;
            ASSERT_EQ(opened.Open(copy), S_OK) << TakeErrorDescription();
            ASSERT_EQ(opened.Execute(sql), S_OK) << TakeErrorDescription();
        };
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& copy, Connection& source)> change;
        const char* finding;  // "" for a copy that passes
    };
    const std::vector<Case> cases = {
        {"fresh", [](const std::string&, Connection&) {}, ""},
        {"a record fewer", onCopy("DELETE FROM \"Img\" WHERE \"$ID$\" = 3"),
         "holds 9 records in the table 'Img', the database '"},
        {"a table more", onCopy("CREATE TABLE \"Extra\" (x INTEGER)"), "has a table 'Extra' that the database '"},
        {"a table fewer",
         [](const std::string&, Connection& source) {
             // Adding a table to the database after the copy was made leaves the copy one short.
             // The table stays, so the next case's copy contains it too and differs by its damage
             // alone.
             ASSERT_EQ(source.Execute("CREATE TABLE \"Later\" (x INTEGER)"), S_OK);
         },
         "lacks the table 'Later' of the database '"},
        {"a damaged page",
         [](const std::string& copy, Connection&) {
             // The last page holds the key index: its cells point nowhere now.
             const auto size = std::filesystem::file_size(copy);
             std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
             // The 0xFF bytes cover the two-byte cell pointers that follow an 8-byte leaf header;
             // each then reads 65535, far beyond the end of a 4096-byte page.
             file.seekp(static_cast<std::streamoff>(size - 4096 + 8));
             const std::string junk(64, '\xFF');
             file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         },
         "is damaged: "},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh name (copy0, copy1 and so on), because CompactInto refuses a
        // name that exists.
        const std::string copy = folder / ("copy" + std::to_string(made++));
        ASSERT_EQ(CompactInto(path, copy), S_OK) << TakeErrorDescription();
        c.change(copy, connection);
        const HRESULT hr = CheckCompactedCopy(copy, path);
        const std::string description = TakeErrorDescription();
        if (*c.finding == '\0') {
            EXPECT_EQ(hr, S_OK) << description;
            continue;
        }
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_NE(description.find(c.finding), std::string::npos) << description;
        EXPECT_NE(description.find(copy), std::string::npos) << description;
    }
}

}  // namespace
