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

}  // namespace
