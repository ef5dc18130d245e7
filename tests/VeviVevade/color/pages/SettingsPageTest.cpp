// The settings-page base, the parameter slider and the one-slider pages,
// driven through their COM faces on a recording host page, with real
// filters connected: what the engine cannot produce (a host without page
// objects, a scripted drop, field texts beyond the field's width, drag
// regions of any range and mode), the classes' own texts and caches, and
// the loader.  The pages' travel through the real engine is in
// tests/pagehost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/com/ConnectionPoints.h"
#include "Platform/kernel/Resources.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectSeams.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/pages/EmbossDialog.h"
#include "VeviVevade/color/pages/SepiaDialog.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"
#include "tests/VeviVevade/color/pages/PageHostDouble.h"
#include "tests/VeviVevade/color/pages/PageTestSupport.h"
#include "tests/VeviVevade/support/FilterLibraryModule.h"

namespace {

using pagetest::kBegin;
using pagetest::kEnd;
using pagetest::LendServerResource;
using pagetest::PageHostDouble;
using E = std::vector<UINT>;

// Drives the settings pages, their slider and the loader through COM calls, and reads the outcome
// from the recording host and from real filters. A page is created from its catalogue entry,
// linked to the host, connected to a filter and shown; a key and a run loop turn or a host call
// then makes it send parameters and events. References are held by smart pointers that release
// them once, and connections are undone before the page goes. Tests clear the recorded events
// before the step they examine, since linking, showing and typing may add their own.
struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class I>
using Ptr = std::unique_ptr<I, Releaser>;

// The reference that QueryInterface adds passes to the returned pointer, so a temporary made for
// one call is released at the end of that statement.
template <class I>
Ptr<I> Query(IUnknown* object, REFIID iid) {
    I* face = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&face)), S_OK);
    return Ptr<I>(face);
}

// A real filter of the catalogue, by its parameter face.
Ptr<IAnimFilterParameter> CatalogueFilter(const char* progId, const char* parameters = nullptr) {
    IAnimFilterParameter* filter = nullptr;
    const FilterCatalogueEntry* entry = FindCatalogueEntryByName(progId);
    EXPECT_NE(entry, nullptr);
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(entry->clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IAnimFilterParameter, reinterpret_cast<void**>(&filter)), S_OK);
    // The created filter holds its own reference, so the factory can go at once.
    factory->Release();
    if (parameters != nullptr) filter->SetParameters(parameters, 1);
    return Ptr<IAnimFilterParameter>(filter);
}

std::string ParametersOf(IAnimFilterParameter& filter) {
    // The zeroed buffer is one longer than the length passed on, so the text is closed even if the
    // call fills everything it was given.
    char text[1024] = {};
    filter.GetParameters(text, 1023);
    return text;
}

// A settings page made as its filter makes it, linked to the host.
class PageUnderTest {
public:
    // Creates the page only. Linking, connecting and showing are left to the test, which may need
    // to change the host before one of them.
    PageUnderTest(const char* filterName, PageHostDouble& host) : m_host(host) {
        IAnimFilterDialog* dialog = nullptr;
        const FilterCatalogueEntry* entry = FindCatalogueEntryByName(filterName);
        EXPECT_EQ(CreateFilterDialogObject(*entry, entry->versionedProgId, IID_IAnimFilterDialog,
                                           reinterpret_cast<void**>(&dialog)),
                  S_OK);
        m_dialog.reset(dialog);
    }
    // The body runs before the members are destroyed, so the page is still there to be
    // disconnected. After Release() the page pointer is null and Point() cannot be used, so no
    // cookie may be left in the list by then.
    ~PageUnderTest() {
        for (DWORD cookie : m_cookies) Point()->Unadvise(cookie);
    }

    IAnimFilterDialog* operator->() { return m_dialog.get(); }
    IAnimFilterDialog* Get() { return m_dialog.get(); }
    // Gives up the test's reference (after a Close that is to destroy).
    IAnimFilterDialog* Release() { return m_dialog.release(); }

    // The call itself must succeed; the returned value is the page's separate result, which is -1
    // when the host has no page objects.
    LONG Link() {
        LONG result = 0;
        EXPECT_EQ(Query<IAnimLinkable>(m_dialog.get(), IID_IAnimLinkable)->Link(m_host.GetUnknown(), &result), S_OK);
        return result;
    }
    // Remembers the cookie so the destructor can undo the connection; a test that disconnects by
    // itself should take it out of the list.
    DWORD Connect(IAnimFilterParameter* filter) {
        DWORD cookie = 0;
        EXPECT_EQ(Point()->Advise(filter, &cookie), S_OK);
        m_cookies.push_back(cookie);
        return cookie;
    }
    Ptr<IConnectionPoint> Point() {
        IConnectionPoint* point = nullptr;
        EXPECT_EQ(Query<IConnectionPointContainer>(m_dialog.get(), IID_IConnectionPointContainer)
                      ->FindConnectionPoint(IID_IAnimFilterParameter, &point),
                  S_OK);
        return Ptr<IConnectionPoint>(point);
    }
    std::vector<DWORD>& Cookies() { return m_cookies; }

private:
    PageHostDouble& m_host;
    Ptr<IAnimFilterDialog> m_dialog;
    std::vector<DWORD> m_cookies;
};

// Lends the server's resources before a page is made and gives the host the help string that the
// context help test later reads cut short. The helpers read the recorded state of the one slider
// and of the apply button.
class SettingsPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LendServerResource());
        host.strings["HLP_SEPIA"] = "Sepia help";
    }
    // The text field of the slider and the slider's drag group.
    std::string Field() { return host.edits["EditTextZahl"]; }
    int SliderX() { return host.groups["DragGroupSlider"].first; }
    int TopSet() { return host.stateSets["ButtonTop"]; }

    PageHostDouble host;
};

// ---- The base: apply button, modified flag, lock, delete, drag ----

// The drop's answer comes from the drop target, outside the system: the
// double scripts a move drop.
TEST_F(SettingsPage, ADragSendsItsEventsAndAMoveDropCountsAsARemoval) {
    const auto filter = CatalogueFilter("Sepia", "Sepia=42");
    PageUnderTest page("Sepia", host);
    page.Link();
    page.Connect(filter.get());
    page->Show(0, 0);
    // Dropping the events of linking and showing leaves only those of the drag to compare.
    host.events.clear();
    host.dragResult = DRAGDROP_S_DROP;
    host.dragEffect = DROPEFFECT_MOVE;
    host.Call("ButtonTopDrag");
    EXPECT_EQ(host.Messages(), (E{FilterDialogEvent::kDragBegins, FilterDialogEvent::kDragEnded}));
    EXPECT_EQ(host.events[0].dispatcher, kFilterHistoryDispatcher);
    // The filter was given 42 without padding, but the page drags its own three-digit form, 042.
    EXPECT_EQ(host.draggedFormats, (std::vector<std::string>{"QVFilter.Sepia.1", "QVFilter.Sepia.1", "Sepia=042"}));
    page->Close();
}

// The engine's page component always answers its page objects: only the
// double can leave them out.
TEST_F(SettingsPage, ALinkWithoutPageObjectsReportsAndShowAddsNothing) {
    // Must be set before the link, because that is when the page asks for its objects. Without
    // them the page adds nothing to the run loop, yet closing still sends its event.
    host.answersObjects = false;
    PageUnderTest page("Sepia", host);
    EXPECT_EQ(page.Link(), -1);
    page->Show(0, 0);
    EXPECT_TRUE(host.runnables.empty());
    host.events.clear();
    page->Close();
    EXPECT_EQ(host.Messages(), (E{FilterDialogEvent::kClosed}));
}

TEST_F(SettingsPage, ConnectionPointFollowsTheProtocol) {
    PageUnderTest page("Sepia", host);
    auto point = page.Point();
    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID_IAnimFilterParameter);
    // Starts as a non-null value that is never used as a pointer, so the later null check proves
    // that the failing call clears its output.
    IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(Query<IConnectionPointContainer>(page.Get(), IID_IConnectionPointContainer)
                  ->FindConnectionPoint(IID_IAnimFilter, &none),
              CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);
    // The page offers the point only through its container, not as a face of its own.
    void* face = nullptr;
    EXPECT_EQ(page->QueryInterface(IID_IConnectionPoint, &face), E_NOINTERFACE);

    DWORD cookie = 0;
    // The host does not have the filter parameter face, so the point refuses it.
    EXPECT_EQ(point->Advise(host.GetUnknown(), &cookie), CONNECT_E_CANNOTCONNECT);
    const auto a = CatalogueFilter("Sepia");
    const auto b = CatalogueFilter("Sepia");
    const DWORD first = page.Connect(a.get());
    page.Connect(b.get());
    EXPECT_EQ(point->Unadvise(first), S_OK);
    EXPECT_EQ(point->Unadvise(first), CONNECT_E_NOCONNECTION);
    // The first connection is already undone, so its cookie leaves the list and the destructor
    // only undoes the second.
    page.Cookies().erase(page.Cookies().begin());
    IEnumConnections* connections = nullptr;
    ASSERT_EQ(point->EnumConnections(&connections), S_OK);
    CONNECTDATA data[2];
    ULONG fetched = 0;
    // Two are asked for and one is left, hence S_FALSE with a count of 1. It still has cookie 2:
    // removing the first does not renumber the others. The enumeration hands out a reference,
    // which has to be released.
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, 2u);
    data[0].pUnk->Release();
    connections->Release();
}

// ---- The slider ----

TEST_F(SettingsPage, TheSliderMapsValuesToPositionsInEachMode) {
    PageUnderTest page("Sepia", host);
    page.Link();
    struct Case {
        int minimum, maximum, mode, value, position;
    };
    // The drag region runs from -69 to 69. Mode 0 is linear: 57 * 138 / 100 - 69 = 9.66, cut to 9.
    // Mode 1 fits a square root on each side of zero: 25 of 100 gives 0.5 * 69 = 34.5, cut to 34.
    // Mode 2 fits one root over the whole region: 0.5 * 138 - 69 = 0.
    for (const Case& c : {Case{0, 100, 0, 57, 9}, Case{-100, 100, 1, 0, 0}, Case{-100, 100, 1, 25, 34},
                          Case{-100, 100, 1, -100, -69}, Case{-100, 100, 1, 100, 69}, Case{0, 100, 2, 25, 0}}) {
        CFilterDialog* owner = nullptr;  // the mappings use only the page objects
        ParameterSlider slider("ButtonSlider", "SliderDrag", "EditTextZahl", "DragGroupSlider", "Sepia", &host, owner,
                               c.minimum, c.maximum, c.minimum, false, false, nullptr, nullptr, nullptr, nullptr,
                               c.mode, nullptr, nullptr, 1.0);
        EXPECT_EQ(slider.ValueToPosition(c.value), c.position) << c.mode << " " << c.value;
        // Cutting 34.5 to 34 loses too much for the way back: (34 / 69) squared times 100 is about
        // 24.3, not 25, so this case is checked in one direction only.
        if (c.mode != 1 || c.value != 25) {
            EXPECT_EQ(slider.PositionToValue(c.position), c.value) << c.mode;
        }
    }
    // Without a declared drag region there is no scale to map onto, so both directions answer with
    // no value instead of a number.
    host.dragRegionDeclared = false;
    ParameterSlider undeclared("ButtonSlider", "SliderDrag", "EditTextZahl", "DragGroupSlider", "Sepia", &host, nullptr,
                               0, 100, 0, false, false, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 1.0);
    EXPECT_EQ(undeclared.ValueToPosition(50), std::nullopt);
    EXPECT_EQ(undeclared.PositionToValue(0), std::nullopt);
}

// Texts the engine's field (30 pixels wide) would not take, written into
// the field directly; the typed path through the engine is in the host's
// tests.
TEST_F(SettingsPage, ATypedValueIsClampedAndSentWithOnePair) {
    const auto filter = CatalogueFilter("Sepia");
    PageUnderTest page("Sepia", host);
    page.Link();
    page.Connect(filter.get());
    page->Show(0, 0);
    // The second text is also too large for an int and must still end at the upper limit of 100,
    // not at a wrapped value. The clamped number is written back to the field, and the slider
    // moves to the region's end, 69.
    for (const char* typed : {"150", "99999999999999"}) {
        host.edits["EditTextZahl"] = typed;
        host.events.clear();
        host.Key('5');
        host.Turn();
        EXPECT_EQ(Field(), "100") << typed;
        EXPECT_EQ(SliderX(), 69);
        EXPECT_EQ(ParametersOf(*filter), "Sepia=100");
    }
    // The filter already has 100 from the loop, and 150 is clamped to 100 again, so no begin and
    // end pair may be sent. The 12 that follows is a real change and sends exactly one pair.
    host.edits["EditTextZahl"] = "150";
    host.events.clear();
    host.Key('5');
    host.Turn();
    EXPECT_EQ(host.Messages(), E{}) << "100 again: nothing changes";
    host.edits["EditTextZahl"] = "12";
    host.Key('2');
    host.Turn();
    EXPECT_EQ(host.Messages(), (E{kBegin, kEnd}));
    EXPECT_EQ(ParametersOf(*filter), "Sepia=012");
    page->Close();
}

TEST_F(SettingsPage, ParameterTextsAreReadAsTheFiltersReadThem) {
    PageUnderTest page("Sepia", host);
    page.Link();
    page->Show(0, 0);
    auto* sepia = dynamic_cast<CSepiaDialog*>(page.Get());
    ASSERT_NE(sepia, nullptr);
    // Taken after Show and used only before Close, since the page has no slider once it is closed.
    ParameterSlider& slider = *sepia->GetSlider();
    struct Case {
        const char* text;
        const char* written;
        const char* field;
    };
    // The cases build on each other, so their order matters. The slider's own text keeps the value
    // as read, 150 or -005, while the field shows it clamped to 0 to 100. A number too large for
    // an int and a text without the name both leave the earlier -005. The name is found at its
    // first occurrence, even inside a longer one, so LightSepia=8 wins over Sepia=9.
    for (const Case& c : {Case{"Sepia=150", "Sepia=150", "100"}, Case{"Sepia=-5", "Sepia=-005", "0"},
                          Case{"Sepia=99999999999", "Sepia=-005", "0"}, Case{"Other=7", "Sepia=-005", "0"},
                          Case{"LightSepia=8, Sepia=9", "Sepia=008", "8"}}) {
        slider.SetFromText(c.text);
        char buffer[32] = {};
        slider.AppendParameterText(buffer, 31);
        EXPECT_STREQ(buffer, c.written) << c.text;
        EXPECT_EQ(Field(), c.field) << c.text;
    }
    // Connected only now, so the texts above stay within the page; setting a value then reaches
    // the filter at once.
    const auto filter = CatalogueFilter("Sepia");
    page.Connect(filter.get());
    slider.SetValue(42);
    EXPECT_EQ(ParametersOf(*filter), "Sepia=042");
    page->Close();
}

// ---- The one-slider pages ----

TEST_F(SettingsPage, PagesAnswerTheirClassSizeScriptsAndHeader) {
    const char* className = nullptr;
    int width = 0;
    int height = 0;
    for (const char* filter :
         {"BlackWhiteness", "Emboss", "FindEdges", "Histo", "Invert", "Sharpen", "Sepia", "Transparency", "Blur"}) {
        PageUnderTest page(filter, host);
        page->GetPageClassName(&className);
        page->GetPageSize(&width, &height);
        EXPECT_STREQ(className, "TransDialogPage");
        EXPECT_EQ(width, 249);
        EXPECT_EQ(height, std::strcmp(filter, "FindEdges") == 0 ? 249 : 136) << filter;
        char name[64];
        EXPECT_EQ(page->GetFilterName(name, sizeof name), S_OK);
        EXPECT_EQ(std::string(name), FindCatalogueEntryByName(filter)->versionedProgId);
    }
    PageUnderTest page("BlackWhiteness", host);
    EXPECT_EQ(page->GetFilterName(nullptr, 0), E_FAIL);
    char small[25];
    EXPECT_EQ(page->GetFilterName(small, 25), E_FAIL) << "25 characters need 26";
    page.Link();
    page->Show(0, 0);
    EXPECT_EQ(host.texts["TextHeader"], "IDS_BLACKWHITE_HEADER");
    char text[1024];
    auto* dialog = dynamic_cast<CFilterDialog*>(page.Get());
    ASSERT_NE(dialog, nullptr);
    // The answer is false although the text has been filled, so the return value does not tell
    // whether anything was written.
    EXPECT_TRUE(dialog->CollectFilterParameters(text) == false);
    EXPECT_STREQ(text, "BlackWhiteNess=100");
    page->Close();

    const char* script = nullptr;
    const char* seq = nullptr;
    page->GetPageScripts(&script, &seq);
    EXPECT_NE(std::strstr(script, "TransDialogPage"), nullptr);
    EXPECT_NE(std::strstr(seq, "sundw_blink_scharf_cursor"), nullptr);
    const char* again = nullptr;
    PageUnderTest other("Invert", host);
    other->GetPageScripts(&again, &seq);
    // The addresses show whose cache is used: another class has a different one, the same class
    // gets the same one back. After the reset only the content is checked, as the text read anew
    // may lie elsewhere and the old pointer is no longer to be used.
    EXPECT_NE(again, script) << "each class caches its own text";
    page->GetPageScripts(&again, &seq);
    EXPECT_EQ(again, script) << "the class's cached text";
    page->ResetPageScripts();
    page->GetPageScripts(&again, &seq);
    EXPECT_NE(std::strstr(again, "TransDialogPage"), nullptr) << "read again";
}

// A sepia page whose own parameter text the test can ask for.
class SepiaProbe final : public CSingleSliderDialog {
public:
    // Built from the sepia page's own description, so it behaves as that page while being a type
    // the test can open up.
    SepiaProbe() : CSingleSliderDialog(CSepiaDialog::Page()) {}
    using CSingleSliderDialog::GetParameters;
};

TEST_F(SettingsPage, GetParametersFitsOrWritesTheEmptyText) {
    const auto filter = CatalogueFilter("Sepia", "Sepia=42");
    auto* probe = new SepiaProbe();
    probe->SetFilterName("QVFilter.Sepia.1");
    // This reference belongs to the test and is given back by the Release at the end, so the probe
    // outlives its Close and can still be asked for its text.
    probe->AddRef();
    LONG result = 0;
    probe->Link(host.GetUnknown(), &result);
    DWORD cookie = 0;
    IConnectionPoint* point = nullptr;
    probe->FindConnectionPoint(IID_IAnimFilterParameter, &point);
    point->Advise(filter.get(), &cookie);
    point->Release();
    probe->Show(0, 0);
    char buffer[16];
    // The text has nine characters and needs ten with the closing null. With a length of nine the
    // page writes an empty text rather than a cut one.
    probe->GetParameters(buffer, 10);
    EXPECT_STREQ(buffer, "Sepia=042");
    probe->GetParameters(buffer, 9);
    EXPECT_STREQ(buffer, "");

    // Help text, unlike the parameter text, is cut to fit: six bytes take the first five
    // characters of "Sepia help" and the closing null.
    char shortHelp[6];
    EXPECT_EQ(host.Call("GetContexthelp", nullptr, shortHelp, sizeof shortHelp), 0);
    EXPECT_STREQ(shortHelp, "Sepia");
    probe->Close();
    probe->GetParameters(buffer, 10);
    EXPECT_STREQ(buffer, "") << "no slider after the close";
    static_cast<IAnimLinkable*>(probe)->Release();
}

// ---- The loader ----

TEST_F(SettingsPage, TheLoaderHandsAPrefixOnceAndFindsStreamsWithoutRegardToCase) {
    // The empty prefix, which no page uses, passes every picture.
    PageHostDouble first;
    { FilterBox box(first.GetUnknown(), new WyResourceStorage(nullptr), nullptr, ""); }
    PageHostDouble second;
    { FilterBox box(second.GetUnknown(), new WyResourceStorage(nullptr), nullptr, ""); }
    // What has been handed out is remembered beyond one box and one host, so the second host gets
    // no pictures although it never received them. This relies on no earlier box in the same
    // process having used the empty prefix.
    EXPECT_TRUE(second.pictures.empty());
    EXPECT_NE(std::find(first.pictures.begin(), first.pictures.end(), "sundw_slider"), first.pictures.end());
    EXPECT_NE(std::find(first.pictures.begin(), first.pictures.end(), "icons_sepia"), first.pictures.end());

    // No host is needed to read the texts. The name is written in another case than the page's on
    // purpose, and must still find both the page text and the sequence text.
    FilterBox scripts(nullptr, new WyResourceStorage(nullptr), "transdialog.PAGE");
    EXPECT_NE(std::strstr(scripts.GetPageText(), "TransDialogPage"), nullptr);
    EXPECT_FALSE(scripts.GetSeqText().IsEmpty());
    // An unknown name is no failure at construction; the box simply has an empty page text.
    FilterBox missing(nullptr, new WyResourceStorage(nullptr), "Nothing.Page");
    EXPECT_TRUE(missing.GetPageText().IsEmpty());
}

}  // namespace
