// Copying a record field by field by type code: which fields are read and
// written, what the result says, and the source's read-failure reporting.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/com/Bstr.h"
#include "Tools/Ordavest/maintenance/CopyRecord.h"
#include "Tools/Ordavest/query/ADOQuery.h"

namespace {

using platform::com::BstrFromCp1252;
using platform::com::Cp1252FromBstr;

// A query whose fields are scripted: a value, a failing read ("!fail"), a
// throwing read ("!throw"); writes are recorded, and a field named in
// `throwOnWrite` throws when written.
class ScriptedQuery : public CADOQuery {
public:
    // A name missing from this map reads with E_INVALIDARG, just as one scripted "!fail" does.
    std::map<std::string, std::string> fields;
    std::string throwOnWrite;
    std::vector<std::string> writes;
    std::vector<LONG> modes;

    // `value` is assigned only on S_OK, so a failed read leaves the caller's variable as it was.
    // The scripted text is converted here: "-3" arrives as the number -3.
    HRESULT STDMETHODCALLTYPE GetLongData(BSTR name, LONG* value) override {
        std::string text;
        const HRESULT hr = Read(name, text);
        if (hr == S_OK) *value = std::stol(text);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetStringData(BSTR name, BSTR* value) override { return ReadText(name, value); }
    HRESULT STDMETHODCALLTYPE GetGUIDData(BSTR name, BSTR* value) override { return ReadText(name, value); }
    // The word before the value records which setter was called, so a 5 written as a number
    // ("Count=long 5") can't pass for the text "5" ("Count=text 5").
    HRESULT STDMETHODCALLTYPE SetLongData(BSTR name, LONG value) override {
        return Write(name, "long " + std::to_string(value));
    }
    HRESULT STDMETHODCALLTYPE SetStringData(BSTR name, BSTR value) override {
        return Write(name, "text " + Cp1252FromBstr(value));
    }
    HRESULT STDMETHODCALLTYPE SetGUIDData(BSTR name, BSTR value) override {
        return Write(name, "guid " + Cp1252FromBstr(value));
    }
    HRESULT STDMETHODCALLTYPE SetLogReadFailuresMode(LONG mode) override {
        modes.push_back(mode);
        return S_OK;
    }

private:
    HRESULT Read(BSTR name, std::string& text) {
        const auto it = fields.find(Cp1252FromBstr(name));
        if (it == fields.end() || it->second == "!fail") return E_INVALIDARG;
        if (it->second == "!throw") throw std::runtime_error("read");
        text = it->second;
        return S_OK;
    }
    // As in GetLongData, the out-parameter is set only when the read gave S_OK.
    HRESULT ReadText(BSTR name, BSTR* value) {
        std::string text;
        const HRESULT hr = Read(name, text);
        if (hr == S_OK) *value = BstrFromCp1252(text);
        return hr;
    }
    HRESULT Write(BSTR name, const std::string& what) {
        const std::string field = Cp1252FromBstr(name);
        // Throws before anything is recorded, so `writes` holds only the writes that went through.
        if (field == throwOnWrite) throw std::runtime_error("write");
        writes.push_back(field + "=" + what);
        return S_OK;
    }
};

std::vector<FieldDefinition> Fields(std::initializer_list<std::pair<const char*, int32_t>> list) {
    std::vector<FieldDefinition> fields;
    for (const auto& [name, type] : list) fields.push_back({name, type, 0, 0});
    return fields;
}

class CopyRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture takes one reference on each query and gives it back in TearDown, which keeps
        // the raw pointers valid for the whole test body.
        source_ = new ScriptedQuery;
        source_->AddRef();
        destination_ = new ScriptedQuery;
        destination_->AddRef();
    }
    void TearDown() override {
        source_->Release();
        destination_->Release();
    }
    ScriptedQuery* source_ = nullptr;
    ScriptedQuery* destination_ = nullptr;
};

TEST_F(CopyRecordTest, CopiesEachFieldWithTheOperationsOfItsTypeCode) {
    // The map sorts by name (Count, Data, Id, Name, Old), whereas the writes are expected in the
    // order of the field list, so it is the list that drives the copy.
    source_->fields = {{"Name", "Ann"}, {"Count", "5"}, {"Old", "-3"}, {"Data", "raw"}, {"Id", "{G}"}};
    // Codes 0 and 3 both go through the text operations, 1 and 2 through the long ones, and 5
    // through the GUID ones.
    const HRESULT hr = CopyRecord(destination_, source_,
                                  Fields({{"Name", 0}, {"Count", 1}, {"Old", 2}, {"Data", 3}, {"Id", 5}}));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(destination_->writes, (std::vector<std::string>{"Name=text Ann", "Count=long 5", "Old=long -3",
                                                               "Data=text raw", "Id=guid {G}"}));
    // Reporting is off during the copy and on afterwards.
    EXPECT_EQ(source_->modes, (std::vector<LONG>{0, 1}));
}

TEST_F(CopyRecordTest, AnUnreadableFieldIsLeftOutAndDecidesTheResultOnlyWhenLast) {
    source_->fields = {{"A", "a"}, {"B", "!fail"}, {"C", "c"}};
    // B fails in the middle, but C is read after it and brings the result back to S_OK.
    EXPECT_EQ(CopyRecord(destination_, source_, Fields({{"A", 0}, {"B", 0}, {"C", 0}})), S_OK);
    EXPECT_EQ(destination_->writes, (std::vector<std::string>{"A=text a", "C=text c"}));

    // The recorded writes pile up over calls on the same query, so they are cleared before the
    // second copy.
    destination_->writes.clear();
    // The same three fields with B last: A and C are still written, yet the result is S_FALSE.
    EXPECT_EQ(CopyRecord(destination_, source_, Fields({{"A", 0}, {"C", 0}, {"B", 0}})), S_FALSE);
    EXPECT_EQ(destination_->writes.size(), 2u);
}

TEST_F(CopyRecordTest, UnknownTypeCodesAreSkippedWithoutChangingTheResult) {
    source_->fields = {{"A", "a"}, {"U", "u"}, {"V", "v"}};
    // U and V have readable values, so S_FALSE comes from their codes alone: without a field that
    // is copied, the result is S_FALSE.
    EXPECT_EQ(CopyRecord(destination_, source_, Fields({{"U", 4}, {"V", 7}})), S_FALSE);
    EXPECT_TRUE(destination_->writes.empty());
    // A sets S_OK, and the unknown codes after it, a negative one included, leave that standing.
    EXPECT_EQ(CopyRecord(destination_, source_, Fields({{"A", 0}, {"U", 4}, {"V", -1}})), S_OK);
    EXPECT_EQ(destination_->writes, std::vector<std::string>{"A=text a"});
    EXPECT_EQ(CopyRecord(destination_, source_, {}), S_FALSE);
    // The last mode seen is 1 even when the field list was empty.
    EXPECT_EQ(source_->modes.back(), 1);
}

TEST_F(CopyRecordTest, AThrowingReadOrWriteStopsTheCopyWithEFail) {
    source_->fields = {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}};
    destination_->throwOnWrite = "C";
    // A and B are written, C throws, and D is never reached. The exception does not leave
    // CopyRecord but becomes E_FAIL.
    EXPECT_EQ(CopyRecord(destination_, source_, Fields({{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}})), E_FAIL);
    EXPECT_EQ(destination_->writes, (std::vector<std::string>{"A=text a", "B=text b"}));
    // Read-failure reporting has to be switched on again on the way out of an exception too.
    EXPECT_EQ(source_->modes.back(), 1);

    destination_->writes.clear();
    destination_->throwOnWrite.clear();
    source_->fields["B"] = "!throw";
    // B has the long code here, so the exception comes out of GetLongData before any number is
    // converted, and C is not written.
    EXPECT_EQ(CopyRecord(destination_, source_, Fields({{"A", 0}, {"B", 1}, {"C", 0}})), E_FAIL);
    EXPECT_EQ(destination_->writes, std::vector<std::string>{"A=text a"});
}

}  // namespace
