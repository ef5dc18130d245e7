// Fuzz entry for the compaction's copy check: the input becomes the
// compacted copy of a small fixed database (made once per process: a table
// "t" of 60 records with an index "ib"), and the check compares the two.
// A copy the check accepts must be sound and have the database's tables with
// as many records each: the entry reads them back itself and aborts when
// they differ.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoCompaction.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/ErrorInfo.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

namespace ado = platform::ado;

[[noreturn]] void CompactionCopyFuzzFails(const char* what) {
    std::fprintf(stderr, "compaction_copy: the check accepted a copy %s\n", what);
    std::abort();
}

// Every value of a query's first column, as text.
std::vector<std::string> CompactionCopyFuzzColumn(ado::Connection& connection, const std::string& sql) {
    ado::Recordset rows;
    std::vector<std::string> values;
    if (FAILED(connection.OpenRecordset(sql, {}, rows))) return {"(unreadable)"};
    for (; !rows.IsEOF(); rows.MoveNext()) {
        ado::FieldValue value;
        rows.GetCollect(rows.GetFieldName(0), value);
        values.push_back(value.kind == ado::FieldValue::Kind::Integer ? std::to_string(value.integer) : value.bytes);
    }
    return values;
}

// The tables of a database and the records of each, as one list.
std::vector<std::string> CompactionCopyFuzzCensus(const std::string& path) {
    ado::Connection connection;
    if (FAILED(connection.Open(path))) return {"(no database)"};
    std::vector<std::string> census =
        CompactionCopyFuzzColumn(connection, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
    for (const std::string& table : std::vector<std::string>(census)) {
        std::string quoted;
        for (const char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        const std::vector<std::string> count =
            CompactionCopyFuzzColumn(connection, "SELECT count(*) FROM \"" + quoted + "\"");
        census.push_back(table + "=" + (count.empty() ? "?" : count.front()));
    }
    return census;
}

// The fixed database the copies are compared with.
struct CompactionCopySource {
    CompactionCopySource() {
        path = fuzzsupport::FuzzProcess::Get().Folder() / "source.db";
        ado::Catalog catalog;
        ado::Connection connection;
        if (FAILED(catalog.Create(path, connection)) ||
            FAILED(connection.Execute("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)")) ||
            FAILED(connection.Execute("CREATE INDEX ib ON t (b)")) || FAILED(connection.Execute("BEGIN")))
            std::abort();
        for (int row = 0; row < 60; ++row) {
            const std::string text = "row " + std::to_string(row) + " " + std::string(40, 'x');
            if (FAILED(connection.ExecuteBound("INSERT INTO t (b) VALUES (?1)", {ado::FieldValue::Text(text)})))
                std::abort();
        }
        if (FAILED(connection.Execute("COMMIT"))) std::abort();
        connection.Close();
        census = CompactionCopyFuzzCensus(path);
    }
    std::string path;
    std::vector<std::string> census;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
    static const CompactionCopySource source;
    const std::string copy = process.Folder() / "source.db-comp.mdb";
    for (const char* suffix : {"-journal", "-wal", "-shm"}) std::remove((copy + suffix).c_str());
    process.Write("source.db-comp.mdb", data, size);
    const HRESULT hr = ado::CheckCompactedCopy(copy, source.path);
    SetErrorInfo(0, nullptr);
    if (SUCCEEDED(hr)) {
        if (FAILED(ado::CheckIntegrity(copy))) CompactionCopyFuzzFails("that is damaged");
        if (CompactionCopyFuzzCensus(copy) != source.census)
            CompactionCopyFuzzFails("whose tables or records differ from the database's");
    }
    std::remove(copy.c_str());
    return 0;
}
