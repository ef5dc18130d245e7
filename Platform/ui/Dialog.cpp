/*
 * Builds dialogs from decoded templates and gives them their default behaviour. Creation makes a
 * hidden window, records a DialogState for it, adds the controls, sends WM_INITDIALOG and only
 * then shows it. Messages pass through DefDlgProcA to the dialog procedure and fall back to the
 * defaults, while IsDialogMessageA turns Enter, Escape and Tab into commands and focus moves
 * before dispatch. The states sit in one map shared by the whole process, keyed by window, and
 * WM_NCDESTROY removes them.
 */
#include "Platform/ui/Dialog.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/kernel/Error.h"
#include "Platform/ui/ComboBox.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/Edit.h"
#include "Platform/ui/ListBox.h"
#include "Platform/ui/ListView.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/ProgressBar.h"

namespace {

constexpr const char* kDialogClass = "#32770";
// The face of templates without DS_SETFONT.
constexpr const char* kDefaultFace = "MS Sans Serif";
constexpr int kDefaultPointSize = 8;

// What the dialog manager keeps of a dialog until WM_NCDESTROY.
struct DialogState {
    HFONT font = nullptr;
    SIZE units{0, 0};
    // Stays IDOK until a BS_DEFPUSHBUTTON control is created or DM_SETDEFID replaces it.
    WORD defaultId = IDOK;
    std::vector<HWND> controls;  // in template order
    bool ended = false;          // EndDialog was called (modal dialogs)
    INT_PTR result = 0;
};

// The mutex guards the map and the states in it. It is not recursive, and message handlers lock it
// themselves, so it must not be held while a message is sent or a window is created or destroyed.
struct Dialogs {
    std::mutex mutex;
    std::unordered_map<HWND, DialogState> states;
};

Dialogs& AllDialogs() {
    static auto* dialogs = new Dialogs;  // windows may outlive static destructors
    return *dialogs;
}

// Rounds half away from zero, as MulDiv does.
LONG MulDivRound(LONG value, LONG numerator, LONG denominator) {
    // The product is formed in 64 bits so that it cannot overflow. For 7 * 6 / 4 (10.5) the sum is
    // 42 + 2 = 44, giving 11; for -7 it is -42 - 2 = -44, giving -11. Adding half to both signs
    // would give -10 there. The denominator must be positive.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<LONG>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// Returns a copy, so callers can go through it and send messages without the lock. A control
// destroyed on its own stays in the list, which is why callers test each handle with IsWindow. An
// unknown dialog gives an empty list.
std::vector<HWND> ControlsOf(HWND dialog) {
    Dialogs& dialogs = AllDialogs();
    std::lock_guard<std::mutex> lock(dialogs.mutex);
    auto it = dialogs.states.find(dialog);
    if (it == dialogs.states.end()) return {};
    return it->second.controls;
}

// Null for an unknown ordinal makes the creation of the whole dialog fail.
const char* OrdinalClass(WORD ordinal) {
    switch (ordinal) {
        case DLG_CLASS_BUTTON: return "Button";
        case DLG_CLASS_EDIT: return "Edit";
        case DLG_CLASS_STATIC: return "Static";
        case DLG_CLASS_LISTBOX: return "ListBox";
        case DLG_CLASS_SCROLLBAR: return "ScrollBar";
        case DLG_CLASS_COMBOBOX: return "ComboBox";
        default: return nullptr;
    }
}

void RegisterDialogClass() {
    // The static's initialiser runs once per process, so later dialogs do not register the class
    // again.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefDlgProcA;
        windowClass.cbWndExtra = DLGWINDOWEXTRA;
        windowClass.lpszClassName = kDialogClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}

bool IsTabStop(HWND control) {
    // Reads the window's present state, not the template's, so a control disabled or hidden at run
    // time drops out of the Tab order.
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE));
    return (style & WS_TABSTOP) != 0 && IsWindowVisible(control) && IsWindowEnabled(control);
}

}  // namespace

HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* dialogTemplate, std::size_t size, HWND parent,
                                DLGPROC procedure, LPARAM param) {
    // Decoding comes before any window is made, so a malformed template leaves nothing to undo.
    std::optional<platform::ui::DialogTemplate> decoded = platform::ui::DecodeDialogTemplate(dialogTemplate, size);
    if (!decoded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RegisterDialogClass();
    // A control's class must exist before the loop below creates it by name.
    platform::ui::RegisterStandardControls();
    platform::ui::RegisterProgressBarClass();
    platform::ui::RegisterListViewClass();
    platform::ui::RegisterListBoxClass();
    platform::ui::RegisterComboBoxClass();
    platform::ui::RegisterEditClass();
    const platform::ui::DialogTemplate& tpl = *decoded;
    // DS_SETFONT with an empty face name counts as no font: face and size then both come from the
    // defaults, never one of each.
    const bool hasFont = (tpl.style & DS_SETFONT) != 0 && !tpl.faceName.empty();
    const std::string face = hasFont ? tpl.faceName : kDefaultFace;
    const int points = hasFont ? tpl.pointSize : kDefaultPointSize;
    DialogState state;
    state.units = platform::ui::DialogBaseUnits(face, points);
    // Converts the edges rather than the size, so that neighbours still meet after rounding. With
    // 6 pixels to 4 units, x 3 and cx 3 give left 4.5, rounded to 5, and right 9, where a control
    // at x 6 also begins. A width rounded on its own would be 5 and reach to 10.
    auto toPixels = [&](short x, short y, short cx, short cy) {
        return RECT{MulDivRound(x, state.units.cx, 4), MulDivRound(y, state.units.cy, 8),
                    MulDivRound(static_cast<LONG>(x) + cx, state.units.cx, 4),
                    MulDivRound(static_cast<LONG>(y) + cy, state.units.cy, 8)};
    };

    // A child dialog lies in its parent; a pop-up is placed from the owner's
    // top-left corner, or centred on it (on the screen without owner).
    const bool child = (tpl.style & WS_CHILD) != 0;
    RECT box = toPixels(tpl.x, tpl.y, tpl.cx, tpl.cy);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    if (!child) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (parent != nullptr) GetWindowRect(GetAncestor(parent, GA_ROOT), &area);
        if ((tpl.style & DS_CENTER) != 0) {
            // An owner from 100 to 500 and a dialog 200 wide give 100 + (400 - 200) / 2 = 200.
            box.left = area.left + (area.right - area.left - width) / 2;
            box.top = area.top + (area.bottom - area.top - height) / 2;
        } else {
            box.left += area.left;
            box.top += area.top;
        }
    }
    const char* className = tpl.className.empty() ? kDialogClass : tpl.className.c_str();
    // Visibility is held back until the end, so the dialog does not appear before its controls
    // exist and WM_INITDIALOG has run.
    const DWORD style = tpl.style & ~WS_VISIBLE;
    // A pop-up is owned by the top-level window above the parent, the same one its position was
    // taken from; a child dialog keeps the parent as given.
    HWND owner = parent != nullptr && !child ? GetAncestor(parent, GA_ROOT) : parent;
    HWND dialog = CreateWindowExA(tpl.exStyle, className, tpl.title.c_str(), style, box.left, box.top, width, height,
                                  owner, nullptr, instance, nullptr);
    if (dialog == nullptr) return nullptr;
    // Made only once the window exists, so the return above has no font to release. From here the
    // font belongs to the state, and WM_NCDESTROY deletes it.
    state.font = platform::ui::CreateDialogFont(face, points);
    const HFONT font = state.font;
    {
        Dialogs& dialogs = AllDialogs();
        std::lock_guard<std::mutex> lock(dialogs.mutex);
        dialogs.states[dialog] = state;
    }
    // The dialog procedure is set only now, so it does not see the messages sent during
    // CreateWindowExA; WM_SETFONT below is the first that creation sends it on purpose.
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    HWND firstTab = nullptr;
    bool defaultSeen = false;
    for (const platform::ui::DialogItem& item : tpl.items) {
        // A class name in the template wins over the ordinal.
        const char* itemClass = item.className.empty() ? OrdinalClass(item.classOrdinal) : item.className.c_str();
        const RECT place = toPixels(item.x, item.y, item.cx, item.cy);
        HWND control =
            itemClass == nullptr
                ? nullptr
                : CreateWindowExA(item.exStyle, itemClass, item.text.c_str(), item.style | WS_CHILD, place.left,
                                  place.top, place.right - place.left, place.bottom - place.top, dialog,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
        if (control == nullptr) {
            // Destroying the dialog takes the controls made so far with it, and its WM_NCDESTROY
            // drops the state and the font. The error is set afterwards so that nothing in the
            // teardown can replace it.
            DestroyWindow(dialog);
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        {
            Dialogs& dialogs = AllDialogs();
            std::lock_guard<std::mutex> lock(dialogs.mutex);
            DialogState& kept = dialogs.states[dialog];
            kept.controls.push_back(control);
            // The first default push button in template order supplies the id; later ones do not
            // change it.
            if (!defaultSeen && itemClass != nullptr && std::strcmp(itemClass, "Button") == 0 &&
                (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                kept.defaultId = item.id;
                defaultSeen = true;
            }
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (firstTab == nullptr && (item.style & WS_TABSTOP) != 0) firstTab = control;
    }
    // The dialog procedure may destroy the control or the whole dialog while it handles this
    // message, so the handle is tested again before it gets the focus.
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param) != 0 && firstTab != nullptr &&
        IsWindow(firstTab)) {
        SetFocus(firstTab);
    }
    // A dialog that was destroyed during its own initialisation is reported as null, not as a dead
    // handle.
    if (!IsWindow(dialog)) return nullptr;
    if ((tpl.style & WS_VISIBLE) != 0) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure, LPARAM param) {
    HRSRC resource = FindResourceA(instance, templateName, RT_DIALOG);
    if (resource == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The resource's size goes along with its bytes, so the decoder knows where the template ends.
    const void* bytes = LockResource(LoadResource(instance, resource));
    return CreateDialogIndirectParamA(instance, bytes, SizeofResource(instance, resource), parent, procedure, param);
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC))) {
        const INT_PTR handled = procedure(dialog, message, wParam, lParam);
        // For these messages the dialog procedure's return value is itself the answer: the focus
        // choice for WM_INITDIALOG, a brush for the colour messages. For the others nonzero only
        // means "handled", and the answer is read from DWLP_MSGRESULT, which the procedure must
        // have set if the sender looks at it.
        if (message == WM_INITDIALOG || message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC) return handled;
        if (handled != 0) return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    switch (message) {
        case WM_INITDIALOG: return FALSE;
        case WM_CLOSE: {
            // The close box cancels, as Escape does.
            HWND button = GetDlgItem(dialog, IDCANCEL);
            // A disabled Cancel button blocks closing. Without such a button the command is still
            // sent, with a null lParam. Nothing is destroyed here: ending the dialog is up to
            // whoever handles IDCANCEL.
            if (button == nullptr || IsWindowEnabled(button)) {
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            }
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(dialog, &client);
            HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
            FillRect(reinterpret_cast<HDC>(wParam), &client, face);
            DeleteObject(face);
            // Nonzero tells the sender that the background has been erased.
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(dialog, &paint);
            EndPaint(dialog, &paint);
            // The controls draw into the dialog's pixels: they paint again
            // over what the dialog painted.
            for (HWND control : ControlsOf(dialog)) {
                if (IsWindow(control) && IsWindowVisible(control)) InvalidateRect(control, nullptr, TRUE);
            }
            return 0;
        }
        case WM_GETFONT: {
            Dialogs& dialogs = AllDialogs();
            std::lock_guard<std::mutex> lock(dialogs.mutex);
            auto it = dialogs.states.find(dialog);
            return it != dialogs.states.end() ? reinterpret_cast<LRESULT>(it->second.font) : 0;
        }
        case DM_GETDEFID: {
            Dialogs& dialogs = AllDialogs();
            std::lock_guard<std::mutex> lock(dialogs.mutex);
            auto it = dialogs.states.find(dialog);
            // The id is in the low word and DC_HASDEFID in the high one, so id 1 gives 0x534B0001.
            // A caller checks the high word to tell a real answer from 0.
            return it != dialogs.states.end() ? MAKELONG(it->second.defaultId, DC_HASDEFID) : 0;
        }
        case DM_SETDEFID: {
            Dialogs& dialogs = AllDialogs();
            std::lock_guard<std::mutex> lock(dialogs.mutex);
            auto it = dialogs.states.find(dialog);
            if (it == dialogs.states.end()) return FALSE;
            it->second.defaultId = static_cast<WORD>(wParam);
            return TRUE;
        }
        // The state is taken out under the lock and the font deleted after it is released. A
        // dialog procedure has to answer 0 for this message; a nonzero answer returns above and
        // leaves both the state and the font behind.
        case WM_NCDESTROY: {
            HFONT font = nullptr;
            {
                Dialogs& dialogs = AllDialogs();
                std::lock_guard<std::mutex> lock(dialogs.mutex);
                auto it = dialogs.states.find(dialog);
                if (it != dialogs.states.end()) {
                    font = it->second.font;
                    dialogs.states.erase(it);
                }
            }
            if (font != nullptr) DeleteObject(font);
            return 0;
        }
        default: return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

// On TRUE the message has been dealt with in full, so the message loop must not translate or
// dispatch it again. FALSE means that it belongs to another window or that an argument was
// unusable.
BOOL IsDialogMessageA(HWND dialog, LPMSG message) {
    if (dialog == nullptr || message == nullptr || !IsWindow(dialog)) return FALSE;
    if (message->hwnd != dialog && !IsChild(dialog, message->hwnd)) return FALSE;
    if (message->message == WM_KEYDOWN) {
        // The control with the key may claim it for itself, all keys or just Tab. A key sent to
        // the dialog window has no control to ask, so its code is 0.
        const LRESULT code = message->hwnd != dialog ? SendMessageA(message->hwnd, WM_GETDLGCODE, message->wParam,
                                                                    reinterpret_cast<LPARAM>(message))
                                                     : 0;
        if ((code & DLGC_WANTALLKEYS) == 0) {
            switch (message->wParam) {
                case VK_RETURN: {
                    const LRESULT found = SendMessageA(dialog, DM_GETDEFID, 0, 0);
                    // A window that does not answer with the DC_HASDEFID mark gets IDOK.
                    const int id = HIWORD(found) == DC_HASDEFID ? LOWORD(found) : IDOK;
                    HWND button = GetDlgItem(dialog, id);
                    // With a disabled default button no command is sent, yet the key still counts
                    // as taken and does not reach the control.
                    if (button == nullptr || IsWindowEnabled(button)) {
                        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                    }
                    return TRUE;
                }
                case VK_ESCAPE: {
                    HWND button = GetDlgItem(dialog, IDCANCEL);
                    if (button == nullptr || IsWindowEnabled(button)) {
                        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(button));
                    }
                    return TRUE;
                }
                case VK_TAB:
                    if ((code & DLGC_WANTTAB) == 0) {
                        HWND focus = GetFocus();
                        // A focus outside the dialog counts as none, so Tab starts at the first
                        // tab stop and Shift+Tab at the last.
                        if (focus != nullptr && !IsChild(dialog, focus)) focus = nullptr;
                        if (HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
                        return TRUE;
                    }
                    // A control that wants Tab gets the key through the ordinary dispatch below.
                    break;
                default: break;
            }
        }
    }
    TranslateMessage(message);
    DispatchMessageA(message);
    return TRUE;
}

// Looks through the controls made from the template, in template order, so with duplicate ids the
// first one still alive is returned.
HWND GetDlgItem(HWND dialog, int id) {
    for (HWND control : ControlsOf(dialog)) {
        if (IsWindow(control) && GetDlgCtrlID(control) == id) return control;
    }
    return nullptr;
}

// The id is the value creation passed in the menu argument of CreateWindowExA.
int GetDlgCtrlID(HWND window) { return static_cast<int>(GetWindowLongPtrA(window, GWLP_ID)); }

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr || !SetWindowTextA(control, text)) return FALSE;
    InvalidateRect(control, nullptr, TRUE);
    return TRUE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        // Leaves an empty string when the control is missing, so the caller can read the buffer
        // without checking the result first.
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, buffer, size));
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    // 0 can mean a missing control as well as a control that answered 0.
    return control != nullptr ? SendMessageA(control, message, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls = ControlsOf(dialog);
    if (controls.empty()) return nullptr;
    // Walking back is walking forward through the reversed list, so one loop serves both
    // directions.
    if (previous) std::reverse(controls.begin(), controls.end());
    const auto at = std::find(controls.begin(), controls.end(), control);
    // An unknown or null control starts at the last index, so the first step lands on index 0.
    // With three controls and the last one given, start is 2 and the steps try 0, 1 and then 2:
    // the control itself comes last and is returned when it is the only tab stop.
    const size_t start = at == controls.end() ? controls.size() - 1 : static_cast<size_t>(at - controls.begin());
    for (size_t step = 1; step <= controls.size(); ++step) {
        HWND candidate = controls[(start + step) % controls.size()];
        if (IsWindow(candidate) && IsTabStop(candidate)) return candidate;
    }
    return nullptr;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    const SIZE units = platform::ui::DialogUnitsOf(dialog);
    // Zero units mean that the window has no dialog state; the rectangle is then left as it was.
    // With units of 6 by 13, a right edge of 50 becomes 75 and a bottom of 14 becomes 22.75,
    // rounded to 23.
    if (rect == nullptr || units.cx == 0) return FALSE;
    *rect = RECT{MulDivRound(rect->left, units.cx, 4), MulDivRound(rect->top, units.cy, 8),
                 MulDivRound(rect->right, units.cx, 4), MulDivRound(rect->bottom, units.cy, 8)};
    return TRUE;
}

namespace platform::ui {

// Only leaves a mark in the state; the window stays until someone destroys it. A second call
// replaces the result.
bool MarkDialogEnded(HWND dialog, INT_PTR result) {
    Dialogs& dialogs = AllDialogs();
    std::lock_guard<std::mutex> lock(dialogs.mutex);
    auto it = dialogs.states.find(dialog);
    if (it == dialogs.states.end()) return false;
    it->second.ended = true;
    it->second.result = result;
    return true;
}

bool IsDialogEnded(HWND dialog, INT_PTR* result) {
    Dialogs& dialogs = AllDialogs();
    std::lock_guard<std::mutex> lock(dialogs.mutex);
    auto it = dialogs.states.find(dialog);
    if (it == dialogs.states.end()) return false;
    // Written even when the dialog has not ended, and then still 0. For a window without a state
    // it is left alone, so the caller should use it only after an answer of true.
    if (result != nullptr) *result = it->second.result;
    return it->second.ended;
}

SIZE DialogUnitsOf(HWND dialog) {
    Dialogs& dialogs = AllDialogs();
    std::lock_guard<std::mutex> lock(dialogs.mutex);
    auto it = dialogs.states.find(dialog);
    // A zero size is the mark for "no dialog" that MapDialogRect tests.
    return it != dialogs.states.end() ? it->second.units : SIZE{0, 0};
}

}  // namespace platform::ui
