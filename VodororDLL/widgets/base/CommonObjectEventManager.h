#pragma once
// The engine's event system: objects (CommonObjectBase) talk through numbered
// messages in a COEvent record, addressed by object id.  Events are sent
// (delivered at once on the caller's thread, with a result) or posted (queued
// and delivered by the page's run loop).  A CODispatcher forwards what it
// receives to a list of receiver ids, so parts of the system that share no
// pointers meet by name.
//
// Threads: one lock guards the id counter, both registries, both queues and
// the dispatchers' receiver lists; it is never held while a handler runs, so
// handlers may send, post, create and destroy objects freely.  Sends and posts
// are safe from any thread, but a thread other than the page thread sends only
// to dispatchers (whose receivers must then handle the event thread-safely)
// and posts to widgets: a widget may be destroyed by the page thread at any
// moment, so no other thread may call into it directly.  Queued events are
// delivered only on the thread that calls the dispatch operations (the page
// thread).
#include <cstdint>
#include <string>
#include <vector>

#include "Interfaces/AnimMessage.h"
#include "Platform/mfc/TypedList.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"

class ActiveObject;
class OnButton;
class Page;

// The event record (Interfaces/AnimMessage.h), copied by value into the
// queues.  A name of its own, so that an object that is both an engine
// object and a filter-line end tells the two HandleEvent calls apart.
struct COEvent : IAnimMessageStruct {};
static_assert(sizeof(COEvent) == sizeof(IAnimMessageStruct));

// Message numbers the event system itself uses.
constexpr UINT CO_MSG_POSCHANGED = 0x1001;    // data: x, y
constexpr UINT CO_MSG_IDLE = 0x1002;          // data: the time in ms
constexpr UINT CO_MSG_CHILDKILLED = 0xC002;   // data: -1

// One per page; its statics hold the process-wide registries and queues.
class CommonObjectEventManager {
public:
    // The first manager creates the "Idle" and "Broadcast" dispatchers.  A
    // program without pages may make one with a null page.
    explicit CommonObjectEventManager(Page* page);
    // Destroys the top-level ancestor of every object whose manager this is;
    // the last manager to go calls FreeStatics.
    ~CommonObjectEventManager();
    CommonObjectEventManager(const CommonObjectEventManager&) = delete;
    CommonObjectEventManager& operator=(const CommonObjectEventManager&) = delete;

    Page* GetPage() const { return m_pPage; }
    // While set (during a page's destruction), an object whose engine item
    // dies does not report 0xC002 to its parent.
    void SetNoRearrange(bool noRearrange) { m_bNoRearrange = noRearrange; }
    bool GetNoRearrange() const { return m_bNoRearrange; }

    // The next object id (0x10000000 first, and again after FreeStatics).
    static LONG GetNewID();
    static CommonObjectBase* FindObjectByID(LONG id);
    // An object whose name equals the text exactly; which one when several
    // share it is not defined.  Null for a null text or no match.
    static CommonObjectBase* FindObjectByCOName(const char* name);

    // Delivers at once: the target's hooks, then its HandleEvent.  Answers
    // the event's target word when it was handled (for a dispatcher, the
    // receiver that handled it), else 0; an unregistered target gives 0.
    // The data block stays the caller's.
    static LONG staticSendEvent(LONG sender, LONG target, UINT message, void* data, int length, WORD flags);
    // The same to the dispatcher registered under the name (0 when none).
    static LONG staticSendEvent(LONG sender, const char* dispatcherName, UINT message, void* data, int length,
                                WORD flags);
    // Delivers an existing record; a non-zero target is written into its
    // target word first, target 0 delivers to the record's target.
    static bool staticSendEvent(COEvent* event, LONG target);
    // Sends with sender 0 and length 0.
    static LONG SendSimpleEvent(LONG target, UINT message, LONG data);
    static LONG SendSimpleEvent(LONG target, UINT message, short x, short y);
    static LONG SendRoutedEvent(LONG target, WORD flags, UINT message, LONG data);

    // Queues the event: to the delayed queue when flags has kDelayed, else to
    // the posted queue.  A block of positive length is copied at once; the
    // copy belongs to the queue, which frees it after delivery whether the
    // handler took the event or not.  A handler that wants to keep the data
    // copies it (so a block delivered to several receivers, e.g. through a
    // dispatcher, is never freed twice).
    static void staticPostEvent(LONG sender, LONG target, UINT message, void* data, int length, WORD flags);

    // Called once per page turn: delivers the posted queue, then sends the
    // idle message 0x1002 with the time (the engine clock when 0) to the
    // receivers of "Idle", then delivers what the idle handlers posted.
    // Events posted during a drain are delivered in the same drain.
    static void staticDispatchEvents(DWORD time);
    // Delivers the delayed queue (the argument is not used).
    static void staticDispatchDelayedEvents(DWORD time);

    // The id registered under the name, or 0.
    static LONG staticGetDispatcher(const char* name);
    // False, leaving the registry unchanged, when the name is in use.
    static bool staticRegisterDispatcher(const char* name, LONG id);
    // False when the name was not registered.
    static bool staticUnregisterDispatcher(const char* name);
    // Adds the receiver to the named dispatcher: true when it existed, false
    // when this call created it (the manager owns dispatchers it creates).
    static bool staticRequestDispatcher(const char* name, LONG receiver);
    // The dispatcher's RemoveReceiver; false when there is no such dispatcher.
    static bool staticUnrequestDispatcher(const char* name, LONG receiver);

    // Position callback of active objects (context: the widget's id): posts
    // 0x1001 from the id to the id with y in the high and x in the low bits.
    static void staticPosChangeCallback(void* context, int x, int y);
    // Kill callbacks of active objects and page buttons (context: the
    // widget's id): the object's OnKilled, nothing when it is gone.
    static void staticKillCallback(void* context, ActiveObject* object, bool, POSITION);
    static void staticKillCallback(void* context, OnButton* button);

    // True counts the hold counter up, false down (not below 0); while it is
    // non-zero no queue is delivered.
    static void staticDisableDispatchingEvents(bool disable);
    static bool staticIsEventDispatchingDisabled();

    // Called by the last manager's destructor: deletes the dispatchers the
    // manager created ("Idle", "Broadcast", those of staticRequestDispatcher),
    // unregisters every other object (they belong to their creators), drops
    // both queues and the name registry and restarts the ids.
    static void FreeStatics();

protected:
    static void RegisterObjectID(LONG id, CommonObjectBase* object);
    // Removes the id when it is registered to `object` (an object that
    // outlived FreeStatics must not unregister a newer object's id).
    static void UnregisterObjectID(LONG id, const CommonObjectBase* object);
    static void staticRequestIdleEvents(LONG id);
    static void staticUnrequestIdleEvents(LONG id);
    static void staticRequestBroadcasts(LONG id);
    static void staticUnrequestBroadcasts(LONG id);

private:
    friend class CommonObjectBase;
    friend class CODispatcher;

    // The send and post behind every public form.
    static LONG Send(LONG sender, LONG target, UINT message, intptr_t data, LONG length, WORD flags);
    static void Post(LONG sender, LONG target, UINT message, intptr_t data, LONG length, WORD flags);
    // Hands the event to the object: hooks, then HandleEvent.
    static bool Deliver(CommonObjectBase* object, COEvent* event);
    // Delivers the posted (or delayed) queue until it is empty.
    static void Drain(bool delayed);

    Page* m_pPage;
    bool m_bNoRearrange = false;
};

// A named object that forwards every event it receives to its receivers.
class CODispatcher : public CommonObjectBase {
public:
    // Registers the name when it is not empty (silently not, when another
    // dispatcher has it: this one then works by id only).
    explicit CODispatcher(const char* name);
    // Unregisters the name when it is registered to this dispatcher.
    ~CODispatcher() override;

    bool IsObjectType(int type) override;

    // From *position on, the first receiver that is registered; *position
    // becomes the index after it.  Entries met on the way whose object is
    // gone are dropped (the last entry moves into their place).  At the end
    // *position becomes 0 and the answer is null.
    virtual CommonObjectBase* GetNext(int* position);
    // Entry n (n below GetCount); 0 for a removed receiver.
    virtual LONG GetNthID(int n);
    // The number of entries, removed ones included.
    virtual int GetCount();
    // Appends the id (an id added twice receives twice) and answers it.
    virtual LONG AddReceiver(LONG id);
    // Sets every entry equal to the id to 0; true when one matched.
    virtual bool RemoveReceiver(LONG id);
    virtual bool ExistsReceiver(LONG id);
    virtual void RemoveAll();

    const char* GetName() const { return m_strName.c_str(); }

protected:
    // Forwards to a snapshot of the receivers, writing each one's id into the
    // event's target: without kAllReceivers it stops at the first that
    // handles the event; with kSamePage only receivers whose manager is the
    // sender's are called (nobody when the sender is gone or has none).
    // Answers the last receiver's result.
    bool HandleEvent(COEvent* event) override;

private:
    friend class CommonObjectEventManager;

    std::string m_strName;
    std::vector<LONG> m_aReceivers;  // guarded by the event manager's lock
};
