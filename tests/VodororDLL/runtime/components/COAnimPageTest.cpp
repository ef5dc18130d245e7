// The page's component object: one identity over its faces, its lifetime,
// the page's creation of its component, and the page face (IAnimPage).
#include "VodororDLL/runtime/components/COAnimPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComObject.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "tests/VodororDLL/runtime/components/TestPageComponent.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_components::TestPageComponent;
using testing_projects::MakeProject;
using testing_projects::ProjectPtr;

// A page with a parameter that records how it was ended.
class EndingPage : public Page {
public:
    // Both arguments may be left out. The parameter matters to the tests of PageToTop, which
    // compare it with the names of the crop pages.
    explicit EndingPage(Project* project = nullptr, const char* parameter = nullptr)
        : Page(nullptr, project, nullptr, 0, 0, 0, nullptr, parameter, nullptr, nullptr, nullptr, nullptr) {}
    // The screen pointer is cleared before the destructor of Page runs, so that one finds no
    // screen to deal with.
    ~EndingPage() override { m_pScreen = nullptr; }
    // The code is recorded and nothing is ended, so a page on the stack stays usable after a
    // component object has asked it to return.
    void Return(int code) override { returns.push_back(code); }
    std::vector<int> returns;
};

// A receiver that counts the live receivers.
class CountedReceiver : public platform::com::ComObject<IAnimMessageReceiver> {
public:
    CountedReceiver() { ++Alive(); }
    ~CountedReceiver() override { --Alive(); }
    // The counter is one static shared by all receivers, so a test has to release its own before
    // the next one can count from zero.
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override {
        messages.push_back(event->message);
        *handled = true;
        return S_OK;
    }
    std::vector<UINT> messages;
};

// Whether a runnable of the page answers "Ask".
bool Answers(Page& page) {
    // The result starts at 0, so 42 can come from nothing but a runnable. Both the return value
    // and the result must fit.
    LONG result = 0;
    return page.COMFunktionsAufruf("Ask", "", &result) == 0 && result == 42;
}

// The caller owns the reference it gets back and must release it. A failed query is reported but
// does not stop the test, and the result is then whatever the query left in the pointer.
template <class Interface>
Interface* Face(IUnknown* object, REFIID iid) {
    Interface* face = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&face)), S_OK);
    return face;
}

// ---- Identity and lifetime ----------------------------------------------------

TEST(COAnimPage, EveryFaceAnswersOneUnknownAndSharesOneCount) {
    EndingPage page;
    // The object is bound to its page here, which is what makes the last release below call
    // Return.
    auto* object = new COAnimPage(nullptr, &page, true);
    IUnknown* unknown = Face<IUnknown>(object, IID_IUnknown);
    std::vector<IUnknown*> faces;
    // The order of this list fixes the indices used later: faces[2] is the page objects' face and
    // faces[3] the dispatcher.
    for (const IID& iid :
         {IID_IAnimPage, IID_IAnimCompilerPage, IID_IAnimPageObjects, IID_IAnimMessageDispatcher, IID_IAnimEnumFonts}) {
        IUnknown* face = Face<IUnknown>(unknown, iid);
        ASSERT_NE(face, nullptr);
        // The faces are objects of their own inside the component object, so their addresses
        // differ from its IUnknown although they share its identity.
        EXPECT_NE(face, unknown);
        IUnknown* back = Face<IUnknown>(face, IID_IUnknown);
        EXPECT_EQ(back, unknown) << "one identity";
        // Each face answers the others too.
        IAnimPage* page = Face<IAnimPage>(face, IID_IAnimPage);
        // Inside this loop page is the queried face and hides the EndingPage of the test.
        EXPECT_NE(page, nullptr);
        page->Release();
        back->Release();
        faces.push_back(face);
    }
    // One reference from the first query and five kept faces make 6, and this AddRef makes 7. The
    // release through another face on the next line takes it back to 6.
    EXPECT_EQ(unknown->AddRef(), 7u) << "one count for every face";
    EXPECT_EQ(faces[2]->Release(), 6u);

    // A failed query must also clear its output, which a pointer that starts out null could not
    // show.
    void* linkable = &page;
    EXPECT_EQ(unknown->QueryInterface(IID_IAnimLinkable, &linkable), E_NOINTERFACE);
    EXPECT_EQ(linkable, nullptr);

    auto* receiver = new CountedReceiver;
    receiver->AddRef();
    // The stored pointer came from a query for this very interface, so the cast back from IUnknown
    // is valid.
    static_cast<IAnimMessageDispatcher*>(faces[3])->SetReceiver(receiver);
    receiver->Release();
    EXPECT_EQ(CountedReceiver::Alive(), 1) << "the dispatcher keeps the receiver";

    // These five releases bring the count from 6 to 1. The reference in unknown still holds the
    // object, so the page must not have been asked to return yet.
    for (IUnknown* face : faces) face->Release();
    EXPECT_TRUE(page.returns.empty());
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(page.returns, std::vector<int>{0}) << "the last release of a bound object ends its page";
    EXPECT_EQ(CountedReceiver::Alive(), 0) << "and releases the receiver";
}

TEST(COAnimPage, TheLastReleaseOfAnUnboundObjectLeavesThePage) {
    // The page carries the parameter of a crop page to show that the parameter alone does not make
    // the last release end it.
    EndingPage page(nullptr, "QVFilter.Crop.1");
    auto* object = new COAnimPage(nullptr, &page, false);
    IAnimPage* face = Face<IAnimPage>(object, IID_IAnimPage);
    Page* reached = nullptr;
    face->GetPagePtr(&reached);
    EXPECT_EQ(reached, &page);
    EXPECT_EQ(face->Release(), 0u);
    EXPECT_TRUE(page.returns.empty());
}

// An outer object that aggregates a component object: the faces answer for
// the outer one.
class Outer : public platform::com::ComObject<IAnimComPage> {
public:
    HRESULT STDMETHODCALLTYPE PageInitialized() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PageStarted() override { return S_OK; }
};

// Two counts are in play: the inner object keeps its own for whoever created it, while its faces
// pass their calls on to the outer object.
TEST(COAnimPage, AnAggregatedObjectsFacesDelegateToTheOuterObject) {
    EndingPage page;
    auto* outer = new Outer;
    outer->AddRef();
    auto* inner = new COAnimPage(outer, &page, false);
    inner->AddRef();
    IAnimPage* face = Face<IAnimPage>(inner, IID_IAnimPage);
    // IAnimComPage is implemented by the outer object alone, so an answer through an inner face
    // proves that the query was delegated.
    IAnimComPage* outerFace = Face<IAnimComPage>(face, IID_IAnimComPage);
    EXPECT_EQ(outerFace, static_cast<IAnimComPage*>(outer));
    outerFace->Release();
    face->Release();
    // The face's reference was not counted here, so the one AddRef above is the last. The inner
    // object goes before the outer one it was given.
    EXPECT_EQ(inner->Release(), 0u);
    outer->Release();
}

// ---- The page creates its component --------------------------------------------

// A component that answers none of the page's interfaces.
class Stranger : public platform::com::ComObject<IAnimMessageReceiver> {
public:
    // A new object has a count of zero; the query takes the first reference on behalf of the
    // caller.
    static HRESULT Create(REFIID iid, void** object) { return (new Stranger)->QueryInterface(iid, object); }
    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent*, bool*) override { return S_OK; }
};
// The text must stay the same as the second class in the test of unknown classes below, which
// reaches Stranger through it.
constexpr CLSID kStranger = platform::GuidFromText("{5A17C0DE-0022-4000-8000-00000000BAD0}");

class ComponentPages : public testing::Test {
protected:
    ComponentPages() {
        // Screen size, colour mode and both class registrations have to be in place before a test
        // calls Create, which builds a page and its component at once.
        platform::SetHeadlessScreenSize(1024, 768);
        project_->SetColorMode(Project::kColor16M);
        TestPageComponent::Register();
        IClassFactory* factory = platform::com::CreateClassFactory(&Stranger::Create);
        platform::com::RegisterClassObject({.clsid = kStranger}, factory);
        // The fixture gives up its own reference straight away; the registration goes on without
        // it until the destructor removes it.
        factory->Release();
    }
    ~ComponentPages() override {
        // The pool's pictures are the project's to delete.
        while (!project_->GetPicturePool()->empty()) {
            Picture* picture = project_->GetPicturePool()->begin()->second;
            project_->RemovePicture(picture);
            delete picture;
        }
        // The registry outlives the fixture, so both classes are taken out again and the next test
        // can register them afresh.
        TestPageComponent::Unregister();
        platform::com::UnregisterClassObject(kStranger);
    }

    // Writes a small script page that declares the component, then lets the page be created from
    // it by name. Each call within a test uses a name of its own, because the project keeps the
    // script pages.
    Page* Create(const char* name, const char* component) {
        auto* script = new DynaPage(name);
        script->SetSize(40, 30);
        script->SetColorMode(static_cast<DynaPage::ColorMode>(2));
        script->SetClassName("");
        script->SetProject(project_.get());
        script->AddComponent(component);
        // The script has to be in the project before CreatePage runs, which is given just the name
        // to find it by.
        project_->AddPage(script);
        return Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr, name, "", &slot_,
                                nullptr);
    }

    ProjectPtr project_ = MakeProject();
    RECT hostRect_{0, 0, 640, 480};
    // host_ takes the address of hostRect_, and boxBackend_ that of boxes_, so these members must
    // keep their order of declaration.
    AniWindow host_{nullptr, WS_POPUP, &hostRect_, nullptr, 0};
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedMessageBoxBackend boxBackend_{&boxes_};
    Page* slot_ = nullptr;
};

TEST_F(ComponentPages, AComponentIsLinkedKeptAndEnteredAsARunnableUnderItsName) {
    Page* page = Create("WithComponent", testing_components::kTestPageComponentName);
    ASSERT_NE(page, nullptr);
    // The test has no pointer to the component that the page made, so it asks the component class
    // for the latest one.
    TestPageComponent* component = TestPageComponent::Last();
    ASSERT_NE(component, nullptr);
    EXPECT_NE(component->page, nullptr);
    EXPECT_NE(component->compiler, nullptr);
    EXPECT_NE(component->objects, nullptr);
    EXPECT_NE(component->dispatcher, nullptr);
    EXPECT_NE(component->fonts, nullptr);

    // The picture it added at its link is the project's, a copy of its DIBs.
    Picture* picture = project_->Pic(testing_components::kComponentPicture, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetXSize(), 4);
    EXPECT_EQ(picture->GetHotX(), 1);
    EXPECT_EQ(picture->GetHotY(), 2);

    // As a runnable it answers the page's functions.
    EXPECT_TRUE(Answers(*page));
    Page* reached = nullptr;
    component->page->GetPagePtr(&reached);
    // The face leads back to the same page that CreatePage returned, not to a copy or another page
    // of the project.
    EXPECT_EQ(reached, page);

    // The component lets go of the page's faces first; Kill then drops the page's references to
    // the component, after which none may be left alive.
    component->Close("", "");
    page->Kill();
    EXPECT_EQ(TestPageComponent::Alive(), 0) << "the page held the component's last references";
}

TEST_F(ComponentPages, AnUnknownClassOrOneThatAnswersNoneLeavesThePageWithoutAComponent) {
    platform::DebugMonitorCapture monitor;
    // Three ways to fail: a class nobody registered, the registered Stranger that lacks the page's
    // interfaces, and a text that is no class at all. In each case the page itself must still be
    // made.
    for (const char* component :
         {"{5A17C0DE-0022-4000-8000-00000000DEAD}", "{5A17C0DE-0022-4000-8000-00000000BAD0}", "no class"}) {
        Page* page = Create(component, component);
        ASSERT_NE(page, nullptr) << component;
        EXPECT_FALSE(Answers(*page)) << "no runnable";
        page->Kill();
    }
    EXPECT_TRUE(boxes_.Shown().empty());
    // Log entries as such are allowed here; just the error channel has to stay silent.
    for (const auto& entry : monitor.Entries()) EXPECT_NE(entry.first, "VodororDLL_Error") << entry.second;
}

// ---- IAnimPage ------------------------------------------------------------------

// A page object and its page face, bound to the page.
class PageFace : public testing::Test {
protected:
    explicit PageFace(const char* parameter = nullptr) : page_(project_.get(), parameter) {
        // The object is unbound, so releasing face_ at the end does not call Return on page_.
        // object_ holds no reference of its own and is valid as long as face_ is.
        object_ = new COAnimPage(nullptr, &page_, false);
        face_ = Face<IAnimPage>(object_, IID_IAnimPage);
    }
    // The face is released in the body, before the members go, so page_ is still alive at the
    // object's end.
    ~PageFace() override {
        if (face_ != nullptr) face_->Release();
    }

    ProjectPtr project_ = MakeProject();
    EndingPage page_;
    COAnimPage* object_;
    IAnimPage* face_;
};

TEST_F(PageFace, UniquePrefixesCountFromOneAndAreCutToTheBuffer) {
    char buffer[32];
    face_->GetUniqueIdentifierPrefix(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "U_0001_nique");
    face_->GetUniqueIdentifierPrefix(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "U_0002_nique");
    std::memset(buffer, 'x', sizeof buffer);
    // A size of 6 leaves room for five characters and the terminator, so the third prefix is cut
    // to "U_000" before its differing digit. The byte after the stated room must keep its x.
    face_->GetUniqueIdentifierPrefix(buffer, 6);
    EXPECT_STREQ(buffer, "U_000");
    EXPECT_EQ(buffer[6], 'x');
    // Nothing is written for no buffer.
    EXPECT_EQ(face_->GetUniqueIdentifierPrefix(nullptr, 6), S_OK);
    buffer[0] = 'x';
    face_->GetUniqueIdentifierPrefix(buffer, 0);
    EXPECT_EQ(buffer[0], 'x');
}

// A plain object that answers IUnknown only.
class NotRunnable : public platform::com::ComObject<IAnimComPage> {
public:
    HRESULT STDMETHODCALLTYPE PageInitialized() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PageStarted() override { return S_OK; }
};

// AddRunnable answers S_OK for the refused calls too, so its result says nothing; whether the page
// answers "Ask" is what tells them apart.
TEST_F(PageFace, RunnablesAreAddedOnlyWithANameAndAnObjectThatRuns) {
    auto* component = new TestPageComponent;
    component->AddRef();
    auto* stranger = new NotRunnable;
    stranger->AddRef();
    // The first two rows fail by their name, the third has no object, and the last has an object
    // without the runnable interface.
    const struct {
        const char* name;
        IUnknown* object;
    } refused[] = {{"", static_cast<IAnimLinkable*>(component)},
                   {nullptr, static_cast<IAnimLinkable*>(component)},
                   {"r", nullptr},
                   {"r", static_cast<IAnimComPage*>(stranger)}};
    for (const auto& call : refused) {
        EXPECT_EQ(face_->AddRunnable(call.name, call.object), S_OK);
        EXPECT_FALSE(Answers(page_));
    }
    // The object is passed by another of its interfaces, so AddRunnable has to ask it for the
    // runnable one.
    face_->AddRunnable("r", static_cast<IAnimLinkable*>(component));
    EXPECT_TRUE(Answers(page_));
    // One reference is the test's, one the page's and one this very call, which the next line
    // returns.
    EXPECT_EQ(component->AddRef(), 3u) << "ours and the page's";
    component->Release();
    face_->RemoveRunnable("r");
    EXPECT_FALSE(Answers(page_));
    // RemoveRunnable has dropped the page's reference, so this one is the last.
    EXPECT_EQ(component->Release(), 0u);
    stranger->Release();
}

TEST_F(PageFace, ATimerOffersTimerCallbackWithItsDataToTheRunnables) {
    animSetTime(50000);
    auto* component = new TestPageComponent;
    component->AddRef();
    // Set at 50000 for 20, the timer is due at 50020. The check at 50010 is too early, and the one
    // at 50020 uses it up before the component is added.
    face_->SetTimer(20, "unused", "the data");
    page_.CheckTimers(50010);
    EXPECT_TRUE(component->offered.empty());
    // Without runnables the timer runs out unseen.
    page_.CheckTimers(50020);
    face_->AddRunnable("r", static_cast<IAnimLinkable*>(component));
    // The clock is moved on before the second timer is set, which makes that one due at 50040:
    // nothing at 50030, one offer at 50040.
    animSetTime(50020);
    face_->SetTimer(20, "unused", "the data");
    page_.CheckTimers(50030);
    EXPECT_TRUE(component->offered.empty());
    page_.CheckTimers(50040);
    // The offer is made of the function's name and the data; the second argument, "unused", does
    // not turn up in it.
    EXPECT_EQ(component->offered, std::vector<std::string>{"TimerCallback the data"});
    // A timer that dies with its page offers nothing.
    face_->SetTimer(20, "unused", "late");
    // The page's reference goes first and the test's own after it, so the component is gone before
    // the page ends with its last timer pending.
    face_->RemoveRunnable("r");
    component->Release();
}

// A widget that records what the crop dispatcher tells it.
class CropListener : public CommonObjectBase {
public:
    // Request and Unrequest must name the same dispatcher, so that no event reaches a listener
    // that has already gone.
    CropListener() { Request("CropFilterDispatcher"); }
    ~CropListener() override { Unrequest("CropFilterDispatcher"); }
    bool HandleEvent(COEvent* event) override {
        messages.push_back(event->message);
        return true;
    }
    std::vector<UINT> messages;
};

TEST(COAnimPagePageToTop, TellsTheCropPagesByTheExactParameterOfABoundObject) {
    // The two exact names bring one message each. Another case, a trailing space or an unbound
    // object brings none, though PageToTop answers S_OK in every row.
    const struct {
        const char* parameter;
        bool bound;
        std::vector<UINT> messages;
    } cases[] = {{"QVFilter.Crop.1", true, {57402}},    {"QVFilter.RotCrop.1", true, {57403}},
                 {"qvfilter.crop.1", true, {}},         {"QVFilter.Crop.1 ", true, {}},
                 {"QVFilter.Crop.1", false, {}}};
    // The manager has to exist before the first listener makes its request, and it outlives the
    // listeners because they are locals of the loop.
    CommonObjectEventManager manager(nullptr);
    for (const auto& c : cases) {
        // Each case gets a new listener, so its messages start empty and cannot carry over from
        // the row before.
        CropListener listener;
        EndingPage page(nullptr, c.parameter);
        auto* object = new COAnimPage(nullptr, &page, c.bound);
        IAnimPage* face = Face<IAnimPage>(object, IID_IAnimPage);
        EXPECT_EQ(face->PageToTop(), S_OK);
        EXPECT_EQ(listener.messages, c.messages) << c.parameter << (c.bound ? " bound" : " unbound");
        // A bound object ends its page at its last release.
        face->Release();
    }
}

}  // namespace
