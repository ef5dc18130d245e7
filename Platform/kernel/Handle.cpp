/*
 * Maps HANDLE values to shared objects through one mutex-guarded table. Registering stores an
 * object under the next number, lookup copies its shared_ptr out under the lock, and closing
 * removes the entry. A wait runs on such a copy after the lock is released, so a blocked wait
 * holds up no other handle call and its object survives a concurrent close.
 */
#include "Platform/kernel/Handle.h"

#include <mutex>
#include <unordered_map>

namespace {

// Handle values start high enough not to look like small integers or
// INVALID_HANDLE_VALUE, step by 4 like Windows handles, and are never reused.
constexpr uintptr_t kFirstHandle = 0x10000;
constexpr uintptr_t kHandleStep = 4;

struct HandleTable {
    std::mutex mutex;
    uintptr_t next = kFirstHandle;
    std::unordered_map<uintptr_t, std::shared_ptr<platform::KernelObject>> objects;
};

HandleTable& Handles() {
    static HandleTable* table = new HandleTable;  // outlives static destructors
    return *table;
}

}  // namespace

namespace platform {

DWORD KernelObject::Wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t value = table.next;
    // The first handle is 0x10000, the next 0x10004. The counter moves under the same lock as the
    // insert, so two threads cannot get one value.
    table.next += kHandleStep;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<platform::KernelObject> object;  // released after the table lock
    HandleTable& table = Handles();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // With the reference moved out, erase destroys only an empty pointer; an object's
        // destructor may then call CloseHandle without locking this mutex twice.
        object = std::move(it->second);
        table.objects.erase(it);
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    std::shared_ptr<platform::KernelObject> object = platform::LookupKernelObject(handle);
    // The lookup has already set ERROR_INVALID_HANDLE.
    if (!object) return WAIT_FAILED;
    return object->Wait(milliseconds);
}
