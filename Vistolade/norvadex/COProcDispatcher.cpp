/*
 * Carries events between one named dispatcher and the peer process of the same name, in both
 * directions. The channel's reader thread posts each arrival with the dispatcher as its own
 * sender, and HandleEvent writes only events from other senders to the channel, so an arrival is
 * not echoed back. Both kinds end in the base class's handler.
 */
#include "Vistolade/norvadex/COProcDispatcher.h"

#include <cstring>
#include <vector>

#include "Sources/TraceLog.h"

COProcDispatcher::COProcDispatcher(const char* name) : CODispatcher(name) { EnsureConnected(); }

COProcDispatcher::~COProcDispatcher() {
    // The channel leaves the member under the lock but is destroyed after the lock is released, so
    // joining the reader does not happen while m_lock is held.
    std::unique_ptr<platform::EventChannel> channel;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        channel = std::move(m_channel);
    }
    channel.reset();  // joins the reader before the dispatcher's id goes
}

COProcDispatcher* COProcDispatcher::Find(const char* name) {
    const LONG id = CommonObjectEventManager::staticGetDispatcher(name);
    return dynamic_cast<COProcDispatcher*>(CommonObjectEventManager::FindObjectByID(id));
}

bool COProcDispatcher::IsPeerConnected() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_channel != nullptr && m_channel->IsConnected();
}

bool COProcDispatcher::EnsureConnected() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_channel != nullptr && m_channel->IsConnected()) return true;
    m_channel.reset();
    // The callback captures the id by value, so the reader thread holds no pointer to this object.
    const LONG self = GetID();
    m_channel = platform::EventChannel::Connect(GetName(), [self](platform::ChannelEvent&& arrival) {
        // Posted from the reader thread to this dispatcher, with this
        // dispatcher as sender: HandleEvent tells arrivals by that.
        if (arrival.data.empty()) {
            // A plain word travels in the pointer itself: dataWord 2 becomes pointer value 2 with
            // length 0.
            CommonObjectEventManager::staticPostEvent(self, self, arrival.message,
                                                      reinterpret_cast<void*>(static_cast<intptr_t>(arrival.dataWord)),
                                                      0, 0);
        } else {
            // A block of 5 bytes is posted with length 6.
            arrival.data.push_back(0);
            CommonObjectEventManager::staticPostEvent(self, self, arrival.message, arrival.data.data(),
                                                      static_cast<int>(arrival.data.size()), 0);
        }
    });
    return m_channel != nullptr;
}

bool COProcDispatcher::HandleEvent(COEvent* event) {
    if (event->sender != GetID()) {
        bool sent = false;
        if (EnsureConnected()) {
            std::lock_guard<std::mutex> lock(m_lock);
            if (event->length > 0 && event->data != 0) {
                sent = m_channel->Send(event->message, event->GetData(), static_cast<uint32_t>(event->length), 0);
            } else {
                sent = m_channel->Send(event->message, nullptr, 0, static_cast<int32_t>(event->data));
            }
        }
        if (!sent) {
            TraceLog(1).Format(1, "COProcDispatcher \"%s\": no peer for event %u", GetName(), event->message);
        }
    }
    return CODispatcher::HandleEvent(event);
}
