/*
 * Gives each object its identity and its way of talking to others: the constructor draws an id and
 * registers it, and the destructor takes it back first. Sending, posting and dispatcher requests
 * are thin calls into CommonObjectEventManager with that id as sender or receiver. Incoming events
 * pass the hook chain before HandleEvent, while outgoing reports go through Notify to the notify
 * id or, when none is set, straight to the parent. Names and additional data sit apart from this
 * traffic, under one lock shared by all objects.
 */
#include "VodororDLL/widgets/base/CommonObjectBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/base/ICommonObject.h"

// SetAdditionalData calls GetAdditionalData while holding this lock, so one thread must be able to
// take it twice. FindObjectByCOName takes it inside the event manager's lock; code holding it must
// not call into the manager, or two threads could block each other.
CSimpleLock CommonObjectBase::s_AdditionalDataLocker;

CommonObjectBase::CommonObjectBase() : m_lID(CommonObjectEventManager::GetNewID()) {
    CommonObjectEventManager::RegisterObjectID(m_lID, this);
}

CommonObjectBase::~CommonObjectBase() {
    // Goes first, so that lookups by id stop finding the object before its data and hooks are torn
    // down. m_lID must still hold the id here, which is why it is zeroed last.
    CommonObjectEventManager::UnregisterObjectID(m_lID, this);
    {
        CStackLock lock(s_AdditionalDataLocker);
        m_pAdditionalData.reset();
    }
    delete m_pHook;
    m_pHook = nullptr;
    m_lID = 0;
}

void CommonObjectBase::ExportObject() {}

CommonObject* CommonObjectBase::CastIfCommonObject() { return nullptr; }

void CommonObjectBase::SetCOName(WyString name) {
    CStackLock lock(s_AdditionalDataLocker);
    m_strName = std::move(name);
}

WyString CommonObjectBase::GetCOName() {
    CStackLock lock(s_AdditionalDataLocker);
    return m_strName;
}

void* CommonObjectBase::GetAdditionalData(const char* key, LONG* length) {
    CStackLock lock(s_AdditionalDataLocker);
    if (key != nullptr && m_pAdditionalData) {
        const auto it = m_pAdditionalData->find(key);
        if (it != m_pAdditionalData->end()) {
            if (length != nullptr) *length = it->second.length;
            return it->second.bytes.get();
        }
    }
    if (length != nullptr) *length = 0;
    return nullptr;
}

CommonObjectBase* CommonObjectBase::SetAdditionalData(const char* key, const void* data, LONG length) {
    // Bad arguments are ignored without a report, since the answer is this object either way. Null
    // data is accepted with length 0.
    if (key == nullptr || length < 0 || (length > 0 && data == nullptr)) return this;
    CStackLock lock(s_AdditionalDataLocker);
    if (!m_pAdditionalData) m_pAdditionalData = std::make_unique<AdditionalDataMap>();
    // Through the virtual lookup, so a derived class sees the key.
    LONG stored = 0;
    void* old = GetAdditionalData(key, &stored);
    if (old != nullptr && stored == length) {
        // memmove rather than memcpy, because data may be the very address GetAdditionalData
        // handed out for this key.
        if (length > 0) std::memmove(old, data, static_cast<size_t>(length));
        return this;
    }
    if (old == nullptr && length == 0) return this;
    DataBlock block;
    block.length = length;
    // One byte at least, so a stored empty block has an address.
    block.bytes = std::make_unique<unsigned char[]>(length > 0 ? static_cast<size_t>(length) : 1);
    // The copy is made before the assignment below releases the old block, so data may point into
    // the old block.
    if (length > 0) std::memcpy(block.bytes.get(), data, static_cast<size_t>(length));
    (*m_pAdditionalData)[key] = std::move(block);
    return this;
}

CommonObjectBase* CommonObjectBase::SetAdditionalData(const char* key, const char* text) {
    if (text == nullptr) return this;
    return SetAdditionalData(key, text, static_cast<LONG>(std::strlen(text) + 1));
}

CommonObjectBase* CommonObjectBase::SetAdditionalData(const char* key, int value) {
    char text[16];
    // The longest value, -2147483648, takes 11 characters and the zero, 12 of the 16 bytes. 42 is
    // stored as three bytes, its two digits and the zero.
    std::snprintf(text, sizeof text, "%d", value);
    return SetAdditionalData(key, static_cast<const char*>(text));
}

bool CommonObjectBase::ClearAdditionalData(const char* key) {
    if (key == nullptr) return false;
    CStackLock lock(s_AdditionalDataLocker);
    return m_pAdditionalData && m_pAdditionalData->erase(key) > 0;
}

LONG CommonObjectBase::SetNotifyID(LONG id) {
    const LONG previous = m_lNotifyID;
    m_lNotifyID = id;
    return previous;
}

LONG CommonObjectBase::GetNotifyID() { return m_lNotifyID; }

bool CommonObjectBase::IsObjectType(int type) { return type == kPlainCommonObject; }

bool CommonObjectBase::HandleEvent(COEvent* event) {
    if (event->message == CO_MSG_IDLE) {
        OnIdle(static_cast<DWORD>(event->data));
        return true;
    }
    return false;
}

bool CommonObjectBase::HandleEventWithHooks(COEvent* event) {
    for (COHook* hook = m_pHook; hook != nullptr; hook = hook->m_pNext) {
        // m_pNext is read only after a hook has declined, so a hook that answers false must still
        // be alive, and so must the object. After true neither is touched again here.
        if (hook->HandleEvent(this, event)) return true;
    }
    return HandleEvent(event);
}

bool CommonObjectBase::OnIdle(DWORD) { return false; }

bool CommonObjectBase::OnKilled() {
    ExportObject();
    if (m_pManager != nullptr && m_pManager->GetNoRearrange()) return true;
    return Notify(CO_MSG_CHILDKILLED, static_cast<LONG>(-1));
}

bool CommonObjectBase::Notify(UINT message, short x, short y) {
    // x = 3 and y = 2 travel as 0x00020003, which is 131075.
    return Notify(message, static_cast<LONG>(COEvent::PackXY(x, y)));
}

bool CommonObjectBase::Notify(UINT message, void* data) {
    COEvent event;
    event.sender = m_lID;
    event.message = message;
    // Only the address is sent; delivery happens inside the call, so the data has to live just
    // until it returns. Notify(COEvent*) fills in the target.
    event.data = reinterpret_cast<intptr_t>(data);
    return Notify(&event);
}

bool CommonObjectBase::Notify(UINT message, LONG data) {
    COEvent event;
    event.sender = m_lID;
    event.message = message;
    event.data = data;
    return Notify(&event);
}

bool CommonObjectBase::Notify(COEvent* event) {
    const LONG notifyID = GetNotifyID();
    // A set notify id wins over the parent. When no object has that id the report fails with false
    // and the parent is not tried.
    if (notifyID != 0) return CommonObjectEventManager::staticSendEvent(event, notifyID);
    if (m_pParent != nullptr) {
        CommonObjectBase* parent = m_pParent;
        event->target = parent->GetID();
        return parent->HandleEventWithHooks(event);
    }
    return false;
}

CommonObjectBase* CommonObjectBase::FindObjectByID(LONG id) { return CommonObjectEventManager::FindObjectByID(id); }

bool CommonObjectBase::RequestIdleEvents() {
    CommonObjectEventManager::staticRequestIdleEvents(m_lID);
    return true;
}

bool CommonObjectBase::UnrequestIdleEvents() {
    CommonObjectEventManager::staticUnrequestIdleEvents(m_lID);
    return true;
}

LONG CommonObjectBase::SendEvent(LONG target, UINT message, void* data, int length) {
    return SendRoutedEvent(target, 0, message, data, length);
}

LONG CommonObjectBase::SendEvent(LONG target, UINT message, LONG data) {
    return SendRoutedEvent(target, 0, message, data);
}

LONG CommonObjectBase::SendEvent(LONG target, UINT message, short x, short y) {
    return CommonObjectEventManager::Send(m_lID, target, message, COEvent::PackXY(x, y), 0, 0);
}

LONG CommonObjectBase::SendRoutedEvent(LONG target, WORD flags, UINT message, void* data, int length) {
    return CommonObjectEventManager::Send(m_lID, target, message, reinterpret_cast<intptr_t>(data), length, flags);
}

LONG CommonObjectBase::SendRoutedEvent(LONG target, WORD flags, UINT message, LONG data) {
    return CommonObjectEventManager::Send(m_lID, target, message, data, 0, flags);
}

void CommonObjectBase::PostEvent(LONG target, UINT message, void* data, int length) {
    PostRoutedEvent(target, 0, message, data, length);
}

void CommonObjectBase::PostEvent(LONG target, UINT message, LONG data) { PostRoutedEvent(target, 0, message, data); }

void CommonObjectBase::PostEvent(LONG target, UINT message, short x, short y) {
    CommonObjectEventManager::Post(m_lID, target, message, COEvent::PackXY(x, y), 0, 0);
}

void CommonObjectBase::PostRoutedEvent(LONG target, WORD flags, UINT message, void* data, int length) {
    // Post copies the bytes when length is above 0. With length 0 the pointer itself is queued, so
    // what it points to must outlive the delivery.
    CommonObjectEventManager::Post(m_lID, target, message, reinterpret_cast<intptr_t>(data), length, flags);
}

void CommonObjectBase::PostRoutedEvent(LONG target, WORD flags, UINT message, LONG data) {
    CommonObjectEventManager::Post(m_lID, target, message, data, 0, flags);
}

LONG CommonObjectBase::GetDispatcher(const char* name) { return CommonObjectEventManager::staticGetDispatcher(name); }

LONG CommonObjectBase::Request(const char* name) {
    // 0 also comes back for a null or empty name, in which case nothing was requested.
    return CommonObjectEventManager::staticRequestDispatcher(name, m_lID) ? 1 : 0;
}

bool CommonObjectBase::Unrequest(const char* name) {
    return CommonObjectEventManager::staticUnrequestDispatcher(name, m_lID);
}

COHook* CommonObjectBase::AttachHook(COHook* hook) {
    if (hook == nullptr) return nullptr;
    // Overwrites the hook's own link, so a hook must not be in a chain already. Attaching A and
    // then B gives the order B, A.
    hook->m_pNext = m_pHook;
    m_pHook = hook;
    return hook;
}

void CommonObjectBase::VisitAdditionalData(
    const std::function<void(const std::string&, const unsigned char*, LONG)>& visit) {
    CStackLock lock(s_AdditionalDataLocker);
    if (!m_pAdditionalData) return;
    // The map has no fixed order, so pointers to its entries are sorted by key; this makes
    // DumpAdditionalData write equal data as equal text. The pointers hold because the lock keeps
    // the map unchanged.
    std::vector<const AdditionalDataMap::value_type*> entries;
    entries.reserve(m_pAdditionalData->size());
    for (const auto& entry : *m_pAdditionalData) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* entry : entries) visit(entry->first, entry->second.bytes.get(), entry->second.length);
}
