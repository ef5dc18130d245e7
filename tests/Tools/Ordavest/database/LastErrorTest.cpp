// The last-error record: its check of a result, its context line, and the
// dump of a connection's Errors collection.
#include <gtest/gtest.h>

#include <string>

#include "Platform/ado/AdoErrors.h"
#include "Platform/com/ErrorInfo.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/database/LastError.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"

namespace {

// Feeds results to a CLastError and reads the outcome in two places, the text kept in the object
// and the context lines in the trace log. Check uses up the thread's COM error information, so
// SetUp fetches and releases what earlier code left there; a stale message would otherwise take
// the place of the plain code. SetUp also starts the log that the context test reads back. The
// provider test bypasses Check and appends to a text it has set itself.
class LastErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        TraceLog::sf_InitTrace(nullptr, false);
        IErrorInfo* stale = nullptr;
        GetErrorInfo(0, &stale);
        if (stale != nullptr) stale->Release();
    }
    void TearDown() override { TraceLog::StopLogging(false); }
    static std::string Log() { return testsupport::ReadFile(TraceLog::LogFileName()); }

    ordavesttest::ServerTestEnvironment environment_;
};

TEST_F(LastErrorTest, FailureWithoutErrorInformationGivesTheCodeAndSuccessKeepsTheText) {
    CLastError error;
    EXPECT_FALSE(error.Check(S_OK, "CADOQuery::Seek", "get_EOF"));
    EXPECT_STREQ(error.GetText(), "");
    EXPECT_TRUE(error.Check(E_FAIL));
    EXPECT_STREQ(error.GetText(), "Error: 80004005 \n");
    // S_FALSE counts as success, so it returns false and the text of the earlier failure stays.
    EXPECT_FALSE(error.Check(S_FALSE, "later"));
    EXPECT_STREQ(error.GetText(), "Error: 80004005 \n");
    BSTR first = nullptr, second = nullptr;
    // Copying does not use the text up, and each copy is the caller's to free.
    ASSERT_EQ(error.CopyText(&first), S_OK);
    ASSERT_EQ(error.CopyText(&second), S_OK);
    EXPECT_EQ(platform::com::Cp1252FromBstr(first), platform::com::Cp1252FromBstr(second));
    SysFreeString(first);
    SysFreeString(second);
}

TEST_F(LastErrorTest, ErrorInformationBecomesTheTextAndIsTakenOnce) {
    CLastError error;
    platform::com::ReportError(E_FAIL, "SQLite", "no such table: Nope");
    // The reported message replaces the code entirely: neither E_FAIL nor 80040e14 appears in the
    // text.
    EXPECT_TRUE(error.Check(static_cast<HRESULT>(0x80040E14u), "CADODatabase::Init", "Open"));
    EXPECT_STREQ(error.GetText(), "no such table: Nope");
    EXPECT_TRUE(error.Check(E_FAIL, "again"));  // the information was cleared by the first check
    EXPECT_STREQ(error.GetText(), "Error: 80004005 \n");
}

TEST_F(LastErrorTest, ContextLinesNameWhatWasGiven) {
    CLastError error;
    BSTR table = platform::com::BstrFromCp1252("Rera");
    // The arguments after the method are joined in brackets, as in "CADOQuery::Seek(get_EOF,
    // Rera)"; without them the brackets go too. A null method suppresses the line even though the
    // result is a failure.
    error.Check(E_FAIL, "CADOQuery::Seek", "get_EOF", table);
    error.Check(E_FAIL, "CADODatabase::AddTable", "raw_Append", "$ID$", 7);
    error.Check(E_FAIL, "CADODatabase::Init", "get_Tables");
    error.Check(E_FAIL, "CADOTable::Alone");
    error.Check(E_FAIL, nullptr, "never written");
    SysFreeString(table);
    const std::string log = Log();
    EXPECT_NE(log.find("\tCADOQuery::Seek(get_EOF, Rera)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tCADODatabase::AddTable(raw_Append, $ID$, 7)\r\n"), std::string::npos);
    EXPECT_NE(log.find("\tCADODatabase::Init(get_Tables)\r\n"), std::string::npos);
    EXPECT_NE(log.find("\tCADOTable::Alone\r\n"), std::string::npos);
    EXPECT_EQ(log.find("never written"), std::string::npos);
}

TEST_F(LastErrorTest, ProviderErrorsAppendTheLastBlockAndGiveTheFirstNativeCode) {
    CLastError error;
    error.SetText("no such table: Nope");
    platform::ado::Errors errors;
    platform::ado::Error first;
    first.Number = static_cast<HRESULT>(0x80040E14u);
    first.NativeError = 1;
    first.Description = "first";
    errors.Append(first);
    platform::ado::Error second;
    // Number is left unset here, so the 80004005 in the expected text is the default of an Error.
    second.NativeError = 0x313;
    second.Description = "no such table: Nope";
    errors.Append(second);
    int32_t native = -1;
    error.AddProviderErrors(errors, &native);
    // The two outputs come from different ends of the collection: the code from the first error
    // (1), the text from the last, whose 0x313 is printed as hexadecimal.
    EXPECT_EQ(native, 1);
    EXPECT_STREQ(error.GetText(),
                 "no such table: Nope\nError: 80004005, Native: 313,\nDescription: no such table: Nope,\n"
                 "Src: SQLite,\nSQLState: \n\n");

    // An empty collection adds nothing; no database is linked, so no journal.
    const WyString before = error.GetText();
    error.AddProviderErrors(platform::ado::Errors(), &native);
    // An empty collection still writes the code, so the 1 from the call before does not linger.
    EXPECT_EQ(native, 0);
    EXPECT_STREQ(error.GetText(), before);
}

}  // namespace
