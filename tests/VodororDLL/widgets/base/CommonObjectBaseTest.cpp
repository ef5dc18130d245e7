/*
 * Checks what common objects do below the level of visible widgets: registration by id, type
 * answers, data blocks stored under keys, hooks, notification and lookup by name. Events are sent
 * to an object's id; its hooks get them first, then the object, and the answer is the id of the
 * object that handled the event or 0. Reports travel the other way, from a child to its notify id
 * or else its parent. The receivers and parents used here record what reaches them, so the tests
 * compare those records. Objects are found through shared lookups, so lifetimes and scopes matter
 * in several tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/VodororDLL/widgets/base/EventTestObjects.h"

namespace {

using eventtest::EventTest;
using eventtest::Parent;
using eventtest::Receiver;

using CommonObjectBaseTest = EventTest;

// The id is kept outside the inner block so that it can be looked up again once the object is
// gone.
TEST_F(CommonObjectBaseTest, NewObjectIsRegisteredUntilDestroyed) {
    LONG id = 0;
    {
        CommonObjectBase object;
        id = object.GetID();
        EXPECT_EQ(object.GetNotifyID(), 0);
        EXPECT_EQ(object.GetParent(), nullptr);
        EXPECT_EQ(object.GetHook(), nullptr);
        EXPECT_EQ(object.GetManager(), nullptr);
        EXPECT_STREQ(object.GetCOName(), "");
        EXPECT_EQ(CommonObjectBase::FindObjectByID(id), &object);
        // The setter answers the notify id it replaces: first the initial 0, then 42.
        EXPECT_EQ(object.SetNotifyID(42), 0);
        EXPECT_EQ(object.SetNotifyID(7), 42);
    }
    EXPECT_EQ(CommonObjectBase::FindObjectByID(id), nullptr);
}

TEST_F(CommonObjectBaseTest, ObjectTypesOfBaseAndDispatcher) {
    CommonObjectBase base;
    CODispatcher dispatcher("");
    // Goes through the types 0 to 14 to show that each object answers to exactly one of them: 13
    // for the base, 11 for the dispatcher.
    for (int type = 0; type <= 14; ++type) {
        EXPECT_EQ(base.IsObjectType(type), type == 13) << type;
        EXPECT_EQ(dispatcher.IsObjectType(type), type == 11) << type;
    }
    EXPECT_EQ(base.CastIfCommonObject(), nullptr);
}

TEST_F(CommonObjectBaseTest, AdditionalDataBlocks) {
    CommonObjectBase object;
    LONG length = -1;
    // A missing key also sets the length, so the -1 from before becomes 0.
    EXPECT_EQ(object.GetAdditionalData("bKey", &length), nullptr);
    EXPECT_EQ(length, 0);

    const unsigned char four[4] = {1, 2, 3, 4};
    EXPECT_EQ(object.SetAdditionalData("bKey", four, 4), &object);
    void* first = object.GetAdditionalData("bKey", &length);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::memcmp(first, four, 4), 0);

    // Another length makes a new block; the same length overwrites in place.
    const unsigned char eight[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    object.SetAdditionalData("bKey", eight, 8);
    void* second = object.GetAdditionalData("bKey", &length);
    // Compares addresses only; the first block must not be read once the key has a block of
    // another length.
    EXPECT_NE(second, first);
    EXPECT_EQ(length, 8);
    const unsigned char other[8] = {0, 1, 0, 1, 0, 1, 0, 1};
    object.SetAdditionalData("bKey", other, 8);
    // The length pointer may be null when only the block is wanted.
    EXPECT_EQ(object.GetAdditionalData("bKey", nullptr), second);
    EXPECT_EQ(std::memcmp(second, other, 8), 0);

    // Keys are case-sensitive.
    EXPECT_EQ(object.GetAdditionalData("bkey", nullptr), nullptr);

    // Length 0: nothing for a new key; a stored key keeps an empty block.
    object.SetAdditionalData("bNew", four, 0);
    EXPECT_EQ(object.GetAdditionalData("bNew", nullptr), nullptr);
    object.SetAdditionalData("bKey", four, 0);
    // So a null answer means the key is absent, while an empty block still has an address; only
    // clearing removes the key.
    EXPECT_NE(object.GetAdditionalData("bKey", &length), nullptr);
    EXPECT_EQ(length, 0);

    EXPECT_TRUE(object.ClearAdditionalData("bKey"));
    EXPECT_EQ(object.GetAdditionalData("bKey", nullptr), nullptr);
    EXPECT_FALSE(object.ClearAdditionalData("bKey"));
}

TEST_F(CommonObjectBaseTest, AdditionalDataTextAndNumber) {
    CommonObjectBase object;
    LONG length = 0;
    // Numbers are stored as decimal text with the closing zero counted: "7" takes 2 bytes.
    object.SetAdditionalData("nLiNo", 7);
    EXPECT_STREQ(static_cast<const char*>(object.GetAdditionalData("nLiNo", &length)), "7");
    EXPECT_EQ(length, 2);
    // The lowest 32-bit number, written as a subtraction because 2147483648 itself doesn't fit an
    // int. Its 11 characters and the closing zero make 12.
    object.SetAdditionalData("nLiNo", -2147483647 - 1);
    EXPECT_STREQ(static_cast<const char*>(object.GetAdditionalData("nLiNo", &length)), "-2147483648");
    EXPECT_EQ(length, 12);

    object.SetAdditionalData("sLyXY", "10,20");
    EXPECT_STREQ(static_cast<const char*>(object.GetAdditionalData("sLyXY", &length)), "10,20");
    EXPECT_EQ(length, 6);
    // The cast picks the text overload. A null text stores nothing under a new key.
    object.SetAdditionalData("sNone", static_cast<const char*>(nullptr));
    EXPECT_EQ(object.GetAdditionalData("sNone", &length), nullptr);
}

// A hook that records its calls into a shared log and reports its end.
class RecordingHook : public COHook {
public:
    // `take` is what HandleEvent answers: true stops the event at this hook, false passes it on.
    RecordingHook(std::string name, bool take, std::vector<std::string>& log)
        : m_name(std::move(name)), m_take(take), m_log(log) {}
    ~RecordingHook() override { m_log.push_back("~" + m_name); }
    bool HandleEvent(CommonObjectBase*, COEvent*) override {
        m_log.push_back(m_name);
        return m_take;
    }

private:
    std::string m_name;
    bool m_take;
    // Held by reference and written to even in the destructor, so the log must outlive the hook.
    std::vector<std::string>& m_log;
};

TEST_F(CommonObjectBaseTest, HooksSeeEventsFirstLastAttachedFirst) {
    // Declared outside the block, because the hooks still write to it while the object is being
    // destroyed.
    std::vector<std::string> log;
    {
        Receiver object(nullptr, true);
        object.AttachHook(new RecordingHook("first", false, log));
        object.AttachHook(new RecordingHook("second", false, log));
        EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(object.GetID(), 5, 0), object.GetID());
        EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
        EXPECT_EQ(object.events.size(), 1u);

        // A hook that takes the event keeps it from the object.
        object.AttachHook(new RecordingHook("taker", true, log));
        log.clear();
        EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(object.GetID(), 5, 0), object.GetID());
        EXPECT_EQ(log, (std::vector<std::string>{"taker"}));
        // Still the one event from before: the taker stopped this one ahead of the older hooks and
        // the object, though the sender gets the object's id as if it had handled it.
        EXPECT_EQ(object.events.size(), 1u);
        // Leaves only the entries of the hooks' destructors to be counted below.
        log.clear();
    }
    // The object's end destroys the whole chain.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "~first"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "~taker"), 1);
}

TEST_F(CommonObjectBaseTest, BaseHandlesOnlyIdle) {
    CommonObjectBase object;
    // The id as answer means handled, 0 means nobody took it.
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(object.GetID(), CO_MSG_IDLE, 100), object.GetID());
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(object.GetID(), 5, 0), 0);

    // Idle counts as handled whatever OnIdle answers, and OnIdle gets the time.
    Receiver receiver;
    EXPECT_EQ(CommonObjectEventManager::SendSimpleEvent(receiver.GetID(), CO_MSG_IDLE, 1234), receiver.GetID());
    EXPECT_EQ(receiver.idleTimes, std::vector<DWORD>{1234});
}

TEST_F(CommonObjectBaseTest, NotifyGoesToNotifyIdThenParent) {
    Parent parent;
    Receiver* child = parent.Adopt(new Receiver);
    Receiver redirect(nullptr, true);

    // The parent: target rewritten to the parent, sender the child, x/y packed.
    parent.answer = true;
    // The short arguments choose the overload that packs x and y; -3 checks that the sign survives
    // the packing.
    EXPECT_TRUE(child->Notify(0xC005, short{-3}, short{7}));
    ASSERT_EQ(parent.events.size(), 1u);
    const COEvent& report = parent.events[0];
    EXPECT_EQ(report.sender, child->GetID());
    EXPECT_EQ(report.target, parent.GetID());
    EXPECT_EQ(report.addressee, 0);
    EXPECT_EQ(report.flags, 0);
    EXPECT_EQ(report.length, 0);
    EXPECT_EQ(report.GetX(), -3);
    EXPECT_EQ(report.GetY(), 7);

    // A notify id wins over the parent.
    child->SetNotifyID(redirect.GetID());
    // The cast to LONG chooses the overload that carries a plain number in `data`.
    EXPECT_TRUE(child->Notify(0xC004, static_cast<LONG>(11)));
    // Still the single report from before, so the parent isn't told as well when a notify id is
    // set.
    EXPECT_EQ(parent.events.size(), 1u);
    ASSERT_EQ(redirect.events.size(), 1u);
    EXPECT_EQ(redirect.events[0].target, redirect.GetID());
    EXPECT_EQ(redirect.events[0].data, 11);

    // Neither: nobody hears it.
    Receiver orphan(nullptr, true);
    // With neither notify id nor parent the answer is false; the sender isn't asked in their
    // place.
    EXPECT_FALSE(orphan.Notify(0xC004, static_cast<void*>(&orphan)));
}

TEST_F(CommonObjectBaseTest, KilledItemReportsUnlessNoRearrange) {
    Parent parent(Manager());
    Receiver* child = parent.Adopt(new Receiver(Manager()));
    int context = child->GetID();
    // The callback gets the object's id, not its address, in the context pointer. The cast of the
    // null button chooses between the overloads.
    CommonObjectEventManager::staticKillCallback(reinterpret_cast<void*>(static_cast<intptr_t>(context)),
                                                 static_cast<OnButton*>(nullptr));
    EXPECT_EQ(child->exports, 1);
    ASSERT_EQ(parent.events.size(), 1u);
    EXPECT_EQ(parent.events[0].message, CO_MSG_CHILDKILLED);
    // By the time the report is made the child has been exported once; the report carries -1 as
    // its data.
    EXPECT_EQ(parent.events[0].data, -1);

    // The flag holds back only the report to the parent: the child is still exported, and OnKilled
    // still answers true.
    Manager()->SetNoRearrange(true);
    EXPECT_TRUE(child->OnKilled());
    EXPECT_EQ(child->exports, 2);
    EXPECT_EQ(parent.events.size(), 1u);
    // Switched off again, so that the silence checked below comes from the missing object and not
    // from the flag.
    Manager()->SetNoRearrange(false);

    // A kill callback for an id that is gone does nothing.
    const LONG gone = child->GetID();
    // The parent's list is emptied first, so that it keeps no pointer to the child deleted next.
    parent.children.clear();
    delete child;
    CommonObjectEventManager::staticKillCallback(reinterpret_cast<void*>(static_cast<intptr_t>(gone)), nullptr, false,
                                                 nullptr);
    EXPECT_EQ(parent.events.size(), 1u);
}

TEST_F(CommonObjectBaseTest, FindObjectByCOName) {
    CommonObjectBase named;
    named.SetCOName("Panel");
    EXPECT_STREQ(named.GetCOName(), "Panel");
    EXPECT_EQ(CommonObjectEventManager::FindObjectByCOName("Panel"), &named);
    // Names are compared with case, and a null name finds nothing rather than the unnamed objects.
    EXPECT_EQ(CommonObjectEventManager::FindObjectByCOName("panel"), nullptr);
    EXPECT_EQ(CommonObjectEventManager::FindObjectByCOName(nullptr), nullptr);
    // Unnamed objects (the dispatchers among them) all match "".
    CommonObjectBase* unnamed = CommonObjectEventManager::FindObjectByCOName("");
    // Which unnamed object comes back isn't fixed, so only its empty name is checked.
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->GetCOName(), "");
}

}  // namespace
