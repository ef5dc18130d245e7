// The RGB mixer page's own parameter text, its menu calls' answers and the
// opening of its channel menu, on the recording host page (the engine hands
// out no page text, and the test host project has no menu pages, so the
// engine opens no menu there; the page's travel through the engine is in
// tests/pagehost/RgbMixerPageTest.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VeviVevade/color/pages/RgbMixerDialog.h"
#include "tests/VeviVevade/color/pages/ShownPageProbe.h"

namespace {

using pagetest::PageHostDouble;
using pagetest::ShownPageProbe;

class RgbMixerProbe final : public CRgbMixerDialog {
public:
    using CRgbMixerDialog::GetParameters;
    using CRgbMixerDialog::SetParameters;
};

constexpr const char* kRgbMixerFresh =
    "BOnK=0,BOnR=1,BOnG=1,BOnB=1,BBypass=0,BRgb0=1,BRgb1=0,BRgb2=0,BRgb3=0,BCon0=0,BCon1=0,BCon2=0,BCon3=0,"
    "kR=000,kG=000kB=000kC=000rR=100,rG=000rB=000rC=000gR=000,gG=100gB=000gC=000bR=000,bG=000bB=100bC=000";

TEST(RgbMixerDialog, WritesItsFreshTextOnlyIntoABufferLongerThanIt) {
    PageHostDouble host;
    ShownPageProbe<RgbMixerProbe> page(host, "QVFilter.RgbMixer.1");
    const int length = static_cast<int>(std::strlen(kRgbMixerFresh));
    EXPECT_EQ(page.Text(length + 1), kRgbMixerFresh);
    EXPECT_EQ(page.Text(length), "<untouched>");
    page->SetParameters("BBypass=1,gB=-150");
    EXPECT_NE(page.Text(1024).find("BBypass=1,"), std::string::npos);
    EXPECT_NE(page.Text(1024).find("gB=-150gC"), std::string::npos);
}

TEST(RgbMixerDialog, TheChannelMenuOpensOnlyOnAColourChannel) {
    PageHostDouble host;
    ShownPageProbe<RgbMixerProbe> page(host, "QVFilter.RgbMixer.1");
    host.Call("BtnChannelMenu");
    EXPECT_EQ(host.menusOpened, std::vector<std::string>{"mn_rgbmixer_channelmenu"});
    host.Call("BtnMonochrome");
    ASSERT_EQ(page->GetCurrentChannel(), 0);
    host.Call("BtnChannelMenu");
    EXPECT_EQ(host.menusOpened.size(), 1u);
}

TEST(RgbMixerDialog, MenuCallsAnswerWithinTheirResultBuffers) {
    PageHostDouble host;
    ShownPageProbe<RgbMixerProbe> page(host, "QVFilter.RgbMixer.1");
    char entry[10];
    EXPECT_EQ(host.Call("mn_rgbmixer_channelmenu_current", nullptr, entry, sizeof entry), 0);
    EXPECT_STREQ(entry, "mne_rgbmi");
    char small[3] = {'a', 'b', 'c'};
    EXPECT_EQ(host.Call("mn_channel_used", "r", small, sizeof small), 0);
    EXPECT_EQ(std::string(small, 3), "abc") << "no room for the integer";
    int used = -1;
    EXPECT_EQ(host.Call("mn_channel_used", "k", &used, sizeof used), 0);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(host.Call("mn_channel_used", nullptr, &used, sizeof used), 0);
    EXPECT_EQ(used, 0);
}

}  // namespace
