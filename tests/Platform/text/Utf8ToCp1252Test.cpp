#include <gtest/gtest.h>

#include <string>

#include "Platform/text/Cp1252.h"

namespace {

// UTF-8 to Windows-1252 with and without loss: what converts exactly, and
// what the exact conversion refuses (the lossy one gives '?' there).
TEST(Utf8ToCp1252, ExactlyOrWithTheReason) {
    const struct {
        const char* utf8;
        const char* cp1252;   // null: refused
        const char* problem;  // part of the reason when refused
        const char* lossy;
    } cases[] = {
        {"Sample.cas", "Sample.cas", nullptr, "Sample.cas"},
        {"", "", nullptr, ""},
        {"\u00DCn\u00EFc\u00F6d\u00E9", "\334n\357c\366d\351", nullptr, "\334n\357c\366d\351"},
        {"\u20AC 5", "\x80 5", nullptr, "\x80 5"},                         // the euro sign is 0x80
        {"\u0152uvre", "\x8Cuvre", nullptr, "\x8Cuvre"},                   // OE ligature
        {"\u03A9.cas", nullptr, "U+03A9", "?.cas"},                        // Greek capital omega
        {"a\U0001F600", nullptr, "U+1F600", "a?"},                         // an emoji
        {"\u0080", nullptr, "U+0080", "?"},                                // a C1 control without a byte
        {"a\377b", nullptr, "byte 0xFF at offset 1 is not UTF-8", "a?b"},  // no lead byte
        {"ab\xC3", nullptr, "byte 0xC3 at offset 2", "ab?"},               // cut short
        {"\xC3(", nullptr, "byte 0xC3 at offset 0", "?("},                 // no continuation
        {"..\xC0\xAF..", nullptr, "byte 0xC0 at offset 2", "..??.."},      // overlong '/'
        {"\xED\xA0\x80", nullptr, "byte 0xED at offset 0", "???"},         // a surrogate
        {"\xF4\x90\x80\x80", nullptr, "byte 0xF4 at offset 0", "????"},    // beyond U+10FFFF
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
