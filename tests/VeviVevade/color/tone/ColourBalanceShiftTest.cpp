// The colour balance's row-1 centre shifts of any size, set on the filter
// and through a stored chain text: the centre stays on the circle, so a
// shift of whole turns acts as no shift at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VeviVevade/color/chain/FilterChain.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"
#include "VeviVevade/color/tone/ColorBalanceFilter.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"

namespace {

using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using tonetest::Apply;
using tonetest::Rgb;

// Fully saturated pixels all round the circle (every 15 degrees) and a grey.
std::vector<Rgb> HueRing() {
    std::vector<Rgb> ring;
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const int step = degrees % 60 * 255 / 60;
        switch (degrees / 60) {
            case 0: ring.push_back({255, step, 0}); break;
            case 1: ring.push_back({255 - step, 255, 0}); break;
            case 2: ring.push_back({0, 255, step}); break;
            case 3: ring.push_back({0, 255 - step, 255}); break;
            case 4: ring.push_back({step, 0, 255}); break;
            default: ring.push_back({255, 0, 255 - step}); break;
        }
    }
    ring.push_back({128, 128, 128});
    return ring;
}

// The same shift by whole turns (and the shift that lands on the same
// degree) gives the same bytes; shifts far outside one turn stay inside the
// weight tables.
TEST(ColourBalanceShift, ShiftsOfAnySizeActAsTheirPlaceOnTheCircle) {
    const std::vector<Rgb> ring = HueRing();
    const struct {
        const char* text;
        const char* same;
    } cases[] = {
        {"S16=615, S56=100", "S16=255, S56=100"},    // magenta +615 = +255 degrees
        {"S11=-1000, S51=100", "S11=080, S51=100"},  // red -1000 = +80 degrees
        {"S11=-720, S51=-100", "S11=000, S51=-100"},
        {"S13=2147483647, S53=100", "S13=127, S53=100"},  // 2^31 - 1 = 127 mod 360
        {"S14=-2147483648, S54=100", "S14=-128, S54=100"},
        {"S12=360, S52=100", "S12=000, S52=100"},
    };
    for (const auto& c : cases) {
        const std::vector<Rgb> got = Apply<CGammaFilter>(c.text, ring);
        EXPECT_EQ(got, Apply<CGammaFilter>(c.same, ring)) << c.text;
        EXPECT_NE(got, ring) << c.text << " changed nothing";
    }
}

// A chain text as a page or a stored chain holds it: the chain hands the
// text to the filter in its place, and the pull reads the shift.
TEST(ColourBalanceShift, AChainTextWithAFarShiftPullsSafely) {
    const std::vector<Rgb> ring = HueRing();
    const int n = static_cast<int>(ring.size());
    for (const char* text : {"QVFilter.Gamma.1|S16=615, S56=100;", "QVFilter.Gamma.1|S11=-1000, S51=100;"}) {
        RowPicture in(n, 1), out(n, 1);
        for (int x = 0; x < n; ++x) {
            unsigned char* p = in.Pixel(x, 0);
            p[0] = static_cast<unsigned char>(ring[x][2]);
            p[1] = static_cast<unsigned char>(ring[x][1]);
            p[2] = static_cast<unsigned char>(ring[x][0]);
        }
        BandSourcePicture source(in);
        IAnimFilterChain* chain = nullptr;
        ASSERT_EQ(CreateFilterObject<VeviVevadeChain>(IID_IAnimFilterChain, reinterpret_cast<void**>(&chain)), S_OK);
        chain->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
        auto filter = filtertest::MakeFilter<CGammaFilter>();
        ASSERT_EQ(chain->InsertAt(0, static_cast<IAnimFilter*>(filter.get())), S_OK);
        // The filter in its place takes the item's parameters; no directory
        // is needed for it.
        ASSERT_EQ(chain->SetChainFromText(text, "|", ";", nullptr), S_OK);
        bool changed = false;
        int version = 0;
        filter->IsChanged(&changed, version, true);
        ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK) << text;

        std::string item(text);
        item = item.substr(item.find('|') + 1);
        item.pop_back();
        const std::vector<Rgb> direct = Apply<CGammaFilter>(item.c_str(), ring);
        for (int x = 0; x < n; ++x)
            EXPECT_EQ((Rgb{out.Pixel(x, 0)[2], out.Pixel(x, 0)[1], out.Pixel(x, 0)[0]}), direct[x]) << text << " " << x;
        chain->Release();
        source.SetMeAsDest(nullptr);
    }
}

}  // namespace
