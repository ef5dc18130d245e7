#pragma once
// The launcher's frame window: it holds the engine window, keeps it sized
// to its client area, passes focus, mouse and device events on, and turns a
// close request into closing the engine window.  While the project loads a
// splash picture is shown on a thread of its own.
#include <string>

#include "Platform/mfc/FrameWnd.h"

class AniWindow;

// Frame commands and private messages.
constexpr UINT kCommandRunProject = 1024;
constexpr UINT kCommandSplashDone = 1026;
constexpr UINT kMessageSplashEnd = 1027;
constexpr UINT kMessageInvalidateParent = 1028;
// The engine window's user data while a page has disabled all its buttons.
constexpr uint32_t kEngineWindowDisabledMarker = 0xDEADCAFEu;

class LauncherFrame : public CFrameWnd {
public:
    explicit LauncherFrame(const char* caption);
    ~LauncherFrame() override;

    // Command 1024: the launcher's run (LauncherRun.cpp).
    void RunProject();
    // Command 1026: ends the splash and shows the frame.
    void OnSplashDone();
    // Starts the splash thread with the picture.
    void StartSplash(const std::string& picturePath);
    // A close request.
    virtual void CloseEngine();

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void CalcWindowRect(LPRECT clientRect, UINT adjustType = CWnd_adjustBorder) override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    AniWindow* EngineWindowObject() const { return m_pAniWindow; }
    HWND EngineWindow() const { return m_hAniWnd; }
    // The splash window, null while there is none.
    HWND SplashWindow() const;
    const std::string& Title() const { return m_strTitle; }

private:
    void OnPaint();
    void OnSize(UINT type, int width, int height);
    BOOL OnQueryNewPalette();

    AniWindow* m_pAniWindow = nullptr;
    HWND m_hAniWnd = nullptr;
    int m_nNcActive = 0;
    std::string m_strSplashPicture;
    std::string m_strTitle;
    // Set while RunProject runs: the frame is deleted at its end instead of
    // in PostNcDestroy.
    bool m_bRunning = false;
    bool m_bDestroyed = false;

    friend struct LauncherFrameTestAccess;
};

// The procedure put in front of the engine window's own: Ctrl+W (WM_CHAR
// 23) turns the engine into a 640 x 480 child of a 650 x 500 frame at
// (10, 10); every message then goes to the engine window's old procedure.
extern "C" LRESULT DispatchingHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the splash thread (it ends itself when it sees the splash's end, or
// at once when the end came before its window) and joins it.
void EndSplashThread();
