#pragma once
// A page's callback serializers, which it owns, and their delivery in the
// page's turn.  The list is changed and delivered on the page thread only;
// SetTriggered may come from any thread.
//
// Delivery walks a snapshot of the list and skips every serializer that is
// gone from the list by the time it comes up: a serializer's Trigger may
// remove and delete itself or any other serializer, and may add new ones
// (which wait for the next delivery).
#include <atomic>
#include <cstdint>
#include <map>

class CallBackSerializer;

class CallBackSerializerList {
public:
    CallBackSerializerList() = default;
    // Deletes every serializer still in the list.
    ~CallBackSerializerList();
    CallBackSerializerList(const CallBackSerializerList&) = delete;
    CallBackSerializerList& operator=(const CallBackSerializerList&) = delete;

    // Appends a serializer, which the list then owns.  Null is ignored.
    void Add(CallBackSerializer* serializer);
    // Removes the serializer and deletes it; false (and nothing deleted) when
    // it is not in the list.
    bool Remove(CallBackSerializer* serializer);
    bool Contains(const CallBackSerializer* serializer) const;
    // Deletes every serializer, one at a time (a serializer's destructor may
    // call back into the list).
    void Clear();
    bool IsEmpty() const { return m_entries.empty(); }

    // Notes that some serializer is triggered.  Any thread.
    void SetTriggered() { m_bTriggered.store(true, std::memory_order_release); }
    // One delivery: clears the triggered note and, when it was set, lets each
    // serializer of the list run when it is triggered.  A trigger that comes
    // during the delivery is kept for the next one.
    void Deliver();

private:
    // By order of entry; the keys are never reused, so a serializer deleted
    // and another made at its address are told apart.
    std::map<std::uint64_t, CallBackSerializer*> m_entries;
    std::uint64_t m_nNextKey = 0;
    std::atomic<bool> m_bTriggered{false};
};
