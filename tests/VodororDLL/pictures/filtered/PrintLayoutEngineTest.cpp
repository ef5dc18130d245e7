// The print layout filters made by ProgID from the filter server and linked
// by a chain into an engine filtered picture: the composite print crop cuts
// the picture through its inner crop, the print pad centres it on its colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Interfaces/AnimFilter.h"
#include "tests/VodororDLL/pictures/filtered/FilterTestSupport.h"
#include "tests/VodororDLL/pictures/filtered/ServerFilterLine.h"

namespace {

constexpr unsigned short kPrintReload = 0x7301;
constexpr unsigned short kPrintCalculated = 0x7302;

class PrintLayoutInEngine : public filtertest::ServerFilterLineTest {
protected:
    // A filter by ProgID with its parameter text set.
    static IAnimFilter* MakeFilter(const char* progId, const char* text) {
        IAnimFilter* filter = Make<IAnimFilter>(progId);
        if (filter == nullptr) return nullptr;
        IAnimFilterParameter* parameters = nullptr;
        filter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&parameters));
        EXPECT_EQ(parameters->SetParameters(text, 1), S_OK);
        parameters->Release();
        return filter;
    }
};

TEST_F(PrintLayoutInEngine, PrintCropCutsThePictureThroughItsInnerCrop) {
    std::unique_ptr<PDibPicture> source(filtertest::MakeSource(40, 23, 5));
    IAnimFilter* filter = MakeFilter("QVFilter.PrintCrop", "MarginL=0.25, MarginR=0.75, MarginB=0.1, MarginT=1");
    ASSERT_NE(filter, nullptr);
    IAnimFilterChain* chain = Make<IAnimFilterChain>("QVFilter.Chain");
    ASSERT_NE(chain, nullptr);
    filtertest::ServerFilterLine line(
        new ComFilterPicture(-1, source.get(), "print crop", "none", kPrintReload, kPrintCalculated, nullptr, -1),
        chain, filter);
    int count = 0;
    ASSERT_EQ(chain->GetCount(&count), S_OK);
    EXPECT_EQ(count, 1);  // the composite is one filter of the chain
    line.picture->KeepSrc(true);
    line.picture->ForceCalc();
    // 40 - round(40 x 0.5) = 20 wide, 23 - round(23 x 0.1) = 21 high, from (10, 2).
    ASSERT_EQ(line.picture->GetXSize(), 20);
    ASSERT_EQ(line.picture->GetYSize(), 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 20; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(line.picture->GetDataRow(y, x)[c], source->GetDataRow(y + 2, x + 10)[c]) << x << "," << y;
}

TEST_F(PrintLayoutInEngine, PrintPadCentresThePictureOnItsColour) {
    std::unique_ptr<PDibPicture> source(filtertest::MakeSource(40, 23, 1));
    *source->GetMaskRow(5, 7) = 255;
    IAnimFilter* filter =
        MakeFilter("QVFilter.PrintPad", "AspectRatioX=1, AspectRatioY=1, ForceRatio=1, PadColor=102030");
    ASSERT_NE(filter, nullptr);
    IAnimFilterChain* chain = Make<IAnimFilterChain>("QVFilter.Chain");
    ASSERT_NE(chain, nullptr);
    filtertest::ServerFilterLine line(
        new ComFilterPicture(-1, source.get(), "print pad", "none", kPrintReload, kPrintCalculated, nullptr, -1), chain,
        filter);
    line.picture->KeepSrc(true);
    line.picture->ForceCalc();
    ASSERT_EQ(line.picture->GetXSize(), 40);
    ASSERT_EQ(line.picture->GetYSize(), 40);
    const unsigned char pad[3] = {0x30, 0x20, 0x10};  // blue, green, red
    const int padY = (40 - 23) / 2;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = y >= padY && y < padY + 23 && !(x == 7 && y - padY == 5);
            for (int c = 0; c < 3; ++c) {
                const unsigned char want = inside ? source->GetDataRow(y - padY, x)[c] : pad[c];
                ASSERT_EQ(line.picture->GetDataRow(y, x)[c], want) << x << "," << y;
            }
            ASSERT_EQ(*line.picture->GetMaskRow(y, x), 0) << x << "," << y;
        }
}

}  // namespace
