#pragma once
// A hook chained onto a common object: it sees every event delivered to the
// object before the object does and may take it.  Hooks add behaviour to an
// object without deriving from it.  Each hook owns the one behind it:
// destroying the head destroys the whole chain.
//
// Other deliverables derive their own hooks, so the order of the virtual
// operations is part of the engine's interface: append, never reorder.
class CommonObjectBase;
class ICommonObject;
struct COEvent;

class COHook {
public:
    COHook() = default;
    COHook(const COHook&) = delete;
    COHook& operator=(const COHook&) = delete;

    // Virtual operations, in their fixed order.
    // Destroys the hooks behind this one, then forgets them.
    virtual ~COHook();
    // Called by CommonObject::AddHook before the hook is chained; a hook that
    // refuses (false) is destroyed instead.  Accepts by default.
    virtual bool Init(ICommonObject* object);
    // True takes the event: hooks behind this one and the object itself do
    // not see it.  Not taken by default.
    virtual bool HandleEvent(CommonObjectBase* object, COEvent* event);
    // True exactly for "COHook" (letter case counts); derived hooks keep
    // this answer.
    virtual bool IsObjectType(const char* name);

    COHook* GetNext() const { return m_pNext; }

private:
    friend class CommonObjectBase;
    COHook* m_pNext = nullptr;
};
