// Fuzz entry for the page reader of damaged database files: the input is a
// database file, looked at for damage and rebuilt from its pages into a new
// file (with the description of one table "t" (a INTEGER, b TEXT) for a
// file whose schema does not read).  A rebuilt file must be a sound
// database whose tables hold the records the rebuild reports.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/ado/AdoCompaction.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoSalvage.h"
#include "Platform/com/ErrorInfo.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

namespace ado = platform::ado;

[[noreturn]] void DatabasePagesFuzzFails(const std::string& what) {
    std::fprintf(stderr, "database_pages: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
    const std::string path = process.Write("pages.db", data, size);
    const std::string rebuilt = process.Folder() / "rebuilt.db";
    std::remove(rebuilt.c_str());
    std::string finding;
    static_cast<void>(ado::DatabasePagesDamaged(path, finding));
    const std::vector<ado::SalvageHint> hints = {{"t", {{"a", ado::adInteger, 0}, {"b", ado::adLongVarWChar, 0}}}};
    ado::SalvageReport report;
    if (SUCCEEDED(ado::SalvageDatabase(path, rebuilt, hints, report))) {
        if (FAILED(ado::CheckIntegrity(rebuilt))) DatabasePagesFuzzFails("the rebuilt file is not sound");
        ado::Connection connection;
        if (FAILED(connection.Open(rebuilt))) DatabasePagesFuzzFails("the rebuilt file does not open");
        for (const ado::SalvagedTable& table : report.tables) {
            std::string quoted;
            for (const char c : table.name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            ado::Recordset rows;
            ado::FieldValue count;
            if (FAILED(connection.OpenRecordset("SELECT count(*) AS n FROM \"" + quoted + "\"", {}, rows)) ||
                rows.IsEOF() || FAILED(rows.GetCollect("n", count)))
                DatabasePagesFuzzFails("a rebuilt table does not read: " + table.name);
            if (static_cast<std::uint64_t>(count.integer) != table.rows)
                DatabasePagesFuzzFails("a rebuilt table holds other records than reported: " + table.name);
        }
        connection.Close();
    } else if (report.problem.empty()) {
        DatabasePagesFuzzFails("a failed rebuild without a reason");
    }
    SetErrorInfo(0, nullptr);
    std::remove(rebuilt.c_str());
    std::remove(path.c_str());
    return 0;
}
