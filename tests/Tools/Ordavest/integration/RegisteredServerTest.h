#pragma once
// Tests through the client library against the built server program: the
// program registers itself first, the library starts it on activation, and
// the process's connection is forgotten at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/LocalServer.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "tests/Tools/Ordavest/integration/ServerProgram.h"

namespace ordavesttest {

// Makes the table in the database: the key column "$ID$" (integer, the
// primary key) and then the columns.
inline HRESULT AppendKeyedTable(platform::ado::Tables& tables, const std::string& name,
                                std::initializer_list<platform::ado::Column> columns) {
    platform::ado::Table table;
    table.PutName(name);
    table.GetColumns().Append("$ID$", platform::ado::adInteger, 0);
    for (const platform::ado::Column& column : columns)
        table.GetColumns().Append(column.Name, column.Type, column.DefinedSize);
    platform::ado::Index key;
    key.Name = "PrimaryKey";
    key.PrimaryKey = key.Unique = true;
    key.Columns.push_back({"$ID$", false});
    table.GetIndexes().Append(key);
    return tables.Append(table);
}

class RegisteredServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerProcess registration({"/RegServer"});
        ASSERT_EQ(registration.Wait(), 0);
        ordavest::client::InstallLocalServerActivator();
    }
    void TearDown() override { ordavest::client::ForgetCurrentConnection(); }

    // Creates the database file at the path with one keyed table (see
    // AppendKeyedTable) and runs the statement that fills it.
    static void CreateDatabase(const std::string& path, const std::string& table,
                               std::initializer_list<platform::ado::Column> columns, const std::string& fill) {
        platform::ado::Connection connection;
        platform::ado::Catalog catalog;
        ASSERT_EQ(catalog.Create(path, connection), S_OK);
        platform::ado::Tables tables;
        ASSERT_EQ(catalog.GetTables(tables), S_OK);
        ASSERT_EQ(AppendKeyedTable(tables, table, columns), S_OK);
        ASSERT_EQ(connection.Execute(fill), S_OK);
        connection.Close();
    }
};

// The process id of the engine's server, through a count of one; -1 when it
// cannot be asked (callers check it before signalling the process).
inline int32_t ServerPidOf(IADOEngine* engine) {
    LONG pid = -1;
    if (engine == nullptr || engine->AddInstance() != S_OK || engine->ReleaseInstance(&pid) != S_OK) return -1;
    return pid;
}

}  // namespace ordavesttest
