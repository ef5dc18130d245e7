/*
 * Runs windows through their life on the message layer: creation, posting, sending, timers,
 * geometry, painting, injected input and waiting. Most tests register a class whose procedure
 * writes each message to a shared log, then compare that log, or the messages taken from the
 * queue, with the expected order. The log, the queue, the key state, the capture and the screen
 * size outlive a single test, so tests clear the log before they act and drain or reset what they
 * leave behind. A window's backend is settled when it is created, so a backend is selected in a
 * scope around the creation.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/kernel/Error.h"
#include "Platform/process/Process.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "tests/Platform/ui/MessageQueueDrain.h"

namespace {

using uitest::Drain;

// Every message a test window receives, in order.
std::vector<UINT>& Log() {
    // Shared by all windows that use the recording procedure, so a test clears it just before the
    // step it wants to observe.
    static std::vector<UINT> log;
    return log;
}

// The size type and size of the last WM_SIZE a test window received.
struct SizeMessage {
    // For WM_SIZE the type is in wParam, and the width and height are the low and high words of
    // lParam.
    WPARAM type = 0;
    int width = 0;
    int height = 0;
};
SizeMessage& LastSize() {
    static SizeMessage last;
    return last;
}

// Logs first and answers afterwards, so nested messages appear in the order they were entered.
// WM_USER with 4 sends WM_USER + 1 with 5, which returns 5, and the outer call returns 50. The
// rest goes to the default procedure, which creation and painting depend on.
LRESULT MessageRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(message);
    if (message == WM_SIZE) LastSize() = SizeMessage{wParam, LOWORD(lParam), HIWORD(lParam)};
    if (message == WM_USER) {
        // Re-entrant: a message sent while handling another one.
        return SendMessageA(window, WM_USER + 1, wParam + 1, 0) * 10;
    }
    if (message == WM_USER + 1) return static_cast<LRESULT>(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A registered class with 16 extra bytes, removed again at scope end.
struct TestClass {
    // Keeps the pointer and not a copy of the name, so the string must live as long as the object;
    // the tests pass literals. Windows of the class have to be destroyed before the scope ends,
    // because a class in use is not unregistered and the destructor ignores that failure.
    explicit TestClass(const char* name) : name(name) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = MessageRecorder;
        windowClass.cbWndExtra = 16;
        windowClass.lpszClassName = name;
        atom = RegisterClassA(&windowClass);
    }
    ~TestClass() { UnregisterClassA(name, nullptr); }
    const char* name;
    ATOM atom = 0;
};

TEST(WindowMessages, CreationDestructionAndPostedMessagesArriveInOrder) {
    TestClass windowClass("OrderTestClass");
    ASSERT_NE(windowClass.atom, 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    Log().clear();
    // The class was registered in mixed case and is found by a lower-case name.
    HWND window = CreateWindowExA(0, "ordertestclass", "caption", WS_OVERLAPPED, 10, 20, 50, 40, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Creation reports the size before the position, whereas MoveWindow further down reports the
    // position first.
    EXPECT_EQ(Log(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_FALSE(UnregisterClassA("OrderTestClass", nullptr));  // a window still uses it

    Log().clear();
    PostMessageA(window, WM_USER + 5, 1, 0);
    PostMessageA(window, WM_USER + 6, 2, 0);
    PostMessageA(nullptr, WM_USER + 7, 3, 0);  // to the thread
    InvalidateRect(window, nullptr, FALSE);    // WM_PAINT comes after posted ones, once
    // The window was created hidden. Showing it sends messages straight to the procedure, and
    // these are cleared from the log before the queue is read.
    ShowWindow(window, SW_SHOW);
    Log().clear();
    MSG msg;
    std::vector<UINT> taken;
    // The loop ends only because WM_PAINT is dispatched: the default procedure validates the
    // window, and without that the paint message would come back for ever.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(taken, (std::vector<UINT>{WM_USER + 5, WM_USER + 6, WM_USER + 7, WM_PAINT}));

    // Filters: a range, and PM_NOREMOVE leaves the message.
    PostMessageA(window, WM_USER + 8, 0, 0);
    // The key message is queued behind WM_USER + 8, so the filtered calls below have to skip an
    // older message and leave it in place.
    PostMessageA(window, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(PeekMessageA(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_TRUE(PeekMessageA(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    // Nothing in the range is left, and msg still holds the key message, which TranslateMessage
    // needs below.
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_LT(GetKeyState('A'), 0);  // down once the message was taken
    EXPECT_TRUE(TranslateMessage(&msg));
    // The character message was posted by TranslateMessage and so queues behind the older WM_USER
    // + 8. It is a small 'a' because Shift is not down.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 8));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
    // No key-up was posted, so 'A' would still read as down in later tests.
    platform::ResetKeyState();

    // SendMessage calls the procedure at once, also from inside the procedure.
    Log().clear();
    EXPECT_EQ(SendMessageA(window, WM_USER, 4, 0), 50);
    EXPECT_EQ(Log(), (std::vector<UINT>{WM_USER, WM_USER + 1}));

    // Posted to a window that is gone: dropped; WM_QUIT last, with its code.
    PostMessageA(window, WM_USER + 9, 0, 0);
    Log().clear();
    // One posted message is still waiting for this window. It is discarded with the window, which
    // shows below when GetMessageA finds WM_QUIT first.
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(Log(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
    PostQuitMessage(7);
    // GetMessageA returns zero for WM_QUIT, which is what ends an ordinary message loop. The exit
    // code travels in wParam.
    ASSERT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // WM_QUIT was the last message, so a wait of zero milliseconds finds nothing.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    // Refused earlier while the window existed. The destructor of windowClass tries once more at
    // scope end, and its result is not looked at.
    EXPECT_TRUE(UnregisterClassA("OrderTestClass", nullptr));
    EXPECT_EQ(CreateWindowExA(0, "OrderTestClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(WindowMessages, TimersPostWmTimerWhenDue) {
    TestClass windowClass("TimerTestClass");
    HWND window = CreateWindowExA(0, "TimerTestClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // For a window's timer the return value is the id that was asked for, and the same id comes
    // back in wParam.
    ASSERT_EQ(SetTimer(window, 3, 1, nullptr), 3u);
    MSG msg;
    // Blocks until the timer is due. The window is hidden, so no paint message can come first.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_TRUE(KillTimer(window, 3));
    // The first call removed the timer, so there is none left to remove.
    EXPECT_FALSE(KillTimer(window, 3));
    DestroyWindow(window);
}

TEST(WindowMessages, WindowLongsArePointerSizedSlotsAtByteOffsets) {
    TestClass windowClass("LongTestClass");
    HWND window = CreateWindowExA(0, "LongTestClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const auto pointer = reinterpret_cast<LONG_PTR>(&windowClass);
    // Offsets 0, 4 and 12 each act as a slot of their own. As plain bytes, a 64-bit pointer at 0
    // would cover 0 to 7 and the write at 4 would destroy its upper half.
    EXPECT_EQ(SetWindowLongPtrA(window, 0, pointer), 0);
    EXPECT_EQ(SetWindowLongPtrA(window, 4, 0x12345678), 0);
    EXPECT_EQ(SetWindowLongA(window, 12, -5), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, 0), pointer);  // not overlapped by offset 4
    EXPECT_EQ(GetWindowLongA(window, 4), 0x12345678);
    EXPECT_EQ(GetWindowLongA(window, 12), -5);
    // The value does not fit a signed LONG, so it is stored as a negative number and cast back to
    // DWORD for the comparison.
    SetWindowLongA(window, GWL_USERDATA, static_cast<LONG>(0xCAFEBABE));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_USERDATA)), 0xCAFEBABEu);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&MessageRecorder));

    // 16 is the first offset past the extra bytes, 2 falls between slots, and -100 names no window
    // value.
    for (int bad : {16, 2, -100}) {
        // Zero is also a valid slot value, so the error is cleared first and then tells a refusal
        // from a stored zero.
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrA(window, bad), 0) << bad;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << bad;
    }
    DestroyWindow(window);
    // The handle is stale now, and reading through it gives 0 instead of the pointer stored
    // before.
    EXPECT_EQ(GetWindowLongPtrA(window, 0), 0);
    HWND bare = platform::CreateWindowRecord(nullptr, 1, 1);
    EXPECT_EQ(GetWindowLongPtrA(bare, 0), 0);  // no extra bytes
    // Gone again, so that it lies under no point a later test looks at.
    DestroyWindow(bare);
}

TEST(WindowMessages, MaximisingTakesTheScreenAndRestoringGivesTheSizeBack) {
    TestClass windowClass("MaximiseTestClass");
    platform::ScopedWindowBackend headless("headless");
    platform::SetHeadlessScreenSize(800, 600);
    HWND top = CreateWindowExA(0, "MaximiseTestClass", "", WS_OVERLAPPEDWINDOW, 100, 50, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    // Returns the four edges as one vector so that a single comparison covers them and a failure
    // prints them all.
    const auto windowRect = [top] {
        RECT rect{};
        GetWindowRect(top, &rect);
        return std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom};
    };
    // The second round starts from the hidden window the first one left, so it also shows that the
    // normal rectangle survives a full cycle.
    for (const int restore : {SW_RESTORE, SW_SHOWNORMAL}) {
        SCOPED_TRACE(restore);
        // ShowWindow returns whether the window was visible before the call, not whether the call
        // worked.
        EXPECT_FALSE(ShowWindow(top, SW_SHOWMAXIMIZED));  // it was hidden
        EXPECT_TRUE(IsWindowVisible(top));
        EXPECT_TRUE(IsZoomed(top));
        EXPECT_EQ(windowRect(), (std::vector<LONG>{0, 0, 800, 600}));
        EXPECT_EQ(LastSize().type, static_cast<WPARAM>(SIZE_MAXIMIZED));
        EXPECT_EQ(LastSize().width, 800);
        EXPECT_EQ(LastSize().height, 600);

        // Showing it again, maximised or plainly, changes nothing.
        Log().clear();
        ShowWindow(top, SW_SHOWMAXIMIZED);
        ShowWindow(top, SW_SHOW);
        EXPECT_TRUE(IsZoomed(top));
        EXPECT_TRUE(Log().empty());

        EXPECT_TRUE(ShowWindow(top, restore));
        EXPECT_FALSE(IsZoomed(top));
        // The edges from creation: 100 + 200 = 300 and 50 + 100 = 150.
        EXPECT_EQ(windowRect(), (std::vector<LONG>{100, 50, 300, 150}));
        EXPECT_EQ(LastSize().type, static_cast<WPARAM>(SIZE_RESTORED));
        EXPECT_EQ(LastSize().width, 200);
        EXPECT_EQ(LastSize().height, 100);
        ShowWindow(top, SW_HIDE);
    }
    // The screen size belongs to the headless backend and not to this window, so it would carry
    // over into later tests.
    platform::SetHeadlessScreenSize(1024, 768);
    DestroyWindow(top);
    Drain();
}

TEST(WindowMessages, ChildWindowsGeometryAndMouseCapture) {
    TestClass windowClass("GeometryTestClass");
    HWND top =
        CreateWindowExA(0, "GeometryTestClass", "", WS_VISIBLE, 100, 50, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "GeometryTestClass", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    // A child window needs a parent, so creation fails without one.
    EXPECT_EQ(CreateWindowExA(0, "GeometryTestClass", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(child, &rect));
    // Child positions count from the parent's client area: 100 + 10 = 110 and 50 + 20 = 70. The
    // client area starts at the window's corner, as there is no frame to add.
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 70);
    POINT point{1, 2};
    ClientToScreen(child, &point);
    EXPECT_EQ(point.x, 111);
    EXPECT_EQ(point.y, 72);
    EXPECT_TRUE(IsChild(top, child));
    EXPECT_EQ(GetAncestor(child, GA_ROOT), top);

    Log().clear();
    ASSERT_TRUE(MoveWindow(child, 0, 0, 60, 10, TRUE));
    EXPECT_EQ(Log(), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    ASSERT_TRUE(GetClientRect(child, &rect));
    EXPECT_EQ(rect.right, 60);
    EXPECT_EQ(SetCapture(child), nullptr);
    EXPECT_EQ(GetCapture(), child);
    // Destroying the parent destroys the child too, and the capture the child held must be given
    // up with it.
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(GetCapture(), nullptr);
    Drain();
}

// Copies block (x, y, w, h) of a bottom-up 24-bit back buffer (rows counted
// from the bottom) to the window at the same place.
void PresentBlock(HWND window, HDC buffer, int bufferHeight, int x, int y, int w, int h) {
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    // Turns a block counted from the bottom into a top row: in a buffer of 100 rows, y = 0 and h =
    // 5 give 95. The buffer's DC counts rows from the top as the window does, so one value serves
    // source and target.
    const int top = bufferHeight - y - h;
    EXPECT_TRUE(BitBlt(dc, x, top, w, h, buffer, x, top, SRCCOPY));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
}

// An off-screen 24-bit DIB selected into its own memory DC. The pixels can be written directly
// through bits, which belongs to the bitmap and is valid only as long as the bitmap is.
struct BackBuffer {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    BYTE* bits = nullptr;
    BackBuffer(int width, int height) {
        BITMAPINFO info{};
        // The positive height makes the DIB bottom-up, so bits[0] belongs to the bottom-left
        // pixel.
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* pixels = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<BYTE*>(pixels);
        // The DC's original bitmap is kept because it has to be put back before this one can be
        // deleted.
        previous = SelectObject(dc, bitmap);
    }
    ~BackBuffer() {
        // The order matters: a bitmap still selected into a DC cannot be deleted, and the DC must
        // still exist for the selection to be undone.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST(WindowPresent, ABottomUpBlockLandsOnTheMatchingWindowRows) {
    HWND window = platform::CreateWindowRecord(nullptr, 100, 100);
    BackBuffer buffer(100, 100);
    // 100 pixels of 3 bytes make 300, already a multiple of 4, so the rows have no padding.
    const size_t stride = 300;
    for (size_t i = 0; i < stride * 100; ++i) buffer.bits[i] = 0x40;  // everything grey
    buffer.bits[0] = 0xFF;                                            // bottom-left pixel blue
    PresentBlock(window, buffer.dc, 100, 0, 0, 10, 5);
    EXPECT_EQ(platform::WindowPresentCount(window), 1);

    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(window);
    ASSERT_EQ(pixels.width, 100);
    ASSERT_EQ(pixels.height, 100);
    for (int row = 0; row < 100; ++row) {
        // Five rows from the bottom of a window of 100 are rows 95 to 99. The other rows were
        // never drawn and stay 0.
        const BYTE expected = row >= 95 ? 0x40 : 0;
        EXPECT_EQ(pixels.At(9, row)[1], expected) << row;
        EXPECT_EQ(pixels.At(10, row)[1], 0) << row;  // outside the block
    }
    EXPECT_EQ(pixels.At(0, 99)[0], 0xFF);  // the bottom row is the last window row

    // A child draws into its part of the top-level window.
    HWND child = platform::CreateWindowRecord(window, 10, 10);
    // From here the child's (1, 0) is the top-level window's (51, 60), the pixel that is checked
    // from both sides below.
    MoveWindow(child, 50, 60, 10, 10, FALSE);
    HDC dc = GetDC(child);
    RECT fill{0, 0, 2, 1};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    EXPECT_EQ(FillRect(dc, &fill, white), 1);
    ReleaseDC(child, dc);
    DeleteObject(white);
    EXPECT_EQ(platform::HeadlessWindowPixels(window).At(51, 60)[2], 255);
    EXPECT_EQ(platform::HeadlessWindowPixels(child).At(1, 0)[2], 255);
    // The fill ends before x = 2, since a rectangle's right edge is not part of it.
    EXPECT_EQ(platform::HeadlessWindowPixels(child).At(2, 0)[2], 0);

    // The desktop DC has capabilities but no pixels.
    HDC desktop = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(desktop, BITSPIXEL), 24);
    EXPECT_FALSE(BitBlt(desktop, 0, 0, 1, 1, buffer.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(ReleaseDC(nullptr, desktop), 1);
    DestroyWindow(window);
    EXPECT_EQ(platform::HeadlessWindowPixels(window).width, 0);
}

TEST(WindowPresent, SdlDummyDriverOpensAWindowAndPresents) {
    // Overwrites any driver already named, so this test needs no display. It has to come before
    // the SDL backend is selected.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    HWND window = nullptr;
    {
        platform::ScopedWindowBackend sdl("sdl");
        ASSERT_TRUE(sdl.Selected());
        window = platform::CreateWindowRecord(nullptr, 64, 48);
    }
    // The scope that selected SDL has ended, and the window still belongs to that backend.
    ASSERT_EQ(platform::WindowBackendName(window), "sdl");
    BackBuffer buffer(64, 48);
    buffer.bits[0] = 0x80;
    PresentBlock(window, buffer.dc, 48, 0, 0, 64, 48);
    EXPECT_EQ(platform::WindowPresentCount(window), 1);
    // The first byte of the buffer is the blue of its bottom-left pixel, which lands in the last
    // of the 48 rows.
    EXPECT_EQ(platform::HeadlessWindowPixels(window).At(0, 47)[0], 0x80);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // SDL events pass through
    DestroyWindow(window);
}

// Input a backend delivers is routed by the layer: mouse input to the deepest
// visible window under the point (or the capture), double clicks for classes
// that want them, keys to the focus, size changes and exposure of the native
// window.  Routing does not depend on the backend; the headless one injects.
TEST(WindowInput, BackendInputIsRoutedLikeWindowsInput) {
    WNDCLASSA windowClass{};
    // Without this style a double click would not be reported as one, and the shared test class
    // does not set it.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = MessageRecorder;
    windowClass.lpszClassName = "InputTestClass";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND top = nullptr;
    {
        platform::ScopedWindowBackend headless("headless");
        top =
            CreateWindowExA(0, "InputTestClass", "", WS_VISIBLE, 100, 50, 200, 100, nullptr, nullptr, nullptr, nullptr);
    }
    HWND child =
        CreateWindowExA(0, "InputTestClass", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    Drain();
    auto next = [](MSG& msg) { return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE; };
    using Input = platform::ui::WindowInput;
    MSG msg{};

    // The point counts from the top-level client area, and the first flag marks a double click.
    // (15, 25) lies in the child at (10, 20), so the child gets (5, 5), while the screen position
    // is (115, 75).
    ASSERT_TRUE(platform::InjectWindowInput(top, Input{0, WM_LBUTTONDOWN, MK_LBUTTON, 0, 15, 25, true, false}));
    EXPECT_FALSE(platform::InjectWindowInput(child, Input{}));  // only top-level windows have native ones
    ASSERT_TRUE(next(msg));
    EXPECT_EQ(msg.hwnd, child);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDBLCLK));
    EXPECT_EQ(msg.lParam, MAKELPARAM(5, 5));
    EXPECT_EQ(msg.pt.x, 115);
    EXPECT_EQ(msg.pt.y, 75);

    // The same point now goes to the capturing window, in that window's coordinates, although the
    // child lies under it.
    SetCapture(top);
    ASSERT_TRUE(platform::InjectWindowInput(top, Input{0, WM_MOUSEMOVE, 0, 0, 15, 25, false, false}));
    ASSERT_TRUE(next(msg));
    EXPECT_EQ(msg.hwnd, top);
    EXPECT_EQ(msg.lParam, MAKELPARAM(15, 25));
    ReleaseCapture();

    SetFocus(child);
    // Injected at the top-level window but delivered to the child, because keys follow the focus.
    ASSERT_TRUE(platform::InjectWindowInput(top, Input{0, WM_KEYDOWN, 'A', 1, 0, 0, false, false}));
    ASSERT_TRUE(next(msg));
    EXPECT_EQ(msg.hwnd, child);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_LT(GetKeyState('A'), 0);
    // Releases the key so that it does not read as down in later tests.
    ASSERT_TRUE(platform::InjectWindowInput(top, Input{0, WM_KEYUP, 'A', 0, 0, 0, false, false}));
    Drain();

    Log().clear();
    // For a size change the two numbers that hold the mouse position elsewhere are the new width
    // and height.
    ASSERT_TRUE(platform::InjectWindowInput(top, Input{0, WM_SIZE, 0, 0, 120, 60, false, false}));
    Drain();
    RECT client{};
    ASSERT_TRUE(GetClientRect(top, &client));
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 60);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().front(), static_cast<UINT>(WM_SIZE));

    const int presents = platform::WindowPresentCount(top);
    // No message at all, only the last flag, which reports that the native window was exposed. The
    // pixels already held are presented again without the test drawing anything.
    ASSERT_TRUE(platform::InjectWindowInput(top, Input{0, 0, 0, 0, 0, 0, false, true}));
    Drain();
    EXPECT_EQ(platform::WindowPresentCount(top), presents + 1);  // shown again at once

    DestroyWindow(top);
    // Done by hand because no TestClass guards this class, and only after its windows are gone.
    UnregisterClassA("InputTestClass", nullptr);
}

TEST(WindowBackends, OneTableByNameHeadlessFirst) {
    const auto& table = platform::ui::WindowBackendTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_STREQ(table[0].name, "headless");
    EXPECT_STREQ(table[1].name, "sdl");
    // Names are looked up without regard to case, and both spellings give the same table entry.
    EXPECT_EQ(platform::ui::WindowBackendNamed("SDL"), platform::ui::WindowBackendNamed("sdl"));
    EXPECT_EQ(platform::ui::WindowBackendNamed("x11"), nullptr);
    EXPECT_EQ(&platform::ui::FallbackWindowBackend(), platform::ui::WindowBackendNamed("headless"));
    // An unknown name selects nothing. The window created below, while this scope is still open,
    // gets the process's usual backend.
    platform::ScopedWindowBackend unknown("x11");
    EXPECT_FALSE(unknown.Selected());

    // The process's backend is the one OZMAR_WINDOW_BACKEND names (these
    // tests run once without it and once with "sdl"); headless otherwise.
    const char* named = std::getenv("OZMAR_WINDOW_BACKEND");
    // Any value other than exactly "sdl" is expected to give headless, just like an unset
    // variable.
    const std::string expected = named != nullptr && std::string(named) == "sdl" ? "sdl" : "headless";
    HWND window = platform::CreateWindowRecord(nullptr, 8, 8);
    EXPECT_EQ(platform::WindowBackendName(window), expected);
    EXPECT_EQ(platform::WindowBackendName(reinterpret_cast<HWND>(0x4)), "");
    DestroyWindow(window);
}

// A thread waiting for messages sleeps until something is there: a message
// posted from another thread, a timer set from another thread and a timer of
// its own each end the wait long before the wait's limit, whether the window
// is headless or shown through SDL (on an X display the thread then sleeps in
// SDL's event wait).  The bounds are loose: a wait that nothing ends runs the
// full 20 s.
TEST(WindowWaits, PostsAndTimersEndAWaitForMessages) {
    using Clock = std::chrono::steady_clock;
    // The last argument keeps a driver that is already set. The dummy one is only a default for
    // machines without a display.
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Twice the bound that is checked, so a wait that ran to its limit cannot pass for one that
    // was ended early.
    constexpr DWORD kLimit = 20000;
    const auto longest = std::chrono::seconds(10);
    for (const char* backend : {"headless", "sdl"}) {
        SCOPED_TRACE(backend);
        HWND window = nullptr;
        {
            platform::ScopedWindowBackend chosen(backend);
            ASSERT_TRUE(chosen.Selected());
            window = platform::CreateWindowRecord(nullptr, 32, 32);
        }
        ASSERT_EQ(platform::WindowBackendName(window), backend);
        ShowWindow(window, SW_SHOW);
        // Showing the window may queue messages, which would end the first wait before its case
        // has begun.
        Drain();
        const DWORD self = GetCurrentThreadId();
        struct Case {
            const char* what;
            std::function<void()> fromOtherThread;  // null: a timer of this thread
            UINT expected;
        };
        const Case cases[] = {
            {"a posted window message", [window] { PostMessageA(window, WM_USER + 7, 0, 0); }, WM_USER + 7},
            {"a thread message", [self] { PostThreadMessageA(self, WM_USER + 8, 0, 0); }, WM_USER + 8},
            {"a timer set by another thread", [window] { SetTimer(window, 5, 20, nullptr); }, WM_TIMER},
            {"a timer of this thread", nullptr, WM_TIMER},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Clock::time_point start = Clock::now();
            std::thread other;
            // An empty std::function tests as false and selects the branch that sets the timer on
            // this thread.
            if (c.fromOtherThread) {
                other = std::thread([&c] {
                    // Gives this thread time to enter the wait, so that the message has to wake it
                    // and is not simply found in the queue.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    c.fromOtherThread();
                });
            } else {
                ASSERT_NE(SetTimer(window, 5, 30, nullptr), 0u);
            }
            // The display may send something else first (exposure): that
            // is handled and the wait taken again.
            bool arrived = false;
            // Leaves the loop when the expected message came or when the wait timed out, so a wait
            // that nothing ends fails the test and does not hang it.
            while (!arrived && MsgWaitForMultipleObjects(0, nullptr, FALSE, kLimit, QS_ALLINPUT) == WAIT_OBJECT_0) {
                MSG msg{};
                // Empties the queue even after the expected message is found, so that nothing is
                // left to end the next wait.
                while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    if (msg.message == c.expected) arrived = true;
                    else DispatchMessageA(&msg);
                }
            }
            const auto waited = Clock::now() - start;
            // Joined before anything is checked, because the thread refers to this round's case
            // and a std::thread destroyed while joinable ends the process.
            if (other.joinable()) other.join();
            EXPECT_TRUE(arrived);
            EXPECT_LT(waited, longest);
            // The earliest event is this thread's own timer at 30 ms; the other cases take at
            // least the 50 ms of sleep. A shorter wait means something else ended it.
            EXPECT_GE(waited, std::chrono::milliseconds(19));
            // A timer repeats until it is removed, and a leftover one would end the next case's
            // wait. Where no timer was set, the call finds nothing and its result is ignored.
            KillTimer(window, 5);
            Drain();
        }
        DestroyWindow(window);
    }
}

}  // namespace
