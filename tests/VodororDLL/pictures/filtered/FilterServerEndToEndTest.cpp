// A filtered picture computed through the filter server: the library
// registers itself, a chain and a brightness filter are made by ProgID (which
// loads the library by its registered path), and the chain links the filter
// between the picture's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "tests/VodororDLL/pictures/filtered/FilterTestSupport.h"
#include "tests/VodororDLL/pictures/filtered/ServerFilterLine.h"

using filtertest::EventRecorder;
using filtertest::MakeSource;

namespace {

constexpr unsigned short kServerReload = 0x7301;
constexpr unsigned short kServerCalculated = 0x7302;

class FilterServerEndToEnd : public filtertest::ServerFilterLineTest {
protected:
    // A brightness filter by ProgID, with the parameter text of the page.
    static IAnimFilter* MakeBrightness() {
        IAnimFilter* filter = Make<IAnimFilter>("QVFilter.BrightnessContrast");
        if (filter == nullptr) return nullptr;
        IAnimFilterParameter* parameters = nullptr;
        filter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&parameters));
        EXPECT_EQ(parameters->SetParameters("Brightness=020, Contrast=000, Saturation=000", 1), S_OK);
        parameters->Release();
        return filter;
    }

    static IAnimFilterChain* MakeChain() { return Make<IAnimFilterChain>("QVFilter.Chain"); }

    // A source with levels up to 255 and a mask that is not uniform.
    static PDibPicture* MakeBrightSource() {
        PDibPicture* source = MakeSource(40, 23, 3);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 40; ++x) {
                source->GetDataRow(y, x)[2] = static_cast<unsigned char>((x * 7 + y * 13) % 256);
                *source->GetMaskRow(y, x) = static_cast<unsigned char>((x + y) % 3 == 0 ? 128 : 0);
            }
        return source;
    }

    // Every byte of `shown` is the source's + 51 (limited to 255); the mask
    // is the source's.
    static std::string Difference(PDibPicture* source, PDibPicture* shown) {
        for (int y = 0; y < source->GetYSize(); ++y)
            for (int x = 0; x < source->GetXSize(); ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int want = std::min(255, source->GetDataRow(y, x)[c] + 51);
                    if (shown->GetDataRow(y, x)[c] != want)
                        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " byte " + std::to_string(c);
                }
                if (*shown->GetMaskRow(y, x) != *source->GetMaskRow(y, x))
                    return "mask " + std::to_string(x) + "," + std::to_string(y);
            }
        return "";
    }
};

TEST_F(FilterServerEndToEnd, BrightnessOnTheCallingThread) {
    std::unique_ptr<PDibPicture> source(MakeBrightSource());
    IAnimFilter* filter = MakeBrightness();
    ASSERT_NE(filter, nullptr);
    IAnimFilterChain* chain = MakeChain();
    ASSERT_NE(chain, nullptr);
    filtertest::ServerFilterLine line(
        new ComFilterPicture(-1, source.get(), "descriptor", "none", kServerReload, kServerCalculated, nullptr, -1),
        chain, filter);
    int count = 0;
    ASSERT_EQ(chain->GetCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    line.picture->KeepSrc(true);
    line.picture->ForceCalc();
    ASSERT_EQ(line.picture->GetXSize(), 40);
    ASSERT_EQ(line.picture->GetYSize(), 23);
    EXPECT_EQ(Difference(source.get(), line.picture), "");

    // Pulls of the pixels alone, the mask alone and both give the same.
    IAnimFilterDestCallsThis* pull = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&pull)), S_OK);
    auto rowsOf = [](std::vector<std::vector<unsigned char>>& rows) {
        std::vector<unsigned char*> pointers;
        for (auto& row : rows) pointers.push_back(row.data());
        return pointers;
    };
    std::vector<std::vector<unsigned char>> pixelsOnly(23, std::vector<unsigned char>(120)), pixelsBoth = pixelsOnly;
    std::vector<std::vector<unsigned char>> maskOnly(23, std::vector<unsigned char>(40)), maskBoth = maskOnly;
    auto p1 = rowsOf(pixelsOnly), p2 = rowsOf(pixelsBoth), m1 = rowsOf(maskOnly), m2 = rowsOf(maskBoth);
    EXPECT_EQ(pull->Blit(0, 0, 0, 0, 40, 23, p1.data(), nullptr), S_OK);
    EXPECT_EQ(pull->Blit(0, 0, 0, 0, 40, 23, nullptr, m1.data()), S_OK);
    EXPECT_EQ(pull->Blit(0, 0, 0, 0, 40, 23, p2.data(), m2.data()), S_OK);
    // Without mask rows the source picture draws its partly transparent
    // pixels blended over the cleared rows, so only the opaque ones compare.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 40; ++x) {
            if (*source->GetMaskRow(y, x) != 0) continue;
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(pixelsOnly[y][3 * x + c], pixelsBoth[y][3 * x + c]) << x << "," << y;
                ASSERT_EQ(pixelsBoth[y][3 * x + c], line.picture->GetDataRow(y, x)[c]) << x << "," << y;
            }
        }
    EXPECT_EQ(maskOnly, maskBoth);
    EXPECT_EQ(maskBoth[22][1], *source->GetMaskRow(22, 1));
    pull->Release();
}

TEST_F(FilterServerEndToEnd, BrightnessOnTheJobThread) {
    EventRecorder recorder(filtertest::TestDispatcher(), kServerCalculated);
    std::unique_ptr<PDibPicture> source(MakeBrightSource());
    IAnimFilter* filter = MakeBrightness();
    ASSERT_NE(filter, nullptr);
    IAnimFilterChain* chain = MakeChain();
    ASSERT_NE(chain, nullptr);
    filtertest::ServerFilterLine line(new ComFilterPicture(-1, source.get(), "job", recorder.dispatcher(),
                                                           kServerReload, kServerCalculated, nullptr, -1),
                                      chain, filter);
    line.picture->KeepSrc(true);
    line.picture->DetectChanges();
    ASSERT_TRUE(recorder.WaitFor(kServerCalculated, 1));
    EXPECT_EQ(Difference(source.get(), line.picture), "");
}

}  // namespace
