/*
 * Turns mouse input, key input and a timer into calls on a drag's source and on the drop target
 * under the pointer. DoDragDrop keeps the drag's state on its stack, and both its message loop and
 * TrackerProcedure pass points to Feed. Feed runs Step for one point at a time, and Finish ends
 * the drag once the source no longer answers S_OK. Step finds targets through a process-wide table
 * that RegisterDragDrop and RevokeDragDrop maintain under a mutex. That table also counts the
 * external locks of CoLockObjectExternal.
 */
#include "Platform/ole/DragDrop.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "Platform/ui/Cursor.h"
#include "Platform/ui/Messages.h"

namespace {

// ---- Registered drop targets and external locks --------------------------------

struct Registrations {
    // Guards both maps. It is not recursive, so a Release that could destroy an object has to wait
    // until it is free: the destructor might come back to this table.
    std::mutex mutex;
    std::map<HWND, IDropTarget*> targets;  // one reference each
    std::map<IUnknown*, int> locks;        // identity -> references held
};

Registrations& DropTargetRegistry() {
    static auto* registry = new Registrations;  // outlives static destructors
    return *registry;
}

// Takes the registrations of windows that are gone out of the table; the
// caller releases them outside the lock.
void TakeDeadTargets(Registrations& registry, std::vector<IDropTarget*>& dead) {
    // Erasing invalidates the iterator, so the loop continues from the one erase returns and
    // advances by itself only past live windows. Each reference moves from the table to `dead` and
    // is not released here.
    for (auto it = registry.targets.begin(); it != registry.targets.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        dead.push_back(it->second);
        it = registry.targets.erase(it);
    }
}

void ReleaseAll(const std::vector<IDropTarget*>& targets) {
    for (IDropTarget* target : targets) target->Release();
}

// The drop target of the window or its nearest registered ancestor, with a
// reference for the caller; null when there is none.
IDropTarget* TargetOf(HWND window, HWND& registered) {
    Registrations& registry = DropTargetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Walks up from the window itself: over an unregistered button in a registered dialog, the
    // button is not found and its parent, the dialog, supplies the target.
    for (HWND w = window; w != nullptr; w = GetParent(w)) {
        auto found = registry.targets.find(w);
        if (found != registry.targets.end()) {
            registered = w;
            // Taken while the mutex is held, so that a revoke on another thread cannot drop the
            // last reference before the caller has its own.
            found->second->AddRef();
            return found->second;
        }
    }
    registered = nullptr;
    return nullptr;
}

// ---- The drag ----------------------------------------------------------------------

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMilliseconds = 50;

// State of one drag, shared by the message loop and the tracker window. The data object and source
// are borrowed from DoDragDrop's caller without a reference, so they must outlive the call.
struct Drag {
    Drag(IDataObject* data, IDropSource* source, DWORD okEffects) : data(data), source(source), okEffects(okEffects) {}

    IDataObject* data;
    IDropSource* source;
    DWORD okEffects;
    POINT point{0, 0};  // screen coordinates
    // Stays set once an Escape key-down is taken, so a press that is already released again still
    // reaches the source at the next step.
    bool escape = false;
    bool done = false;
    HRESULT result = DRAGDROP_S_CANCEL;
    DWORD effect = DROPEFFECT_NONE;    // the answer
    // Kept apart from `target`: a window that refused DragEnter stays recorded here with a null
    // target, so it is not asked again until the pointer leaves it.
    HWND targetWindow = nullptr;       // the registered window under the pointer
    IDropTarget* target = nullptr;     // its target (one reference), null when it refused
    DWORD accepted = DROPEFFECT_NONE;  // what the target answered last
    bool busy = false;
    // Steps that came up while one was running, with the key state of then.
    std::deque<std::pair<POINT, DWORD>> pending;
};

// GetKeyState is negative while a key is down. It follows the messages this thread has taken, so
// the flags match the input being handled.
DWORD KeyState() {
    DWORD keys = 0;
    if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    if (GetKeyState(VK_MENU) < 0) keys |= MK_ALT;
    return keys;
}

// A target that refused DragEnter is already null here and so gets no DragLeave. Clearing the
// window as well makes the next registered window count as newly entered.
void LeaveTarget(Drag& drag) {
    if (drag.target != nullptr) {
        drag.target->DragLeave();
        drag.target->Release();
    }
    drag.target = nullptr;
    drag.targetWindow = nullptr;
    drag.accepted = DROPEFFECT_NONE;
}

void Finish(Drag& drag, HRESULT answer, DWORD keys) {
    drag.done = true;
    drag.effect = DROPEFFECT_NONE;
    const POINTL point{drag.point.x, drag.point.y};
    // A drop needs a target that accepted an effect in the last completed step; otherwise the
    // target only sees DragLeave, though a drop answer is still passed on as the result.
    if (answer == DRAGDROP_S_DROP && drag.target != nullptr && drag.accepted != DROPEFFECT_NONE) {
        DWORD effect = drag.okEffects;
        const HRESULT dropped = drag.target->Drop(drag.data, keys, point, &effect);
        drag.target->Release();
        drag.target = nullptr;
        drag.result = FAILED(dropped) ? dropped : DRAGDROP_S_DROP;
        // The target may write any effect, so the answer is cut to what was offered: with copy and
        // move offered (3), an answer of link (4) becomes 0.
        if (SUCCEEDED(dropped)) drag.effect = effect & drag.okEffects;
        return;
    }
    LeaveTarget(drag);
    // Success codes other than DRAGDROP_S_DROP, S_FALSE for example, count as a cancel.
    drag.result = answer == DRAGDROP_S_DROP || FAILED(answer) ? answer : DRAGDROP_S_CANCEL;
}

// One step at the drag's point: ask the source, then tell the target.
void Step(Drag& drag, DWORD keys) {
    const BOOL escape = drag.escape || GetKeyState(VK_ESCAPE) < 0 ? TRUE : FALSE;
    // The source is asked before the pointer's window is looked up, so a drop goes to the target
    // of the previous step.
    const HRESULT asked = drag.source->QueryContinueDrag(escape, keys);
    if (asked != S_OK) {
        Finish(drag, asked, keys);
        return;
    }
    const POINTL point{drag.point.x, drag.point.y};
    HWND registered = nullptr;
    IDropTarget* target = TargetOf(platform::WindowAtScreenPoint(drag.point), registered);
    // The effect is passed in and out: the target reads what is allowed and overwrites it with its
    // choice, so each step starts again from the full offer.
    DWORD effect = drag.okEffects;
    if (registered != drag.targetWindow) {
        // Must come before the new window is stored, because it resets targetWindow; it also gives
        // the old target its DragLeave before the new one gets DragEnter.
        LeaveTarget(drag);
        drag.targetWindow = registered;
        if (target != nullptr && FAILED(target->DragEnter(drag.data, keys, point, &effect))) {
            target->Release();
            target = nullptr;
        }
        // The reference from TargetOf passes to the drag here; LeaveTarget or Finish releases it.
        drag.target = target;
    } else {
        // The drag already holds its own reference from when the window was entered, so the extra
        // one is given back.
        if (target != nullptr) target->Release();
        if (drag.target != nullptr && FAILED(drag.target->DragOver(keys, point, &effect))) effect = DROPEFFECT_NONE;
    }
    drag.accepted = drag.target != nullptr ? effect & drag.okEffects : DROPEFFECT_NONE;
    if (drag.source->GiveFeedback(drag.accepted) == DRAGDROP_S_USEDEFAULTCURSORS) {
        SetCursor(LoadCursorA(nullptr, drag.accepted == DROPEFFECT_NONE ? IDC_NO : IDC_ARROW));
    }
}

// Steps to a point; a step asked for while one runs (a target's call pumps
// messages) waits until that one has returned.
void Feed(Drag& drag, POINT point) {
    // The keys are read now and not when the step runs: a button released while a target's call is
    // pumping messages would otherwise alter steps queued before the release.
    drag.pending.emplace_back(point, KeyState());
    // The outer Feed further up the stack will take the queued point, so calls on source and
    // target never nest.
    if (drag.busy) return;
    drag.busy = true;
    while (!drag.pending.empty() && !drag.done) {
        const auto [next, keys] = drag.pending.front();
        drag.pending.pop_front();
        drag.point = next;
        Step(drag, keys);
    }
    // Points queued behind the step that ended the drag are dropped.
    drag.pending.clear();
    drag.busy = false;
}

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

POINT ScreenPointOf(const MSG& msg) {
    // The coordinates are signed 16-bit halves of lParam, negative left of or above the origin, as
    // happens with a captured mouse.
    POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (msg.message != WM_MOUSEWHEEL) ClientToScreen(msg.hwnd, &point);  // the wheel's is on the screen already
    return point;
}

// The capture window of a drag: mouse input and the poll timer come here.
LRESULT TrackerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* drag = reinterpret_cast<Drag*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (drag != nullptr) {
        if (IsMouseMessage(message)) {
            Feed(*drag, ScreenPointOf(MSG{window, message, wParam, lParam, 0, {0, 0}}));
            return 0;
        }
        if (message == WM_TIMER && wParam == kPollTimer) {
            // Repeats the last point, so a target can go on scrolling under a resting pointer and
            // a window that moves beneath it is noticed.
            Feed(*drag, drag->point);
            return 0;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HRESULT OleInitialize(LPVOID pvReserved) {
    if (pvReserved != nullptr) return E_INVALIDARG;
    return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void OleUninitialize() { CoUninitialize(); }

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget) {
    if (pDropTarget == nullptr) return E_INVALIDARG;
    if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
    std::vector<IDropTarget*> dead;
    HRESULT hr = S_OK;
    {
        Registrations& registry = DropTargetRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // References of vanished windows are collected here and released only after the mutex is
        // free.
        TakeDeadTargets(registry, dead);
        if (registry.targets.count(hwnd) != 0) {
            hr = DRAGDROP_E_ALREADYREGISTERED;
        } else {
            pDropTarget->AddRef();
            registry.targets.emplace(hwnd, pDropTarget);
        }
    }
    ReleaseAll(dead);
    return hr;
}

HRESULT RevokeDragDrop(HWND hwnd) {
    std::vector<IDropTarget*> released;
    HRESULT hr = S_OK;
    {
        Registrations& registry = DropTargetRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Looked up before the dead entries are taken out, so revoking a window that is already
        // destroyed still succeeds if its entry remains.
        auto found = registry.targets.find(hwnd);
        if (found == registry.targets.end()) {
            hr = DRAGDROP_E_NOTREGISTERED;
        } else {
            released.push_back(found->second);
            registry.targets.erase(found);
        }
        TakeDeadTargets(registry, released);
    }
    ReleaseAll(released);
    return hr;
}

HRESULT CoLockObjectExternal(IUnknown* pUnk, BOOL fLock, BOOL /*fLastUnlockReleases*/) {
    if (pUnk == nullptr) return E_INVALIDARG;
    IUnknown* identity = nullptr;
    // An object can have several interface pointers; COM promises the same IUnknown for all of
    // them, so a lock and an unlock made through different ones meet at one map key.
    const HRESULT hr = pUnk->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    if (FAILED(hr) || identity == nullptr) return FAILED(hr) ? hr : E_UNEXPECTED;
    bool keep = false;  // the query's reference becomes the lock's
    {
        Registrations& registry = DropTargetRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto found = registry.locks.find(identity);
        if (fLock) {
            ++registry.locks[identity];
            keep = true;
        } else if (found != registry.locks.end()) {
            if (--found->second == 0) registry.locks.erase(found);
            // Cannot destroy the object under the mutex, because the query's reference is still
            // held.
            identity->Release();  // the lock's reference
        }
    }
    if (!keep) identity->Release();  // the query's reference
    return S_OK;
}

HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, DWORD* pdwEffect) {
    if (pDataObj == nullptr || pDropSource == nullptr || pdwEffect == nullptr) return E_INVALIDARG;
    Drag drag(pDataObj, pDropSource, dwOKEffects);
    const HCURSOR cursorBefore = GetCursor();
    HWND tracker = platform::CreateMessageWindow(TrackerProcedure);
    // The tracker finds its drag through this pointer, so it is set before capture and timer can
    // send it anything.
    SetWindowLongPtrA(tracker, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&drag));
    SetCapture(tracker);
    SetTimer(tracker, kPollTimer, kPollMilliseconds, nullptr);
    POINT start{0, 0};
    GetCursorPos(&start);
    // The source may end the drag in this first step, in which case the loop is never entered.
    Feed(drag, start);
    bool quit = false;
    int quitCode = 0;
    MSG msg;
    while (!drag.done) {
        if (GetMessageA(&msg, nullptr, 0, 0) == FALSE) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            // No step follows a quit, so the current target is told here that the drag is over.
            LeaveTarget(drag);
            drag.done = true;
            drag.result = DRAGDROP_S_CANCEL;
            break;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            // Keys change the key state or, Escape, end the drag; they reach no window.
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) drag.escape = true;
            Feed(drag, drag.point);
        } else if (IsMouseMessage(msg.message) && msg.hwnd != tracker) {
            // Mouse messages posted to a window belong to the drag as well.
            Feed(drag, ScreenPointOf(msg));
        } else {
            // The tracker's own mouse and timer messages also pass here and reach Feed through
            // TrackerProcedure.
            DispatchMessageA(&msg);
        }
    }
    // Cut before the window is destroyed, so that messages sent during destruction no longer reach
    // the drag on this stack.
    SetWindowLongPtrA(tracker, GWLP_USERDATA, 0);
    DestroyWindow(tracker);  // ends the capture and the timer
    SetCursor(cursorBefore);
    // The loop consumed WM_QUIT, so it is posted again for the caller's own message loop to end
    // on.
    if (quit) PostQuitMessage(quitCode);
    *pdwEffect = drag.effect;
    return drag.result;
}

HRESULT OleQueryCreateFromData(IDataObject* pSrcDataObject) {
    if (pSrcDataObject == nullptr) return E_INVALIDARG;
    const auto offers = [pSrcDataObject](UINT format) {
        if (format == 0) return false;
        FORMATETC wanted{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        // Compared with S_OK because S_FALSE is a success code but no offer.
        return pSrcDataObject->QueryGetData(&wanted) == S_OK;
    };
    // Embeddings and file names come first: data offering both an embedded object and a bitmap
    // answers S_OK, not OLE_S_STATIC.
    for (const char* name : {"Embedded Object", "Embed Source", "FileName"}) {
        if (offers(RegisterClipboardFormatA(name))) return S_OK;
    }
    // CF_BITMAP, CF_METAFILEPICT, CF_DIB, CF_ENHMETAFILE.
    for (UINT format : {2u, 3u, 8u, 14u}) {
        if (offers(format)) return OLE_S_STATIC;
    }
    return S_FALSE;
}
