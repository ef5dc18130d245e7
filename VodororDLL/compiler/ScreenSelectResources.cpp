// The engine's resources of the selection dialog: dialog 102 and the two
// 48 x 48 pictures of 16 colours beside its "Colors" label (bitmap 106 for
// screens: the sixteen colours in a grid; bitmap 1 for base objects: a ball
// on a light ground), drawn here and registered under the engine's own
// module when it loads.
#include <cstring>
#include <vector>

#include "Platform/process/LoadLibrary.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/Dialog.h"
#include "Platform/ui/ListView.h"
#include "Platform/ui/PictureControl.h"
#include "VodororDLL/compiler/CompilerDialogItems.h"
#include "VodororDLL/compiler/ScreenSelect.h"

namespace {

// A byte of the engine, so that the module is the engine's own.
const char s_screenSelectModuleMarker = 0;

constexpr int kSide = 48;

platform::ui::DialogTemplate SelectTemplate() {
    platform::ui::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    dialog.cx = 290;
    dialog.cy = 194;
    dialog.title = "Select Screens to Compile";
    dialog.pointSize = 8;
    dialog.faceName = "MS Sans Serif";
    auto item = [&](const char* className, WORD classOrdinal, const char* text, WORD id, DWORD style, short x, short y,
                    short cx, short cy) {
        return &compiler_dialogs::AddItem(dialog, className, classOrdinal, text, id, style, x, y, cx, cy);
    };
    const WORD none = static_cast<WORD>(-1);
    item(WC_LISTVIEWA, 0, "", CScreenSelect::IDC_SCREENLIST, LVS_LIST | WS_BORDER | WS_TABSTOP, 13, 41, 200, 135);
    item("", DLG_CLASS_STATIC, "Select all screens to compile completely. Unselected Screens will keep their graphics data unchanged",
         none, SS_LEFT, 20, 17, 176, 17);
    item("", DLG_CLASS_BUTTON, "GO!", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 221, 15, 56, 17);
    item("", DLG_CLASS_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 221, 37, 56, 17);
    item("", DLG_CLASS_BUTTON, "Select All", CScreenSelect::IDC_SELALLSCREENS, BS_PUSHBUTTON | WS_TABSTOP, 221, 71,
         56, 17);
    item("", DLG_CLASS_BUTTON, "Unselect All", CScreenSelect::IDC_UNSELALLSCREENS, BS_PUSHBUTTON | WS_TABSTOP, 221,
         93, 56, 17);
    item("", DLG_CLASS_STATIC, "", CScreenSelect::IDC_COLORS, SS_BITMAP, 231, 141, 32, 30)->textOrdinal =
        CScreenSelect::IDB_SCREENS;
    item("", DLG_CLASS_STATIC, "Colors", none, SS_CENTER, 221, 126, 56, 11);
    return dialog;
}

// The sixteen colours of 4-bit bitmaps (red, green, blue).
constexpr BYTE kColours[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                  {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                  {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                  {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// A packed 4-bit DIB of 48 x 48 whose pixel (x, y), y counted from the top,
// takes the colour index pick(x, y).
template <typename Pick>
std::vector<uint8_t> Picture16(Pick pick) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kSide;
    header.biHeight = kSide;
    header.biPlanes = 1;
    header.biBitCount = 4;
    header.biClrUsed = 16;
    constexpr int stride = kSide / 2;  // 24 bytes: a multiple of 4
    header.biSizeImage = stride * kSide;
    std::vector<uint8_t> bytes(sizeof header + 16 * sizeof(RGBQUAD) + header.biSizeImage, 0);
    std::memcpy(bytes.data(), &header, sizeof header);
    uint8_t* table = bytes.data() + sizeof header;
    for (int i = 0; i < 16; ++i) {
        table[4 * i] = kColours[i][2];
        table[4 * i + 1] = kColours[i][1];
        table[4 * i + 2] = kColours[i][0];
    }
    uint8_t* rows = table + 16 * sizeof(RGBQUAD);
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = rows + static_cast<size_t>(kSide - 1 - y) * stride;  // bottom-up
        for (int x = 0; x < kSide; ++x) {
            const auto index = static_cast<uint8_t>(pick(x, y) & 0x0F);
            row[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(index << 4) : index;
        }
    }
    return bytes;
}

// Screens: the sixteen colours as a 4 x 4 grid of 11-pixel fields on black.
std::vector<uint8_t> ScreensPicture() {
    return Picture16([](int x, int y) {
        if (x % 12 == 0 || y % 12 == 0) return 0;
        return (y / 12) * 4 + x / 12;
    });
}

// Base objects: a red ball with a white highlight and a dark grey shadow
// on a light grey ground.
std::vector<uint8_t> BaseObjectsPicture() {
    return Picture16([](int x, int y) {
        const int dx = x - 23, dy = y - 22;
        const int sx = x - 27, sy = y - 42;
        if ((dx - 6) * (dx - 6) + (dy + 6) * (dy + 6) < 20) return 15;
        if (dx * dx + dy * dy < 18 * 18) return dx + dy > 14 ? 1 : 9;
        if (sx * sx + 9 * sy * sy < 18 * 18) return 8;
        return 7;
    });
}

HINSTANCE RegisterScreenSelectResources() {
    HMODULE module = platform::ModuleOfAddress(&s_screenSelectModuleMarker);
    static const std::vector<uint8_t> dialog = platform::ui::EncodeDialogTemplate(SelectTemplate());
    static const std::vector<uint8_t> screens = ScreensPicture();
    static const std::vector<uint8_t> objects = BaseObjectsPicture();
    platform::RegisterResource(module, RT_DIALOG, MAKEINTRESOURCE(CScreenSelect::IDD), dialog.data(), dialog.size());
    platform::RegisterResource(module, RT_BITMAP, MAKEINTRESOURCE(CScreenSelect::IDB_SCREENS), screens.data(),
                               screens.size());
    platform::RegisterResource(module, RT_BITMAP, MAKEINTRESOURCE(CScreenSelect::IDB_BASEOBJECTS), objects.data(),
                               objects.size());
    return module;
}

// Registered while the engine loads.
[[maybe_unused]] const HINSTANCE s_screenSelectRegistered = ScreenSelectResourceModule();

}  // namespace

HINSTANCE ScreenSelectResourceModule() {
    static const HINSTANCE module = RegisterScreenSelectResources();
    return module;
}
