// The print layout filters made by ProgID from the filter server and linked
// by a chain into an engine filtered picture: the composite print crop cuts
// the picture through its inner crop, the print pad centres it on its colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/kernel/LoadLibrary.h"
#include "tests/VodororDLL/pictures/filtered/FilterTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr unsigned short kReload = 0x7301;
constexpr unsigned short kCalculated = 0x7302;

class PrintLayoutInEngine : public ::testing::Test {
protected:
    testsupport::TempFolder folder_;
    std::string machineStore_ = folder_ / "machine/registry";
    std::string userStore_ = folder_ / "user/registry";
    testsupport::ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", machineStore_.c_str()};
    testsupport::ScopedEnv user_{"OZMAR_USER_REGISTRY", userStore_.c_str()};

    void SetUp() override {
        HMODULE library = LoadLibraryA(OZMAR_FILTER_LIBRARY);
        ASSERT_NE(library, nullptr);
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "DllRegisterServer")));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }

    template <class Interface>
    static Interface* Make(const char* progId, REFIID riid) {
        CLSID clsid{};
        if (FAILED(platform::com::ClsidFromProgId(progId, clsid))) return nullptr;
        Interface* object = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, reinterpret_cast<void**>(&object))))
            return nullptr;
        return object;
    }

    // A filter by ProgID with its parameter text set.
    static IAnimFilter* MakeFilter(const char* progId, const char* text) {
        IAnimFilter* filter = Make<IAnimFilter>(progId, IID_IAnimFilter);
        if (filter == nullptr) return nullptr;
        IAnimFilterParameter* parameters = nullptr;
        filter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&parameters));
        EXPECT_EQ(parameters->SetParameters(text, 1), S_OK);
        parameters->Release();
        return filter;
    }
};

// The chain links the filter between the picture's ends and lets go of it
// before the picture goes.
struct Linked {
    Linked(ComFilterPicture* picture, IAnimFilterChain* chain, IAnimFilter* filter)
        : picture(picture), chain(chain), filter(filter) {
        IUnknown* face = static_cast<IAnimFilterSrcCallsThis*>(picture);
        chain->SetDest(face);
        chain->SetSource(face);
        EXPECT_EQ(chain->InsertByPriority(filter), S_OK);
        picture->SetFilterChain(chain);
    }
    ~Linked() {
        chain->SetDest(nullptr);
        chain->SetSource(nullptr);
        delete picture;
        chain->Release();
        filter->Release();
    }
    ComFilterPicture* picture;
    IAnimFilterChain* chain;
    IAnimFilter* filter;
};

TEST_F(PrintLayoutInEngine, PrintCropCutsThePictureThroughItsInnerCrop) {
    std::unique_ptr<PDibPicture> source(filtertest::MakeSource(40, 23, 5));
    IAnimFilter* filter = MakeFilter("QVFilter.PrintCrop", "MarginL=0.25, MarginR=0.75, MarginB=0.1, MarginT=1");
    ASSERT_NE(filter, nullptr);
    IAnimFilterChain* chain = Make<IAnimFilterChain>("QVFilter.Chain", IID_IAnimFilterChain);
    ASSERT_NE(chain, nullptr);
    Linked line(new ComFilterPicture(-1, source.get(), "print crop", "none", kReload, kCalculated, nullptr, -1),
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
    IAnimFilter* filter = MakeFilter("QVFilter.PrintPad", "AspectRatioX=1, AspectRatioY=1, ForceRatio=1, PadColor=102030");
    ASSERT_NE(filter, nullptr);
    IAnimFilterChain* chain = Make<IAnimFilterChain>("QVFilter.Chain", IID_IAnimFilterChain);
    ASSERT_NE(chain, nullptr);
    Linked line(new ComFilterPicture(-1, source.get(), "print pad", "none", kReload, kCalculated, nullptr, -1),
                chain, filter);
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
