// The component object's face of the event system (IAnimMessageDispatcher):
// the component sends, posts and subscribes as a widget of its page's event
// manager, and receives through its IAnimMessageReceiver.
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

// ---- PageCOMCommonObject --------------------------------------------------------

using PageCOMCommonObject = COAnimPage::CImpIAnimMessageDispatcher::PageCOMCommonObject;

// Passing null runs only the release half of SetReceiver, so the reference taken there is given
// back exactly once, and not at all when no receiver was set.
PageCOMCommonObject::~PageCOMCommonObject() { SetReceiver(nullptr); }

void PageCOMCommonObject::SetReceiver(IUnknown* receiver) {
    if (m_pReceiver != nullptr) {
        // The member is cleared before Release because Release can run component code. A call that
        // comes back in meanwhile finds no receiver instead of one that is going away.
        IAnimMessageReceiver* earlier = m_pReceiver;
        m_pReceiver = nullptr;
        earlier->Release();
    }
    if (receiver == nullptr) return;
    IAnimMessageReceiver* taken = nullptr;
    // A successful QueryInterface hands over a reference of its own, so no AddRef follows; the
    // Release above, on the next change or on destruction, balances it. On failure the pointer is
    // reset, so nothing the component may have left in it is kept.
    if (FAILED(receiver->QueryInterface(IID_IAnimMessageReceiver, reinterpret_cast<void**>(&taken)))) taken = nullptr;
    m_pReceiver = taken;
}

bool PageCOMCommonObject::HandleEvent(COEvent* event) {
    if (m_pReceiver == nullptr) return false;
    // Preset so that a receiver which leaves the flag alone counts as not having handled the
    // event. The HRESULT of ReceiveEvent is ignored; only the flag decides.
    bool handled = false;
    m_pReceiver->ReceiveEvent(event, &handled);
    return handled;
}

// ---- CImpIAnimMessageDispatcher -------------------------------------------------------

COAnimPage::CImpIAnimMessageDispatcher::CImpIAnimMessageDispatcher(COAnimPage* owner, IUnknown* target, Page* page)
    : Nested(owner, target, page),
      m_pCommonObject(new PageCOMCommonObject(page != nullptr ? page->GetEventManager() : nullptr)) {}

// Covers an object destroyed without the explicit delete; after an earlier DeleteCommonObject the
// pointer is null and this does nothing.
COAnimPage::CImpIAnimMessageDispatcher::~CImpIAnimMessageDispatcher() { DeleteCommonObject(); }

void COAnimPage::CImpIAnimMessageDispatcher::DeleteCommonObject() {
    // The member is emptied first because the delete releases the receiver, which can run
    // component code. A nested or repeated call then deletes null, which has no effect, rather
    // than the same widget twice.
    PageCOMCommonObject* object = m_pCommonObject;
    m_pCommonObject = nullptr;
    delete object;
}

namespace {

// Lets a component pass null for a result it does not want. The value is an argument, so the send
// or lookup that yields it has run even when it is then dropped.
void WriteLong(LONG* out, LONG value) {
    if (out != nullptr) *out = value;
}

}  // namespace

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::SendEventXY(LONG target, UINT message, short x,
                                                                             short y, LONG* result) {
    // This test stands for the widget too: the code below uses m_pCommonObject unchecked and so
    // relies on it existing as long as the page is set. When it fails, *result stays untouched.
    if (m_pPage == nullptr) return E_UNEXPECTED;
    WriteLong(result, m_pCommonObject->SendEvent(target, message, x, y));
    // S_OK means only that the event was passed on. If the send answers 0, the component still
    // gets S_OK, with 0 in *result.
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::SendEventValue(LONG target, UINT message, LONG value,
                                                                                LONG* result) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    WriteLong(result, m_pCommonObject->SendEvent(target, message, value));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::SendEventData(LONG target, UINT message, void* data,
                                                                               int length, LONG* result) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // Pointer and length go on as given, with no check here that they match.
    WriteLong(result, m_pCommonObject->SendEvent(target, message, data, length));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::SendRoutedEventValue(LONG target, USHORT flags,
                                                                                      UINT message, LONG value,
                                                                                      LONG* result) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    WriteLong(result, m_pCommonObject->SendRoutedEvent(target, flags, message, value));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::SendRoutedEventData(LONG target, USHORT flags,
                                                                                     UINT message, void* data,
                                                                                     int length, LONG* result) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // The flags are passed through uninterpreted, as in the other routed calls.
    WriteLong(result, m_pCommonObject->SendRoutedEvent(target, flags, message, data, length));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::PostEventXY(LONG target, UINT message, short x,
                                                                             short y) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pCommonObject->PostEvent(target, message, x, y);
    // A post has no result parameter, so S_OK tells the component nothing about whether or how the
    // event was handled.
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::PostEventValue(LONG target, UINT message,
                                                                                LONG value) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pCommonObject->PostEvent(target, message, value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::PostEventData(LONG target, UINT message, void* data,
                                                                               int length) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pCommonObject->PostEvent(target, message, data, length);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::PostRoutedEventValue(LONG target, USHORT flags,
                                                                                      UINT message, LONG value) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pCommonObject->PostRoutedEvent(target, flags, message, value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::PostRoutedEventData(LONG target, USHORT flags,
                                                                                     UINT message, void* data,
                                                                                     int length) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    m_pCommonObject->PostRoutedEvent(target, flags, message, data, length);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::GetDispatcher(const char* name, LONG* id) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // The id is whatever the widget's lookup answers; S_OK does not say that the name was found.
    WriteLong(id, m_pCommonObject->GetDispatcher(name));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::Request(const char* name, LONG* id) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // Request comes first, so the id looked up next reflects the state after it. Its own outcome
    // is not reported; the component has just the id to go by.
    m_pCommonObject->Request(name);
    WriteLong(id, m_pCommonObject->GetDispatcher(name));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::Unrequest(const char* name, bool* done) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    const bool result = m_pCommonObject->Unrequest(name);
    // A refused Unrequest still returns S_OK; only *done carries the false.
    if (done != nullptr) *done = result;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimMessageDispatcher::SetReceiver(IUnknown* receiver) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    // S_OK comes back even if the new object lacks the interface. With A held and such a B passed
    // in, A is released, nothing replaces it, and later events are answered as not handled.
    m_pCommonObject->SetReceiver(receiver);
    return S_OK;
}
