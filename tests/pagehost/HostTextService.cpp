/*
 * Stands in for two host objects at once, with one component object and one receiver for each
 * dispatcher name. Both receivers pass their events to the same Take, which tells them apart by
 * message number alone and writes the answers or the record into the public fields. Tests set
 * startingText, answerDescriptor and descriptor before the page asks, and read the counters and
 * finals afterwards.
 */
#include "tests/pagehost/HostTextService.h"

#include <algorithm>
#include <cstring>

#include "Interfaces/AnimFilterDialog.h"
#include "Interfaces/TextRenderRequest.h"
#include "Platform/com/ComObject.h"
#include "VodororDLL/runtime/components/COAnimPage.h"

namespace pagehost {

class HostTextService::Receiver final : public platform::com::ComObject<IAnimMessageReceiver> {
public:
    explicit Receiver(HostTextService& service) : m_service(service) {}

    HRESULT STDMETHODCALLTYPE ReceiveEvent(COEvent* event, bool* handled) override {
        const auto* record = reinterpret_cast<const IAnimMessageStruct*>(event);
        const bool took = record != nullptr && m_service.Take(*record);
        if (handled != nullptr) *handled = took;
        return S_OK;
    }

private:
    HostTextService& m_service;
};

HostTextService::HostTextService(ShownPage& page) {
    Listen(m_service, page, kTextFilterDispatcher);
    Listen(m_gallery, page, kGalleryPageDispatcher);
}

HostTextService::~HostTextService() {
    Leave(m_gallery);
    Leave(m_service);
}

// The receiver is made even when the component offers no dispatcher, so Leave can release receiver
// and component without a check. The name is kept as a pointer and used again in Leave, so it has
// to outlive the listener.
void HostTextService::Listen(Listener& listener, ShownPage& page, const char* name) {
    listener.name = name;
    listener.component = new COAnimPage(nullptr, page.EnginePage(), false);
    listener.component->AddRef();
    if (FAILED(listener.component->QueryInterface(IID_IAnimMessageDispatcher,
                                                  reinterpret_cast<void**>(&listener.dispatcher))))
        listener.dispatcher = nullptr;
    listener.receiver = new Receiver(*this);
    listener.receiver->AddRef();
    if (listener.dispatcher == nullptr) return;
    LONG id = 0;
    listener.dispatcher->Request(name, &id);
    listener.dispatcher->SetReceiver(static_cast<IAnimMessageReceiver*>(listener.receiver));
}

void HostTextService::Leave(Listener& listener) {
    if (listener.dispatcher != nullptr) {
        bool done = false;
        listener.dispatcher->Unrequest(listener.name, &done);
        listener.dispatcher->SetReceiver(nullptr);
        listener.dispatcher->Release();
    }
    listener.receiver->Release();
    listener.component->Release();
}

// The result becomes the handled flag of the event: true ends the request here, false leaves it to
// other receivers.
bool HostTextService::Take(const IAnimMessageStruct& event) {
    char* data = static_cast<char*>(event.GetData());
    switch (event.message) {
        case kTextDefaultMessage: {
            ++startingAsks;
            if (data == nullptr || event.length < 1) return true;
            // One byte is set aside for the terminator. With an event length of 10 the room is 9,
            // so a 12-byte text is cut to 9 bytes and the zero goes to data[9].
            const size_t room = static_cast<size_t>(std::min<LONG>(event.length, kTextServiceBufferSize)) - 1;
            const size_t length = std::min(startingText.size(), room);
            std::memcpy(data, startingText.data(), length);
            data[length] = '\0';
            return true;
        }
        case kTextDescriptorMessage: {
            ++descriptorAsks;
            if (!answerDescriptor || data == nullptr) return false;
            auto* request = reinterpret_cast<TextDescriptorRequest*>(data);
            request->chosen = 1;
            // The page gets a pointer into descriptor, not a copy, so the string must stay
            // unchanged while the page still reads it.
            request->text = descriptor.c_str();
            return true;
        }
        case kTextFinalMessage: {
            FinalText final;
            final.length = event.length;
            // The bytes are taken by length and not up to the first zero, so tests can also check
            // what lies behind the terminator.
            if (data != nullptr && event.length > 0) final.bytes.assign(data, static_cast<size_t>(event.length));
            finals.push_back(final);
            return true;
        }
        case FilterDialogEvent::kGenerateBubbleHelp:
            bubbleLength = event.length;
            bubbleText = data != nullptr && event.length > 0 ? std::string(data, static_cast<size_t>(event.length))
                                                             : std::string();
            return false;  // the host's own receiver keeps it too
        case FilterDialogEvent::kShowBubbleHelp: bubbleShown = true; return false;
        case FilterDialogEvent::kHideBubbleHelp:
            bubbleShown = false;
            ++bubbleHides;
            return false;
        default: return false;
    }
}

}  // namespace pagehost
