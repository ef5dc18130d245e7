#include "VodororDLL/runtime/project/EObject.h"

IMPLEMENT_DYNAMIC(EObject, DObject)

void* EObject::operator new(std::size_t size) {
    auto* pool = new MemoryPool(kPoolBlockSize);
    DObject::UseMemoryPool(pool);
    DObject::SetBlockAlloc(1);
    try {
        return DObject::operator new(size);
    } catch (...) {
        DObject::SetBlockAlloc(0);
        DObject::UseMemoryPool(nullptr);
        delete pool;
        throw;
    }
}

void EObject::operator delete(void* p) {
    // Without an object there is no pool of its own to destroy: whatever pool
    // is selected belongs to someone else.
    if (p == nullptr) return;
    DObject::operator delete(p);
    DObject::SetBlockAlloc(0);
    if (MemoryPool* pool = DObject::GetMemoryPool()) {
        DObject::UseMemoryPool(nullptr);
        delete pool;
    }
}
