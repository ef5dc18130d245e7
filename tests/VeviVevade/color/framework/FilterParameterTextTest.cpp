// Parameter text: reading keys, the scanners, refused texts and the rules on
// callers' buffers.
#include "VeviVevade/color/framework/FilterParameterText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "tests/VeviVevade/support/TestFilter.h"

namespace {

using filter_text::KeyValue;
using testsupport::filters::TestFilter;

// The scanners skip one character after the key whatever it is, so '=' and ':' both serve, and the
// number behind it may start with a blank, a sign or zeros. With no digits there the answer is
// false, the same as for a missing key.
TEST(ParameterText, ReadsTheNumberOneCharacterAfterTheFirstOccurrenceOfTheKey) {
    struct Case {
        const char* text;
        bool found;
        int value;
    };
    const Case cases[] = {
        {"Intensity=050", true, 50},
        {"Intensity= 50", true, 50},
        {"Intensity:050", true, 50},
        {"Other=1, Intensity=-7", true, -7},
        {"Intensity=+12,Flag=1", true, 12},
        {"Intensity=", false, 0},
        {"Intensity", false, 0},
        {"Intensity=abc", false, 0},
        {"Other=5", false, 0},
        {"Intensity=-2147483648", true, INT_MIN},
        {"Intensity=2147483647", true, INT_MAX},
    };
    for (const Case& c : cases) {
        // No case holds 99, so a write without a number found would show. It also makes each found
        // number differ from the old value, which is why changed must equal found.
        int value = 99;
        bool changed = false;
        EXPECT_EQ(ScanIntParam(c.text, "Intensity", &value, &changed), c.found) << c.text;
        EXPECT_EQ(value, c.found ? c.value : 99) << c.text;
        EXPECT_EQ(changed, c.found) << c.text;
    }
}

TEST(ParameterText, NumbersBeyondThirtyTwoBitsAndNonFiniteFloatsAreOutOfRange) {
    int32_t value = 5;
    // The first two texts lie one past each end of the 32-bit range. The last hides its overflow
    // behind a run of leading zeros.
    for (const char* text : {"Intensity=2147483648", "Intensity=-2147483649", "Intensity=99999999999",
                             "Intensity=000000000000000000099999999999999999999"}) {
        EXPECT_EQ(filter_text::ReadIntAfterKey(text, "Intensity", &value), KeyValue::kOutOfRange) << text;
        EXPECT_EQ(value, 5);
    }
    double real = 0;
    // 1e999 has no finite double; inf and nan count as numbers out of range, not as missing ones.
    for (const char* text : {"Gamma=inf", "Gamma=nan", "Gamma=1e999"})
        EXPECT_EQ(filter_text::ReadDoubleAfterKey(text, "Gamma", &real), KeyValue::kOutOfRange) << text;
    EXPECT_EQ(filter_text::ReadDoubleAfterKey("Gamma=1.5", "Gamma", &real), KeyValue::kNumber);
    EXPECT_EQ(real, 1.5);
}

TEST(ParameterText, BoolAndByteScannersCompareAsNumbersAndKeepTheLowByte) {
    bool flag = true;
    bool changed = false;
    EXPECT_TRUE(ScanBoolParam("Flag=1", "Flag", &flag, &changed));
    EXPECT_FALSE(changed);
    // The stored true counts as 1 and is compared with 5, so a change is reported although the
    // flag stays true.
    EXPECT_TRUE(ScanBoolParam("Flag=5", "Flag", &flag, &changed));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(changed);
    changed = false;
    ScanBoolParam("Flag=0", "Flag", &flag, &changed);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(changed);

    unsigned char level = 0;
    changed = false;
    // 300 is 256 + 44, so 44 is stored. 556 is 2 * 256 + 44 and is compared after the same cut,
    // hence no change below; -1 becomes 255.
    EXPECT_TRUE(ScanByteParam("Level=300", "Level", &level, &changed));
    EXPECT_EQ(level, 44);
    EXPECT_TRUE(changed);
    changed = false;
    ScanByteParam("Level=556", "Level", &level, &changed);  // the same low byte
    EXPECT_FALSE(changed);
    ScanByteParam("Level=-1", "Level", &level, &changed);
    EXPECT_EQ(level, 255);
}

TEST(ParameterText, ANumberOutOfRangeLeavesItsMemberAndTheRestOfTheTextApplies) {
    auto* filter = new TestFilter;
    filter->AddRef();
    ASSERT_EQ(filter->SetParameters("Intensity=12, Level=3", 1), S_OK);
    // Here the good key stands before the refused number, in the next text behind one, so neither
    // order keeps it from being applied.
    EXPECT_EQ(filter->SetParameters("Level=9, Intensity=99999999999", 1), S_OK);
    EXPECT_EQ(filter->Current().intensity, 12);
    EXPECT_EQ(filter->Current().level, 9);
    EXPECT_EQ(filter->SetParameters("Intensity=-2147483649, Level=4, Gamma=inf", 1), S_OK);
    EXPECT_EQ(filter->Current().intensity, 12);
    EXPECT_EQ(filter->Current().level, 4);
    EXPECT_EQ(filter->SetParameters(nullptr, 1), E_POINTER);
    // What the text rules define stays S_OK: unknown keys, unreadable numbers.
    EXPECT_EQ(filter->SetParameters("Unknown=99999999999, Intensity=x", 1), S_OK);
    EXPECT_EQ(filter->Current().intensity, 12);
    filter->Release();
}

TEST(ParameterText, WritesOnlyIntoBuffersLongerThanTheMinimumThatHoldTheText) {
    auto* filter = new TestFilter;
    filter->AddRef();
    filter->SetParameters("Intensity=5, Flag=1, Level=300", 1);
    // "Intensity=005, Flag=1, Level=044": 32 characters, minimum 30.
    struct Case {
        int length;
        const char* expected;
    };
    // 30 is not above the minimum, 32 leaves no room for the terminating zero, and 33 is the text
    // plus that zero. Refused lengths still answer S_OK, so the untouched buffer is the caller's
    // sign.
    for (const Case& c : {Case{30, ""}, Case{32, ""}, Case{33, "Intensity=005, Flag=1, Level=044"}}) {
        char buffer[64] = "";
        EXPECT_EQ(filter->GetParameters(buffer, c.length), S_OK);
        EXPECT_STREQ(buffer, c.expected) << c.length;
    }

    // The accepted set is the old one until the next change test.
    char accepted[64] = "";
    filter->GetAcceptedParameters(accepted, sizeof accepted);
    EXPECT_STREQ(accepted, "Intensity=-001, Flag=0, Level=000");
    bool changed = false;
    int version = -1;
    // This call, with true as its last argument, is the change test that turns the current set
    // into the accepted one, as the next read shows.
    filter->IsChanged(&changed, version, true);
    filter->GetAcceptedParameters(accepted, sizeof accepted);
    EXPECT_STREQ(accepted, "Intensity=005, Flag=1, Level=044");
    filter->Release();
}

}  // namespace
