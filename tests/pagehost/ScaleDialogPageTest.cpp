// The two scaling pages in the test host: the percent page keeps width and
// height equal while the proportions are kept and limits typed values to
// 1..1000; the absolute page has no upper limit and tells the gallery page
// its maximum size (60018) at every change and (-1, -1) when its filter
// goes; both close on 57808 whose first word is 0 or whose second is 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/ReviewedPixels.h"

namespace {

using pagehost::Host;
using Texts = std::vector<std::string>;
using pagehost::kBegin;
using pagehost::kEnd;
using E = std::vector<UINT>;

constexpr UINT kSize = FilterDialogEvent::kMaximumSize;

class ScalingPage : public testing::Test {
protected:
    void TearDown() override {
        page.reset();
        if (filter != nullptr) filter->Release();
        filter = nullptr;
    }
    // Opens the page of the filter (given the text) and shows it; what came
    // so far is forgotten.
    void Open(const char* name, const char* parameters = nullptr) {
        ASSERT_TRUE(host.Ready()) << host.Problem();
        filter = new pagehost::RecordingFilter(host, name, parameters);
        filter->AddRef();
        ASSERT_TRUE(filter->Ready());
        page = host.Open(name);
        ASSERT_TRUE(page) << host.Problem();
        page->Connect(filter);
        page->Show();
        host.events.clear();
        filter->texts.clear();
    }
    // The 60018 events the gallery page took, as their two words.
    std::vector<std::vector<int32_t>> Sizes() {
        std::vector<std::vector<int32_t>> sizes;
        for (const pagehost::Event& event : host.events) {
            if (event.message != kSize) continue;
            EXPECT_EQ(event.dispatcher, kGalleryPageDispatcher);
            sizes.push_back(event.words);
        }
        return sizes;
    }
    void Type(const char* field, const char* text) {
        page->Objects()->EditTextOn(field);
        page->Objects()->EditTextSet(field, "");
        for (const char* c = text; *c != '\0'; ++c) page->Type(*c);
        page->Turns(2);
    }

    Host& host = pagehost::SharedHost();
    pagehost::RecordingFilter* filter = nullptr;
    std::unique_ptr<pagehost::ShownPage> page;
};

TEST_F(ScalingPage, PercentProportionsRaiseTheSmallerValueAndSwitchedOffSendOnlyTheFlag) {
    Open("Scale100", "KeepProportions=0, HorizontalProz=150, VerticalProz=80");
    EXPECT_EQ(page->EditText("EditTextZahlH"), "150");
    EXPECT_EQ(page->EditText("EditTextZahlV"), "80");
    EXPECT_EQ(page->StateSet("ButtonProport"), 0);
    ASSERT_TRUE(page->ClickButton("ButtonProport"));
    EXPECT_EQ(filter->texts, (Texts{"KeepProportions=1", "VerticalProz=150"}));
    EXPECT_EQ(page->EditText("EditTextZahlH"), "150");
    EXPECT_EQ(page->EditText("EditTextZahlV"), "150");
    EXPECT_EQ(page->StateSet("ButtonProport"), 1);
    filter->texts.clear();
    ASSERT_TRUE(page->ClickButton("ButtonProport"));
    EXPECT_EQ(filter->texts, (Texts{"KeepProportions=0"}));
    page->Close();
}

TEST_F(ScalingPage, PercentTypedValuesAreLimitedOnTheNextTurn) {
    struct Case {
        const char* proportions;
        const char* typed;
        Texts sent;
        const char* width;
        const char* height;
    };
    // The field's own range (1..1000) limits what it shows.
    for (const Case& c :
         {Case{"KeepProportions=1", "5000", {"HorizontalProz=1000", "VerticalProz=1000"}, "1000", "1000"},
          Case{"KeepProportions=0", "5000", {"HorizontalProz=1000"}, "1000", "100"},
          Case{"KeepProportions=0", "0", {"HorizontalProz=1"}, "1", "100"}}) {
        Open("Scale100", c.proportions);
        Type("EditTextZahlH", c.typed);
        EXPECT_EQ(filter->texts, c.sent) << c.proportions << " " << c.typed;
        EXPECT_EQ(page->EditText("EditTextZahlH"), c.width) << c.typed;
        EXPECT_EQ(page->EditText("EditTextZahlV"), c.height) << c.typed;
        EXPECT_EQ(host.Messages(), (E{kBegin, kEnd}));
        page->Close();
        TearDown();
    }
}

TEST_F(ScalingPage, PercentHeldArrowStepsBothFieldsAndTheReleaseSendsTheWidth) {
    Open("Scale100", "KeepProportions=1, HorizontalProz=998, VerticalProz=998");
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonHR", &x, &y));
    page->Press(x, y);
    page->Wait(900);  // the repeats stop at 1000
    EXPECT_EQ(page->EditText("EditTextZahlH"), "1000");
    EXPECT_EQ(page->EditText("EditTextZahlV"), "1000");
    EXPECT_TRUE(filter->texts.empty()) << "nothing while held";
    page->Release(x, y);
    EXPECT_EQ(filter->texts, (Texts{"HorizontalProz=1000", "VerticalProz=1000"}));
    page->Close();
}

TEST_F(ScalingPage, AbsoluteChangesTellTheGalleryPageTheStoredMaximumSize) {
    Open("Scale", "MaximumHorizontalSize=640, MaximumVerticalSize=480");
    // The field's range (1..9999) turns a negative text into 1 as it is
    // set; a key then makes the page read it on the next turn.
    page->Objects()->EditTextSet("EditTextZahlV", "-5");
    page->Type('x');
    page->Turns(2);
    EXPECT_EQ(filter->texts, (Texts{"MaximumVerticalSize=1"}));
    EXPECT_EQ(Sizes(), (std::vector<std::vector<int32_t>>{{640, 1}}));

    host.events.clear();
    filter->texts.clear();
    ASSERT_TRUE(page->ClickButton("ButtonEnlarge"));
    EXPECT_EQ(filter->texts, (Texts{"AllowEnlarge=1"}));
    EXPECT_EQ(Sizes(), (std::vector<std::vector<int32_t>>{{640, 1}}));

    // A held minus arrow at 1 stays at 1; the release sends the field.
    page->Objects()->EditTextSet("EditTextZahlH", "2");
    host.events.clear();
    filter->texts.clear();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonHL", &x, &y));
    page->Press(x, y);
    page->Wait(700);
    EXPECT_EQ(page->EditText("EditTextZahlH"), "1");
    page->Release(x, y);
    EXPECT_EQ(filter->texts, (Texts{"MaximumHorizontalSize=1"}));
    ASSERT_FALSE(Sizes().empty());
    EXPECT_EQ(Sizes().front(), (std::vector<int32_t>{640, 1})) << "while held: the stored values";
    EXPECT_EQ(Sizes().back(), (std::vector<int32_t>{1, 1}));

    host.events.clear();
    page->Call("ButtonTopDelete");
    EXPECT_EQ(Sizes(), (std::vector<std::vector<int32_t>>{{-1, -1}}));
    page->Close();
}

TEST_F(ScalingPage, TheCloseBroadcastClosesOnAFirstWordOfZeroOrASecondOfTwo) {
    struct Case {
        CloseBroadcastWords words;
        bool closes;
    };
    for (const char* name : {"Scale100", "Scale"}) {
        for (const Case& c : {Case{{0, 5}, true}, Case{{1, 2}, true}, Case{{1, 5}, false}}) {
            Open(name);
            CloseBroadcastWords words = c.words;
            EXPECT_EQ(host.Broadcast(FilterDialogEvent::kCloseBroadcast, &words, sizeof words), 0) << "not handled";
            EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonProport") == nullptr, c.closes)
                << name << " " << c.words.word0 << "," << c.words.word1;
            if (c.closes)
                page->DropReference();
            else
                page->Close();
            TearDown();
        }
    }
}

TEST_F(ScalingPage, EachScalingPageLooksAsReviewedShownAndAfterAnEdit) {
    struct Case {
        const char* filter;
        const char* family;
    };
    for (const Case& c : {Case{"Scale100", "scale100"}, Case{"Scale", "scale"}}) {
        Open(c.filter,
             "KeepProportions=1, AllowEnlarge=0, HorizontalProz=150, VerticalProz=150, "
             "MaximumHorizontalSize=640, MaximumVerticalSize=480");
        page->Move(2, 2, false);  // off every button
        page->Wait(100);
        const std::string shownName = std::string(c.family) + "-shown.png";
        EXPECT_EQ(pagehost::ShownAsReviewed(host, 248, 226, shownName.c_str()), "") << shownName;
        if (platform::WindowBackendName(host.Window()->GetHWnd()) != "headless") {
            page->Close();
            TearDown();
            continue;
        }
        // An edit: proportions off, the width one step down.
        page->Call("ButtonProport");
        page->Call("ButtonHLDown");
        page->Call("ButtonHL");
        page->Wait(100);
        const std::string editedName = std::string(c.family) + "-edited.png";
        EXPECT_EQ(pagehost::ShownAsReviewed(host, 248, 226, editedName.c_str()), "") << editedName;
        page->Close();
        TearDown();
    }
}

}  // namespace
