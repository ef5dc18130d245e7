#include "Platform/ui/Window.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <unordered_map>
#include <vector>

namespace {

struct WindowRecord {
    HWND parent;
    int clientWidth;
    int clientHeight;
};

struct Windows {
    std::mutex mutex;
    uintptr_t next = 0x20000;  // window handles are never reused
    std::unordered_map<uintptr_t, WindowRecord> records;
    HWND active = nullptr;
    int screenWidth = 1024;
    int screenHeight = 768;
};

Windows& State() {
    static auto* state = new Windows;  // outlives static destructors
    return *state;
}

uintptr_t Key(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// Called with the state locked.
const WindowRecord* Find(Windows& state, HWND window) {
    auto it = state.records.find(Key(window));
    return it == state.records.end() ? nullptr : &it->second;
}

}  // namespace

BOOL DestroyWindow(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Find(state, window) == nullptr) return FALSE;
    // Collect the window and its descendants, then drop them all.
    std::vector<HWND> doomed{window};
    for (size_t i = 0; i < doomed.size(); ++i) {
        for (const auto& [key, record] : state.records) {
            if (record.parent == doomed[i]) doomed.push_back(reinterpret_cast<HWND>(key));
        }
    }
    for (HWND gone : doomed) {
        state.records.erase(Key(gone));
        if (state.active == gone) state.active = nullptr;
    }
    return TRUE;
}

BOOL IsWindow(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return Find(state, window) != nullptr ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    return record != nullptr ? record->parent : nullptr;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, record->clientWidth, record->clientHeight};
    return TRUE;
}

HWND GetActiveWindow() {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.active;
}

HWND SetActiveWindow(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Find(state, window) == nullptr) return nullptr;
    return std::exchange(state.active, window);
}

int GetSystemMetrics(int index) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    switch (index) {
        case SM_CXSCREEN: return state.screenWidth;
        case SM_CYSCREEN: return state.screenHeight;
        default: return 0;
    }
}

namespace platform {

HWND CreateWindowRecord(HWND parent, int clientWidth, int clientHeight) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (parent != nullptr && Find(state, parent) == nullptr) return nullptr;
    const uintptr_t key = state.next;
    state.next += 4;
    state.records[key] = WindowRecord{parent, std::max(clientWidth, 0), std::max(clientHeight, 0)};
    return reinterpret_cast<HWND>(key);
}

void SetHeadlessScreenSize(int width, int height) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.screenWidth = width;
    state.screenHeight = height;
}

}  // namespace platform
