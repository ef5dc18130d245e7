#pragma once
// The engine window and its message dispatchers.  Every page draws into an
// engine window (`AniWindow`): the host's window made by a launcher, or a
// window of its own for a window page.  The window's procedure hands each
// message to its dispatchers (`DummyWindow`), newest first; a dispatcher
// belongs to one client (`DWndClient`: a page, the CD-audio player) and calls
// the client's handlers registered for the message.  A client without an
// engine window gets a hidden window of its own from its dispatcher, used
// only to receive notifications.
//
// Message parameters are pointer-sized (WPARAM, LPARAM) so that handlers can
// carry pointers; handler results are LRESULT.
#include <list>

#include "Platform/ui/Window.h"
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"

class AniWindow;
class DummyWindow;

// A client of a dispatcher: a page or the CD-audio player.
class DWndClient {
public:
    // The client object as a DWndClient: the object handlers are called on.
    virtual DWndClient* PtrUmbastler() = 0;
    // The frame of the client's window changed size; nothing here.
    virtual void FrameSizeChanged(int width, int height);
    // Deletes the dispatcher.
    virtual ~DWndClient();
    DWndClient(const DWndClient&) = delete;
    DWndClient& operator=(const DWndClient&) = delete;

    HWND m_hWnd = nullptr;                  // the dispatcher's window
    DummyWindow* m_pDummyWindow = nullptr;  // owned

protected:
    // The dispatcher makes a hidden window of its own.
    DWndClient();
    // The dispatcher attaches to the engine window; with a null window it
    // attaches to nothing and the client has no window.
    explicit DWndClient(AniWindow* window);
};

// The message handlers of a client, by message number.
class DummyWindow {
public:
    // The handler kinds differ by the handler's signature; those with a
    // handled flag may end the dispatch, the others never do.
    using HandlerWL = LRESULT (DWndClient::*)(WPARAM, LPARAM);
    using Handler_ = LRESULT (DWndClient::*)();
    using HandlervWL = void (DWndClient::*)(WPARAM, LPARAM);
    using Handlerv_ = void (DWndClient::*)();
    using HandlerWLR = LRESULT (DWndClient::*)(WPARAM, LPARAM, bool&);
    using Handler_R = LRESULT (DWndClient::*)(bool&);
    using HandlervWLR = void (DWndClient::*)(WPARAM, LPARAM, bool&);
    using Handlerv_R = void (DWndClient::*)(bool&);

    // One registered handler.
    class OnMessage {
    public:
        explicit OnMessage(UINT message) : m_nMessage(message) {}
        virtual LRESULT On(DWndClient* client, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
        virtual ~OnMessage() = default;
        OnMessage(const OnMessage&) = delete;
        OnMessage& operator=(const OnMessage&) = delete;

        bool IsForMessage(UINT message) const { return message == m_nMessage; }
        void Kill() { delete this; }

    private:
        UINT m_nMessage;
    };

    // Makes a hidden top-level window of its own ("OzmarMessageWatcher").
    explicit DummyWindow(DWndClient* client);
    // Attaches to the engine window (null: to nothing).
    DummyWindow(DWndClient* client, AniWindow* window);
    ~DummyWindow();
    DummyWindow(const DummyWindow&) = delete;
    DummyWindow& operator=(const DummyWindow&) = delete;

    void SetOnMessage(UINT message, HandlerWL handler);
    void SetOnMessage(UINT message, Handler_ handler);
    void SetOnMessage(UINT message, HandlervWL handler);
    void SetOnMessage(UINT message, Handlerv_ handler);
    void SetOnMessage(UINT message, HandlerWLR handler);
    void SetOnMessage(UINT message, Handler_R handler);
    void SetOnMessage(UINT message, HandlervWLR handler);
    void SetOnMessage(UINT message, Handlerv_R handler);

    // Calls the handlers of the message in registration order until one sets
    // handled, and answers its result; 0 when none does.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // The procedure of the own windows' class.
    static LRESULT staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The client's FrameSizeChanged.
    void FrameSizeChanged(int width, int height);

    HWND GetHWnd() const { return m_hWnd; }
    DWndClient* GetClient() const { return m_pClient; }
    AniWindow* GetAniWindow() const { return m_pAniWindow; }

    static const char* const sm_pWindowClassName;  // "OzmarMessageWatcher"

private:
    void Append(OnMessage* handler) { m_Handlers.push_back(handler); }

    HWND m_hWnd = nullptr;
    DWndClient* m_pClient = nullptr;
    std::list<OnMessage*> m_Handlers;
    int m_bOwnWindow = 0;
    AniWindow* m_pAniWindow = nullptr;

    static int sm_Initialized;  // number of own windows
};

// An engine window: a window of the engine's class whose procedure feeds
// its dispatchers.
class AniWindow {
public:
    using DispatchFunction = LRESULT (DummyWindow::*)(UINT, WPARAM, LPARAM, bool&);

    // With a rectangle, its left and top place the window and its right and
    // bottom are the width and height; without, the window is 640 x 480,
    // centred on the parent's display.  A null class name is
    // "OzmarAnimationWindowNeu"; every window uses the class the first of
    // the existing engine windows registered.
    AniWindow(HWND parent, DWORD style, RECT* rect, const char* className, DWORD exStyle);
    ~AniWindow();
    AniWindow(const AniWindow&) = delete;
    AniWindow& operator=(const AniWindow&) = delete;

    // Puts a dispatcher in front of the others.
    void AddDispatcher(DummyWindow* dispatcher, DispatchFunction function);
    // Removes the first record of that dispatcher and function.
    void RemoveDispatcher(DummyWindow* dispatcher, DispatchFunction function);

    static LRESULT staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Hands the message to the dispatchers under the window lock; what none
    // handles goes to DefWindowProc, except WM_CLOSE, which answers 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

    // Sizes the window (centred windows are also moved); below the minimum
    // nothing happens.
    void SetSize(int width, int height);
    void SetMinSize(int width, int height);
    // The host frame's client size changed: the frame is grown to the
    // minimum, then every dispatcher's client learns the size.
    void FrameSizeChanged(int width, int height);

    // Enter and leave the window lock (recursive).  Taken after the page lock.
    static void Lock();
    static void Unlock();

    HWND GetHWnd() const { return m_hWnd; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    static const char* const sm_pWindowClassName;  // "OzmarAnimationWindowNeu"

private:
    struct Dispatcher {
        DummyWindow* window;
        DispatchFunction function;
    };

    std::list<Dispatcher> m_Dispatchers;
    HWND m_hWnd = nullptr;
    int m_bCentred = 0;
    int m_nWidth = -1;
    int m_nHeight = -1;
    int m_nMinWidth = -1;
    int m_nMinHeight = -1;
};
