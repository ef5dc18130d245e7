// Callback serializers: registration with their sources, the static
// callbacks that record an occurrence, and the deferred calls.
#include "VodororDLL/runtime/conditions/CallBackSerializers.h"

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"

// ---- CallBackSerializer ------------------------------------------------------

void CallBackSerializer::CheckTriggered() {
    // The mark is cleared before the call, so an occurrence during Trigger counts anew. Nothing
    // may follow the call, as Trigger can delete this serializer.
    if (m_bTrigger.exchange(0, std::memory_order_acq_rel) != 0) Trigger();
}

void CallBackSerializer::RaiseTrigger(Page* page) {
    // Set before the page is told; otherwise a delivery could come by, find no mark and use up the
    // notice.
    m_bTrigger.store(1, std::memory_order_release);
    if (page != nullptr) page->CallBackSerializerTriggered();
}

// ---- EventCallBackSerializer -------------------------------------------------

EventCallBackSerializer::EventCallBackSerializer(Callback done, Callback cancel, void* data, Page* page)
    : m_pPage(page), m_pDone(done), m_pCancel(cancel), m_pData(data) {}

EventCallBackSerializer::~EventCallBackSerializer() {
    m_pDone = nullptr;
    // Reached with a cancel callback just when Trigger has not run: the waiting side then hears of
    // the cancellation.
    if (m_pCancel != nullptr && m_pPage != nullptr) (m_pPage->PtrUmbastler2()->*m_pCancel)(m_pData);
}

void EventCallBackSerializer::Trigger() {
    // Cleared first because ClearCallback below deletes this serializer, and its destructor would
    // otherwise report a cancel after the done call.
    m_pCancel = nullptr;
    Page* const page = m_pPage;
    if (m_pDone != nullptr && page != nullptr) (page->PtrUmbastler2()->*m_pDone)(m_pData);
    if (page != nullptr) page->ClearCallback(this);
}

// ---- KillCallBackSerializer --------------------------------------------------

KillCallBackSerializer::KillCallBackSerializer(Callback callback, ActiveObject* object, Page* page)
    : m_pCallback(callback), m_pObject(object), m_pPage(page) {
    if (m_pObject != nullptr) m_pObject->SetKillCallback(&staticKillCallback, this);
}

KillCallBackSerializer::~KillCallBackSerializer() {
    // A triggered serializer's object is dying or dead: it is not touched.
    if (m_pObject != nullptr && !IsTriggered()) m_pObject->ClearKillCallback(&staticKillCallback, this);
}

void KillCallBackSerializer::staticKillCallback(void* data, ActiveObject* dying, bool inMap, ObjectMapEntry entry) {
    auto* self = static_cast<KillCallBackSerializer*>(data);
    // A notice about another object is ignored.
    if (self == nullptr || dying != self->m_pObject) return;
    // Both details are stored before RaiseTrigger publishes the mark, so Trigger finds them
    // complete.
    self->m_bKillFlag = inMap;
    self->m_itName = entry;
    self->RaiseTrigger(self->m_pPage);
}

void KillCallBackSerializer::Trigger() {
    // Copies first: ClearCallback deletes this serializer.
    const Callback callback = m_pCallback;
    ActiveObject* const object = m_pObject;
    const bool inMap = m_bKillFlag;
    const ObjectMapEntry entry = m_itName;
    Page* const page = m_pPage;
    // Keeps the destructor, run by ClearCallback, from touching the object.
    m_pObject = nullptr;
    if (page == nullptr) return;
    page->ClearCallback(this);
    // Works on the local copies alone, since this serializer is gone by now.
    if (callback != nullptr) (page->PtrUmbastler2()->*callback)(object, inMap, entry);
}

// ---- NodeCallBackSerializer --------------------------------------------------

NodeCallBackSerializer::NodeCallBackSerializer(Callback callback, const char* name, Page* page)
    : m_pCallback(callback), m_pName(name), m_pPage(page) {
    if (m_pPage != nullptr) m_pPage->SetNodeCallback(m_pName, &staticNodeCallback, this);
}

NodeCallBackSerializer::~NodeCallBackSerializer() {
    // Unregisters by name, so that the page does not call back into a deleted serializer.
    if (m_pPage != nullptr) m_pPage->SetNodeCallback(m_pName, nullptr, nullptr);
}

void NodeCallBackSerializer::staticNodeCallback(void* data, short number) {
    auto* self = static_cast<NodeCallBackSerializer*>(data);
    if (self == nullptr) return;
    // Just the latest number is kept: 3 and then 5 before a delivery give one call with 5. Relaxed
    // order is enough, as the release store in RaiseTrigger follows.
    self->m_nNumber.store(number, std::memory_order_relaxed);
    self->RaiseTrigger(self->m_pPage);
}

void NodeCallBackSerializer::Trigger() {
    // Nothing is cleared here, unlike in the event and kill serializers: this one stays registered
    // and can fire again.
    if (m_pCallback == nullptr || m_pPage == nullptr) return;
    (m_pPage->PtrUmbastler2()->*m_pCallback)(m_nNumber.load(std::memory_order_relaxed));
}

// ---- NodeCallBackSerializerWithParm ------------------------------------------

NodeCallBackSerializerWithParm::NodeCallBackSerializerWithParm(Callback callback, const char* name, Page* page,
                                                               void* parm)
    : m_pCallback(callback), m_pName(name), m_pPage(page), m_pParm(parm) {
    if (m_pPage != nullptr) m_pPage->SetNodeCallback(m_pName, &staticNodeCallback, this);
}

NodeCallBackSerializerWithParm::~NodeCallBackSerializerWithParm() {
    if (m_pPage != nullptr) m_pPage->SetNodeCallback(m_pName, nullptr, nullptr);
}

// The node's number is dropped; the callback gets the fixed parameter from the constructor
// instead.
void NodeCallBackSerializerWithParm::staticNodeCallback(void* data, short) {
    auto* self = static_cast<NodeCallBackSerializerWithParm*>(data);
    if (self == nullptr) return;
    self->RaiseTrigger(self->m_pPage);
}

void NodeCallBackSerializerWithParm::Trigger() {
    // Stays registered afterwards too, so the same parameter is passed on each delivery that finds
    // the mark set.
    if (m_pCallback != nullptr && m_pPage != nullptr) (m_pPage->PtrUmbastler2()->*m_pCallback)(m_pParm);
}
