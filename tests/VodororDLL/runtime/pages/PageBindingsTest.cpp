// A running page's bindings to object moves, matrix changes and sound ends,
// its registered matrices and their check, on a page made by name from a
// page class, turned by its own turn on the headless window backend with
// the sound library on its fake device.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/matrices/MatrixCallBackSerializers.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"
#include "tests/VodororDLL/support/HeadlessPageHost.h"
#include "tests/VodororDLL/support/SoundTestRig.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using CallLog = std::vector<std::string>;

// What the pages' bound members and the matrices' ends record, in order.
CallLog& Log() {
    static CallLog log;
    return log;
}

std::string MatrixText(const TransformMatrix* matrix) {
    return std::to_string(matrix->GetIntX()) + " " + std::to_string(matrix->GetIntY());
}

// A named matrix that records that it was deleted.
class OwnedMatrix : public TransformMatrix {
public:
    OwnedMatrix(const char* name, int x, int y) : TransformMatrix(x, y) { SetName(name); }
    OwnedMatrix(const char* name, TransformMatrix* first, TransformMatrix* second) : TransformMatrix(first, second) {
        SetName(name);
    }
    ~OwnedMatrix() override { Log().push_back(std::string("deleted ") + GetName()); }
};

// A page class that binds its own members, as a page class of another
// program does.
class BindingPage : public Page {
public:
    using Page::Page;
    using Page::SetPosCallback;
    using Page::SetSoundCallback;
    using Page::SetTransMatChangedCallback;

    void OnPos(ActiveObject*, int x, int y) { Log().push_back("pos " + std::to_string(x) + " " + std::to_string(y)); }
    void OnMatrix(TransformMatrix* matrix, void* data) {
        Log().push_back(std::string("matrix ") + matrix->GetName() + " " + static_cast<const char*>(data) + " at " +
                        MatrixText(matrix));
    }
    void OnDone(void* data) { Log().push_back(std::string("done ") + static_cast<const char*>(data)); }
    void OnCancelled(void* data) { Log().push_back(std::string("cancelled ") + static_cast<const char*>(data)); }

    // Binds the matrix's changes to OnMatrix.
    void WatchMatrix(TransformMatrix* matrix, const char* data) {
        SetTransMatChangedCallback(static_cast<void (Page::*)(TransformMatrix*, void*)>(&BindingPage::OnMatrix),
                                   matrix, const_cast<char*>(data));
    }
    CallBackSerializer* PlaySound(const char* sound, const char* data) {
        return SetSoundCallback(static_cast<void (Page::*)(void*)>(&BindingPage::OnDone),
                                static_cast<void (Page::*)(void*)>(&BindingPage::OnCancelled), sound, 3,
                                const_cast<char*>(data));
    }
    bool HasCallback(const CallBackSerializer* serializer) const { return m_timers.m_Callbacks.Contains(serializer); }
};

Page* MakeBindingPage(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
                      const char* param, Page** slot, Page* opener, TransformMatrix* placement,
                      TransformMatrix* drag) {
    return new BindingPage(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

class PageBindings : public testing::Test, protected testing_pages::HeadlessPageHost {
protected:
    PageBindings() {
        project_->GetLibraries()->AddTail(doubles::MakeStandInLibrary({{"BindingPage", &MakeBindingPage}}));
        Script("Bindings");
        Script("Child");
        dot_.SetName("dot");
        project_->AddPicture(&dot_);
    }
    void SetUp() override { ASSERT_TRUE(rig_.StartWithBeep()); }
    void TearDown() override { CloseWaveCollection(); }

    void Script(const char* name) { AddPageScript(name, 200, 100, "BindingPage"); }

    // The project's main page, as the project runs it: its turn draws the
    // project's main screen.
    BindingPage* Create() {
        return dynamic_cast<BindingPage*>(Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr,
                                                           "Bindings", nullptr,
                                                           ProjectTestAccess::MainPageSlot(*project_), nullptr));
    }

    // The page's own turns until the log holds `count` entries (at most
    // 5 s; the sound clock advances only while a call is awaited), then one
    // turn more, so that a call made twice would show.
    static void Turns(Page* page, std::size_t count) {
        page->Run();
        soundtest::WaitFor([&] {
            if (Log().size() >= count) return true;
            soundtest::Now() = soundtest::Now() + 200;
            page->Run();
            return false;
        });
        page->Run();
    }

    soundtest::SoundRig rig_;
    UniPicture dot_{4, 4, 1, 2, 3, 0};
};

// Each step acts on the page; the page's turns follow, and the log must
// then hold what the step expects.  The page's end comes last.
struct BindingStep {
    std::function<void(BindingPage&)> act;
    CallLog expected;
};

TEST_F(PageBindings, EachBindingAndMatrixServiceDoesItsPartThroughThePagesTurn) {
    TransformMatrix* a = nullptr;
    TransformMatrix* b = nullptr;
    TransformMatrix* product = nullptr;
    CallBackSerializer* sound = nullptr;
    const auto kOnPos = static_cast<void (Page::*)(ActiveObject*, int, int)>(&BindingPage::OnPos);
    // Three matrices registered with the page: two factors, then their
    // product, which sees a factor's change only while the factor's flags
    // are still up.
    const auto registerProduct = [&](BindingPage& page) {
        a = new OwnedMatrix("a", 3, 4);
        b = new OwnedMatrix("b", 10, 20);
        product = new OwnedMatrix("p", a, b);
        page.AddTransformMatrix(a);
        page.AddTransformMatrix(b);
        page.AddTransformMatrix(product);
    };

    const struct {
        const char* member;
        std::vector<BindingStep> steps;
        CallLog atEnd;
    } cases[] = {
        {"SetPosCallback: each turn's move calls the member with the object's new place",
         {{[](BindingPage& page) {
               ASSERT_NE(page.AddObject("dot", "dot", 10, 20, nullptr, 1, 0, 0, 0, nullptr), nullptr);
           },
           {}},
          {[&](BindingPage& page) { page.SetPosCallback(kOnPos, page.GetAO("dot")); }, {}},
          {[](BindingPage& page) { page.MoveObjectTo("dot", 30, 40); }, {"pos 30 40"}},
          {[](BindingPage& page) {
               page.MoveObjectTo("dot", 31, 41);
               page.MoveObjectTo("dot", 32, 42);
           },
           {"pos 32 42"}}},
         {}},
        {"SetTransMatChangedCallback: the matrix's changes call the member in the turn, and again at the next",
         {{[&](BindingPage& page) {
               a = new OwnedMatrix("g", 0, 0);
               page.AddTransformMatrix(a);
               page.WatchMatrix(a, "d");
           },
           {"matrix g d at 0 0"}},  // a new translation is a change
          {[](BindingPage&) {}, {}},
          {[&](BindingPage&) { a->Reinit(4, 5, 1); }, {"matrix g d at 4 5"}}},
         {"deleted g"}},
        {"SetSoundCallback: a sound missing from the collection counts as ended at once",
         {{[](BindingPage& page) { page.PlaySound("nothing", "n"); }, {"done n"}}},
         {}},
        {"SetSoundCallback: the named sound plays, and its end calls the member",
         {{[&](BindingPage& page) {
               sound = page.PlaySound("beep", "b");
               ASSERT_NE(static_cast<SoundCallBackSerializer*>(sound)->GetPlayHandle(), 0);
           },
           {"done b"}},
          {[&](BindingPage& page) { EXPECT_FALSE(page.HasCallback(sound)); }, {}}},
         {}},
        {"SetSoundCallback: a page that ends first stops the sound and calls the cancelled member",
         {{[](BindingPage& page) { page.PlaySound("beep", "e"); }, {}}},
         {"cancelled e"}},
        {"AddTransformMatrix: the page keeps its matrices up to date each turn and deletes them at its end",
         {{[&](BindingPage& page) {
               registerProduct(page);
               page.WatchMatrix(product, "d");
           },
           {"matrix p d at 13 24"}},
          {[&](BindingPage&) { a->Reinit(5, 6, 1); }, {"matrix p d at 15 26"}}},
         {"deleted a", "deleted b", "deleted p"}},
        {"CheckTransformMatrices: child pages first, every change reported before any flag is cleared",
         {{[&](BindingPage& page) {
               registerProduct(page);
               page.WatchMatrix(product, "d");
           },
           {"matrix p d at 13 24"}},
          {[&](BindingPage& page) {
               auto* child = dynamic_cast<BindingPage*>(page.ChildPage("Child", "", 0, 0, 0, nullptr, page.GetProject()));
               ASSERT_NE(child, nullptr);
               auto* own = new OwnedMatrix("c", 1, 1);
               child->AddTransformMatrix(own);
               child->WatchMatrix(own, "child");
               a->Reinit(7, 8, 1);
               // Checked outside the turn: the product follows its first
               // factor, registered before it, every flag is down
               // afterwards, and the child's matrix was checked too.
               page.CheckTransformMatrices();
               Log().push_back("checked: p at " + MatrixText(product) + ", flags " + std::to_string(a->GetChanged()) +
                               std::to_string(product->GetChanged()) + std::to_string(own->GetChanged()));
           },
           {"checked: p at 17 28, flags 000", "matrix c child at 1 1", "matrix p d at 17 28"}}},
         {"deleted c", "deleted a", "deleted b", "deleted p"}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        BindingPage* page = Create();
        ASSERT_NE(page, nullptr);
        page->Run();
        Log().clear();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            c.steps[i].act(*page);
            Turns(page, c.steps[i].expected.size());
            EXPECT_EQ(Log(), c.steps[i].expected);
            Log().clear();
        }
        page->Kill();
        EXPECT_EQ(Log(), c.atEnd);
        Log().clear();
        ActiveObject::ClearFree();
    }
}

}  // namespace
