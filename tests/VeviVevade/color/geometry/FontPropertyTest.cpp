// The font record: the setters' limits, bold and weight, equality over the
// validity flags, and building from another record.
#include "VeviVevade/color/geometry/FontProperty.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets all eight attributes with their flags on, so that a test can change one thing and pin any
// difference on it. Tests below count on these values: a refused size must leave the 12, and
// 0x123457 differs from this colour by one.
FontProperty AllValid() {
    FontProperty font;
    font.SetFontName("Arial", true);
    font.SetPitchAndFamily(34, true);
    font.SetCharSet(0, true);
    font.SetFontSize(12, true);
    font.SetFontColor(0x123456, true);
    font.SetBold(false, true);
    font.SetItalic(true, true);
    font.SetUnderline(false, true);
    return font;
}

TEST(FontProperty, TakesOnlyNamesShorterThan64AndSizesFrom1To288) {
    FontProperty font = AllValid();
    const std::string name63(63, 'n');
    // Passing false stores the name but clears the flag that AllValid set. The refused calls below
    // pass true, so a flag that stays false shows that a refused name leaves the flag alone as
    // well as the text.
    font.SetFontName(name63.c_str(), false);
    EXPECT_EQ(font.GetFontName(), name63);
    EXPECT_FALSE(font.IsValidFontName());
    const std::string name64(64, 'm');
    for (const char* refused : {name64.c_str(), "", static_cast<const char*>(nullptr)}) {
        font.SetFontName(refused, true);
        EXPECT_EQ(font.GetFontName(), name63);
        EXPECT_FALSE(font.IsValidFontName());
    }

    struct Case {
        int size;
        int kept;
    };
    for (const Case c : {Case{0, 12}, Case{289, 12}, Case{-5, 12}, Case{288, 288}, Case{1, 1}}) {
        FontProperty sized = AllValid();
        // The flag is cleared first, so only an accepted size can set it. This lets kept != 12
        // double as the expected flag; an accepted case of size 12 would break that check.
        sized.SetFontSize(12, false);
        sized.SetFontSize(c.size, true);
        EXPECT_EQ(sized.GetFontSize(), c.kept) << c.size;
        EXPECT_EQ(sized.IsValidFontSize(), c.kept != 12) << c.size;
    }
}

TEST(FontProperty, BoldAndWeightFollowEachOther) {
    FontProperty font;
    font.SetBold(true, true);
    EXPECT_EQ(font.GetWeight(), 700);
    font.SetBold(false, false);
    EXPECT_EQ(font.GetWeight(), 400);
    EXPECT_FALSE(font.IsValidBold());
    // 551 and 550 lie on either side of the limit for bold. The weight itself is kept exactly: 550
    // stays 550 and does not become the 400 that SetBold(false) gives.
    font.SetWeight(551);
    EXPECT_TRUE(font.IsBold());
    EXPECT_FALSE(font.IsValidBold());  // the weight sets no flag
    font.SetWeight(550);
    EXPECT_FALSE(font.IsBold());
    EXPECT_EQ(font.GetWeight(), 550);
}

TEST(FontProperty, EqualityLooksAtFlagsAndAtValuesOnlyBehindSetFlags) {
    using Change = void (*)(FontProperty&);
    struct Case {
        const char* what;
        Change first;   // applied to one record
        Change second;  // applied to the other
        bool equal;
    };
    // A lambda without captures converts to the function pointer type Change, so a change in the
    // table cannot use local variables.
    const Change none = [](FontProperty&) {};
    // Both records start equal, so the lambdas are the only source of difference. The size case
    // keeps 12 on both sides and clears one flag, which alone must make them unequal.
    const Case cases[] = {
        {"nothing", none, none, true},
        {"weight (bold follows)", none, [](FontProperty& f) { f.SetWeight(900); }, false},
        {"bold values behind cleared flags", [](FontProperty& f) { f.SetBold(false, false); },
         [](FontProperty& f) { f.SetBold(true, false); }, true},
        {"colours behind cleared flags", [](FontProperty& f) { f.SetFontColor(9, false); },
         [](FontProperty& f) { f.SetFontColor(7, false); }, true},
        {"names behind cleared flags", [](FontProperty& f) { f.SetFontName("Courier", false); },
         [](FontProperty& f) { f.SetFontName("Times", false); }, true},
        {"size flag", none, [](FontProperty& f) { f.SetFontSize(12, false); }, false},
        {"colour", none, [](FontProperty& f) { f.SetFontColor(0x123457, true); }, false},
        {"pitch and family", none, [](FontProperty& f) { f.SetPitchAndFamily(35, true); }, false},
        {"character set", none, [](FontProperty& f) { f.SetCharSet(2, true); }, false},
        {"italic", none, [](FontProperty& f) { f.SetItalic(false, true); }, false},
        {"underline", none, [](FontProperty& f) { f.SetUnderline(true, true); }, false},
        {"face name", none, [](FontProperty& f) { f.SetFontName("Arial Black", true); }, false},
    };
    for (const Case& c : cases) {
        FontProperty one = AllValid(), other = AllValid();
        c.first(one);
        c.second(other);
        EXPECT_EQ(one == other, c.equal) << c.what;
        EXPECT_EQ(one != other, !c.equal) << c.what;
    }
    // A copy equals its record, also with attributes left invalid.
    FontProperty partial;
    partial.SetFontSize(30, true);
    const FontProperty copy(partial);
    EXPECT_TRUE(copy == partial);
}

TEST(FontProperty, BuildingFromARecordTurnsColourMinusOneIntoZero) {
    FontProperty font = AllValid();
    font.SetFontColor(-1, true);
    // The constructor that takes a pointer replaces -1 by 0 and keeps the flag set. The copy below
    // takes the record itself and keeps -1, so the two ways of building are not interchangeable.
    const FontProperty built(&font);
    EXPECT_EQ(built.GetFontColor(), 0);
    EXPECT_TRUE(built.IsValidFontColor());
    EXPECT_STREQ(built.GetFontName(), "Arial");
    EXPECT_EQ(built.GetFontSize(), 12);
    const FontProperty copied = font;  // a plain copy keeps every field
    EXPECT_EQ(copied.GetFontColor(), -1);
    font.SetFontColor(0x20, true);
    EXPECT_EQ(FontProperty(&font).GetFontColor(), 0x20);
}

}  // namespace
