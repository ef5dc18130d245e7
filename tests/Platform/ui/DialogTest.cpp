// The dialog manager: templates and string tables as resources, dialogs made
// from them with their controls placed in dialog units, the keyboard
// handling of IsDialogMessageA, and the standard controls and progress bar.
#include "Platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/ProgressBar.h"

namespace {

using Input = platform::ui::WindowInput;

// A control's class is given either by name with ordinal 0, as for the progress bar, or by an
// empty name with a DLG_CLASS_ ordinal, as for buttons and statics. Position and size are in
// dialog units, not pixels.
platform::ui::DialogItem Item(const char* className, WORD ordinal, const char* text, WORD id, DWORD style, short x,
                              short y, short cx, short cy) {
    platform::ui::DialogItem item;
    item.className = className;
    item.classOrdinal = ordinal;
    item.text = text;
    item.id = id;
    // Every control made here is visible, so a style read back from a template holds WS_VISIBLE
    // besides what the caller passed.
    item.style = WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

// A dialog of 200 x 100 units with a default button "Go" (id 10), Cancel,
// a static text and a progress bar.
platform::ui::DialogTemplate SampleDialog(DWORD defaultStyle = BS_DEFPUSHBUTTON) {
    platform::ui::DialogTemplate dialog;
    // DS_SETFONT is what gives a template its point size and face name; WS_VISIBLE shows the
    // dialog on creation without a ShowWindow call.
    dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    dialog.x = 10;
    dialog.y = 20;
    dialog.cx = 200;
    dialog.cy = 100;
    dialog.title = "Sample";
    dialog.pointSize = 8;
    dialog.faceName = "MS Sans Serif";
    // The tests depend on this order: they index the items by position, and Tab walks the
    // WS_TABSTOP controls in it, so "Go" gets the first focus and Cancel follows.
    dialog.items = {Item("", DLG_CLASS_BUTTON, "Go", 10, defaultStyle | WS_TABSTOP, 10, 70, 50, 14),
                    Item("", DLG_CLASS_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 70, 70, 50, 14),
                    Item("", DLG_CLASS_STATIC, "Hello", 20, SS_CENTER, 7, 7, 100, 10),
                    Item(PROGRESS_CLASSA, 0, "", 30, WS_BORDER, 7, 30, 180, 12)};
    return dialog;
}

// What the dialog procedure of the tests saw.
struct Seen {
    // The ids from the low word of wParam, in order of arrival. The notification code in the high
    // word is dropped.
    std::vector<int> commands;
    LPARAM initParam = 0;
    // The control that WM_INITDIALOG names as the one about to get the focus.
    HWND initFocus = nullptr;
};
// Shared by all dialogs, because a dialog procedure has no other way here to reach the test.
// Open() clears it, so results must be checked before the next dialog is opened.
Seen g_seen;

// It records commands without acting on them: IDCANCEL does not close the dialog, so each test has
// to destroy its own.
INT_PTR Recorder(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_seen.initParam = lParam;
        g_seen.initFocus = reinterpret_cast<HWND>(wParam);
        // TRUE lets the dialog manager set the focus to the control in wParam; FALSE would mean
        // that the procedure had set it itself.
        return TRUE;
    }
    if (message == WM_COMMAND) {
        g_seen.commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    // FALSE hands the message to the default dialog handling, which is what turns WM_CLOSE into an
    // IDCANCEL command.
    return FALSE;
}

// Returns null when the dialog cannot be made. The backend scope and the encoded bytes last only
// until the return, while the dialog lives on until the test destroys it.
HWND Open(const platform::ui::DialogTemplate& dialog, HWND parent = nullptr, LPARAM param = 0) {
    // Cleared before creation, since WM_INITDIALOG arrives during the create call and a later
    // reset would wipe what it recorded.
    g_seen = {};
    platform::ScopedWindowBackend headless("headless");
    const std::vector<uint8_t> bytes = platform::ui::EncodeDialogTemplate(dialog);
    return CreateDialogIndirectParamA(nullptr, bytes.data(), bytes.size(), parent, Recorder, param);
}

// Dispatches what is waiting, passing it through the dialog first.
void Pump(HWND dialog) {
    MSG msg;
    // A null window takes messages for the controls as well as the dialog, and the loop ends when
    // the queue is empty instead of waiting.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A message the dialog manager has handled must not be dispatched too, or one key press
        // would act twice.
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// A down and an up are separate calls. The ASSERT leaves only this helper on failure, so the
// calling test carries on.
void Key(HWND dialog, int key, bool up = false) {
    // The lParam follows the Win32 layout: repeat count 1, and for a release also bits 30 and 31,
    // "was down" and "going up", hence 0xC0000001.
    ASSERT_TRUE(platform::InjectWindowInput(
        dialog, Input{0, static_cast<UINT>(up ? WM_KEYUP : WM_KEYDOWN), static_cast<WPARAM>(key),
                      up ? static_cast<LPARAM>(0xC0000001) : 1, 0, 0, false, false}));
    Pump(dialog);
}

// Gives at most 255 characters, and an empty string if the call writes nothing.
std::string Text(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST(DialogTemplate, ReadsWhatItWritesAndRefusesEveryTruncation) {
    platform::ui::DialogTemplate dialog = SampleDialog();
    // The literal is split because a hex escape takes every hex digit that follows: "\xDFe" would
    // be read as one escape.
    dialog.title =
        "Gr\xFC\xDF"
        "e";  // Windows-1252 survives the UTF-16 form
    // An item's text is either a string or a resource ordinal; with the string empty, the ordinal
    // 7 is what has to come back.
    dialog.items[2].text = "";
    dialog.items[2].textOrdinal = 7;
    const std::vector<uint8_t> bytes = platform::ui::EncodeDialogTemplate(dialog);
    std::optional<platform::ui::DialogTemplate> read = platform::ui::DecodeDialogTemplate(bytes.data(), bytes.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, dialog.title);
    EXPECT_EQ(read->faceName, "MS Sans Serif");
    EXPECT_EQ(read->pointSize, 8);
    EXPECT_EQ(read->cx, 200);
    ASSERT_EQ(read->items.size(), 4u);
    EXPECT_EQ(read->items[1].text, "Cancel");
    EXPECT_EQ(read->items[1].classOrdinal, DLG_CLASS_BUTTON);
    EXPECT_EQ(read->items[2].textOrdinal, 7);
    EXPECT_EQ(read->items[3].className, PROGRESS_CLASSA);
    EXPECT_EQ(read->items[3].x, 7);
    EXPECT_EQ(read->items[3].cy, 12);
    EXPECT_EQ(read->items[0].style, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP);
    // Tries each proper prefix, from no bytes to one byte short of the whole, so a reader that
    // runs past its size or accepts a partial item is noticed.
    for (size_t size = 0; size < bytes.size(); ++size) {
        // The last control's creation-data count is the last field.
        EXPECT_FALSE(platform::ui::DecodeDialogTemplate(bytes.data(), size)) << size;
    }
    EXPECT_FALSE(platform::ui::DecodeDialogTemplate(nullptr, 100));
}

TEST(DialogStrings, LoadStringFindsTheStringsOfItsModuleOnly) {
    // The address of a static serves as a module handle that no other object can share, which
    // keeps these strings apart from those of other modules.
    static const char marker = 0;
    const auto module = reinterpret_cast<HMODULE>(const_cast<char*>(&marker));
    // String tables hold 16 ids to a block: 1 and 3 fall in the first (0 to 15), 17 in the second
    // (16 to 31), and 40 would need the third.
    platform::ui::RegisterString(module, 1, "Compilation");
    platform::ui::RegisterString(module, 17, "Seventeen \xE4");  // the second block
    platform::ui::RegisterString(module, 3, "Three");            // the block grows
    char text[64];
    EXPECT_EQ(LoadStringA(module, 1, text, sizeof text), 11);
    EXPECT_STREQ(text, "Compilation");
    EXPECT_EQ(LoadStringA(module, 17, text, sizeof text), 11);
    EXPECT_STREQ(text, "Seventeen \xE4");
    EXPECT_EQ(LoadStringA(module, 3, text, sizeof text), 5);
    // The size counts the terminator, so 4 bytes hold three characters, and the result is the
    // count without it.
    EXPECT_EQ(LoadStringA(module, 1, text, 4), 3);
    EXPECT_STREQ(text, "Com");                                 // cut to the buffer
    EXPECT_EQ(LoadStringA(module, 2, text, sizeof text), 0);   // empty entry
    EXPECT_EQ(LoadStringA(module, 40, text, sizeof text), 0);  // no block
    // The buffer still held "Com" before the two failed lookups, so this shows that a failure
    // empties it.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(LoadStringA(nullptr, 1, text, sizeof text), 0);  // another module
    EXPECT_EQ(LoadStringA(module, 1, nullptr, 10), 0);
}

TEST(Dialog, ControlsArePlacedInDialogUnitsOfTheTemplateFont) {
    HWND owner = platform::CreateWindowRecord(nullptr, 300, 300);
    // The owner is moved off the screen's origin so that a position taken from the screen instead
    // of from the owner would show.
    ASSERT_TRUE(SetWindowPos(owner, nullptr, 100, 50, 0, 0, SWP_NOSIZE));
    HWND dialog = Open(SampleDialog(), owner, 42);
    ASSERT_NE(dialog, nullptr);
    const SIZE units = platform::ui::DialogUnitsOf(dialog);
    // "MS Sans Serif" 8 points is an 11-pixel face: its average character is
    // a few pixels wide, its cell a little taller than the face.
    EXPECT_GE(units.cx, 5);
    EXPECT_LE(units.cx, 8);
    EXPECT_GE(units.cy, 12);
    EXPECT_LE(units.cy, 15);
    const SIZE larger = platform::ui::DialogBaseUnits("MS Sans Serif", 16);
    EXPECT_GT(larger.cx, units.cx);
    EXPECT_GT(larger.cy, units.cy);

    RECT client{}, expected{0, 0, 200, 100};
    ASSERT_TRUE(MapDialogRect(dialog, &expected));
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height, rounded to nearest by adding half the divisor. With a base of 6 x 13, 200 x 100
    // units give 1202 / 4 = 300 and 1304 / 8 = 163 pixels.
    EXPECT_EQ(expected.right, (200 * units.cx + 2) / 4);
    EXPECT_EQ(expected.bottom, (100 * units.cy + 4) / 8);
    GetClientRect(dialog, &client);
    // The template's size is that of the client area, not of the window with its frame.
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);
    // A pop-up lies at its template position from the owner's corner.
    RECT where{}, offset{10, 20, 0, 0};
    MapDialogRect(dialog, &offset);
    GetWindowRect(dialog, &where);
    EXPECT_EQ(where.left, 100 + offset.left);
    EXPECT_EQ(where.top, 50 + offset.top);

    HWND bar = GetDlgItem(dialog, 30);
    RECT place{7, 30, 7 + 180, 30 + 12}, barRect{};
    MapDialogRect(dialog, &place);
    GetWindowRect(bar, &barRect);
    // Measured from the window's corner rather than the client area's, so this holds only while
    // the caption takes no room in the window rectangle.
    EXPECT_EQ(barRect.left - where.left, place.left);
    EXPECT_EQ(barRect.top - where.top, place.top);
    EXPECT_EQ(barRect.right - barRect.left, place.right - place.left);
    EXPECT_EQ(barRect.bottom - barRect.top, place.bottom - place.top);

    // The controls, their texts, ids and font; the init message.
    EXPECT_EQ(Text(dialog), "Sample");
    EXPECT_EQ(Text(GetDlgItem(dialog, 10)), "Go");
    EXPECT_EQ(Text(GetDlgItem(dialog, IDCANCEL)), "Cancel");
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, 20)), 20);
    EXPECT_EQ(GetParent(bar), dialog);
    EXPECT_EQ(GetDlgItem(dialog, 99), nullptr);
    EXPECT_EQ(SendMessageA(bar, WM_GETFONT, 0, 0), 0);  // the bar keeps no font
    EXPECT_NE(SendDlgItemMessageA(dialog, 20, WM_GETFONT, 0, 0), 0);
    // The control shares the dialog's font handle instead of having its own.
    EXPECT_EQ(SendDlgItemMessageA(dialog, 20, WM_GETFONT, 0, 0), SendMessageA(dialog, WM_GETFONT, 0, 0));
    EXPECT_EQ(g_seen.initParam, 42);
    EXPECT_EQ(g_seen.initFocus, GetDlgItem(dialog, 10));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
    EXPECT_TRUE(IsWindowVisible(dialog));

    EXPECT_TRUE(SetDlgItemTextA(dialog, 20, "Bye"));
    char text[8];
    EXPECT_EQ(GetDlgItemTextA(dialog, 20, text, sizeof text), 3u);
    EXPECT_STREQ(text, "Bye");
    EXPECT_FALSE(SetDlgItemTextA(dialog, 99, "x"));
    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(bar));
    // The handle is stale here; the lookup must answer zero units for it.
    EXPECT_EQ(platform::ui::DialogUnitsOf(dialog).cx, 0);
    DestroyWindow(owner);
}

TEST(Dialog, AFaultyTemplateMakesNoDialog) {
    platform::ui::DialogTemplate unknown = SampleDialog();
    // One control of an unknown class fails the whole dialog, even though the four before it are
    // good.
    unknown.items.push_back(Item("NoSuchControlClass", 0, "", 40, 0, 0, 0, 10, 10));
    EXPECT_EQ(Open(unknown), nullptr);
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCE(31999), nullptr, Recorder, 0), nullptr);
    const uint8_t garbage[] = {1, 2, 3};
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, garbage, sizeof garbage, nullptr, Recorder, 0), nullptr);
}

TEST(Dialog, EnterEscapeAndTabGoThroughTheDialogManager) {
    struct Case {
        DWORD goStyle;
        int enterCommand;
    };
    // Enter sends the default push button's id, else IDOK.
    for (const Case& c : {Case{BS_DEFPUSHBUTTON, 10}, Case{BS_PUSHBUTTON, IDOK}}) {
        HWND dialog = Open(SampleDialog(c.goStyle));
        ASSERT_NE(dialog, nullptr);
        Key(dialog, VK_RETURN);
        Key(dialog, VK_ESCAPE);
        // IDOK is sent although no control in the template has that id.
        EXPECT_EQ(g_seen.commands, (std::vector<int>{c.enterCommand, IDCANCEL})) << c.goStyle;
        DestroyWindow(dialog);
    }

    HWND dialog = Open(SampleDialog());
    HWND go = GetDlgItem(dialog, 10), cancel = GetDlgItem(dialog, IDCANCEL);
    Key(dialog, VK_TAB);
    EXPECT_EQ(GetFocus(), cancel);
    Key(dialog, VK_TAB);
    EXPECT_EQ(GetFocus(), go);  // round again; statics and the bar take no tab
    // Shift is held by its own key press and released after the Tab; left down, it would affect
    // the keys that follow.
    Key(dialog, VK_SHIFT);
    Key(dialog, VK_TAB);
    Key(dialog, VK_SHIFT, true);
    EXPECT_EQ(GetFocus(), cancel);
    // Space on the focused button presses it.
    Key(dialog, VK_SPACE);
    Key(dialog, VK_SPACE, true);
    EXPECT_EQ(g_seen.commands, std::vector<int>{IDCANCEL});
    // A disabled default button is not pressed by Enter.
    EnableWindow(go, FALSE);
    // The IDCANCEL from the space bar is still recorded, and the check below needs an empty list.
    g_seen.commands.clear();
    Key(dialog, VK_RETURN);
    EXPECT_TRUE(g_seen.commands.empty());
    // The close box cancels.
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_seen.commands, std::vector<int>{IDCANCEL});
    // The dialog survives its own close box because Recorder only notes the command.
    EXPECT_TRUE(IsWindow(dialog));

    // Messages of other windows are left to the caller.
    HWND other = platform::CreateWindowRecord(nullptr, 10, 10);
    MSG msg{other, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageA(dialog, &msg));
    EXPECT_FALSE(IsDialogMessageA(nullptr, &msg));
    DestroyWindow(other);
    DestroyWindow(dialog);
}

TEST(DialogControls, AButtonClicksWhenReleasedOverItAndEnabled) {
    HWND dialog = Open(SampleDialog());
    HWND go = GetDlgItem(dialog, 10);
    RECT dialogRect{}, button{};
    GetWindowRect(dialog, &dialogRect);
    GetWindowRect(go, &button);
    // Three pixels inside the button's corner, counted from the dialog's corner, as the input is
    // injected into the dialog and not the button.
    const int x = button.left - dialogRect.left + 3, y = button.top - dialogRect.top + 3;
    auto mouse = [&](UINT message, int atX, int atY) {
        ASSERT_TRUE(platform::InjectWindowInput(dialog, Input{0, message, 0, 0, atX, atY, false, false}));
        Pump(dialog);
    };
    mouse(WM_LBUTTONDOWN, x, y);
    mouse(WM_LBUTTONUP, x, y);
    EXPECT_EQ(g_seen.commands, std::vector<int>{10});
    // Released elsewhere: no click.
    mouse(WM_LBUTTONDOWN, x, y);
    // 500 pixels is past the dialog's edge: 200 units at a base width of at most 8 make 400
    // pixels.
    mouse(WM_MOUSEMOVE, x + 500, y);
    mouse(WM_LBUTTONUP, x + 500, y);
    EXPECT_EQ(g_seen.commands, std::vector<int>{10});
    // Disabled: the press goes to the dialog, nothing is clicked.
    EnableWindow(go, FALSE);
    mouse(WM_LBUTTONDOWN, x, y);
    mouse(WM_LBUTTONUP, x, y);
    EXPECT_EQ(g_seen.commands, std::vector<int>{10});
    // BM_CLICK sent straight to the button counts even while it is disabled; only the mouse is
    // held off.
    SendMessageA(go, BM_CLICK, 0, 0);
    EXPECT_EQ(g_seen.commands, (std::vector<int>{10, 10}));
    DestroyWindow(dialog);
}

TEST(DialogControls, ControlsDrawTheirTextOnTheDialogFace) {
    HWND dialog = Open(SampleDialog());
    // Painting is done by waiting messages, so the queue must be emptied before the pixels are
    // read, and again after the position changes.
    Pump(dialog);
    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(dialog);
    // The template's x, y, cx, cy turned into edges: the bar at 7, 30 of size 180 x 12 ends at
    // 187, 42.
    RECT label{7, 7, 107, 17}, bar{7, 30, 187, 42}, go{10, 70, 60, 84};
    MapDialogRect(dialog, &label);
    MapDialogRect(dialog, &bar);
    MapDialogRect(dialog, &go);
    auto count = [&](const RECT& rect, auto&& wanted) {
        int found = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) found += wanted(pixels.At(x, y)) ? 1 : 0;
        }
        return found;
    };
    auto dark = [](const BYTE* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; };
    auto face = [](const BYTE* p) { return p[0] == 240 && p[1] == 240 && p[2] == 240; };
    EXPECT_GT(count(RECT{0, 0, pixels.width, pixels.height}, face), pixels.width * pixels.height / 2);
    EXPECT_GT(count(label, dark), 10);  // "Hello"
    EXPECT_GT(count(go, dark), 10);     // frame and "Go"
    // The empty bar is white inside its frame; at half its range half blue.
    auto blue = [](const BYTE* p) { return p[0] > 200 && p[2] < 50; };
    EXPECT_EQ(count(bar, blue), 0);
    SendDlgItemMessageA(dialog, 30, PBM_SETPOS, 50, 0);
    Pump(dialog);
    const platform::WindowPixels after = platform::HeadlessWindowPixels(dialog);
    // Sampled along the middle row, two pixels to either side of the half-way point, which leaves
    // room for the frame and for rounding.
    const int row = (bar.top + bar.bottom) / 2;
    EXPECT_TRUE(blue(after.At(bar.left + 2, row)));
    EXPECT_TRUE(blue(after.At((bar.left + bar.right) / 2 - 2, row)));
    EXPECT_FALSE(blue(after.At((bar.left + bar.right) / 2 + 2, row)));
    DestroyWindow(dialog);
}

TEST(DialogProgressBar, PositionsStayInTheRangeAndStepsWrap) {
    platform::ui::RegisterProgressBarClass();
    HWND top = platform::CreateWindowRecord(nullptr, 100, 20);
    HWND bar =
        CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    auto send = [bar](UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(bar, message, wParam, lParam);
    };
    // A new bar: 0..100, position 0, step 10.
    EXPECT_EQ(send(PBM_GETRANGE, TRUE), 0);
    EXPECT_EQ(send(PBM_GETRANGE, FALSE), 100);
    EXPECT_EQ(send(PBM_STEPIT), 0);
    EXPECT_EQ(send(PBM_GETPOS), 10);
    struct Case {
        UINT message;
        WPARAM wParam;
        LRESULT answer;  // the previous position
        int position;
    };
    // The cases form a chain, each starting where the last ended, so their order matters. Setting
    // and adding clamp: 30 - 40 gives 0, not -10. A step wraps: 95 + 10 passes 100 and restarts at
    // 0, not at the excess of 5.
    for (const Case& c : {Case{PBM_SETPOS, 150, 10, 100}, Case{PBM_SETPOS, static_cast<WPARAM>(-5), 100, 0},
                          Case{PBM_DELTAPOS, 30, 0, 30}, Case{PBM_DELTAPOS, static_cast<WPARAM>(-40), 30, 0},
                          Case{PBM_SETPOS, 95, 0, 95}, Case{PBM_STEPIT, 0, 95, 0}}) {
        EXPECT_EQ(send(c.message, c.wParam), c.answer) << c.message << " " << c.wParam;
        EXPECT_EQ(send(PBM_GETPOS), c.position) << c.message << " " << c.wParam;
    }
    // Answers the previous step, so the second call proves that the first took effect.
    EXPECT_EQ(send(PBM_SETSTEP, 3), 10);
    EXPECT_EQ(send(PBM_SETSTEP, 1), 3);
    // The 16-bit range message answers the previous range in 16-bit halves;
    // the 32-bit one takes wide bounds; a position outside a new range moves in.
    EXPECT_EQ(send(PBM_SETRANGE, 0, MAKELPARAM(-10, 20)), MAKELONG(0, 100));
    EXPECT_EQ(send(PBM_SETRANGE32, static_cast<WPARAM>(-100000), 200000), MAKELONG(-10, 20));
    PBRANGE range{};
    // With a PBRANGE the bounds come back in full 32 bits, which the packed answer of the range
    // messages cannot carry.
    send(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, -100000);
    EXPECT_EQ(range.iHigh, 200000);
    send(PBM_SETPOS, 150000);
    // 150000 was valid in the old range; the new one of 0 to 4 pulls it down to 4.
    send(PBM_SETRANGE32, 0, 4);
    EXPECT_EQ(send(PBM_GETPOS), 4);
    // The bar is a child of this window and goes with it.
    DestroyWindow(top);
}

}  // namespace
