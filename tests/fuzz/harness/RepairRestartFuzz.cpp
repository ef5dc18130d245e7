// Fuzz entry for the repair's restart file: the input is the text of the
// restart file ("<db>.status") of a small fixed damaged database (made once
// per process: tables Alpha of 300 records with one leaf page overwritten,
// Beta empty, Gamma of 40), read and used by a whole repair run with a
// complete target ("<db>.new", from a run without a restart file) present.
// Whatever the text, the run must succeed, leave no repair pending, and
// leave every table of the target with the records the first run recovered.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/Bstr.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/ui/Messages.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

namespace ado = platform::ado;

[[noreturn]] void RepairRestartFuzzFails(const std::string& what) {
    std::fprintf(stderr, "repair_restart: %s\n", what.c_str());
    std::abort();
}

const char* const kRepairRestartTables[] = {"Alpha", "Beta", "Gamma"};

// The records of each table of the database at `path`, -1 for one it lacks.
std::vector<long> RepairRestartCensus(const std::string& path) {
    std::vector<long> counts;
    ado::Connection connection;
    if (FAILED(connection.Open(path))) return counts;
    for (const char* table : kRepairRestartTables) {
        ado::Recordset rows;
        ado::FieldValue value;
        const bool read = SUCCEEDED(connection.OpenRecordset(std::string("SELECT count(*) AS n FROM ") + table, {}, rows)) &&
                          !rows.IsEOF() && SUCCEEDED(rows.GetCollect("n", value));
        counts.push_back(read ? static_cast<long>(value.integer) : -1);
    }
    connection.Close();
    return counts;
}

// The damaged database, a complete target of it and the records that
// target holds, made once.
struct RepairRestartSource {
    RepairRestartSource() {
        const fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
        folder = process.Folder() / "repair";
        std::filesystem::create_directories(folder);
        database = folder + "/Rera.mdb";
        ado::Catalog catalog;
        ado::Connection connection;
        if (FAILED(catalog.Create(database, connection))) std::abort();
        std::string structure;
        const int rows[] = {300, 0, 40};
        for (int t = 0; t < 3; ++t) {
            const std::string name = kRepairRestartTables[t];
            if (FAILED(connection.Execute("CREATE TABLE " + name +
                                          " (\"$ID$\" INTEGER, Name VARCHAR(50) COLLATE ADOTEXT, Count INTEGER)")) ||
                FAILED(connection.Execute("CREATE UNIQUE INDEX \"" + name + ":PrimaryKey\" ON " + name + " (\"$ID$\")")) ||
                FAILED(connection.Execute("BEGIN")))
                std::abort();
            for (int row = 0; row < rows[t]; ++row) {
                if (FAILED(connection.ExecuteBound("INSERT INTO " + name + " (\"$ID$\", Name, Count) VALUES (?, ?, ?)",
                                                   {ado::FieldValue::Integer(10 + 3 * row),
                                                    ado::FieldValue::Text("Name " + std::to_string(row) + " " +
                                                                          std::string(30, 'x')),
                                                    ado::FieldValue::Integer(row)})))
                    std::abort();
            }
            if (FAILED(connection.Execute("COMMIT"))) std::abort();
            structure += "TABLE(" + name + ") ~TABLE(" + name + "):FIELD(Name,0,50,1) ~TABLE(" + name +
                         "):FIELD(Count,1,0,0) ";
        }
        connection.Close();
        WriteAll(database + ".struct", structure);
        // Alpha's leaf in the middle of the file becomes garbage.
        std::string bytes = ReadAll(database);
        const std::size_t pageSize = static_cast<unsigned char>(bytes[16]) << 8 | static_cast<unsigned char>(bytes[17]);
        for (std::size_t page = bytes.size() / pageSize / 2; page < bytes.size() / pageSize; ++page) {
            if (bytes[page * pageSize] != 0x0D) continue;
            bytes.replace(page * pageSize, pageSize, std::string(pageSize, '\xFF'));
            break;
        }
        WriteAll(database, bytes);
        damaged = bytes;
        // The complete target: a run without a restart file.
        Run();
        if (FAILED(result)) RepairRestartFuzzFails("the first run failed");
        target = ReadAll(database + ".new");
        expected = RepairRestartCensus(database + ".new");
        if (expected.size() != 3) RepairRestartFuzzFails("the first run left no target");
    }

    void Run() {
        IADOEngine* engine = nullptr;
        if (FAILED(CADOEngine::CreateInstance(&engine))) std::abort();
        BSTR name = platform::com::BstrFromCp1252(database);
        result = engine->RepairDatabase(name);
        SysFreeString(name);
        engine->Release();
        // Every run asks the server to end.
        MSG message{};
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        SetErrorInfo(0, nullptr);
    }

    // Everything but the database and its structure file goes.
    void Clear() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            const std::string name = entry.path().filename().string();
            if (name != "Rera.mdb" && name != "Rera.mdb.struct") std::filesystem::remove_all(entry.path(), ignored);
        }
    }

    static std::string ReadAll(const std::string& path) {
        std::string bytes;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[65536];
            for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
            std::fclose(file);
        }
        return bytes;
    }
    static void WriteAll(const std::string& path, const std::string& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
        std::fclose(file);
    }

    std::string folder, database, damaged, target;
    std::vector<long> expected;
    HRESULT result = E_FAIL;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static RepairRestartSource source;
    source.Clear();
    RepairRestartSource::WriteAll(source.database + ".new", source.target);
    RepairRestartSource::WriteAll(source.database + ".status",
                                  std::string(reinterpret_cast<const char*>(data), size));
    source.Run();
    if (FAILED(source.result)) RepairRestartFuzzFails("the run failed");
    int table = -1;
    ReadRepairStatus(source.database.c_str(), &table, nullptr, nullptr, nullptr);
    if (table != 0) RepairRestartFuzzFails("a repair is still pending after the run");
    if (RepairRestartCensus(source.database + ".new") != source.expected)
        RepairRestartFuzzFails("the target's tables differ from those of a whole run");
    if (RepairRestartSource::ReadAll(source.database) != source.damaged)
        RepairRestartFuzzFails("the run changed the damaged database");
    return 0;
}
