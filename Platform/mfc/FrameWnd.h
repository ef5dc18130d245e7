#pragma once
// MFC's frame window, as far as a program's main window needs it: made by
// Create with MFC's default frame class (or a class of the caller), through
// PreCreateWindow, and bound to its object from WM_NCCREATE on.  Its
// messages reach the object's WindowProc (the frame's message table): WM_CLOSE
// goes to OnClose, WM_COMMAND to OnCommand, the rest to DefWindowProc.
// When the frame is the application's main window and is destroyed, the
// application's message loop ends (WM_QUIT 0).  PostNcDestroy runs after the
// binding ended; a frame made with new deletes itself there when it wants
// to.
#include "Platform/mfc/WinApp.h"
#include "Platform/ui/DialogWnd.h"

// CalcWindowRect's adjustment kinds.
#define CWnd_adjustBorder 0
#define CWnd_adjustOutside 1

class CFrameWnd : public CWnd {
public:
    // MFC's default rectangle: the window layer's default place and size.
    static const RECT rectDefault;
    // The class PreCreateWindow gives a frame that names none.
    static const char* const sm_pDefaultClassName;  // "AfxFrameOrView42"

    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the window: PreCreateWindow may change the creation record, then
    // CreateWindowEx.  FALSE when PreCreateWindow refuses or the window
    // cannot be made.
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCSTR menuName = nullptr,
                        DWORD exStyle = 0);
    // The base fills in the default frame class (registered at its first
    // use) when the record names none; TRUE.
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    // Grows a client rectangle to the window rectangle.  Windows of the
    // layer have no frame: the base leaves it as it is.
    virtual void CalcWindowRect(LPRECT clientRect, UINT adjustType = CWnd_adjustBorder);
    // The frame's close: the window is destroyed.
    virtual void OnClose();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The class procedure of frames: binds the object being made, ends the
    // application's loop when its main window goes, and routes the rest as
    // CWnd::RoutingProcedure does.
    static LRESULT FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
