#pragma once
// MFC-style window objects over the window layer: CWnd (a C++ object bound
// to a window handle), CDialog (a modeless dialog from a template resource)
// and dialog data exchange (DDX_Control).
//
// A CWnd bound with Attach only wraps the handle.  One bound with
// SubclassWindow, or a CDialog it created, receives the window's messages in
// its virtual WindowProc; what it leaves goes to DefWindowProc, the window's
// previous procedure.  A handle is bound to at most one object; the binding
// ends with Detach, or when the window is destroyed (WM_NCDESTROY), after
// which PostNcDestroy is called.
//
// CWnd::FromHandle answers the bound object, or a temporary one for a handle
// without; temporary objects of the calling thread live until their window
// is gone.
#include "Platform/ui/Dialog.h"
#include "Platform/ui/ModalDialog.h"
#include "Platform/ui/Window.h"

class CDataExchange;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    static CWnd* FromHandle(HWND window);
    // The bound object only (null for a handle without one).
    static CWnd* FromHandlePermanent(HWND window);
    BOOL Attach(HWND window);
    HWND Detach();
    // Binds the object and routes the window's messages to it.
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // The window that owns a dialog made with this parent: the parent's
    // top-level window; with no parent, the process's active window (the
    // application's main window when there is one); null when there is none.
    static CWnd* GetSafeOwner(CWnd* parent = nullptr);

    virtual BOOL DestroyWindow();
    // Sets the text only when it differs from the current one (a control
    // repaints).  The A form is the same call.
    void SetWindowText(LPCSTR text);
    void SetWindowTextA(LPCSTR text) { SetWindowText(text); }
    int GetWindowText(LPSTR buffer, int size) const;
    int GetWindowTextLength() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, LPSTR buffer, int size) const;
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    CWnd* SetFocus();
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    // Moves dialog data between the controls and the object (DoDataExchange);
    // saveAndValidate FALSE: into the controls.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The window's messages, for an object that routes them: WM_COMMAND goes
    // to OnCommand, WM_DRAWITEM to the child's object (OnChildNotify), the
    // rest to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A message of the pump before it is dispatched; TRUE when taken.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void DoDataExchange(CDataExchange* exchange);
    // A message a child sent its parent about itself (WM_DRAWITEM), handed
    // to the child's object by the parent's WindowProc; TRUE when taken.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // After WM_NCDESTROY, the binding ended.
    virtual void PostNcDestroy() {}

    // The procedure that routes a bound window's messages to its object.
    static LRESULT RoutingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    WNDPROC m_pfnSuper = nullptr;  // the window's procedure before SubclassWindow
};

// A dialog made from a template of the resource module: modeless (Create)
// or modal (DoModal).
class CDialog : public CWnd {
public:
    CDialog();
    CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Makes the dialog window from the RT_DIALOG resource; the owner is the
    // parent's window (none for null).  OnInitDialog runs during creation.
    virtual BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);

    // Runs the dialog of the template given at construction modally
    // (Platform/ui/ModalDialog.h), owned by CWnd::GetSafeOwner of the parent:
    // the owner is disabled while it runs.  Answers the EndDialog result
    // (IDOK after OnOK, IDCANCEL after OnCancel), -1 when the dialog cannot
    // be made.  The window is destroyed before it returns.
    virtual INT_PTR DoModal();

    // WM_INITDIALOG: exchanges the data into the controls (UpdateData(FALSE));
    // TRUE gives the focus to the first control.
    virtual BOOL OnInitDialog();
    // The IDOK and IDCANCEL commands (Enter and Escape through the pump):
    // OnOK takes the data from the controls and ends the dialog, OnCancel
    // ends it.  A modeless dialog ends by being destroyed.
    virtual void OnOK();
    virtual void OnCancel();
    // Ends the dialog: a modal one's loop returns the result; a modeless one
    // is destroyed.
    void EndDialog(int result);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CWnd* m_pParentWnd = nullptr;
    UINT m_nIDHelp = 0;

protected:
    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDTemplate = 0;

private:
    bool m_bModal = false;
    static INT_PTR DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The module whose resources dialogs and strings come from (null: the
// program's).  Libraries that show their own dialogs set it while they
// create them (platform::ScopedResourceModule).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// The data exchange of one UpdateData call.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control of that id, or null (the exchange then fails).
    HWND PrepareCtrl(int id);
    BOOL m_bFailed = FALSE;
};

// Binds the dialog's control of that id to the object, once (a bound
// object stays bound).  A missing control fails the exchange.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

namespace platform {

// Sets the resource module of the calling thread while the object lives.
class ScopedResourceModule {
public:
    explicit ScopedResourceModule(HINSTANCE module) : previous_(AfxGetResourceHandle()) {
        AfxSetResourceHandle(module);
    }
    ~ScopedResourceModule() { AfxSetResourceHandle(previous_); }
    ScopedResourceModule(const ScopedResourceModule&) = delete;
    ScopedResourceModule& operator=(const ScopedResourceModule&) = delete;

private:
    HINSTANCE previous_;
};

}  // namespace platform
