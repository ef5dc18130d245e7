/*
 * Plays the host's colour picker for a page under test, talking to it only through the engine's
 * message dispatchers. Incoming events pass from the receiver to Take, which records open and
 * close requests, answers colour questions and counts refreshes. In the other direction, Play and
 * the two Send methods put a picker's events to the page and hand back its replies. Both
 * directions share the open flag and the dispatcher named by the latest open request, which is
 * where Play sends by default.
 */
#include "tests/pagehost/HostColorPicker.h"

#include <cstring>

#include "Interfaces/AnimFilterDialog.h"
#include "Interfaces/AnimMessage.h"
#include "Platform/com/ComObject.h"
#include "VeviVevade/color/pageframework/ColorPicker.h"
#include "VodororDLL/runtime/components/COAnimPage.h"

namespace pagehost {

// Holds a plain reference to the picker, so the picker has to detach it from the dispatcher before
// it goes away.
class HostColorPicker::Receiver final : public platform::com::ComObject<IAnimMessageReceiver> {
public:
    explicit Receiver(HostColorPicker& picker) : m_picker(picker) {}

    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override {
        const auto* record = reinterpret_cast<const IAnimMessageStruct*>(event);
        bool took = false;
        if (record != nullptr) took = m_picker.Take(*record);
        // The flag alone says whether the event was taken; the result is S_OK either way, also for
        // a null event.
        if (handled != nullptr) *handled = took;
        return S_OK;
    }

private:
    HostColorPicker& m_picker;
};

HostColorPicker::HostColorPicker(ShownPage& page) {
    m_pComponent = new COAnimPage(nullptr, page.EnginePage(), false);
    m_pComponent->AddRef();
    // Without a dispatcher the picker stays usable but mute: nothing is sent or received, and ids
    // and replies come back as 0.
    if (FAILED(m_pComponent->QueryInterface(IID_IAnimMessageDispatcher, reinterpret_cast<void**>(&m_pDispatcher))))
        m_pDispatcher = nullptr;
    m_pReceiver = new Receiver(*this);
    m_pReceiver->AddRef();
    if (m_pDispatcher == nullptr) return;
    LONG id = 0;
    // These two stay requested for the picker's whole life. The one for colour questions is
    // requested only while the picker is open.
    m_pDispatcher->Request(kPickerHostDispatcher, &id);
    m_pDispatcher->Request(kFilterDialogDispatcher, &id);
    m_pDispatcher->SetReceiver(static_cast<IAnimMessageReceiver*>(m_pReceiver));
}

HostColorPicker::~HostColorPicker() {
    if (m_pDispatcher != nullptr) {
        bool done = false;
        // Close has already given this one back if the picker was closed, so it is returned only
        // when still held.
        if (m_bOpen) m_pDispatcher->Unrequest(kOpenPickerDispatcher, &done);
        m_pDispatcher->Unrequest(kPickerHostDispatcher, &done);
        m_pDispatcher->Unrequest(kFilterDialogDispatcher, &done);
        m_pDispatcher->SetReceiver(nullptr);
        m_pDispatcher->Release();
    }
    m_pReceiver->Release();
    m_pComponent->Release();
}

// Returns whether the event counts as handled. A refresh is counted but reported as not handled,
// since the picker merely observes it.
bool HostColorPicker::Take(const IAnimMessageStruct& event) {
    switch (event.message) {
        case ColorPickerEvent::kOpenPicker:
            requests.push_back({event.message, static_cast<LONG>(event.data)});
            Open(static_cast<LONG>(event.data));
            return true;
        case ColorPickerEvent::kClosePicker:
            requests.push_back({event.message, static_cast<LONG>(event.data)});
            Close();
            return true;
        case ColorPickerEvent::kAskColor:
            // Only reaches the picker through "FarbWahlDialog", while open.
            ++asks;
            // An ask without a buffer still counts and is still handled; there is just nowhere to
            // write the colour.
            if (event.GetData() != nullptr) std::memcpy(event.GetData(), &color, sizeof color);
            return true;
        case FilterDialogEvent::kRefresh:
            ++refreshes;
            return false;
        default:
            return false;
    }
}

void HostColorPicker::Open(LONG dispatcher) {
    // Set before the early return, so a second button pressed while the picker is open redirects
    // it. The dispatcher itself is requested once, matching the single Unrequest in Close.
    m_nOpenedFor = dispatcher;
    if (m_bOpen || m_pDispatcher == nullptr) return;
    m_bOpen = true;
    LONG id = 0;
    m_pDispatcher->Request(kOpenPickerDispatcher, &id);
}

// Leaves the remembered dispatcher alone, so a later Play without an argument still addresses the
// last one opened for.
void HostColorPicker::Close() {
    if (!m_bOpen || m_pDispatcher == nullptr) return;
    m_bOpen = false;
    bool done = false;
    m_pDispatcher->Unrequest(kOpenPickerDispatcher, &done);
}

LONG HostColorPicker::Id(const char* name) {
    LONG id = 0;
    if (m_pDispatcher != nullptr) m_pDispatcher->GetDispatcher(name, &id);
    return id;
}

// The colour travels in the pointer's own value with size 0, not as an address to read from:
// 0x00C8320A is sent as that very number.
LONG HostColorPicker::SendChanged(intptr_t data, LONG dispatcher) {
    LONG reply = 0;
    // The data word as the engine carries it: pointer-sized.
    if (m_pDispatcher != nullptr)
        m_pDispatcher->SendEventData(dispatcher, ColorPickerEvent::kColorChanged, reinterpret_cast<void*>(data), 0,
                                     &reply);
    return reply;
}

// The data must point to four writable bytes for the answer, or be null, which is sent with size
// 0.
LONG HostColorPicker::SendAsk(void* data, LONG dispatcher) {
    LONG reply = 0;
    if (m_pDispatcher != nullptr)
        m_pDispatcher->SendEventData(dispatcher, ColorPickerEvent::kAskColor, data, data != nullptr ? 4 : 0, &reply);
    return reply;
}

// Plays one whole pick: begin, ask, change, end. Asking comes before the change, so the answer is
// the colour the page held until then; the first dark pick on a fresh page answers 0, black.
HostColorPicker::Pick HostColorPicker::Play(uint32_t packed, LONG dispatcher) {
    if (dispatcher == 0) dispatcher = m_nOpenedFor;
    Pick pick;
    if (m_pDispatcher == nullptr) return pick;
    m_pDispatcher->SendEventValue(dispatcher, ColorPickerEvent::kPickBegins, 0, &pick.begun);
    pick.asked = SendAsk(&pick.answered, dispatcher);
    pick.changed = SendChanged(static_cast<intptr_t>(packed), dispatcher);
    m_pDispatcher->SendEventValue(dispatcher, ColorPickerEvent::kPickEnds, 0, &pick.ended);
    return pick;
}

}  // namespace pagehost
