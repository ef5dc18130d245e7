#pragma once
// Callback serializers: an occurrence that the page wants to hear about (a
// node reached, an object dying, an event ending) stores its arguments in a
// serializer, raises the serializer's trigger flag and the page's flag
// (Page::CallBackSerializerTriggered); the page's next turn runs every
// triggered serializer (CallBackSerializerList::Deliver), which calls the
// page member function on the page thread.
//
// The occurrence may come on another thread (the sound thread, an event
// source): it only writes the serializer's arguments and the two flags.  The
// flags are atomics; the trigger is raised after the arguments are stored
// (release) and cleared before they are read (acquire).  The page members
// are called on the page that Page::PtrUmbastler2 answers.
#include <atomic>
#include <map>

#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"

class ActiveObject;
class Page;

class CallBackSerializer : public CObject {
public:
    CallBackSerializer() = default;
    ~CallBackSerializer() override = default;
    CallBackSerializer(const CallBackSerializer&) = delete;
    CallBackSerializer& operator=(const CallBackSerializer&) = delete;

    // Deletes a non-null serializer.
    static void Kill(CallBackSerializer* serializer) { delete serializer; }
    // When triggered: clears the flag, then calls Trigger (which may delete
    // the serializer).
    void CheckTriggered();
    bool IsTriggered() const { return m_bTrigger.load(std::memory_order_acquire) != 0; }

protected:
    virtual void Trigger() = 0;
    // Raises the trigger flag and the page's flag.
    void RaiseTrigger(Page* page);

    std::atomic<int> m_bTrigger{0};
};

// Waits for an event whose source raises the trigger itself (GetTrigger).
// Exactly one of the two page members runs: done when triggered (the
// serializer then removes itself from the page), cancel when deleted before.
class EventCallBackSerializer : public CallBackSerializer {
public:
    using Callback = void (Page::*)(void*);

    EventCallBackSerializer(Callback done, Callback cancel, void* data, Page* page);
    ~EventCallBackSerializer() override;

    // The flag the event source raises (then telling the page through
    // Page::CallBackSerializerTriggered).
    std::atomic<int>* GetTrigger() { return &m_bTrigger; }

protected:
    void Trigger() override;

    Page* m_pPage;
    Callback m_pDone;
    Callback m_pCancel;
    void* m_pData;
};

// Calls the page member, in the turn after the watched object died, with the
// object, whether the page's object map held it and its entry there; then it
// is gone.
class KillCallBackSerializer : public CallBackSerializer {
public:
    using ObjectMapEntry = std::map<CString, ActiveObject*>::iterator;
    using Callback = void (Page::*)(ActiveObject*, bool, ObjectMapEntry);

    KillCallBackSerializer(Callback callback, ActiveObject* object, Page* page);
    ~KillCallBackSerializer() override;

    // The object's kill callback; the serializer is its datum.
    static void staticKillCallback(void* data, ActiveObject* dying, bool inMap, ObjectMapEntry entry);

protected:
    void Trigger() override;
    virtual void ClearCallbackBecauseOfKill() {}

    Callback m_pCallback;
    ActiveObject* m_pObject;
    Page* m_pPage;
    bool m_bKillFlag = false;
    ObjectMapEntry m_itName{};
};

// Calls the page member with the number of the callback node of its name,
// once per turn in which such nodes were reached (the last number counts).
// It stays registered until deleted.
class NodeCallBackSerializer : public CallBackSerializer {
public:
    using Callback = void (Page::*)(short);

    // The name is not copied: it must outlive the serializer.
    NodeCallBackSerializer(Callback callback, const char* name, Page* page);
    ~NodeCallBackSerializer() override;

    static void staticNodeCallback(void* data, short number);

protected:
    void Trigger() override;

    Callback m_pCallback;
    const char* m_pName;
    Page* m_pPage;
    std::atomic<short> m_nNumber{0};
};

// The same for a page member that takes a fixed parameter instead of the
// node's number.
class NodeCallBackSerializerWithParm : public CallBackSerializer {
public:
    using Callback = void (Page::*)(void*);

    NodeCallBackSerializerWithParm(Callback callback, const char* name, Page* page, void* parm);
    ~NodeCallBackSerializerWithParm() override;

    static void staticNodeCallback(void* data, short number);

protected:
    void Trigger() override;

    Callback m_pCallback;
    const char* m_pName;
    Page* m_pPage;
    void* m_pParm;
};
