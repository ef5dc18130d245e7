/*
 * Checks the conversions between GUIDs and their 38-character text in braces, through the platform
 * functions and through the COM calls with wide text. Valid text is taken through every function
 * in both directions and compared with the same GUID value. Malformed text must fail in each
 * parser and leave a null GUID behind, so the outputs start with a non-null value. Wide text is
 * built by Wide, and results are brought back by Narrow for comparison.
 */
#include "Platform/com/Guid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "tests/Platform/com/WideText.h"

namespace {

using comtest::Wide;

constexpr GUID kFilterIid = {0x9E3E9786, 0x86C0, 0x11D1, {0xB7, 0xF9, 0x00, 0x60, 0x97, 0x81, 0x8B, 0x85}};
// Evaluated by the compiler, so a parser that stops being usable in constant expressions, or that
// treats lower case differently, breaks the build.
static_assert(platform::GuidFromText("{9E3E9786-86C0-11D1-B7F9-006097818B85}") == kFilterIid);
static_assert(platform::GuidFromText("{9e3e9786-86c0-11d1-b7f9-006097818b85}") == kFilterIid);
static_assert(IID_IClassFactory == GUID{1, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}});

// Keeps the low byte of each unit, which is enough because GUID text is ASCII.
std::string Narrow(LPCOLESTR text) {
    std::string narrow;
    for (; *text; ++text) narrow += static_cast<char>(*text);
    return narrow;
}

TEST(GuidTextTest, RoundTripsInEveryCaseAndWritesUpperCase) {
    struct Case {
        const char* text;
        GUID guid;
    };
    const Case cases[] = {
        {"{9E3E9786-86C0-11D1-B7F9-006097818B85}", kFilterIid},
        {"{9e3e9786-86c0-11d1-b7f9-006097818b85}", kFilterIid},
        {"{00000000-0000-0000-0000-000000000000}", GUID_NULL},
        {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}",
         {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
        {"{00000001-0000-0000-c000-000000000046}", IID_IClassFactory},
        {"{01234567-89aB-cDeF-0123-456789ABCDEF}",
         {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string upper = c.text;
        // The step through unsigned char matters because toupper is undefined for negative values
        // other than EOF.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

        ASSERT_EQ(platform::ParseGuid(c.text), c.guid);
        EXPECT_EQ(platform::GuidToString(c.guid), upper);

        CLSID clsid{};
        EXPECT_EQ(CLSIDFromString(Wide(c.text).data(), &clsid), S_OK);
        EXPECT_EQ(clsid, c.guid);
        IID iid{};
        EXPECT_EQ(IIDFromString(Wide(c.text).data(), &iid), S_OK);
        EXPECT_EQ(iid, c.guid);

        // 38 characters and the terminator make 39 units, and the return value counts the
        // terminator too.
        OLECHAR buffer[39];
        ASSERT_EQ(StringFromGUID2(c.guid, buffer, 39), 39);
        EXPECT_EQ(Narrow(buffer), upper);
        LPOLESTR allocated = nullptr;
        ASSERT_EQ(StringFromCLSID(c.guid, &allocated), S_OK);
        EXPECT_EQ(Narrow(allocated), upper);
        // StringFromCLSID allocates the text and leaves freeing it to the caller.
        CoTaskMemFree(allocated);
    }
}

TEST(GuidTextTest, MalformedTextFailsAndLeavesNull) {
    const char* const texts[] = {
        "",
        "9E3E9786-86C0-11D1-B7F9-006097818B85",     // no braces
        "{9E3E9786-86C0-11D1-B7F9-006097818B8}",    // a digit short
        "{9E3E9786-86C0-11D1-B7F9-006097818B855}",  // a digit too many
        "{9E3E9786-86C0-11D1-B7F9-006097818B85} ",  // trailing text
        "{9E3E978686C0-11D1-B7F9-006097818B85-}",   // dash out of place
        "{9E3E9786-86C0-11D1-B7F9006097818B85--}",
        "{9E3E9786-86C0-11D1-B7F9-006097818B8G}",   // not a hex digit
        "{ 9E3E786-86C0-11D1-B7F9-006097818B85}",
        "{+E3E9786-86C0-11D1-B7F9-006097818B85}",
        "(9E3E9786-86C0-11D1-B7F9-006097818B85)",
        "{9E3E9786-86C0-11D1-B7F9-006097818B85]",
    };
    // Several of these texts have the right length of 38, so a length check would let them pass;
    // the positions of dashes and braces and every digit have to be tested.
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::ParseGuid(text));
        CLSID clsid = kFilterIid;
        // The two COM parsers reject the same text with different codes: CO_E_CLASSSTRING here,
        // E_INVALIDARG from IIDFromString.
        EXPECT_EQ(CLSIDFromString(Wide(text).data(), &clsid), CO_E_CLASSSTRING);
        EXPECT_EQ(clsid, CLSID_NULL);
        IID iid = kFilterIid;
        EXPECT_EQ(IIDFromString(Wide(text).data(), &iid), E_INVALIDARG);
        EXPECT_EQ(iid, IID_NULL);
    }
}

TEST(GuidTextTest, WideCharactersBeyondAsciiAreNotDigits) {
    // U+FF41 (full-width 'a') has the low byte of 'A'.
    std::vector<OLECHAR> text = Wide("{9E3E9786-86C0-11D1-B7F9-006097818B8A}");
    // Unit 36 is the last digit, just before the closing brace. Cut to its low byte, 0xFF41 would
    // become 0x41, an 'A', and the text would parse.
    text[36] = 0xFF41;
    IID iid{};
    EXPECT_EQ(IIDFromString(text.data(), &iid), E_INVALIDARG);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString(text.data(), &clsid), CO_E_CLASSSTRING);
}

// A null pointer succeeds and yields the null GUID, whereas empty text is an error in the test
// above.
TEST(GuidTextTest, NullTextIsTheNullGuidAndShortBuffersAreRefused) {
    CLSID clsid = kFilterIid;
    EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_NULL);
    IID iid = kFilterIid;
    EXPECT_EQ(IIDFromString(nullptr, &iid), S_OK);
    EXPECT_EQ(iid, IID_NULL);

    OLECHAR buffer[39] = {'x', 0};
    // One unit too few gives 0, and the 'x' shows that nothing was written, not even a part of the
    // text.
    EXPECT_EQ(StringFromGUID2(kFilterIid, buffer, 38), 0);
    EXPECT_EQ(buffer[0], 'x');
}

}  // namespace
