/*
 * Keeps one process-wide current cursor and passes its shape on to the window backends.
 * LoadCursorA turns a known id into a handle by arithmetic alone, SetCursor stores a handle and
 * SystemCursorId turns it back into the id that the backends receive. No cursor object is
 * allocated, so a handle needs no release.
 */
#include "Platform/ui/Cursor.h"

#include <atomic>
#include <cstdint>

#include "Platform/kernel/Error.h"
#include "Platform/ui/WindowBackend.h"

namespace {

constexpr int kSystemCursors[] = {32512, 32641, 32648};
// System cursor handles are small numbers, as on Windows: they point nowhere.
constexpr uintptr_t kHandleBase = 0x10000;

// Id 32512 (0x7F00) becomes handle 0x17F00, so a system handle is neither null nor in the 16-bit
// id range.
HCURSOR HandleOf(int id) { return reinterpret_cast<HCURSOR>(kHandleBase + static_cast<uintptr_t>(id)); }

// The static inside the function is set up on first use, so the arrow is in place whenever the
// first caller comes.
std::atomic<HCURSOR>& Shown() {
    static std::atomic<HCURSOR> shown{HandleOf(32512)};
    return shown;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    const auto value = reinterpret_cast<uintptr_t>(name);
    // MAKEINTRESOURCE stores an id in the pointer itself; a value from 0x10000 up would be a
    // string's address and is not read.
    if (instance == nullptr && value < 0x10000) {
        for (int id : kSystemCursors) {
            if (static_cast<uintptr_t>(id) == value) return HandleOf(id);
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = Shown().exchange(cursor);
    int id = platform::SystemCursorId(cursor);
    // Only the shape shown falls back to the arrow: the unknown handle stays stored, and GetCursor
    // returns it.
    if (id == 0 && cursor != nullptr) id = 32512;
    platform::ui::WindowBackend& current = platform::ui::CurrentWindowBackend();
    current.ShowPointer(id);
    for (platform::ui::WindowBackend* backend : platform::ui::StartedWindowBackends()) {
        // The current backend already has the shape from the call above.
        if (backend != &current) backend->ShowPointer(id);
    }
    return previous;
}

HCURSOR GetCursor() { return Shown().load(); }

namespace platform {

int SystemCursorId(HCURSOR cursor) {
    for (int id : kSystemCursors) {
        if (HandleOf(id) == cursor) return id;
    }
    return 0;
}

}  // namespace platform
