#pragma once
// The root of every object that takes part in the engine's event system
// (widgets, dispatchers, menu receivers, filtered pictures, the page
// components' bridges).  Each object gets a process-wide id under which the
// event manager finds it, an optional name, a chain of hooks that see its
// events first, a parent collection, a notify id that redirects its reports,
// and named data blocks ("additional data") that layouts and widgets hang on
// any object.
//
// Other deliverables derive their own receivers from this class, so the order
// of its virtual operations is part of the engine's interface: append, never
// reorder.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Platform/win32/WinTypes.h"
#include "Sources/SystemHelpers.h"
#include "Sources/WyString.h"
#include "VodororDLL/widgets/hooks/COHook.h"

struct COEvent;
class CommonObject;
class CommonObjectBase;
class CommonObjectEventManager;
class ICommonObjectCollection;

class CommonObjectBase {
public:
    // Kinds answered by IsObjectType.
    enum ObjectType {
        kEmpty = 0,
        kObject = 1,
        kTiledObject = 2,
        kButton = 3,
        kScroller = 4,
        kFastMultiPic = 5,
        kMask = 6,
        kText = 7,
        kCollection = 8,
        kFrame = 9,
        kClip = 10,
        kDispatcher = 11,
        kPlainCommonObject = 13,
    };

    // Takes a new id from the event manager and registers the object under
    // it; from then on the object can receive events.
    CommonObjectBase();
    CommonObjectBase(const CommonObjectBase&) = delete;
    CommonObjectBase& operator=(const CommonObjectBase&) = delete;

    // Virtual operations, in their fixed order.
    // Unregisters the id, frees the additional data and the hook chain.
    virtual ~CommonObjectBase();
    // Detaches the object from the engine item it wraps without destroying
    // the item.  The base has none.
    virtual void ExportObject();
    // The object as a widget, or null.
    virtual CommonObject* CastIfCommonObject();
    virtual void SetCOName(WyString name);
    virtual WyString GetCOName();
    // The bytes stored under the key and their length (through `length`,
    // which may be null), or null and 0 when the key is not stored.  The
    // address stays valid until the key is stored with another length,
    // cleared, or the object dies.
    virtual void* GetAdditionalData(const char* key, LONG* length);
    // Stores a copy of `length` bytes (not negative) under the key.  The same
    // length as stored overwrites the block in place; another length makes a
    // new block.  Length 0 for a key that is not stored stores nothing.
    virtual CommonObjectBase* SetAdditionalData(const char* key, const void* data, LONG length);
    // Stores the text with its terminating zero; a null text stores nothing.
    virtual CommonObjectBase* SetAdditionalData(const char* key, const char* text);
    // Stores the value as decimal text with its terminating zero.
    virtual CommonObjectBase* SetAdditionalData(const char* key, int value);
    // Removes the key: true when it was stored.
    virtual bool ClearAdditionalData(const char* key);
    // Answers the previous notify id.
    virtual LONG SetNotifyID(LONG id);
    virtual LONG GetNotifyID();
    // True for kPlainCommonObject only; derived kinds answer their own.
    virtual bool IsObjectType(int type);

protected:
    // The object's own handling.  The base handles the idle message 0x1002
    // (calling OnIdle with the time, handled whatever OnIdle answers) and
    // nothing else.
    virtual bool HandleEvent(COEvent* event);
    // Hooks first (the one attached last first); the first hook that takes
    // the event ends the delivery, else HandleEvent.
    virtual bool HandleEventWithHooks(COEvent* event);
    virtual bool OnIdle(DWORD time);
    // The wrapped engine item has died: forget it (ExportObject) and, unless
    // the manager is in no-rearrange mode, report 0xC002 with data -1.
    virtual bool OnKilled();
    // Reports to the notify id when set, else to the parent, else false.
    virtual bool Notify(UINT message, short x, short y);
    virtual bool Notify(UINT message, void* data);
    virtual bool Notify(UINT message, LONG data);
    virtual bool Notify(COEvent* event);

public:
    LONG GetID() const { return m_lID; }
    COHook* GetHook() const { return m_pHook; }
    ICommonObjectCollection* GetParent() const { return m_pParent; }
    CommonObjectEventManager* GetManager() const { return m_pManager; }
    // Set and cleared by the collection that holds the object as a child.
    void SetParent(ICommonObjectCollection* parent) { m_pParent = parent; }

    static CommonObjectBase* FindObjectByID(LONG id);

    // Become (stop being) a receiver of the "Idle" dispatcher; always true.
    bool RequestIdleEvents();
    bool UnrequestIdleEvents();

    // Deliver at once with this object as sender; the result is the id of
    // the object that handled the event, or 0.  The data block stays the
    // caller's.  The x/y form packs y into the high and x into the low 16
    // bits of the data word.
    LONG SendEvent(LONG target, UINT message, void* data, int length);
    LONG SendEvent(LONG target, UINT message, LONG data);
    LONG SendEvent(LONG target, UINT message, short x, short y);
    LONG SendRoutedEvent(LONG target, WORD flags, UINT message, void* data, int length);
    LONG SendRoutedEvent(LONG target, WORD flags, UINT message, LONG data);

    // Queue the event with this object as sender (see
    // CommonObjectEventManager::staticPostEvent for who owns the copy).
    void PostEvent(LONG target, UINT message, void* data, int length);
    void PostEvent(LONG target, UINT message, LONG data);
    void PostEvent(LONG target, UINT message, short x, short y);
    void PostRoutedEvent(LONG target, WORD flags, UINT message, void* data, int length);
    void PostRoutedEvent(LONG target, WORD flags, UINT message, LONG data);

    // The id of the dispatcher registered under the name, 0 if none.
    LONG GetDispatcher(const char* name);
    // Makes this object a receiver of the named dispatcher, creating it when
    // no dispatcher has the name: 1 when it existed, 0 when this call made it.
    LONG Request(const char* name);
    // Removes every entry of this object from the named dispatcher; false
    // when there is no such dispatcher or the object was not a receiver.
    bool Unrequest(const char* name);

protected:
    // Puts the hook in front of the chain (it sees events first) and answers
    // it; the object owns it from now on.
    COHook* AttachHook(COHook* hook);
    // Calls `visit` with every stored key, its bytes and their length, in
    // ascending key order, while holding the additional-data lock (`visit`
    // must not store or clear data).
    void VisitAdditionalData(const std::function<void(const std::string&, const unsigned char*, LONG)>& visit);

private:
    friend class CommonObjectEventManager;
    friend class CODispatcher;

    // A stored block; its bytes live apart, so their address is stable.
    struct DataBlock {
        LONG length = 0;
        std::unique_ptr<unsigned char[]> bytes;
    };
    using AdditionalDataMap = std::unordered_map<std::string, DataBlock>;

    LONG m_lID;
    COHook* m_pHook = nullptr;
    ICommonObjectCollection* m_pParent = nullptr;

protected:
    // The event manager of the page the object lives on; set by the
    // constructors of derived classes, null for objects of no page.
    CommonObjectEventManager* m_pManager = nullptr;

private:
    std::unique_ptr<AdditionalDataMap> m_pAdditionalData;
    LONG m_lNotifyID = 0;
    WyString m_strName;

    // Guards every object's name and additional data.  Taken after the
    // event manager's lock when both are held.
    static CSimpleLock s_AdditionalDataLocker;
};
