#pragma once
// Helpers of the database layer's tests: a database in a private folder and
// small readers of the thread's error information and of query results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/ErrorInfo.h"
#include "tests/support/TempFolder.h"

namespace adotest {

using namespace platform::ado;

// The description of the thread's error information (taking it); empty
// when there is none.
inline std::string TakeErrorDescription() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK) return {};
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::string description = platform::com::Cp1252FromBstr(text);
    SysFreeString(text);
    info->Release();
    return description;
}

// The first field of the first row of a query; Null when there is none.
inline FieldValue Scalar(Connection& connection, const std::string& sql, std::vector<FieldValue> values = {}) {
    Recordset rows;
    EXPECT_EQ(connection.OpenRecordset(sql, values, rows), S_OK) << sql;
    FieldValue value;
    if (!rows.IsEOF()) rows.GetCollect(rows.GetFieldName(0), value);
    return value;
}

// The first field of every row of a query, as text.
inline std::vector<std::string> Texts(Connection& connection, const std::string& sql) {
    Recordset rows;
    EXPECT_EQ(connection.OpenRecordset(sql, {}, rows), S_OK) << sql;
    std::vector<std::string> texts;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        FieldValue value;
        rows.GetCollect(rows.GetFieldName(0), value);
        texts.push_back(value.bytes);
    }
    return texts;
}

// A new database "test.db" in a private folder, open.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder / "test.db";
        ASSERT_EQ(catalog.Create(path, connection), S_OK) << TakeErrorDescription();
    }

    // Makes a table with the "$ID$" column and its unique "PrimaryKey", plus
    // the given text column.
    void MakeTable(const std::string& name, const std::string& textColumn = "Name") {
        Tables tables;
        ASSERT_EQ(catalog.GetTables(tables), S_OK);
        Table table;
        ASSERT_EQ(table.PutName(name), S_OK);
        ASSERT_EQ(table.GetColumns().Append("$ID$", adInteger, 0), S_OK);
        ASSERT_EQ(table.GetColumns().Append(textColumn, adVarWChar, 255), S_OK);
        ASSERT_EQ(table.GetIndexes().Append(Index{"PrimaryKey", true, true, {{"$ID$", false}}}), S_OK);
        ASSERT_EQ(tables.Append(table), S_OK) << TakeErrorDescription();
    }

    testsupport::TempFolder folder;
    std::string path;
    Catalog catalog;
    Connection connection;
};

}  // namespace adotest
