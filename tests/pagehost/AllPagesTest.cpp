// Every filter that has a settings page, through the filter creator as a
// host reaches it: CreateDialogByName links the page of the versioned
// ProgID to an engine page, the page names that ProgID, its page class and
// its size, and shown in the host (its filter connected as the row says) it
// equals its reviewed image.  One row per filter class.
#include <gtest/gtest.h>

#include <string>

#include "Interfaces/AnimFilter.h"
#include "Interfaces/AnimFilterDialog.h"
#include "Platform/com/ClassRegistry.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/ReviewedPixels.h"

namespace {

struct PageRow {
    const char* filter;     // the catalogue's name: "QVFilter.<filter>.1"
    const char* pageClass;  // the page its scripts declare
    int width;
    int height;
    // The reviewed image after Show (null: a page of 1 x 1 shows nothing,
    // and the gradation editor, a window of its own, has its own test);
    // the host here has no text service, so the text page starts blank.
    const char* shown;
    // The parameter text of the filter connected before Show ("" for a
    // fresh filter), or null when none is connected.
    const char* connected;
};

constexpr const char* kFresh = "";
constexpr const char* kScaled =
    "KeepProportions=1, AllowEnlarge=0, HorizontalProz=150, VerticalProz=150, MaximumHorizontalSize=640, "
    "MaximumVerticalSize=480";

const PageRow kAllPages[] = {
    {"BlackWhiteness", "TransDialogPage", 249, 136, "blackwhiteness-shown.png", kFresh},
    {"Blur", "TransDialogPage", 249, 136, "blur-shown.png", kFresh},
    {"Emboss", "TransDialogPage", 249, 136, "emboss-shown.png", kFresh},
    {"FindEdges", "TransDialogPage", 249, 249, "findedges-shown.png", kFresh},
    {"Histo", "TransDialogPage", 249, 136, "histo-shown.png", kFresh},
    {"Invert", "TransDialogPage", 249, 136, "invert-shown.png", kFresh},
    {"Sepia", "TransDialogPage", 249, 136, "sepia-shown.png", kFresh},
    {"Sharpen", "TransDialogPage", 249, 136, "sharpen-shown.png", kFresh},
    {"Transparency", "TransDialogPage", 249, 136, "transparency-shown.png", kFresh},
    {"AdoptColor", "AdoptColorPage", 228, 137, "adoptcolor-shown.png", nullptr},
    {"ImgBg", "AdoptColorPage", 228, 137, "imgbg-shown.png", nullptr},
    {"InvertMask", "AdoptColorPage", 228, 137, "invertmask-shown.png", nullptr},
    {"RGBColor", "ColorDialogPage", 248, 277, "color-shown.png", kFresh},
    {"Exposure2", "ColorDialogPage", 248, 277, "exposure2-shown.png", kFresh},
    {"Exposure", "ColorDialogPage", 248, 277, "exposure-shown.png", kFresh},
    {"BrightnessContrast", "ColorDialogPage", 248, 277, "brightnesscontrast-shown.png", kFresh},
    {"DuoColor", "DuoColorPage", 231, 217, "duocolor-shown.png", nullptr},
    {"Gamma", "ColCorExDialogPage", 235, 365, "ccex-shown.png", kFresh},
    {"HSB", "HsbDialogPage", 235, 257, "hsb-shown.png", kFresh},
    {"ColorTuning", "FarbEqualizerPage", 220, 305, "fe-shown.png", kFresh},
    {"Optimize", "OptimizeDialogPage", 248, 311, "opt-shown.png", kFresh},
    {"RgbMixer", "RgbMixerDialogPage", 219, 388, "rgbmixer-shown.png", kFresh},
    {"Tonwert", "TonwertDialogPage", 287, 325, "tonwert-shown.png", kFresh},
    {"Rotate", "DrehDialogPage", 248, 209, "dreh-shown.png", kFresh},
    {"Offset", "HundKDialogPage", 248, 211, "hundk-shown.png", kFresh},
    {"Staub", "HundKDialogPage", 248, 211, "staub-shown.png", kFresh},
    {"Scale100", "Scale100DialogPage", 248, 226, "scale100-shown.png", kScaled},
    {"Scale", "ScaleDialogPage", 248, 226, "scale-shown.png", kScaled},
    {"Crop", "FilterDialogPage", 1, 1, nullptr, nullptr},
    {"PrintCrop", "FilterDialogPage", 1, 1, nullptr, nullptr},
    {"RotCrop", "FilterDialogPage", 1, 1, nullptr, nullptr},
    {"SoftFrame", "SoftFrameDialogPage", 232, 210, "softframe-shown.png", kFresh},
    {"Shadow", "SchattenDialogPage", 220, 380, "schatten-shown.png", kFresh},
    {"Passpartout", "PasspartoutDialogPage", 239, 349, "passpt-shown.png", nullptr},
    {"Rauchglas", "SmokedGlassDialogPage", 239, 289, "smoked-shown.png", nullptr},
    {"Text", "TextDialogPage", 357, 356, "text-blank-shown.png", kFresh},
    {"GradCurves", "GradCurvesDialogPage", 314, 432, nullptr, nullptr},
};

class AllPagesInHost : public pagehost::PageInHost {
protected:
    void SetUp() override {
        PageInHost::SetUp();
        CLSID clsid{};
        ASSERT_EQ(platform::com::ClsidFromProgId("QVFilter.Creator", clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IAnimFilterCreator,
                                   reinterpret_cast<void**>(&creator_)),
                  S_OK);
    }
    void TearDown() override {
        if (creator_ != nullptr) creator_->Release();
    }

    IAnimFilterCreator* creator_ = nullptr;
};

TEST_F(AllPagesInHost, TheCreatorLinksEachFiltersPageNamedClassedAndSizedAndShownItLooksAsReviewed) {
    for (const PageRow& row : kAllPages) {
        SCOPED_TRACE(row.filter);
        const std::string progId = std::string("QVFilter.") + row.filter + ".1";
        auto page = host_->Open(row.filter);
        ASSERT_TRUE(page) << host_->Problem();

        IAnimFilterDialog* linked = page->LinkThroughCreator(creator_, progId.c_str());
        ASSERT_NE(linked, nullptr);
        char name[128] = {};
        EXPECT_EQ(linked->GetFilterName(name, sizeof name), S_OK);
        EXPECT_EQ(std::string(name), progId);
        const char* pageClass = nullptr;
        linked->GetPageClassName(&pageClass);
        EXPECT_STREQ(pageClass, row.pageClass);
        int width = 0;
        int height = 0;
        linked->GetPageSize(&width, &height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
        linked->Release();

        if (row.shown == nullptr) continue;
        pagehost::FilterSet filters(*host_);
        if (row.connected != nullptr) {
            IAnimFilterParameter* filter = filters.Make(row.filter, *row.connected != '\0' ? row.connected : nullptr);
            ASSERT_NE(filter, nullptr);
            page->Connect(filter);
        }
        page->Show();
        // The pointer away from every page: a button under it would show
        // its hover look (earlier tests leave the pointer where they moved it).
        page->Move(1000, 700, false);
        EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, row.width, row.height, row.shown), "");
        page->Close();
    }
}

}  // namespace
