// Named values of page scripts: what the page's value table does with them,
// and their archive forms.
#include "VodororDLL/scripts/declarations/DynaValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::Stored;

// A constant that counts its deaths.
class CountedValue : public Value {
public:
    // The count lives in the test, not in the value: the destructor writes through the reference,
    // so the counter must outlive each value made with it.
    CountedValue(LONG value, int& deaths) : Value(value), deaths_(deaths) {}
    ~CountedValue() override { ++deaths_; }

private:
    int& deaths_;
};

// The declaration owns its value and a page's table only points at it. Two pages in turn read the
// same object, and the death count tells which of the two owners ended it.
TEST(ScriptValueDeclarations, TheValueEnteredIntoAPageDiesWithTheScriptNotThePage) {
    int deaths = 0;
    auto declaration = std::make_unique<DynaValue>("lives", new CountedValue(3, deaths));
    {
        testing_pages::BarePage page;
        declaration->SetValues(&page);
        EXPECT_EQ(page.GetValue("lives"), 3);
    }
    EXPECT_EQ(deaths, 0) << "the page only refers to it";
    testing_pages::BarePage again;
    // The first page is gone by now, so a 3 read here shows that its end left the value usable for
    // the next page.
    declaration->SetValues(&again);
    EXPECT_EQ(again.GetValue("lives"), 3);
    // From here on the entry "lives" in the second page points at a deleted value, so nothing
    // below may look it up again.
    declaration.reset();
    EXPECT_EQ(deaths, 1);

    // A declaration made with a null name is entered under the empty name, which is why looking up
    // "" gives 9.
    DynaValue nameless(nullptr, new Value(9));
    nameless.SetValues(&again);
    EXPECT_EQ(again.GetValue(""), 9);
}

TEST(ScriptValueDeclarationArchive, RoundTripsInBothForms) {
    auto project = testing_projects::MakeProject();
    DynaValue first("a", new Value(-2));
    // With both arguments 4 the loaded value must give exactly 4, so a random kind can still be
    // checked against a fixed number.
    DynaValue second("b", new RndValue(4, 4));
    for (const bool cas : {false, true}) {
        SCOPED_TRACE(cas ? "CAS" : "CAR");
        StringPool writing(1);
        std::string bytes;
        {
            // A current string pool selects the CAS form and a null one the CAR form. The inner
            // block ends the writing setup before the reading one begins, so the two passes don't
            // share a pool.
            testing_projects::ScopedCurrentProject current(*project, cas ? &writing : nullptr);
            // The version state is shared by all archives. Without a reset before each pass, the
            // second round would start from what the first one left, and the expected head, which
            // holds the version word, could not be relied on.
            SerialInit::ResetVersion();
            bytes = Stored([&](CArchive& ar) {
                ar.WriteObject(&first);
                ar.WriteObject(&second);
            });
        }
        // The name is the one part of the head that differs between the forms: only CAR puts a
        // CObString class record in front of it.
        const std::string name = cas ? Bytes({0, 0, 0, 0, 1}) + "a" : ClassRecord("CObString") + Bytes({2, 0, 1}) + "a";
        const std::string head = ClassRecord("DynaValue") + Bytes({3, 0}) + name;
        EXPECT_EQ(bytes.substr(0, head.size()), head) << "the version word, then the name";

        StringPool reading(0);
        testing_projects::ScopedCurrentProject current(*project, cas ? &reading : nullptr);
        SerialInit::ResetVersion();
        Loading in(bytes);
        auto a = testsupport::ReadOwned<DynaValue>(in.ar());
        auto b = testsupport::ReadOwned<DynaValue>(in.ar());
        ASSERT_TRUE(a && b);
        EXPECT_STREQ(a->GetName(), "a");
        EXPECT_STREQ(b->GetName(), "b");
        ASSERT_TRUE(a->GetValue() && b->GetValue());
        EXPECT_EQ(a->GetValue()->GetValue(nullptr), -2);
        EXPECT_EQ(b->GetValue()->GetValue(nullptr), 4);
        EXPECT_EQ(b->GetValue()->IsRegularValue(), 0) << "the value's kind is kept";
    }
}

TEST(ScriptValueDeclarationArchive, VersionsAndOwnership) {
    // A value of 5 (Value version 2 before the first only).
    const auto value = [](bool first) {
        // The first value brings its class record. Later ones refer back to it with the tag
        // 0x8003, low byte first: the declaration class has index 1, the first declaration 2, the
        // Value class 3 and its first object 4.
        return (first ? ClassRecord("Value") + Bytes({2, 0}) : Bytes({0x03, 0x80})) + Bytes({5, 0, 0, 0});
    };
    // Version 2 carries its word before every declaration; both have no name.
    const std::string v2 = ClassRecord("DynaValue") + Bytes({2, 0, 0, 0}) + value(true) +  // objects 2 and 4
                           Bytes({0x01, 0x80, 2, 0, 0, 0}) + value(false);
    SerialInit::ResetVersion();
    {
        Loading in(v2);
        auto a = testsupport::ReadOwned<DynaValue>(in.ar());
        auto b = testsupport::ReadOwned<DynaValue>(in.ar());
        ASSERT_TRUE(a && b && b->GetValue());
        EXPECT_STREQ(b->GetName(), "");
        EXPECT_EQ(b->GetValue()->GetValue(nullptr), 5);
    }

    // These lie just outside the two versions that load in this file, 2 above and 3 below. The
    // rest of the bytes is well formed, so only the version can cause the exception.
    for (int version : {1, 4}) {
        SCOPED_TRACE(version);
        SerialInit::ResetVersion();
        Loading in(ClassRecord("DynaValue") + Bytes({version, 0, 0, 0}) + value(true));
        EXPECT_THROW(testsupport::ReadOwned<DynaValue>(in.ar()), CNotSupportedException);
    }

    // A second declaration that names the first one's value would own it
    // twice.
    SerialInit::ResetVersion();
    // In version 3 the second declaration has no version word: its bytes are the class tag 0x8001,
    // a null name and then object index 4, the value that the first declaration already holds.
    Loading in(ClassRecord("DynaValue") + Bytes({3, 0, 0, 0}) + value(true) + Bytes({0x01, 0x80, 0, 0, 0x04, 0x00}));
    auto first = testsupport::ReadOwned<DynaValue>(in.ar());
    ASSERT_TRUE(first);
    // The exception is caught by hand because its cause has to be compared as well as its type.
    try {
        testsupport::ReadOwned<DynaValue>(in.ar());
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

}  // namespace
