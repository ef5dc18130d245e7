/*
 * Turns questions to the setup-status process into blocking calls. A question goes out as a
 * zero-filled block of fixed size; the reply arrives as an event, which HandleEvent stores in a
 * member, while WaitForAnswer dispatches events until that member changes or the peer is gone. For
 * this to work, the member must be reset before the question is sent. Event managers and the
 * dispatcher live in one process-wide object and so outlast the clients that made them.
 */
#include "Vistolade/SetupStatusClient.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/time/Time.h"
#include "Sources/SystemHelpers.h"
#include "Sources/TraceLog.h"
#include "Vistolade/norvadex/COProcDispatcher.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

// The event managers the clients made and the process dispatcher, kept
// until the process ends (the dispatcher goes first: its reader thread posts
// to the managers' queues).
struct ProcessObjects {
    std::vector<std::unique_ptr<CommonObjectEventManager>> managers;
    std::unique_ptr<COProcDispatcher> dispatcher;
    ~ProcessObjects() {
        dispatcher.reset();
        while (!managers.empty()) managers.pop_back();
    }
};

ProcessObjects& Objects() {
    static ProcessObjects objects;
    return objects;
}

// Copies at most field-1 characters of the text into the field; the rest of
// the field stays zero.  A null text leaves the field empty.
void PutField(unsigned char* block, int offset, int field, const char* text) {
    if (text == nullptr) return;
    // The last byte is left for the terminating zero: a field of 8 takes 7 characters of a longer
    // text. The block must be zeroed beforehand, as nothing is written behind the copied text.
    const std::size_t length = strnlen(text, static_cast<std::size_t>(field - 1));
    std::memcpy(block + offset, text, length);
}

}  // namespace

void SendSetupStatusEvent(UINT message, void* data, int length) {
    const LONG dispatcher = CommonObjectEventManager::staticGetDispatcher(kSetupStatusDispatcher);
    CommonObjectEventManager::staticSendEvent(0, dispatcher, message, data, length, 0);
}

SetupStatusClient::SetupStatusClient() {
    ProcessObjects& objects = Objects();
    objects.managers.push_back(std::make_unique<CommonObjectEventManager>(nullptr));
    // The pointer stays valid when the vector grows, because only the owning pointers move, not
    // the managers.
    m_pEventManager = objects.managers.back().get();
    // A dispatcher is made only when none is registered under this id; a later client shares the
    // one it finds.
    if (CommonObjectEventManager::staticGetDispatcher(kSetupStatusDispatcher) == 0) {
        objects.dispatcher = std::make_unique<COProcDispatcher>(kSetupStatusDispatcher);
    }
    Request(kSetupStatusDispatcher);
}

SetupStatusClient::~SetupStatusClient() { Unrequest(kSetupStatusDispatcher); }

bool SetupStatusClient::HandleEvent(COEvent* event) {
    switch (event->message) {
    // The value -1 is reserved, because WaitForAnswer takes it to mean that no answer has come
    // yet.
    case EVT_SETUP_ANSWER:
        m_nAnswer = static_cast<int32_t>(event->data);
        return true;
    case EVT_SETUP_TEXT: {
        const char* text = static_cast<const char*>(event->GetData());
        if (text == nullptr) {
            m_strTextAnswer = "";
        } else if (event->length > 0) {
            // The given length bounds the read, so this text needs no terminating zero. The branch
            // without a length does rely on one.
            m_strTextAnswer = WyString(text, static_cast<int>(strnlen(text, static_cast<std::size_t>(event->length))));
        } else {
            m_strTextAnswer = text;
        }
        return true;
    }
    default:
        return CommonObjectBase::HandleEvent(event);
    }
}

void SetupStatusClient::WaitForAnswer(bool text) {
    // An empty text does not count as an answer, so after one RequestText keeps waiting until a
    // longer text comes or the peer is gone.
    auto answered = [&] { return text ? m_strTextAnswer.GetLength() > 0 : m_nAnswer != -1; };
    m_bPeerAbsent = false;
    for (;;) {
        if (answered()) return;
        // Everything a connection carried is posted before it reads as
        // closed: deliver that first, then give up on a gone peer.
        COProcDispatcher* dispatcher = COProcDispatcher::Find(kSetupStatusDispatcher);
        const bool peer = dispatcher != nullptr && dispatcher->IsPeerConnected();
        if (!peer) {
            CommonObjectEventManager::staticDispatchEvents(0);
            if (answered()) return;
            TraceLog(1).Format(1, "SetupStatusClient: no setup-status process; %s", text ? "no text" : "declined");
            m_bPeerAbsent = true;
            // The same value as the second button, so a caller sees a missing peer as a no. A text
            // request keeps its empty string instead.
            if (!text) m_nAnswer = 1;
            return;
        }
        // There is no time limit while the peer stays connected; an answer is noticed after a
        // pause of about 300 milliseconds at most.
        utilSleep(300);
        CommonObjectEventManager::staticDispatchEvents(0);
    }
}

// The three button fields lie one after another behind the text field. A null button leaves its
// field all zero.
int SetupStatusClient::Ask(const char* text, const char* button1, const char* button2, const char* button3) {
    unsigned char block[kSetupBlockSize] = {};
    PutField(block, 0, kSetupTextField, text);
    PutField(block, kSetupTextField, kSetupButtonField, button1);
    PutField(block, kSetupTextField + kSetupButtonField, kSetupButtonField, button2);
    PutField(block, kSetupTextField + 2 * kSetupButtonField, kSetupButtonField, button3);
    // Must come before the send, or the answer to an earlier question would end the wait at once.
    m_nAnswer = -1;
    SendSetupStatusEvent(EVT_SETUP_ASK, block, kSetupBlockSize);
    WaitForAnswer(false);
    return m_nAnswer;
}

// Waits for no reply and leaves the stored answer and the peer flag as they are.
void SetupStatusClient::Attention() {
    SendSetupStatusEvent(EVT_SETUP_ATTENTION, nullptr, 0);
    ::Sleep(500);
}

// Works like Ask, but the short text has its own offset in the block and no buttons are filled in.
// Without a peer the result is 1 here too.
int SetupStatusClient::ShowMessage(const char* text, const char* shortText) {
    unsigned char block[kSetupBlockSize] = {};
    PutField(block, 0, kSetupTextField, text);
    PutField(block, kSetupShortTextOffset, kSetupShortTextField, shortText);
    m_nAnswer = -1;
    SendSetupStatusEvent(EVT_SETUP_MESSAGE, block, kSetupBlockSize);
    WaitForAnswer(false);
    return m_nAnswer;
}

WyString SetupStatusClient::RequestText(const char* textId) {
    unsigned char block[kSetupBlockSize] = {};
    PutField(block, 0, kSetupTextField, textId);
    m_strTextAnswer = "";
    SendSetupStatusEvent(EVT_SETUP_GET_TEXT, block, kSetupBlockSize);
    WaitForAnswer(true);
    // Empty when the peer went away without sending a text.
    return m_strTextAnswer;
}
