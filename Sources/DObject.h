#pragma once
// The base of every archived engine object, the project memory pool its
// objects are carved from while a project loads, the per-class schema
// version words of the archives, and the project lock exception.
//
// Schema versions: every archived class keeps one static 16-bit version word
// and registers it with a SerialInit.  ResetVersion sets every word to -1
// before an archive is read or written; the first object of a class then
// writes (or reads) the word, and later objects of the class carry none,
// unless the archive was written at an old version (at or below the class's
// per-object limit), where every object carries its own word.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/Object.h"

class Project;

// A bump allocator of fixed-size blocks from malloc.  Objects are carved
// back to back and never given back one by one: the last counted release
// frees every block at once.  Not locked: DObject serialises its use.
class MemoryPool {
public:
    // Objects start at this offset of a block, behind the link to the next
    // block, and each object's size is rounded up to this alignment.
    static constexpr std::size_t kAlignment = alignof(std::max_align_t);
    static constexpr std::size_t kFirstOffset = (sizeof(void*) + kAlignment - 1) / kAlignment * kAlignment;

    explicit MemoryPool(unsigned blockSize);
    // Does nothing: the blocks go with the last counted release.
    ~MemoryPool() = default;
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // With block allocation off, the ordinary heap.  Otherwise the next
    // `size` bytes of the block being filled (a new block when they do not
    // fit), counted as a use when `count` is non-zero.  Throws
    // CMemoryException for a size above GetMaxAllocation or when no block
    // can be had.
    void* Alloc(std::size_t size, int count);
    // A pointer of the pool counts one use down, and the last use frees every
    // block; any other pointer goes back to the heap.  Which pointers are the
    // pool's: with automatic delete on, those inside one of its blocks;
    // otherwise every pointer while block allocation is on.  Null is ignored.
    void Free(void* p);

    void SetBlockAlloc(int on) { m_bBlockAlloc = on; }
    int GetBlockAlloc() const { return m_bBlockAlloc; }
    void SetAutomaticDelete(int on) { m_bAutomaticDelete = on; }
    int GetAutomaticDelete() const { return m_bAutomaticDelete; }

    // The largest size Alloc takes: a fresh block less its first offset.
    std::size_t GetMaxAllocation() const;
    int GetUseCount() const { return m_nUseCount; }
    int GetBlockCount() const;
    // Whether p lies inside one of the pool's blocks.
    bool Owns(const void* p) const;

    // Selects the project's own pool for DObject allocations
    // (DObject::UseMemoryPool), or clears the selection for a null project.
    static void UseMemoryPoolOfProject(Project* project);

private:
    struct Block {
        Block* pNext;
    };

    void FreeAllBlocks();

    int m_nUseCount = 0;
    Block* m_pFirstBlock = nullptr;
    Block* m_pLastBlock = nullptr;
    // The blocks' start addresses in ascending order, so that Owns finds a
    // pointer's block in logarithmic time: a project freed with automatic
    // delete on asks once for every object.
    std::vector<std::uintptr_t> m_blockStarts;
    std::size_t m_nBlockSize;
    std::size_t m_nFill;  // bytes used in the last block; the block size while there is none
    int m_bBlockAlloc = 0;
    int m_bAutomaticDelete = 0;
};

// Base of the archived engine objects.  Allocation and release go through
// the selected memory pool, under one process-wide recursive lock that the
// thread which selected a pool holds until it clears the selection.
class DObject : public CObject {
    DECLARE_DYNAMIC(DObject)
public:
    DObject() = default;
    ~DObject() override = default;

    // A counted allocation of the selected pool; the heap when no pool is
    // selected or its block allocation is off.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    // The same, but uncounted: for data that lives as long as the pool.
    static void* OperatorNew(std::size_t size);

    // Selecting a pool enters the allocation lock and keeps it until the
    // selection is cleared with null; selections come in pairs.  Selecting
    // the pool that is already selected is a programming error: it is traced
    // and changes nothing.
    static void UseMemoryPool(MemoryPool* pool);
    static MemoryPool* GetMemoryPool();

    // Forwarded to the selected pool; without one they do nothing and
    // GetBlockAlloc answers 0.
    static void SetBlockAlloc(int on);
    static int GetBlockAlloc();
    static void SetAutomaticDelete(int on);

    // The compact-archive flag: while set, the Serialize methods that honour
    // it leave out their authoring-only data, storing and loading alike.
    static void SetMemSaved(int on) { sm_bMemSaved = on; }
    static int MemSaved() { return sm_bMemSaved; }

    // Deletes the object through its virtual destructor.  For a pointer that
    // may be null, use the static form.
    void Kill() { delete this; }
    static void Kill(DObject* object) { delete object; }

    // Puts `value` into the owning field and lets go of what the field held
    // before; nothing happens when the two are the same object.  The old
    // object is killed, unless its class says how its holders let go of it
    // (a static KillHeld, as script strings have: a project's localised
    // strings stay with the project).
    template <class T>
    static void Replace(T*& field, std::type_identity_t<T>* value) {
        if (field == value) return;
        T* const old = std::exchange(field, value);
        if constexpr (requires(T* held) { T::KillHeld(held); }) {
            T::KillHeld(old);
        } else {
            Kill(old);
        }
    }

protected:
    DObject(const DObject&) = default;
    DObject& operator=(const DObject&) = default;

private:
    static MemoryPool* sm_pMemoryPool;
    static int sm_bMemSaved;
};

// The registration of one archived class's static version word.
class SerialInit {
public:
    explicit SerialInit(short* version);
    SerialInit(const SerialInit&) = delete;
    SerialInit& operator=(const SerialInit&) = delete;

    // Sets every registered version word to -1; called before each archive
    // is read or written.
    static void ResetVersion();

    // The version steps of a Serialize.  Storing: when the word is -1, it
    // becomes `current` and is written.  Loading: while the word is at or
    // below `perObjectLimit`, a new word is read into it; a version outside
    // low..high throws CNotSupportedException.  LoadVersion answers the
    // version to read the fields by.
    static void StoreVersion(CArchive& ar, short& word, short current);
    static short LoadVersion(CArchive& ar, short& word, short perObjectLimit, short low, short high);
    // LoadVersion in its two steps, for classes that tell an obsolete
    // version apart before refusing it.
    static short ReadVersion(CArchive& ar, short& word, short perObjectLimit);
    static void CheckVersion(short version, short low, short high);

private:
    short* m_pVersion;
    SerialInit* m_pNext;
    static SerialInit* sm_pFirst;  // the last registration; the list runs backwards
};

// Raised when the project lock cannot be taken.  Only its type matters to
// callers; the code is carried along.
class CLockException : public CException {
    DECLARE_DYNAMIC(CLockException)
public:
    explicit CLockException(UINT code = 0) : m_nCode(code) {}
    UINT GetCode() const { return m_nCode; }

private:
    UINT m_nCode;
};

// Defines the static version word sm_version<class> of an archived class
// and registers it (-1 until an archive writes or reads it).
#define IMPLEMENT_SERIAL_VERSION(class_name)             \
    short class_name::sm_version##class_name = -1;       \
    [[maybe_unused]] static SerialInit initSerial##class_name(&class_name::sm_version##class_name)

[[noreturn]] void VuzThrowLockException();
