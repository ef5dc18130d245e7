// The settings pages in their host: the test host project (compiled from
// tests/pagehost/project by the compile command) loaded into the authoring
// engine, the filter server registered and reached by ProgID, and each
// settings page shown as its host shows one: the filter's CreateDialog, the
// page's scripts compiled into an engine page of the class
// "FilterDialogPage" in a headless engine window wrapped in COAnimPage,
// Link, the filters connected, Show, the page's turns, Close.  Receivers on
// "QV_FilterDialog_Dispatcher", "GalleryPage" and "ProcessFilterHistoryPage"
// record what the page sends.  One host project per process (the filter server hands its pictures and texts to
// the first project only).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "tests/pagehost/PageHost.h"

namespace {

using pagehost::Host;
using E = std::vector<UINT>;

constexpr UINT kBegin = FilterDialogEvent::kBeginChange;
constexpr UINT kEnd = FilterDialogEvent::kEndChange;

class SettingsPageInHost : public testing::Test {
protected:
    static void SetUpTestSuite() { host_ = new Host(OZMAR_PAGEHOST_PROJECT, OZMAR_FILTER_LIBRARY); }
    static void TearDownTestSuite() {
        delete host_;
        host_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(host_->Ready()) << host_->Problem(); }

    static inline Host* host_ = nullptr;
};

TEST_F(SettingsPageInHost, WithoutFiltersTheApplyButtonIsPressedAndAClickOnlyBracketsTheChange) {
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Show();
    EXPECT_EQ(page->StateSet("ButtonTop"), 1);
    int enabled = -1;
    EXPECT_EQ(page->Call("ButtonTopCopyEnabled", nullptr, &enabled, sizeof enabled), 0);
    EXPECT_EQ(enabled, 1);
    host_->events.clear();
    page->Call("ButtonTop");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));

    page->Dialog()->SetModified();
    host_->events.clear();
    page->Call("ButtonTop");
    ASSERT_EQ(host_->Messages(), (E{kBegin, FilterDialogEvent::kModifiedChange, kEnd}));
    EXPECT_EQ(host_->events[1].text, "QVFilter.Sepia.1");
    EXPECT_EQ(host_->events[1].dispatcher, kFilterDialogDispatcher);
    host_->events.clear();
    page->Call("ButtonTop");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    page->Close();
}

TEST_F(SettingsPageInHost, AgreeingFiltersLoadTheControlsAndAnotherValuePressesTheApplyButton) {
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    IAnimFilter* first = host_->MakeFilter("Sepia", "Sepia=42");
    IAnimFilter* second = host_->MakeFilter("Sepia", "Sepia=42");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    IAnimFilterParameter* firstParameters = nullptr;
    IAnimFilterParameter* secondParameters = nullptr;
    first->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&firstParameters));
    second->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&secondParameters));
    page->Connect(firstParameters);
    page->Connect(secondParameters);
    page->Show();
    EXPECT_EQ(page->EditText("EditTextZahl"), "42");
    EXPECT_EQ(page->StateSet("ButtonTop"), 0);

    secondParameters->SetParameters("Sepia=10", 1);
    host_->Refresh();
    EXPECT_EQ(page->StateSet("ButtonTop"), 1);
    EXPECT_EQ(page->EditText("EditTextZahl"), "42") << "the controls keep their values";
    page->Close();
    page.reset();
    firstParameters->Release();
    secondParameters->Release();
    first->Release();
    second->Release();
}

// Filters of the host, released with the fixture.
class Filters {
public:
    explicit Filters(Host& host) : m_host(host) {}
    ~Filters() {
        for (IAnimFilterParameter* face : m_faces) face->Release();
        for (IAnimFilter* filter : m_filters) filter->Release();
    }
    IAnimFilterParameter* Make(const char* name, const char* parameters = nullptr) {
        IAnimFilter* filter = m_host.MakeFilter(name, parameters);
        if (filter == nullptr) return nullptr;
        IAnimFilterParameter* face = nullptr;
        filter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&face));
        m_filters.push_back(filter);
        m_faces.push_back(face);
        return face;
    }

private:
    Host& m_host;
    std::vector<IAnimFilter*> m_filters;
    std::vector<IAnimFilterParameter*> m_faces;
};

std::string ParametersOf(IAnimFilterParameter* filter) {
    char text[1024] = {};
    filter->GetParameters(text, 1023);
    return text;
}

TEST_F(SettingsPageInHost, TheKnobShowsTheValueFromTheFirstShow) {
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Show();
    EXPECT_EQ(page->EditText("EditTextZahl"), "0");
    EXPECT_EQ(page->GroupX("DragGroupSlider"), -69) << "0 sits at the left end";
    host_->events.clear();
    page->Turns(3);
    EXPECT_EQ(host_->Messages(), E{}) << "the knob's own move only re-arms the drag";
    page->Close();
    page.reset();

    // Black-and-white starts at 100: at the right end.
    Filters filters(*host_);
    auto blackWhite = host_->Open("BlackWhiteness");
    ASSERT_TRUE(blackWhite) << host_->Problem();
    blackWhite->Show();
    EXPECT_EQ(blackWhite->EditText("EditTextZahl"), "100");
    EXPECT_EQ(blackWhite->GroupX("DragGroupSlider"), 69);
    // A filter connected later takes the page's fresh value when applied.
    IAnimFilterParameter* filter = filters.Make("BlackWhiteness", "BlackWhiteNess=30");
    blackWhite->Connect(filter);
    EXPECT_TRUE(blackWhite->ClickButton("ButtonTop"));
    EXPECT_EQ(ParametersOf(filter), "BlackWhiteNess=100");
    blackWhite->Close();
}

TEST_F(SettingsPageInHost, DraggingTheKnobSendsEveryStepAndEndsOnceAfterTheRelease) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Sepia");
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonSlider", &x, &y));
    host_->events.clear();
    // The engine moves a held knob with the turns of a held press: every
    // 50 ms once half a second has passed.
    page->Press(x, y);
    page->Wait(510);
    page->Move(x + 10, y, true);
    page->Wait(110);
    page->Move(x + 30, y, true);
    page->Wait(110);
    EXPECT_EQ(page->GroupX("DragGroupSlider"), -39);
    EXPECT_EQ(page->EditText("EditTextZahl"), "22");
    EXPECT_EQ(ParametersOf(filter), "Sepia=022");
    page->Release(x + 30, y);
    page->Turns(2);
    const std::vector<UINT> messages = host_->Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), kEnd);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kEnd), 1);
    EXPECT_GE(std::count(messages.begin(), messages.end(), kBegin), 2) << "one per step";
    page->Close();
}

TEST_F(SettingsPageInHost, HoldingPlusRepeatsOnTheEngineClockUpToTheMaximumInsideOnePair) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Sepia", "Sepia=97");
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    ASSERT_EQ(page->EditText("EditTextZahl"), "97");
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("sundw_bu_plusscharf", &x, &y));
    host_->events.clear();
    page->Press(x, y);
    EXPECT_EQ(page->EditText("EditTextZahl"), "98") << "the press steps once";
    page->Wait(390);
    EXPECT_EQ(page->EditText("EditTextZahl"), "98") << "the repeats begin after 400 ms";
    page->Wait(1000);  // two more steps reach 100, the rest send nothing
    EXPECT_EQ(page->EditText("EditTextZahl"), "100");
    EXPECT_EQ(ParametersOf(filter), "Sepia=100");
    EXPECT_EQ(page->GroupX("DragGroupSlider"), 69);
    EXPECT_EQ(host_->Messages(), (E{kBegin}));
    page->Release(x, y);
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));

    // At the maximum the plus button is disabled, so only the script's
    // calls can come: they bracket and send nothing between.
    host_->events.clear();
    page->Press(x, y);
    page->Release(x, y);
    EXPECT_EQ(host_->Messages(), E{});
    page->Call("bu_plusscharf_dwnrep");
    page->Call("bu_plusscharf_clk");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    page->Close();
}

TEST_F(SettingsPageInHost, ATypedValueIsClampedOnTheNextTurnAndSentWithOnePair) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Sepia");
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonSlider", &x, &y));
    host_->events.clear();
    for (char typed : std::string("150")) page->Type(typed);
    page->Turns(1);  // the three keys arrive, the next turn compares
    EXPECT_EQ(page->EditText("EditTextZahl"), "100");
    EXPECT_EQ(page->GroupX("DragGroupSlider"), 69);
    EXPECT_EQ(ParametersOf(filter), "Sepia=100");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    page->Close();
}

}  // namespace
