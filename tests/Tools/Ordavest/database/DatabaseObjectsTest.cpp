// The engine and database objects over the real database layer: opening,
// creating and sharing database files, tables and their records, client
// SQL, the structure file and the files beside a database.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/lockfile/FileSemaphore.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"

namespace {

using testsupport::ModeOf;
using testsupport::ReadFile;
using testsupport::WriteFile;
namespace ado = platform::ado;

using ordavesttest::Text;

// Drives a CADOEngine and the database and table objects it hands out against real files in the
// environment's folder, and checks both the returned results and what is left on disk. The fixture
// makes one engine for each test, and its helpers turn names into paths and interfaces into their
// concrete classes, so that tests can reach table records, locks and the connection. Every
// database or table a test obtains is a reference it has to release, since TearDown expects no
// open database. Catalog reads, a second connection and plain file reads give an independent view
// of the same data.
std::string TextOf(BSTR text) {
    std::string converted = platform::com::Cp1252FromBstr(text);
    SysFreeString(text);
    return converted;
}

// Counts matches that do not overlap, because the search resumes behind the last match: "aa" is
// found once in "aaa". The searched text must not be empty, or the position would never advance.
int CountOf(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

class DatabaseObjectsTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body but not TearDown, which is why TearDown tests the
    // pointer for null.
    void SetUp() override { ASSERT_EQ(CADOEngine::CreateInstance(&engine_), S_OK); }
    void TearDown() override {
        if (engine_ != nullptr) engine_->Release();
        // The count belongs to the class and not to one engine, so a database left open by one
        // test would also disturb the counts in the next.
        EXPECT_EQ(CADOEngine::OpenDatabaseCount(), 0);
    }

    std::string Path(const std::string& name) const { return environment_.folder() / name; }
    CADOEngine* Engine() const { return static_cast<CADOEngine*>(engine_); }

    // Takes a name inside the folder, while Open takes a whole path. A failure is recorded but
    // does not stop the test, so callers check the pointer before use; the reference is theirs to
    // release.
    CADODatabase* Create(const std::string& name) {
        IADODatabase* database = nullptr;
        EXPECT_EQ(engine_->CreateDatabase(Text(Path(name)), &database), S_OK);
        return static_cast<CADODatabase*>(database);
    }
    // Makes no demand that opening succeeds, only that S_OK and a non-null pointer come together.
    CADODatabase* Open(const std::string& path) {
        IADODatabase* database = nullptr;
        const HRESULT hr = engine_->OpenDatabase(Text(path), &database);
        EXPECT_EQ(hr == S_OK, database != nullptr);
        return static_cast<CADODatabase*>(database);
    }
    // A table of the database and the record behind it.
    CADOTable* AddTable(CADODatabase* database, const std::string& name, HRESULT expected = S_OK) {
        // A table that exists already is reported with S_FALSE and still yields an object, so
        // callers expecting S_FALSE have a reference to release too.
        IADOTable* table = nullptr;
        EXPECT_EQ(database->AddTable(Text(name), &table), expected) << name;
        return static_cast<CADOTable*>(table);
    }

    ordavesttest::ServerTestEnvironment environment_;
    IADOEngine* engine_ = nullptr;
};

TEST_F(DatabaseObjectsTest, FilesThatAreNoDatabaseDoNotOpen) {
    WriteFile(Path("empty.db"), "");
    WriteFile(Path("text.db"), "just some text, no database at all\n");
    CADODatabase* good = Create("good.db");
    ASSERT_NE(good, nullptr);
    good->Release();
    for (const char* name : {"missing.db", "empty.db", "text.db"}) {
        // A good database is opened before each bad one so that the engine's error link has
        // pointed at something; after the failed open it has to be null.
        CADODatabase* opened = Open(Path("good.db"));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(Engine()->Error().GetDatabase(), opened);
        opened->Release();
        // The pointer starts at a value that is neither null nor ever dereferenced, so finding
        // null afterwards proves that the failing call wrote it.
        IADODatabase* database = reinterpret_cast<IADODatabase*>(1);
        EXPECT_EQ(engine_->OpenDatabase(Text(Path(name)), &database), E_FAIL) << name;
        EXPECT_EQ(database, nullptr);
        EXPECT_EQ(Engine()->Error().GetDatabase(), nullptr) << name;
    }
    // 0xFFFF is the mode these tests expect for a file that does not exist.
    EXPECT_EQ(ModeOf(Path("missing.db.sem")), 0xFFFFu) << "nothing is made beside a missing file";
    EXPECT_EQ(ReadFile(Path("text.db")), "just some text, no database at all\n");
}

TEST_F(DatabaseObjectsTest, CreatedFilesArePrivateAndNeverMadeOverAnother) {
    CADODatabase* created = Create("Rera.db");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(ModeOf(Path("Rera.db")), 0600u);
    // An empty file is refused by OpenDatabase, so creation has to leave content behind at once.
    EXPECT_FALSE(ReadFile(Path("Rera.db")).empty());
    IADODatabase* again = reinterpret_cast<IADODatabase*>(1);
    // The same name is refused in three states: open through CreateDatabase, closed and merely
    // present on disk, and open through OpenDatabase.
    EXPECT_EQ(engine_->CreateDatabase(Text(Path("Rera.db")), &again), E_FAIL) << "open in this process";
    EXPECT_EQ(again, nullptr);
    created->Release();

    // Read after the release, so that anything written on closing is already part of the bytes
    // compared later.
    const std::string bytes = ReadFile(Path("Rera.db"));
    // A refused creation must not leave an entry among the open databases.
    const int before = CADOEngine::OpenDatabaseCount();
    EXPECT_EQ(engine_->CreateDatabase(Text(Path("Rera.db")), &again), E_FAIL) << "existing on disk";
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(CADOEngine::OpenDatabaseCount(), before);
    EXPECT_EQ(ReadFile(Path("Rera.db")), bytes);

    CADODatabase* reopened = Open(Path("Rera.db"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(engine_->CreateDatabase(Text(Path("Rera.db")), &again), E_FAIL) << "after OpenDatabase";
    reopened->Release();
    EXPECT_EQ(ReadFile(Path("Rera.db")), bytes);
}

TEST_F(DatabaseObjectsTest, SpellingsOfOneFileShareOneObjectUntilTheLastRelease) {
    CADODatabase* created = Create("Rera.db");
    ASSERT_NE(created, nullptr);
    CADOTable* table = AddTable(created, "Img");
    ASSERT_NE(table, nullptr);
    table->Release();
    // With the last reference gone, the opens below start from a new object and not from the one
    // that created the table.
    created->Release();

    CADODatabase* another = Create("Other.db");
    ASSERT_NE(another, nullptr);
    // A hard link gives the same file a name that no comparison of paths, with or without regard
    // to case, could match.
    ASSERT_EQ(::link(Path("Rera.db").c_str(), Path("Linked.db").c_str()), 0);
    CADODatabase* first = Open(Path("Rera.db"));
    CADODatabase* second = Open(Path("rera.DB"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, another) << "another file, another object";
    CADODatabase* linked = Open(Path("Linked.db"));
    EXPECT_EQ(linked, first) << "a second name of the file";
    // This is a third reference to the shared object; kept, it would hold the database open past
    // the two releases below.
    if (linked != nullptr) linked->Release();
    another->Release();
    BSTR name = nullptr;
    ASSERT_EQ(second->GetDatabaseName(&name), S_OK);
    // The shared object keeps the spelling it was first opened with, although this pointer was
    // asked for as "rera.DB".
    EXPECT_EQ(TextOf(name), Path("Rera.db"));
    // The answer is used up per object and not per caller: the first call succeeds, and the next
    // one fails even through the other pointer.
    EXPECT_EQ(first->FirstTimeCalled(), S_OK);
    EXPECT_EQ(second->FirstTimeCalled(), E_FAIL);
    // Starting at -1 shows that the zeros are really written; no query has been made on this
    // object.
    LONG instances = -1, recordsets = -1;
    EXPECT_EQ(first->UsedInstances(&instances, &recordsets), S_OK);
    EXPECT_EQ(instances, 0);
    EXPECT_EQ(recordsets, 0);
    ASSERT_NE(first->GetTableInfo("Img"), nullptr);
    EXPECT_EQ(first->GetTableInfo("Img")->PeekNextID(), 0);

    // Records written by another connection meanwhile are seen by a new
    // object only.
    ado::Connection other;
    ASSERT_EQ(other.Open(Path("Rera.db")), S_OK);
    ASSERT_EQ(other.Execute("insert into Img (\"$ID$\") values (41)"), S_OK);
    EXPECT_EQ(first->GetTableInfo("Img")->PeekNextID(), 0);
    EXPECT_EQ(Engine()->Error().GetDatabase(), first);
    // Two references remain here, from the opens as "Rera.db" and "rera.DB", so the object goes
    // with the second release. The separate connection is still open but is not counted.
    first->Release();
    second->Release();
    EXPECT_EQ(CADOEngine::OpenDatabaseCount(), 0);
    EXPECT_EQ(Engine()->Error().GetDatabase(), nullptr) << "the engine's link goes with the database";

    CADODatabase* fresh = Open(Path("RERA.db"));
    ASSERT_NE(fresh, nullptr);
    // A new object reads the highest id in the table, 41, and continues with 42.
    EXPECT_EQ(fresh->GetTableInfo("Img")->PeekNextID(), 42);
    EXPECT_EQ(fresh->FirstTimeCalled(), S_OK);
    fresh->Release();
}

TEST_F(DatabaseObjectsTest, AddTableMakesTheKeyOnceAndTheRecordCountsIds) {
    CADODatabase* database = Create("Rera.db");
    ASSERT_NE(database, nullptr);
    CADOTable* table = AddTable(database, "Img");
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->TableName(), "Img");
    EXPECT_EQ(table->Database(), database);
    // The second object is separate but shares the table's record, so ids and locks are common to
    // all objects of one table.
    CADOTable* again = AddTable(database, "Img", S_FALSE);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, table);
    EXPECT_EQ(again->TableInfo(), table->TableInfo());

    ado::Catalog catalog;
    // Reads the schema back through the catalog, so the key is checked in the database itself and
    // not in the table's record.
    ASSERT_EQ(catalog.PutActiveConnection(database->Connection()), S_OK);
    ado::Tables tables;
    ASSERT_EQ(catalog.GetTables(tables), S_OK);
    ado::Table img;
    ASSERT_EQ(tables.GetItem("Img", img), S_OK);
    ado::Column id;
    ASSERT_EQ(img.GetColumns().GetItem("$ID$", id), S_OK);
    EXPECT_EQ(id.Type, ado::adInteger);
    ado::Index key;
    ASSERT_EQ(img.GetIndexes().GetItem("PrimaryKey", key), S_OK);
    EXPECT_TRUE(key.Unique);
    EXPECT_TRUE(key.PrimaryKey);
    ASSERT_EQ(key.Columns.size(), 1u);
    EXPECT_EQ(key.Columns[0].Name, "$ID$");

    CADODatabase::TableInfo* info = table->TableInfo();
    // Taking an id returns the current value and then moves on, so an unused table gives 0 and
    // then 1 without a row being written.
    EXPECT_EQ(info->TakeNextID(), 0);
    EXPECT_EQ(info->TakeNextID(), 1);
    ASSERT_EQ(database->ExecSQL(Text("insert into Img (\"$ID$\") values (41)")), S_OK);
    // -1 makes the record look the next id up in the table, where the inserted 41 leads to 42.
    // Other values are taken as given: 7 is handed out although it lies below 41.
    info->SetNextID(-1);
    EXPECT_EQ(info->PeekNextID(), 42);
    info->SetNextID(7);
    EXPECT_EQ(info->TakeNextID(), 7);
    EXPECT_EQ(database->CountRecords("Img"), 1);
    // A table that does not exist counts as having no records; it is not an error here.
    EXPECT_EQ(database->CountRecords("Nope"), 0);

    IADOTable* missing = reinterpret_cast<IADOTable*>(1);
    // GetTable never creates: an unknown but well-formed name fails and clears the pointer.
    EXPECT_EQ(database->GetTable(Text("Nope"), &missing), E_FAIL);
    EXPECT_EQ(missing, nullptr);
    again->Release();
    table->Release();
    database->Release();
}

TEST_F(DatabaseObjectsTest, NamesDifferingInCaseHaveRecordsAndLockSlotsOfTheirOwn) {
    CADODatabase* database = Create("Rera.db");
    ASSERT_NE(database, nullptr);
    CADOTable* added = AddTable(database, "Rera");
    IADOTable* upper = nullptr;
    // SQLite matches table names without regard to case, so "RERA" finds the table added as
    // "Rera", yet the database keeps a record for each spelling.
    ASSERT_EQ(database->GetTable(Text("RERA"), &upper), S_OK);
    CADODatabase::TableInfo* lower = added->TableInfo();
    CADODatabase::TableInfo* other = static_cast<CADOTable*>(upper)->TableInfo();
    ASSERT_NE(lower, other);
    ASSERT_NE(lower->LockSlot()->Slot(), other->LockSlot()->Slot());

    // The table lock: nested for its owner, refused to another, released by
    // any Unlock; an Unlock without a Lock changes nothing.
    int owner = 0, stranger = 0;
    // Unlocking a free table succeeds and leaves the count at 0, not below it, so the next Lock
    // starts from a correct count.
    EXPECT_TRUE(lower->Unlock());
    EXPECT_EQ(lower->LockCount(), 0);
    EXPECT_TRUE(lower->Lock(&owner));
    EXPECT_TRUE(lower->Lock(&owner));
    // Both variables hold 0, so refusing the stranger shows that an owner is told by its address
    // and not by its value.
    EXPECT_FALSE(lower->Lock(&stranger));
    EXPECT_TRUE(lower->IsLockedBy(&owner));
    // The other spelling has its own slot and can be locked while the first is still held.
    EXPECT_TRUE(other->Lock(&stranger));
    // Two unlocks answer the two nested locks; after them the stranger can take the table.
    EXPECT_TRUE(lower->Unlock());
    EXPECT_TRUE(lower->Unlock());
    EXPECT_FALSE(lower->IsLockedBy(&owner));
    EXPECT_TRUE(lower->Lock(&stranger));
    lower->Unlock();
    other->Unlock();
    upper->Release();
    added->Release();
    database->Release();
}

TEST_F(DatabaseObjectsTest, BadNamesAreRefusedBeforeAnythingIsWritten) {
    CADODatabase* database = Create("Rera.db");
    ASSERT_NE(database, nullptr);
    const std::string before = ReadFile(Path("Rera.db.struct"));
    // The last name consists of plain letters but is 64 characters long (26 + 26 + 12), so only
    // its length can be the reason to refuse it.
    for (const char* name : {"", "a b", "x(y", "Img]", "-Img", "a\"b", "tab\tle", "semi:colon",
                             "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl"}) {
        IADOTable* table = reinterpret_cast<IADOTable*>(1);
        EXPECT_EQ(database->AddTable(Text(name), &table), E_INVALIDARG) << name;
        EXPECT_EQ(table, nullptr);
        // E_INVALIDARG, where an unknown but valid name gives E_FAIL, shows that the name is
        // checked before any lookup.
        EXPECT_EQ(database->GetTable(Text(name), &table), E_INVALIDARG) << name;
    }
    EXPECT_EQ(ReadFile(Path("Rera.db.struct")), before);
    database->Release();
}

TEST_F(DatabaseObjectsTest, StructureFileIsGeneratedOnceAndTakesEachTableOnce) {
    CADODatabase* database = Create("Rera.db");
    ASSERT_NE(database, nullptr);
    const std::string generated = ReadFile(Path("Rera.db.struct"));
    EXPECT_EQ(ModeOf(Path("Rera.db.struct")), 0600u);
    // The pattern needs a line break in front, so the 34 matches and the entry at the very start
    // make 35 tables.
    EXPECT_EQ(CountOf(generated, "\nTABLE("), 34);  // and the first at the start
    // A reverse search limited to position 0 is a test for the beginning of the text.
    EXPECT_EQ(generated.rfind("TABLE(GalDirs)\r\n", 0), 0u);
    EXPECT_EQ(CountOf(generated, ":FIELD("), 423);
    EXPECT_EQ(CountOf(generated, ":INDEX("), 38);

    // Of these three only Thumbs gains an entry: Img is described already, and "$Tables$" is left
    // out.
    for (const char* name : {"Img", "Thumbs", "$Tables$"}) {
        CADOTable* table = AddTable(database, name);
        if (table != nullptr) table->Release();
    }
    CADOTable* twice = AddTable(database, "Thumbs", S_FALSE);
    if (twice != nullptr) twice->Release();
    const std::string after = ReadFile(Path("Rera.db.struct"));
    EXPECT_EQ(after, generated + "TABLE(Thumbs)\r\r\n");  // Img is in the description already

    TableStructureList list;
    ASSERT_TRUE(database->ReadStructureFile(list));
    // The 35 generated tables and the appended Thumbs make 36, in the order of the file.
    EXPECT_EQ(list.size(), 36u);
    EXPECT_STREQ(list.back().m_strName, "Thumbs");
    database->Release();

    // A removed file is made again at the next open.
    ASSERT_EQ(std::remove(Path("Rera.db.struct").c_str()), 0);
    CADODatabase* reopened = Open(Path("Rera.db"));
    ASSERT_NE(reopened, nullptr);
    // The new file is the fixed description again: Thumbs is missing from it although the table
    // still exists in the database.
    EXPECT_EQ(ReadFile(Path("Rera.db.struct")), generated);
    reopened->Release();
}

TEST_F(DatabaseObjectsTest, ClientSqlFailuresReachTextAndJournalAndRefusedStatementsChangeNothing) {
    CADODatabase* database = Create("Rera.db");
    ASSERT_NE(database, nullptr);
    CADOTable* table = AddTable(database, "Img");
    // This row is the witness for the refused statements below; it must still be there at the end.
    ASSERT_EQ(database->ExecSQL(Text("insert into Img (\"$ID$\") values (5)")), S_OK);

    EXPECT_EQ(database->ExecSQL(Text("delete from Nope")), static_cast<HRESULT>(0x80040E14u));
    BSTR text = nullptr;
    ASSERT_EQ(database->GetErrorText(&text), S_OK);
    const std::string error = TextOf(text);
    // Only the beginning is compared, which leaves the rest of the text open. The result is
    // printed as hexadecimal without a prefix.
    EXPECT_EQ(error.rfind("\nError: 80040e14, Native: 1,\nDescription: no such table: Nope,\nSrc: SQLite,\n", 0), 0u)
        << error;
    const std::string journal = ReadFile(Path("Rera.db.journal"));
    // Just the one failed statement is journaled; the successful insert before it adds no error
    // entry.
    EXPECT_EQ(CountOf(journal, " Error(\""), 1) << journal;

    // Each statement would do harm in its own way: remove rows, create a file, change the journal
    // mode, or hide a second statement behind the first. Without quotes SQLite reads $ID$ as a
    // parameter and not as the column.
    for (const char* sql : {"delete from Img where $ID$ = 5", "ATTACH 'x.db' AS y", "VACUUM INTO 'y.db'",
                            "PRAGMA journal_mode=DELETE", "delete from Img; delete from Img"}) {
        EXPECT_TRUE(FAILED(database->ExecSQL(Text(sql)))) << sql;
    }
    EXPECT_EQ(database->CountRecords("Img"), 1);
    // A relative name could end up beside the database or in the working directory, so both places
    // are checked.
    EXPECT_EQ(ModeOf(Path("x.db")), 0xFFFFu);
    EXPECT_EQ(ModeOf(Path("y.db")), 0xFFFFu);
    EXPECT_EQ(ModeOf("x.db"), 0xFFFFu);
    EXPECT_EQ(ModeOf("y.db"), 0xFFFFu);
    EXPECT_NE(database->Connection()->GetJournalMode(), "delete");

    for (const char* side : {"Rera.db", "Rera.db.sem", "Rera.db.journal", "Rera.db.struct"})
        EXPECT_EQ(ModeOf(Path(side)), 0600u) << side;
    table->Release();
    database->Release();
}

TEST_F(DatabaseObjectsTest, EngineAnswersForTheLayer) { EXPECT_EQ(engine_->IsADO21Installed(), S_OK); }

// A database file that this user cannot write gets no structure file, even
// in a folder where one could be made, and adding a table's entry writes
// none.  (Root writes anything, so the check runs in a child process as
// "nobody", in a folder of its own.)
TEST_F(DatabaseObjectsTest, ReadOnlyDatabaseGetsNoStructureFile) {
    const std::string folder = Path("ro");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    CADODatabase* database = Create("ro/Rera.db");
    ASSERT_NE(database, nullptr);
    // Closed before its companion files are removed, so that the child opens the database afresh
    // and would have to make them anew.
    database->Release();
    for (const char* side : {"ro/Rera.db.struct", "ro/Rera.db.sem"}) ASSERT_EQ(std::remove(Path(side).c_str()), 0);
    // The other user has to pass through the outer folder to reach the inner one; the mode is set
    // back to 0700 at the end.
    ASSERT_EQ(chmod(environment_.folder().path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(Path("ro/Rera.db").c_str(), 0444), 0);
    if (geteuid() == 0) {
        // Owning the folder, the other user could create files in it, so a missing structure file
        // is due to the read-only database and not to the folder.
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // do so. _exit also keeps the child from running destructors or test code that belong to
        // the parent.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(97);
        IADOEngine* engine = nullptr;
        IADODatabase* opened = nullptr;
        if (CADOEngine::CreateInstance(&engine) != S_OK) _exit(2);
        // Each step has its own exit code, so the status seen by the parent tells where the child
        // stopped.
        if (engine->OpenDatabase(Text(Path("ro/Rera.db")), &opened) != S_OK) _exit(4);
        auto* readOnly = static_cast<CADODatabase*>(opened);
        // Called directly, since adding a table the usual way would need to write to the database
        // itself.
        readOnly->AddTableToStructure("Img");
        _exit(readOnly->IsReadOnly() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself; one killed by a signal
    // fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ModeOf(Path("ro/Rera.db.struct")), 0xFFFFu);
    chmod(environment_.folder().path().c_str(), 0700);
}

}  // namespace
