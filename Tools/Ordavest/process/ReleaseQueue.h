#pragma once
// The objects of connections that ended, waiting to be released.  A client
// may hold up to 65,536 objects, and each release runs the object's clean-up
// (trace lines, closing a database): released at once they would keep every
// other client waiting.  The server loop therefore releases them a slice at
// a time between its rounds of requests, and all that remain when it ends.
#include <cstddef>
#include <deque>
#include <vector>

#include "Platform/com/Unknown.h"
#include "Platform/win32/WinTypes.h"

namespace ordavest {

class ServerClock;

class ReleaseQueue {
public:
    // A slice ends after this many objects or once this many milliseconds
    // have passed, whichever comes first.
    static constexpr std::size_t kSliceObjects = 256;
    static constexpr DWORD kSliceMs = 5;

    ReleaseQueue() = default;
    ~ReleaseQueue() { ReleaseAll(); }
    ReleaseQueue(const ReleaseQueue&) = delete;
    ReleaseQueue& operator=(const ReleaseQueue&) = delete;

    // Takes over one server reference per object; they are released in the
    // order given, after those queued before.
    void Add(std::vector<IUnknown*> faces);

    bool Empty() const { return m_faces.empty(); }
    std::size_t size() const { return m_faces.size(); }

    // Releases one slice (at least one object when any waits).
    void ReleaseSlice(ServerClock& clock);

    // Releases every object that waits.
    void ReleaseAll();

private:
    // Releases the first object; it leaves the queue before its clean-up
    // runs, which may queue further objects.
    void ReleaseFirst();

    std::deque<IUnknown*> m_faces;
};

}  // namespace ordavest
