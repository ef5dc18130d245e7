/*
 * Ties a serializer to its object's kill callbacks: construction registers it, destruction
 * withdraws the same function and datum unless the object died first.
 */
#include "VodororDLL/runtime/screens/ActiveObjectCallBackSerializer.h"

#include "VodororDLL/runtime/pages/Page.h"

ActiveObjectCallBackSerializer::ActiveObjectCallBackSerializer(ActiveObject* object, Page* page)
    : m_pActiveObject(object), m_pPage(page) {
    if (m_pActiveObject != nullptr) m_pActiveObject->SetKillCallback(&staticAOKillCallback, this);
}

ActiveObjectCallBackSerializer::~ActiveObjectCallBackSerializer() {
    if (m_pActiveObject != nullptr) m_pActiveObject->ClearKillCallback(&staticAOKillCallback, this);
}

void ActiveObjectCallBackSerializer::staticAOKillCallback(void* data, ActiveObject* dying, bool,
                                                          ActiveObject::PageIterator) {
    auto* self = static_cast<ActiveObjectCallBackSerializer*>(data);
    if (dying != self->m_pActiveObject) return;
    // Must precede the page call, whose deletion of the serializer would otherwise run
    // ClearKillCallback on the dying object.
    self->m_pActiveObject = nullptr;
    // May delete self, so nothing may use it afterwards.
    self->ClearCallbackBecauseOfKill();
}

void ActiveObjectCallBackSerializer::ClearCallbackBecauseOfKill() {
    if (m_pPage != nullptr) m_pPage->ClearCallback(this);
}
