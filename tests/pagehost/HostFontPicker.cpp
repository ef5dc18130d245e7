/*
 * Plays the host's side of a font choice on a shown page. The constructor puts a receiver behind
 * kPickerHostDispatcher on a component object of its own, and what arrives there ends in Take,
 * which keeps the id an open request carries. Ask and Report send to the id kept last, so an open
 * request has to come in before they can reach the dispatcher that asked.
 */
#include "tests/pagehost/HostFontPicker.h"

#include <memory>

#include "Interfaces/TextRenderRequest.h"
#include "Platform/com/ComObject.h"
#include "VeviVevade/color/pageframework/ColorPicker.h"
#include "VodororDLL/runtime/components/COAnimPage.h"

namespace pagehost {

class HostFontPicker::Receiver final : public platform::com::ComObject<IAnimMessageReceiver> {
public:
    explicit Receiver(HostFontPicker& picker) : m_picker(picker) {}

    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override {
        const auto* record = reinterpret_cast<const IAnimMessageStruct*>(event);
        const bool took = record != nullptr && m_picker.Take(*record);
        if (handled != nullptr) *handled = took;
        return S_OK;
    }

private:
    HostFontPicker& m_picker;
};

HostFontPicker::HostFontPicker(ShownPage& page) {
    m_pComponent = new COAnimPage(nullptr, page.EnginePage(), false);
    m_pComponent->AddRef();
    if (FAILED(m_pComponent->QueryInterface(IID_IAnimMessageDispatcher, reinterpret_cast<void**>(&m_pDispatcher))))
        m_pDispatcher = nullptr;
    m_pReceiver = new Receiver(*this);
    m_pReceiver->AddRef();
    if (m_pDispatcher == nullptr) return;
    LONG id = 0;
    m_pDispatcher->Request(kPickerHostDispatcher, &id);
    m_pDispatcher->SetReceiver(static_cast<IAnimMessageReceiver*>(m_pReceiver));
}

HostFontPicker::~HostFontPicker() {
    // The name is given back and the receiver detached before the receiver's reference goes, so
    // the dispatcher is not left pointing at an object whose picker is being destroyed.
    if (m_pDispatcher != nullptr) {
        bool done = false;
        m_pDispatcher->Unrequest(kPickerHostDispatcher, &done);
        m_pDispatcher->SetReceiver(nullptr);
        m_pDispatcher->Release();
    }
    m_pReceiver->Release();
    m_pComponent->Release();
}

bool HostFontPicker::Take(const IAnimMessageStruct& event) {
    if (event.message != kOpenFontPicker) return false;
    opened.push_back(static_cast<LONG>(event.data));
    return true;
}

std::optional<FontProperty> HostFontPicker::Ask(LONG* asked) {
    // The slot lives on the stack and is read as soon as the send returns, so an answer counts
    // when it is written during the send.
    FontSlot slot;
    LONG reply = 0;
    if (m_pDispatcher != nullptr) m_pDispatcher->SendEventData(Target(), kAskFont, &slot, sizeof slot, &reply);
    if (asked != nullptr) *asked = reply;
    if (slot.font == nullptr) return std::nullopt;
    // The copy is the picker's: kept by value, then deleted.
    std::unique_ptr<FontProperty> copy(slot.font);
    return *copy;
}

LONG HostFontPicker::Report(const FontProperty& font) {
    // The page is handed a local copy, so what it does to the record leaves the caller's font
    // alone; the pointer holds until the send returns.
    FontProperty chosen(font);
    LONG reply = 0;
    if (m_pDispatcher != nullptr) m_pDispatcher->SendEventData(Target(), kFontChosen, &chosen, sizeof chosen, &reply);
    return reply;
}

LONG HostFontPicker::Id(const char* name) {
    LONG id = 0;
    if (m_pDispatcher != nullptr) m_pDispatcher->GetDispatcher(name, &id);
    return id;
}

}  // namespace pagehost
