// A run-time path at an offset from another active object.
#include "VodororDLL/runtime/paths/RelativePath.h"

#include <cstdint>

// Answers a position by asking the followed object's path about the same time and adding the
// stored offset. The constructor registers a kill callback that nulls m_pOther when that object
// dies, and the destructor withdraws it with the same function and pointer.
RelativePath::RelativePath(int x, int y, ActiveObject* other) : ImmediatePath(x, y), m_pOther(other) {
    if (m_pOther) m_pOther->SetKillCallback(&staticKillCallback, this);
}

RelativePath::~RelativePath() {
    if (m_pOther) m_pOther->ClearKillCallback(&staticKillCallback, this);
}

void RelativePath::staticKillCallback(void* self, ActiveObject* dying, bool, ActiveObject::PageIterator) {
    auto* path = static_cast<RelativePath*>(self);
    if (path->m_pOther == dying) path->m_pOther = nullptr;
}

CPoint32 RelativePath::PositionAt(DWORD time) {
    if (!m_pOther || m_bAsking) return CPoint32(m_nX, m_nY);
    Path* followed = m_pOther->GetPath();
    if (!followed) return CPoint32(m_nX, m_nY);
    // Resets the flag on leaving, also by an exception; left set, it would reduce later answers to
    // the offset alone.
    struct Asking {
        bool& flag;
        explicit Asking(bool& f) : flag(f) { flag = true; }
        ~Asking() { flag = false; }
    } asking(m_bAsking);
    const CPoint32 base = followed->PositionAt(time);
    // In 64 bits, wrapping to 32 as the coordinates do.
    return CPoint32(static_cast<int32_t>(static_cast<int64_t>(base.x) + m_nX),
                    static_cast<int32_t>(static_cast<int64_t>(base.y) + m_nY));
}
