/*
 * Translates between virtual keys, scan codes and characters for one fixed keyboard layout. Keys
 * and scan codes share a single table, searched from the front in both directions, so the order of
 * its entries decides which key wins when several have the same code. Characters come from
 * KeyCharacter instead, which works from the key and the Shift and Caps Lock states passed to it.
 * Nothing here keeps state, so the results depend on the arguments alone.
 */
#include "Platform/ui/KeyboardLayout.h"

#include <iterator>

#include "Platform/ui/Messages.h"

namespace {

// Lies just above the 8-bit scan code, so that the two together, shifted left by 16, land on bits
// 16 to 24 of a key message's lParam.
constexpr WORD kExtended = 0x100;

struct KeyScan {
    BYTE key;
    WORD scan;  // scan code, kExtended for the second block
};

// Every key of the layout with its scan code.  Where two keys share a scan
// code (the numeric pad and the editing block), the one listed first is the
// key of that code.
constexpr KeyScan kKeys[] = {
    {VK_ESCAPE, 0x01},
    {'1', 0x02},
    {'2', 0x03},
    {'3', 0x04},
    {'4', 0x05},
    {'5', 0x06},
    {'6', 0x07},
    {'7', 0x08},
    {'8', 0x09},
    {'9', 0x0A},
    {'0', 0x0B},
    {VK_OEM_MINUS, 0x0C},
    {VK_OEM_PLUS, 0x0D},
    {VK_BACK, 0x0E},
    {VK_TAB, 0x0F},
    {'Q', 0x10},
    {'W', 0x11},
    {'E', 0x12},
    {'R', 0x13},
    {'T', 0x14},
    {'Y', 0x15},
    {'U', 0x16},
    {'I', 0x17},
    {'O', 0x18},
    {'P', 0x19},
    {VK_OEM_4, 0x1A},
    {VK_OEM_6, 0x1B},
    {VK_RETURN, 0x1C},
    {VK_CONTROL, 0x1D},
    {'A', 0x1E},
    {'S', 0x1F},
    {'D', 0x20},
    {'F', 0x21},
    {'G', 0x22},
    {'H', 0x23},
    {'J', 0x24},
    {'K', 0x25},
    {'L', 0x26},
    {VK_OEM_1, 0x27},
    {VK_OEM_7, 0x28},
    {VK_OEM_3, 0x29},
    {VK_SHIFT, 0x2A},
    {VK_OEM_5, 0x2B},
    {'Z', 0x2C},
    {'X', 0x2D},
    {'C', 0x2E},
    {'V', 0x2F},
    {'B', 0x30},
    {'N', 0x31},
    {'M', 0x32},
    {VK_OEM_COMMA, 0x33},
    {VK_OEM_PERIOD, 0x34},
    {VK_OEM_2, 0x35},
    {VK_MULTIPLY, 0x37},
    {VK_MENU, 0x38},
    {VK_SPACE, 0x39},
    {VK_CAPITAL, 0x3A},
    {VK_F1, 0x3B},
    {VK_F1 + 1, 0x3C},
    {VK_F1 + 2, 0x3D},
    {VK_F1 + 3, 0x3E},
    {VK_F1 + 4, 0x3F},
    {VK_F1 + 5, 0x40},
    {VK_F1 + 6, 0x41},
    {VK_F1 + 7, 0x42},
    {VK_F1 + 8, 0x43},
    {VK_F1 + 9, 0x44},
    {VK_PAUSE, 0x45},
    {VK_SCROLL, 0x46},
    {VK_HOME, 0x47 | kExtended},
    {VK_UP, 0x48 | kExtended},
    {VK_PRIOR, 0x49 | kExtended},
    {VK_SUBTRACT, 0x4A},
    {VK_LEFT, 0x4B | kExtended},
    {VK_CLEAR, 0x4C},
    {VK_RIGHT, 0x4D | kExtended},
    {VK_ADD, 0x4E},
    {VK_END, 0x4F | kExtended},
    {VK_DOWN, 0x50 | kExtended},
    {VK_NEXT, 0x51 | kExtended},
    {VK_INSERT, 0x52 | kExtended},
    {VK_DELETE, 0x53 | kExtended},
    {VK_NUMPAD0 + 7, 0x47},
    {VK_NUMPAD0 + 8, 0x48},
    {VK_NUMPAD0 + 9, 0x49},
    {VK_NUMPAD0 + 4, 0x4B},
    {VK_NUMPAD0 + 5, 0x4C},
    {VK_NUMPAD0 + 6, 0x4D},
    {VK_NUMPAD0 + 1, 0x4F},
    {VK_NUMPAD0 + 2, 0x50},
    {VK_NUMPAD0 + 3, 0x51},
    {VK_NUMPAD0, 0x52},
    {VK_DECIMAL, 0x53},
    {VK_OEM_102, 0x56},
    {VK_F1 + 10, 0x57},
    {VK_F1 + 11, 0x58},
    {VK_F1 + 12, 0x64},
    {VK_F1 + 13, 0x65},
    {VK_F1 + 14, 0x66},
    {VK_F1 + 15, 0x67},
    {VK_F1 + 16, 0x68},
    {VK_F1 + 17, 0x69},
    {VK_F1 + 18, 0x6A},
    {VK_F1 + 19, 0x6B},
    {VK_F1 + 20, 0x6C},
    {VK_F1 + 21, 0x6D},
    {VK_F1 + 22, 0x6E},
    {VK_F24, 0x76},
    {VK_DIVIDE, 0x35 | kExtended},
    {VK_SNAPSHOT, 0x37 | kExtended},
    {VK_NUMLOCK, 0x45 | kExtended},
    {VK_LWIN, 0x5B | kExtended},
    {VK_RWIN, 0x5C | kExtended},
    {VK_APPS, 0x5D | kExtended},
    {VK_LSHIFT, 0x2A},
    {VK_RSHIFT, 0x36},
    {VK_LCONTROL, 0x1D},
    {VK_RCONTROL, 0x1D | kExtended},
    {VK_LMENU, 0x38},
    {VK_RMENU, 0x38 | kExtended},
};

// Returns the code with its kExtended flag; callers that want the bare scan code mask it off. 0
// means that the key is not in the table, which has no entry with that code.
WORD ScanOf(int key) {
    for (const KeyScan& k : kKeys) {
        if (k.key == key) return k.scan;
    }
    return 0;
}

// The key of a non-extended scan code; Shift, Ctrl and Alt without side
// unless sided.
UINT KeyOfScan(UINT scan, bool sided) {
    // In the table this code belongs only to VK_RSHIFT, which the loop below passes over, so it
    // has to be answered here.
    if (scan == 0x36) return sided ? VK_RSHIFT : VK_SHIFT;
    if (scan == 0x2A && sided) return VK_LSHIFT;
    for (const KeyScan& k : kKeys) {
        // Compares the low byte only, so extended entries match too: 0x47 gives VK_HOME, which is
        // listed before the numeric pad's 7. The side keys VK_LSHIFT to VK_RMENU are left out, so
        // 0x1D and 0x38 give VK_CONTROL and VK_MENU even when sided.
        if ((k.scan & 0xFF) == scan && (k.key < VK_LSHIFT || k.key > VK_RMENU)) return k.key;
    }
    return 0;
}

}  // namespace

UINT MapVirtualKeyA(UINT code, UINT mapType) {
    switch (mapType) {
        // The mask drops the extended flag, so VK_RCONTROL gives 0x1D, the same as VK_LCONTROL.
        case MAPVK_VK_TO_VSC: return code <= 0xFF ? ScanOf(static_cast<int>(code)) & 0xFF : 0;
        case MAPVK_VSC_TO_VK: return code <= 0xFF ? KeyOfScan(code, false) : 0;
        case MAPVK_VSC_TO_VK_EX: return code <= 0xFF ? KeyOfScan(code, true) : 0;
        case MAPVK_VK_TO_CHAR: {
            if (code > 0xFF) return 0;
            const int key = static_cast<int>(code);
            // Letters as their capitals, whatever the Shift state.
            return static_cast<UINT>(platform::ui::KeyCharacter(key, key >= 'A' && key <= 'Z', false));
        }
        default: return 0;
    }
}

namespace platform::ui {

// The table lists the general keys VK_SHIFT, VK_CONTROL, VK_MENU and VK_RETURN with their first
// position only, so the second one is answered here. Right Ctrl, for instance, gives 0x11D: scan
// code 0x1D plus the extended flag. Right Shift has a scan code of its own and no flag. For other
// keys secondKey makes no difference.
DWORD KeyScanData(int virtualKey, bool secondKey) {
    if (secondKey) {
        switch (virtualKey) {
            case VK_SHIFT: return 0x36;
            case VK_CONTROL: return 0x1D | kExtended;
            case VK_MENU: return 0x38 | kExtended;
            case VK_RETURN: return 0x1C | kExtended;
            default: break;
        }
    }
    return ScanOf(virtualKey);
}

// Expects a virtual key, not a character: '.' has the value of VK_DELETE and gives 0, while
// VK_OEM_PERIOD gives '.'.
int KeyCharacter(int key, bool shift, bool capsLock) {
    // Shift and Caps Lock cancel each other out: either one alone gives the capital, both together
    // the small letter. Caps Lock affects the letters only.
    if (key >= 'A' && key <= 'Z') return (shift != capsLock) ? key : key - 'A' + 'a';
    // The string is indexed by the digit, so it starts with the character above 0: Shift with '2'
    // picks index 2, '@'.
    if (key >= '0' && key <= '9') return shift ? ")!@#$%^&*("[key - '0'] : key;
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return '0' + key - VK_NUMPAD0;
    switch (key) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_BACK: return '\b';
        case VK_TAB: return '\t';
        case VK_ESCAPE: return 0x1B;
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        case VK_OEM_1: return shift ? ':' : ';';
        case VK_OEM_PLUS: return shift ? '+' : '=';
        case VK_OEM_COMMA: return shift ? '<' : ',';
        case VK_OEM_MINUS: return shift ? '_' : '-';
        case VK_OEM_PERIOD: return shift ? '>' : '.';
        case VK_OEM_2: return shift ? '?' : '/';
        case VK_OEM_3: return shift ? '~' : '`';
        case VK_OEM_4: return shift ? '{' : '[';
        case VK_OEM_5: return shift ? '|' : '\\';
        case VK_OEM_6: return shift ? '}' : ']';
        case VK_OEM_7: return shift ? '"' : '\'';
        case VK_OEM_102: return shift ? '|' : '\\';
        default: return 0;
    }
}

}  // namespace platform::ui
