#include "Sources/DObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "Platform/kernel/Sync.h"
#include "Platform/qvimage/DebugMonitor.h"

namespace {

std::size_t AlignUp(std::size_t size) {
    return (size + MemoryPool::kAlignment - 1) / MemoryPool::kAlignment * MemoryPool::kAlignment;
}

}  // namespace

MemoryPool::MemoryPool(unsigned blockSize) : m_nBlockSize(blockSize), m_nFill(blockSize) {}

std::size_t MemoryPool::GetMaxAllocation() const {
    return m_nBlockSize > kFirstOffset ? m_nBlockSize - kFirstOffset : 0;
}

void* MemoryPool::Alloc(std::size_t size, int count) {
    if (!m_bBlockAlloc) return ::operator new(size);
    if (size > GetMaxAllocation()) AfxThrowMemoryException();
    if (size > m_nBlockSize - m_nFill) {
        auto* block = static_cast<Block*>(std::malloc(m_nBlockSize));
        if (block == nullptr) AfxThrowMemoryException();
        block->pNext = nullptr;
        if (m_pLastBlock != nullptr) {
            m_pLastBlock->pNext = block;
        } else {
            m_pFirstBlock = block;
        }
        m_pLastBlock = block;
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        m_blockStarts.insert(std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), start), start);
        m_nFill = kFirstOffset;
    }
    // Counted only once the allocation stands, so that a failed one cannot
    // keep the pool's blocks alive.
    if (count) ++m_nUseCount;
    void* p = reinterpret_cast<char*>(m_pLastBlock) + m_nFill;
    // Every object starts aligned; a zero-byte object still gets an address of its own.
    m_nFill = std::min(m_nFill + AlignUp(std::max<std::size_t>(size, 1)), m_nBlockSize);
    return p;
}

void MemoryPool::Free(void* p) {
    if (p == nullptr) return;
    const bool ours = m_bAutomaticDelete ? Owns(p) : m_bBlockAlloc != 0;
    if (!ours) {
        ::operator delete(p);
        return;
    }
    if (--m_nUseCount == 0) FreeAllBlocks();
}

void MemoryPool::FreeAllBlocks() {
    for (Block* block = m_pFirstBlock; block != nullptr;) {
        Block* next = block->pNext;
        std::free(block);
        block = next;
    }
    m_pFirstBlock = m_pLastBlock = nullptr;
    m_blockStarts.clear();
    m_nFill = m_nBlockSize;
}

bool MemoryPool::Owns(const void* p) const {
    // The block with the highest start at or below the address is the only
    // one that can hold it.
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const auto above = std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), address);
    return above != m_blockStarts.begin() && address - *(above - 1) < m_nBlockSize;
}

int MemoryPool::GetBlockCount() const { return static_cast<int>(m_blockStarts.size()); }

// --- DObject -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(DObject, CObject)

MemoryPool* DObject::sm_pMemoryPool = nullptr;
int DObject::sm_bMemSaved = 0;

namespace {

// The allocation lock: made on first use, so that objects allocated while
// other libraries initialise find it, and never destroyed, so that objects
// released while the process ends still find it.
CRITICAL_SECTION& AllocationSection() {
    static CRITICAL_SECTION& section = *new CRITICAL_SECTION;
    return section;
}

class AllocationLock {
public:
    AllocationLock() { EnterCriticalSection(&AllocationSection()); }
    ~AllocationLock() { LeaveCriticalSection(&AllocationSection()); }
    AllocationLock(const AllocationLock&) = delete;
    AllocationLock& operator=(const AllocationLock&) = delete;
};

void* Allocate(MemoryPool* pool, std::size_t size, int count) {
    return pool != nullptr ? pool->Alloc(size, count) : ::operator new(size);
}

}  // namespace

void* DObject::operator new(std::size_t size) {
    AllocationLock lock;
    return Allocate(sm_pMemoryPool, size, 1);
}

void* DObject::OperatorNew(std::size_t size) {
    AllocationLock lock;
    return Allocate(sm_pMemoryPool, size, 0);
}

void DObject::operator delete(void* p) {
    AllocationLock lock;
    if (sm_pMemoryPool != nullptr) {
        sm_pMemoryPool->Free(p);
    } else {
        ::operator delete(p);
    }
}

void DObject::UseMemoryPool(MemoryPool* pool) {
    CRITICAL_SECTION& section = AllocationSection();
    EnterCriticalSection(&section);
    if (pool != nullptr) {
        if (pool == sm_pMemoryPool) {
            QVDebugMonitor("VodororDLL_Error", "DObject::UseMemoryPool - the pool is already selected\n");
            LeaveCriticalSection(&section);
            return;
        }
        sm_pMemoryPool = pool;  // the lock stays entered until the selection is cleared
        return;
    }
    // Clearing: the lock was entered once more just now, and once by the
    // selection.  Without a selection there is nothing to leave but the
    // entry just made.
    if (sm_pMemoryPool == nullptr) {
        QVDebugMonitor("VodororDLL_Error", "DObject::UseMemoryPool - no pool is selected\n");
        LeaveCriticalSection(&section);
        return;
    }
    sm_pMemoryPool = nullptr;
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
}

MemoryPool* DObject::GetMemoryPool() { return sm_pMemoryPool; }

void DObject::SetBlockAlloc(int on) {
    if (sm_pMemoryPool != nullptr) sm_pMemoryPool->SetBlockAlloc(on);
}

int DObject::GetBlockAlloc() { return sm_pMemoryPool != nullptr ? sm_pMemoryPool->GetBlockAlloc() : 0; }

void DObject::SetAutomaticDelete(int on) {
    if (sm_pMemoryPool != nullptr) sm_pMemoryPool->SetAutomaticDelete(on);
}

// --- SerialInit --------------------------------------------------------------

constinit SerialInit* SerialInit::sm_pFirst = nullptr;

SerialInit::SerialInit(short* version) : m_pVersion(version), m_pNext(sm_pFirst) { sm_pFirst = this; }

void SerialInit::ResetVersion() {
    for (SerialInit* init = sm_pFirst; init != nullptr; init = init->m_pNext) *init->m_pVersion = -1;
}

void SerialInit::StoreVersion(CArchive& ar, short& word, short current) {
    if (word != -1) return;
    word = current;
    ar << static_cast<WORD>(current);
}

short SerialInit::ReadVersion(CArchive& ar, short& word, short perObjectLimit) {
    if (word <= perObjectLimit) ar >> word;
    return word;
}

void SerialInit::CheckVersion(short version, short low, short high) {
    if (version < low || version > high) AfxThrowNotSupportedException();
}

short SerialInit::LoadVersion(CArchive& ar, short& word, short perObjectLimit, short low, short high) {
    const short version = ReadVersion(ar, word, perObjectLimit);
    CheckVersion(version, low, high);
    return version;
}

// --- CLockException ----------------------------------------------------------

IMPLEMENT_DYNAMIC(CLockException, CException)

void VuzThrowLockException() { throw CLockException(); }
