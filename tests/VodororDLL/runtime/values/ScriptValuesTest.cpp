// Script numbers: evaluation for a page and the archive forms.
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>

#include "Platform/kernel/Random.h"
#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::Stored;

// Looks values up through a bare page and, in the end, without one. Constants need no page, while
// a variable whose name is unknown, or one asked without a page, gives 0 instead of failing.
TEST(ScriptValues, ConstantsAndPageVariables) {
    testing_pages::BarePage page;
    page.SetValue("score", new Value(42), 1);
    page.SetValue("", new Value(7), 1);
    EXPECT_EQ(Value(-5).GetValue(&page), -5);
    EXPECT_EQ(Value(-5).IsRegularValue(), 1);
    EXPECT_EQ(Value(-5).IsArrayValue(), 0);
    EXPECT_EQ(VarValue("score").GetValue(&page), 42);
    EXPECT_EQ(VarValue("missing").GetValue(&page), 0);
    EXPECT_EQ(VarValue(nullptr).GetValue(&page), 7);  // no name is the name ""
    EXPECT_EQ(VarValue("score").GetValue(nullptr), 0);
    EXPECT_EQ(VarValue("score").IsRegularValue(), 0);
}

TEST(ScriptValues, RandomValuesStayInTheirRange) {
    // A fixed seed makes the draws repeat from run to run. The set comparison below needs each of
    // the six numbers to turn up within 200 draws, so it must not depend on chance.
    platform::crt::srand(1);
    RndValue three(3, 3);
    RndValue die(1, 6);
    std::set<LONG> seen;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(three.GetValue(nullptr), 3);
        seen.insert(die.GetValue(nullptr));
    }
    // Equality of the sets checks two things at once: both bounds can be drawn, and nothing
    // outside them is.
    EXPECT_EQ(seen, (std::set<LONG>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(die.IsRegularValue(), 0);

    // The widest range needs 64 bits; a reversed one (a damaged archive)
    // gives its lower bound.
    RndValue widest(INT32_MIN, INT32_MAX);
    // From INT32_MIN to INT32_MAX there are 2^32 numbers, a count that no 32-bit integer holds. A
    // draw adds at most 32767 to the lower bound, so even this range yields only its lowest 32768
    // numbers.
    for (int i = 0; i < 20; ++i) EXPECT_LE(widest.GetValue(nullptr), INT32_MIN + 32767);
    // Here upper - lower + 1 is 9 - 10 + 1 = 0, a count no draw can be reduced to, hence the fixed
    // answer 10.
    EXPECT_EQ(RndValue(10, 9).GetValue(nullptr), 10);
}

TEST(ScriptValueArchive, FormsByteForByte) {
    SerialInit::ResetVersion();
    Value value(-2);
    RndValue random(1, 6);
    VarValue variable("v");
    const std::string bytes = Stored([&](CArchive& ar) {
        ar.WriteObject(&value);
        ar.WriteObject(&random);
        ar.WriteObject(&variable);
    });
    // Value writes its version word 2 and the LONG -2. RndValue keeps its lower bound in the Value
    // part and the upper one behind its own word. VarValue writes an unused 0 there, its word 4,
    // then the name as an object: word 2, length 1, "v".
    const std::string expected = ClassRecord("Value") + Bytes({2, 0, 0xFE, 0xFF, 0xFF, 0xFF}) +  // class 1, object 2
                                 ClassRecord("RndValue") + Bytes({1, 0, 0, 0}) +                 // no Value word again
                                 Bytes({2, 0, 6, 0, 0, 0}) +                                     // RndValue v2, upper
                                 ClassRecord("VarValue") + Bytes({0, 0, 0, 0}) + Bytes({4, 0}) +
                                 ClassRecord("CObString") + Bytes({2, 0, 1}) + "v";
    EXPECT_EQ(bytes, expected);

    // Reading follows the same rule of one version word per class, so the state left by writing
    // must be cleared, or the loader would not expect the words that are in the bytes.
    SerialInit::ResetVersion();
    Loading in(bytes);
    auto v = testsupport::ReadOwned<Value>(in.ar());
    // The class record in the archive decides what is built, so an RndValue comes back through its
    // base type.
    auto r = testsupport::ReadOwned<Value>(in.ar());
    auto n = testsupport::ReadOwned<VarValue>(in.ar());
    ASSERT_TRUE(v && r && n);
    EXPECT_EQ(v->GetValue(nullptr), -2);
    EXPECT_EQ(r->GetValue(nullptr) >= 1 && r->GetValue(nullptr) <= 6, true);
    EXPECT_STREQ(n->GetName(), "v");
}

TEST(ScriptValueArchive, VarValueVersionsAndPooledNames) {
    auto owner = testing_projects::MakeProject();
    Project& project = *owner;
    // Version 3 skips the project reference behind the name; version 2 also
    // carries the words with every object (the Value word 1 likewise).
    const std::string v3 = ClassRecord("VarValue") + Bytes({2, 0, 0, 0, 0, 0, 3, 0}) + ClassRecord("CObString") +
                           Bytes({2, 0, 1}) + "n" + Bytes({1, 0});
    auto three = doubles::LoadObject<VarValue>(v3, &project);
    ASSERT_TRUE(three);
    EXPECT_STREQ(three->GetName(), "n");

    // The first object holds Value word 1, a LONG 0, VarValue word 2 and two null references, for
    // name and project. The second starts with tag 0x8001, which refers back to class 1, and
    // repeats both words.
    const std::string v2 = ClassRecord("VarValue") + Bytes({1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}) +  // null name
                           Bytes({0x01, 0x80, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0});
    SerialInit::ResetVersion();
    Loading in(v2);
    auto first = testsupport::ReadOwned<VarValue>(in.ar());
    auto second = testsupport::ReadOwned<VarValue>(in.ar());
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(second->GetName(), "");

    // Versions 2 to 4 are read; 1 and 5 are the nearest ones on either side.
    for (int version : {1, 5}) {
        SCOPED_TRACE(version);
        EXPECT_THROW(
            doubles::LoadObject<VarValue>(ClassRecord("VarValue") + Bytes({2, 0, 0, 0, 0, 0, version, 0, 0, 0})),
            CNotSupportedException);
    }
    EXPECT_THROW(doubles::LoadObject<Value>(ClassRecord("Value") + Bytes({3, 0, 0, 0, 0, 0})), CNotSupportedException);
    // The Value part is in order here, with word 2 and a LONG, so the refusal comes from the
    // RndValue word 3.
    EXPECT_THROW(doubles::LoadObject<Value>(ClassRecord("RndValue") + Bytes({2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0})),
                 CNotSupportedException);

    // CAS: the name is a pooled text.
    StringPool writing(1);
    VarValue pooled("score");
    std::string bytes;
    {
        // Makes the writing pool current for this block only, so that it is no longer in place
        // when the reading pool takes over below.
        testing_projects::ScopedCurrentProject current(project, &writing);
        SerialInit::ResetVersion();
        bytes = Stored([&](CArchive& ar) { ar.WriteObject(&pooled); });
    }
    // After the VarValue word 4 come four zero bytes, the length 5 and the text. No CObString
    // class record appears, unlike in the form without a pool.
    EXPECT_EQ(bytes, ClassRecord("VarValue") + Bytes({2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 5}) + "score");
    // A pool of its own for reading, so the name has to come from the bytes and not from what the
    // writing pool still knows.
    StringPool reading(0);
    testing_projects::ScopedCurrentProject current(project, &reading);
    auto loaded = doubles::LoadObject<VarValue>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetName(), "score");
}

}  // namespace
