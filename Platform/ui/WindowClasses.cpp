// Window classes: registration, lookup and class data.
#include "Platform/ui/WindowState.h"

#include <utility>

#include "Platform/kernel/Error.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/Icon.h"

namespace {

// Folds a class name byte by byte in Windows-1252, so that "Button" and "BUTTON" give one key.
// Registration, lookup and removal must all fold names this way, or a stored class is not found
// again.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = platform::Cp1252ToLower(c);
    return lower;
}

// Class names may be given as an atom, a small number in place of the pointer. It must not be read
// as text, so test this before folding a name. Null passes as an atom too, which is why the
// callers check for null first.
bool IsAtom(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

}  // namespace

namespace platform::ui::detail {

// The caller holds the state's lock. The shared pointer keeps the class alive even if it is taken
// out of the table while the caller still uses it.
std::shared_ptr<WindowClass> FindClass(Windows& state, LPCSTR name) {
    if (name == nullptr) return nullptr;
    if (IsAtom(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        // The table is keyed by folded name, so an atom can only be found by walking the classes.
        for (const auto& [key, found] : state.classes) {
            if (found->atom == atom) return found;
        }
        return nullptr;
    }
    auto it = state.classes.find(Lower(name));
    return it == state.classes.end() ? nullptr : it->second;
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpszClassName == nullptr ||
        IsAtom(windowClass->lpszClassName) || windowClass->lpfnWndProc == nullptr || windowClass->cbWndExtra < 0 ||
        windowClass->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Windows& state = State();
    // Held from the duplicate check to the insertion, so that two threads cannot both register one
    // name.
    std::lock_guard<std::mutex> lock(state.mutex);
    std::string key = Lower(windowClass->lpszClassName);
    if (state.classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto created = std::make_shared<WindowClass>();
    created->name = windowClass->lpszClassName;
    // The number is taken after every check has passed, so a refused registration uses none up.
    created->atom = state.nextAtom++;
    created->style = windowClass->style;
    created->procedure = windowClass->lpfnWndProc;
    created->windowExtra = windowClass->cbWndExtra;
    created->instance = windowClass->hInstance;
    created->icon = windowClass->hIcon;
    created->cursor = windowClass->hCursor;
    created->background = windowClass->hbrBackground;
    // Read before the pointer is moved into the table, since it is null afterwards.
    const ATOM atom = created->atom;
    state.classes.emplace(std::move(key), std::move(created));
    return atom;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    // The extended form refuses null and sets the error, so both entry points fail alike.
    if (windowClass == nullptr) return RegisterClassExA(nullptr);
    // Fills in the size that RegisterClassExA insists on; the last member, the small icon, has no
    // counterpart in the shorter structure and stays null.
    const WNDCLASSEXA extended{sizeof(WNDCLASSEXA),       windowClass->style,         windowClass->lpfnWndProc,
                               windowClass->cbClsExtra,   windowClass->cbWndExtra,    windowClass->hInstance,
                               windowClass->hIcon,        windowClass->hCursor,       windowClass->hbrBackground,
                               windowClass->lpszMenuName, windowClass->lpszClassName, nullptr};
    return RegisterClassExA(&extended);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE /*instance*/) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<WindowClass> found = FindClass(state, className);
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class that still counts windows stays registered, so its name cannot be taken by another
    // class meanwhile.
    if (found->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // Uses the class's stored name, because the argument may be an atom, which has no text to
    // fold.
    state.classes.erase(Lower(found->name));
    return TRUE;
}

namespace {

// The class of the window whose value `index` is asked for (the class icon
// is the only one kept); null, with the error set, for an unknown window or
// another index.  The caller holds the state's lock.
std::shared_ptr<WindowClass> IconClassOf(Windows& state, HWND window, int index) {
    const WindowRecord* record = Find(state, window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (index != GCLP_HICON || !record->windowClass) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    return record->windowClass;
}

}  // namespace

ULONG_PTR GetClassLongPtrA(HWND window, int index) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::shared_ptr<WindowClass> windowClass = IconClassOf(state, window, index);
    if (!windowClass) return 0;
    // A class without an icon answers 0, just as a failure does; the cleared error lets the caller
    // tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<ULONG_PTR>(windowClass->icon);
}

ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::shared_ptr<WindowClass> windowClass = IconClassOf(state, window, index);
    if (!windowClass) return 0;
    const HICON previous = std::exchange(windowClass->icon, reinterpret_cast<HICON>(value));
    // Every top-level window of the class shows the new icon.
    const platform::ui::WindowIcon image = platform::ui::IconImage(windowClass->icon);
    for (auto& [key, other] : state.records) {
        if (other.windowClass != windowClass || !other.surface || !other.surface->native) continue;
        // A native window is called with its pixel lock held. The state's lock is taken first and
        // the surface's second, the order RouteInput and WM_SETICON also keep; the reverse order
        // could deadlock with them.
        std::lock_guard<std::recursive_mutex> pixels(other.surface->mutex);
        other.surface->native->SetIcon(image);
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<ULONG_PTR>(previous);
}

// Class bytes are answered as 0 and the menu name as null. The name answered is the caller's own
// argument, so a lookup by atom gives the atom back and the pointer lives only as long as the
// caller's string.
BOOL GetClassInfoA(HINSTANCE /*instance*/, LPCSTR className, WNDCLASSA* windowClass) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<WindowClass> found = FindClass(state, className);
    if (!found || windowClass == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass =
        WNDCLASSA{found->style,  found->procedure,  0,       found->windowExtra, found->instance, found->icon,
                  found->cursor, found->background, nullptr, className};
    return TRUE;
}
