// Font enumeration by family: the Windows faces the text layer maps, faces
// fontconfig knows, "Symbol", unknown faces and stopping early.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/gdi/Text.h"

namespace {

// Holds what one call of the callback received, as copies that can be examined after the
// enumeration has ended.
struct Reported {
    LOGFONTA font;
    TEXTMETRICA metrics;
    DWORD type;
};

int Collect(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD type, LPARAM data) {
    // The LPARAM carries the address of the caller's vector. Both structures are copied here
    // rather than kept by pointer.
    reinterpret_cast<std::vector<Reported>*>(data)->push_back({*font, *metrics, type});
    // A nonzero answer asks for the next face; zero would end the enumeration.
    return 1;
}

std::vector<Reported> Enumerate(const char* family, int* answer = nullptr) {
    std::vector<Reported> reported;
    const int result = EnumFontFamiliesA(nullptr, family, &Collect, reinterpret_cast<LPARAM>(&reported));
    if (answer != nullptr) *answer = result;
    return reported;
}

TEST(FontEnumeration, MappedWindowsFacesReportTheirPitchAndFamilyInFourStyles) {
    // The low two bits hold the pitch and the high four the family: 34 is 0x22, swiss and
    // variable; 18 is 0x12, roman and variable; 49 is 0x31, modern and fixed. The lower-case name
    // shows that lookup ignores case and that the proper spelling is reported.
    const struct {
        const char* face;
        const char* reportedName;
        int pitchAndFamily;
    } cases[] = {
        {"Arial", "Arial", 34},
        {"times new roman", "Times New Roman", 18},
        {"Courier New", "Courier New", 49},
        {"MS Sans Serif", "MS Sans Serif", 34},
    };
    for (const auto& c : cases) {
        const std::vector<Reported> reported = Enumerate(c.face);
        ASSERT_EQ(reported.size(), 4u) << c.face;
        std::vector<std::pair<LONG, int>> styles;
        for (const Reported& r : reported) {
            EXPECT_STREQ(r.font.lfFaceName, c.reportedName);
            EXPECT_EQ(r.font.lfPitchAndFamily, c.pitchAndFamily) << c.face;
            EXPECT_EQ(r.font.lfCharSet, ANSI_CHARSET);
            EXPECT_EQ(r.font.lfOutPrecision, OUT_STROKE_PRECIS) << "not a raster font";
            EXPECT_EQ(r.font.lfQuality, DRAFT_QUALITY);
            EXPECT_EQ(r.font.lfWidth, 0);
            EXPECT_EQ(r.type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
            // Only the family bits are compared, since the low bits of tmPitchAndFamily have
            // another meaning: there TMPF_FIXED_PITCH is set for fonts of variable pitch.
            EXPECT_EQ(r.metrics.tmPitchAndFamily & 0xF0, c.pitchAndFamily & 0xF0);
            styles.emplace_back(r.font.lfWeight, r.font.lfItalic);
        }
        // The order counts as well: regular, bold, italic, bold italic.
        EXPECT_EQ(styles, (std::vector<std::pair<LONG, int>>{{400, 0}, {700, 0}, {400, 1}, {700, 1}}));
    }
}

TEST(FontEnumeration, OtherFacesAreClassedByFontconfig) {
    const struct {
        const char* face;
        int family;
        int pitch;
    } cases[] = {
        {"DejaVu Sans", FF_SWISS, VARIABLE_PITCH},
        {"DejaVu Serif", FF_ROMAN, VARIABLE_PITCH},
        {"DejaVu Sans Mono", FF_MODERN, FIXED_PITCH},
        {"Liberation Mono", FF_MODERN, FIXED_PITCH},
    };
    for (const auto& c : cases) {
        const std::vector<Reported> reported = Enumerate(c.face);
        // The number of faces is left open here; what matters is that each one reported has the
        // expected class.
        ASSERT_FALSE(reported.empty()) << c.face;
        for (const Reported& r : reported) {
            EXPECT_STREQ(r.font.lfFaceName, c.face);
            EXPECT_EQ(r.font.lfPitchAndFamily & 0xF0, c.family) << c.face;
            EXPECT_EQ(r.font.lfPitchAndFamily & 0x03, c.pitch) << c.face;
            EXPECT_EQ(r.font.lfOutPrecision, OUT_STROKE_PRECIS);
        }
    }
}

TEST(FontEnumeration, SymbolHasTheSymbolCharacterSetAndUnknownFacesNothing) {
    const std::vector<Reported> symbol = Enumerate("Symbol");
    // One entry only, unlike the four styles of the mapped text faces.
    ASSERT_EQ(symbol.size(), 1u);
    EXPECT_EQ(symbol[0].font.lfCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(symbol[0].metrics.tmCharSet, SYMBOL_CHARSET);

    int answer = 0;
    EXPECT_TRUE(Enumerate("No Such Face Anywhere", &answer).empty());
    // The answer is 1 although the callback never ran, so it cannot be used to tell whether a face
    // exists; the empty list does that.
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(Enumerate(nullptr).empty());
    EXPECT_TRUE(Enumerate("").empty());
}

TEST(FontEnumeration, StopsWhenTheCallbackAnswersZeroAndAnswersItsLastValue) {
    int calls = 0;
    // A lambda without captures converts to the plain function pointer needed here, so the counter
    // travels through the LPARAM. Arial has four styles to report, so a count of 1 shows that the
    // first zero ended the enumeration.
    const int answer = EnumFontFamiliesA(
        nullptr, "Arial",
        [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) {
            ++*reinterpret_cast<int*>(data);
            return 0;
        },
        reinterpret_cast<LPARAM>(&calls));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(calls, 1);
}

}  // namespace
