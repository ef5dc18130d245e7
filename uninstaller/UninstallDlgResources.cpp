/*
 * Builds the dialog template and the icon in memory and registers both under the ids the dialog
 * loads them by. UninstallTemplate describes the controls through Item, IconPicture paints the
 * pixels, and RegisterUninstallResources encodes and registers them on its first call. The English
 * texts in the template are replaced by OnInitDialog with those of the chosen language.
 */
#include "uninstaller/UninstallDlgResources.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/DialogTemplate.h"
#include "Platform/ui/Icon.h"
#include "Platform/ui/ListBox.h"

namespace {

// Positions and sizes are in dialog units, which scale with the dialog's font, not in pixels.
platform::ui::DialogItem Item(WORD ordinal, WORD id, const char* text, DWORD style, short x, short y, short cx,
                              short cy) {
    platform::ui::DialogItem item;
    item.classOrdinal = ordinal;
    item.id = id;
    item.text = text;
    item.style = style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

platform::ui::DialogTemplate UninstallTemplate() {
    platform::ui::DialogTemplate dialog;
    dialog.style = 0x90C800C0u;  // pop-up, visible, caption, system menu, modal frame, font
    dialog.exStyle = WS_EX_APPWINDOW;
    dialog.cx = 206;
    dialog.cy = 158;
    dialog.title = "Uninstall Quorvantel";
    dialog.pointSize = 8;
    dialog.faceName = "MS Sans Serif";
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD label = WS_VISIBLE | WS_GROUP | SS_LEFT;
    // The item order is also the tab order: Cancel, OK, then the list. OK ends at 95 + 50 = 145, 4
    // units before Cancel, and Cancel ends at 199, which leaves the same margin of 7 on the right
    // as on the left.
    dialog.items = {
        Item(DLG_CLASS_BUTTON, IDCANCEL, "Cancel", button, 149, 135, 50, 14),
        Item(DLG_CLASS_STATIC, IDC_QUESTION, "Do you really want to remove Quorvantel from your computer?", label, 7, 7,
             192, 17),
        Item(DLG_CLASS_BUTTON, IDC_UNINSTALL, "OK", button, 95, 135, 50, 14),
        Item(DLG_CLASS_LISTBOX, IDC_DATA_PATHS, "",
             WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT | LBS_MULTIPLESEL |
                 LBS_NOINTEGRALHEIGHT,
             7, 65, 192, 65),
        Item(DLG_CLASS_STATIC, IDC_SELECT_DATA, "Select the data directories to remove:", label, 7, 52, 192, 8),
        Item(DLG_CLASS_STATIC, IDC_PROGRAM_FILES,
             "The program files will be removed regardless of the data directories being removed.", label, 7, 28, 192,
             20),
    };
    return dialog;
}

// A 48-pixel square: a dark red tile with rounded corners and a white bar
// across its middle.  A packed 32-bit DIB, rows top-down.
std::vector<uint8_t> IconPicture() {
    constexpr int kSize = 48;
    // A 40-byte header and 4 bytes per pixel make 40 + 48 * 48 * 4 = 9256 bytes. The zero fill
    // leaves unpainted corners with alpha 0, so they are transparent.
    std::vector<uint8_t> bytes(40 + kSize * kSize * 4, 0);
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); };
    auto put16 = [&](size_t at, uint16_t value) { std::memcpy(bytes.data() + at, &value, 2); };
    // The header fields are its size, width, height, planes and bits per pixel; the fields left at
    // zero include the compression, which means uncompressed. The negative height is what marks
    // the rows as top-down.
    put32(0, 40);
    put32(4, kSize);
    put32(8, static_cast<uint32_t>(-kSize));
    put16(12, 1);
    put16(14, 32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // dx and dy measure how far the pixel lies outside the inner square from 8 to 39.
            // Pixel (2, 2) gives 36 + 36 = 72 and is cut off, (3, 3) gives 50 and is painted, and
            // (0, 24) on a straight edge gives exactly 64 and is painted too.
            const int dx = std::max({0, 8 - x, x - (kSize - 9)});
            const int dy = std::max({0, 8 - y, y - (kSize - 9)});
            if (dx * dx + dy * dy > 64) continue;
            uint8_t* pixel = bytes.data() + 40 + (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
            const bool bar = y >= 20 && y < 28 && x >= 10 && x < kSize - 10;
            // The bytes are blue, green, red, alpha. The red falls from 200 in the top row to 153
            // in the bottom row.
            pixel[0] = bar ? 255 : 40;
            pixel[1] = bar ? 255 : 40;
            pixel[2] = bar ? 255 : static_cast<uint8_t>(200 - y);
            pixel[3] = 255;
        }
    }
    return bytes;
}

}  // namespace

void RegisterUninstallResources() {
    // The static initializer runs once, and other threads wait for it. The byte vectors are static
    // as well, because registration is given only a pointer and a size.
    static const bool registered = [] {
        static const std::vector<uint8_t> dialog = platform::ui::EncodeDialogTemplate(UninstallTemplate());
        static const std::vector<uint8_t> icon = IconPicture();
        platform::RegisterResource(nullptr, RT_DIALOG, MAKEINTRESOURCE(IDD_UNINSTALL_DIALOG), dialog.data(),
                                   dialog.size());
        platform::RegisterResource(nullptr, RT_GROUP_ICON, MAKEINTRESOURCE(IDR_MAINFRAME), icon.data(), icon.size());
        return true;
    }();
    (void)registered;
}
