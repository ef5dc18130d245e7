// Table-direct cursors and SQL snapshots of the database layer: index order
// with directions, NULLs and the text collation, seeks, bookmarks, field
// values, edits, changes made through another connection, and the query
// plans of the statements a cursor runs.
#include <algorithm>
#include <optional>
#include <random>
#include <tuple>

#include "Platform/ado/AdoRecordCursor.h"
#include "Platform/ado/AdoWriteGeneration.h"
#include "Platform/com/SafeArray.h"
#include "tests/Platform/ado/AdoTestSupport.h"

namespace adotest {
namespace {

// A VT_I4 owns no memory, so clearing it is optional; the tests may put it into Keys or pass it
// straight to a cursor.
VARIANT Long(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// A VARIANT holding a new BSTR; freed by Keys' owner or the caller.
VARIANT Text(const std::string& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The test strings are code page 1252 bytes, so "\xC4" in them is the single letter Ä and
    // becomes one UTF-16 unit of the BSTR.
    v.bstrVal = platform::com::BstrFromCp1252(text);
    return v;
}

// VT_NULL is a real seek key that finds records whose column is NULL. It differs from the VT_EMPTY
// that Keys pads with, which means that no key is given for the column.
VARIANT Null() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_NULL;
    return v;
}

// Seek keys, padded with VT_EMPTY to the index's width, freed at the end.
struct Keys {
    std::vector<VARIANT> values;
    // The VARIANTs are copied bit by bit, so a BSTR from Text passes to this object and the caller
    // must not clear it as well. Width only pads: with more keys given than width, all of them
    // stay.
    Keys(std::initializer_list<VARIANT> given, std::size_t width) : values(given) {
        while (values.size() < width) {
            VARIANT empty;
            VariantInit(&empty);
            values.push_back(empty);
        }
    }
    // VariantClear frees the BSTRs and does nothing harmful to numbers, VT_NULL and the VT_EMPTY
    // padding, so the kinds need no telling apart.
    ~Keys() {
        for (VARIANT& v : values) VariantClear(&v);
    }
};

// The field as a layer value; Null with the failure when it cannot be read.
FieldValue Get(RecordCursor& cursor, const std::string& field, HRESULT* result = nullptr) {
    FieldValue value;
    const HRESULT hr = cursor.GetFieldValue(field, value);
    // Without a result pointer a failed read is not reported, so a test that expects a failure
    // must pass one to tell it from a stored NULL.
    if (result != nullptr) *result = hr;
    return value;
}

// Only the integer member is taken, so this suits fields known to hold an integer; a failed read
// is not reported here either.
long LongOf(RecordCursor& cursor, const std::string& field) { return static_cast<long>(Get(cursor, field).integer); }

// The MakeTable declared here hides the simpler one of DatabaseTest, which is why tests that want
// just "$ID$" and a text column call DatabaseTest::MakeTable by its full name.
class RecordCursorTest : public DatabaseTest {
protected:
    // The table is put together in memory, columns before the indexes that name them, and appended
    // to the catalog's tables last. A failed ASSERT leaves only this function, so a caller that
    // must stop too wraps the call in ASSERT_NO_FATAL_FAILURE.
    void MakeTable(const std::string& name, const std::vector<Column>& columns, const std::vector<Index>& indexes) {
        Tables tables;
        ASSERT_EQ(catalog.GetTables(tables), S_OK);
        Table table;
        ASSERT_EQ(table.PutName(name), S_OK);
        for (const Column& column : columns)
            ASSERT_EQ(table.GetColumns().Append(column.Name, column.Type, column.DefinedSize), S_OK);
        for (const Index& index : indexes) ASSERT_EQ(table.GetIndexes().Append(index), S_OK) << TakeErrorDescription();
        ASSERT_EQ(tables.Append(table), S_OK) << TakeErrorDescription();
    }

    // Values are bound to the question marks in order and never pasted into the SQL, so quotes and
    // NULLs need no care. Any statement works, also an ALTER TABLE with an empty list.
    void Insert(const std::string& sql, std::vector<FieldValue> values) {
        ASSERT_EQ(connection.ExecuteBound(sql, values), S_OK) << TakeErrorDescription();
    }

    // ShFolders with its descending index.
    void MakeShFolders() {
        // The flag after a column name in an index means descending. Within one FtpID and DirName
        // the SubDirNr values 3, 7 and 5 are therefore walked as 7, 5, 3.
        MakeTable("ShFolders",
                  {{"$ID$", adInteger, 0}, {"FtpID", adInteger, 0}, {"DirName", adVarWChar, 255}, {"SubDirNr", adInteger, 0}},
                  {{"PrimaryKey", true, true, {{"$ID$", false}}},
                   {"x$FtpID$DirName$-SubDirNr$", false, false, {{"FtpID", false}, {"DirName", false}, {"SubDirNr", true}}}});
    }

    // An absent optional is bound as NULL, which lets one helper place records at the NULL end of
    // each index column.
    void AddFolder(int id, std::optional<int> ftp, std::optional<std::string> dir, std::optional<int> sub) {
        Insert("INSERT INTO \"ShFolders\" VALUES (?, ?, ?, ?)",
               {FieldValue::Integer(id), ftp ? FieldValue::Integer(*ftp) : FieldValue::Null(),
                dir ? FieldValue::Text(*dir) : FieldValue::Null(), sub ? FieldValue::Integer(*sub) : FieldValue::Null()});
    }

    // "T" with the records 1, 2 and 3.
    void MakeThreeRecords() {
        DatabaseTest::MakeTable("T");
        for (int id : {1, 2, 3}) Insert("INSERT INTO \"T\" VALUES (?, 'x')", {FieldValue::Integer(id)});
    }

    // Opens "T" table-direct in "PrimaryKey" order.
    void OpenByPrimaryKey(RecordCursor& cursor) {
        // On a closed cursor the name is only kept; Open looks the index up and fails if the table
        // lacks it.
        ASSERT_EQ(cursor.PutIndex("PrimaryKey"), S_OK);
        ASSERT_EQ(cursor.Open(connection, "T", adOpenKeyset, adLockOptimistic, adCmdTableDirect), S_OK);
    }

    // The "$ID$" of every record from the current one to the end.
    static std::vector<long> Walk(RecordCursor& cursor) {
        // The walk begins wherever the cursor stands, so after a Seek it gives the tail of the
        // order. It leaves the cursor at EOF, and a second walk needs a MoveFirst, Seek or
        // bookmark first.
        std::vector<long> ids;
        for (; !cursor.IsEOF(); cursor.MoveNext()) ids.push_back(LongOf(cursor, "$ID$"));
        return ids;
    }
};


TEST_F(RecordCursorTest, WalksTheIndexOrderWithDirectionsAndNulls) {
    MakeShFolders();
    AddFolder(1, 1, "a", 3);
    AddFolder(2, 1, "a", 7);
    AddFolder(3, 1, "a", 5);
    AddFolder(4, 1, "b", 9);
    AddFolder(5, 1, "a", std::nullopt);  // NULL ends a descending column
    AddFolder(6, 1, std::nullopt, 2);    // and starts an ascending one
    AddFolder(7, std::nullopt, "z", 1);
    AddFolder(8, 0, "z", 1);
    RecordCursor cursor;
    ASSERT_EQ(cursor.PutIndex("x$FtpID$DirName$-SubDirNr$"), S_OK);
    ASSERT_EQ(cursor.Open(connection, "ShFolders", adOpenKeyset, adLockOptimistic, adCmdTableDirect), S_OK)
        << TakeErrorDescription();
    // FtpID NULL gives 7 and FtpID 0 gives 8. Under FtpID 1 the NULL DirName gives 6, then "a"
    // runs through SubDirNr 7, 5, 3, NULL as 2, 3, 1, 5, and "b" ends with 4.
    EXPECT_EQ(Walk(cursor), (std::vector<long>{7, 8, 6, 2, 3, 1, 5, 4}));

    // FtpID 1, DirName a, SubDirNr 4..6 seeks at 6 on the descending column.
    Keys range({Long(1), Text("a"), Long(6)}, 3);
    ASSERT_EQ(cursor.Seek(range.values, adSeekAfterEQ), S_OK);
    // The seek passes record 2 (SubDirNr 7) and lands on record 3 (5). Nothing ends the walk at
    // SubDirNr 4: records 1 (3), 5 (NULL) and 4 (folder "b") follow, so a caller reading a range
    // must check its far end itself.
    EXPECT_EQ(Walk(cursor), (std::vector<long>{3, 1, 5, 4}));
    // The capital "B" finds the folder "b", since the key is compared by the column's collation.
    // The third key stays VT_EMPTY, so two leading columns are enough for an exact match.
    Keys b({Long(1), Text("B")}, 3);
    ASSERT_EQ(cursor.Seek(b.values, adSeekFirstEQ), S_OK);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 4);
    // Unlike "=" in SQL, a NULL key matches a NULL column and finds record 6.
    Keys nullDir({Long(1), Null()}, 3);
    ASSERT_EQ(cursor.Seek(nullDir.values, adSeekFirstEQ), S_OK);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 6);
    Keys missing({Long(2)}, 3);
    ASSERT_EQ(cursor.Seek(missing.values, adSeekFirstEQ), S_OK);
    EXPECT_TRUE(cursor.IsEOF());
    // EOF alone means that the seek ran out of records; BOF and EOF together are kept for a cursor
    // with no records at all.
    EXPECT_FALSE(cursor.IsBOF());
    // No FtpID above 1 exists, so seeking at or after 2 also ends at EOF, not on the last record.
    ASSERT_EQ(cursor.Seek(missing.values, adSeekAfterEQ), S_OK);
    EXPECT_TRUE(cursor.IsEOF());
    // Moving from the last record to EOF succeeds; moving on from EOF is the error.
    EXPECT_EQ(cursor.MoveNext(), adErrNoCurrentRecord);
    // The index has three columns, so a fourth key is refused outright rather than ignored.
    Keys tooMany({Long(1), Text("a"), Long(1), Long(1)}, 4);
    EXPECT_EQ(cursor.Seek(tooMany.values, adSeekAfterEQ), E_INVALIDARG);
}

// Many records with duplicates and NULLs, read across chunk boundaries and
// sought at every key, against SQLite's own ORDER BY and a plain search.
TEST_F(RecordCursorTest, WalkAndSeeksAgreeWithTheOrderedSelect) {
    MakeTable("T", {{"$ID$", adInteger, 0}, {"A", adInteger, 0}, {"B", adInteger, 0}},
              {{"x$A$-B$", false, false, {{"A", false}, {"B", true}}}});
    // The fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Seven values per column, with 0 standing for NULL, make 49 pairs for 3000 records, about 61
    // records per pair. That gives every pair a long run of duplicates in which only the rowid
    // decides the order.
    std::uniform_int_distribution<int> value(0, 6);
    std::vector<std::tuple<int, std::optional<int>, std::optional<int>>> records;
    // One transaction around the inserts spares a commit to disk for each record.
    ASSERT_EQ(connection.Execute("BEGIN"), S_OK);
    for (int id = 1; id <= 3000; ++id) {
        const int a = value(random), b = value(random);
        std::optional<int> oa = a == 0 ? std::nullopt : std::optional<int>(a);
        std::optional<int> ob = b == 0 ? std::nullopt : std::optional<int>(b);
        records.emplace_back(id, oa, ob);
        Insert("INSERT INTO \"T\" VALUES (?, ?, ?)",
               {FieldValue::Integer(id), oa ? FieldValue::Integer(*oa) : FieldValue::Null(),
                ob ? FieldValue::Integer(*ob) : FieldValue::Null()});
    }
    ASSERT_EQ(connection.Execute("COMMIT"), S_OK);
    // NULL first ascending, last descending; then rowid (= $ID$ here).
    const auto before = [](const auto& x, const auto& y) {
        const auto& [ix, ax, bx] = x;
        const auto& [iy, ay, by] = y;
        // Column A ascends with NULL first: a NULL x comes before any number, a number never
        // before NULL, and 2 before 3.
        if (ax != ay) return !ax || (ay && *ax < *ay);
        // Column B descends with NULL last: with equal A, 5 comes before 2 and 2 before NULL. Both
        // tests run only on unequal values, so two NULLs fall through to the next column.
        if (bx != by) return !by || (bx && *bx > *by);
        return ix < iy;
    };
    std::sort(records.begin(), records.end(), before);
    std::vector<long> expected;
    for (const auto& record : records) expected.push_back(std::get<0>(record));

    RecordCursor cursor;
    ASSERT_EQ(cursor.PutIndex("x$A$-B$"), S_OK);
    ASSERT_EQ(cursor.Open(connection, "T", adOpenKeyset, adLockOptimistic, adCmdTableDirect), S_OK);
    EXPECT_EQ(Walk(cursor), expected);

    for (int a = 0; a <= 6; ++a) {
        // Stored B values are 1 to 6 or NULL, so -1 and 7 match no record. Within one A, the key 7
        // must land on the first 6, and -1 must pass the last 1 and land on the first NULL.
        for (int b = -1; b <= 7; ++b) {
            const std::optional<int> oa = a == 0 ? std::nullopt : std::optional<int>(a);
            const std::optional<int> ob = b == 0 ? std::nullopt : std::optional<int>(b);
            // At or after (a, b): the first record not before it.
            const auto key = std::make_tuple(0, oa, ob);
            // The record's id is replaced by the largest int and the key's id is 0, so a record
            // with the same A and B is not before the key. The search thus stops at the first
            // record of an equal run, where the seek must land too.
            const auto at = std::find_if(records.begin(), records.end(), [&](const auto& record) {
                return !before(std::make_tuple(std::numeric_limits<int>::max(), std::get<1>(record), std::get<2>(record)),
                               key);
            });
            Keys keys({oa ? Long(*oa) : Null(), ob ? Long(*ob) : Null()}, 2);
            ASSERT_EQ(cursor.Seek(keys.values, adSeekAfterEQ), S_OK);
            if (at == records.end()) {
                EXPECT_TRUE(cursor.IsEOF()) << a << "," << b;
            } else {
                EXPECT_EQ(LongOf(cursor, "$ID$"), std::get<0>(*at)) << a << "," << b;
                // Landing on the right record is not enough; the walk must also go on from there
                // in index order. From the last record the move still succeeds and reaches EOF,
                // where there is no neighbour to compare.
                ASSERT_EQ(cursor.MoveNext(), S_OK);
                if (at + 1 != records.end()) {
                    EXPECT_EQ(LongOf(cursor, "$ID$"), std::get<0>(*(at + 1)));
                }
            }
        }
    }
    // The place in the order of a record in the middle.
    Keys middle({Long(3), Long(4)}, 2);
    ASSERT_EQ(cursor.Seek(middle.values, adSeekFirstEQ), S_OK);
    const long id = LongOf(cursor, "$ID$");
    long position = 0;
    ASSERT_EQ(cursor.GetAbsolutePosition(position), S_OK);
    // Positions count from 1, the vector from 0. Many records share the pair (3, 4), so the
    // position is right only if the records before this one in the run are counted by rowid.
    EXPECT_EQ(expected[static_cast<std::size_t>(position - 1)], id);
}

TEST_F(RecordCursorTest, TextOrdersByTheCollation) {
    MakeTable("Names", {{"$ID$", adInteger, 0}, {"Name", adVarWChar, 50}}, {{"Name", false, false, {{"Name", false}}}});
    int id = 0;
    // "\xC4" and "\xE4" are Ä and ä in code page 1252. The ids follow this list, so the order
    // below cannot come from the order of insertion.
    for (const char* name : {"Apfelsaft", "\xC4pfel", "apfel", "\xE4lter", "Apfel", "Abc"})
        Insert("INSERT INTO \"Names\" VALUES (?, ?)", {FieldValue::Integer(++id), FieldValue::Text(name)});
    RecordCursor cursor;
    ASSERT_EQ(cursor.PutIndex("Name"), S_OK);
    ASSERT_EQ(cursor.Open(connection, "Names", adOpenKeyset, adLockOptimistic, adCmdTableDirect), S_OK);
    std::vector<std::string> names;
    for (; !cursor.IsEOF(); cursor.MoveNext()) names.push_back(Get(cursor, "Name").bytes);
    // The ä sorts with a, which puts "älter" before "apfel" because l comes before p. "Äpfel" has
    // id 2 yet follows ids 3 and 5, so the umlaut counts before the rowid does. "Apfelsaft" is
    // last as the longer word.
    EXPECT_EQ(names, (std::vector<std::string>{"Abc", "\xE4lter", "apfel", "Apfel", "\xC4pfel", "Apfelsaft"}));
    // The key in capitals must find the first of the words that differ only in case, with both
    // seek options.
    Keys apfel({Text("APFEL")}, 1);
    ASSERT_EQ(cursor.Seek(apfel.values, adSeekAfterEQ), S_OK);
    EXPECT_EQ(Get(cursor, "Name").bytes, "apfel");
    ASSERT_EQ(cursor.Seek(apfel.values, adSeekFirstEQ), S_OK);
    EXPECT_EQ(Get(cursor, "Name").bytes, "apfel");
    Keys abc({Text("ABC")}, 1);
    ASSERT_EQ(cursor.Seek(abc.values, adSeekFirstEQ), S_OK);
    EXPECT_EQ(Get(cursor, "Name").bytes, "Abc");
}

TEST_F(RecordCursorTest, RowidOrderRefusesSeekAndMissingIndexesFail) {
    DatabaseTest::MakeTable("T");
    for (int id : {30, 10, 20}) Insert("INSERT INTO \"T\" VALUES (?, 'x')", {FieldValue::Integer(id)});
    RecordCursor cursor;
    // The table name is found without regard to case. No index was set, so the cursor runs in
    // rowid order, which here is the order of insertion: 30, 10, 20.
    ASSERT_EQ(cursor.Open(connection, "t", adOpenKeyset, adLockOptimistic, adCmdTableDirect), S_OK);
    EXPECT_EQ(cursor.GetIndex(), "");
    EXPECT_EQ(Walk(cursor), (std::vector<long>{30, 10, 20}));
    Keys key({Long(10)}, 1);
    // A seek compares keys with index columns, and rowid order has none.
    EXPECT_EQ(cursor.Seek(key.values, adSeekFirstEQ), adErrFeatureNotAvailable);
    // On an open cursor the new index takes effect at once. The walk above ended at EOF, so
    // MoveFirst is needed to read the new order from its start.
    ASSERT_EQ(cursor.PutIndex("PrimaryKey"), S_OK);
    ASSERT_EQ(cursor.MoveFirst(), S_OK);
    EXPECT_EQ(Walk(cursor), (std::vector<long>{10, 20, 30}));
    // On an open cursor an unknown index is refused at once, and the index in use stays.
    EXPECT_EQ(cursor.PutIndex("x$Name$"), adErrItemNotFound);
    EXPECT_EQ(cursor.GetIndex(), "PrimaryKey");

    RecordCursor other;
    EXPECT_EQ(other.Open(connection, "Missing", adOpenKeyset, adLockOptimistic, adCmdTableDirect), adErrItemNotFound);
    // Here the cursor is closed, so the unknown name is accepted and the failure comes from Open,
    // which leaves the cursor closed.
    ASSERT_EQ(other.PutIndex("Nope"), S_OK);
    EXPECT_EQ(other.Open(connection, "T", adOpenKeyset, adLockOptimistic, adCmdTableDirect), adErrItemNotFound);
    EXPECT_FALSE(other.IsOpen());

    RecordCursor empty;
    ASSERT_EQ(connection.Execute("DELETE FROM T"), S_OK);
    ASSERT_EQ(empty.Open(connection, "T", adOpenKeyset, adLockOptimistic, adCmdTableDirect), S_OK);
    // With no records both flags are set, and MoveFirst reports that there is no current record.
    EXPECT_TRUE(empty.IsBOF() && empty.IsEOF());
    EXPECT_EQ(empty.MoveFirst(), adErrNoCurrentRecord);
}

TEST_F(RecordCursorTest, FieldValuesTravelAsVariants) {
    MakeTable("V",
              {{"$ID$", adInteger, 0}, {"Short", adVarWChar, 5}, {"Long", adLongVarWChar, 0}, {"G", adGUID, 0},
               {"Data", adLongVarBinary, 0}},
              {{"PrimaryKey", true, true, {{"$ID$", false}}}});
    Insert("INSERT INTO \"V\" VALUES (1, 'abc', ?, NULL, x'00FF')", {FieldValue::Text("\xE4" "rger")});
    // SQLite keeps each value in its own form whatever the column's declared type, so an integer
    // column can hold a number too wide for VT_I4 or a fraction. The cursor must hand over both
    // without loss.
    Insert("INSERT INTO \"V\" VALUES (5000000000, NULL, NULL, NULL, NULL)", {});
    Insert("INSERT INTO \"V\" VALUES (2.5, NULL, NULL, NULL, NULL)", {});
    RecordCursor cursor;
    ASSERT_EQ(cursor.PutIndex("PrimaryKey"), S_OK);
    ASSERT_EQ(cursor.Open(connection, "V", adOpenKeyset, adLockOptimistic, adCmdTableDirect), S_OK);
    ASSERT_EQ(cursor.GetFieldCount(), 5);
    EXPECT_EQ(cursor.GetFieldType(1), adVarWChar);
    EXPECT_EQ(cursor.GetFieldDefinedSize(1), 5);
    EXPECT_EQ(cursor.GetFieldType(3), adGUID);

    VARIANT v;
    VariantInit(&v);
    // Field names are also matched without regard to case.
    ASSERT_EQ(cursor.GetCollect("$id$", &v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 1);
    ASSERT_EQ(cursor.GetCollect("Long", &v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(platform::com::Cp1252FromBstr(v.bstrVal), "\xE4" "rger");
    ASSERT_EQ(cursor.GetCollect("G", &v), S_OK);
    EXPECT_EQ(v.vt, VT_NULL);
    ASSERT_EQ(cursor.GetCollect("Data", &v), S_OK);
    // Binary data comes as an array of bytes indexed from 0, so two bytes give the upper bound 1.
    ASSERT_EQ(v.vt, VT_ARRAY | VT_UI1);
    LONG low = -1, high = -1;
    EXPECT_EQ(SafeArrayGetLBound(v.parray, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(v.parray, 1, &high), S_OK);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1);
    // The first byte is zero, so the lengths are given explicitly; read as a C string the data
    // would be empty.
    EXPECT_EQ(std::string(static_cast<const char*>(v.parray->pvData), 2), std::string("\0\xFF", 2));
    EXPECT_EQ(Get(cursor, "Data"), FieldValue::Binary(std::string("\0\xFF", 2)));
    EXPECT_EQ(cursor.GetCollect("Nope", &v), adErrItemNotFound);
    ASSERT_EQ(cursor.MoveNext(), S_OK);  // 2.5 sorts before the wide number
    ASSERT_EQ(cursor.GetCollect("$ID$", &v), S_OK);
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(v.dblVal, 2.5);
    ASSERT_EQ(cursor.MoveNext(), S_OK);
    ASSERT_EQ(cursor.GetCollect("$ID$", &v), S_OK);
    // 5000000000 is above 2147483647, the largest VT_I4, so it travels as a double, which holds
    // whole numbers of this size exactly.
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(v.dblVal, 5000000000.0);
    ASSERT_EQ(cursor.MoveNext(), S_OK);
    EXPECT_EQ(cursor.GetCollect("$ID$", &v), adErrNoCurrentRecord);

    // Refused assignments store nothing; good ones are pending until Update.
    ASSERT_EQ(cursor.MoveFirst(), S_OK);
    // "abcdef" has six characters for a field of five. The first GUID text lacks one digit in its
    // last group, the second lacks the braces. The others have a type that the field does not
    // take.
    struct Case {
        const char* field;
        VARIANT value;
        HRESULT expected;
    } cases[] = {
        {"Short", Text("abcdef"), DB_E_ERRORSOCCURRED},
        {"G", Text("{12345678-1234-1234-1234-1234567890A}"), DB_E_ERRORSOCCURRED},
        {"G", Text("12345678-1234-1234-1234-1234567890AB"), DB_E_ERRORSOCCURRED},
        {"G", Long(5), DB_E_ERRORSOCCURRED},
        {"$ID$", Text("x"), DB_E_ERRORSOCCURRED},
        {"Data", Text("x"), DB_E_ERRORSOCCURRED},
    };
    for (Case& c : cases) {
        EXPECT_EQ(cursor.PutCollect(c.field, c.value), c.expected) << c.field;
        VariantClear(&c.value);
    }
    EXPECT_FALSE(cursor.HasPendingEdits());
    // Five characters are just what "Short" allows, and the é counts as one of them. The GUID is
    // given in lower case to show below that it is stored in capitals.
    VARIANT five = Text("abcd\xE9"), guid = Text("{abcdef01-2345-6789-abcd-ef0123456789}");
    ASSERT_EQ(cursor.PutCollect("Short", five), S_OK);
    ASSERT_EQ(cursor.PutCollect("G", guid), S_OK);
    VariantClear(&five);
    VariantClear(&guid);
    long status = 0;
    ASSERT_EQ(cursor.GetStatus(status), S_OK);
    EXPECT_EQ(status, adRecModified);
    // The query reads the table itself, past the cursor, and still finds the old text because the
    // edit is only pending.
    EXPECT_EQ(Scalar(connection, "SELECT \"Short\" FROM \"V\" WHERE \"$ID$\" = 1"), FieldValue::Text("abc"));
    ASSERT_EQ(cursor.Update(), S_OK);
    EXPECT_EQ(Scalar(connection, "SELECT \"Short\" FROM \"V\" WHERE \"$ID$\" = 1"), FieldValue::Text("abcd\xE9"));
    EXPECT_EQ(Scalar(connection, "SELECT \"G\" FROM \"V\" WHERE \"$ID$\" = 1"),
              FieldValue::Text("{ABCDEF01-2345-6789-ABCD-EF0123456789}"));
    ASSERT_EQ(cursor.GetStatus(status), S_OK);
    EXPECT_EQ(status, adRecUnmodified);
    VariantClear(&v);
}

TEST_F(RecordCursorTest, AddNewUpdateCancelAndDelete) {
    ASSERT_NO_FATAL_FAILURE(MakeThreeRecords());
    RecordCursor cursor;
    ASSERT_NO_FATAL_FAILURE(OpenByPrimaryKey(cursor));
    // The cursor stands on record 2, neither first nor last, so a cancel that went to either end
    // would be noticed.
    ASSERT_EQ(cursor.MoveNext(), S_OK);

    // A cancelled new record leaves the position where it was.
    ASSERT_EQ(cursor.AddNew(), S_OK);
    VARIANT id = Long(9);
    ASSERT_EQ(cursor.PutCollect("$ID$", id), S_OK);
    long status = 0;
    ASSERT_EQ(cursor.GetStatus(status), S_OK);
    EXPECT_EQ(status, adRecNew);
    // A field not yet assigned reads as NULL in a new record, not as the value of record 2.
    EXPECT_TRUE(Get(cursor, "Name").IsNull());
    ASSERT_EQ(cursor.CancelUpdate(), S_OK);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 2);
    EXPECT_EQ(Scalar(connection, "SELECT count(*) FROM \"T\""), FieldValue::Integer(3));

    // A stored one becomes current, at its place in the order.
    ASSERT_EQ(cursor.AddNew(), S_OK);
    ASSERT_EQ(cursor.PutCollect("$ID$", id), S_OK);
    ASSERT_EQ(cursor.Update(), S_OK);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 9);
    // 9 is the highest key, so the next move reaches EOF; a record placed anywhere else would have
    // a successor.
    EXPECT_EQ(cursor.MoveNext(), S_OK);
    EXPECT_TRUE(cursor.IsEOF());

    // A refused change (the unique index) stays pending.
    ASSERT_EQ(cursor.MoveFirst(), S_OK);
    VARIANT two = Long(2);
    ASSERT_EQ(cursor.PutCollect("$ID$", two), S_OK);
    // Record 1 cannot take the key 2, which is in use. The edit is kept, so the caller may correct
    // it and store again, or drop it with CancelUpdate or a move.
    EXPECT_EQ(cursor.Update(), E_FAIL);
    EXPECT_TRUE(cursor.HasPendingEdits());
    ASSERT_EQ(cursor.MoveNext(), S_OK);  // moving drops the edits
    EXPECT_FALSE(cursor.HasPendingEdits());
    EXPECT_EQ(LongOf(cursor, "$ID$"), 2);

    // A deleted record stays the position; the walk goes on after it.
    ASSERT_EQ(cursor.Delete(), S_OK);
    HRESULT hr = S_OK;
    Get(cursor, "Name", &hr);
    EXPECT_EQ(hr, DB_E_DELETEDROW);
    ASSERT_EQ(cursor.GetStatus(status), S_OK);
    EXPECT_EQ(status, adRecDeleted);
    // Deleting again is refused, so one call cannot take the following record by mistake.
    EXPECT_EQ(cursor.Delete(), DB_E_DELETEDROW);
    ASSERT_EQ(cursor.MoveNext(), S_OK);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 3);
    VariantClear(&id);
    VariantClear(&two);
}

// After a store the current record holds what the file holds (the column's
// own form of the value), also when the table gained a column meanwhile.
TEST_F(RecordCursorTest, AStoredRecordReadsAsTheFileHoldsIt) {
    ASSERT_NO_FATAL_FAILURE(MakeThreeRecords());
    RecordCursor cursor;
    ASSERT_NO_FATAL_FAILURE(OpenByPrimaryKey(cursor));
    // A number is assigned to a text field, so the value given and the value stored differ in
    // form; after Update the cursor must show the text "42".
    VARIANT number = Long(42);
    ASSERT_EQ(cursor.PutCollect("Name", number), S_OK);
    ASSERT_EQ(cursor.Update(), S_OK);
    EXPECT_EQ(Get(cursor, "Name"), FieldValue::Text("42"));

    // The table changes while the cursor is open, so the field list from Open is one column short
    // by the time of the next store.
    ASSERT_NO_FATAL_FAILURE(Insert("ALTER TABLE \"T\" ADD COLUMN \"Extra\" INTEGER DEFAULT 5", {}));
    ASSERT_EQ(cursor.AddNew(), S_OK);
    VARIANT id = Long(4);
    ASSERT_EQ(cursor.PutCollect("$ID$", id), S_OK);
    ASSERT_EQ(cursor.Update(), S_OK) << TakeErrorDescription();
    EXPECT_EQ(LongOf(cursor, "$ID$"), 4);
    EXPECT_EQ(Get(cursor, "Name"), FieldValue::Null());
    // The cursor never assigned this field; the 5 is the column's default and can only come from
    // reading the stored record back.
    EXPECT_EQ(Get(cursor, "Extra"), FieldValue::Integer(5));
    VariantClear(&number);
    VariantClear(&id);
}

// New records of every field, one after another through the same INSERT:
// each reads as the file holds it, also once the table's columns changed
// under the kept statement (a column retyped under its name, a column
// added with a default).
TEST_F(RecordCursorTest, NewRecordsOfEveryFieldReadAsStored) {
    ASSERT_NO_FATAL_FAILURE(MakeThreeRecords());
    RecordCursor cursor;
    ASSERT_NO_FATAL_FAILURE(OpenByPrimaryKey(cursor));
    // Both fields of the table are assigned each time, so the INSERT keeps the same text from call
    // to call. The checks sit in a lambda, and the callers wrap it so that a failure ends the
    // test.
    const auto add = [&](LONG id, const std::string& name) {
        ASSERT_EQ(cursor.AddNew(), S_OK);
        VARIANT number = Long(id);
        VARIANT text = Text(name);
        ASSERT_EQ(cursor.PutCollect("$ID$", number), S_OK);
        ASSERT_EQ(cursor.PutCollect("Name", text), S_OK);
        // The text is freed before Update runs, so the pending edit must not depend on the
        // caller's BSTR.
        VariantClear(&text);
        ASSERT_EQ(cursor.Update(), S_OK) << TakeErrorDescription();
        EXPECT_EQ(LongOf(cursor, "$ID$"), id);
    };
    // The names cover a byte above 127, quotes, and an empty text, which must come back as text
    // and not as NULL.
    const std::vector<std::string> names = {"first", "Gr\xFCn \x85 \"zwei\"", "", "last"};
    LONG id = 10;
    for (const std::string& name : names) {
        ASSERT_NO_FATAL_FAILURE(add(id, name));
        EXPECT_EQ(Get(cursor, "Name"), FieldValue::Text(name)) << id;
        EXPECT_EQ(Scalar(connection, "SELECT \"Name\" FROM \"T\" WHERE \"$ID$\" = ?", {FieldValue::Integer(id)}),
                  FieldValue::Text(name));
        ++id;
    }

    // Name becomes an INTEGER column: the text "7" is stored as the number.
    ASSERT_NO_FATAL_FAILURE(Insert("ALTER TABLE \"T\" DROP COLUMN \"Name\"", {}));
    ASSERT_NO_FATAL_FAILURE(Insert("ALTER TABLE \"T\" ADD COLUMN \"Name\" INTEGER", {}));
    for (const LONG value : {7, 8}) {
        ASSERT_NO_FATAL_FAILURE(add(id, std::to_string(value)));
        EXPECT_EQ(Get(cursor, "Name"), Scalar(connection, "SELECT \"Name\" FROM \"T\" WHERE \"$ID$\" = ?",
                                                 {FieldValue::Integer(id)}));
        // SQLite turns text that looks like a number into an integer when it is stored in an
        // INTEGER column, so "7" must read back as 7.
        EXPECT_EQ(Get(cursor, "Name"), FieldValue::Integer(value));
        ++id;
    }

    ASSERT_NO_FATAL_FAILURE(Insert("ALTER TABLE \"T\" ADD COLUMN \"Extra\" INTEGER DEFAULT 5", {}));
    ASSERT_NO_FATAL_FAILURE(add(id, "9"));
    EXPECT_EQ(Get(cursor, "Extra"), FieldValue::Integer(5));
    EXPECT_EQ(Get(cursor, "Name"), FieldValue::Integer(9));
}

TEST_F(RecordCursorTest, BookmarksAreRowids) {
    ASSERT_NO_FATAL_FAILURE(MakeThreeRecords());
    RecordCursor cursor;
    ASSERT_NO_FATAL_FAILURE(OpenByPrimaryKey(cursor));
    ASSERT_EQ(cursor.MoveNext(), S_OK);
    VARIANT mark;
    VariantInit(&mark);
    ASSERT_EQ(cursor.GetBookmark(&mark), S_OK);
    // The rowid travels as a double because it may be wider than a VT_I4.
    EXPECT_EQ(mark.vt, VT_R8);
    ASSERT_EQ(cursor.MoveFirst(), S_OK);
    ASSERT_EQ(cursor.PutBookmark(mark), S_OK);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 2);
    ASSERT_EQ(cursor.MoveNext(), S_OK);  // the walk goes on from the bookmark
    EXPECT_EQ(LongOf(cursor, "$ID$"), 3);

    ASSERT_EQ(connection.Execute("DELETE FROM T WHERE \"$ID$\" = 2"), S_OK);
    // The bookmark's record is gone, so the call fails and the cursor stays on record 3 instead of
    // moving near the old place.
    EXPECT_EQ(cursor.PutBookmark(mark), DB_E_DELETEDROW);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 3);
    VARIANT invalid;
    VariantInit(&invalid);
    // A VARIANT of another type holds no rowid. It is told apart from the mark of a deleted record
    // by its own error code.
    invalid.vt = VT_ERROR;
    invalid.scode = static_cast<SCODE>(0x80020004u);
    EXPECT_EQ(cursor.PutBookmark(invalid), DB_E_BADBOOKMARK);
    // The type is right, but a rowid is a whole number, so 1.5 is refused as well.
    mark.dblVal = 1.5;
    EXPECT_EQ(cursor.PutBookmark(mark), DB_E_BADBOOKMARK);
    ASSERT_EQ(cursor.MoveNext(), S_OK);
    EXPECT_EQ(cursor.GetBookmark(&mark), adErrNoCurrentRecord);
}

// Another connection's changes: a record inserted ahead appears, a changed
// field reads new, the current record deleted fails to read and the walk goes
// on, a key changed behind the position moves the record ahead.
TEST_F(RecordCursorTest, SeesChangesOfAnotherConnection) {
    DatabaseTest::MakeTable("T");
    ASSERT_EQ(connection.Execute("BEGIN"), S_OK);
    // Only even ids from 2 to 2000 are used, which leaves room to insert 23 between two
    // neighbours.
    for (int id = 1; id <= 1000; ++id)
        Insert("INSERT INTO \"T\" VALUES (?, ?)", {FieldValue::Integer(id * 2), FieldValue::Text("n" + std::to_string(id * 2))});
    ASSERT_EQ(connection.Execute("COMMIT"), S_OK);
    Connection other;
    ASSERT_EQ(other.Open(path), S_OK);

    RecordCursor cursor;
    ASSERT_NO_FATAL_FAILURE(OpenByPrimaryKey(cursor));
    // Nine moves from id 2 reach the tenth record, id 20.
    for (int i = 1; i < 10; ++i) ASSERT_EQ(cursor.MoveNext(), S_OK);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 20);
    const uint64_t generation = WriteGeneration();
    ASSERT_EQ(other.Execute("UPDATE T SET Name = 'new' WHERE \"$ID$\" = 1000"), S_OK);
    // The counter must rise although the write went through the other connection, not the cursor's
    // own.
    EXPECT_GT(WriteGeneration(), generation);
    ASSERT_EQ(other.Execute("INSERT INTO T VALUES (23, 'ahead')"), S_OK);
    // Record 4 lies behind the position and has been passed already; its new key puts it last, so
    // the walk must meet it again.
    ASSERT_EQ(other.Execute("UPDATE T SET \"$ID$\" = 5000 WHERE \"$ID$\" = 4"), S_OK);
    ASSERT_EQ(other.Execute("DELETE FROM T WHERE \"$ID$\" = 20"), S_OK);

    HRESULT hr = S_OK;
    Get(cursor, "Name", &hr);
    EXPECT_EQ(hr, DB_E_DELETEDROW);
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(cursor.GetCollect("Name", &v), DB_E_DELETEDROW);
    ASSERT_EQ(cursor.MoveNext(), S_OK);
    // The deleted record 20 still serves as the position, so the move goes to 22, and then to the
    // new 23.
    EXPECT_EQ(LongOf(cursor, "$ID$"), 22);
    ASSERT_EQ(cursor.MoveNext(), S_OK);
    EXPECT_EQ(Get(cursor, "Name").bytes, "ahead");
    std::vector<long> rest = Walk(cursor);
    // Ids 2 to 22 are the 11 even ones no longer ahead, which leaves 989 from 24 to 2000. The walk
    // starts on 23, which adds one, and the moved record 5000 adds another: 991.
    ASSERT_EQ(rest.size(), 1000u - 11u + 1u + 1u);
    EXPECT_EQ(rest.back(), 5000);
    ASSERT_EQ(cursor.PutIndex("PrimaryKey"), S_OK);
    Keys key({Long(1000)}, 1);
    ASSERT_EQ(cursor.Seek(key.values, adSeekFirstEQ), S_OK);
    EXPECT_EQ(Get(cursor, "Name").bytes, "new");
}

TEST_F(RecordCursorTest, SqlRecordsetIsAReadOnlySnapshot) {
    ASSERT_NO_FATAL_FAILURE(MakeThreeRecords());
    RecordCursor cursor;
    ASSERT_EQ(cursor.Open(connection, "SELECT [$ID$], Name AS N FROM T WHERE [$ID$] > 1 ORDER BY 1", adOpenKeyset,
                          adLockOptimistic, adCmdText),
              S_OK);
    EXPECT_FALSE(cursor.IsTableDirect());
    EXPECT_EQ(cursor.GetFieldType(0), adInteger);
    EXPECT_EQ(cursor.GetFieldName(1), "N");
    // The table is emptied under the open cursor, yet records 2 and 3 can still be read from the
    // snapshot.
    ASSERT_EQ(connection.Execute("DELETE FROM T"), S_OK);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 2);
    ASSERT_EQ(cursor.MoveNext(), S_OK);
    VARIANT mark;
    VariantInit(&mark);
    ASSERT_EQ(cursor.GetBookmark(&mark), S_OK);
    // The current record has id 3 but the bookmark is 2: in a snapshot it is the row's number
    // counted from 1, not a rowid.
    EXPECT_EQ(mark.dblVal, 2.0);
    ASSERT_EQ(cursor.MoveFirst(), S_OK);
    ASSERT_EQ(cursor.PutBookmark(mark), S_OK);
    EXPECT_EQ(LongOf(cursor, "$ID$"), 3);
    long position = 0;
    ASSERT_EQ(cursor.GetAbsolutePosition(position), S_OK);
    EXPECT_EQ(position, 2);

    VARIANT value = Long(1);
    Keys key({Long(1)}, 1);
    // A snapshot has no table behind it to write to and no index to seek on, so every such call is
    // refused with the same code.
    EXPECT_EQ(cursor.AddNew(), adErrFeatureNotAvailable);
    EXPECT_EQ(cursor.PutCollect("N", value), adErrFeatureNotAvailable);
    EXPECT_EQ(cursor.Update(), adErrFeatureNotAvailable);
    EXPECT_EQ(cursor.Delete(), adErrFeatureNotAvailable);
    EXPECT_EQ(cursor.Seek(key.values, adSeekFirstEQ), adErrFeatureNotAvailable);
    EXPECT_EQ(cursor.PutIndex("PrimaryKey"), adErrFeatureNotAvailable);

    // Reopen keeps the kind and takes a new snapshot.
    ASSERT_EQ(cursor.Reopen(adLockPessimistic, "PrimaryKey"), S_OK);
    EXPECT_FALSE(cursor.IsTableDirect());
    EXPECT_EQ(cursor.GetLockType(), adLockPessimistic);
    EXPECT_TRUE(cursor.IsEOF() && cursor.IsBOF());

    RecordCursor bad;
    // Two statements in one text are refused. In the next case $ID$ has no brackets, so SQLite
    // takes it for a parameter and not for the column.
    EXPECT_EQ(bad.Open(connection, "SELECT 1; SELECT 2", adOpenKeyset, adLockOptimistic, adCmdText),
              DB_E_ERRORSINCOMMAND);
    EXPECT_EQ(bad.Open(connection, "SELECT $ID$ FROM T", adOpenKeyset, adLockOptimistic, adCmdText),
              DB_E_ERRORSINCOMMAND);
    EXPECT_FALSE(bad.IsOpen());
    VariantClear(&value);
}

// Every statement a cursor keeps is an index search from its position: no
// scan and no sort, on Rera's and ShFolders' indexes.
TEST_F(RecordCursorTest, EveryStatementSearchesTheIndex) {
    MakeTable("Rera", {{"$ID$", adInteger, 0}, {"DirID", adInteger, 0}, {"IsSet", adInteger, 0}, {"Name", adVarWChar, 255}},
              {{"PrimaryKey", true, true, {{"$ID$", false}}},
               {"x$DirID$IsSet$Name$", false, false, {{"DirID", false}, {"IsSet", false}, {"Name", false}}}});
    MakeShFolders();
    ASSERT_EQ(connection.Execute("BEGIN"), S_OK);
    // The different divisors spread duplicates and NULLs over the columns: every seventh record
    // lacks the one number, every eleventh lacks the name.
    for (int id = 1; id <= 200; ++id) {
        const FieldValue maybeNull = id % 7 == 0 ? FieldValue::Null() : FieldValue::Integer(id % 5);
        const FieldValue name = id % 11 == 0 ? FieldValue::Null() : FieldValue::Text("n" + std::to_string(id % 13));
        Insert("INSERT INTO \"Rera\" VALUES (?, ?, ?, ?)", {FieldValue::Integer(id), maybeNull, FieldValue::Integer(id % 2), name});
        Insert("INSERT INTO \"ShFolders\" VALUES (?, ?, ?, ?)", {FieldValue::Integer(id), FieldValue::Integer(id % 3), name, maybeNull});
    }
    ASSERT_EQ(connection.Execute("COMMIT"), S_OK);

    struct Target {
        const char* table;
        const char* index;
        // The number of columns in the index; 0 marks rowid order, for which the seeks below are
        // left out.
        int width;
    };
    for (const Target& target : {Target{"Rera", "x$DirID$IsSet$Name$", 3}, Target{"ShFolders", "x$FtpID$DirName$-SubDirNr$", 3},
                                 Target{"Rera", "PrimaryKey", 1}, Target{"Rera", "", 0}}) {
        SCOPED_TRACE(target.index);
        RecordCursor cursor;
        ASSERT_EQ(cursor.PutIndex(target.index), S_OK);
        ASSERT_EQ(cursor.Open(connection, target.table, adOpenKeyset, adLockOptimistic, adCmdTableDirect), S_OK);
        long position = 0;
        for (int step = 0; !cursor.IsEOF(); ++step) {
            if (step % 17 == 0) {
                // The position is asked for now and then so that the statements that count it are
                // among those checked below. At step 17 it must be 18.
                ASSERT_EQ(cursor.GetAbsolutePosition(position), S_OK);
                EXPECT_EQ(position, step + 1);
            }
            if (step % 23 == 0) {
                // The update matches no row, so order and count stay as they are while a write
                // statement runs between two moves.
                ASSERT_EQ(connection.Execute("UPDATE Rera SET IsSet = IsSet WHERE 0"), S_OK);
            }
            cursor.MoveNext();
        }
        if (target.width > 0) {
            for (int n = 1; n <= target.width; ++n) {
                for (const SeekEnum option : {adSeekFirstEQ, adSeekAfterEQ}) {
                    for (const bool withNull : {false, true}) {
                        // An empty VARIANT is VT_EMPTY, so only the first n keys are given. Which
                        // record is found does not matter; each mix of key count, NULL and option
                        // may need a statement of its own.
                        Keys keys({withNull ? Null() : Long(1), n > 1 ? Long(1) : VARIANT{}, n > 2 ? Text("n3") : VARIANT{}},
                                  static_cast<std::size_t>(target.width));
                        // Keys only pads, and the list above has three entries, so for
                        // "PrimaryKey" it must be cut to one. The entries dropped are VT_EMPTY and
                        // own nothing.
                        keys.values.resize(static_cast<std::size_t>(target.width));
                        ASSERT_EQ(cursor.Seek(keys.values, option), S_OK);
                        if (!cursor.IsEOF()) cursor.GetAbsolutePosition(position);
                    }
                }
            }
        }
        const std::vector<std::string> texts = cursor.GetStatementTexts();
        EXPECT_GE(texts.size(), 3u);
        for (const std::string& text : texts) {
            // Each question mark needs a value bound, and NULLs will do: EXPLAIN QUERY PLAN
            // describes the statement without running it.
            const std::size_t parameters = static_cast<std::size_t>(std::count(text.begin(), text.end(), '?'));
            Recordset plan;
            ASSERT_EQ(connection.OpenRecordset("EXPLAIN QUERY PLAN " + text, std::vector<FieldValue>(parameters), plan), S_OK)
                << text;
            std::string details;
            for (; !plan.IsEOF(); plan.MoveNext()) {
                FieldValue detail;
                plan.GetCollect("detail", detail);
                details += detail.bytes + "; ";
            }
            // In SQLite's plans SEARCH means reading only a part of a table or index found by key,
            // SCAN means reading it through, and TEMP B-TREE means sorting apart from any index.
            // Either of the last two would make a move slower as the table grows.
            EXPECT_NE(details.find("SEARCH"), std::string::npos) << text << " => " << details;
            EXPECT_EQ(details.find("SCAN"), std::string::npos) << text << " => " << details;
            EXPECT_EQ(details.find("TEMP B-TREE"), std::string::npos) << text << " => " << details;
        }
    }
}

}  // namespace
}  // namespace adotest
