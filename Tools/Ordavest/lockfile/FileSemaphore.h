#pragma once
// Named locks between processes in a database's lock file ("<database>.sem").
//
// The file is a row of 32-byte slots (little-endian):
//   slot 0, the header: int32 count of named slots, "$SEMAP$\0", int32
//           version 1, sixteen zero bytes;
//   slot i: int32 0 (unused), the name zero-padded to 28 bytes.
// A process holds the lock of a name by holding the byte-range lock on the
// first four bytes of the name's slot; the lock of slot 0 guards the making
// of new slots.  The operating system frees a process's locks when it ends.
//
// CFileSemaphore manages one lock file; CFileSemaphoreLock holds the slot of
// one name with a nesting count.  A lock file that cannot be written (or
// whose database cannot) puts the object in read-only mode: every lock
// succeeds and nothing is written.
#include <cstdint>
#include <map>
#include <string>

#include "Platform/fs/NativeFile.h"
#include "Platform/win32/WinTypes.h"

class CFileSemaphore {
public:
    // Slot indices run from 0 (the header) to 1023.
    static constexpr int kMaxSlot = 1023;
    static constexpr int kSlotBytes = 32;
    // Name bytes of a slot: 27 bytes of text and a terminating zero.
    static constexpr int kNameBytes = 28;
    static constexpr int kMaxNameLength = 27;
    // Time-outs of Lock: one try only, and no end.
    static constexpr DWORD kOneTry = 0xFFFFFFFFu;
    static constexpr DWORD kNoTimeOut = 0;

    CFileSemaphore();
    virtual ~CFileSemaphore();
    CFileSemaphore(const CFileSemaphore&) = delete;
    CFileSemaphore& operator=(const CFileSemaphore&) = delete;

    // Prepares the lock file (a system name): checks an existing file,
    // writes the header of a new or empty one, and keeps it open.  True when
    // the file is open and valid, or in read-only mode; a file that fails the
    // check stays closed and every lock on it fails.
    bool Open(const char* lockFilePath);

    // The object is made with a count of 0 and deletes itself when Release
    // brings the count back to 0.  Both answer the new count.
    long AddRef();
    long Release();

    // Takes the slot's lock for this object.  kOneTry tries once,
    // kNoTimeOut waits without end, another value waits at most that many
    // milliseconds (polling every 50 ms).  A slot this object holds already,
    // a slot index outside 0..1023 and a file that is not open fail at once.
    bool Lock(int slot, DWORD timeOut);
    // One try; false when this object already holds the slot.
    bool TryLock(int slot);
    // Releases a slot this object holds; false for any other slot.
    bool Unlock(int slot);

    // The slot of a name; 0 when the file has none (also in read-only mode).
    int FindSlot(const char* name);
    // The slot of a name, made when there is none; 0 on failure (no file, no
    // room left below index 1024), 1 in read-only mode.
    int GetOrCreateSlot(const char* name);

    // The 28 name bytes of a slot; false when they cannot be read.
    bool ReadSlotName(int slot, char name[kNameBytes]);
    // The first four bytes of a slot: -2 when they cannot be read, 0 in
    // read-only mode.
    int32_t ReadSlotValue(int slot);
    bool WriteSlotValue(int slot, int32_t value);

    bool IsReadOnly() const { return m_bReadOnly; }

    // The 28 bytes a name is stored under: the name zero-padded, or, for a
    // name longer than 27 bytes, its first 18 bytes, "~" and the eight hex
    // digits of its 32-bit FNV-1a hash.
    static std::string StoredName(const char* name);

private:
    static bool IsSlot(int slot) { return slot >= 0 && slot <= kMaxSlot; }
    bool ReadAt(uint64_t offset, void* buffer, std::size_t count);
    bool WriteAt(uint64_t offset, const void* data, std::size_t count);

    bool m_abHeld[kMaxSlot + 1] = {};
    std::map<std::string, int> m_slotCache;  // stored name -> slot index
    platform::File m_file;
    long m_nRefs = 0;
    bool m_bReadOnly = false;
};

class CFileSemaphoreLock {
public:
    // The slot of the name in the semaphore's file (made when missing); -1
    // when none could be had.  The semaphore must outlive this object.
    CFileSemaphoreLock(CFileSemaphore* semaphore, const char* name);
    // Releases the slot's lock while the nesting count is above 0.
    virtual ~CFileSemaphoreLock();
    CFileSemaphoreLock(const CFileSemaphoreLock&) = delete;
    CFileSemaphoreLock& operator=(const CFileSemaphoreLock&) = delete;

    // The first acquisition takes the slot's lock with the time-out (see
    // CFileSemaphore::Lock); nested ones only count.
    bool Acquire(DWORD timeOut);
    // Counts one acquisition off; the last one releases the slot's lock and
    // answers whether that succeeded.
    bool Release();

    int Slot() const { return m_nSlot; }
    int32_t Count() const { return m_nCount; }

private:
    CFileSemaphore* m_pSemaphore;
    int m_nSlot;
    int32_t m_nCount = 0;
};
