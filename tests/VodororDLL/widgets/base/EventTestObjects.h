#pragma once
// Event receivers for the event-system tests.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "VodororDLL/widgets/base/CommonObject.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace eventtest {

// Records what it receives; answers `answer`, or what `onEvent` says.
class Receiver : public CommonObjectBase {
public:
    explicit Receiver(CommonObjectEventManager* manager = nullptr, bool answer = false, bool* destroyed = nullptr)
        : answer(answer), m_pDestroyed(destroyed) {
        // Assigned in the body because the member belongs to the base class and can't stand in
        // this initializer list.
        m_pManager = manager;
    }
    ~Receiver() override {
        if (m_pDestroyed != nullptr) *m_pDestroyed = true;
    }

    bool HandleEvent(COEvent* event) override {
        // Stored as a copy, so a test can still read it after the sender's event is gone.
        events.push_back(*event);
        if (onEvent) return onEvent(event);
        // With `answer` true the base handler isn't called at all; with false the base decides.
        return answer || CommonObjectBase::HandleEvent(event);
    }
    bool OnIdle(DWORD time) override {
        idleTimes.push_back(time);
        return false;
    }
    void ExportObject() override { ++exports; }

    using CommonObjectBase::AttachHook;
    using CommonObjectBase::HandleEventWithHooks;
    using CommonObjectBase::Notify;
    using CommonObjectBase::OnKilled;

    bool answer;
    std::function<bool(COEvent*)> onEvent;
    std::vector<COEvent> events;
    std::vector<DWORD> idleTimes;
    int exports = 0;

private:
    bool* m_pDestroyed;
};

// A parent that owns its children, as collections do (and has no place).
class Parent : public CommonObject {
public:
    explicit Parent(CommonObjectEventManager* manager = nullptr, bool* destroyed = nullptr)
        : CommonObject(manager), m_pDestroyed(destroyed) {}
    ~Parent() override {
        // HandleEvent only appends to `events`, so an event sent by a dying child leaves this
        // vector alone during the loop.
        for (CommonObjectBase* child : children) delete child;
        if (m_pDestroyed != nullptr) *m_pDestroyed = true;
    }
    template <class T>
    T* Adopt(T* child) {
        child->SetParent(this);
        children.push_back(child);
        return child;
    }
    bool HandleEvent(COEvent* event) override {
        events.push_back(*event);
        return answer;
    }
    ICommonObject* ExportChild(ICommonObject* child) override {
        // Taking the child off the list passes ownership to the caller; left in, it would be
        // deleted again by the destructor.
        std::erase(children, child);
        child->SetParent(nullptr);
        return child;
    }
    tagPOINT32 GetPos() override { return {}; }
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void SetTransformMatrix(TransformMatrix*) override {}
    void SetClipRect(ActiveObject*) override {}
    void SetClipRect(CRect2*) override {}
    int AddZOrder(int) override { return 0; }
    void SetZOrder(int) override {}
    int GetZOrder() override { return 0; }

    bool answer = false;
    std::vector<COEvent> events;
    std::vector<CommonObjectBase*> children;

private:
    bool* m_pDestroyed;
};

// Every test runs with one page manager alive, as on a running page; its end
// frees the statics, so each test starts from fresh ids.
class EventTest : public ::testing::Test {
protected:
    void SetUp() override { manager.emplace(nullptr); }
    void TearDown() override { manager.reset(); }

    // Valid between SetUp and TearDown; objects local to a test body are gone before TearDown
    // resets the manager.
    CommonObjectEventManager* Manager() { return &*manager; }

    std::optional<CommonObjectEventManager> manager;
};

}  // namespace eventtest
