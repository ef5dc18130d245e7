#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/com/ComObject.h"
#include "Platform/ole/DragDrop.h"
#include "Platform/ui/Cursor.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "tests/support/NoDataObject.h"

namespace {

using Input = platform::ui::WindowInput;

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

std::string At(const char* what, POINTL pt) {
    return std::string(what) + "@" + std::to_string(pt.x) + "," + std::to_string(pt.y);
}

// A drop target that records its calls and accepts `accept` of what it is offered.
class RecordingTarget final : public platform::com::UncountedComObject<IDropTarget> {
public:
    explicit RecordingTarget(const char* name, DWORD accept = DROPEFFECT_COPY) : name_(name), accept_(accept) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
        Record("enter", pt, keys);
        seenData = data;
        Answer(effect);
        if (onEnter) onEnter();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
        Record("over", pt, keys);
        Answer(effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        Events().push_back(name_ + " leave");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
        Record("drop", pt, keys);
        seenData = data;
        Answer(effect);
        return dropAnswer;
    }

    IDataObject* seenData = nullptr;
    HRESULT dropAnswer = S_OK;
    std::function<void()> onEnter;

private:
    void Record(const char* what, POINTL pt, DWORD keys) {
        Events().push_back(name_ + " " + At(what, pt) + ((keys & MK_LBUTTON) != 0 ? " L" : ""));
    }
    void Answer(DWORD* effect) {
        // Asks for more than offered: the loop holds it to what was offered.
        *effect = (*effect & accept_) != 0 ? (accept_ | DROPEFFECT_LINK) : DROPEFFECT_NONE;
    }

    std::string name_;
    DWORD accept_;
};

// Counts references, to see what registration and locks hold.
class CountedTarget final : public platform::com::ComObject<IDropTarget> {
public:
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    ULONG References() {
        AddRef();
        return Release();
    }
};

// Drops when the left button is up, cancels on Escape; the cursor as default.
class RecordingSource final : public platform::com::UncountedComObject<IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        ++asked;
        if (asked == cancelAt) return DRAGDROP_S_CANCEL;
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
        feedback.push_back(effect);
        shownDuringDrag.push_back(platform::SystemCursorId(GetCursor()));
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    void Reset() {
        asked = 0;
        cancelAt = -1;
        feedback.clear();
        shownDuringDrag.clear();
    }
    int asked = 0;
    int cancelAt = -1;
    std::vector<DWORD> feedback;
    std::vector<int> shownDuringDrag;
};

using testsupport::NoData;

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER || message == WM_KEYDOWN || message == WM_MOUSEMOVE) {
        Events().push_back("window message " + std::to_string(message));
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LPARAM Client(int x, int y) { return MAKELPARAM(x, y); }

// Two headless windows: "plain" at (0, 0) 100 x 100, without a target, and
// "drop" at (200, 0) 100 x 100, registered, with a child at (10, 10) 20 x 20.
class DragDropTest : public ::testing::Test {
public:
    void SetUp() override {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.lpszClassName = "DragDropTestClass";
        RegisterClassA(&windowClass);
        platform::ScopedWindowBackend headless("headless");
        plain =
            CreateWindowExA(0, "DragDropTestClass", "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        drop = CreateWindowExA(0, "DragDropTestClass", "", WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
        child = CreateWindowExA(0, "DragDropTestClass", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, drop, nullptr,
                                nullptr, nullptr);
        ASSERT_EQ(RegisterDragDrop(drop, &target), S_OK);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        platform::ResetKeyState();
        platform::SetHeadlessCursorPos(50, 50);  // over the plain window
        Events().clear();
    }
    void TearDown() override {
        RevokeDragDrop(drop);
        DestroyWindow(plain);
        DestroyWindow(drop);
        UnregisterClassA("DragDropTestClass", nullptr);
        platform::ResetKeyState();
        platform::SetHeadlessCursorPos(0, 0);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    }

    // The left button goes down over the plain window (taken, not dispatched).
    void PressLeftButton() {
        PostMessageA(plain, WM_LBUTTONDOWN, MK_LBUTTON, Client(50, 50));
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
        ASSERT_LT(GetKeyState(VK_LBUTTON), 0);
    }

    HRESULT Drag(DWORD* effect, DWORD ok = DROPEFFECT_COPY | DROPEFFECT_MOVE) {
        return DoDragDrop(&data, &source, ok, effect);
    }

    HWND plain = nullptr;
    HWND drop = nullptr;
    HWND child = nullptr;
    RecordingTarget target{"drop"};
    RecordingSource source;
    NoData data;
};

TEST_F(DragDropTest, MovesOverARegisteredWindowEnterItAndAReleaseDropsThere) {
    PressLeftButton();
    PostMessageA(plain, WM_MOUSEMOVE, MK_LBUTTON, Client(60, 50));  // no target
    PostMessageA(drop, WM_MOUSEMOVE, MK_LBUTTON, Client(5, 6));
    PostMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, Client(1, 2));  // the child's nearest registered ancestor
    PostMessageA(drop, WM_USER, 0, 0);                            // other messages are dispatched
    PostMessageA(child, WM_LBUTTONUP, 0, Client(3, 4));
    DWORD effect = 99;
    EXPECT_EQ(Drag(&effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));  // LINK was not offered
    EXPECT_EQ(Events(), (std::vector<std::string>{"drop enter@205,6 L", "drop over@211,12 L", "window message 1024",
                                                  "drop drop@213,14"}));
    EXPECT_EQ(target.seenData, &data);
    // None over the plain window, copy over the target.
    EXPECT_EQ(source.feedback,
              (std::vector<DWORD>{DROPEFFECT_NONE, DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_COPY}));
    EXPECT_EQ(source.shownDuringDrag[2], 32648);              // set after the feedback of no effect
    EXPECT_EQ(platform::SystemCursorId(GetCursor()), 32512);  // the cursor from before is back
    EXPECT_EQ(GetCapture(), nullptr);
}

// How a drag ends: table of what is posted after the pointer entered the
// target, and what the loop answers.
TEST_F(DragDropTest, EscapeTheSourcesAnswerARefusingTargetOrQuitEndTheDrag) {
    struct Case {
        const char* name;
        std::function<void(DragDropTest&)> post;
        HRESULT result;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"escape",
         [](DragDropTest& t) {
             PostMessageA(t.drop, WM_KEYDOWN, VK_ESCAPE, 0);  // reaches no window
             PostMessageA(t.drop, WM_LBUTTONUP, 0, Client(5, 5));
         },
         DRAGDROP_S_CANCEL,
         {"drop enter@205,5 L", "drop leave"}},
        {"source cancels",
         [](DragDropTest& t) {
             t.source.cancelAt = 3;
             PostMessageA(t.drop, WM_MOUSEMOVE, MK_LBUTTON, Client(6, 5));
         },
         DRAGDROP_S_CANCEL,
         {"drop enter@205,5 L", "drop leave"}},
        {"quit", [](DragDropTest&) { PostQuitMessage(3); }, DRAGDROP_S_CANCEL, {"drop enter@205,5 L", "drop leave"}},
        {"failing drop",
         [](DragDropTest& t) {
             t.target.dropAnswer = E_FAIL;
             PostMessageA(t.drop, WM_LBUTTONUP, 0, Client(5, 5));
         },
         E_FAIL,
         {"drop enter@205,5 L", "drop drop@205,5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressLeftButton();
        Events().clear();
        source.Reset();
        target.dropAnswer = S_OK;
        PostMessageA(drop, WM_MOUSEMOVE, MK_LBUTTON, Client(5, 5));
        c.post(*this);
        DWORD effect = 99;
        EXPECT_EQ(Drag(&effect), c.result);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
        EXPECT_EQ(Events(), c.events);
        MSG msg;
        if (std::string(c.name) == "quit") {
            // WM_QUIT is posted again for the loop outside.
            ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
            EXPECT_EQ(msg.wParam, 3u);
        }
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        platform::ResetKeyState();
    }

    // A target that takes none of the offered effects gets DragLeave, not Drop.
    PressLeftButton();
    Events().clear();
    source.Reset();
    PostMessageA(drop, WM_MOUSEMOVE, MK_LBUTTON, Client(5, 5));
    PostMessageA(drop, WM_LBUTTONUP, 0, Client(5, 5));
    DWORD effect = 99;
    EXPECT_EQ(Drag(&effect, DROPEFFECT_MOVE), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(Events(), (std::vector<std::string>{"drop enter@205,5 L", "drop leave"}));
}

// A target's call that pumps messages (a page runs a turn from DragEnter)
// takes backend input meant for the drag: it is routed to the drag through
// the capture, and its steps wait until the call has returned.
TEST_F(DragDropTest, InputTakenByAPumpInsideATargetCallWaitsForThatCall) {
    bool inside = false;
    target.onEnter = [&] {
        inside = true;
        platform::InjectWindowInput(drop, Input{0, WM_MOUSEMOVE, MK_LBUTTON, 0, 7, 8, false, false});
        platform::InjectWindowInput(drop, Input{0, WM_LBUTTONUP, 0, 0, 9, 8, false, false});
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Events().push_back("enter returns");
        inside = false;
    };
    PressLeftButton();
    PostMessageA(drop, WM_MOUSEMOVE, MK_LBUTTON, Client(5, 5));
    DWORD effect = 0;
    EXPECT_EQ(Drag(&effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(Events(), (std::vector<std::string>{"drop enter@205,5 L", "enter returns", "drop over@207,8 L",
                                                  "drop drop@209,8"}));
}

// Without a message the drag asks the source again every 50 ms, so a source
// can end a drag whose button release never came.
TEST_F(DragDropTest, TheSourceIsAskedAgainWhileNoMessageComes) {
    PressLeftButton();
    source.cancelAt = 4;
    DWORD effect = 99;
    EXPECT_EQ(Drag(&effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source.asked, 4);
}

TEST_F(DragDropTest, NullArgumentsAreRefused) {
    DWORD effect = 0;
    EXPECT_EQ(DoDragDrop(nullptr, &source, DROPEFFECT_COPY, &effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(&data, nullptr, DROPEFFECT_COPY, &effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, nullptr), E_INVALIDARG);
    EXPECT_EQ(source.asked, 0);
}

TEST(DropRegistration, RegistrationsAndExternalLocksHoldOneReferenceEach) {
    HWND window = platform::CreateWindowRecord(nullptr, 10, 10);
    auto* target = new CountedTarget;
    target->AddRef();
    EXPECT_EQ(RegisterDragDrop(window, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(0x1234), target), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
    ASSERT_EQ(RegisterDragDrop(window, target), S_OK);
    EXPECT_EQ(target->References(), 2u);
    EXPECT_EQ(RegisterDragDrop(window, target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(target->References(), 2u);

    EXPECT_EQ(CoLockObjectExternal(target, TRUE, FALSE), S_OK);
    EXPECT_EQ(CoLockObjectExternal(target, TRUE, FALSE), S_OK);
    EXPECT_EQ(target->References(), 4u);
    EXPECT_EQ(CoLockObjectExternal(target, FALSE, FALSE), S_OK);
    EXPECT_EQ(CoLockObjectExternal(target, FALSE, TRUE), S_OK);
    EXPECT_EQ(CoLockObjectExternal(target, FALSE, FALSE), S_OK);  // no lock left: nothing given back
    EXPECT_EQ(target->References(), 2u);
    EXPECT_EQ(CoLockObjectExternal(nullptr, TRUE, FALSE), E_INVALIDARG);

    EXPECT_EQ(RevokeDragDrop(window), S_OK);
    EXPECT_EQ(target->References(), 1u);
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);

    // A window that goes while registered gives its reference back when the
    // registrations are next looked at.
    ASSERT_EQ(RegisterDragDrop(window, target), S_OK);
    DestroyWindow(window);
    HWND other = platform::CreateWindowRecord(nullptr, 10, 10);
    auto* second = new CountedTarget;
    second->AddRef();
    ASSERT_EQ(RegisterDragDrop(other, second), S_OK);
    EXPECT_EQ(target->References(), 1u);
    EXPECT_EQ(RevokeDragDrop(other), S_OK);
    DestroyWindow(other);
    second->Release();
    target->Release();
}

TEST(DropRegistration, OleInitialisationIsCountedPerThread) {
    EXPECT_EQ(OleInitialize(reinterpret_cast<LPVOID>(1)), E_INVALIDARG);
    const HRESULT first = OleInitialize(nullptr);
    EXPECT_TRUE(first == S_OK || first == S_FALSE);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();
    OleUninitialize();
}

}  // namespace
