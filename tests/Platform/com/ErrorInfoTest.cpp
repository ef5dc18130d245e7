/*
 * Checks the per-thread error record: reporting or setting an error stores it, and GetErrorInfo
 * hands it over and empties the slot. Each test therefore stores a record, takes it once, and
 * expects S_FALSE with nothing left on the next take. Whoever takes a record owns a reference and
 * releases it, and the strings read from it are freed by the reader.
 */
#include "Platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Reads the description as Windows-1252 text and frees the BSTR, which belongs to the caller.
std::string Description(IErrorInfo* info) {
    BSTR text = nullptr;
    EXPECT_EQ(info->GetDescription(&text), S_OK);
    std::string narrow = platform::com::Cp1252FromBstr(text);
    SysFreeString(text);
    return narrow;
}

TEST(ErrorInfoTest, TakingTheRecordClearsItAndEachThreadHasItsOwn) {
    EXPECT_EQ(platform::com::ReportError(E_FAIL, "SQLite", "no such table: M\xFC"
                                                           "ller"),
              E_FAIL);

    std::thread other([] {
        // Starts from a junk non-null pointer, so finding null afterwards proves that the call
        // wrote it.
        IErrorInfo* none = reinterpret_cast<IErrorInfo*>(1);
        EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
        EXPECT_EQ(none, nullptr);
        platform::com::ReportError(E_FAIL, "x", "left behind when the thread ends");
    });
    // Joining first means the other thread has already stored and dropped its own record when this
    // one reads "SQLite".
    other.join();

    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Description(info), "no such table: M\xFCller");
    BSTR source = nullptr;
    EXPECT_EQ(info->GetSource(&source), S_OK);
    EXPECT_EQ(platform::com::Cp1252FromBstr(source), "SQLite");
    SysFreeString(source);
    info->Release();

    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    EXPECT_EQ(info, nullptr);
}

TEST(ErrorInfoTest, SetReplacesAndNullClears) {
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    OLECHAR text[] = {'f', 'i', 'r', 's', 't', 0};
    create->SetDescription(text);
    IErrorInfo* first = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&first)), S_OK);
    create->Release();

    EXPECT_EQ(SetErrorInfo(0, first), S_OK);
    first->Release();  // the thread keeps its own reference
    platform::com::ReportError(E_FAIL, "SQLite", "second");
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    EXPECT_EQ(Description(info), "second");
    info->Release();

    // Stores a record first, so the S_FALSE below comes from the null that was set and not from an
    // already empty slot.
    platform::com::ReportError(E_FAIL, "SQLite", "third");
    EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    // The first argument is reserved and has to be 0.
    EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
}

}  // namespace
