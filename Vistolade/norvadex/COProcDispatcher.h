#pragma once
// The gallery library's process dispatcher: a named engine dispatcher whose
// events also travel to the process that serves the same name (the
// setup-status process), over the platform's event channel.
//
// An event sent to it from this process goes to the peer (blocks with their
// bytes, plain events with their data word) and then to its local receivers
// as any dispatcher's would.  Events that arrive from the peer are posted
// to it and reach its local receivers when the thread that runs the event
// loop calls CommonObjectEventManager::staticDispatchEvents; an arriving
// block is handed on with a zero byte behind its bytes (counted in its
// length), so a text is always terminated.
//
// It connects when made and again at a send while unconnected; without a
// peer an outgoing event reaches the local receivers only (traced).
//
// Ownership and threads: made, used and destroyed on the event thread; the
// channel's reader thread only posts.  The destructor ends the connection
// and its thread before the dispatcher goes.
#include <memory>
#include <mutex>

#include "Platform/ipc/EventChannel.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

class COProcDispatcher : public CODispatcher {
public:
    explicit COProcDispatcher(const char* name);
    ~COProcDispatcher() override;

    // Whether a peer is connected now (a connection that ended has posted
    // everything it carried before this answers false).
    bool IsPeerConnected();

    // The process dispatcher registered under the name, or null (no
    // dispatcher of that name, or one of another class).
    static COProcDispatcher* Find(const char* name);

protected:
    bool HandleEvent(COEvent* event) override;

private:
    // Connects when not connected; true when a peer is there.
    bool EnsureConnected();

    std::mutex m_lock;  // guards m_channel
    std::unique_ptr<platform::EventChannel> m_channel;
};
