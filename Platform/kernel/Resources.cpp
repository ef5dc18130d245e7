/*
 * Keeps a process-wide table of resource entries and hands out pointers to them as handles.
 * Registration and lookup both turn type and name into normalized ids through MakeId, then search
 * the table under one lock. A handle leads to the data pointer and the size, which are read under
 * the same lock because registering the ids again or forgetting the module changes them in place.
 */
#include "Platform/kernel/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

// The handle of a resource is its entry in the table; entries are never
// removed, so handles stay valid.  The entry of a forgotten module's
// resource stays as a husk that nothing finds and that lends no data.
struct HRSRC__ {
    // A resource name or type: a number, or a text held in upper case.
    struct Id {
        bool isNumber = false;
        WORD number = 0;
        std::string text;

        bool operator==(const Id&) const = default;
    };

    HMODULE module;
    Id type;
    Id name;
    const void* data;
    std::size_t size;
    bool forgotten = false;
};

namespace {

using ResourceId = HRSRC__::Id;

// Reduces numbers and texts to one form that plain equality can compare: "#10" and
// MAKEINTRESOURCE(10) both give the number 10, while "#70000" exceeds 0xFFFF and stays a text, as
// does a lone "#".
ResourceId MakeId(LPCSTR id) {
    ResourceId result;
    if (IS_INTRESOURCE(id)) {
        result.isNumber = true;
        result.number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(id));
        return result;
    }
    std::string text(id);
    // "#123" names the number 123.
    if (text.size() > 1 && text[0] == '#' &&
        std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Too many digits make strtoul answer ULONG_MAX, which fails the range check below, so
        // such an id stays a text too.
        const unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 10);
        if (value <= 0xFFFF) {
            result.isNumber = true;
            result.number = static_cast<WORD>(value);
            return result;
        }
    }
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    result.text = std::move(text);
    return result;
}

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

// A deque, because push_back leaves existing elements where they are; a vector could move them and
// break the handles callers hold.
std::deque<HRSRC__>& ResourceTable() {
    static std::deque<HRSRC__> table;
    return table;
}

HRSRC LookupResource(HMODULE module, const ResourceId& type, const ResourceId& name) {
    for (HRSRC__& entry : ResourceTable()) {
        if (!entry.forgotten && entry.module == module && entry.type == type && entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    // A null pointer would otherwise pass IS_INTRESOURCE and become the number 0.
    if (name == nullptr || type == nullptr) return nullptr;
    const ResourceId typeId = MakeId(type);
    const ResourceId nameId = MakeId(name);
    std::lock_guard<std::mutex> hold(TableLock());
    return LookupResource(module, typeId, nameId);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(TableLock());
    return const_cast<void*>(resource->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) return 0;
    std::lock_guard<std::mutex> hold(TableLock());
    return static_cast<DWORD>(std::min<std::size_t>(resource->size, 0xFFFFFFFFu));
}

namespace platform {

void RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, const void* data, std::size_t size) {
    if (type == nullptr || name == nullptr) return;
    ResourceId typeId = MakeId(type);
    ResourceId nameId = MakeId(name);
    std::lock_guard<std::mutex> hold(TableLock());
    if (HRSRC existing = LookupResource(module, typeId, nameId)) {
        existing->data = data;
        existing->size = size;
        return;
    }
    // The lookup skips husks, so ids registered again after a forget get a new entry and the old
    // handles stay empty.
    ResourceTable().push_back(HRSRC__{module, std::move(typeId), std::move(nameId), data, size});
}

void ForgetModuleResources(HMODULE module) {
    if (module == nullptr) return;
    std::lock_guard<std::mutex> hold(TableLock());
    for (HRSRC__& entry : ResourceTable()) {
        if (entry.module != module || entry.forgotten) continue;
        entry.forgotten = true;
        entry.data = nullptr;
        entry.size = 0;
    }
}

}  // namespace platform
