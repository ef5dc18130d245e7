#pragma once
// The base of callback serializers that watch one active object: when the
// object dies, the serializer forgets it and asks its page to drop it
// (ClearCallbackBecauseOfKill), so it never calls back about a dead object.
#include "VodororDLL/runtime/conditions/CallBackSerializers.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

class ActiveObjectCallBackSerializer : public CallBackSerializer {
public:
    ActiveObjectCallBackSerializer(ActiveObject* object, Page* page);
    ~ActiveObjectCallBackSerializer() override;

    ActiveObject* GetActiveObject() const { return m_pActiveObject; }
    Page* GetPage() const { return m_pPage; }

    // The object's kill callback; the serializer is its datum.
    static void staticAOKillCallback(void* data, ActiveObject* dying, bool inMap, ActiveObject::PageIterator entry);

protected:
    // Asks the page to remove and delete this serializer.
    virtual void ClearCallbackBecauseOfKill();

    ActiveObject* m_pActiveObject;
    Page* m_pPage;
};
