// A page's runnables and page-class functions, its COM identity, drag and
// drop through its registered window, and its child pages by name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Interfaces/AnimPage.h"
#include "Platform/com/ComObject.h"
#include "Platform/ole/DragDrop.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/ui/Cursor.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageDropObjects.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/NoDataObject.h"

namespace {

using CallLog = std::vector<std::string>;

// A runnable that handles the functions it is given: number results are
// its value, text results its text; it records every call it is offered.
class FakeRunnable : public platform::com::ComObject<IAnimRunnable> {
public:
    FakeRunnable(std::string name, std::vector<std::string> handles, LONG value = 0, std::string text = {})
        : name_(std::move(name)), handles_(std::move(handles)), value_(value), text_(std::move(text)) {}

    // One record shared by all runnables, so that the order of calls across several of them can be
    // seen. It outlives each test; tests that use it clear it first.
    static CallLog& Offered() {
        static CallLog offered;
        return offered;
    }

    HRESULT STDMETHODCALLTYPE DuringRunLoopBefore(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DuringRunLoopAfter(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved1() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EventKey(UINT) override { return S_OK; }
    // The return value is S_OK in both cases; what tells the caller that the function was handled
    // is status, set to 0 here and otherwise left as it was.
    HRESULT STDMETHODCALLTYPE CallFunction(const char* function, const char*, void* result, int size,
                                           int* status) override {
        Offered().push_back(name_ + " " + function);
        bool handled = false;
        for (const std::string& name : handles_) handled = handled || name == function;
        if (!handled) return S_OK;
        // The size alone tells the kind of result: a buffer as large as a LONG gets the number,
        // any other size above 0 gets text. With size 0 nothing is written, but the call still
        // counts as handled.
        if (size == static_cast<int>(sizeof(LONG))) {
            std::memcpy(result, &value_, sizeof value_);
        } else if (size > 0) {
            // Fills the whole buffer, without an end of its own.
            std::memset(result, 'x', static_cast<size_t>(size));
            // Copies no closing zero, so the caller must end the text itself. text_ must not be
            // longer than the buffer.
            std::memcpy(result, text_.data(), text_.size());
        }
        *status = 0;
        return S_OK;
    }
    // Release returns the count that is left, so taking and dropping one reference reads the count
    // without changing it. The caller must hold a reference, or the Release would be the last.
    ULONG References() {
        AddRef();
        return Release();
    }

private:
    std::string name_;
    std::vector<std::string> handles_;
    LONG value_;
    std::string text_;
};

// A page class with the value function "Count" in its base class.
class ValuePage : public testing_pages::BarePage {
public:
    // The result depends on the parameter, which shows that it was passed on: "abc" gives 100 + 3
    // = 103.
    LONG Count(const char* parameter) { return 100 + static_cast<LONG>(std::strlen(parameter)); }
};
// The entry hangs on the base node only. valueDerived has no functions of its own, so "Count" is
// found only if the search follows m_pBase.
PageValueFuncNode countEntry = {.m_pszName = "Count", .m_pFunction = static_cast<PageValueFunction>(&ValuePage::Count)};
PageListNode valueBase = {.m_pszName = "ValueBase", .m_pValueFuncs = &countEntry};
PageListNode valueDerived = {.m_pszName = "ValueDerived", .m_pBase = &valueBase};

class DerivedValuePage : public ValuePage {
public:
    // Returns the derived node, the starting point for the page's function lookup.
    PageListNode* GetPageListNode() override { return &valueDerived; }
};

// Adds a new runnable (no references yet) to the page, its only holder.
void Give(Page& page, const char* name, FakeRunnable* runnable) { page.COMAddAnimRunnable(name, runnable); }

TEST(PageComponents, AFunctionARunnableHandlesSkipsThePageClassAnUnknownOneGivesZero) {
    FakeRunnable::Offered().clear();
    DerivedValuePage page;
    EXPECT_EQ(page.CallValueFunc("Count", "abc"), 103);  // the base class's function

    // This runnable also handles "Count". The same call now gives 7 instead of 103, so runnables
    // are asked before the page class.
    Give(page, "one", new FakeRunnable("one", {"Count"}, 7));
    EXPECT_EQ(page.CallValueFunc("Count", "abc"), 7);

    platform::DebugMonitorCapture monitor;
    // Neither the runnable nor the page class knows the name. The call gives 0 and leaves exactly
    // one entry in the monitor.
    EXPECT_EQ(page.CallValueFunc("Nobody", ""), 0);
    ASSERT_EQ(monitor.Entries().size(), 1u);
    EXPECT_EQ(monitor.Entries()[0].first, "VodororDLL_Error");
    EXPECT_EQ(monitor.Entries()[0].second, "Page::CallValueFunc: Function Nobody not found, call ignored");
}

TEST(PageComponents, CallsGoToOneRunnableAfterAnotherUntilOneHandlesThem) {
    FakeRunnable::Offered().clear();
    testing_pages::BarePage page;
    char* text = nullptr;
    // The two result kinds fail differently: a text pointer keeps its old value, while a number is
    // overwritten with -1, here in place of the 5.
    EXPECT_EQ(page.COMFunktionsAufruf("Name", "", &text), -1);  // no runnables: the pointer is left
    EXPECT_EQ(text, nullptr);
    LONG number = 5;
    EXPECT_EQ(page.COMFunktionsAufruf("Size", "", &number), -1);
    EXPECT_EQ(number, -1);

    // Both runnables know "Size", with 42 and 43, so the answer shows which one was asked. The
    // first takes the call and the second never sees it; "Other" passes the first and reaches the
    // second.
    Give(page, "a", new FakeRunnable("a", {"Size", "Name"}, 42, "full"));
    Give(page, "b", new FakeRunnable("b", {"Size", "Other"}, 43));
    EXPECT_EQ(page.COMFunktionsAufruf("Size", "", &number), 0);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(FakeRunnable::Offered().size(), 1u);  // the second is not asked
    EXPECT_EQ(page.COMFunktionsAufruf("Other", "", &number), 0);
    EXPECT_EQ(number, 43);
    EXPECT_EQ(page.COMFunktionsAufruf("Missing", "", 0), -1);

    // A text that fills the buffer still ends within it.
    EXPECT_EQ(page.COMFunktionsAufruf("Name", "", &text), 0);
    ASSERT_NE(text, nullptr);
    // The runnable fills its whole buffer with 'x' and writes "full" over the start, without a
    // closing zero. A length of 1023 therefore means that the page put the end in itself.
    EXPECT_EQ(std::strlen(text), 1023u);
    EXPECT_EQ(std::string(text, 4), "full");
}

TEST(PageComponents, ARunnableAddedUnderANameInUseReplacesAndReleasesTheEarlierOne) {
    auto* first = new FakeRunnable("first", {});
    // Keeps the object alive after the page lets go of it, so that its count can still be read. A
    // new runnable starts without references.
    first->AddRef();  // the test's own
    {
        testing_pages::BarePage page;
        page.COMAddAnimRunnable("name", first);
        // One reference is the test's, the other the page's. Once the name goes to the second
        // runnable only the test's is left.
        EXPECT_EQ(first->References(), 2u);
        Give(page, "name", new FakeRunnable("second", {"F"}));
        EXPECT_EQ(first->References(), 1u);
        page.COMRemoveAnimRunnable("name");
        page.COMRemoveAnimRunnable("name");  // gone: nothing
        EXPECT_EQ(page.COMFunktionsAufruf("F", "", 0), -1);
        // Added again and not removed, so that the end of the page has a reference to release. The
        // count after the block must be back at 1.
        page.COMAddAnimRunnable("again", first);
    }
    EXPECT_EQ(first->References(), 1u);  // released as the page ended
    first->Release();
}

TEST(PageComponents, QueryInterfaceAnswersTheUnknownTheDropTargetAndTheDropSource) {
    testing_pages::BarePage page;
    IUnknown* unknown = nullptr;
    ASSERT_EQ(page.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(&page));
    // The page lives on the stack. Its count falls to 0 here, yet the test goes on using it, so
    // Release must not delete the page.
    EXPECT_EQ(page.Release(), 0u);

    IDropTarget* target = nullptr;
    ASSERT_EQ(page.QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target)), S_OK);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(static_cast<CPageDropTarget*>(target)->GetRefCount(), 2u);  // the page's and ours
    target->Release();
    IDropSource* source = nullptr;
    ASSERT_EQ(page.QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&source)), S_OK);
    // The escape flag wins over the button state: it cancels although the left button is down.
    // Without it, a released button drops and a held one lets the drag go on.
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    source->Release();

    // Starts out non-null, so that the last check proves the pointer is cleared when the interface
    // is refused.
    void* other = &page;
    EXPECT_EQ(page.QueryInterface(IID_IAnimRunnable, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

TEST(PageComponents, FindChildPageMatchesScriptNamesAfterTheGivenChild) {
    DynaPage menuScript("Menu");
    DynaPage otherScript("Other");
    struct Child : testing_pages::BarePage {
        explicit Child(DynaPage* script) { m_pDynaPage = script; }
    };
    struct Mother : testing_pages::BarePage {
        void Add(Page* child) { m_ChildPages.push_back(child); }
        // The children are locals of the test, so the list is emptied before the base destructor
        // can find them there. The mother is declared last and ends first, while they still exist.
        ~Mother() override { m_ChildPages.clear(); }
    };
    Child first(&menuScript);
    Child other(&otherScript);
    Child last(&menuScript);
    Mother mother;
    mother.Add(&first);
    mother.Add(nullptr);  // a child that has ended
    mother.Add(&other);
    mother.Add(&last);

    // Null starts at the first child; a given child starts the search just after it. From first,
    // the ended child and other are passed before last matches.
    EXPECT_EQ(mother.FindChildPage("Menu", nullptr), &first);
    EXPECT_EQ(mother.FindChildPage("Menu", &first), &last);
    EXPECT_EQ(mother.FindChildPage("Menu", &last), nullptr);
    EXPECT_EQ(mother.FindChildPage("Menu", &mother), nullptr);  // not a child
    // Without a name any script matches, so the next child that still exists is the answer: the
    // null entry is skipped and other is found.
    EXPECT_EQ(mother.FindChildPage(nullptr, &first), &other);
    EXPECT_EQ(mother.FindChildPage("menu", nullptr), nullptr);  // exact names only
}

// ---- Drag and drop ------------------------------------------------------------

using testsupport::NoData;

// A button that accepts a copy and records the drag calls it gets.
class DropButton : public OnButton {
public:
    // Built without page, pictures or callbacks: only the three overridden drag functions matter
    // to these tests.
    DropButton()
        : OnButton(nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false) {}
    // Answers the question whether a drop is possible here. The copy effect written to effect is
    // the button's consent, and the 0 returned is the same as for the drop itself.
    int ExecCheckDragDropFunc(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("check");
        *effect = DROPEFFECT_COPY;
        return 0;
    }
    int ExecDoDragDropFunc(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("drop");
        *effect = DROPEFFECT_COPY;
        return 0;
    }
    void ExecLeaveDragDropFunc() override { calls.push_back("leave"); }
    CallLog calls;
};

// A top page in a shown engine window, which registers it for drops; it
// records its drag hooks.
class DragPage : public Page {
public:
    explicit DragPage(AniWindow* window)
        : Page(window, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
    // Also records whether the page already counts as being in a drag at this moment. The test
    // expects it to, since the drag starts from the same page.
    DWORD DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override {
        calls.push_back(IsInDrag() ? "enter in drag" : "enter");
        return 1;
    }
    DWORD DragLeave() override {
        calls.push_back("leave");
        return 1;
    }
    HWND Window() const { return m_hWnd; }
    CallLog calls;
};

class PageOleDrags : public ::testing::Test {
protected:
    // Key state, cursor and message queue are shared by all tests in the program. They are set to
    // a known start here, and the queue is drained so that no leftover message gets into the drag
    // loop.
    PageOleDrags() {
        ShowWindow(host_.GetHWnd(), SW_SHOW);
        platform::ResetKeyState();
        platform::SetHeadlessCursorPos(50, 50);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Undoes the cursor position and shape and the key state, so that later tests do not inherit
    // them from a drag.
    ~PageOleDrags() override {
        platform::ResetKeyState();
        platform::SetHeadlessCursorPos(0, 0);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    }

    // Must stay above host_, whose constructor receives its address; members are initialised in
    // the order they are declared.
    RECT rect_{0, 0, 300, 200};
    AniWindow host_{nullptr, WS_POPUP, &rect_, nullptr, 0};
    NoData data_;
};

TEST_F(PageOleDrags, ADragReachesTheRegisteredPageAndItsButtonUnderTheMouse) {
    DragPage page(&host_);
    HWND window = page.Window();
    ASSERT_NE(window, nullptr);
    auto button = std::make_unique<DropButton>();
    page.SetButtonUnderMouse(button.get());

    // The button-down message is only taken from the queue, never dispatched. Retrieving it is
    // what makes the left button count as held, without which DoDragDrop cancels at once, as the
    // next test shows.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    // From the backend: the page's turns inside the drag pump messages too.
    using Input = platform::ui::WindowInput;
    // Both inputs are queued before the drag starts, because DoDragDrop does not return until the
    // drag has ended. The move from (50, 50) to (60, 50) brings the drag over the page, and the
    // release after it ends it as a drop.
    ASSERT_TRUE(platform::InjectWindowInput(window, Input{0, WM_MOUSEMOVE, MK_LBUTTON, 0, 60, 50, false, false}));
    ASSERT_TRUE(platform::InjectWindowInput(window, Input{0, WM_LBUTTONUP, 0, 0, 60, 50, false, false}));
    // Neither 0 nor a drop effect used here, so the check below shows that the call wrote the
    // result.
    DWORD effect = 99;
    EXPECT_EQ(page.DoDragDrop(&data_, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), static_cast<DWORD>(DRAGDROP_S_DROP));
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(page.calls, CallLog{"enter in drag"});
    // The page sees one enter, and the button one check and one drop. No leave is recorded on
    // either, because the drag ends in a drop.
    EXPECT_EQ(button->calls, (CallLog{"check", "drop"}));
    EXPECT_EQ(page.IsInDrag(), 0);
    // The page holds a plain pointer to the button, so it must forget the button before the button
    // is deleted.
    page.SetButtonUnderMouse(nullptr);
    // The button's object is freed with the turn's other dead objects.
    button.reset();
    ActiveObject::ClearFree();
}

TEST_F(PageOleDrags, WithoutTheLeftButtonNoDragStarts) {
    DragPage page(&host_);
    DWORD effect = 99;
    // The fixture has reset the key state, so no button is held. The call cancels, sets effect
    // from 99 to 0 and reaches neither drag hook.
    EXPECT_EQ(page.DoDragDrop(&data_, DROPEFFECT_COPY, &effect), static_cast<DWORD>(DRAGDROP_S_CANCEL));
    EXPECT_EQ(effect, 0u);
    EXPECT_TRUE(page.calls.empty());
    EXPECT_EQ(page.IsInDrag(), 0);
}

// A top page that is left gives its window's drop registration back, and
// takes it again when it comes back (a window has one registration, so a
// second revoke finds none).
TEST_F(PageOleDrags, ALeftPageTakesNoDropsUntilItComesBack) {
    DragPage page(&host_);
    HWND window = page.Window();
    ASSERT_NE(window, nullptr);
    page.LeavePage();
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
    page.Reactivate(nullptr, nullptr);
    // A revoke that succeeds proves that the window was registered again, and also uses up that
    // registration, which is why the next one fails.
    EXPECT_EQ(RevokeDragDrop(window), S_OK);
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
}

// ---- Scripts compiled at run time ---------------------------------------------

TEST(PageScripts, TextIsParsedIntoANewOrThePagesScriptWithTheProjectsPoolInBlocks) {
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    // Declared before the page that points to it, so it is destroyed after it.
    DynaPage own("Own");
    struct ScriptPage : testing_pages::BarePage {
        ScriptPage(Project* project, DynaPage* script) {
            m_pProject = project;
            m_pDynaPage = script;
        }
    } page(project.get(), &own);
    const int pagesBefore = project->GetPages()->GetCount();

    // With false the text goes into the script the page already has: KEYSET becomes 5 and the
    // project gains no page.
    page.ParseScript("PAGE() = KEYSET(5)", false);
    EXPECT_EQ(own.GetKeySet(), 5);
    // The pool is a global setting of DObject. Left on, it would also serve objects made later
    // outside the parse.
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);  // switched off again
    EXPECT_EQ(project->GetPages()->GetCount(), pagesBefore);

    // With true a new script is made and added at the end of the project's list, where GetTail
    // finds it.
    page.ParseScript("PAGE() = KEYSET(3)", true);
    ASSERT_EQ(project->GetPages()->GetCount(), pagesBefore + 1);
    auto* made = static_cast<DynaPage*>(project->GetPages()->GetTail());
    EXPECT_EQ(made->GetKeySet(), 3);
    EXPECT_EQ(made->GetProject(), project.get());

    // Sequences go into a new base object of the project, made in its pool.
    platform::RecordingMessageBoxes boxes;
    // Takes the boxes shown for syntax errors, so that they can be counted below and none waits
    // for an answer.
    platform::ScopedMessageBoxBackend backend(&boxes);
    platform::DebugMonitorCapture monitor;
    const size_t objectsBefore = project->GetCollectionListPtr()->size();
    // One text gives one base object, however many sequences it holds: 'walk' lands among its
    // frames and 'fly' among its paths.
    page.ParseSequences("'walk' = TIMEBASE(50): SEQ('a', 'b') 'fly' = TYPE(LINEAR)");
    ASSERT_EQ(project->GetCollectionListPtr()->size(), objectsBefore + 1);
    BaseObject* object = project->GetCollectionListPtr()->back();
    ASSERT_NE(object->Frames("walk"), nullptr);
    EXPECT_NE(object->Paths("fly"), nullptr);
    // The project may have no pool; only if it has one must the new sequence lie in it.
    if (MemoryPool* pool = project->GetMemoryPool()) {
        EXPECT_TRUE(pool->Owns(object->Frames("walk")));
    }
    EXPECT_TRUE(monitor.Entries().empty());

    // Broken text still adds its base object, so the count rises to two above the start, but the
    // object stays without frame sequences.
    page.ParseSequences("'broken' = SEQ(");
    EXPECT_EQ(project->GetCollectionListPtr()->size(), objectsBefore + 2);
    EXPECT_EQ(project->GetCollectionListPtr()->back()->GetNumOfFrameCtrls(), 0);
    page.ParseStrings("broken");
    EXPECT_EQ(boxes.Shown().size(), 2u) << "both syntax errors";
    const auto entries = monitor.Entries();
    // Two entries for each of the two failures, the parser's first and the page's after it. The
    // monitor was empty until then, so the indices are fixed.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].first, "VodororDLL_Parse");
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"VodororDLL_Page", "Parse-Fehler in Script"}));
    EXPECT_EQ(entries[2].first, "VodororDLL_Parse");
    EXPECT_EQ(entries[3], (std::pair<std::string, std::string>{"VodororDLL_Page", "Parse-Fehler in Script"}));
}

}  // namespace
