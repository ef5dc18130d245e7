#pragma once
// The allocation base of objects that own a memory pool of their own (the
// project).  Each such object is allocated at the start of a fresh pool of
// 65,000-byte blocks, which stays selected (with the DObject allocation lock
// held) until the loader selects none again, so that everything read into
// the object comes from its pool.  Deleting the object destroys its pool.
#include <cstddef>

#include "Sources/DObject.h"

class EObject : public DObject {
    DECLARE_DYNAMIC(EObject)
public:
    static constexpr unsigned kPoolBlockSize = 65000;

    EObject() = default;
    ~EObject() override = default;

    // Creates a pool, selects it, switches block allocation on and carves
    // the object from it.
    static void* operator new(std::size_t size);
    // Frees the object and switches block allocation off; the pool then
    // selected (the destructor selects its own) is destroyed, and no pool is
    // selected afterwards.
    static void operator delete(void* p);

protected:
    EObject(const EObject&) = default;
    EObject& operator=(const EObject&) = default;
};
