// Hooks: chaining and delivery order, and the picture remover of a page's
// top collection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/widgets/hooks/COPagePicRemoverHook.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/VodororDLL/widgets/base/EventTestObjects.h"
#include "tests/VodororDLL/widgets/WidgetTestObjects.h"

namespace {

using widgettest::TestWidget;

// Writes its name into `log` when it sees an event, init or death; takes
// the message `takes`; `accept` is Init's answer.
class LoggingHook : public COHook {
public:
    // With takes left at 0 the hook declines the messages these tests send and only records that
    // it saw them.
    LoggingHook(std::string name, std::vector<std::string>& log, bool accept = true, UINT takes = 0)
        : name(std::move(name)), log(log), accept(accept), takes(takes) {}
    // The hook writes into the log while it dies, so the log has to outlive the widget that owns
    // the hook. The tests therefore declare the log first.
    ~LoggingHook() override { log.push_back("~" + name); }
    // The call is logged before the answer is given, so a refused hook leaves its init entry as
    // well.
    bool Init(ICommonObject* object) override {
        initObject = object;
        log.push_back("init " + name);
        return accept;
    }
    bool HandleEvent(CommonObjectBase*, COEvent* event) override {
        log.push_back(name);
        // True ends the delivery: hooks further down the chain and the object itself no longer see
        // the event.
        return event->message == takes;
    }

    std::string name;
    std::vector<std::string>& log;
    bool accept;
    UINT takes;
    ICommonObject* initObject = nullptr;
};

class HookTest : public eventtest::EventTest {};

TEST_F(HookTest, TheLastAddedSeesEventsFirstAndATakerEndsTheDelivery) {
    std::vector<std::string> log;
    TestWidget widget(Manager());
    auto* a = new LoggingHook("a", log, true, 0x7001);
    EXPECT_EQ(widget.AddHook(a), a);
    EXPECT_EQ(a->initObject, &widget);
    widget.AddHook(new LoggingHook("b", log));

    // Hook b comes first and declines, then a takes 0x7001. The result is the widget's ID, and the
    // widget does not record the message.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(widget.GetID(), 0x7001, 0), widget.GetID());
    // Both hooks decline 0x7002, so it gets through to the widget, which records it, and the
    // result is 0 because nobody took it.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(widget.GetID(), 0x7002, 0), 0);

    EXPECT_EQ(log, (std::vector<std::string>{"init a", "init b", "b", "a", "b", "a"}));
    EXPECT_EQ(widget.Messages(), std::vector<UINT>{0x7002});
}

TEST_F(HookTest, ARefusingInitDeletesTheHookAndLeavesTheChain) {
    std::vector<std::string> log;
    TestWidget widget(Manager());
    COHook* head = widget.AddHook(new LoggingHook("a", log));

    // AddHook deletes the refused hook itself and answers null, so the caller must not keep or
    // delete the pointer it passed in. The log shows ~no while the widget is still alive.
    EXPECT_EQ(widget.AddHook(new LoggingHook("no", log, false)), nullptr);
    EXPECT_EQ(widget.AddHook(nullptr), nullptr);

    EXPECT_EQ(widget.GetHook(), head);
    EXPECT_EQ(head->GetNext(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"init a", "init no", "~no"}));
}

TEST_F(HookTest, AChainOfThreeDiesThroughItsHead) {
    std::vector<std::string> log;
    auto* widget = new TestWidget(Manager());
    for (const char* name : {"a", "b", "c"}) widget->AddHook(new LoggingHook(name, log));
    // Drops the three init entries, so only the deaths are compared.
    log.clear();
    delete widget;
    // The last hook added is the head of the chain, so the deaths run from c back to a.
    EXPECT_EQ(log, (std::vector<std::string>{"~c", "~b", "~a"}));
}

TEST(HookType, OnlyTheExactNameIsTheHooksType) {
    COHook base;
    COPagePicRemoverHook remover;
    // The cast gives both list entries the same type, which the braced list needs. The remover
    // also answers to the base name COHook.
    for (COHook* hook : {&base, static_cast<COHook*>(&remover)}) {
        EXPECT_TRUE(hook->IsObjectType("COHook"));
        EXPECT_FALSE(hook->IsObjectType("cohook"));
        EXPECT_FALSE(hook->IsObjectType("COHook "));
        EXPECT_FALSE(hook->IsObjectType(nullptr));
    }
}

// A picture that writes its name into a log when destroyed.
class LoggedPicture : public BitmapPicture {
public:
    LoggedPicture(const char* name, std::vector<std::string>& log) : log_(log) { SetName(name); }
    // The name is still readable here, since the base class that holds it is destroyed after this
    // body.
    ~LoggedPicture() override { log_.push_back(GetName()); }

private:
    std::vector<std::string>& log_;
};

// A page with a project and a screen (which the page deletes), ended the
// way pages end.
class HookPage : public Page {
public:
    // The screen needs the page itself, so it is made in the body, once the Page base is complete.
    explicit HookPage(Project* project)
        : Page(nullptr, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        m_pScreen = new LiveScreen16M(project, 64, 64, this);
    }
    // Called from this destructor because the object is still a HookPage here; in the base
    // destructor that part would already be gone.
    ~HookPage() override { DestroyWithSubClass(); }
    CommonObject* Collection() { return m_pCommonObjects; }
};

// Registers the name the way a page component does: to the collection
// itself, adding the hook when nobody takes it yet.
void RegisterTempPicture(CommonObject* collection, const char* name) {
    const auto send = [&] {
        return collection->SendEvent(collection->GetID(), COPagePicRemoverHook::kRegisterPicture,
                                     const_cast<char*>(name), 0);
    };
    // A result of 0 means no hook took the name. The name must then be sent again after the hook
    // is added, or the first one would be lost. Later names find the hook and add no other.
    if (send() == 0) {
        collection->AddHook(new COPagePicRemoverHook);
        send();
    }
}

TEST(PicRemoverHook, APageThatEndsRemovesItsTemporaryPicturesNewestFirst) {
    // Declared before the project, so the log still exists when the project's pictures write to
    // it.
    std::vector<std::string> destroyed;
    auto project = testing_projects::MakeProject();
    // A picture of the project's own base object shares a registered name:
    // it is not the page's to remove.
    BaseObject objects;
    ObjectPicture* shared = new ObjectPicture(nullptr, "S", "s.bmp", nullptr);
    objects.AddPicture(shared);
    project->AddBaseObject(&objects);
    {
        auto* page = new HookPage(project.get());
        project->AddPicture(new LoggedPicture("A", destroyed));
        project->AddPicture(new LoggedPicture("B", destroyed));
        // The name gone belongs to no picture and must be passed over without stopping the rest.
        // Working from the newest name, the order is S, gone, B, A, of which only B and A are the
        // page's to destroy.
        for (const char* name : {"A", "gone", "B", "S"}) RegisterTempPicture(page->Collection(), name);
        COHook* hook = page->Collection()->GetHook();
        ASSERT_NE(hook, nullptr);
        EXPECT_EQ(hook->GetNext(), nullptr);  // one hook for all names
        // The page ends before the checks, as its end is what triggers the removal.
        delete page;
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(project->Pic("A", nullptr), nullptr);
    EXPECT_EQ(project->Pic("B", nullptr), nullptr);
    EXPECT_EQ(project->Pic("S", nullptr), shared);
    // The base object is a local that dies before the project does, so it has to be taken out of
    // the project first.
    project->RemoveBaseObject(&objects);
}

// The names the hook holds.
class ListedRemover : public COPagePicRemoverHook {
public:
    // Opens the protected list to the test. A new name goes to the front, so walking it from the
    // start gives the newest first.
    std::deque<std::string>& Names() { return m_TempPics; }
};

TEST_F(HookTest, WithoutAPageTheRemoverKeepsTheNames) {
    TestWidget widget(Manager());  // the manager has no page
    auto* remover = new ListedRemover;
    widget.AddHook(remover);
    for (const char* name : {"A", "B"}) {
        widget.SendEvent(widget.GetID(), COPagePicRemoverHook::kRegisterPicture, const_cast<char*>(name), 0);
    }

    // Both the page's end and the removal request count as taken, hence the widget's ID, although
    // there is no page whose pictures could be removed.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(widget.GetID(), COPagePicRemoverHook::kPageEnds, 0),
              widget.GetID());
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(widget.GetID(), COPagePicRemoverHook::kRemovePictures, 0),
              widget.GetID());
    // A message the remover does not know is passed on, and nobody else takes it.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(widget.GetID(), 0x4004, 0), 0);

    EXPECT_EQ(remover->Names(), (std::deque<std::string>{"B", "A"}));
}

}  // namespace
