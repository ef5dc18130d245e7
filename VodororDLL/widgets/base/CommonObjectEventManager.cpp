/*
 * Keeps a process-wide registry of objects by id and of dispatchers by name, and delivers events
 * to them either at once or through two queues. Sending builds an event on the stack, looks the
 * target up and runs its hooks and handler before returning; posting copies the data block and
 * queues the record, and a later drain pops it and delivers it the same way. A CODispatcher is
 * itself a registered object whose handler forwards the event to a list of receiver ids. Managers
 * count themselves in the shared state, and the last one to go empties it.
 */
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/base/ICommonObject.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Sources/TraceLog.h"

namespace {

// Ids count up from here, so 0 is free to mean no object, no target or a removed receiver.
constexpr LONG kFirstID = 0x10000000;

// A queue of events in blocks of 1,024 records.  Emptied blocks go to a
// small spare list, so a page's steady traffic allocates nothing; a queue
// that ran empty keeps no more than the spares.  Growing never copies.
class EventQueue {
public:
    EventQueue() = default;
    EventQueue(EventQueue&& other) noexcept { Swap(other); }
    EventQueue& operator=(EventQueue&& other) noexcept {
        // The old content ends up in gone and is freed with it. That frees the records but not the
        // data blocks they point to; Discard is for those.
        EventQueue gone(std::move(other));
        Swap(gone);
        return *this;
    }
    ~EventQueue() {
        Free(m_pHead);
        Free(m_pSpare);
    }

    bool Empty() const { return m_pHead == nullptr; }

    void Push(const COEvent& event) {
        // A null tail means an empty queue. Records 1 to 1,024 fill slots 0 to 1,023 of a block,
        // and the next push finds the index at 1,024 and links another. The block is fetched
        // before a pointer changes, so a failed allocation leaves the queue as it was.
        if (m_pTail == nullptr || m_nTailIndex == kBlockEvents) {
            Block* block = NewBlock();
            if (m_pTail != nullptr) {
                m_pTail->next = block;
            } else {
                m_pHead = block;
                m_nHeadIndex = 0;
            }
            m_pTail = block;
            m_nTailIndex = 0;
        }
        new (m_pTail->Slot(m_nTailIndex++)) COEvent(event);
    }

    // The queue must not be empty.
    COEvent Pop() {
        // Copied out first, because the block may be deleted below.
        const COEvent event = *m_pHead->Slot(m_nHeadIndex++);
        // Tested before the full-block case: when the last record sat in the last slot, both
        // conditions hold and there is no next block to move to. Empty relies on the head being
        // reset to null.
        if (m_pHead == m_pTail && m_nHeadIndex == m_nTailIndex) {
            Recycle(m_pHead);
            m_pHead = m_pTail = nullptr;
            m_nHeadIndex = m_nTailIndex = 0;
        } else if (m_nHeadIndex == kBlockEvents) {
            Block* next = m_pHead->next;
            Recycle(m_pHead);
            m_pHead = next;
            m_nHeadIndex = 0;
        }
        return event;
    }

    // Hands the whole content over, leaving this queue empty.
    EventQueue Take() { return std::move(*this); }

private:
    static constexpr size_t kBlockEvents = 1024;
    static constexpr int kSpareBlocks = 2;

    // Raw storage: a record is built when it is pushed.
    struct Block {
        Block* next = nullptr;
        alignas(COEvent) unsigned char storage[kBlockEvents * sizeof(COEvent)];
        COEvent* Slot(size_t index) { return std::launder(reinterpret_cast<COEvent*>(storage)) + index; }
    };
    static_assert(std::is_trivially_copyable_v<COEvent> && std::is_trivially_destructible_v<COEvent>);

    Block* NewBlock() {
        if (m_pSpare == nullptr) return new Block;
        Block* block = m_pSpare;
        m_pSpare = block->next;
        --m_nSpare;
        // The link still points into the spare list; left in place, Free would follow it from the
        // queue and delete the spares twice.
        block->next = nullptr;
        return block;
    }
    void Recycle(Block* block) {
        if (m_nSpare >= kSpareBlocks) {
            delete block;
            return;
        }
        block->next = m_pSpare;
        m_pSpare = block;
        ++m_nSpare;
    }
    static void Free(Block* block) {
        while (block != nullptr) delete std::exchange(block, block->next);
    }
    void Swap(EventQueue& other) noexcept {
        std::swap(m_pHead, other.m_pHead);
        std::swap(m_pTail, other.m_pTail);
        std::swap(m_nHeadIndex, other.m_nHeadIndex);
        std::swap(m_nTailIndex, other.m_nTailIndex);
        std::swap(m_pSpare, other.m_pSpare);
        std::swap(m_nSpare, other.m_nSpare);
    }

    Block* m_pHead = nullptr;
    Block* m_pTail = nullptr;
    size_t m_nHeadIndex = 0;  // next record to pop, in the head block
    size_t m_nTailIndex = 0;  // next free slot, in the tail block
    Block* m_pSpare = nullptr;
    int m_nSpare = 0;
};

// Lookups by name without making a string.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The process-wide state of the event system.  It is made on first use and
// never destroyed, so objects that die during static destruction still find it.
struct EventState {
    // The one lock (recursive, like the critical section it stands for): the
    // id counter, both registries, both queues, the dispatcher pointers and
    // every dispatcher's receiver list.  Never held while a handler runs.
    std::recursive_mutex sm_csCommonObjects;
    uint32_t sm_nIDCounter = kFirstID;
    std::unordered_map<LONG, CommonObjectBase*> sm_IDToObjMap;
    std::unordered_map<std::string, LONG, NameHash, std::equal_to<>> sm_NameToDispatcherMap;
    EventQueue sm_EventQueue;
    EventQueue sm_DelayedEventQueue;
    CODispatcher* sm_pIdleDispatcher = nullptr;
    CODispatcher* sm_pBroadcastDispatcher = nullptr;
    // Ids of the dispatchers the manager made, which FreeStatics deletes.
    std::unordered_set<LONG> sm_OwnedDispatchers;
    int sm_nRefCount = 0;
    // A count, so that holds can nest, and atomic because Drain reads it without the lock.
    std::atomic<int> sm_bHoldEvents{0};
};

EventState& State() {
    static EventState* const state = new EventState;
    return *state;
}

using Lock = std::lock_guard<std::recursive_mutex>;

CommonObjectBase* FindLocked(EventState& s, LONG id) {
    const auto it = s.sm_IDToObjMap.find(id);
    return it == s.sm_IDToObjMap.end() ? nullptr : it->second;
}

// The dispatcher registered under the name, or null (also when the name
// refers to an object that is not a dispatcher).
CODispatcher* FindDispatcherLocked(EventState& s, const char* name) {
    if (name == nullptr) return nullptr;
    const auto it = s.sm_NameToDispatcherMap.find(std::string_view(name));
    if (it == s.sm_NameToDispatcherMap.end()) return nullptr;
    return dynamic_cast<CODispatcher*>(FindLocked(s, it->second));
}

// Frees the data blocks of events that will not be delivered.
void Discard(EventQueue queue) {
    while (!queue.Empty()) {
        const COEvent event = queue.Pop();
        // Post makes a copy for the queue when length is above 0 and data is not null, so length
        // marks the events that own memory; a null address is harmless to delete.
        if (event.length > 0) delete[] reinterpret_cast<unsigned char*>(event.data);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// CommonObjectEventManager

CommonObjectEventManager::CommonObjectEventManager(Page* page) : m_pPage(page) {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    ++s.sm_nRefCount;
    // Made once and shared by later managers. The constructor of CODispatcher registers its id and
    // its name, taking the lock again, which a non-recursive mutex would not allow.
    if (s.sm_pIdleDispatcher == nullptr) {
        s.sm_pIdleDispatcher = new CODispatcher("Idle");
        s.sm_OwnedDispatchers.insert(s.sm_pIdleDispatcher->GetID());
    }
    if (s.sm_pBroadcastDispatcher == nullptr) {
        s.sm_pBroadcastDispatcher = new CODispatcher("Broadcast");
        s.sm_OwnedDispatchers.insert(s.sm_pBroadcastDispatcher->GetID());
    }
}

CommonObjectEventManager::~CommonObjectEventManager() {
    EventState& s = State();
    // Rescans from the start each round, as one deletion can remove many entries and make
    // iterators useless. The loop ends because ~CommonObjectBase unregisters the object.
    for (;;) {
        CommonObjectBase* object = nullptr;
        {
            Lock lock(s.sm_csCommonObjects);
            for (const auto& entry : s.sm_IDToObjMap) {
                if (entry.second->m_pManager == this) {
                    object = entry.second;
                    break;
                }
            }
        }
        if (object == nullptr) break;
        // Destroying the top-level ancestor destroys the object and all its
        // relatives; then look again from the start.
        CommonObjectBase* top = object;
        while (top->GetParent() != nullptr) top = top->GetParent();
        // Called while the object is still whole: from inside the base destructor the virtual call
        // would no longer reach the derived version.
        top->ExportObject();
        delete top;
    }
    bool last = false;
    {
        Lock lock(s.sm_csCommonObjects);
        last = --s.sm_nRefCount == 0;
    }
    if (last) FreeStatics();
}

LONG CommonObjectEventManager::GetNewID() {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    return static_cast<LONG>(s.sm_nIDCounter++);
}

void CommonObjectEventManager::RegisterObjectID(LONG id, CommonObjectBase* object) {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    s.sm_IDToObjMap[id] = object;
}

void CommonObjectEventManager::UnregisterObjectID(LONG id, const CommonObjectBase* object) {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    const auto it = s.sm_IDToObjMap.find(id);
    // FreeStatics restarts the ids, so an object that outlived it may share its id with a newer
    // one; the pointer test keeps the newer entry.
    if (it != s.sm_IDToObjMap.end() && it->second == object) s.sm_IDToObjMap.erase(it);
}

CommonObjectBase* CommonObjectEventManager::FindObjectByID(LONG id) {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    return FindLocked(s, id);
}

CommonObjectBase* CommonObjectEventManager::FindObjectByCOName(const char* name) {
    if (name == nullptr) return nullptr;
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    // Walks the map in no fixed order, so which of several objects with the same name is found is
    // open. GetCOName takes the data lock inside this one, which sets the order for the two locks.
    for (const auto& entry : s.sm_IDToObjMap) {
        if (std::strcmp(entry.second->GetCOName(), name) == 0) return entry.second;
    }
    return nullptr;
}

bool CommonObjectEventManager::Deliver(CommonObjectBase* object, COEvent* event) {
    return object->HandleEventWithHooks(event);
}

LONG CommonObjectEventManager::Send(LONG sender, LONG target, UINT message, intptr_t data, LONG length, WORD flags) {
    COEvent event;
    event.sender = sender;
    event.target = target;
    event.addressee = target;
    event.flags = flags;
    event.message = message;
    event.length = length;
    event.data = data;
    // Returns event.target and not the argument, because a dispatcher overwrites it with the
    // receiver it calls. Sent to dispatcher 0x10000000 and taken by 0x10000007, the event answers
    // 0x10000007, while addressee is still set to 0x10000000. The 0 passed on leaves the target as
    // set above.
    return staticSendEvent(&event, 0) ? event.target : 0;
}

void CommonObjectEventManager::Post(LONG sender, LONG target, UINT message, intptr_t data, LONG length, WORD flags) {
    COEvent event;
    event.sender = sender;
    event.target = target;
    event.addressee = target;
    event.flags = flags;
    event.message = message;
    event.length = length;
    event.data = data;
    // Owns the copy until Push has succeeded, so a failed allocation there frees it.
    std::unique_ptr<unsigned char[]> copy;
    if (length > 0 && data != 0) {
        copy.reset(new unsigned char[static_cast<size_t>(length)]);
        std::memcpy(copy.get(), reinterpret_cast<const void*>(data), static_cast<size_t>(length));
        event.data = reinterpret_cast<intptr_t>(copy.get());
    }
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    ((flags & COEvent::kDelayed) != 0 ? s.sm_DelayedEventQueue : s.sm_EventQueue).Push(event);
    copy.release();  // the queue owns it now
}

// Handlers may post more; those are delivered in the same drain.
void CommonObjectEventManager::Drain(bool delayed) {
    EventState& s = State();
    // Read once per drain: a hold set by a handler takes effect at the next drain, not in the
    // middle of this one.
    if (s.sm_bHoldEvents.load() != 0) return;
    for (;;) {
        COEvent event;
        CommonObjectBase* target = nullptr;
        {
            Lock lock(s.sm_csCommonObjects);
            EventQueue& q = delayed ? s.sm_DelayedEventQueue : s.sm_EventQueue;
            if (q.Empty()) return;
            event = q.Pop();
            target = FindLocked(s, event.target);
        }
        // The block is the queue's: freed after delivery, handled or not.
        const std::unique_ptr<unsigned char[]> block(
            event.length > 0 ? reinterpret_cast<unsigned char*>(event.data) : nullptr);
        // An event whose target has died is dropped. A handler must copy what it wants to keep, as
        // the block goes at the end of this round.
        if (target != nullptr) Deliver(target, &event);
    }
}

LONG CommonObjectEventManager::staticSendEvent(LONG sender, LONG target, UINT message, void* data, int length,
                                               WORD flags) {
    return Send(sender, target, message, reinterpret_cast<intptr_t>(data), length, flags);
}

LONG CommonObjectEventManager::staticSendEvent(LONG sender, const char* dispatcherName, UINT message, void* data,
                                               int length, WORD flags) {
    return Send(sender, staticGetDispatcher(dispatcherName), message, reinterpret_cast<intptr_t>(data), length, flags);
}

bool CommonObjectEventManager::staticSendEvent(COEvent* event, LONG target) {
    // 0 keeps the target already in the event; Send relies on this.
    if (target != 0) event->target = target;
    CommonObjectBase* object = FindObjectByID(event->target);
    return object != nullptr && Deliver(object, event);
}

LONG CommonObjectEventManager::SendSimpleEvent(LONG target, UINT message, LONG data) {
    return Send(0, target, message, data, 0, 0);
}

LONG CommonObjectEventManager::SendSimpleEvent(LONG target, UINT message, short x, short y) {
    return Send(0, target, message, COEvent::PackXY(x, y), 0, 0);
}

LONG CommonObjectEventManager::SendRoutedEvent(LONG target, WORD flags, UINT message, LONG data) {
    // The sender is 0, so a dispatcher refuses the event when flags contain kSamePage: it finds no
    // page to compare.
    return Send(0, target, message, data, 0, flags);
}

void CommonObjectEventManager::staticPostEvent(LONG sender, LONG target, UINT message, void* data, int length,
                                               WORD flags) {
    Post(sender, target, message, reinterpret_cast<intptr_t>(data), length, flags);
}

void CommonObjectEventManager::staticDispatchEvents(DWORD time) {
    // Posted events go out before the idle round, and the second drain delivers what idle handlers
    // post in the same call. A hold stops both drains but not the idle round between them.
    Drain(false);
    EventState& s = State();
    CODispatcher* idle = nullptr;
    {
        Lock lock(s.sm_csCommonObjects);
        if (s.sm_pIdleDispatcher != nullptr && !s.sm_pIdleDispatcher->m_aReceivers.empty())
            idle = s.sm_pIdleDispatcher;
    }
    if (idle != nullptr) {
        COEvent event;
        event.target = idle->GetID();
        // CommonObjectBase::HandleEvent answers true to the idle message, so without this flag the
        // first such receiver would end the round.
        event.flags = COEvent::kAllReceivers;
        event.message = CO_MSG_IDLE;
        event.data = static_cast<intptr_t>(time != 0 ? time : animTimeGetTime());
        idle->HandleEvent(&event);  // the dispatcher's own hooks are bypassed
    }
    Drain(false);
}

void CommonObjectEventManager::staticDispatchDelayedEvents(DWORD) { Drain(true); }

LONG CommonObjectEventManager::staticGetDispatcher(const char* name) {
    if (name == nullptr) return 0;
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    const auto it = s.sm_NameToDispatcherMap.find(std::string_view(name));
    return it == s.sm_NameToDispatcherMap.end() ? 0 : it->second;
}

bool CommonObjectEventManager::staticRegisterDispatcher(const char* name, LONG id) {
    if (name == nullptr || *name == '\0') return false;
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    return s.sm_NameToDispatcherMap.emplace(name, id).second;
}

bool CommonObjectEventManager::staticUnregisterDispatcher(const char* name) {
    if (name == nullptr) return false;
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    const auto it = s.sm_NameToDispatcherMap.find(std::string_view(name));
    if (it == s.sm_NameToDispatcherMap.end()) return false;
    s.sm_NameToDispatcherMap.erase(it);
    return true;
}

bool CommonObjectEventManager::staticRequestDispatcher(const char* name, LONG receiver) {
    // An empty name cannot be registered: each request would make another
    // dispatcher that nobody can find.
    if (name == nullptr || *name == '\0') return false;
    EventState& s = State();
    // Held across the search and the creation, so two threads asking for a new name end up with
    // one dispatcher.
    Lock lock(s.sm_csCommonObjects);
    CODispatcher* dispatcher = FindDispatcherLocked(s, name);
    const bool existed = dispatcher != nullptr;
    if (!existed) {
        // A name left to an object that is no dispatcher is taken over.
        s.sm_NameToDispatcherMap.erase(std::string(name));
        // The constructor registers the name itself and would fail to while an old entry exists,
        // hence the erase before it.
        dispatcher = new CODispatcher(name);
        s.sm_OwnedDispatchers.insert(dispatcher->GetID());
    }
    dispatcher->AddReceiver(receiver);
    return existed;
}

bool CommonObjectEventManager::staticUnrequestDispatcher(const char* name, LONG receiver) {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    CODispatcher* dispatcher = FindDispatcherLocked(s, name);
    return dispatcher != nullptr && dispatcher->RemoveReceiver(receiver);
}

void CommonObjectEventManager::staticRequestIdleEvents(LONG id) {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    if (s.sm_pIdleDispatcher != nullptr) s.sm_pIdleDispatcher->AddReceiver(id);
}

void CommonObjectEventManager::staticUnrequestIdleEvents(LONG id) {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    if (s.sm_pIdleDispatcher != nullptr) s.sm_pIdleDispatcher->RemoveReceiver(id);
}

void CommonObjectEventManager::staticRequestBroadcasts(LONG id) {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    if (s.sm_pBroadcastDispatcher != nullptr) s.sm_pBroadcastDispatcher->AddReceiver(id);
}

void CommonObjectEventManager::staticUnrequestBroadcasts(LONG id) {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    if (s.sm_pBroadcastDispatcher != nullptr) s.sm_pBroadcastDispatcher->RemoveReceiver(id);
}

void CommonObjectEventManager::staticPosChangeCallback(void* context, int x, int y) {
    // The context carries an id and not an address, so an event that arrives after the object's
    // death finds nobody. It is posted from the object to itself and handled when the queue is
    // drained; the low 16 bits of each coordinate are kept.
    const LONG id = static_cast<LONG>(reinterpret_cast<intptr_t>(context));
    Post(id, id, CO_MSG_POSCHANGED, COEvent::PackXY(static_cast<short>(x), static_cast<short>(y)), 0, 0);
}

void CommonObjectEventManager::staticKillCallback(void* context, ActiveObject*, bool, POSITION) {
    staticKillCallback(context, static_cast<OnButton*>(nullptr));
}

void CommonObjectEventManager::staticKillCallback(void* context, OnButton*) {
    CommonObjectBase* object = FindObjectByID(static_cast<LONG>(reinterpret_cast<intptr_t>(context)));
    if (object != nullptr) object->OnKilled();
}

void CommonObjectEventManager::staticDisableDispatchingEvents(bool disable) {
    std::atomic<int>& hold = State().sm_bHoldEvents;
    if (disable) {
        ++hold;
        return;
    }
    // An unbalanced release must not leave the queues held for good.
    int current = hold.load();
    // A failed exchange reloads current, so the test against 0 is repeated on the fresh value.
    // With a plain decrement an extra release would give -1, which Drain also reads as held.
    while (current > 0 && !hold.compare_exchange_weak(current, current - 1)) {
    }
}

bool CommonObjectEventManager::staticIsEventDispatchingDisabled() { return State().sm_bHoldEvents.load() != 0; }

void CommonObjectEventManager::FreeStatics() {
    EventState& s = State();
    std::vector<LONG> owned;
    {
        Lock lock(s.sm_csCommonObjects);
        s.sm_pIdleDispatcher = nullptr;
        s.sm_pBroadcastDispatcher = nullptr;
        // Deleting a dispatcher erases its id from the set, so the loop below runs over a copy.
        owned.assign(s.sm_OwnedDispatchers.begin(), s.sm_OwnedDispatchers.end());
        s.sm_OwnedDispatchers.clear();
    }
    for (const LONG id : owned) {
        CommonObjectBase* dispatcher = FindObjectByID(id);
        if (dispatcher == nullptr) continue;
        dispatcher->ExportObject();
        delete dispatcher;
    }
    EventQueue posted;
    EventQueue delayed;
    {
        Lock lock(s.sm_csCommonObjects);
        // Objects that are still alive lose their entry here and can no longer be reached by id;
        // their destructors then find no entry or a newer object's, which UnregisterObjectID
        // leaves alone.
        s.sm_IDToObjMap.clear();
        s.sm_NameToDispatcherMap.clear();
        posted = s.sm_EventQueue.Take();
        delayed = s.sm_DelayedEventQueue.Take();
        s.sm_nIDCounter = kFirstID;
    }
    Discard(std::move(posted));
    Discard(std::move(delayed));
}

// ---------------------------------------------------------------------------
// CODispatcher

CODispatcher::CODispatcher(const char* name) : m_strName(name != nullptr ? name : "") {
    // The answer is ignored: when the name is taken, the dispatcher can still be reached by its
    // id.
    if (!m_strName.empty()) CommonObjectEventManager::staticRegisterDispatcher(m_strName.c_str(), GetID());
}

CODispatcher::~CODispatcher() {
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    // The name goes only when it is this dispatcher's: another dispatcher
    // may hold it (this one's registration failed, or the registry was
    // reset and the id handed out again).
    if (!m_strName.empty() && FindDispatcherLocked(s, m_strName.c_str()) == this)
        s.sm_NameToDispatcherMap.erase(m_strName);
    if (s.sm_pIdleDispatcher == this) s.sm_pIdleDispatcher = nullptr;
    if (s.sm_pBroadcastDispatcher == this) s.sm_pBroadcastDispatcher = nullptr;
    // After a registry reset the id may belong to a newer dispatcher, whose entry must stay or
    // FreeStatics would not delete it.
    if (FindLocked(s, GetID()) == this) s.sm_OwnedDispatchers.erase(GetID());
}

bool CODispatcher::IsObjectType(int type) { return type == kDispatcher; }

// Steps through the live receivers: start with position 0 and pass it back until null comes, which
// also resets it to 0. Dead and zeroed entries are dropped on the way by moving the last entry
// into their slot, so the order can change. With receivers 5, 0, 9 and position 1, the 9 moves
// into slot 1, the list becomes 5, 9, the object with id 9 is returned and position becomes 2.
CommonObjectBase* CODispatcher::GetNext(int* position) {
    if (position == nullptr) return nullptr;
    EventState& s = State();
    Lock lock(s.sm_csCommonObjects);
    size_t i = *position > 0 ? static_cast<size_t>(*position) : 0;
    while (i < m_aReceivers.size()) {
        CommonObjectBase* object = m_aReceivers[i] != 0 ? FindLocked(s, m_aReceivers[i]) : nullptr;
        if (object != nullptr) {
            *position = static_cast<int>(i + 1);
            return object;
        }
        m_aReceivers[i] = m_aReceivers.back();
        m_aReceivers.pop_back();
    }
    *position = 0;
    return nullptr;
}

LONG CODispatcher::GetNthID(int n) {
    Lock lock(State().sm_csCommonObjects);
    // 0 stands for an index out of range and also for a slot RemoveReceiver has emptied.
    return n >= 0 && static_cast<size_t>(n) < m_aReceivers.size() ? m_aReceivers[static_cast<size_t>(n)] : 0;
}

int CODispatcher::GetCount() {
    Lock lock(State().sm_csCommonObjects);
    // Counts emptied slots and repeated ids too.
    return static_cast<int>(m_aReceivers.size());
}

LONG CODispatcher::AddReceiver(LONG id) {
    Lock lock(State().sm_csCommonObjects);
    // Duplicates are not filtered: an id added twice can be called twice for one event, and
    // RemoveReceiver clears both entries.
    m_aReceivers.push_back(id);
    return id;
}

bool CODispatcher::RemoveReceiver(LONG id) {
    Lock lock(State().sm_csCommonObjects);
    bool found = false;
    for (LONG& entry : m_aReceivers) {
        if (entry == id) {
            // Zeroed and not erased, so that positions held by callers of GetNext and GetNthID
            // still fit; GetNext drops the slot later.
            entry = 0;
            found = true;
        }
    }
    return found;
}

bool CODispatcher::ExistsReceiver(LONG id) {
    Lock lock(State().sm_csCommonObjects);
    return std::find(m_aReceivers.begin(), m_aReceivers.end(), id) != m_aReceivers.end();
}

void CODispatcher::RemoveAll() {
    Lock lock(State().sm_csCommonObjects);
    std::vector<LONG>().swap(m_aReceivers);
}

bool CODispatcher::HandleEvent(COEvent* event) {
    // Kept in a local, so a receiver that changes the event's flags cannot alter the round.
    const WORD flags = event->flags;
    const bool samePage = (flags & COEvent::kSamePage) != 0;
    CommonObjectEventManager* senderManager = nullptr;
    if (samePage) {
        const CommonObjectBase* sender = FindObjectByID(event->sender);
        if (sender == nullptr || sender->GetManager() == nullptr) return false;
        senderManager = sender->GetManager();
    }

    // A snapshot, so receivers may change the list while being called.
    constexpr size_t kLocalIDs = 64;
    LONG localIDs[kLocalIDs];
    std::vector<LONG> heapIDs;
    const LONG* ids = localIDs;
    size_t count = 0;
    {
        Lock lock(State().sm_csCommonObjects);
        count = m_aReceivers.size();
        if (count <= kLocalIDs) {
            std::copy(m_aReceivers.begin(), m_aReceivers.end(), localIDs);
        } else {
            heapIDs = m_aReceivers;
            ids = heapIDs.data();
        }
    }

    bool result = false;
    for (size_t i = 0; i < count; ++i) {
        // Looked up again for each turn, because an earlier receiver may have destroyed this one.
        // Emptied slots hold 0 and find nothing. A receiver taken off the list during the round
        // can still be called, as the snapshot has it.
        CommonObjectBase* receiver = FindObjectByID(ids[i]);
        if (receiver == nullptr) continue;
        event->target = ids[i];
        if (samePage && receiver->GetManager() != senderManager) continue;
        result = CommonObjectEventManager::Deliver(receiver, event);
        // Without kAllReceivers the first taker ends the round and event->target keeps its id,
        // which is what Send returns.
        if (result && (flags & COEvent::kAllReceivers) == 0) break;
    }
    return result;
}
