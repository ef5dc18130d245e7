/*
 * Exercises event delivery through managers, dispatchers and plain receivers. A send calls the
 * handler at once and leaves the data with the caller, whereas a post copies its block and waits
 * for a drain. A dispatcher passes one event on to the ids in its list, until a receiver takes it
 * or, with a flag, to the whole list. Ids, names and queues are shared between managers and go
 * away with the last one, so tests about ids and lifetime create their own managers instead of
 * using the fixture's. Receivers record what reaches them and answer as they were told, which
 * makes order, count and return value comparable.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Sources/TraceLog.h"
#include "tests/VodororDLL/widgets/base/EventTestObjects.h"

namespace {

using eventtest::EventTest;
using eventtest::Parent;
using eventtest::Receiver;

using EventManagerTest = EventTest;
using EventQueueTest = EventTest;
using DispatcherTest = EventTest;

// Reduces the recorded events to their message numbers, so order and count are compared in one
// step.
std::vector<UINT> Messages(const Receiver& receiver) {
    std::vector<UINT> messages;
    for (const COEvent& event : receiver.events) messages.push_back(event.message);
    return messages;
}

// Objects made outside any page (by other tests of this program) move the id
// counter on; with no manager alive, this starts the registry afresh.
void StartWithoutManagers() { CommonObjectEventManager::FreeStatics(); }

// No fixture here: another living manager would keep the registry from being cleared at the end of
// the block.
TEST(EventManagerIdsTest, IdsStartAtFirstIdAndRestartAfterLastManager) {
    StartWithoutManagers();
    {
        CommonObjectEventManager first(nullptr);
        { CommonObjectEventManager second(nullptr); }
        // "Idle" and "Broadcast" were made by the first manager and outlive
        // the second.
        EXPECT_EQ(CommonObjectEventManager::staticGetDispatcher("Idle"), 0x10000000);
        EXPECT_EQ(CommonObjectEventManager::staticGetDispatcher("Broadcast"), 0x10000001);
        CommonObjectBase object;
        // The two dispatchers used up the first two ids. The second manager drew none, since both
        // names existed already.
        EXPECT_EQ(object.GetID(), 0x10000002);
    }
    // 0 is the answer for an unknown name; the dispatchers went with the last manager.
    EXPECT_EQ(CommonObjectEventManager::staticGetDispatcher("Idle"), 0);
    EXPECT_EQ(CommonObjectEventManager::GetNewID(), 0x10000000);
    EXPECT_EQ(CommonObjectEventManager::GetNewID(), 0x10000001);
    // Drops the two ids just drawn, so that they do not move the counter for the tests that
    // follow.
    CommonObjectEventManager::FreeStatics();
}

TEST_F(EventManagerTest, SendReturnsHandlerIdAndLeavesDataWithCaller) {
    Receiver receiver(nullptr, true);
    char text[] = "abc";
    EXPECT_EQ(CommonObjectEventManager::staticSendEvent(5, receiver.GetID(), 9, text, 4, COEvent::kAllReceivers),
              receiver.GetID());
    ASSERT_EQ(receiver.events.size(), 1u);
    const COEvent& event = receiver.events[0];
    EXPECT_EQ(event.sender, 5);
    EXPECT_EQ(event.target, receiver.GetID());
    EXPECT_EQ(event.addressee, receiver.GetID());
    EXPECT_EQ(event.flags, COEvent::kAllReceivers);
    EXPECT_EQ(event.message, 9u);
    EXPECT_EQ(event.length, 4);
    EXPECT_EQ(event.GetData(), text);  // a send does not copy

    receiver.answer = false;
    // An event that is refused and an id that nobody has both answer 0; the caller cannot tell
    // them apart.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(receiver.GetID(), 9, 1), 0);
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(0x7FFFFFFF, 9, 1), 0);

    // The x/y form packs y high and x low; a pointer survives the data word.
    receiver.answer = true;
    // Both values have their sign bit set, which shows that the low half does not spill into the
    // high one when they are unpacked.
    CommonObjectEventManager::SendSimpleEvent(receiver.GetID(), 9, short{-1}, short{-32768});
    EXPECT_EQ(receiver.events.back().GetX(), -1);
    EXPECT_EQ(receiver.events.back().GetY(), -32768);
    CommonObjectBase sender;
    sender.SendEvent(receiver.GetID(), 9, &sender, 0);
    EXPECT_EQ(receiver.events.back().GetData(), &sender);
    EXPECT_EQ(receiver.events.back().sender, sender.GetID());
}

TEST_F(EventManagerTest, SendExistingRecord) {
    Receiver receiver(nullptr, true);
    COEvent event;
    event.message = 3;
    EXPECT_FALSE(CommonObjectEventManager::staticSendEvent(&event, 0));  // target word 0: nobody
    EXPECT_TRUE(CommonObjectEventManager::staticSendEvent(&event, receiver.GetID()));
    // Sending writes the target into the caller's record, which is why the next send can pass 0
    // and still arrive.
    EXPECT_EQ(event.target, receiver.GetID());
    EXPECT_TRUE(CommonObjectEventManager::staticSendEvent(&event, 0));  // to the record's target
    // Two of the three sends arrived; the first had no target yet.
    EXPECT_EQ(receiver.events.size(), 2u);
}

TEST_F(EventQueueTest, PostsArriveInOrderIncludingThosePostedDuringTheDrain) {
    Receiver receiver;
    receiver.onEvent = [&](COEvent* event) {
        // Posts only for message 1; posting on each event would keep the drain busy without end.
        if (event->message == 1) receiver.PostEvent(receiver.GetID(), 3, 0L);
        return false;
    };
    receiver.PostEvent(receiver.GetID(), 1, 0L);
    receiver.PostEvent(receiver.GetID(), 2, 0L);
    EXPECT_TRUE(receiver.events.empty());  // nothing before the drain
    CommonObjectEventManager::staticDispatchEvents(1);
    // The event posted by the handler goes to the end of the queue, so 3 follows 2, yet still
    // belongs to the same drain.
    EXPECT_EQ(Messages(receiver), (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(receiver.events[0].addressee, receiver.GetID());
}

TEST_F(EventQueueTest, LongQueuesKeepTheirOrderAcrossRounds) {
    Receiver receiver;
    // The second round fills a queue that has already been filled and emptied once.
    for (int round = 0; round < 2; ++round) {
        receiver.events.clear();
        // The running number travels as data, so a lost or swapped post shows up at its index.
        for (LONG i = 0; i < 2500; ++i) receiver.PostEvent(receiver.GetID(), 1, i);
        CommonObjectEventManager::staticDispatchEvents(1);
        ASSERT_EQ(receiver.events.size(), 2500u);
        for (size_t i = 0; i < receiver.events.size(); ++i)
            ASSERT_EQ(receiver.events[i].data, static_cast<intptr_t>(i));
    }
}

TEST_F(EventQueueTest, DelayedPostsOnlyThroughTheDelayedDrain) {
    Receiver receiver;
    receiver.PostRoutedEvent(receiver.GetID(), COEvent::kDelayed, 1, 0L);
    receiver.PostEvent(receiver.GetID(), 2, 0L);
    CommonObjectEventManager::staticDispatchEvents(1);
    // The delayed event was posted first but is still waiting: the normal drain passes it by.
    EXPECT_EQ(Messages(receiver), std::vector<UINT>{2});
    CommonObjectEventManager::staticDispatchDelayedEvents(0);
    EXPECT_EQ(Messages(receiver), (std::vector<UINT>{2, 1}));
}

TEST_F(EventQueueTest, HoldCounterKeepsBothQueuesUntilFullyReleased) {
    Receiver receiver;
    CommonObjectEventManager::staticDisableDispatchingEvents(true);
    CommonObjectEventManager::staticDisableDispatchingEvents(true);
    receiver.PostEvent(receiver.GetID(), 1, 0L);
    receiver.PostRoutedEvent(receiver.GetID(), COEvent::kDelayed, 2, 0L);

    // Two holds and one release leave the counter at 1, so the queues are still held.
    CommonObjectEventManager::staticDisableDispatchingEvents(false);
    EXPECT_TRUE(CommonObjectEventManager::staticIsEventDispatchingDisabled());
    CommonObjectEventManager::staticDispatchEvents(1);
    CommonObjectEventManager::staticDispatchDelayedEvents(0);
    // Draining while held must leave the posts where they are; the last check shows that they were
    // kept and not dropped.
    EXPECT_TRUE(receiver.events.empty());

    CommonObjectEventManager::staticDisableDispatchingEvents(false);
    EXPECT_FALSE(CommonObjectEventManager::staticIsEventDispatchingDisabled());
    // An unbalanced release does not hold the queues for good.
    CommonObjectEventManager::staticDisableDispatchingEvents(false);
    EXPECT_FALSE(CommonObjectEventManager::staticIsEventDispatchingDisabled());
    CommonObjectEventManager::staticDispatchEvents(1);
    CommonObjectEventManager::staticDispatchDelayedEvents(0);
    EXPECT_EQ(Messages(receiver), (std::vector<UINT>{1, 2}));
}

TEST_F(EventQueueTest, PostedBlockIsCopiedAndFreedByTheQueue) {
    // Under the sanitizers a block freed twice or never fails the run, so
    // this covers both answers of the handler and an unknown target.
    for (const bool handled : {false, true}) {
        Receiver receiver(nullptr, handled);
        std::string seen;
        // The text is copied inside the handler because the queue frees its block after delivery.
        // Later the recorded pointer may be compared but not read.
        receiver.onEvent = [&](COEvent* event) {
            seen.assign(static_cast<const char*>(event->GetData()), static_cast<size_t>(event->length));
            return handled;
        };
        char block[12] = "hello world";
        receiver.PostEvent(receiver.GetID(), 1, block, 12);
        receiver.PostEvent(0x7FFFFFF0, 1, block, 12);  // nobody: dropped
        // Overwritten before the drain, so the old text can only come from a copy made when the
        // event was posted.
        std::memcpy(block, "changed!!!!", 12);
        CommonObjectEventManager::staticDispatchEvents(1);
        // The length 12 takes in the terminating zero, as it did in the post.
        EXPECT_EQ(seen, std::string("hello world", 12)) << handled;
        ASSERT_EQ(receiver.events.size(), 1u);
        EXPECT_NE(receiver.events[0].GetData(), static_cast<void*>(block));
    }
}

TEST_F(EventQueueTest, PositionCallbackPostsPackedPosition) {
    Receiver receiver;
    // The receiver's id travels in the callback's pointer argument; going through intptr_t first
    // brings it to pointer width.
    CommonObjectEventManager::staticPosChangeCallback(reinterpret_cast<void*>(static_cast<intptr_t>(receiver.GetID())),
                                                      -5, 300);
    CommonObjectEventManager::staticDispatchEvents(1);
    ASSERT_EQ(receiver.events.size(), 1u);
    EXPECT_EQ(receiver.events[0].message, CO_MSG_POSCHANGED);
    // The position event names the same object as sender and as target.
    EXPECT_EQ(receiver.events[0].sender, receiver.GetID());
    EXPECT_EQ(receiver.events[0].GetX(), -5);
    EXPECT_EQ(receiver.events[0].GetY(), 300);
}

TEST_F(EventQueueTest, IdleEventCarriesTurnTimeOrEngineClock) {
    Receiver a;
    Receiver b;
    EXPECT_TRUE(a.RequestIdleEvents());
    b.RequestIdleEvents();
    // A time other than 0 is handed to the idle handlers as it is; with 0, as below, they get the
    // engine clock.
    CommonObjectEventManager::staticDispatchEvents(777);
    EXPECT_EQ(a.idleTimes, std::vector<DWORD>{777});
    EXPECT_EQ(b.idleTimes, std::vector<DWORD>{777});  // every receiver
    EXPECT_EQ(a.events[0].flags, COEvent::kAllReceivers);
    EXPECT_EQ(a.events[0].sender, 0);

    animSetTime(4242);
    CommonObjectEventManager::staticDispatchEvents(0);
    // The clock is shared with the rest of the program, so it is set back at once.
    animSetTime(0);
    EXPECT_EQ(a.idleTimes.back(), 4242u);

    EXPECT_TRUE(a.UnrequestIdleEvents());
    CommonObjectEventManager::staticDispatchEvents(1);
    // The first receiver stays at its two times, 777 and 4242; the second one gets a third.
    EXPECT_EQ(a.idleTimes.size(), 2u);
    EXPECT_EQ(b.idleTimes.size(), 3u);
}

TEST_F(EventQueueTest, IdleHandlersPostsAreDeliveredInTheSameTurn) {
    Receiver receiver;
    receiver.RequestIdleEvents();
    receiver.onEvent = [&](COEvent* event) {
        // Without the check for the idle message, the delivery of 5 would post another 5, and so
        // on.
        if (event->message == CO_MSG_IDLE) receiver.PostEvent(receiver.GetID(), 5, 0L);
        return false;
    };
    CommonObjectEventManager::staticDispatchEvents(1);
    // The idle event comes before the queue is finished with, so a post made by its handler does
    // not wait for the next turn.
    EXPECT_EQ(Messages(receiver), (std::vector<UINT>{CO_MSG_IDLE, 5}));
}

TEST_F(DispatcherTest, FirstHandlerEndsDeliveryUnlessAllReceivers) {
    CODispatcher dispatcher("Test");
    Receiver r1(nullptr, false);
    Receiver r2(nullptr, true);
    Receiver r3(nullptr, true);
    dispatcher.AddReceiver(r1.GetID());
    dispatcher.AddReceiver(r2.GetID());
    dispatcher.AddReceiver(r3.GetID());

    // The first receiver refuses, the second takes the event and its id is returned, and the third
    // is not asked.
    EXPECT_EQ(CommonObjectEventManager::staticSendEvent(0, "Test", 7, nullptr, 0, 0), r2.GetID());
    EXPECT_EQ(r1.events.size(), 1u);
    EXPECT_EQ(r2.events.size(), 1u);
    EXPECT_TRUE(r3.events.empty());
    EXPECT_EQ(r2.events[0].target, r2.GetID());
    // The target is rewritten for the receiver being called, while the addressee keeps the
    // dispatcher the event was sent to.
    EXPECT_EQ(r2.events[0].addressee, dispatcher.GetID());

    // With kAllReceivers everyone is called and the last one answers.
    EXPECT_EQ(CommonObjectEventManager::SendRoutedEvent(dispatcher.GetID(), COEvent::kAllReceivers, 7, 0), r3.GetID());
    EXPECT_EQ(r1.events.size(), 2u);
    EXPECT_EQ(r3.events.size(), 1u);
    r3.answer = false;
    // The second receiver still took the event, but the result follows the last one, which now
    // refuses.
    EXPECT_EQ(CommonObjectEventManager::SendRoutedEvent(dispatcher.GetID(), COEvent::kAllReceivers, 7, 0), 0);

    // Unknown names reach nobody.
    EXPECT_EQ(CommonObjectEventManager::staticSendEvent(0, "NoSuch", 7, nullptr, 0, 0), 0);
    // The cast chooses the overload that looks up a name.
    EXPECT_EQ(CommonObjectEventManager::staticSendEvent(0, static_cast<const char*>(nullptr), 7, nullptr, 0, 0), 0);
}

TEST_F(DispatcherTest, SamePageFlagLimitsToSendersManager) {
    CommonObjectEventManager otherPage(nullptr);
    CODispatcher dispatcher("Pages");
    // Made with new and not deleted here, because a manager destroys the objects that belong to
    // it. The receiver without a manager stays on the stack.
    auto* here = new Receiver(Manager(), false);
    auto* there = new Receiver(&otherPage, true);
    auto* sender = new Receiver(Manager());
    Receiver noPage;
    // The other page's receiver comes first and would take the event, so if the flag were ignored
    // it would end the delivery there.
    dispatcher.AddReceiver(there->GetID());
    dispatcher.AddReceiver(here->GetID());

    // The answer is 0 although the event arrived: the receiver on the sender's page was asked and
    // refused.
    EXPECT_EQ(sender->SendRoutedEvent(dispatcher.GetID(), COEvent::kSamePage, 7, 0L), 0);
    EXPECT_EQ(here->events.size(), 1u);
    EXPECT_TRUE(there->events.empty());

    // A sender without a manager, or one that is not registered, reaches nobody.
    EXPECT_EQ(noPage.SendRoutedEvent(dispatcher.GetID(), COEvent::kSamePage, 7, 0L), 0);
    // This sender id belongs to no object, so there is no manager to compare with.
    EXPECT_EQ(
        CommonObjectEventManager::staticSendEvent(0x7FFFFFF0, dispatcher.GetID(), 7, nullptr, 0, COEvent::kSamePage),
        0);
    EXPECT_EQ(here->events.size(), 1u);
    EXPECT_TRUE(there->events.empty());
    // Without the flag the other page's receiver takes it.
    EXPECT_EQ(sender->SendEvent(dispatcher.GetID(), 7, 0L), there->GetID());
}

TEST_F(DispatcherTest, ReceiverListEditsDuringDeliveryAndCompaction) {
    CODispatcher dispatcher("");
    Receiver late(nullptr, true);
    auto* doomed = new Receiver;
    Receiver editor(nullptr, false);
    // The first receiver adds one and destroys the next: the snapshot keeps
    // the added one out of this delivery, the destroyed one is skipped.
    editor.onEvent = [&](COEvent*) {
        dispatcher.AddReceiver(late.GetID());
        delete doomed;
        doomed = nullptr;
        return false;
    };
    dispatcher.AddReceiver(editor.GetID());
    dispatcher.AddReceiver(doomed->GetID());
    // 0, because the editor refuses, the second entry is gone and the late one is not yet part of
    // this delivery; it would have answered true.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(dispatcher.GetID(), 7, 0), 0);
    EXPECT_TRUE(late.events.empty());
    editor.onEvent = nullptr;

    // editor, (gone), late, then a removed entry: GetNext drops the dead ones.
    dispatcher.AddReceiver(editor.GetID());
    EXPECT_TRUE(dispatcher.RemoveReceiver(editor.GetID()));  // both entries
    EXPECT_FALSE(dispatcher.ExistsReceiver(editor.GetID()));
    EXPECT_FALSE(dispatcher.RemoveReceiver(editor.GetID()));
    // Four entries remain, for the editor, the destroyed receiver, the late one and the editor
    // again. Removing sets an entry to 0 but does not shorten the list.
    EXPECT_EQ(dispatcher.GetCount(), 4);
    EXPECT_EQ(dispatcher.GetNthID(0), 0);
    int position = 0;
    // Walking the list skips the three dead entries and drops them, which is why the count is 1
    // afterwards.
    EXPECT_EQ(dispatcher.GetNext(&position), &late);
    EXPECT_EQ(dispatcher.GetNext(&position), nullptr);
    // At the end of the list the position returns to 0, ready for another walk.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(dispatcher.GetCount(), 1);
    dispatcher.RemoveAll();
    EXPECT_EQ(dispatcher.GetCount(), 0);
}

TEST_F(DispatcherTest, RequestCreatesDispatcherAndCountsEveryEntry) {
    Receiver a(nullptr, false);
    Receiver b(nullptr, false);
    EXPECT_EQ(a.GetDispatcher("Fresh"), 0);
    // The return value tells whether the dispatcher existed before, not whether the request
    // worked: the caller is on the list either way, as the events below show.
    EXPECT_EQ(a.Request("Fresh"), 0);  // created
    const LONG id = a.GetDispatcher("Fresh");
    ASSERT_NE(id, 0);
    EXPECT_TRUE(CommonObjectBase::FindObjectByID(id)->IsObjectType(CommonObjectBase::kDispatcher));
    EXPECT_EQ(b.Request("Fresh"), 1);  // existed
    // A repeated request adds a second entry instead of being ignored.
    EXPECT_EQ(a.Request("Fresh"), 1);

    CommonObjectEventManager::SendRoutedEvent(id, COEvent::kAllReceivers, 7, 0);
    EXPECT_EQ(a.events.size(), 2u);  // requested twice, received twice
    EXPECT_EQ(b.events.size(), 1u);

    // One call removes both entries, so requests and their removal need not be balanced.
    EXPECT_TRUE(a.Unrequest("Fresh"));  // both entries
    EXPECT_FALSE(a.Unrequest("Fresh"));
    EXPECT_FALSE(a.Unrequest("NoSuch"));
    CommonObjectEventManager::SendRoutedEvent(id, COEvent::kAllReceivers, 7, 0);
    EXPECT_EQ(a.events.size(), 2u);
    EXPECT_EQ(b.events.size(), 2u);
    // The dispatcher belongs to the manager: the last manager deletes it
    // (a leak would fail the sanitized run).
}

TEST_F(DispatcherTest, DuplicateNameKeepsTheFirstRegistration) {
    CODispatcher first("Shared");
    // A name that is in use is refused and stays with the dispatcher that registered it first.
    EXPECT_FALSE(CommonObjectEventManager::staticRegisterDispatcher("Shared", 12345));
    {
        CODispatcher second("Shared");
        EXPECT_EQ(CommonObjectEventManager::staticGetDispatcher("Shared"), first.GetID());
    }
    // The second one's end must not take the first one's name.
    EXPECT_EQ(CommonObjectEventManager::staticGetDispatcher("Shared"), first.GetID());
    // Removes only the name; the dispatcher itself lives on until the end of the test.
    EXPECT_TRUE(CommonObjectEventManager::staticUnregisterDispatcher("Shared"));
    EXPECT_FALSE(CommonObjectEventManager::staticUnregisterDispatcher("Shared"));
    EXPECT_EQ(CommonObjectEventManager::staticGetDispatcher("Shared"), 0);
}

TEST(EventManagerLifetimeTest, ManagerDestroysTopLevelAncestorsOfItsObjectsOnly) {
    bool parentGone = false, childGone = false, otherGone = false;
    // Stays alive past the inner block, so that the other manager's end is not the end of the last
    // one.
    CommonObjectEventManager keep(nullptr);
    auto* other = new Receiver(&keep, false, &otherGone);
    {
        CommonObjectEventManager page(nullptr);
        auto* parent = new Parent(nullptr, &parentGone);  // no manager itself
        // Only the child belongs to the page. The parent is reached through it, as its topmost
        // ancestor, and has to go too.
        parent->Adopt(new Receiver(&page, false, &childGone));
    }
    EXPECT_TRUE(childGone);
    EXPECT_TRUE(parentGone);
    EXPECT_FALSE(otherGone);
    // Its manager is still alive here, so the test deletes the object itself before that manager
    // ends.
    delete other;
}

TEST(EventManagerLifetimeTest, LastManagerUnregistersObjectsItDidNotMake) {
    StartWithoutManagers();
    // Held by pointer, so that the manager can end in the middle of the test while the outsider
    // lives on.
    auto manager = std::make_unique<CommonObjectEventManager>(nullptr);
    auto outsider = std::make_unique<Receiver>();  // belongs to no page
    const LONG oldID = outsider->GetID();
    outsider->Request("Outside");
    // Seven bytes, the text with its zero; the queue keeps a copy that must be released when the
    // manager ends. The cast is needed because the data parameter is not const.
    outsider->PostEvent(outsider->GetID(), 1, const_cast<char*>("queued"), 7);
    manager.reset();

    EXPECT_EQ(CommonObjectEventManager::FindObjectByID(oldID), nullptr);
    EXPECT_EQ(CommonObjectEventManager::staticGetDispatcher("Outside"), 0);
    // A new run hands the same ids out again; the outsider's end must not
    // unregister the newcomer, and its dropped post is not delivered.
    manager = std::make_unique<CommonObjectEventManager>(nullptr);
    CommonObjectBase newcomer;
    // The checks below mean something only if the id was really handed out again: both objects are
    // the first made after the manager's two dispatchers.
    ASSERT_EQ(newcomer.GetID(), oldID);
    CommonObjectEventManager::staticDispatchEvents(1);
    EXPECT_TRUE(outsider->events.empty());
    outsider.reset();
    // The outsider still carried the same number when it ended, so comparing ids alone would have
    // removed the newcomer's entry.
    EXPECT_EQ(CommonObjectEventManager::FindObjectByID(oldID), &newcomer);
}

// Senders on other threads go to a dispatcher and post to an object while
// the page thread drains.
class CountingReceiver : public CommonObjectBase {
public:
    // Counts in atomics because the worker threads' sends reach this handler. The sends carry
    // length 0, so only the posts add to the bytes.
    bool HandleEvent(COEvent* event) override {
        if (event->length > 0) bytes += event->length;
        ++count;
        return true;
    }
    std::atomic<int> count{0};
    std::atomic<long> bytes{0};
};

TEST_F(EventManagerTest, ThreadsSendToDispatcherAndPostWhileThePageThreadDrains) {
    constexpr int kThreads = 4;
    constexpr int kEvents = 2000;
    CountingReceiver sent;
    CountingReceiver posted;
    CountingReceiver requester;
    // First on the list, and its handler answers true, so the requester that comes and goes behind
    // it takes no event away from it.
    sent.Request("Jobs");
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // The block lives on the worker's own stack, which is enough because each post copies
            // it.
            char block[16] = "payload";
            for (int i = 0; i < kEvents; ++i) {
                CommonObjectEventManager::staticSendEvent(0, "Jobs", 1, nullptr, 0, 0);
                CommonObjectEventManager::staticPostEvent(0, posted.GetID(), 2, block, 16, 0);
            }
            // Counted down after the thread's last post, so the loop below goes on draining while
            // there are still senders.
            --running;
        });
    }
    // The page thread meanwhile drains and changes the dispatcher's list.
    while (running.load() > 0) {
        CommonObjectEventManager::staticDispatchEvents(1);
        // Adds and removes an entry while other threads are sending to the same dispatcher, so the
        // list changes under them.
        requester.Request("Jobs");
        requester.Unrequest("Jobs");
    }
    for (std::thread& thread : threads) thread.join();
    // Picks up posts that came in after the loop's last drain; after the joins no new ones can
    // follow.
    CommonObjectEventManager::staticDispatchEvents(1);
    EXPECT_EQ(sent.count.load(), kThreads * kEvents);
    EXPECT_EQ(posted.count.load(), kThreads * kEvents);
    // 4 threads with 2000 posts each make 8000 events of 16 bytes, 128000 bytes in total.
    EXPECT_EQ(posted.bytes.load(), 16L * kThreads * kEvents);
}

}  // namespace
