// The database layer's text order against SQLite's built-in NOCASE: an
// ordered walk (ORDER BY without an index, so the sort compares with the
// column's collation) of 100,000 German names, read whole through the
// layer's recordset, and the same sort with only its last row read.  Both tables live in one in-memory database of the
// layer, so the two runs differ only in the collation.
//
// NOCASE folds ASCII letters only, where the layer's order (ICU, en-US,
// accents counting, case not) sorts umlauts among their letters: another
// algorithm, so the walk is also paired with the closest equivalent work,
// SQLite alone with an ICU collator of the same settings registered as its
// collation, every row stepped and its text converted to Windows-1252 as
// the recordset gives it.
//
// Before timing, each benchmark walks both of its pair once and stops with
// an error unless they read the same: with the ICU peer the same names in
// the same order; with NOCASE (which orders otherwise) the same number of
// rows and the same sums over every name's bytes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unicode/ucol.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Platform/ado/AdoConnection.h"
#include "Platform/text/Cp1252.h"
#include "bench/support/WorkMismatch.h"

namespace {

using platform::ado::Connection;
using platform::ado::FieldValue;
using platform::ado::Recordset;

constexpr int kNames = 100000;

// Surnames and first names in Windows-1252 (umlauts and ß among them),
// combined at random with a fixed seed: "Surname, First".
std::vector<std::string> GermanNames() {
    const char* surnames[] = {
        "M\xFCller",  "Schmidt",   "Schneider", "Fischer",  "Weber",    "Meyer",      "Wagner",    "Becker",
        "Schulz",     "Hoffmann",  "Sch\xE4" "fer", "Koch", "Bauer",   "Richter",    "Klein",     "Wolf",
        "Schr\xF6" "der", "Neumann", "Schwarz", "Zimmermann", "Braun", "Kr\xFCger",  "Hofmann",   "Hartmann",
        "Lange",      "Schmitt",   "Werner",    "Schmitz",  "Krause",   "Meier",      "Lehmann",   "Schmid",
        "Schulze",    "Maier",     "K\xF6hler", "Herrmann", "K\xF6nig", "Walter",     "Mayer",     "Huber",
        "Kaiser",     "Fuchs",     "Peters",    "Lang",     "Scholz",   "M\xF6ller",  "Wei\xDF",   "Jung",
        "Hahn",       "Schubert",  "Vogel",     "Friedrich", "Keller",  "G\xFCnther", "Frank",     "Berger",
        "Winkler",    "Roth",      "Beck",      "Lorenz",   "Baumann",  "Franke",     "Albrecht",  "Schuster",
        "Simon",      "Ludwig",    "B\xF6hm",   "Winter",   "Kraus",    "Martin",     "Schumacher", "Kr\xE4mer",
        "Vogt",       "Stein",     "J\xE4ger",  "Otto",     "Sommer",   "Gro\xDF",    "Seidel",    "Heinrich",
        "Brandt",     "Haas",      "Schreiber", "Graf",     "Schulte",  "Dietrich",   "Ziegler",   "Kuhn",
        "K\xFChn",    "Pohl",      "Engel",     "Horn",     "Busch",    "Bergmann",   "Thomas",    "Voigt",
        "Sauer",      "Arnold",    "Wolff",     "Pfeiffer", "\xD6zdemir", "\xC4" "bischer", "\xDC" "bel", "Stra\xDF" "er"};
    const char* firstNames[] = {
        "J\xFCrgen", "Hans",  "Klaus",    "Dieter",   "Stefan",  "Andreas", "Michael", "Thomas",  "Peter",
        "Wolfgang",  "Uwe",   "Bj\xF6rn", "J\xF6rg",  "Ralf",    "Frank",   "Sabine",  "Ursula",  "Petra",
        "Monika",    "Renate", "Karin",   "Brigitte", "Andrea",  "Claudia", "Susanne", "J\xFCtta", "Gisela",
        "Birgit",    "K\xE4the", "Gr\xE9ta", "Anna",  "Lena",    "Lea",     "Hannah",  "Emma",    "\xC4nne",
        "Ren\xE9",   "Andr\xE9", "Sven",   "Lars"};
    std::mt19937 random(1033);
    std::uniform_int_distribution<std::size_t> surname(0, std::size(surnames) - 1);
    std::uniform_int_distribution<std::size_t> firstName(0, std::size(firstNames) - 1);
    std::uniform_int_distribution<int> initial(0, 25);
    std::vector<std::string> names;
    names.reserve(kNames);
    for (int i = 0; i < kNames; ++i)
        names.push_back(std::string(surnames[surname(random)]) + ", " + firstNames[firstName(random)] + " " +
                        static_cast<char>('A' + initial(random)) + ".");
    return names;
}

// One in-memory database with the names in two tables: "Ours" orders by
// the layer's collation, "Peer" by NOCASE.
Connection& Database() {
    static Connection* connection = [] {
        auto* made = new Connection;
        if (made->OpenInMemory() != S_OK) std::abort();
        if (made->Execute("CREATE TABLE Ours (Name TEXT COLLATE ADOTEXT)") != S_OK ||
            made->Execute("CREATE TABLE Peer (Name TEXT COLLATE NOCASE)") != S_OK || made->Execute("BEGIN") != S_OK)
            std::abort();
        for (const std::string& name : GermanNames()) {
            if (made->ExecuteBound("INSERT INTO Ours VALUES (?1)", {FieldValue::Text(name)}) != S_OK ||
                made->ExecuteBound("INSERT INTO Peer VALUES (?1)", {FieldValue::Text(name)}) != S_OK)
                std::abort();
        }
        if (made->Execute("COMMIT") != S_OK) std::abort();
        return made;
    }();
    return *connection;
}

// The rows of a walk of the layer's table, in order.
std::vector<std::string> LayerRows(const char* sql) {
    Recordset rows;
    std::vector<std::string> names;
    if (Database().OpenRecordset(sql, {}, rows) != S_OK) return names;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        FieldValue value;
        rows.GetCollect("Name", value);
        names.push_back(value.bytes);
    }
    return names;
}

// SQLite alone: an in-memory database of its own with the names (UTF-8) in
// a table ordered by an ICU collator of the layer's settings.
class IcuSqlite {
public:
    IcuSqlite() {
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open("en_US", &status);
        if (U_FAILURE(status)) std::abort();
        ucol_setStrength(collator_, UCOL_SECONDARY);
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK ||
            sqlite3_create_collation(db_, "ICU_EN_US", SQLITE_UTF8, collator_, &Compare) != SQLITE_OK ||
            sqlite3_exec(db_, "CREATE TABLE Names (Name TEXT COLLATE ICU_EN_US); BEGIN", nullptr, nullptr, nullptr) !=
                SQLITE_OK)
            std::abort();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO Names VALUES (?1)", -1, &insert, nullptr);
        for (const std::string& name : GermanNames()) {
            const std::string text = platform::Cp1252ToUtf8(name);
            sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    }
    IcuSqlite(const IcuSqlite&) = delete;
    IcuSqlite& operator=(const IcuSqlite&) = delete;

    // The rows of `sql` into `names` (cleared first), each as Windows-1252;
    // false when the statement fails.
    bool Rows(const char* sql, std::vector<std::string>& names) {
        names.clear();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            names.push_back(platform::Utf8ToCp1252(std::string_view(text, sqlite3_column_bytes(statement, 0))));
        }
        sqlite3_finalize(statement);
        return result == SQLITE_DONE;
    }

private:
    static int Compare(void* collator, int lengthA, const void* a, int lengthB, const void* b) {
        UErrorCode status = U_ZERO_ERROR;
        return ucol_strcollUTF8(static_cast<UCollator*>(collator), static_cast<const char*>(a), lengthA,
                                static_cast<const char*>(b), lengthB, &status);
    }

    UCollator* collator_ = nullptr;
    sqlite3* db_ = nullptr;
};

IcuSqlite& IcuDatabase() {
    static IcuSqlite* database = new IcuSqlite;
    return *database;
}

// The number of rows, the sum of every name's bytes and the sum of the
// squares of each name's byte sum: the same for the same names in any order.
std::string Sums(const std::vector<std::string>& names) {
    std::uint64_t bytes = 0, squares = 0;
    for (const std::string& name : names) {
        std::uint64_t sum = 0;
        for (unsigned char c : name) sum += c;
        bytes += sum;
        squares += sum * sum;
    }
    return std::to_string(names.size()) + " rows, byte sum " + std::to_string(bytes) + ", sum of squares " +
           std::to_string(squares);
}

// How a pair's two walks must agree.
enum class Agreement { kSameOrder, kSameSums };

// True when the layer's walk `ours` and the peer's agree; otherwise the
// benchmark stops with the difference.  The peer's `peerSql` runs on the
// layer's NOCASE table or on SQLite with ICU.
bool SameWalk(benchmark::State& state, const char* ours, const char* peerSql, bool peerThroughLayer,
              Agreement agreement) {
    const std::vector<std::string> a = LayerRows(ours);
    std::vector<std::string> b;
    if (peerThroughLayer) {
        b = LayerRows(peerSql);
    } else if (!IcuDatabase().Rows(peerSql, b)) {
        benchsupport::StopOnMismatch(state, std::string("SQLite with ICU failed on ") + peerSql);
        return false;
    }
    if (agreement == Agreement::kSameSums) {
        if (!a.empty() && Sums(a) == Sums(b)) return true;
        benchsupport::StopOnMismatch(state, "the walks read other names: " + Sums(a) + " against " + Sums(b));
        return false;
    }
    if (!a.empty() && a == b) return true;
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    benchsupport::StopOnMismatch(state, "the walks differ at row " + std::to_string(i) + " of " +
                                            std::to_string(a.size()) + " / " + std::to_string(b.size()) + ": \"" +
                                            (i < a.size() ? a[i] : "") + "\" against \"" + (i < b.size() ? b[i] : "") +
                                            "\"");
    return false;
}

constexpr const char* kOursWalk = "SELECT Name FROM Ours ORDER BY Name";
constexpr const char* kNoCaseWalk = "SELECT Name FROM Peer ORDER BY Name";
constexpr const char* kIcuWalk = "SELECT Name FROM Names ORDER BY Name";
constexpr const char* kOursSort = "SELECT Name FROM Ours ORDER BY Name LIMIT 1 OFFSET 99999";
constexpr const char* kNoCaseSort = "SELECT Name FROM Peer ORDER BY Name LIMIT 1 OFFSET 99999";
constexpr const char* kIcuSort = "SELECT Name FROM Names ORDER BY Name LIMIT 1 OFFSET 99999";

void Walk(benchmark::State& state, const char* sql, long expectedRows) {
    Connection& connection = Database();
    for (auto _ : state) {
        Recordset rows;
        if (connection.OpenRecordset(sql, {}, rows) != S_OK || rows.GetRecordCount() != expectedRows) {
            state.SkipWithError("the ordered walk failed");
            break;
        }
        benchmark::DoNotOptimize(rows.GetRecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

// The same through SQLite alone, into rows made before the loop.
void WalkIcu(benchmark::State& state, const char* sql, long expectedRows) {
    IcuSqlite& database = IcuDatabase();
    std::vector<std::string> names;
    names.reserve(kNames);
    for (auto _ : state) {
        if (!database.Rows(sql, names) || static_cast<long>(names.size()) != expectedRows) {
            state.SkipWithError("the ordered walk failed");
            break;
        }
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

// The walk as a client sees it: every name, in order, read whole.  (Ours
// is checked against both peers.)
void BM_OrderedWalk_Ours(benchmark::State& state) {
    if (!SameWalk(state, kOursWalk, kNoCaseWalk, true, Agreement::kSameSums) ||
        !SameWalk(state, kOursWalk, kIcuWalk, false, Agreement::kSameOrder))
        return;
    Walk(state, kOursWalk, kNames);
}
void BM_OrderedWalk_SqliteNoCase(benchmark::State& state) {
    if (!SameWalk(state, kOursWalk, kNoCaseWalk, true, Agreement::kSameSums)) return;
    Walk(state, kNoCaseWalk, kNames);
}
void BM_OrderedWalk_SqliteIcu(benchmark::State& state) {
    if (!SameWalk(state, kOursWalk, kIcuWalk, false, Agreement::kSameOrder)) return;
    WalkIcu(state, kIcuWalk, kNames);
}
// The sort alone: every name is sorted, only the last one is read.  NOCASE
// puts another name last, so that pair checks that both sort the same names.
void BM_OrderedSort_Ours(benchmark::State& state) {
    if (!SameWalk(state, kOursWalk, kNoCaseWalk, true, Agreement::kSameSums) ||
        !SameWalk(state, kOursSort, kIcuSort, false, Agreement::kSameOrder))
        return;
    Walk(state, kOursSort, 1);
}
void BM_OrderedSort_SqliteNoCase(benchmark::State& state) {
    if (!SameWalk(state, kOursWalk, kNoCaseWalk, true, Agreement::kSameSums)) return;
    Walk(state, kNoCaseSort, 1);
}
void BM_OrderedSort_SqliteIcu(benchmark::State& state) {
    if (!SameWalk(state, kOursSort, kIcuSort, false, Agreement::kSameOrder)) return;
    WalkIcu(state, kIcuSort, 1);
}

BENCHMARK(BM_OrderedWalk_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedWalk_SqliteNoCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedWalk_SqliteIcu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedSort_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedSort_SqliteNoCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedSort_SqliteIcu)->Unit(benchmark::kMillisecond);

}  // namespace
