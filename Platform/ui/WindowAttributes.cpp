// Window captions and window data (styles, procedure, extra bytes).
#include "Platform/ui/WindowState.h"

#include <utility>

#include "Platform/kernel/Error.h"
#include "Platform/text/Cp1252.h"

using namespace platform::ui::detail;

// The caption is kept as given, in code page 1252, and GetWindowTextA reads that copy back; a null
// text stores an empty caption.
BOOL SetWindowTextA(HWND window, LPCSTR text) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) return FALSE;
    record->caption = text != nullptr ? text : "";
    // A window without a surface only stores its caption. Where there is one, its mutex is taken
    // while the state mutex is held, so code needing both must keep this order.
    if (record->surface) {
        std::lock_guard<std::recursive_mutex> surfaceLock(record->surface->mutex);
        record->surface->native->SetCaption(platform::Cp1252ToUtf8(record->caption));
    }
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr || buffer == nullptr || size <= 0) return 0;
    // One byte is kept back for the terminator: with size 5, the caption "Window" is cut to "Wind"
    // and the answer is 4. The check above rules out size 0, for which size - 1 would turn into a
    // huge count.
    const size_t n = std::min(record->caption.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, record->caption.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

namespace {

// The slot of a window data index, or null (with the error set).
LONG_PTR* DataSlot(WindowRecord& record, int index) {
    if (index >= 0) {
        // Offsets step by 4 though each slot holds a full LONG_PTR: offset 8 is extra[2], and
        // fails when the class has only two slots.
        if (index % 4 != 0 || static_cast<size_t>(index / 4) >= record.extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return nullptr;
        }
        return &record.extra[static_cast<size_t>(index / 4)];
    }
    if (index == GWLP_USERDATA) return &record.userData;
    if (index == GWLP_ID) return &record.id;
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(record->procedure);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(record->instance);
        case GWLP_HWNDPARENT:
            // A window without a parent answers its owner instead, which may be null.
            return reinterpret_cast<LONG_PTR>(record->parent != nullptr ? record->parent : record->owner);
        // Visibility lives in its own field, so WS_VISIBLE is put back into the answer here.
        case GWL_STYLE: return static_cast<LONG_PTR>(record->style | (record->visible ? WS_VISIBLE : 0));
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(record->exStyle);
        default: {
            LONG_PTR* slot = DataSlot(*record, index);
            return slot != nullptr ? *slot : 0;
        }
    }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC: {
            if (value == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            const auto previous = reinterpret_cast<LONG_PTR>(record->procedure);
            record->procedure = reinterpret_cast<WNDPROC>(value);
            return previous;
        }
        case GWL_STYLE: {
            const auto previous = static_cast<LONG_PTR>(record->style | (record->visible ? WS_VISIBLE : 0));
            // WS_VISIBLE is dropped, so writing a style neither shows nor hides the window:
            // 0x50000000 is stored as 0x40000000 and record->visible stays as it was.
            record->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
            return previous;
        }
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(std::exchange(record->exStyle, static_cast<DWORD>(value)));
        case GWLP_HINSTANCE:
        case GWLP_HWNDPARENT: SetLastError(ERROR_INVALID_INDEX); return 0;
        default: {
            LONG_PTR* slot = DataSlot(*record, index);
            if (slot == nullptr) return 0;
            // The previous value may itself be 0; clearing the error lets the caller tell that
            // from a failure.
            SetLastError(ERROR_SUCCESS);
            return std::exchange(*slot, value);
        }
    }
}

LONG GetWindowLongA(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrA(window, index)); }

// A negative value is sign-extended when widened to LONG_PTR, so GetWindowLongA reads the same
// number back from a data slot.
LONG SetWindowLongA(HWND window, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}
