// The GUIDs a new record gets come from the system's random source, not
// from state in the server's memory: a process and a copy of it (fork)
// make different GUIDs from the same moment on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Platform/ado/AdoCatalog.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"

namespace {

namespace ado = platform::ado;
using ordavesttest::Text;

// A new database at `path` with a table G (Key GUID) and the GUID of one
// new record in it; empty when a step fails.
std::string NewRecordGuid(const std::string& path) {
    std::string guid;
    IADOEngine* engine = nullptr;
    if (CADOEngine::CreateInstance(&engine) != S_OK) return guid;
    IADODatabase* database = nullptr;
    IADOTable* table = nullptr;
    IADOQuery* query = nullptr;
    if (engine->CreateDatabase(Text(path), &database) == S_OK && database->AddTable(Text("G"), &table) == S_OK) {
        ado::Catalog catalog;
        ado::Tables tables;
        ado::Table item;
        catalog.PutActiveConnection(static_cast<CADODatabase*>(database)->Connection());
        if (catalog.GetTables(tables) == S_OK && tables.GetItem("G", item) == S_OK &&
            item.GetColumns().Append("Key", ado::adGUID, 0) == S_OK &&
            table->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query) == S_OK &&
            query->NewRecord() == S_OK) {
            BSTR key = nullptr;
            if (query->GetGUIDData(Text("Key"), &key) == S_OK) guid = platform::com::Cp1252FromBstr(key);
            SysFreeString(key);
        }
    }
    if (query != nullptr) query->Release();
    if (table != nullptr) table->Release();
    if (database != nullptr) database->Release();
    engine->Release();
    return guid;
}

TEST(NewRecordGuid, AProcessAndItsCopyMakeDifferentGuids) {
    ordavesttest::ServerTestEnvironment environment;
    // One record before the copy, so that whatever makes GUIDs is set up.
    ASSERT_EQ(NewRecordGuid(environment.folder() / "First.db").size(), 38u);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The copy works on a database of its own and reports its GUID.
        close(pipeEnds[0]);
        const std::string guid = NewRecordGuid(environment.folder() / "Child.db");
        const bool written = write(pipeEnds[1], guid.data(), guid.size()) == static_cast<ssize_t>(guid.size());
        _exit(written && guid.size() == 38 ? 0 : 1);
    }
    close(pipeEnds[1]);
    const std::string mine = NewRecordGuid(environment.folder() / "Parent.db");
    char theirs[64] = {};
    ssize_t got = 0;
    for (ssize_t n; (n = read(pipeEnds[0], theirs + got, sizeof theirs - 1 - static_cast<size_t>(got))) > 0;) got += n;
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(mine.size(), 38u);
    EXPECT_NE(mine, std::string(theirs, static_cast<size_t>(got)));
}

}  // namespace
