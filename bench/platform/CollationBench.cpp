// The database layer's text order against SQLite's built-in NOCASE: an
// ordered walk (ORDER BY without an index, so the sort compares with the
// column's collation) of 100,000 German names, read whole through the
// layer's recordset, and the same sort with only its last row read.  Both tables live in one in-memory database of the
// layer, so the two runs differ only in the collation.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Platform/ado/AdoConnection.h"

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

// The walk as a client sees it: every name, in order, read whole.
void BM_OrderedWalk_Ours(benchmark::State& state) { Walk(state, "SELECT Name FROM Ours ORDER BY Name", kNames); }
void BM_OrderedWalk_SqliteNoCase(benchmark::State& state) {
    Walk(state, "SELECT Name FROM Peer ORDER BY Name", kNames);
}
// The sort alone: every name is sorted, only the last one is read.
void BM_OrderedSort_Ours(benchmark::State& state) {
    Walk(state, "SELECT Name FROM Ours ORDER BY Name LIMIT 1 OFFSET 99999", 1);
}
void BM_OrderedSort_SqliteNoCase(benchmark::State& state) {
    Walk(state, "SELECT Name FROM Peer ORDER BY Name LIMIT 1 OFFSET 99999", 1);
}

BENCHMARK(BM_OrderedWalk_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedWalk_SqliteNoCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedSort_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedSort_SqliteNoCase)->Unit(benchmark::kMillisecond);

}  // namespace
