// Pages made by name, brought to life and destroyed, on the headless window
// backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Interfaces/AnimPage.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComObject.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Window.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/ChildScreens.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaValue.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"
#include "tests/VodororDLL/support/PageConstructors.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_pages::ConstructPage;
using testing_projects::MakeProject;
using testing_projects::ProjectPtr;

// The cast gives the tag the signed type that GetWindowLongA returns, so the comparisons with
// GWL_USERDATA are between two LONGs.
constexpr LONG kPageWindowTag = static_cast<LONG>(0xCAFEBABEu);

// What a button was like as it died (its kill callback).
struct ButtonEnd {
    bool died = false;
    // Starts at -1 so that a callback that did not run cannot pass for the state 0 the tests
    // expect.
    int state = -1;
    bool detached = false;
    // Reads the button while it still exists; after the kill nothing about it can be asked. The
    // data pointer is the ButtonEnd given to SetKillCallback, which has to outlive the button.
    static void Record(void* data, OnButton* button) {
        auto* end = static_cast<ButtonEnd*>(data);
        end->died = true;
        end->state = button->GetState();
        end->detached = button->GetPage() == nullptr;
    }
};

// A page class of the tests' library: a mother that takes children, and a
// child that notes what its mother still has while it ends.
class MotherPage : public Page {
public:
    using Page::Page;
    // Puts a child made by Create into the child list by hand, so that the mother's Kill ends it
    // too. A test that skips this kills its children itself.
    void Adopt(Page* child) { m_ChildPages.push_back(child); }
    LONG CollectionId() const { return m_pCommonObjects->GetID(); }
    // The page takes the matrix over and deletes it during its own destruction, which is the
    // moment WatchingMatrix observes.
    void Own(TransformMatrix* matrix) { AddTransformMatrix(matrix); }
    // Compares addresses and does not look into the button asked about; the z-order key of the
    // entry plays no part.
    bool HasButton(const OnButton* button) const {
        for (const auto& [z, entry] : m_buttons.m_Buttons) {
            if (entry == button) return true;
        }
        return false;
    }
};

// The defaults are the opposite of what the destruction test expects, so a child that never
// reports makes the test fail.
struct EndingSeen {
    size_t motherMatrices = 0;
    bool motherScreen = false;
    bool destructing = false;
};

// A matrix that notes whether a page's destruction is still under way when
// it is killed (after the page's children ended).
class WatchingMatrix : public TransformMatrix {
public:
    WatchingMatrix() : TransformMatrix(0, 0) {}
    // The result goes into a static because the matrix itself is gone when the test looks. Another
    // WatchingMatrix dying later would overwrite it.
    ~WatchingMatrix() override { flagSeen = Page::IsPageBeingDestructed(); }
    static inline bool flagSeen = false;
};

class ChildPage : public Page {
public:
    using Page::Page;
    // This body runs before the destructor of Page, so the link to the mother can still be
    // followed. What it finds there shows how far the mother's own destruction has come. Without a
    // mother just the destruction flag is noted.
    ~ChildPage() override {
        if (Page* mother = GetMotherPage()) {
            Seen().motherMatrices = mother->GetTransformMatrices().size();
            Seen().motherScreen = mother->GetScreen() != nullptr;
        }
        Seen().destructing = Page::IsPageBeingDestructed();
    }
    // Outlives the page that fills it and is shared by every ChildPage, including those other
    // tests make, so a test resets it before the Kill it wants to observe.
    static EndingSeen& Seen() {
        static EndingSeen seen;
        return seen;
    }
};

// Fixture for top pages in host_ and children below them. Its members serve the pages until they
// are killed, so each test ends the pages it made before it returns, directly or through a mother
// that adopted them.
class Pages : public testing::Test {
protected:
    // The screen size is global and one test changes it, so each test starts again from 1024 x
    // 768. The anchor positions and window tops expected below are calculated from these numbers.
    Pages() {
        // Pages of other tests may have used the same addresses.
        platform::SetHeadlessScreenSize(1024, 768);
        project_->SetColorMode(Project::kColor16M);
        // Links class names to constructors. "Named" is also used as a page name, which lets a
        // test reach ChildPage without naming a class in the script.
        project_->GetLibraries()->AddTail(doubles::MakeStandInLibrary({{"MotherPage", &ConstructPage<MotherPage>},
                                                                       {"ChildPage", &ConstructPage<ChildPage>},
                                                                       {"Named", &ConstructPage<ChildPage>}}));
    }

    // A compiled page script of that size in true colour.
    DynaPage* Script(const char* name, int width, int height, const char* className = "") {
        auto* script = new DynaPage(name);
        // The casts keep the special sizes the tests pass: 0 for a script without size and -1 for
        // a page that follows the display.
        script->SetSize(static_cast<short>(width), static_cast<short>(height));
        script->SetColorMode(static_cast<DynaPage::ColorMode>(2));
        script->SetClassName(className);
        script->SetProject(project_.get());
        project_->AddPage(script);
        return script;
    }

    // A page with a mother is written to childSlot_ and one without to slot_, so making a child
    // leaves the pointer to the top page alone. A second child takes over childSlot_, and the
    // first one is then reachable just through the pointer the test kept.
    Page* Create(const char* name, Page* mother = nullptr, int x = 0, int y = 0) {
        return Page::CreatePage(&host_, project_.get(), mother, x, y, 0, nullptr, nullptr, name, "a\nparameter",
                                mother != nullptr ? &childSlot_ : &slot_, nullptr);
    }

    ProjectPtr project_ = MakeProject();
    RECT hostRect_{0, 0, 640, 480};
    // Built from the address of hostRect_, which therefore has to be declared before it.
    AniWindow host_{nullptr, WS_POPUP, &hostRect_, nullptr, 0};
    platform::RecordingMessageBoxes boxes_;
    // Sends message boxes to boxes_ while the fixture lives. Declared after boxes_, it is
    // destroyed first and does not point at a recorder that is gone.
    platform::ScopedMessageBoxBackend boxBackend_{&boxes_};
    Page* slot_ = nullptr;
    Page* childSlot_ = nullptr;
};

// ---- Creation ---------------------------------------------------------------

TEST_F(Pages, CreationBuildsTheNamedScriptsPageInitialisesAndStartsIt) {
    DynaPage* script = Script("Start", 200, 100);
    // The script's value 5 arrives in the page at its start, so reading 5 below proves that the
    // page was started.
    script->AddValue(new DynaValue("v", new Value(5)));
    Page* page = Create("Start");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(slot_, page);
    EXPECT_EQ(typeid(*page), typeid(Page));
    EXPECT_EQ(page->GetDynaPage(), script);
    EXPECT_EQ(page->GetInitState(), 2);
    EXPECT_EQ(page->GetParam(), "a\nparameter");
    EXPECT_EQ(page->GetValue("v"), 5) << "started";
    ASSERT_NE(page->GetScreen(), nullptr);
    EXPECT_EQ(page->GetScreen()->GetSizeX(), 200);
    EXPECT_EQ(page->GetScreen()->GetSizeY(), 100);
    // The host window began at 640 x 480 and has taken the size of its top page.
    EXPECT_EQ(host_.GetWidth(), 200);
    EXPECT_EQ(host_.GetHeight(), 100);

    // Moves the value away from the script's 5. A second start would bring the 5 back, so the 9
    // read after InitWithSubclass shows that nothing ran again.
    page->SetValue("v", new Value(9), 1);
    page->InitWithSubclass();  // a second initialisation does nothing
    EXPECT_EQ(page->GetValue("v"), 9) << "not started again";

    page->Kill();
    EXPECT_EQ(slot_, nullptr) << "a page clears the slot that still holds it";
}

TEST_F(Pages, InputPendingForThePageWindowIsDroppedAtCreation) {
    Script("Start", 20, 20);
    // The messages are queued before the page exists. The key and the click must be dropped, while
    // WM_USER is the counterexample that has to stay in the queue for the page's turn.
    PostMessageA(host_.GetHWnd(), WM_KEYDOWN, 'A', 0);
    PostMessageA(host_.GetHWnd(), WM_LBUTTONDOWN, 0, 0);
    PostMessageA(host_.GetHWnd(), WM_USER, 0, 0);
    Page* page = Create("Start");
    ASSERT_NE(page, nullptr);
    MSG message{};
    // The range from WM_KEYFIRST to WM_MOUSELAST covers both posted inputs in one call, and
    // PM_NOREMOVE leaves the queue as it is for the next check.
    EXPECT_FALSE(PeekMessageA(&message, host_.GetHWnd(), WM_KEYFIRST, WM_MOUSELAST, PM_NOREMOVE));
    // Other messages stay for the page's first turn, which CreatePage gives
    // it; the dropped input never reached the page.
    EXPECT_FALSE(PeekMessageA(&message, host_.GetHWnd(), WM_USER, WM_USER, PM_REMOVE)) << "taken by the first turn";
    // An empty queue alone could also mean that the click was delivered in the first turn; the
    // count of zero rules that out.
    EXPECT_EQ(page->GetNumberOfLDowns(), 0);
    page->Kill();
}

TEST_F(Pages, AnUnknownPageIsReportedAndGivesNull) {
    platform::DebugMonitorCapture monitor;
    // Fills the slot with its own address as a marker that is compared but not followed. Unlike
    // null, it reveals a failed creation that clears the slot.
    slot_ = reinterpret_cast<Page*>(&slot_);
    EXPECT_EQ(Create("Nowhere"), nullptr);
    EXPECT_EQ(slot_, reinterpret_cast<Page*>(&slot_)) << "the slot is left alone";
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Page Nowhere not found, return to previous page");
    bool traced = false;
    for (const auto& [channel, text] : monitor.Entries()) {
        // Gathers over all entries, so other traces of the creation do not disturb the check.
        traced |= channel == "VodororDLL_Page" && text == "Page Nowhere not found, return to previous page";
    }
    EXPECT_TRUE(traced);
}

TEST_F(Pages, PageClassesComeFromTheScriptsClassElseThePageName) {
    const struct {
        const char* name;
        const char* className;
        const std::type_info& made;
    } cases[] = {
        {"One", "MotherPage", typeid(MotherPage)},
        {"Named", "", typeid(ChildPage)},
        {"Named", "Missing", typeid(ChildPage)},
        {"Plain", "Missing", typeid(Page)},
    };
    // The cases go down the choice in order: "One" finds the class its script names, "Named" falls
    // back to its page name, both with an empty class and with an unknown one, and "Plain" matches
    // neither and becomes a plain Page.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of class " + c.className);
        // "Named" appears twice with different classes, so the script of the earlier case has to
        // go first. For a name not yet added there is nothing to remove.
        project_->RemovePage(c.name);
        Script(c.name, 20, 20, c.className);
        Page* page = Create(c.name);
        ASSERT_NE(page, nullptr);
        // typeid compares the exact class; a dynamic_cast to Page would accept the derived classes
        // as well.
        EXPECT_EQ(typeid(*page), c.made);
        page->Kill();
    }
}

TEST_F(Pages, WindowPagesGetAWindowWithTheirTableRowPacked) {
    const struct {
        const char* name;  // as created
        const char* script;
        // Each word packs two 16-bit halves: long4 holds bottom above left, long8 holds top above
        // right. long12 has the kind from bit 16 up, the editor flag at bit 24 and the drop target
        // flag at bit 8.
        DWORD long4, long8, long12;
        // Worked from the page of 100 x 60: for "InlineEditor" the width is 100 - 19 - 38 = 43 and
        // the height 60 - 17 - 34 = 9.
        int width, height;  // of the window: the page less the margins
    } cases[] = {
        // "Variante1WinZeroMenu": left 0, bottom 0, right 4, top 9, kind 1.
        {"Variante1WinZeroMenuPage", "WinZeroMenuPage", 0, 9u << 16 | 4, 1u << 16, 96, 51},
        // "InlineEditor": 19, 17, 38, 34, kind 1; the editor flag.
        {"InlineEditorPage", "InlineEditorPage", 17u << 16 | 19, 34u << 16 | 38, 1u << 24 | 1u << 16, 43, 9},
        // "Background": 4, 1, 6, 6, kind 2, a drop target.
        {"BackgroundPage", "BackgroundPage", 1u << 16 | 4, 6u << 16 | 6, 2u << 16 | 1u << 8, 90, 53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DynaPage* script = Script(c.script, 100, 60);
        Page* page = Create(c.name, nullptr, 10, 20);
        ASSERT_NE(page, nullptr);
        // The name as created and the script's name may differ: "Variante1WinZeroMenuPage" still
        // finds the script "WinZeroMenuPage".
        EXPECT_EQ(page->GetDynaPage(), script);
        // Kept in a local because the page can no longer be asked for its window after Kill.
        HWND own = page->m_hWnd;
        ASSERT_NE(own, host_.GetHWnd());
        EXPECT_EQ(GetWindowLongA(own, GWL_USERDATA), kPageWindowTag);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(own, 4)), c.long4);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(own, 8)), c.long8);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(own, 12)), c.long12);
        RECT bounds{};
        GetWindowRect(own, &bounds);
        // The left margin narrows the window but does not move it: x stays 10 even for
        // "InlineEditor" with its left margin of 19.
        EXPECT_EQ(bounds.left, 10);
        // y counts upwards from the bottom of the screen, so the top is 768 - 80 = 688. The full
        // page height of 60 is used here, not the window's height less the margins.
        EXPECT_EQ(bounds.top, 768 - (20 + 60)) << "the window's top is the screen height less y + height";
        EXPECT_EQ(bounds.right - bounds.left, c.width);
        EXPECT_EQ(bounds.bottom - bounds.top, c.height);
        page->Kill();
        EXPECT_FALSE(IsWindow(own)) << "the page's own window goes with it";
        project_->RemovePage(c.script);
    }
}

TEST_F(Pages, AChildOfAWindowPageThatNoRowListsTakesItsMothersMargins) {
    Script("Top", 200, 100);
    Script("WinMenuPage", 100, 60);
    Script("Inner", 30, 20);
    Page* top = Create("Top");
    // The menu gets a slot of its own, because Create uses childSlot_ for the inner pages.
    Page* menuSlot = nullptr;
    Page* menu = Page::CreatePage(&host_, project_.get(), top, 0, 0, 0, nullptr, nullptr, "WinMenuPage", nullptr,
                                  &menuSlot, nullptr);
    ASSERT_NE(menu, nullptr);
    // The four margin pointers may be null when the answer alone is wanted.
    EXPECT_TRUE(menu->IsWinWinPage(nullptr, nullptr, nullptr, nullptr));
    EXPECT_NE(dynamic_cast<WinChildPageOnButton*>(menu->GetMyOnButton()), nullptr);
    Page* inner = Create("Inner", menu);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->m_hWnd, menu->m_hWnd);
    // "WinMenu": left 0, bottom 10, right 2, top 10.
    EXPECT_EQ(GetWindowLongA(inner->m_hWnd, GWL_USERDATA), kPageWindowTag);
    // Bottom 10 above left 0, packed as in the table test.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(inner->m_hWnd, 4)), 10u << 16);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(inner->m_hWnd, 8)), 10u << 16 | 2);
    // The margins are inherited, but the word for kind and flags stays zero.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(inner->m_hWnd, 12)), 0u);
    // Starting at -1 makes the expected left margin of 0 distinguishable from a value that was not
    // written.
    int left = -1, bottom = -1, right = -1, upper = -1;
    EXPECT_TRUE(inner->IsWinWinPage(&left, &bottom, &right, &upper));
    EXPECT_EQ((std::vector<int>{left, bottom, right, upper}), (std::vector<int>{0, 10, 2, 10}));

    // Resizing a window page sizes its window less the margins and tells
    // its window button.
    menu->SetSize(120, 70);
    // The new page size less the margins: 120 - 0 - 2 = 118 wide and 70 - 10 - 10 = 50 high.
    RECT client{};
    GetClientRect(menu->m_hWnd, &client);
    EXPECT_EQ(client.right, 118);
    EXPECT_EQ(client.bottom, 50);
    // The button covers the whole page, margins included. The corners are inclusive, so 120 x 70
    // gives 119 and 69.
    EXPECT_EQ(static_cast<WinChildPageOnButton*>(menu->GetMyOnButton())->GetVisibleRect(), CRect2(0, 69, 119, 0));
    // Its child, listed nowhere either, takes the same margins.
    Script("Innermost", 10, 10);
    Page* innermost = Create("Innermost", inner);
    ASSERT_NE(innermost, nullptr);
    EXPECT_EQ(GetWindowLongA(innermost->m_hWnd, GWL_USERDATA), kPageWindowTag);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(innermost->m_hWnd, 8)), 10u << 16 | 2);
    // None of these children was adopted, so they are killed by hand from the inside out, and each
    // mother still exists while its child ends.
    innermost->Kill();
    inner->Kill();
    menu->Kill();
    top->Kill();
}

// ---- Page components ----------------------------------------------------------

// A component with every page interface; it records the calls and counts
// the live objects.
class FakeComponent : public platform::com::ComObject<IAnimLinkable, IAnimComPage, IAnimRunnable> {
public:
    FakeComponent() { ++Alive(); }
    ~FakeComponent() override { --Alive(); }
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
    // The calls are kept in a static because the page makes the component through the class
    // registry and the test gets no pointer to it.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // Has the form CreateClassFactory takes. The new object is handed out through QueryInterface,
    // so a page can ask it for any interface in the base list.
    static HRESULT Create(REFIID iid, void** object) { return (new FakeComponent)->QueryInterface(iid, object); }

    HRESULT STDMETHODCALLTYPE Reserved() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Link(IUnknown* pageObject, LONG*) override {
        // Two different texts let a missing page object show up as a mismatch in the expected call
        // list.
        Calls().push_back(pageObject != nullptr ? "Link" : "Link without object");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PageInitialized() override { return Record("PageInitialized"); }
    HRESULT STDMETHODCALLTYPE PageStarted() override { return Record("PageStarted"); }
    // The run loop calls are not recorded. CreatePage already gives the page a turn, and entries
    // from it would upset the exact list the test compares.
    HRESULT STDMETHODCALLTYPE DuringRunLoopBefore(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DuringRunLoopAfter(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved1() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EventKey(UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CallFunction(const char*, const char*, void*, int, int*) override { return S_OK; }

private:
    HRESULT Record(const char* call) {
        Calls().push_back(call);
        return S_OK;
    }
};

// Has to be the same id as the text given to AddComponent, since the page finds the class by that
// text.
constexpr CLSID kFakeComponent = platform::GuidFromText("{5A17C0DE-0000-4000-8000-00000000C0DE}");

TEST_F(Pages, AComponentIsLinkedToldOfTheInitialisationAndTheStartAndReleasedWithThePage) {
    platform::com::ClassInfo info;
    info.clsid = kFakeComponent;
    IClassFactory* factory = platform::com::CreateClassFactory(&FakeComponent::Create);
    ASSERT_EQ(platform::com::RegisterClassObject(info, factory), S_OK);
    // Gives up the test's own reference. The registry has to keep the factory alive by itself, as
    // the component is made from it later.
    factory->Release();
    FakeComponent::Calls().clear();

    DynaPage* script = Script("WithComponent", 20, 20);
    script->AddComponent("{5A17C0DE-0000-4000-8000-00000000C0DE}");
    DynaPage* unknown = Script("WithUnknownComponent", 20, 20);
    // A well-formed id that nobody registered; the other script below has a text that is no id at
    // all. Both must give a page without the component, not a failed creation.
    unknown->AddComponent("{5A17C0DE-0000-4000-8000-00000000DEAD}");
    DynaPage* malformed = Script("WithMalformedComponent", 20, 20);
    malformed->AddComponent("no class id");

    Page* page = Create("WithComponent");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(FakeComponent::Calls(), (std::vector<std::string>{"Link", "PageInitialized", "PageStarted"}));
    EXPECT_EQ(FakeComponent::Alive(), 1) << "the page holds the component";
    page->Kill();
    EXPECT_EQ(FakeComponent::Alive(), 0) << "every reference the page held is released";

    for (const char* name : {"WithUnknownComponent", "WithMalformedComponent"}) {
        Page* without = Create(name);
        ASSERT_NE(without, nullptr) << "a component that cannot be made is left out";
        without->Kill();
    }
    platform::com::UnregisterClassObject(kFakeComponent);
}

// ---- Values ---------------------------------------------------------------------

// A value that counts the live values of its kind.
class AliveCountedValue : public Value {
public:
    // The count rises here and falls in the destructor, so a value deleted by the page is seen
    // without touching the freed object.
    explicit AliveCountedValue(LONG value) : Value(value) { ++Alive(); }
    ~AliveCountedValue() override { --Alive(); }
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
};

TEST_F(Pages, ValuesByNameOwnedOnesReplacedAndDeletedWithThePage) {
    Script("Values", 20, 20);
    Page* page = Create("Values");
    ASSERT_NE(page, nullptr);
    // Lives on the stack, so the page must not delete it; it is therefore passed with ownership 0.
    // The two heap values pass 1 and belong to the page.
    AliveCountedValue shared(5);
    page->SetValue("n", new AliveCountedValue(1), 1);
    page->SetValue("n", new AliveCountedValue(2), 1);
    // Three values were made and the first owned one was deleted by the second SetValue: the
    // shared one and the value 2 remain.
    EXPECT_EQ(AliveCountedValue::Alive(), 2) << "the earlier owned value of the name is deleted";
    EXPECT_EQ(page->GetValue("n"), 2);
    page->SetValue("shared", &shared, 0);
    EXPECT_EQ(page->GetValue("shared"), 5);

    // Capturing begins here, after the creation, so the one entry expected is the message about
    // the missing value.
    platform::DebugMonitorCapture monitor;
    EXPECT_EQ(page->GetValue("missing"), 0);
    ASSERT_EQ(monitor.Entries().size(), 1u);
    EXPECT_EQ(monitor.Entries()[0],
              (platform::DebugMonitorCapture::Entry{"VodororDLL_Page", "Project - Value missing not found"}));
    // Comes before shared leaves its scope, as the page still holds a pointer to it. Of the two
    // live values the owned one goes and one remains.
    page->Kill();
    EXPECT_EQ(AliveCountedValue::Alive(), 1) << "only the value the page did not own is left";
}

// ---- The widget collection ----------------------------------------------------

// A sequence that records the pages it runs on.
class RunRecordingSeq : public DynaSeq {
public:
    // Notes the arguments and runs nothing, so the test sees which page, handler and kind the
    // caller chose.
    void Execute(Page* page, DynaCloneHandler* handler, SeqKind kind) override {
        runs.push_back({page, handler, kind});
    }
    struct Run {
        Page* page;
        DynaCloneHandler* handler;
        SeqKind kind;
    };
    std::vector<Run> runs;
};

TEST_F(Pages, TheWidgetCollectionRunsTheHoldRepeatOfScriptButtons) {
    Script("Top", 20, 20, "MotherPage");
    // The downcast holds because the script names the class "MotherPage", which the fixture's
    // library provides.
    auto* page = static_cast<MotherPage*>(Create("Top"));
    ASSERT_NE(page, nullptr);
    auto* downSeq = new RunRecordingSeq;
    auto* rightDownSeq = new RunRecordingSeq;
    // References to the sequences remain usable after the pointers went to the button, which lives
    // until the end of the test.
    RunRecordingSeq& down = *downSeq;
    RunRecordingSeq& rightDown = *rightDownSeq;
    DynaButton_Scripted button, bare;
    button.SetDownSeq(downSeq);
    button.SetRDownSeq(rightDownSeq);

    // Events are addressed by the id of the page's collection; the button declaration travels as
    // an argument.
    const LONG collection = page->CollectionId();
    // 0x4000 is sent once and 0x4004 twice. The unequal counts of 1 and 2 expected below show that
    // each event runs its own sequence and not the other's.
    EXPECT_NE(CommonObjectEventManager::staticSendEvent(0, collection, 0x4000, &button, 0, 0), 0);
    EXPECT_NE(CommonObjectEventManager::staticSendEvent(0, collection, 0x4004, &button, 0, 0), 0);
    EXPECT_NE(CommonObjectEventManager::staticSendEvent(0, collection, 0x4004, &button, 0, 0), 0);
    EXPECT_NE(CommonObjectEventManager::staticSendEvent(0, collection, 0x4000, &bare, 0, 0), 0)
        << "a declaration without the sequence is handled too";
    ASSERT_EQ(down.runs.size(), 1u);
    EXPECT_EQ(down.runs[0].page, page);
    EXPECT_EQ(down.runs[0].handler, nullptr);
    EXPECT_EQ(down.runs[0].kind, DynaSeq::kPage);
    EXPECT_EQ(rightDown.runs.size(), 2u);
    page->Kill();
}

// ---- Initialisation -------------------------------------------------------------

TEST_F(Pages, AScriptWithoutSizeGivesATenByTenPage) {
    // Zero counts as no size in both directions, whereas -1 in the tests below means the size of
    // the display.
    Script("Sizeless", 0, 0);
    Page* page = Create("Sizeless");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetScreen()->GetSizeX(), 10);
    EXPECT_EQ(page->GetScreen()->GetSizeY(), 10);
    page->Kill();
}

TEST_F(Pages, ATopPagesAnchorsSpanTheDisplayAChildsItsPage) {
    Script("Top", 200, 100, "MotherPage");
    Script("Inside", 50, 30);
    Page* top = Create("Top");
    ASSERT_NE(top, nullptr);
    Page* child = Create("Inside", top, 5, 6);
    ASSERT_NE(child, nullptr);
    static_cast<MotherPage*>(top)->Adopt(child);

    const char* const names[] = {"$LB", "$CB", "$RB", "$LC", "$CC", "$RC", "$LT", "$CT", "$RT"};
    // The anchors run from left to right and then from bottom to top. For the top page they divide
    // the 1024 x 768 display, with 512 and 384 in the middle, although the page itself is 200 x
    // 100.
    const int topX[] = {0, 512, 1024, 0, 512, 1024, 0, 512, 1024};
    const int topY[] = {0, 0, 0, 384, 384, 384, 768, 768, 768};
    // The child's anchors lie in its own coordinates: 50 / 2 = 25 and 30 / 2 = 15. Its position 5,
    // 6 on the mother is not added.
    const int childX[] = {0, 25, 50, 0, 25, 50, 0, 25, 50};
    const int childY[] = {0, 0, 0, 15, 15, 15, 30, 30, 30};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(top->GetAnchor(i), nullptr);
        EXPECT_STREQ(top->GetAnchor(i)->GetName(), names[i]);
        EXPECT_EQ(top->GetAnchor(i)->GetIntX(), topX[i]);
        EXPECT_EQ(top->GetAnchor(i)->GetIntY(), topY[i]);
        ASSERT_NE(child->GetAnchor(i), nullptr);
        EXPECT_EQ(child->GetAnchor(i)->GetIntX(), childX[i]);
        EXPECT_EQ(child->GetAnchor(i)->GetIntY(), childY[i]);
    }
    // In the matrix list the centre leads, although it has index 4 among the anchors.
    EXPECT_STREQ(top->GetTransformMatrices().front()->GetName(), "$CC") << "the centre comes first";

    // SetSize keeps a top page's anchors and moves a child's.
    top->SetSize(300, -1);
    EXPECT_EQ(top->GetScreen()->GetSizeX(), 300);
    EXPECT_EQ(top->GetScreen()->GetSizeY(), 100) << "-1 keeps the height";
    // Still the display's width, as a top page's anchors do not depend on its own size of 300.
    EXPECT_EQ(top->GetAnchor(8)->GetIntX(), 1024);
    child->SetSize(80, 40);
    EXPECT_EQ(child->GetAnchor(8)->GetIntX(), 80);
    EXPECT_EQ(child->GetAnchor(8)->GetIntY(), 40);
    top->Kill();
}

TEST_F(Pages, AMenuPageHasNoAnchorsAndSurvivesFrameSizeChanged) {
    Script("WinMenuPage", -1, 40);
    Page* menu = Create("WinMenuPage");
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(menu->GetAnchor(i), nullptr);
    EXPECT_TRUE(menu->GetTransformMatrices().empty());
    // The nine anchors are null here, so the change of size must manage without moving them. The
    // fixed height of 40 is kept.
    menu->FrameSizeChanged(300, 200);
    EXPECT_EQ(menu->GetScreen()->GetSizeY(), 40);
    menu->Kill();
}

TEST_F(Pages, AFollowingPageTakesItsDisplaySizeWhenItsFrameChanges) {
    Script("Follow", -1, 50);
    Page* page = Create("Follow");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetScreen()->GetSizeX(), 1024) << "-1 is the display size";
    platform::SetHeadlessScreenSize(800, 600);
    // The arguments match neither the old nor the new display, so a page that used them would be
    // found out.
    page->FrameSizeChanged(123, 45);
    EXPECT_EQ(page->GetScreen()->GetSizeX(), 800) << "the display's size, not the arguments";
    EXPECT_EQ(page->GetScreen()->GetSizeY(), 50);
    EXPECT_EQ(page->GetAnchor(8)->GetIntX(), 800) << "a top page's anchors follow the display";
    EXPECT_EQ(host_.GetWidth(), 800);
    page->Kill();
    // The size is global and outlives the fixture, so it is put back for tests that do not set it
    // themselves.
    platform::SetHeadlessScreenSize(1024, 768);
}

TEST_F(Pages, OnlyPagesWithTheirOwnWindowTakeMouseAndCharacterMessages) {
    Script("Top", 200, 100, "MotherPage");
    Script("Inside", 50, 30);
    Page* top = Create("Top");
    Page* child = Create("Inside", top);
    ASSERT_NE(child, nullptr);
    static_cast<MotherPage*>(top)->Adopt(child);
    EXPECT_EQ(top->GetActivePage(), child) << "a child in its mother's window becomes the active page";
    EXPECT_TRUE(static_cast<MotherPage*>(top)->HasButton(child->GetMyOnButton())) << "its button is on the mother";

    // SendMessageA calls the window procedure directly, so the click is counted at once and no
    // turn of the page is needed.
    SendMessageA(host_.GetHWnd(), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(top->GetNumberOfLDowns(), 1);
    EXPECT_EQ(child->GetNumberOfLDowns(), 0) << "clicks reach a child in its mother's window through its button";
    top->Kill();
}

// ---- Destruction ------------------------------------------------------------------

TEST_F(Pages, DestroyingAMotherKillsEachChildWhichRetiresItsButtonFirst) {
    Script("Top", 200, 100, "MotherPage");
    Script("Inside", 50, 30, "ChildPage");
    Page* top = Create("Top");
    Page* child = Create("Inside", top, 5, 6);
    ASSERT_NE(child, nullptr);
    static_cast<MotherPage*>(top)->Adopt(child);
    // Fetched while the child lives, since the button can be reached through it no longer once the
    // mother's Kill has begun.
    OnButton* button = child->GetMyOnButton();
    ASSERT_NE(button, nullptr);
    EXPECT_NE(dynamic_cast<ChildPageOnButton*>(button), nullptr);
    ButtonEnd end;
    button->SetKillCallback(&ButtonEnd::Record, &end);
    ChildPage::Seen() = {};
    // Becomes the tenth matrix after the nine anchors. The child must still see 10, which means
    // that the mother has not yet begun to delete them.
    static_cast<MotherPage*>(top)->Own(new WatchingMatrix);
    WatchingMatrix::flagSeen = false;

    top->Kill();
    EXPECT_TRUE(WatchingMatrix::flagSeen) << "the ended child does not end its mother's destruction";
    EXPECT_EQ(ChildPage::Seen().motherMatrices, 10u) << "the child ends before its mother's matrices";
    EXPECT_TRUE(ChildPage::Seen().motherScreen) << "and before its mother's screen";
    EXPECT_TRUE(ChildPage::Seen().destructing);
    EXPECT_TRUE(end.died) << "the mother kills the retired button";
    // State 0 and no page mean that the child had already retired the button when the mother
    // killed it.
    EXPECT_EQ(end.state, 0);
    EXPECT_TRUE(end.detached);
    EXPECT_FALSE(Page::IsPageBeingDestructed());
}

TEST_F(Pages, AChildThatEndsAloneRetiresItsButtonForTheMothersNextTurn) {
    Script("Top", 200, 100, "MotherPage");
    Script("Inside", 50, 30);
    Page* top = Create("Top");
    Page* child = Create("Inside", top);
    static_cast<MotherPage*>(top)->Adopt(child);
    auto* button = static_cast<ChildPageOnButton*>(child->GetMyOnButton());
    ButtonEnd end;
    button->SetKillCallback(&ButtonEnd::Record, &end);

    // The mother gets no turn after this, so the retired button still exists and may be read
    // below.
    child->Kill();
    EXPECT_EQ(childSlot_, nullptr);
    // Both outcomes are accepted: the entry is removed at once, or it is emptied and left for a
    // later turn.
    EXPECT_TRUE(top->GetChildPages().empty() || top->GetChildPages().front() == nullptr)
        << "the mother learns that the child is gone";
    EXPECT_FALSE(end.died) << "killed after the mother's turn";
    EXPECT_EQ(button->GetState(), 0);
    EXPECT_EQ(button->GetPage(), nullptr);
    EXPECT_EQ(button->GetChildPage(), nullptr) << "the button forgets the child";
    EXPECT_FALSE(static_cast<MotherPage*>(top)->HasButton(button));
    // The mother's end kills the retired button even though the turn that would have done so never
    // came.
    top->Kill();
    EXPECT_TRUE(end.died);
}

}  // namespace
