/*
 * Releases queued object references in arrival order, a bounded slice per call or all at once.
 */
#include "Tools/Ordavest/process/ReleaseQueue.h"

#include "Tools/Ordavest/process/ServerModule.h"

namespace ordavest {

void ReleaseQueue::Add(std::vector<IUnknown*> faces) { m_faces.insert(m_faces.end(), faces.begin(), faces.end()); }

void ReleaseQueue::ReleaseFirst() {
    IUnknown* face = m_faces.front();
    m_faces.pop_front();
    face->Release();
}

void ReleaseQueue::ReleaseSlice(ServerClock& clock) {
    const DWORD start = clock.Now();
    for (std::size_t released = 0; released < kSliceObjects && !m_faces.empty(); ++released) {
        // The unsigned difference survives a wrap of the clock: from 0xFFFFFFFE to 3 is 5 ms,
        // which ends the slice.
        if (released > 0 && static_cast<LONG>(clock.Now() - start) >= static_cast<LONG>(kSliceMs)) break;
        ReleaseFirst();
    }
}

void ReleaseQueue::ReleaseAll() {
    while (!m_faces.empty()) ReleaseFirst();
}

}  // namespace ordavest
