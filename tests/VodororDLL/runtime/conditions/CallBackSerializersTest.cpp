// Callback serializers: deferred delivery of node, kill and event callbacks
// in the page's turn.
#include "VodororDLL/runtime/conditions/CallBackSerializers.h"
#include "tests/VodororDLL/support/CallbackPage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "VodororDLL/runtime/conditions/CallBackSerializerList.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

namespace {

// A page that records the calls of its members, on the page that
// PtrUmbastler2 answers.
class RecordingPage : public testing_pages::CallbackPage {
public:
    std::vector<std::string> calls;
    CallBackSerializer* toClear = nullptr;

    std::vector<std::thread::id> threads;

    // Deleting an untriggered event serializer calls its cancel member, which writes to calls. The
    // list is therefore emptied here, while the members of this class still exist.
    ~RecordingPage() override { callbacks.Clear(); }

    void OnNode(short number) {
        calls.push_back("node " + std::to_string(number));
        // Noted so that a test can tell on which thread the delivery ran.
        threads.push_back(std::this_thread::get_id());
    }
    void OnParm(void* parm) { calls.push_back(std::string("parm ") + static_cast<const char*>(parm)); }
    void OnDone(void* data) { calls.push_back(std::string("done ") + static_cast<const char*>(data)); }
    void OnCancel(void* data) { calls.push_back(std::string("cancel ") + static_cast<const char*>(data)); }
    // The object is already deleted when this runs, so its pointer is only compared with null. The
    // entry is read in either case and must still be valid.
    void OnKill(ActiveObject* object, bool inMap, KillCallBackSerializer::ObjectMapEntry entry) {
        calls.push_back(std::string("kill ") + (object != nullptr ? "object" : "null") + (inMap ? " in map " : " ") +
                        static_cast<const char*>(entry->first));
    }
    // Clears another serializer from inside a delivery.
    void OnNodeClearing(short) {
        calls.push_back("clearing");
        ClearCallback(toClear);
    }
};

// The serializers take pointers to members of Page, so a member of the derived class is cast to
// the base form. Calling through the result is valid only on a page that really is a
// RecordingPage. A signature that is neither of the first two must fit the kill callback, or the
// cast does not compile.
template <class Member>
auto AsPage(Member member) {
    if constexpr (std::is_same_v<Member, void (RecordingPage::*)(short)>) {
        return static_cast<void (Page::*)(short)>(member);
    } else if constexpr (std::is_same_v<Member, void (RecordingPage::*)(void*)>) {
        return static_cast<void (Page::*)(void*)>(member);
    } else {
        return static_cast<KillCallBackSerializer::Callback>(member);
    }
}

class CallBackSerializers : public testing::Test {
protected:
    // Made anew for each test; serializers still in its list at the end go with it.
    RecordingPage page;
};

TEST_F(CallBackSerializers, NodeCallbacksDeliverOncePerTurnWithTheLastNumber) {
    auto* node = new NodeCallBackSerializer(AsPage(&RecordingPage::OnNode), "hit", &page);
    char parm[] = "p";
    auto* withParm = new NodeCallBackSerializerWithParm(AsPage(&RecordingPage::OnParm), "with", &page, parm);
    page.callbacks.Add(node);
    page.callbacks.Add(withParm);

    // Registered but not yet reached, so this turn has nothing to deliver.
    page.callbacks.Deliver();
    EXPECT_TRUE(page.calls.empty());
    ASSERT_TRUE(page.ReachNode("hit", 3));
    // A second reach before the turn replaces the number of the first: 3 is lost and one call with
    // -2 remains.
    ASSERT_TRUE(page.ReachNode("hit", -2));
    // The 9 does not arrive anywhere, as this kind passes its fixed parameter instead of the node
    // number.
    ASSERT_TRUE(page.ReachNode("with", 9));
    EXPECT_TRUE(page.calls.empty());  // nothing runs before the turn
    page.callbacks.Deliver();
    EXPECT_EQ(page.calls, (std::vector<std::string>{"node -2", "parm p"}));

    // They stay registered and fire again; deleted, they unregister.
    page.calls.clear();
    page.ReachNode("hit", 4);
    page.callbacks.Deliver();
    // The first turn used up the trigger, so a second turn without a new reach adds no call.
    page.callbacks.Deliver();
    EXPECT_EQ(page.calls, (std::vector<std::string>{"node 4"}));
    EXPECT_TRUE(page.callbacks.Remove(node));
    EXPECT_FALSE(page.HasNodeCallback("hit"));
    EXPECT_TRUE(page.HasNodeCallback("with"));
    // The list no longer holds this address and answers false.
    EXPECT_FALSE(page.callbacks.Remove(node));

    NodeCallBackSerializer::staticNodeCallback(nullptr, 1);  // a null serializer is ignored
}

TEST_F(CallBackSerializers, EventCallbacksRunDoneOrCancelNeverBoth) {
    char data[] = "e";
    auto* untriggered =
        new EventCallBackSerializer(AsPage(&RecordingPage::OnDone), AsPage(&RecordingPage::OnCancel), data, &page);
    auto* triggered =
        new EventCallBackSerializer(AsPage(&RecordingPage::OnDone), AsPage(&RecordingPage::OnCancel), data, &page);
    page.callbacks.Add(untriggered);
    page.callbacks.Add(triggered);

    // Removal runs the cancel member at once, without waiting for a turn.
    EXPECT_TRUE(page.callbacks.Remove(untriggered));
    EXPECT_EQ(page.calls, (std::vector<std::string>{"cancel e"}));

    page.calls.clear();
    // Triggering takes two steps: the flag marks this serializer, then the page is told that one
    // of its serializers has been triggered.
    triggered->GetTrigger()->store(1);
    page.CallBackSerializerTriggered();
    page.callbacks.Deliver();
    EXPECT_EQ(page.calls, (std::vector<std::string>{"done e"}));  // and no cancel on deletion
    // An event serializer serves once: its delivery also takes it off the list, whereas a node
    // serializer stays.
    EXPECT_TRUE(page.callbacks.IsEmpty());
}

TEST_F(CallBackSerializers, KillCallbacksReportTheDeadObjectNextTurnAndGo) {
    auto* watched = new ActiveObject(nullptr, 0);
    auto* other = new ActiveObject(nullptr, 0);
    std::map<CString, ActiveObject*> objects{{CString("ball"), watched}};
    // Gives the object its map entry, from which the kill callback later gets the name "ball".
    watched->SetMapIteratorInPage(objects.begin());
    auto* kill = new KillCallBackSerializer(AsPage(&RecordingPage::OnKill), watched, &page);
    page.callbacks.Add(kill);

    // Another object's death is not this serializer's business.
    KillCallBackSerializer::staticKillCallback(kill, other, true, objects.begin());
    page.callbacks.Deliver();
    EXPECT_TRUE(page.calls.empty());

    // The death is only noted here and reported in the next turn. The map entry outlives the
    // object, so its key can still be read then.
    delete watched;
    EXPECT_TRUE(page.calls.empty());
    page.callbacks.Deliver();
    EXPECT_EQ(page.calls, (std::vector<std::string>{"kill object in map ball"}));
    EXPECT_TRUE(page.callbacks.IsEmpty());

    // Deleted before its object dies, it takes its callback off the object:
    // the object's death then calls nothing (a freed serializer would be
    // reported by the address sanitizer).
    auto* early = new KillCallBackSerializer(AsPage(&RecordingPage::OnKill), other, &page);
    page.callbacks.Add(early);
    page.callbacks.Remove(early);
    delete other;
    page.callbacks.Deliver();
    // The one call is the earlier report for the watched object; the death of the other added
    // none.
    EXPECT_EQ(page.calls.size(), 1u);
    ActiveObject::ClearFree();
}

TEST_F(CallBackSerializers, ATriggerMayClearTheNextSerializer) {
    auto* clearing = new NodeCallBackSerializer(AsPage(&RecordingPage::OnNodeClearing), "first", &page);
    auto* cleared = new NodeCallBackSerializer(AsPage(&RecordingPage::OnNode), "second", &page);
    page.callbacks.Add(clearing);
    page.callbacks.Add(cleared);
    page.toClear = cleared;
    page.ReachNode("first", 1);
    page.ReachNode("second", 2);
    // Both serializers are pending when the turn starts. The first removes the second during the
    // delivery, so the walk through the list must cope with losing an entry it has not reached
    // yet.
    page.callbacks.Deliver();
    EXPECT_EQ(page.calls, (std::vector<std::string>{"clearing"}));
    EXPECT_FALSE(page.callbacks.Contains(cleared));
    EXPECT_TRUE(page.callbacks.Contains(clearing));
}

TEST_F(CallBackSerializers, ATriggerFromAnotherThreadArrivesOnThePageThreadNextTurn) {
    page.callbacks.Add(new NodeCallBackSerializer(AsPage(&RecordingPage::OnNode), "far", &page));
    // Triggers keep coming while the page runs its turns: each turn delivers
    // the latest number at most once, always on the page thread.
    std::thread source([&] {
        for (short i = 1; i <= 200; ++i) page.ReachNode("far", i);
    });
    int turns = 0;
    // The limit turns a lost trigger into a failed test instead of an endless loop.
    while (turns < 100000) {
        ++turns;
        page.callbacks.Deliver();
        if (!page.calls.empty() && page.calls.back() == "node 200") break;
    }
    // After the join no further trigger can come, so the turn below picks up whatever is still
    // pending, even if the loop ran out of turns.
    source.join();
    page.callbacks.Deliver();
    ASSERT_FALSE(page.calls.empty());
    EXPECT_EQ(page.calls.back(), "node 200");
    // Triggers that arrive between two turns merge into one call, so 200 is the upper bound and
    // the real number may be far smaller.
    EXPECT_LE(page.calls.size(), 200u);
    for (const auto& id : page.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace
