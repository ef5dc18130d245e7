#pragma once
// The server's engine object and a new database file made through it, for
// the tests of the database objects in the test's own process.
#include <gtest/gtest.h>

#include <string>

#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"

namespace ordavesttest {

// Makes the engine and, through it, the database at the path; call it with
// ASSERT_NO_FATAL_FAILURE.  The caller releases both.
inline void CreateEngineAndDatabase(const std::string& path, IADOEngine*& engine, CADODatabase*& database) {
    ASSERT_EQ(CADOEngine::CreateInstance(&engine), S_OK);
    IADODatabase* created = nullptr;
    ASSERT_EQ(engine->CreateDatabase(Text(path), &created), S_OK);
    database = static_cast<CADODatabase*>(created);
}

}  // namespace ordavesttest
