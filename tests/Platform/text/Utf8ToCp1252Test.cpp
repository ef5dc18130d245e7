#include <gtest/gtest.h>

#include <string>

#include "Platform/text/Cp1252.h"

namespace {

// UTF-8 to Windows-1252 with and without loss: what converts exactly, and
// what the exact conversion refuses (the lossy one gives '?' there).
TEST(Utf8ToCp1252, ExactlyOrWithTheReason) {
    const struct {
        const char* utf8;
        const char* cp1252;  // null: refused
        const char* problem;  // part of the reason when refused
        const char* lossy;
    } cases[] = {
        {"Sample.cas", "Sample.cas", nullptr, "Sample.cas"},
        {"", "", nullptr, ""},
        {"\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9", "\xDCn\xEF" "c\xF6" "d\xE9", nullptr, "\xDCn\xEF" "c\xF6" "d\xE9"},
        {"\xE2\x82\xAC 5", "\x80 5", nullptr, "\x80 5"},                       // the euro sign is 0x80
        {"\xC5\x92uvre", "\x8Cuvre", nullptr, "\x8Cuvre"},                     // OE ligature
        {"\xCE\xA9.cas", nullptr, "U+03A9", "?.cas"},                          // Greek capital omega
        {"a\xF0\x9F\x98\x80", nullptr, "U+1F600", "a?"},                        // an emoji
        {"\xC2\x80", nullptr, "U+0080", "?"},                                   // a C1 control without a byte
        {"a\xFF" "b", nullptr, "byte 0xFF at offset 1 is not UTF-8", "a?b"},    // no lead byte
        {"ab\xC3", nullptr, "byte 0xC3 at offset 2", "ab?"},                    // cut short
        {"\xC3(", nullptr, "byte 0xC3 at offset 0", "?("},                      // no continuation
        {"..\xC0\xAF..", nullptr, "byte 0xC0 at offset 2", "..??.."},           // overlong '/'
        {"\xED\xA0\x80", nullptr, "byte 0xED at offset 0", "???"},              // a surrogate
        {"\xF4\x90\x80\x80", nullptr, "byte 0xF4 at offset 0", "????"},         // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        std::string out = "untouched";
        std::string problem;
        const bool converted = platform::Utf8ToCp1252Exactly(c.utf8, out, problem);
        EXPECT_EQ(converted, c.cp1252 != nullptr) << c.utf8;
        if (c.cp1252 != nullptr) {
            EXPECT_EQ(out, c.cp1252) << c.utf8;
        } else {
            EXPECT_EQ(out, "untouched") << c.utf8;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.utf8 << ": " << problem;
        }
        EXPECT_EQ(platform::Utf8ToCp1252(c.utf8), c.lossy) << c.utf8;
    }
}

}  // namespace
