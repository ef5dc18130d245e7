/*
 * Maps names to slots of a file shared by processes and uses byte-range locks on those slots to
 * keep the processes apart. Open comes first; GetOrCreateSlot then turns a name into an index, and
 * Lock, TryLock and Unlock work on that index. m_abHeld records which slots this object has
 * locked, and m_slotCache spares a second scan for a name already found. In read-only mode the
 * lock calls answer true without reaching the file. CFileSemaphoreLock puts a nesting count on top
 * for one name.
 */
#include "Tools/Ordavest/lockfile/FileSemaphore.h"

#include <cstdio>
#include <cstring>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/HeldFileLock.h"
#include "Platform/fs/Io.h"
#include "Platform/time/Time.h"

namespace {

// Seven characters and the terminating zero fill the eight bytes exactly, so the comparison in
// ValidHeader covers the zero too.
constexpr char kSignature[8] = "$SEMAP$";
constexpr int32_t kVersion = 1;
constexpr DWORD kPollMs = 50;

// Shifting places the low byte first whatever the machine's byte order: 258 is stored as 2, 1, 0,
// 0.
void PutInt32(unsigned char* at, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

int32_t GetInt32(const unsigned char* at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

// An existing file that this process may not write.  The usual answer (a
// file that can be written) takes one check.
bool ExistsUnwritable(const std::string& systemName) {
    // Mode 2 asks for write access, mode 0 for existence. A missing file fails both and so does
    // not count as unwritable, which lets Open go on and create it.
    return _access(systemName.c_str(), 2) != 0 && _access(systemName.c_str(), 0) == 0;
}

// A header of a file `length` bytes long.
bool ValidHeader(platform::File& file, uint64_t length) {
    // The file must hold at least the header and consist of whole slots: 64 bytes pass, 48 do not.
    if (length < CFileSemaphore::kSlotBytes || length % CFileSemaphore::kSlotBytes != 0) return false;
    unsigned char header[CFileSemaphore::kSlotBytes];
    std::int64_t position = 0;
    std::size_t done = 0;
    if (file.Seek(0, 0, position) != 0 || file.Read(header, sizeof header, done) != 0 || done != sizeof header)
        return false;
    return GetInt32(header) >= 0 && std::memcmp(header + 4, kSignature, sizeof kSignature) == 0 &&
           GetInt32(header + 12) == kVersion;
}

bool WriteHeader(platform::File& file) {
    unsigned char header[CFileSemaphore::kSlotBytes] = {};
    PutInt32(header, 0);
    std::memcpy(header + 4, kSignature, sizeof kSignature);
    PutInt32(header + 12, kVersion);
    std::int64_t position = 0;
    std::size_t done = 0;
    return file.Seek(0, 0, position) == 0 && file.Write(header, sizeof header, done) == 0 && done == sizeof header;
}

}  // namespace

CFileSemaphore::CFileSemaphore() = default;

CFileSemaphore::~CFileSemaphore() {
    if (m_bReadOnly) return;
    // The locks are given back before the file is closed, because Unlock needs its descriptor.
    for (int slot = 0; slot <= kMaxSlot; ++slot) {
        if (m_abHeld[slot]) Unlock(slot);
    }
    m_file.Close();
}

bool CFileSemaphore::Open(const char* lockFilePath) {
    const std::string lockPath = lockFilePath != nullptr ? lockFilePath : "";
    // The database's name is the lock file's name up to the last dot: "data.mdb.sem" gives
    // "data.mdb". Without a dot the whole name is checked.
    const std::size_t dot = lockPath.rfind('.');
    const std::string databasePath = dot == std::string::npos ? lockPath : lockPath.substr(0, dot);
    if (ExistsUnwritable(databasePath) || ExistsUnwritable(lockPath)) {
        m_bReadOnly = true;
        return true;
    }
    if (m_file.IsOpen()) return true;

    platform::FileOpenOptions options;
    options.access = platform::FileAccess::ReadWrite;
    options.creation = platform::FileCreation::OpenAlways;
    options.mode = 0600;
    if (m_file.Open(platform::NativePath(lockPath), options) != 0) return false;

    // Checking or writing the header happens under the lock of slot 0, the
    // lock that also guards the making of slots: a process that finds it
    // taken meets a file in use by another process, and leaves the header
    // alone (a second header write could undo a slot made meanwhile).  The
    // lock is taken for that moment only, so the held flags never show it.
    const int fd = m_file.Descriptor();
    if (platform::TakeHeldFileRange(fd, 0, 4)) {
        uint64_t length = 0;
        // Length 0 means a file just created or left empty, which gets a header; any other length
        // must already carry a valid one. A failed length query counts as invalid.
        const bool valid =
            m_file.Length(length) == 0 && (length == 0 ? WriteHeader(m_file) : ValidHeader(m_file, length));
        platform::GiveBackHeldFileRange(fd, 0, 4);
        if (!valid) {
            m_file.Close();
            return false;
        }
    }
    return true;
}

long CFileSemaphore::AddRef() { return ++m_nRefs; }

long CFileSemaphore::Release() {
    // The count is kept in a local because the member is gone after the delete.
    const long refs = --m_nRefs;
    if (refs == 0) delete this;
    return refs;
}

bool CFileSemaphore::Lock(int slot, DWORD timeOut) {
    if (m_bReadOnly) return true;
    // Nothing will free these: waiting for them would never end.
    if (!m_file.IsOpen() || !IsSlot(slot) || m_abHeld[slot]) return false;
    if (TryLock(slot)) return true;
    if (timeOut == kOneTry) return false;
    const DWORD deadline = GetTickCount() + timeOut;
    for (;;) {
        DWORD pause = kPollMs;
        if (timeOut != kNoTimeOut) {
            // The signed difference stays right when the tick count wraps: a deadline of 0x10 seen
            // at tick 0xFFFFFFF0 leaves 0x20, or 32 ms.
            const LONG rest = static_cast<LONG>(deadline - GetTickCount());
            if (rest <= 0) return false;
            // The last pause is cut to the time left, and one more try follows it. With exact
            // sleeps a time-out of 120 pauses 50, 50 and 20 ms.
            if (static_cast<DWORD>(rest) < kPollMs) pause = static_cast<DWORD>(rest);
        }
        Sleep(pause);
        if (TryLock(slot)) return true;
    }
}

bool CFileSemaphore::TryLock(int slot) {
    if (m_bReadOnly) return true;
    if (!IsSlot(slot) || m_abHeld[slot]) return false;
    // The range is the slot's first four bytes, for slot 3 bytes 96 to 99. The held flag is set
    // only once the range has been granted.
    if (!platform::TakeHeldFileRange(m_file.Descriptor(), static_cast<uint64_t>(slot) * kSlotBytes, 4)) return false;
    m_abHeld[slot] = true;
    return true;
}

bool CFileSemaphore::Unlock(int slot) {
    if (m_bReadOnly) return true;
    // Only the held flags tell which slots this object's descriptor holds.
    if (!IsSlot(slot) || !m_abHeld[slot]) return false;
    // On failure the flag stays set, so the slot still counts as held and Unlock can be called for
    // it again.
    if (!platform::GiveBackHeldFileRange(m_file.Descriptor(), static_cast<uint64_t>(slot) * kSlotBytes, 4))
        return false;
    m_abHeld[slot] = false;
    return true;
}

// The result has exactly kNameBytes bytes with zeros after the text, so FindSlot can compare whole
// fields without looking for an end.
std::string CFileSemaphore::StoredName(const char* name) {
    const std::size_t length = name != nullptr ? std::strlen(name) : 0;
    std::string stored(kNameBytes, '\0');
    if (length <= static_cast<std::size_t>(kMaxNameLength)) {
        if (length > 0) std::memcpy(stored.data(), name, length);
        return stored;
    }
    uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(name[i]);
        hash *= 16777619u;
    }
    std::memcpy(stored.data(), name, 18);
    // The 18 name bytes, "~" and eight hex digits make 27 characters. The size of 10 includes the
    // terminating zero, which lands on the last of the 28 bytes.
    std::snprintf(stored.data() + 18, 10, "~%08x", static_cast<unsigned>(hash));
    return stored;
}

bool CFileSemaphore::ReadAt(uint64_t offset, void* buffer, std::size_t count) {
    std::int64_t position = 0;
    std::size_t done = 0;
    return m_file.IsOpen() && m_file.Seek(static_cast<std::int64_t>(offset), 0, position) == 0 &&
           m_file.Read(buffer, count, done) == 0 && done == count;
}

bool CFileSemaphore::WriteAt(uint64_t offset, const void* data, std::size_t count) {
    std::int64_t position = 0;
    std::size_t done = 0;
    return m_file.IsOpen() && m_file.Seek(static_cast<std::int64_t>(offset), 0, position) == 0 &&
           m_file.Write(data, count, done) == 0 && done == count;
}

// Scans from slot 1 until the name matches or a read fails, as it does at the end of the file.
// Only hits are cached: a name missing now may be added by another process later.
int CFileSemaphore::FindSlot(const char* name) {
    if (m_bReadOnly) return 0;
    const std::string stored = StoredName(name);
    const auto cached = m_slotCache.find(stored);
    if (cached != m_slotCache.end()) return cached->second;
    char slotName[kNameBytes];
    for (int slot = 1; slot <= kMaxSlot; ++slot) {
        if (!ReadSlotName(slot, slotName)) return 0;
        if (std::memcmp(slotName, stored.data(), kNameBytes) == 0) {
            m_slotCache.emplace(stored, slot);
            return slot;
        }
    }
    return 0;
}

int CFileSemaphore::GetOrCreateSlot(const char* name) {
    if (m_bReadOnly) return 1;
    // A refused file never gives the lock of slot 0.
    if (!m_file.IsOpen()) return 0;
    // A name that already has a slot is answered here without taking the lock of slot 0.
    int slot = FindSlot(name);
    if (slot != 0) return slot;
    if (!Lock(0, kNoTimeOut)) return 0;
    // Another process may have made the slot meanwhile.
    slot = FindSlot(name);
    if (slot == 0) {
        unsigned char count[4];
        if (ReadAt(0, count, sizeof count)) {
            const int32_t index = GetInt32(count);
            // The new slot goes to index + 1, so a count of 1022 still gives slot 1023 and a count
            // of 1023 is refused.
            if (index >= 0 && index < kMaxSlot) {
                const std::string stored = StoredName(name);
                unsigned char record[kSlotBytes] = {};
                std::memcpy(record + 4, stored.data(), kNameBytes);
                // The slot is written before the count is raised, so the count does not run ahead
                // of the slots. With a count of 2 the record goes to offset 96 as slot 3.
                if (WriteAt(static_cast<uint64_t>(index + 1) * kSlotBytes, record, sizeof record)) {
                    slot = index + 1;
                    PutInt32(count, slot);
                    WriteAt(0, count, sizeof count);
                    m_slotCache.emplace(stored, slot);
                }
            }
        }
    }
    Unlock(0);
    return slot;
}

bool CFileSemaphore::ReadSlotName(int slot, char name[kNameBytes]) {
    if (m_bReadOnly) {
        std::memset(name, 0, kNameBytes);
        return true;
    }
    return IsSlot(slot) && ReadAt(static_cast<uint64_t>(slot) * kSlotBytes + 4, name, kNameBytes);
}

int32_t CFileSemaphore::ReadSlotValue(int slot) {
    if (m_bReadOnly) return 0;
    unsigned char value[4];
    if (!IsSlot(slot) || !ReadAt(static_cast<uint64_t>(slot) * kSlotBytes, value, sizeof value)) return -2;
    return GetInt32(value);
}

// Slot 0 is accepted too, and its value is the count from which GetOrCreateSlot places the next
// slot.
bool CFileSemaphore::WriteSlotValue(int slot, int32_t value) {
    if (m_bReadOnly) return true;
    unsigned char bytes[4];
    PutInt32(bytes, value);
    return IsSlot(slot) && WriteAt(static_cast<uint64_t>(slot) * kSlotBytes, bytes, sizeof bytes);
}

CFileSemaphoreLock::CFileSemaphoreLock(CFileSemaphore* semaphore, const char* name) : m_pSemaphore(semaphore) {
    const int slot = semaphore != nullptr ? semaphore->GetOrCreateSlot(name) : 0;
    // Failure becomes -1 because 0 is a valid index: Lock would take the header's lock with it,
    // whereas -1 fails IsSlot.
    m_nSlot = slot != 0 ? slot : -1;
}

CFileSemaphoreLock::~CFileSemaphoreLock() {
    // One Unlock is enough at any nesting depth, since only the first Acquire took the slot's
    // lock.
    if (m_nCount > 0 && m_pSemaphore != nullptr) m_pSemaphore->Unlock(m_nSlot);
}

// The time-out matters only when the count is 0. A failed first acquisition leaves the count at 0,
// so it needs no matching Release.
bool CFileSemaphoreLock::Acquire(DWORD timeOut) {
    if (m_nCount < 1) {
        if (m_pSemaphore == nullptr || !m_pSemaphore->Lock(m_nSlot, timeOut)) return false;
        m_nCount = 1;
    } else {
        ++m_nCount;
    }
    return true;
}

// After three calls of Acquire, the first two releases only count down and the third unlocks the
// slot.
bool CFileSemaphoreLock::Release() {
    if (m_nCount > 0) --m_nCount;
    if (m_nCount != 0) return true;
    return m_pSemaphore != nullptr && m_pSemaphore->Unlock(m_nSlot);
}
