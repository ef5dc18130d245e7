// The tonal-levels page's own parameter text and its reading of the
// switches, on the recording host page (the engine hands neither out; the
// page's travel through the engine is in tests/pagehost/TonwertPageTest.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VeviVevade/color/pages/TonwertDialog.h"
#include "tests/VeviVevade/color/pages/ShownPageProbe.h"

namespace {

using pagetest::PageHostDouble;
using pagetest::ShownPageProbe;

class TonwertProbe final : public CTonwertDialog {
public:
    using CTonwertDialog::GetParameters;
    using CTonwertDialog::SetParameters;
};

// Only the switches, Hi and Addhi are followed by a comma; Med, Lo and Addmed run straight into
// the next key. The comparison is exact, so these separators are part of the expected text.
constexpr const char* kTonwertFresh =
    "AutoContrast=1,AutoContrastRGB=0,AutoTone=0,Hi=000,Med=000Lo=000Addhi=000,Addmed=000Addlo=000";

TEST(TonwertDialog, WritesItsFreshTextOnlyIntoABufferLongerThanIt) {
    PageHostDouble host;
    ShownPageProbe<TonwertProbe> page(host, "QVFilter.Tonwert.1");
    const int length = static_cast<int>(std::strlen(kTonwertFresh));
    EXPECT_EQ(page.Text(length + 1), kTonwertFresh);
    EXPECT_EQ(page.Text(length), "<untouched>");
}

TEST(TonwertDialog, EachSwitchIsFoundByItsWholeName) {
    struct Case {
        const char* text;
        bool contrast, rgb, tone;
    };
    // AutoContrast is also the beginning of AutoContrastRGB. In the first case it must keep its
    // fresh 1, and in the second it must take the 0 of its own key, not the 1 of the longer one. A
    // 2 counts as on, "x" leaves AutoTone off, and a number too large for 32 bits leaves
    // AutoContrast on.
    for (const Case& c : {Case{"AutoContrastRGB=1", true, true, false},
                          Case{"AutoContrastRGB=1,AutoContrast=0", false, true, false},
                          Case{"AutoTone=2", true, false, true}, Case{"AutoTone=x", true, false, false},
                          Case{"AutoContrast=99999999999", true, false, false}}) {
        SCOPED_TRACE(c.text);
        PageHostDouble host;
        ShownPageProbe<TonwertProbe> page(host, "QVFilter.Tonwert.1");
        page->SetParameters(c.text);
        EXPECT_EQ(page->IsAutoContrast(), c.contrast);
        EXPECT_EQ(page->IsAutoContrastRgb(), c.rgb);
        EXPECT_EQ(page->IsAutoTone(), c.tone);
        EXPECT_EQ(host.stateSets["ButtonAutoconRGB"], c.rgb ? 1 : 0);
    }
}

TEST(TonwertDialog, ThePairsShowTheSliderOfTheirModeAfterAReadBack) {
    PageHostDouble host;
    ShownPageProbe<TonwertProbe> page(host, "QVFilter.Tonwert.1");
    // One slider of each pair is visible: Hi rather than AddHi, AddMed rather than Med. The pair
    // shares one edit field, which shows the visible slider's value, here 40 and -7.
    page->SetParameters("AutoContrast=0,AutoTone=1,Hi=40,Addmed=-7");
    EXPECT_TRUE(page->GetSlider(CTonwertDialog::kHi)->IsShown());
    EXPECT_FALSE(page->GetSlider(CTonwertDialog::kAddHi)->IsShown());
    EXPECT_TRUE(page->GetSlider(CTonwertDialog::kAddMed)->IsShown());
    EXPECT_FALSE(page->GetSlider(CTonwertDialog::kMed)->IsShown());
    EXPECT_EQ(host.edits["EditTextZahlHi"], "40");
    EXPECT_EQ(host.edits["EditTextZahlMed"], "-7");
    EXPECT_EQ(host.objects.count("ObjectDialog2"), 1u);
    // Hidden sliders are written too, as Med=000 and Addhi=000 show. The minus sign comes on top
    // of the three digits, so -7 becomes -007, where printf's %03d would give -07.
    EXPECT_EQ(page.Text(1024),
              "AutoContrast=0,AutoContrastRGB=0,AutoTone=1,Hi=040,Med=000Lo=000Addhi=000,Addmed=-007Addlo=000");
}

}  // namespace
