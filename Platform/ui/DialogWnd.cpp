/*
 * Binds C++ objects to window handles, routes window messages into their virtual methods and
 * builds template dialogs on top of that. A process-wide map under a mutex holds the bindings,
 * while temporary wrappers, the dialog being created and the resource module are kept per thread.
 * SubclassWindow puts RoutingProcedure in front of a window's own procedure; it looks up the
 * object and calls its WindowProc, and what that leaves goes on to the saved procedure.
 * CDialog::Create leaves its object in a thread variable for DialogProcedure to bind. WM_NCDESTROY
 * ends a routed binding, after which the object may be gone.
 */
#include "Platform/ui/DialogWnd.h"

#include "Platform/ui/Button.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Objects bound to windows, for every thread.
struct Bindings {
    // Not recursive, and window calls can send messages whose routing looks up the map, so it is
    // held only around access to the map.
    std::mutex mutex;
    std::unordered_map<HWND, CWnd*> objects;
};

Bindings& AllBindings() {
    static auto* bindings = new Bindings;  // windows may outlive static destructors
    return *bindings;
}

// Wrappers of handles without an object, made by FromHandle on this thread.
struct TemporaryWrappers {
    std::unordered_map<HWND, std::unique_ptr<CWnd>> wrappers;
    // ~CWnd destroys the window of a non-null handle, so the handles are cleared before the
    // wrappers are freed.
    ~TemporaryWrappers() {
        for (auto& [window, wrapper] : wrappers) wrapper->m_hWnd = nullptr;  // never destroys the window
    }
};

thread_local TemporaryWrappers t_temporary;
// Carries the object from Create to DialogProcedure, which is given no object pointer.
thread_local CDialog* t_dialogBeingCreated = nullptr;
thread_local HINSTANCE t_resourceModule = nullptr;

}  // namespace

// ---- CWnd --------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // The derived part is already gone here, so messages sent during the call reach CWnd's own
    // virtual methods. Call Detach beforehand to keep the window.
    if (m_hWnd != nullptr) CWnd::DestroyWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    if (window == nullptr) return nullptr;
    Bindings& bindings = AllBindings();
    std::lock_guard<std::mutex> lock(bindings.mutex);
    auto it = bindings.objects.find(window);
    return it != bindings.objects.end() ? it->second : nullptr;
}

// A temporary wrapper is not entered in the bindings, so no messages are routed to it. A later
// call on this thread may free it once its window is gone, so callers should not store the
// pointer.
CWnd* CWnd::FromHandle(HWND window) {
    if (window == nullptr) return nullptr;
    if (CWnd* bound = FromHandlePermanent(window)) return bound;
    auto& wrappers = t_temporary.wrappers;
    // Wrappers of windows that are gone go first.
    for (auto it = wrappers.begin(); it != wrappers.end();) {
        if (!::IsWindow(it->first)) {
            it->second->m_hWnd = nullptr;
            it = wrappers.erase(it);
        } else {
            ++it;
        }
    }
    if (!::IsWindow(window)) return nullptr;
    // The slot is empty only the first time; further calls for the same window answer the same
    // wrapper.
    std::unique_ptr<CWnd>& wrapper = wrappers[window];
    if (!wrapper) {
        wrapper = std::make_unique<CWnd>();
        wrapper->m_hWnd = window;
    }
    return wrapper.get();
}

BOOL CWnd::Attach(HWND window) {
    if (window == nullptr || m_hWnd != nullptr || !::IsWindow(window)) return FALSE;
    Bindings& bindings = AllBindings();
    std::lock_guard<std::mutex> lock(bindings.mutex);
    // emplace does not overwrite, so a handle that already has an object makes the call fail and
    // keeps its binding.
    if (!bindings.objects.emplace(window, this).second) return FALSE;
    m_hWnd = window;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND window = m_hWnd;
    if (window != nullptr) {
        Bindings& bindings = AllBindings();
        std::lock_guard<std::mutex> lock(bindings.mutex);
        auto it = bindings.objects.find(window);
        // A temporary wrapper may hold a handle that has since been bound to another object, whose
        // entry must stay.
        if (it != bindings.objects.end() && it->second == this) bindings.objects.erase(it);
    }
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
    // Binding comes first because RoutingProcedure finds the object through it; when it fails, the
    // window keeps its procedure.
    if (!Attach(window)) return FALSE;
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::RoutingProcedure)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (parent == nullptr) return FALSE;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    // An object bound with Attach only has no saved procedure, so it answers null and stays bound.
    if (m_hWnd == nullptr || m_pfnSuper == nullptr) return nullptr;
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    // Detach comes last because it clears m_hWnd, which restoring the procedure needs.
    return Detach();
}

LRESULT CWnd::RoutingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* object = FromHandlePermanent(window);
    if (object == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The previous procedure runs while the handle and m_pfnSuper are still set. PostNcDestroy
        // goes last, as an override may delete the object, so the result waits in a local.
        // WindowProc is not called for this message.
        const LRESULT result = object->DefWindowProc(message, wParam, lParam);
        object->Detach();
        object->m_pfnSuper = nullptr;
        object->PostNcDestroy();
        return result;
    }
    return object->WindowProc(message, wParam, lParam);
}

CWnd* CWnd::GetSafeOwner(CWnd* parent) {
    HWND window = parent != nullptr ? parent->m_hWnd : ::GetActiveWindow();
    // Climbs from a control to its top-level window. A parent object without a window gives null
    // and does not fall back to the active window.
    while (window != nullptr && (static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE)) & WS_CHILD) != 0) {
        window = ::GetParent(window);
    }
    return FromHandle(window);
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    HWND window = m_hWnd;
    // A routed object's binding ends with WM_NCDESTROY, whose PostNcDestroy
    // may delete the object: it is not touched after the window is gone.
    const bool bound = FromHandlePermanent(window) == this;
    const BOOL destroyed = ::DestroyWindow(window);
    if (::IsWindow(window)) return destroyed;
    // An object that only wraps the handle sees no WM_NCDESTROY.
    if (CWnd* attached = FromHandlePermanent(window)) {
        attached->Detach();
    } else if (!bound && m_hWnd == window) {
        Detach();
    }
    return destroyed;
}

void CWnd::SetWindowText(LPCSTR text) {
    if (m_hWnd == nullptr) return;
    char current[1024] = "";
    const int length = ::GetWindowTextA(m_hWnd, current, sizeof current);
    const std::string wanted = text != nullptr ? text : "";
    // A length of 1023 may mean that the copy was cut, so the comparison counts only below that;
    // otherwise the text is set again.
    if (length < static_cast<int>(sizeof current) - 1 && wanted == current) return;
    ::SetWindowTextA(m_hWnd, wanted.c_str());
    // A control shows its text in its pixels.
    if ((static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)) & WS_CHILD) != 0) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

int CWnd::GetWindowText(LPSTR buffer, int size) const {
    if (m_hWnd == nullptr) {
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    return ::GetWindowTextA(m_hWnd, buffer, size);
}

int CWnd::GetWindowTextLength() const {
    if (m_hWnd == nullptr) return 0;
    std::string text(4096, '\0');
    return ::GetWindowTextA(m_hWnd, text.data(), static_cast<int>(text.size()));
}

BOOL CWnd::EnableWindow(BOOL enable) { return m_hWnd != nullptr ? ::EnableWindow(m_hWnd, enable) : FALSE; }

BOOL CWnd::IsWindowEnabled() const { return m_hWnd != nullptr ? ::IsWindowEnabled(m_hWnd) : FALSE; }

BOOL CWnd::ShowWindow(int command) { return m_hWnd != nullptr ? ::ShowWindow(m_hWnd, command) : FALSE; }

BOOL CWnd::IsWindowVisible() const { return m_hWnd != nullptr ? ::IsWindowVisible(m_hWnd) : FALSE; }

CWnd* CWnd::GetDlgItem(int id) const { return m_hWnd != nullptr ? FromHandle(::GetDlgItem(m_hWnd, id)) : nullptr; }

int CWnd::GetDlgCtrlID() const { return m_hWnd != nullptr ? ::GetDlgCtrlID(m_hWnd) : 0; }

void CWnd::SetDlgItemText(int id, LPCSTR text) {
    if (CWnd* control = GetDlgItem(id)) control->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, LPSTR buffer, int size) const {
    if (CWnd* control = GetDlgItem(id)) return control->GetWindowText(buffer, size);
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
}

CWnd* CWnd::GetParent() const { return m_hWnd != nullptr ? FromHandle(::GetParent(m_hWnd)) : nullptr; }

CWnd* CWnd::GetOwner() const {
    if (m_hWnd == nullptr) return nullptr;
    return FromHandle(reinterpret_cast<HWND>(::GetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT)));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd != nullptr ? ::SendMessageA(m_hWnd, message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd != nullptr ? ::PostMessageA(m_hWnd, message, wParam, lParam) : FALSE;
}

void CWnd::Invalidate(BOOL erase) {
    if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::UpdateWindow() {
    if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }

void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    // Lives for this one call. A failure only sets m_bFailed, so DoDataExchange still runs to its
    // end and the answer covers all its fields.
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return exchange.m_bFailed ? FALSE : TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && OnCommand(wParam, lParam)) return 0;
    if (message == WM_DRAWITEM && lParam != 0) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        LRESULT result = 0;
        // Only bound objects are asked, since a temporary wrapper is a plain CWnd whose
        // OnChildNotify declines.
        if (CWnd* child = FromHandlePermanent(item->hwndItem);
            child != nullptr && child->OnChildNotify(message, wParam, lParam, &result)) {
            return TRUE;
        }
    }
    return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::DoDataExchange(CDataExchange*) {}

// ---- CDialog -----------------------------------------------------------------------

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_pParentWnd(parent), m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_nIDTemplate(templateId) {}

CDialog::~CDialog() {
    // Destroyed here and not left to ~CWnd, so that the messages of the destruction still reach
    // CDialog::WindowProc.
    if (m_hWnd != nullptr) CWnd::DestroyWindow();
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
    if (m_hWnd != nullptr) return FALSE;
    m_lpszTemplateName = templateName;
    // MAKEINTRESOURCE carries the number in the pointer value itself. For a name, m_nIDTemplate
    // keeps its earlier value.
    if (IS_INTRESOURCE(templateName)) m_nIDTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
    CDialog* outer = t_dialogBeingCreated;
    t_dialogBeingCreated = this;
    HWND window = ::CreateDialogParamA(AfxGetResourceHandle(), templateName,
                                       parent != nullptr ? parent->m_hWnd : nullptr, &CDialog::DialogProcedure, 0);
    // Also clears the slot when creation failed before a first message, so that no later dialog is
    // bound to this object.
    t_dialogBeingCreated = outer;
    // The handles differ when the object was not bound, or when the window was destroyed while it
    // was being made.
    return window != nullptr && m_hWnd == window ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCE(templateId), parent); }

INT_PTR CDialog::DialogProcedure(HWND window, UINT, WPARAM, LPARAM) {
    // The first message of a dialog that CDialog::Create is making binds it
    // to its object; from then on its messages go through the object.
    if (t_dialogBeingCreated != nullptr && FromHandlePermanent(window) == nullptr) {
        CDialog* dialog = t_dialogBeingCreated;
        // Cleared before anything else, so that a dialog created from this one's handlers is not
        // bound to the same object.
        t_dialogBeingCreated = nullptr;
        dialog->SubclassWindow(window);
    }
    // FALSE leaves the message to the default dialog handling. The message that causes the binding
    // is not passed on to the object.
    return FALSE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed exchange keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
    // A modal dialog only gets its result set here; DoModal destroys the window after the loop.
    if (m_bModal) {
        ::EndDialog(m_hWnd, result);
        return;
    }
    // PostNcDestroy may delete the object during this call, so nothing may touch members after it.
    DestroyWindow();
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd != nullptr || m_lpszTemplateName == nullptr) return -1;
    CWnd* ownerObject = GetSafeOwner(m_pParentWnd);
    // The handle is kept apart from the object, because a temporary wrapper may be freed while the
    // loop runs.
    HWND owner = ownerObject != nullptr ? ownerObject->m_hWnd : nullptr;
    // True only when this call disabled the owner. An owner that was already disabled, for example
    // by an outer modal dialog, stays so afterwards.
    const bool disabled = owner != nullptr && ::IsWindowEnabled(owner) && (::EnableWindow(owner, FALSE), true);
    m_bModal = true;
    INT_PTR result = -1;
    if (Create(m_lpszTemplateName, owner != nullptr ? ownerObject : nullptr)) {
        result = platform::ui::RunModalLoop(m_hWnd, nullptr);
    }
    // The owner is enabled before the dialog's window goes, so that it can take the activation.
    if (disabled) ::EnableWindow(owner, TRUE);
    if (owner != nullptr && ::IsWindow(owner)) ::SetActiveWindow(owner);
    if (m_hWnd != nullptr) CWnd::DestroyWindow();
    // Written after the window is destroyed, so PostNcDestroy must not delete an object that runs
    // in DoModal.
    m_bModal = false;
    return result;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog();
    // These two ids are taken before CWnd::WindowProc, so OnCommand does not see their clicks.
    // After OnOK or OnCancel a modeless object may be deleted, hence the immediate return.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// TRUE means that the dialog has already processed the message, for example Tab or Enter, and the
// pump must not dispatch it.
BOOL CDialog::PreTranslateMessage(MSG* msg) { return m_hWnd != nullptr ? ::IsDialogMessageA(m_hWnd, msg) : FALSE; }

HINSTANCE AfxGetResourceHandle() { return t_resourceModule; }

// Affects the calling thread only; each thread starts with null.
void AfxSetResourceHandle(HINSTANCE module) { t_resourceModule = module; }

// ---- Data exchange -------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = m_pDlgWnd != nullptr ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    if (control == nullptr) m_bFailed = TRUE;
    return control;
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
    // UpdateData runs again on OnOK, so an object that is already bound is skipped and not counted
    // as a failure.
    if (exchange == nullptr || control.m_hWnd != nullptr) return;
    HWND window = exchange->PrepareCtrl(id);
    // Subclassing also fails when the control already belongs to another object.
    if (window != nullptr && !control.SubclassWindow(window)) exchange->m_bFailed = TRUE;
}
