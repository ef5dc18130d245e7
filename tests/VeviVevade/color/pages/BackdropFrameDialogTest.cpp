// The frame pages (scalable backdrop, frosted glass) on the recording host
// page: their own texts, the arrows' steps and bounds (the engine's fields
// keep their texts inside the script's ranges, so values below them are
// tested here), what a release, a typed field and the radius check send to
// a real filter behind a spy, the backdrop's size-mode buttons and the
// keys read from a filter's text.  What travels through the real engine
// and picker is in tests/pagehost/BackdropFramePageTest.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Platform/com/ComObject.h"
#include "VeviVevade/color/pages/PasspartoutDialog.h"
#include "VeviVevade/color/pages/RauchGlasDialog.h"
#include "tests/VeviVevade/color/pages/ShownPageProbe.h"

namespace {

using pagetest::kBegin;
using pagetest::kEnd;
using pagetest::PageHostDouble;
using pagetest::ShownPageProbe;
using E = std::vector<UINT>;
using S = std::vector<std::string>;

// The using-declarations make these members public, so the tests can call them without a change to
// the page classes.
template <class Dialog>
class FrameProbe final : public Dialog {
public:
    using Dialog::ApplyToFilters;
    using Dialog::GetParameters;
    using Dialog::SetParameters;
};
using BackdropProbe = FrameProbe<CPasspartoutDialog>;
using GlassProbe = FrameProbe<CRauchglasDialog>;

// A real filter of the page's kind, given the page's fresh text (so that
// the refreshes after each send find page and filter agreeing), behind a
// sink that notes every text the page sends with the number of host events
// sent before it.
class RecordingSink final : public platform::com::ComObject<IAnimFilterParameter> {
public:
    // Takes over the reference to the filter that the destructor releases. The host is held by
    // reference only and must outlive the sink.
    RecordingSink(const char* name, const char* text, PageHostDouble& host)
        : m_host(host), m_pFilter(pagetest::MakeFilter(name, text)) {}
    ~RecordingSink() override {
        if (m_pFilter != nullptr) m_pFilter->Release();
    }
    // Text and event count are noted before the text is passed on, so nothing the filter does with
    // it can shift the count. A count of 1 after a cleared event list means that one event, the
    // begin, came before the text.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override {
        texts.emplace_back(text);
        eventsBefore.push_back(m_host.events.size());
        return m_pFilter->SetParameters(text, flag);
    }
    // The reading calls and the named values go through unrecorded, so the page gets a real
    // filter's answers and the notes hold nothing but SetParameters texts.
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override {
        return m_pFilter->GetParameters(buffer, length);
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override {
        return m_pFilter->GetAcceptedParameters(buffer, length);
    }
    HRESULT STDMETHODCALLTYPE SetNamedValue(const char* name, const char* value) override {
        return m_pFilter->SetNamedValue(name, value);
    }
    HRESULT STDMETHODCALLTYPE GetNamedValue(const char* name, char* buffer, int length) override {
        return m_pFilter->GetNamedValue(name, buffer, length);
    }

    S texts;
    // Runs parallel to texts: entry i belongs to text i, so both must be filled and cleared
    // together.
    std::vector<size_t> eventsBefore;

private:
    PageHostDouble& m_host;
    IAnimFilterParameter* m_pFilter;
};

// The sink owned for a scope.
class SpiedFilter {
public:
    // Defined further down, after the fresh texts it chooses from.
    SpiedFilter(const char* name, PageHostDouble& host);
    ~SpiedFilter() { m_pSink->Release(); }
    SpiedFilter(const SpiedFilter&) = delete;
    SpiedFilter& operator=(const SpiedFilter&) = delete;
    RecordingSink* operator->() { return m_pSink; }
    RecordingSink* get() { return m_pSink; }
    // Connects the sink to the page and gives page and filter the text.
    template <class Page>
    void ConnectAndRead(Page& page, const char* text) {
        // The page sees the sink as its filter; what it sends from now on passes through the
        // notes.
        pagetest::Connect(page.operator->(), m_pSink);
        Read(page, text);
    }
    // Gives page and filter the text.
    template <class Page>
    void Read(Page& page, const char* text) {
        // Both sides must get the same text. Were only the page given it, the refresh after the
        // next send would read the filter's differing values back into the page. An empty text
        // names no key and leaves both at their fresh values.
        page->SetParameters(text);
        m_pSink->SetParameters(text, 1);
        // The text just given to the filter went through the sink and was noted like one of the
        // page's, so the notes are emptied before the test begins.
        Clear();
    }
    void Clear() {
        m_pSink->texts.clear();
        m_pSink->eventsBefore.clear();
    }

private:
    RecordingSink* m_pSink;
};

// Used both as the filter's starting text and as the text expected of a new page, so order, digits
// and the three-figure transparency must match the page's own output exactly.
constexpr const char* kBackdropFresh =
    "BordersizeOn=1,Borderhori=1,Borderverti=1,TotalHori=150,TotalVerti=150,Radius=5,Blue=105,Green=0,Red=0,"
    "Poscorhori=0,Poscorverti=0,Transparency=000";
// Differs from the backdrop's in the border sizes (10, not 1) and in the colour (180 grey, not
// blue 105).
constexpr const char* kGlassFresh =
    "BordersizeOn=1,Borderhori=10,Borderverti=10,TotalHori=150,TotalVerti=150,Radius=5,Blue=180,Green=180,"
    "Red=180,Poscorhori=0,Poscorverti=0,Transparency=000";
// The name must fit the page under test: "Rauchglas" gets the glass text and any other name the
// backdrop's.
SpiedFilter::SpiedFilter(const char* name, PageHostDouble& host)
    : m_pSink(new RecordingSink(name, std::strcmp(name, "Rauchglas") == 0 ? kGlassFresh : kBackdropFresh, host)) {
    // Takes the reference that the destructor gives back, so the sink lives at least as long as
    // this object.
    m_pSink->AddRef();
}

constexpr UINT kModified = FilterDialogEvent::kModifiedChange;

TEST(FramePages, WriteTheirFreshTextsOnlyIntoBuffersLongerThanThem) {
    PageHostDouble host;
    {
        ShownPageProbe<BackdropProbe> page(host, "QVFilter.Passpartout.1");
        const int length = static_cast<int>(std::strlen(kBackdropFresh));
        EXPECT_EQ(page.Text(length + 1), kBackdropFresh);
        // A buffer of exactly the text's length has no room for the terminating zero; the page
        // then writes nothing at all, not a shortened text.
        EXPECT_EQ(page.Text(length), "<untouched>");
        EXPECT_EQ(host.edits["EditTextZahlBorderhori"], "1");
        EXPECT_EQ(host.edits["EditTextZahlRadius"], "5");
        EXPECT_EQ(host.stateSets["ButtonBordersize"], 1);
        EXPECT_EQ(host.stateSets["ButtonObjectsize"], 0);
    }
    PageHostDouble glassHost;
    ShownPageProbe<GlassProbe> glass(glassHost, "QVFilter.Rauchglas.1");
    const int length = static_cast<int>(std::strlen(kGlassFresh));
    EXPECT_EQ(glass.Text(length + 1), kGlassFresh);
    EXPECT_EQ(glass.Text(length), "<untouched>");
    EXPECT_EQ(glassHost.edits["EditTextZahlBorderverti"], "10");
    // The glass page shows its Radius key in a field named Blur, while the backdrop's field is
    // named Radius.
    EXPECT_EQ(glassHost.edits["EditTextZahlBlur"], "5");
    // Asked with count, since operator[] would itself create the entry.
    EXPECT_EQ(glassHost.buttons.count("ButtonBordersize"), 0u) << "the frosted glass has no mode buttons";
}

// In border mode the sizes stay within -50 and 1000, in total mode within 1 and 1000. The radius
// stops at 0 but still steps up at 20000, and the position corrections step on at -3000 and 1000.
// From -48 four presses give -49, -50, -50, -50. A value already outside is brought to the bound:
// 2000 with one step up becomes 1000. A text that is no number counts as 0, so "abc" becomes 1.
TEST(FramePages, HeldArrowsStepTheirFieldsWithinTheirBoundsAndSendNothing) {
    struct Case {
        bool glass;
        const char* mode;  // a parameter text read first
        const char* field;
        const char* call;
        const char* start;
        int presses;
        const char* expected;
    };
    const Case cases[] = {
        {false, "", "EditTextZahlBorderhori", "ButtonBorderHoriLeftDown", "0", 1, "-1"},
        {false, "", "EditTextZahlBorderhori", "ButtonBorderHoriLeftDown", "-48", 4, "-50"},
        {false, "", "EditTextZahlBorderverti", "ButtonBorderVertiRightDown", "998", 4, "1000"},
        {false, "BordersizeOn=0", "EditTextZahlBorderhori", "ButtonBorderHoriLeftDown", "3", 4, "1"},
        {false, "BordersizeOn=0", "EditTextZahlBorderverti", "ButtonBorderVertiRightDown", "2000", 1, "1000"},
        {false, "", "EditTextZahlRadius", "ButtonRadiusLeftDown", "1", 3, "0"},
        {false, "", "EditTextZahlRadius", "ButtonRadiusRightDown", "20000", 1, "20001"},
        {false, "", "EditTextZahlPoscorhori", "ButtonPosCorHoriLeftDown", "-3000", 2, "-3002"},
        {true, "", "EditTextZahlBorderhori", "ButtonBorderHoriLeftDown", "0", 1, "-1"},
        {true, "", "EditTextZahlBorderhori", "ButtonBorderHoriLeftDown", "-49", 3, "-50"},
        {true, "BordersizeOn=0", "EditTextZahlBorderverti", "ButtonBorderVertiLeftDown", "2", 3, "1"},
        {true, "", "EditTextZahlBlur", "ButtonBlurLeftDown", "0", 2, "0"},
        {true, "", "EditTextZahlBlur", "ButtonBlurRightDown", "100", 2, "102"},
        {true, "", "EditTextZahlPoscorverti", "ButtonPosCorVertiRightDown", "1000", 1, "1001"},
        {true, "", "EditTextZahlPoscorhori", "ButtonPosCorHoriRightDown", "abc", 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " from " + c.start + (c.glass ? " (glass)" : " (backdrop)"));
        // Host, filter and page are new for each case, so no field or mode carries over.
        PageHostDouble host;
        SpiedFilter filter(c.glass ? "Rauchglas" : "Passpartout", host);
        // Generic because the two page probes are different types; the steps and checks are the
        // same for both.
        auto run = [&](auto& page) {
            filter.ConnectAndRead(page, c.mode);
            // Written past the page, as if the user had left this text in the field: the arrow has
            // to start from the field, not from the value the page read.
            host.edits[c.field] = c.start;
            host.events.clear();
            for (int i = 0; i < c.presses; ++i) host.Call(c.call);
            EXPECT_EQ(host.edits[c.field], c.expected);
            // A held arrow changes only the field. The text goes out on the release, whose call
            // has the same name without "Down".
            EXPECT_TRUE(filter->texts.empty());
            EXPECT_TRUE(host.events.empty());
        };
        if (c.glass) {
            ShownPageProbe<GlassProbe> page(host, "QVFilter.Rauchglas.1");
            run(page);
        } else {
            ShownPageProbe<BackdropProbe> page(host, "QVFilter.Passpartout.1");
            run(page);
        }
    }
}

TEST(FramePages, AReleasedSizeArrowSendsTheModesKeyInAPairWithTheModifiedNoticeInside) {
    PageHostDouble host;
    SpiedFilter filter("Rauchglas", host);
    {
        ShownPageProbe<GlassProbe> page(host, "QVFilter.Rauchglas.1");
        filter.ConnectAndRead(page, "");
        // Brings the modified notice into the next send; the releases below that lack this call
        // give only a begin and an end.
        page->SetModified();
        host.edits["EditTextZahlBorderhori"] = "12";
        filter.Clear();
        host.events.clear();
        host.Call("ButtonBorderHoriRight");
        EXPECT_EQ(filter->texts, S{"Borderhori=12"});
        EXPECT_EQ(host.Messages(), (E{kBegin, kModified, kEnd}));
        // Begin and modified notice come before the text, the end after it.
        EXPECT_EQ(filter->eventsBefore, std::vector<size_t>{2});

        // In total mode the same two fields stand for the totals, so the release sends TotalVerti.
        // Borderverti keeps its 10, as the page's text shows.
        filter.Read(page, "BordersizeOn=0");
        host.edits["EditTextZahlBorderverti"] = "300";
        host.Call("ButtonBorderVertiLeft");
        EXPECT_EQ(filter->texts, S{"TotalVerti=300"});
        EXPECT_NE(page.Text(1024).find("Borderverti=10,TotalHori=150,TotalVerti=300,"), std::string::npos);
    }
}

TEST(FramePages, ANegativeRadiusAtASizeReleaseSendsRadiusZeroInItsOwnPairAndRedrawsTheSizeField) {
    PageHostDouble host;
    SpiedFilter filter("Passpartout", host);
    {
        ShownPageProbe<BackdropProbe> page(host, "QVFilter.Passpartout.1");
        filter.ConnectAndRead(page, "");
        host.edits["EditTextZahlBorderhori"] = "7";
        // The radius field is not the one released; the release checks it all the same.
        host.edits["EditTextZahlRadius"] = "-3";
        host.events.clear();
        host.Call("ButtonBorderHoriLeft");
        EXPECT_EQ(filter->texts, (S{"Borderhori=7", "Radius=0"}));
        EXPECT_EQ(host.Messages(), (E{kBegin, kEnd, kBegin, kEnd}));
        // The size goes out after the first begin (1 event), the radius after begin, end, begin (3
        // events), so the correction is a change of its own and follows the size.
        EXPECT_EQ(filter->eventsBefore, (std::vector<size_t>{1, 3}));
        EXPECT_EQ(host.edits["EditTextZahlRadius"], "0");
        EXPECT_EQ(host.edits["EditTextZahlBorderhori"], "7");
        EXPECT_NE(page.Text(1024).find("Borderhori=7,Borderverti=1,TotalHori=150,TotalVerti=150,Radius=0,"),
                  std::string::npos);

        // A held arrow runs the same check before it writes its step.
        host.edits["EditTextZahlRadius"] = "-1";
        filter.Clear();
        host.Call("ButtonBorderVertiRightDown");
        // The held press sends no size; the only text is the radius correction. The step still
        // stands afterwards: Borderverti goes from 1 to 2.
        EXPECT_EQ(filter->texts, S{"Radius=0"});
        EXPECT_EQ(host.edits["EditTextZahlBorderverti"], "2");
    }
}

TEST(FramePages, TypedFieldsAreTakenAtTheNextTurnAndUnchangedOnesSendNothing) {
    PageHostDouble host;
    SpiedFilter filter("Rauchglas", host);
    {
        ShownPageProbe<GlassProbe> page(host, "QVFilter.Rauchglas.1");
        filter.ConnectAndRead(page, "");
        host.events.clear();
        // Only notes that a field was confirmed; the fields are read at the host's next turn and
        // compared with the values the page holds.
        host.Call("ed_entered");
        host.Turn();
        EXPECT_TRUE(filter->texts.empty()) << "confirmed without a change";
        EXPECT_TRUE(host.events.empty());

        // The fields are filled in another order than they are sent: the page goes through them as
        // size, radius, position, whichever was typed first. The -4 is raised to 0 before it is
        // sent, and the field is redrawn to match.
        host.edits["EditTextZahlPoscorverti"] = "-40";
        host.edits["EditTextZahlBlur"] = "-4";
        host.edits["EditTextZahlBorderhori"] = "33";
        host.Turn();
        EXPECT_TRUE(filter->texts.empty()) << "nothing before ed_entered";
        host.Call("ed_entered");
        host.Turn();
        EXPECT_EQ(filter->texts, (S{"Borderhori=33", "Radius=0", "Poscorverti=-40"}));
        EXPECT_EQ(host.edits["EditTextZahlBlur"], "0");
        // Each changed field gets its own begin and end.
        EXPECT_EQ(host.Messages(), (E{kBegin, kEnd, kBegin, kEnd, kBegin, kEnd}));
        filter.Clear();
        // The turn before used up the confirmation, so this one does nothing until ed_entered
        // comes again.
        host.Turn();
        EXPECT_TRUE(filter->texts.empty()) << "taken once";
    }
}

TEST(BackdropPage, OnlyTheModeButtonThatLeavesTheModeActsAndTotalsAreWrittenAtLeastOne) {
    PageHostDouble host;
    SpiedFilter filter("Passpartout", host);
    {
        ShownPageProbe<BackdropProbe> page(host, "QVFilter.Passpartout.1");
        // The 0 lies below the smallest total and is read without a correction; 480 is a value no
        // border size has here, which makes the change of mode visible in the field.
        filter.ConnectAndRead(page, "TotalHori=0,TotalVerti=480");
        host.events.clear();
        host.Call("ButtonBordersize");
        EXPECT_TRUE(filter->texts.empty());
        EXPECT_TRUE(host.events.empty()) << "already in border mode";

        // Only the mode key is sent. The fields then change from border sizes to totals, and the
        // horizontal total is raised from 0 to 1 in both the field and the page's text.
        host.Call("ButtonObjectsize");
        EXPECT_EQ(filter->texts, S{"BordersizeOn=0"});
        EXPECT_EQ(host.Messages(), (E{kBegin, kEnd}));
        EXPECT_EQ(host.edits["EditTextZahlBorderhori"], "1");
        EXPECT_EQ(host.edits["EditTextZahlBorderverti"], "480");
        EXPECT_EQ(host.stateSets["ButtonBordersize"], 0);
        EXPECT_EQ(host.stateSets["ButtonObjectsize"], 1);
        EXPECT_NE(page.Text(1024).find("BordersizeOn=0,Borderhori=1,Borderverti=1,TotalHori=1,TotalVerti=480,"),
                  std::string::npos);

        filter.Clear();
        host.Call("ButtonObjectsize");
        EXPECT_TRUE(filter->texts.empty()) << "already in total mode";
        host.Call("ButtonBordersize");
        EXPECT_EQ(filter->texts, S{"BordersizeOn=1"});
        // Back in border mode the field shows the border size, which the time in total mode left
        // untouched.
        EXPECT_EQ(host.edits["EditTextZahlBorderhori"], "1");
        EXPECT_EQ(host.stateSets["ButtonBordersize"], 1);
        EXPECT_EQ(host.stateSets["ButtonObjectsize"], 0);
    }
}

// No filter is connected: the texts go straight into the page. A key that a text lacks keeps its
// value, so the settings add up over the three reads.
TEST(FramePages, ReadTheKeysOfAFiltersTextShowingOnlyTheModesSizes) {
    PageHostDouble host;
    ShownPageProbe<BackdropProbe> page(host, "QVFilter.Passpartout.1");
    page->SetParameters("Red=300,Radius=12,Poscorhori=-7,Transparency=40");
    // Red is cut to its low byte, 300 - 256 = 44; green 0 and blue 105 are still the fresh ones.
    EXPECT_EQ(page->GetColor(), (PageColor{44, 0, 105}));
    EXPECT_EQ(host.edits["EditTextZahlRadius"], "12");
    EXPECT_EQ(host.edits["EditTextZahlPoscorhori"], "-7");
    EXPECT_EQ(host.edits["EditTextZahlSlider"], "40");

    // Both sizes are stored, but with BordersizeOn=0 the shared field gets the 77, not the 9.
    page->SetParameters("BordersizeOn=0,Borderhori=9,TotalHori=77");
    EXPECT_EQ(host.edits["EditTextZahlBorderhori"], "77") << "total mode shows the totals";
    EXPECT_EQ(host.stateSets["ButtonObjectsize"], 1);
    page->SetParameters("Borderverti=4,Blue=x");
    // The 1 is still the fresh border size: none of the texts named TotalVerti, so its 150 was not
    // put into the field, and the 4 only went into the stored value.
    EXPECT_EQ(host.edits["EditTextZahlBorderverti"], "1") << "a border value is kept, not shown";
    // "Blue=x" holds no number and leaves blue at 105.
    EXPECT_EQ(page->GetColor(), (PageColor{44, 0, 105}));
    // The slider shows 40 as read, while the text pads the transparency to three figures.
    EXPECT_EQ(page.Text(1024),
              "BordersizeOn=0,Borderhori=9,Borderverti=4,TotalHori=77,TotalVerti=150,Radius=12,Blue=105,Green=0,"
              "Red=44,Poscorhori=-7,Poscorverti=0,Transparency=040");
}

TEST(FramePages, ApplySendsTheValuesInOneTextThenTheTransparencyAndAnswerTheirHelp) {
    PageHostDouble host;
    SpiedFilter filter("Rauchglas", host);
    {
        ShownPageProbe<GlassProbe> page(host, "QVFilter.Rauchglas.1");
        filter.ConnectAndRead(page, "");
        // The first text holds all keys but the transparency and ends with a comma. The
        // transparency follows alone and unpadded, as 0 and not the 000 of the page's own text.
        page->ApplyToFilters();
        EXPECT_EQ(filter->texts,
                  (S{"BordersizeOn=1,Borderhori=10,Borderverti=10,TotalHori=150,TotalVerti=150,Radius=5,Blue=180,"
                     "Green=180,Red=180,Poscorhori=0,Poscorverti=0,",
                     "Transparency=0"}));
        host.strings["HLP_SMOKEDGLASS"] = "Glass help";
        // Room for five letters and the terminating zero, so the help is cut after "Glass".
        char help[6] = {};
        EXPECT_EQ(host.Call("GetContexthelp", nullptr, help, sizeof help), 0);
        EXPECT_STREQ(help, "Glass");
    }
}

}  // namespace
