// The repair of damaged databases, one kind of damage each: every record
// that a scan of the file's table leaf pages finds comes back (within 1 %),
// each in its own table with its own values, and the totals the run reports
// are those of the target.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Platform/ado/AdoConnection.h"
#include "tests/Tools/Ordavest/maintenance/RepairFixture.h"

namespace {

using ordavesttest::RepairRow;
using ordavesttest::SourceRows;

std::uint32_t DamageBigEndian(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A database file's bytes, to be damaged page by page.
struct DamagedBytes {
    std::string bytes;
    std::size_t pageSize = 4096;

    explicit DamagedBytes(const std::string& path) : bytes(testsupport::ReadFile(path)) {
        pageSize = DamageBigEndian(bytes, 16, 2);
        if (pageSize == 1) pageSize = 65536;
    }
    std::size_t Pages() const { return bytes.size() / pageSize; }
    unsigned char Type(std::uint32_t page) const { return static_cast<unsigned char>(bytes[(page - 1) * pageSize]); }
    void Garble(std::uint32_t page) { bytes.replace((page - 1) * pageSize, pageSize, std::string(pageSize, '\xFF')); }
    void Save(const std::string& path) const {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // The leaf pages of the table b-tree at `root`, in key order.
    std::vector<std::uint32_t> LeavesBelow(std::uint32_t root) const {
        std::vector<std::uint32_t> leaves;
        std::vector<std::uint32_t> pending{root};
        while (!pending.empty()) {
            const std::uint32_t page = pending.back();
            pending.pop_back();
            const std::size_t at = (page - 1) * pageSize;
            if (Type(page) == 0x0D || Type(page) == 0x0A) {
                leaves.push_back(page);
                continue;
            }
            std::vector<std::uint32_t> children;
            const std::uint32_t cells = DamageBigEndian(bytes, at + 3, 2);
            for (std::uint32_t i = 0; i < cells; ++i)
                children.push_back(DamageBigEndian(bytes, at + DamageBigEndian(bytes, at + 12 + 2 * i, 2), 4));
            children.push_back(DamageBigEndian(bytes, at + 8, 4));
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        return leaves;
    }

    // What a scan of the table leaf pages finds: the cells of every page
    // after the first that reads as one.
    long LeafRecords() const {
        long records = 0;
        for (std::size_t page = 2; page <= Pages(); ++page) {
            const std::size_t at = (page - 1) * pageSize;
            if (Type(static_cast<std::uint32_t>(page)) != 0x0D) continue;
            const std::uint32_t cells = DamageBigEndian(bytes, at + 3, 2);
            bool reads = 8 + 2 * cells <= pageSize;
            for (std::uint32_t i = 0; i < cells && reads; ++i) {
                const std::uint32_t cell = DamageBigEndian(bytes, at + 8 + 2 * i, 2);
                reads = cell >= 8 + 2 * cells && cell < pageSize;
            }
            if (reads) records += cells;
        }
        return records;
    }
};

// What the run's text says of one table ("Alpha: 2990 recovered, 10 lost"
// or "..., at least 10 lost (...)"); recovered -1 when it names none.
struct ReportedTable {
    long recovered = -1;
    long lost = -1;
    bool atLeast = false;
};
ReportedTable ReportedFor(const std::string& text, const std::string& table) {
    ReportedTable reported;
    std::size_t at = std::string::npos;
    for (const char* before : {". ", "; "}) {
        at = text.find(before + table + ": ");
        if (at != std::string::npos) break;
    }
    if (at == std::string::npos) return reported;
    const std::string rest = text.substr(at + 2 + table.size() + 2);
    char word[16] = {};
    if (std::sscanf(rest.c_str(), "%ld recovered, %15s", &reported.recovered, word) != 2) return reported;
    reported.atLeast = std::string(word) == "at";
    const std::size_t lost = rest.find(reported.atLeast ? "at least " : "recovered, ");
    std::sscanf(rest.c_str() + lost + (reported.atLeast ? 9 : 11), "%ld lost", &reported.lost);
    return reported;
}

// The root page of a table or index of a sound database.
std::uint32_t RootPageOf(const std::string& path, const std::string& name) {
    platform::ado::Connection connection;
    EXPECT_EQ(connection.Open(path), S_OK);
    platform::ado::Recordset rows;
    EXPECT_EQ(connection.OpenRecordset("SELECT rootpage FROM sqlite_schema WHERE name = ?",
                                       {platform::ado::FieldValue::Text(name)}, rows),
              S_OK);
    platform::ado::FieldValue value;
    rows.GetCollect("rootpage", value);
    connection.Close();
    return static_cast<std::uint32_t>(value.integer);
}

class RepairDamageTest : public ordavesttest::RepairFixture {
protected:
    // A long text for every tenth record: 6,000 bytes, more than a page
    // holds, so that the record goes on in overflow pages.
    static std::string NoteFor(int id) {
        return id % 10 == 0 ? std::string(6000, static_cast<char>('a' + id % 26)) + std::to_string(id) : "short";
    }
    // The records of the target's Pics whose Note is not the one made.
    long WrongNotes() const {
        namespace ado = platform::ado;
        ado::Connection connection;
        EXPECT_EQ(connection.Open(target_), S_OK);
        ado::Recordset rows;
        EXPECT_EQ(connection.OpenRecordset("SELECT \"$ID$\" AS id, Note FROM Pics", {}, rows), S_OK);
        long wrong = 0;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            ado::FieldValue id, note;
            rows.GetCollect("id", id);
            rows.GetCollect("Note", note);
            if (note.bytes != NoteFor(static_cast<int>(id.integer))) ++wrong;
        }
        connection.Close();
        return wrong;
    }

    // A database made as a client makes one: CreateDatabase (whose
    // structure file starts with the built-in tables), AddTable and
    // AddField, then its records.
    void MakeClientDatabase(int records) {
        IADODatabase* database = nullptr;
        ASSERT_EQ(engine_->CreateDatabase(ordavesttest::Text(path_), &database), S_OK);
        IADOTable* table = nullptr;
        ASSERT_EQ(database->AddTable(ordavesttest::Text("Pics"), &table), S_OK);
        ASSERT_EQ(table->AddField(ordavesttest::Text("Name"), 0, 50, 1), S_OK);
        ASSERT_EQ(table->AddField(ordavesttest::Text("Count"), 1, 0, 0), S_OK);
        ASSERT_EQ(table->AddField(ordavesttest::Text("Key"), 5, 0, 0), S_OK);
        ASSERT_EQ(table->AddField(ordavesttest::Text("Note"), 0, 0, 0), S_OK);
        table->Release();
        database->Release();
        namespace ado = platform::ado;
        ado::Connection connection;
        ASSERT_EQ(connection.Open(path_), S_OK);
        ASSERT_EQ(connection.Execute("BEGIN"), S_OK);
        for (const RepairRow& row : SourceRows(1, records)) {
            ASSERT_EQ(connection.ExecuteBound("INSERT INTO Pics (\"$ID$\", Name, Count, Key, Note) VALUES (?, ?, ?, ?, ?)",
                                              {ado::FieldValue::Integer(row.id), ado::FieldValue::Text(row.name),
                                               ado::FieldValue::Integer(row.count), ado::FieldValue::Text(row.key),
                                               ado::FieldValue::Text(NoteFor(row.id))}),
                      S_OK);
        }
        ASSERT_EQ(connection.Execute("COMMIT"), S_OK);
        connection.Close();
    }

    // Garbles `count` leaves of a table, spread over its middle.
    static void GarbleLeaves(DamagedBytes& file, std::uint32_t root, int count) {
        const std::vector<std::uint32_t> leaves = file.LeavesBelow(root);
        ASSERT_GT(leaves.size(), static_cast<std::size_t>(2 * count + 2));
        for (int i = 0; i < count; ++i) file.Garble(leaves[leaves.size() / 4 + i * leaves.size() / (2 * count)]);
    }
};

TEST_F(RepairDamageTest, EveryReadableRecordComesBackWithHonestTotals) {
    struct Case {
        const char* kind;
        std::function<void(DamagedBytes&)> damage;
        // The tables and the source rows of each (by the fixture's number).
        std::vector<std::pair<std::string, int>> tables;
        bool clientDatabase = false;
        // The rows of unreadable leaves are counted as lost exactly.
        bool exactLoss = false;
    };
    const std::vector<std::pair<std::string, int>> three = {{"Alpha", 3000}, {"Beta", 0}, {"Gamma", 600}};
    const Case cases[] = {
        {"5 garbage leaf pages",
         [this](DamagedBytes& file) {
             GarbleLeaves(file, RootPageOf(path_, "Alpha"), 5);
         },
         three, false, true},
        {"first structure table missing",
         [this](DamagedBytes&) {
             FILE* file = std::fopen((path_ + ".struct").c_str(), "wb");
             std::fputs("TABLE(Missing) ~TABLE(Missing):FIELD(Name,0,50,1) ", file);
             for (const char* table : {"Alpha", "Beta", "Gamma"})
                 std::fprintf(file, "TABLE(%s) ~TABLE(%s):FIELD(Name,0,50,1) ~TABLE(%s):FIELD(Count,1,0,0) "
                              "~TABLE(%s):FIELD(Key,5,0,0) ", table, table, table, table);
             std::fclose(file);
         },
         three},
        {"file cut to 70 %",
         [](DamagedBytes& file) {
             file.bytes.resize(file.bytes.size() * 7 / 10 / file.pageSize * file.pageSize);
         },
         three},
        {"file cut to 60 %",
         [](DamagedBytes& file) {
             file.bytes.resize(file.bytes.size() * 6 / 10 / file.pageSize * file.pageSize);
         },
         three},
        {"5 % of the pages garbled at random",
         [](DamagedBytes& file) {
             std::mt19937 random(98);
             std::uniform_int_distribution<std::uint32_t> page(2, static_cast<std::uint32_t>(file.Pages()));
             for (std::size_t i = 0; i < file.Pages() / 20; ++i) file.Garble(page(random));
         },
         three},
        {"page 1 overwritten", [](DamagedBytes& file) { file.Garble(1); }, three},
        {"corrupt index",
         [this](DamagedBytes& file) {
             for (std::uint32_t leaf : file.LeavesBelow(RootPageOf(path_, "Alpha:PrimaryKey"))) file.Garble(leaf);
         },
         three},
        {"CreateDatabase + AddTable database (long texts in overflow pages), 2 garbage leaves",
         [this](DamagedBytes& file) { GarbleLeaves(file, RootPageOf(path_, "Pics"), 2); },
         {{"Pics", 3000}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const auto& entry : std::filesystem::directory_iterator(environment_.folder().path()))
            if (entry.path().filename().string().rfind("Rera.mdb", 0) == 0) std::filesystem::remove(entry.path());
        if (c.clientDatabase) {
            ASSERT_NO_FATAL_FAILURE(MakeClientDatabase(3000));
        } else {
            ASSERT_NO_FATAL_FAILURE(MakeSource(c.tables));
        }
        DamagedBytes file(path_);
        ASSERT_NO_FATAL_FAILURE(c.damage(file));
        ASSERT_NO_FATAL_FAILURE(file.Save(path_));
        NewLog();

        const HRESULT hr = Repair();

        ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr << "\n" << LastRunLog();
        long recovered = 0, source = 0;
        for (std::size_t t = 0; t < c.tables.size(); ++t) {
            SCOPED_TRACE(c.tables[t].first);
            // Every row the target holds is the source's, in its own table.
            const std::vector<RepairRow> expected = SourceRows(static_cast<int>(t) + 1, c.tables[t].second);
            const std::set<std::string> known = [&] {
                std::set<std::string> rows;
                for (const RepairRow& row : expected) rows.insert(testing::PrintToString(row));
                return rows;
            }();
            for (const RepairRow& row : Target(c.tables[t].first)) EXPECT_EQ(known.count(testing::PrintToString(row)), 1u) << row;
            recovered += static_cast<long>(Target(c.tables[t].first).size());
            source += c.tables[t].second;
        }
        if (c.clientDatabase) {
            EXPECT_EQ(WrongNotes(), 0);
        }
        const long scanned = file.LeafRecords();
        if (scanned > 0) {
            EXPECT_GE(recovered, scanned - scanned / 100) << LastRunLog();
        }
        // The totals the caller sees are the target's.
        long long reportedRecovered = -1, reportedLost = -1;
        ASSERT_TRUE(ReadRepairTotals(path_.c_str(), &reportedRecovered, &reportedLost));
        EXPECT_EQ(reportedRecovered, recovered);
        if (c.exactLoss) {
            EXPECT_EQ(reportedLost, source - recovered);
        }
        BSTR text = nullptr;
        ASSERT_EQ(engine_->GetErrorText(&text), S_OK);
        const std::string result = platform::com::Cp1252FromBstr(text);
        SysFreeString(text);
        // Per table: the loss is the census the test took before the damage
        // less what came back; where the file no longer tells the census,
        // the loss is said to be "at least" a number that is no more.
        for (std::size_t t = 0; t < c.tables.size(); ++t) {
            const std::string& name = c.tables[t].first;
            SCOPED_TRACE(name);
            const ReportedTable reported = ReportedFor(result, name);
            const long back = static_cast<long>(Target(name).size());
            EXPECT_EQ(reported.recovered, back) << result;
            if (reported.atLeast) {
                EXPECT_FALSE(c.exactLoss) << result;
                EXPECT_LE(reported.lost, c.tables[t].second - back) << result;
            } else {
                EXPECT_EQ(reported.lost, c.tables[t].second - back) << result;
            }
        }
        const std::string lost = std::to_string(reportedLost) + " lost";
        EXPECT_NE(result.find(": " + std::to_string(recovered) + " records recovered, "), std::string::npos) << result;
        EXPECT_NE(result.find(lost), std::string::npos) << result;
        EXPECT_EQ(Point().table, 0);
    }
}

// The figures of five tables of a few thousand records each, cut to 70 %
// and 60 % and with 5 % of their pages garbled: per table the records
// written, what came back and the loss reported, which must be the
// difference, or no more than it where it is said to be "at least".  Slow
// under the sanitizers: run by hand with --gtest_also_run_disabled_tests.
TEST_F(RepairDamageTest, DISABLED_CensusOfRealisticDatabases) {
    const std::vector<std::pair<std::string, int>> tables = {
        {"Galleries", 2000}, {"Images", 6000}, {"Tags", 4000}, {"Projects", 3000}, {"Vars", 5000}};
    const char* kinds[] = {"cut to 70 %", "cut to 60 %", "5 % of the pages garbled"};
    std::printf("| damage | table | records written | recovered | reported lost | written - recovered |\n"
                "|---|---|---|---|---|---|\n");
    for (int kind = 0; kind < 3; ++kind) {
        for (const auto& entry : std::filesystem::directory_iterator(environment_.folder().path()))
            if (entry.path().filename().string().rfind("Rera.mdb", 0) == 0) std::filesystem::remove(entry.path());
        ASSERT_NO_FATAL_FAILURE(MakeSource(tables));
        DamagedBytes file(path_);
        const std::size_t pages = file.Pages();
        if (kind < 2) file.bytes.resize(pages * (kind == 0 ? 7 : 6) / 10 * file.pageSize);
        if (kind == 2) {
            std::mt19937 random(5);
            std::uniform_int_distribution<std::uint32_t> page(2, static_cast<std::uint32_t>(pages));
            for (std::size_t i = 0; i < pages / 20; ++i) file.Garble(page(random));
        }
        ASSERT_NO_FATAL_FAILURE(file.Save(path_));
        NewLog();
        ASSERT_TRUE(SUCCEEDED(Repair())) << LastRunLog();
        BSTR text = nullptr;
        ASSERT_EQ(engine_->GetErrorText(&text), S_OK);
        const std::string result = platform::com::Cp1252FromBstr(text);
        SysFreeString(text);
        for (const auto& [name, written] : tables) {
            const ReportedTable reported = ReportedFor(result, name);
            const long back = static_cast<long>(Target(name).size());
            std::printf("| %s | %s | %d | %ld | %s%ld | %ld |\n", kinds[kind], name.c_str(), written, back,
                        reported.atLeast ? "at least " : "", reported.lost, written - back);
            EXPECT_EQ(reported.recovered, back) << result;
            if (reported.atLeast) {
                EXPECT_LE(reported.lost, written - back) << result;
            } else {
                EXPECT_EQ(reported.lost, written - back) << result;
            }
        }
    }
}

}  // namespace
