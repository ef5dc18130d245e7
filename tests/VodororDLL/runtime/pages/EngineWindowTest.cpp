/*
 * Checks the engine's window class: its registration, placement, minimum size and the passing of
 * messages and size changes to its clients. Each Client attaches to an AniWindow and writes the
 * handlers called on it into a log shared by the test, so the log shows the order across clients.
 * Messages go from SendMessageA through the window's dispatchers, newest first, until a handler
 * sets the handled flag, and otherwise to the default procedure. Size changes take a path of their
 * own through FrameSizeChanged, which raises them to the minimum first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "tests/VodororDLL/support/WindowCaption.h"

namespace {

using testing_windows::WindowCaption;

// A client that records the handlers called on it.
class Client : public DWndClient {
public:
    // No log is set, so a client made this way must not get any of the recording calls below.
    Client() = default;  // a hidden window of its own
    // The log is borrowed and has to outlive the client; tests declare it first.
    explicit Client(AniWindow* window, std::vector<std::string>* calls, const char* name)
        : DWndClient(window), calls_(calls), name_(name) {}

    DWndClient* PtrUmbastler() override { return this; }
    void FrameSizeChanged(int width, int height) override {
        calls_->push_back(name_ + " size " + std::to_string(width) + "x" + std::to_string(height));
    }

    // Takes the message and answers 42.
    LRESULT Take(WPARAM, LPARAM, bool& handled) {
        calls_->push_back(name_ + " take");
        handled = true;
        return 42;
    }
    // Sees the message without a handled flag.
    void See(WPARAM, LPARAM) { calls_->push_back(name_ + " see"); }
    // Has a handled flag but leaves it.
    void Pass(bool&) { calls_->push_back(name_ + " pass"); }

private:
    // Several clients write to the same vector, which makes their relative order visible.
    std::vector<std::string>* calls_ = nullptr;
    std::string name_;
};

// The last two fields carry a width and a height, not the right and bottom edges: that is how
// AniWindow reads its rectangle, whereas GetWindowRect returns edges.
RECT RectAt(int left, int top, int width, int height) { return RECT{left, top, width, height}; }

// Only the success of the lookup matters; the filled structure is thrown away.
bool ClassExists(const char* name) {
    WNDCLASSA windowClass{};
    return GetClassInfoA(nullptr, name, &windowClass) != 0;
}

TEST(EngineWindow, WindowsShareTheClassOfTheFirstWhileAnyExists) {
    RECT rect = RectAt(0, 0, 100, 80);
    auto* first = new AniWindow(nullptr, WS_POPUP, &rect, "EngineClassOne", 0);
    // The class is already registered, so the second name goes unused, even for the caption.
    auto* second = new AniWindow(nullptr, WS_POPUP, &rect, "EngineClassTwo", 0);
    EXPECT_TRUE(ClassExists("EngineClassOne"));
    EXPECT_FALSE(ClassExists("EngineClassTwo"));
    EXPECT_EQ(WindowCaption(second->GetHWnd()), "EngineClassOne") << "the caption is the class name";

    delete first;
    EXPECT_TRUE(ClassExists("EngineClassOne")) << "the second window still uses it";
    // The last window takes the class with it, so the next one can register under a new name.
    delete second;
    EXPECT_FALSE(ClassExists("EngineClassOne"));

    AniWindow third(nullptr, WS_POPUP, &rect, "EngineClassThree", 0);
    EXPECT_TRUE(ClassExists("EngineClassThree"));
    // This window has no name of its own, but the class of the third is still in use, so the
    // default class name is not registered.
    AniWindow fourth(nullptr, WS_POPUP, nullptr, nullptr, 0);
    EXPECT_FALSE(ClassExists(AniWindow::sm_pWindowClassName));
}

TEST(EngineWindow, PlacesByRectangleOrCentresOnTheDisplay) {
    RECT rect = RectAt(30, 40, 200, 150);
    AniWindow placed(nullptr, WS_POPUP, &rect, nullptr, 0);
    RECT bounds{};
    GetWindowRect(placed.GetHWnd(), &bounds);
    EXPECT_EQ(bounds.left, 30);
    EXPECT_EQ(bounds.top, 40);
    EXPECT_EQ(bounds.right - bounds.left, 200);
    EXPECT_EQ(bounds.bottom - bounds.top, 150);

    // Without a rectangle the window is 640 x 480 and centred.
    AniWindow centred(nullptr, WS_POPUP, nullptr, nullptr, 0);
    GetWindowRect(centred.GetHWnd(), &bounds);
    // Read from the system instead of written as constants, because another test here changes the
    // display size.
    const int displayWidth = GetSystemMetrics(SM_CXSCREEN);
    const int displayHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(bounds.left, (displayWidth - 640) / 2);
    EXPECT_EQ(bounds.top, (displayHeight - 480) / 2);

    // A centred window stays centred when its size changes.
    centred.SetSize(300, 200);
    GetWindowRect(centred.GetHWnd(), &bounds);
    EXPECT_EQ(bounds.left, (displayWidth - 300) / 2);
    EXPECT_EQ(bounds.top, (displayHeight - 200) / 2);
    EXPECT_EQ(bounds.right - bounds.left, 300);
    // A placed one keeps its place.
    placed.SetSize(120, 90);
    GetWindowRect(placed.GetHWnd(), &bounds);
    EXPECT_EQ(bounds.left, 30);
    EXPECT_EQ(bounds.bottom - bounds.top, 90);
}

TEST(EngineWindow, SetSizeBelowTheMinimumStoresNothing) {
    RECT rect = RectAt(0, 0, 100, 80);
    AniWindow window(nullptr, WS_POPUP, &rect, nullptr, 0);
    window.SetMinSize(50, 40);
    // The height of 300 would do, but one side below the minimum is enough to reject both.
    window.SetSize(49, 300);
    // -1 means no size has been stored; the 100 x 80 given at creation does not count as one.
    EXPECT_EQ(window.GetWidth(), -1);
    EXPECT_EQ(window.GetHeight(), -1);
    RECT client{};
    GetClientRect(window.GetHWnd(), &client);
    EXPECT_EQ(client.right, 100);

    // Exactly the minimum is accepted.
    window.SetSize(50, 40);
    EXPECT_EQ(window.GetWidth(), 50);
    GetClientRect(window.GetHWnd(), &client);
    EXPECT_EQ(client.right, 50);
    EXPECT_EQ(client.bottom, 40);
}

TEST(EngineWindow, DispatchEndsAtTheFirstHandledFlagNewestDispatcherFirst) {
    RECT rect = RectAt(0, 0, 100, 80);
    AniWindow window(nullptr, WS_POPUP, &rect, nullptr, 0);
    std::vector<std::string> calls;
    // The order of construction matters: the client made last is asked first.
    Client older(&window, &calls, "older");
    Client newer(&window, &calls, "newer");
    constexpr UINT kMessage = WM_USER + 7;
    // The type in the cast tells which arguments a handler gets: WLR has both parameters, the
    // handled flag and a result, vWL only the parameters, v_R only the flag.
    older.m_pDummyWindow->SetOnMessage(kMessage, static_cast<DummyWindow::HandlerWLR>(&Client::Take));
    newer.m_pDummyWindow->SetOnMessage(kMessage, static_cast<DummyWindow::HandlervWL>(&Client::See));
    newer.m_pDummyWindow->SetOnMessage(kMessage, static_cast<DummyWindow::Handlerv_R>(&Client::Pass));
    newer.m_pDummyWindow->SetOnMessage(kMessage + 1, static_cast<DummyWindow::HandlerWLR>(&Client::Take));

    // The newer client's two handlers run in the order they were set. One has no flag and the
    // other leaves it false, so the message goes on to the older client, whose 42 becomes the
    // result of SendMessageA.
    EXPECT_EQ(SendMessageA(window.GetHWnd(), kMessage, 0, 0), 42);
    EXPECT_EQ(calls, (std::vector<std::string>{"newer see", "newer pass", "older take"}));

    calls.clear();
    EXPECT_EQ(SendMessageA(window.GetHWnd(), kMessage + 1, 0, 0), 42);
    EXPECT_EQ(calls, std::vector<std::string>{"newer take"}) << "the older dispatcher is not asked";
}

TEST(EngineWindow, UnhandledMessagesReachTheDefaultProcedureButClose) {
    RECT rect = RectAt(0, 0, 100, 80);
    AniWindow window(nullptr, WS_POPUP, &rect, nullptr, 0);
    std::vector<std::string> calls;
    Client client(&window, &calls, "client");
    client.m_pDummyWindow->SetOnMessage(WM_NCCREATE, static_cast<DummyWindow::HandlervWL>(&Client::See));

    // The default procedure answers WM_NCCREATE with TRUE, also after a
    // handler without handled flag saw it.
    EXPECT_EQ(SendMessageA(window.GetHWnd(), WM_NCCREATE, 0, 0), TRUE);
    EXPECT_EQ(calls, std::vector<std::string>{"client see"});
    // The default procedure would destroy the window.
    EXPECT_EQ(SendMessageA(window.GetHWnd(), WM_CLOSE, 0, 0), 0);
    // A closed window would be gone by now; the 0 above came without reaching the default
    // procedure.
    EXPECT_TRUE(IsWindow(window.GetHWnd()));
}

TEST(EngineWindow, RemovedDispatchersHearNothing) {
    RECT rect = RectAt(0, 0, 100, 80);
    AniWindow window(nullptr, WS_POPUP, &rect, nullptr, 0);
    std::vector<std::string> calls;
    Client client(&window, &calls, "client");
    client.m_pDummyWindow->SetOnMessage(WM_USER, static_cast<DummyWindow::HandlervWL>(&Client::See));
    // A dispatcher is named by object and method together, and the same pair adds it again below.
    window.RemoveDispatcher(client.m_pDummyWindow, &DummyWindow::WindowProc);
    SendMessageA(window.GetHWnd(), WM_USER, 0, 0);
    EXPECT_TRUE(calls.empty());
    // The handler set before the removal is still in place, so it needs no second SetOnMessage.
    // One entry in the log shows that the message arrives once.
    window.AddDispatcher(client.m_pDummyWindow, &DummyWindow::WindowProc);
    SendMessageA(window.GetHWnd(), WM_USER, 0, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"client see"});
}

TEST(EngineWindow, FrameSizeChangesReachEveryClientAtLeastAtTheMinimum) {
    HWND frame = platform::CreateWindowRecord(nullptr, 400, 300);
    RECT rect = RectAt(0, 0, 100, 80);
    AniWindow window(frame, WS_CHILD, &rect, nullptr, 0);
    std::vector<std::string> calls;
    Client first(&window, &calls, "first");
    Client second(&window, &calls, "second");

    // Reports a size without resizing the frame itself, which is still 400 x 300 when SetMinSize
    // reads it below.
    window.FrameSizeChanged(320, 200);
    EXPECT_EQ(calls, (std::vector<std::string>{"second size 320x200", "first size 320x200"}));

    calls.clear();
    window.SetMinSize(350, 250);
    // The stored size (none yet) is below the minimum: the frame's size is
    // passed on, raised to the minimum, and the frame grows.
    EXPECT_EQ(calls, (std::vector<std::string>{"second size 400x300", "first size 400x300"}));
    calls.clear();
    window.FrameSizeChanged(320, 200);
    EXPECT_EQ(calls, (std::vector<std::string>{"second size 350x250", "first size 350x250"}));
    RECT bounds{};
    GetWindowRect(frame, &bounds);
    // The frame grows by what the reported size lacks, 350 - 320 = 30 and 250 - 200 = 50, on top
    // of its present 400 x 300.
    EXPECT_EQ(bounds.right - bounds.left, 400 + 30);
    EXPECT_EQ(bounds.bottom - bounds.top, 300 + 50);
    DestroyWindow(frame);
}

TEST(EngineWindow, AMinimumSizeMovesTheFrameBackOntoTheDisplay) {
    // The display size is fixed so that the expected corner can be calculated; it is not set back
    // afterwards.
    platform::SetHeadlessScreenSize(1024, 768);
    HWND frame = platform::CreateWindowRecord(nullptr, 100, 50);
    MoveWindow(frame, 900, 700, 100, 50, TRUE);
    RECT rect = RectAt(0, 0, 100, 50);
    AniWindow window(frame, WS_CHILD, &rect, nullptr, 0);
    // Stores a size, so that the new minimum is compared with 100 x 50 and not with a missing size
    // as in the test before.
    window.SetSize(100, 50);
    // The frame grows to 300 x 200. From (900, 700) it would reach 1200 and 900, past the 1024 x
    // 768 display, so it moves back to (724, 568), where its far edges meet the display's.
    window.SetMinSize(300, 200);
    RECT bounds{};
    GetWindowRect(frame, &bounds);
    EXPECT_EQ(bounds.left, 1024 - 300);
    EXPECT_EQ(bounds.top, 768 - 200);
    EXPECT_EQ(bounds.right - bounds.left, 300);
    EXPECT_EQ(bounds.bottom - bounds.top, 200);
    DestroyWindow(frame);
}

TEST(EngineWindow, AClientWithoutEngineWindowHasAHiddenWindowOfItsOwn) {
    auto* client = new Client;
    // Copied because the handle is still needed after the client is deleted.
    HWND own = client->m_hWnd;
    ASSERT_TRUE(IsWindow(own));
    EXPECT_FALSE(IsWindowVisible(own));
    EXPECT_EQ(WindowCaption(own), DummyWindow::sm_pWindowClassName);
    EXPECT_TRUE(ClassExists(DummyWindow::sm_pWindowClassName));
    delete client;
    EXPECT_FALSE(IsWindow(own));
    // The hidden window's class goes with its last window, so no other client of this kind may be
    // alive here.
    EXPECT_FALSE(ClassExists(DummyWindow::sm_pWindowClassName));
}

}  // namespace
