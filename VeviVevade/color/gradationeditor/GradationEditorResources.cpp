/*
 * Builds the editor's dialogs, toolbar and pictures in memory and registers them as module
 * resources, so that they can be loaded by number or name. Pictures are drawn pixel by pixel on a
 * small canvas and then packed as 24-bit bitmaps or 32-bit icons; dialogs are described as item
 * lists and encoded. RegisterGradationEditorResources drives all of this once and keeps the
 * resulting bytes alive for the rest of the process. It has to run before a dialog or picture from
 * here is loaded.
 */
#include "VeviVevade/color/gradationeditor/GradationEditorResources.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/process/LoadLibrary.h"
#include "Platform/kernel/Resources.h"
#include "Platform/ui/Button.h"
#include "Platform/ui/ComboBox.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/DialogTemplate.h"
#include "Platform/ui/Edit.h"
#include "Platform/ui/Icon.h"
#include "Platform/ui/ToolBar.h"

namespace {

// ---- Pictures ------------------------------------------------------------------

// A small RGBA canvas for the button pictures.
struct Picture {
    // Pixels are stored row by row with row 0 at the top, and start out in the background colour.
    Picture(int w, int h, uint32_t background) : width(w), height(h), pixels(static_cast<size_t>(w * h), background) {}
    // Points outside the canvas are dropped, so shapes may overlap its edge. The clipping knows
    // nothing of the 16-pixel cells of the toolbar strip: a shape drawn too wide there runs into
    // the next image.
    void Put(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y * width + x)] = colour;
    }
    void Box(int x0, int y0, int x1, int y1, uint32_t colour) {  // inclusive
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Put(x, y, colour);
    }
    void Frame(int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int x = x0; x <= x1; ++x) Put(x, y0, colour), Put(x, y1, colour);
        for (int y = y0; y <= y1; ++y) Put(x0, y, colour), Put(x1, y, colour);
    }
    // Takes one step per pixel along the longer axis, so the line has no gaps and both end points
    // are hit. The division truncates: from (8,8) to (11,10) it paints (8,8), (9,8), (10,9) and
    // (11,10). With equal end points steps is 0 and a single pixel is set.
    void Line(int x0, int y0, int x1, int y1, uint32_t colour) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const int x = x0 + (steps == 0 ? 0 : (x1 - x0) * i / steps);
            const int y = y0 + (steps == 0 ? 0 : (y1 - y0) * i / steps);
            Put(x, y, colour);
        }
    }
    int width, height;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

// Alpha is 0 here and FF in the other colours, which is what makes the unpainted part of an icon
// transparent. Bitmap24 drops the alpha byte.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kFace = 0xFFC0C0C0;  // the toolbar's image background
constexpr uint32_t kInk = 0xFF202020;
constexpr uint32_t kGreyInk = 0xFF707070;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFD02020;
constexpr uint32_t kGreen = 0xFF20A020;
constexpr uint32_t kBlue = 0xFF2040D0;
constexpr uint32_t kGold = 0xFFE0B020;

// memcpy writes the value in the machine's byte order, little-endian as the DIB header needs,
// without alignment demands. The caller must make sure the bytes at that offset exist.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A packed 24-bit bottom-up DIB (a bitmap resource).
std::vector<uint8_t> Bitmap24(const Picture& p) {
    // DIB rows are padded to a multiple of 4 bytes. A width of 16 gives 48 bytes and needs no
    // padding; a width of 15 would give 45 and be rounded up to 48.
    const size_t stride = (static_cast<size_t>(p.width) * 3 + 3) & ~size_t{3};
    // The first 40 bytes are the BITMAPINFOHEADER. Fields not set below stay 0, which for the
    // compression field means plain RGB.
    std::vector<uint8_t> bytes(40 + stride * static_cast<size_t>(p.height), 0);
    Put32(bytes, 0, 40);
    Put32(bytes, 4, static_cast<uint32_t>(p.width));
    Put32(bytes, 8, static_cast<uint32_t>(p.height));
    Put16(bytes, 12, 1);
    Put16(bytes, 14, 24);
    for (int y = 0; y < p.height; ++y) {
        // A positive height means bottom-up, so the rows are flipped: in a picture 15 high, row 0
        // goes to DIB row 14.
        uint8_t* row = bytes.data() + 40 + stride * static_cast<size_t>(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.pixels[static_cast<size_t>(y * p.width + x)];
            row[x * 3] = static_cast<uint8_t>(c);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return bytes;
}

// A packed 32-bit top-down DIB with alpha (an icon resource).
std::vector<uint8_t> Icon32(const Picture& p) {
    std::vector<uint8_t> bytes(40 + static_cast<size_t>(p.width * p.height) * 4, 0);
    Put32(bytes, 0, 40);
    Put32(bytes, 4, static_cast<uint32_t>(p.width));
    // The negative height marks the rows as top-down, so the canvas can be copied in one piece.
    // Four-byte pixels need no row padding, and the alpha byte takes the place of a mask.
    Put32(bytes, 8, static_cast<uint32_t>(-p.height));
    Put16(bytes, 12, 1);
    Put16(bytes, 14, 32);
    std::memcpy(bytes.data() + 40, p.pixels.data(), p.pixels.size() * 4);  // B, G, R, A in memory
    return bytes;
}

// ---- The toolbar strip: twelve 16 x 15 images ------------------------------------

Picture ToolbarStrip() {
    Picture strip(16 * 12, 15, kFace);
    // Gives the left edge of an image in the strip; image 5, for example, starts at x = 80.
    auto at = [](int image) { return image * 16; };
    // 0 percent: "%"
    {
        const int o = at(0);
        strip.Frame(o + 2, 2, o + 5, 5, kInk);
        strip.Frame(o + 10, 9, o + 13, 12, kInk);
        strip.Line(o + 12, 2, o + 3, 12, kInk);
    }
    // 1 grid
    for (int i = 2; i <= 14; i += 4) {
        // With i at 2, 6, 10 and 14 the lines fall on 1, 5, 9 and 13, which makes a grid of three
        // by three squares.
        strip.Line(at(1) + i - 1, 1, at(1) + i - 1, 13, kGreyInk);
        strip.Line(at(1) + 1, i - 1, at(1) + 13, i - 1, kGreyInk);
    }
    // 2 all channels: three dotted curves
    for (int x = 1; x < 15; x += 2) {
        // Stepping x by 2 gives the dots. The curves start at rows 11, 13 and 9 and meet at row 5
        // when x is 13, where blue, painted last, covers the other two.
        strip.Put(at(2) + x, 11 - x / 2, kRed);
        strip.Put(at(2) + x, 13 - x * 2 / 3, kGreen);
        strip.Put(at(2) + x, 9 - x / 3, kBlue);
    }
    // 3 smooth curve: an S
    for (int x = 1; x < 15; ++x) {
        const double t = (x - 1) / 13.0;
        // t runs from 0 to 1, and 3t² - 2t³ rises flat, steep, then flat, from row 13 up to row 1.
        // The second pixel below reaches row 14 at most, the last row of the strip.
        const int y = static_cast<int>(std::lround(13 - 12 * (3 * t * t - 2 * t * t * t)));
        strip.Put(at(3) + x, y, kInk);
        strip.Put(at(3) + x, y + 1, kInk);
    }
    // 4 luminance: a half-lit disc
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 7, dy = y - 7;
            // The disc has radius 6 around (7,7); the centre column belongs to the dark half.
            if (dx * dx + dy * dy <= 36) strip.Put(at(4) + x, y, x < 7 ? kWhite : kInk);
        }
    // 5..8 channels: grey, red, green, blue tiles
    const uint32_t tiles[4] = {kGreyInk, kRed, kGreen, kBlue};
    for (int i = 0; i < 4; ++i) {
        strip.Box(at(5 + i) + 3, 2, at(5 + i) + 12, 12, tiles[i]);
        strip.Frame(at(5 + i) + 3, 2, at(5 + i) + 12, 12, kInk);
    }
    // 9 insert a node: a node and a plus
    strip.Frame(at(9) + 1, 8, at(9) + 6, 13, kInk);
    strip.Line(at(9) + 11, 2, at(9) + 11, 10, kGreen);
    // The bar ends at offset 15, the last column of this cell.
    strip.Line(at(9) + 7, 6, at(9) + 15, 6, kGreen);
    // 10 remove a node: a node and a minus
    strip.Frame(at(10) + 1, 8, at(10) + 6, 13, kInk);
    strip.Line(at(10) + 7, 6, at(10) + 15, 6, kRed);
    // 11 remove the selected node: a red node crossed out
    strip.Box(at(11) + 4, 4, at(11) + 11, 11, kRed);
    // The cross comes after the box, which would otherwise cover it.
    strip.Line(at(11) + 2, 2, at(11) + 13, 13, kInk);
    strip.Line(at(11) + 13, 2, at(11) + 2, 13, kInk);
    return strip;
}

// ---- Button bitmaps (16 x 16 on the button face) -----------------------------------

constexpr uint32_t kButtonFace = 0xFFF0F0F0;

Picture Arrow(int direction) {  // 0 left, 1 right, 2 up, 3 down
    Picture p(16, 16, kButtonFace);
    // Column or row i is 2i + 1 pixels long, so the triangle grows from its tip to a base of 9.
    // For direction 0 the tip is at (5,8) and the base is column 9, rows 4 to 12.
    for (int i = 0; i < 5; ++i) {
        for (int j = -i; j <= i; ++j) {
            switch (direction) {
                case 0: p.Put(5 + i, 8 + j, kInk); break;
                case 1: p.Put(10 - i, 8 + j, kInk); break;
                case 2: p.Put(8 + j, 5 + i, kInk); break;
                default: p.Put(8 + j, 10 - i, kInk); break;
            }
        }
    }
    return p;
}

Picture SaveBitmap() {  // a disk
    Picture p(16, 16, kButtonFace);
    p.Box(2, 2, 13, 13, kBlue);
    p.Box(4, 2, 11, 6, kWhite);
    p.Box(5, 9, 10, 13, kGreyInk);
    return p;
}

Picture DeleteBitmap() {  // a red cross
    Picture p(16, 16, kButtonFace);
    for (int i = 3; i <= 12; ++i) {
        p.Box(i, i, i + 1, i, kRed);
        // 15 - i mirrors the first stroke: i = 3 paints row 3 above and row 12 here.
        p.Box(i, 15 - i, i + 1, 15 - i, kRed);
    }
    return p;
}

Picture ViewBitmap() {  // a page with lines
    Picture p(16, 16, kButtonFace);
    p.Box(3, 1, 12, 14, kWhite);
    p.Frame(3, 1, 12, 14, kInk);
    for (int y = 4; y <= 11; y += 3) p.Line(5, y, 10, y, kGreyInk);
    return p;
}

Picture Lock(bool down) {  // a padlock, open when up, shut when down
    Picture p(16, 16, kButtonFace);
    p.Box(3, 7, 12, 14, down ? kGold : kGreyInk);
    p.Frame(3, 7, 12, 14, kInk);
    const int shackleRight = down ? 10 : 13;
    p.Frame(5, 2, shackleRight, 7, kInk);
    // The open lock has its shackle widened from 10 to 13 and its left leg painted over in the
    // face colour, so this must follow the frame.
    if (!down) p.Line(5, 3, 5, 7, kButtonFace);
    p.Box(7, 9, 8, 12, kInk);
    return p;
}

// ---- Icons (16 x 16, clear around) -----------------------------------------------

Picture FactoryIcon() {  // a closed box
    Picture p(16, 16, kClear);
    p.Box(2, 5, 13, 14, kGold);
    p.Frame(2, 5, 13, 14, kInk);
    p.Line(2, 5, 5, 2, kInk);
    p.Line(5, 2, 15, 2, kInk);
    p.Line(13, 5, 15, 2, kInk);
    return p;
}

Picture UserIcon() {  // a person
    Picture p(16, 16, kClear);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int hx = x - 8, hy = y - 5;
            if (hx * hx + hy * hy <= 9) p.Put(x, y, kBlue);
            const int bx = x - 8, by = y - 15;
            // The shoulders are the top of a circle around (8,15): 5 pixels wide in row 10 and 11
            // in row 15. Row 9 stays clear between them and the head.
            if (bx * bx + by * by <= 30 && y >= 10) p.Put(x, y, kBlue);
        }
    return p;
}

Picture TempIcon() {  // a clock
    Picture p(16, 16, kClear);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 8, dy = y - 8, r = dx * dx + dy * dy;
            // Squared distances from 36 to 49 form the dark rim, smaller ones the white face, and
            // the corners beyond stay clear.
            if (r <= 49) p.Put(x, y, r >= 36 ? kInk : kWhite);
        }
    p.Line(8, 8, 8, 3, kInk);
    p.Line(8, 8, 11, 10, kInk);
    return p;
}

Picture HelpIcon() {  // a question mark in a circle
    Picture p(16, 16, kClear);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 8, dy = y - 8;
            if (dx * dx + dy * dy <= 49) p.Put(x, y, kBlue);
        }
    // Each stroke starts where the one before it ended, so the hook and stem join up; row 11 is
    // left free above the dot.
    p.Line(5, 5, 7, 3, kWhite);
    p.Line(7, 3, 10, 3, kWhite);
    p.Line(10, 3, 11, 5, kWhite);
    p.Line(11, 5, 8, 8, kWhite);
    p.Line(8, 8, 8, 10, kWhite);
    p.Box(8, 12, 8, 13, kWhite);
    return p;
}

// ---- Dialog templates ------------------------------------------------------------

platform::ui::DialogItem Item(WORD ordinal, int id, const char* text, DWORD style, short x, short y, short cx,
                              short cy, DWORD exStyle = 0) {
    platform::ui::DialogItem item;
    item.classOrdinal = ordinal;
    item.id = static_cast<WORD>(id);
    item.text = text;
    item.style = style;
    item.exStyle = exStyle;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

// DS_SETFONT makes the template carry the point size and face name, which each template here
// therefore fills in. WS_VISIBLE is left out so that each dialog can decide on it.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kVisible = WS_VISIBLE;

platform::ui::DialogTemplate EditorTemplate() {
    platform::ui::DialogTemplate d;
    d.style = kPopup;  // initially hidden
    d.cx = 209;
    d.cy = 266;
    d.title = "Gradation";
    d.pointSize = kGradationEditorPoints;
    d.faceName = kGradationEditorFace;
    const DWORD push = kVisible | WS_TABSTOP | BS_PUSHBUTTON;
    // The order of the items is also the tab order. The lock button, the curve group and the help
    // box lack kVisible and start hidden; FillPresetList shows the help box when a source has no
    // presets. CBS_SORT keeps the preset list sorted whatever order the names are added in.
    d.items = {
        Item(DLG_CLASS_BUTTON, IDC_SOURCE_FACTORY, "Dorvik", push | BS_ICON, 7, 26, 26, 16),
        Item(DLG_CLASS_BUTTON, IDC_SOURCE_USER, "User", push | BS_ICON, 33, 26, 26, 16),
        Item(DLG_CLASS_BUTTON, IDC_SOURCE_TEMP, "Temp", push | BS_ICON, 59, 26, 26, 16),
        Item(DLG_CLASS_BUTTON, IDC_PRESET_VIEW, "Lesen", push | BS_BITMAP | BS_CENTER, 115, 26, 16, 16),
        Item(DLG_CLASS_BUTTON, IDC_PRESET_SAVE, "Speichern...", push | BS_BITMAP | BS_CENTER, 132, 26, 16, 16),
        Item(DLG_CLASS_BUTTON, IDC_PRESET_DELETE, "L\xF6schen", push | BS_BITMAP | BS_CENTER, 149, 26, 16, 16),
        Item(DLG_CLASS_BUTTON, IDC_HELP_MODE, "Button1", push | BS_ICON, 172, 26, 17, 16),
        Item(DLG_CLASS_BUTTON, IDC_FILTER_ON, "On", kVisible | BS_PUSHBUTTON, 192, 26, 16, 16),
        Item(DLG_CLASS_BUTTON, IDC_LOCK, "LOCK", BS_OWNERDRAW, 132, 246, 16, 16),
        Item(DLG_CLASS_BUTTON, IDC_MIRROR_H, "HS", kVisible | BS_PUSHBUTTON, 155, 246, 16, 16),
        Item(DLG_CLASS_BUTTON, IDC_MIRROR_V, "VS", kVisible | BS_PUSHBUTTON, 172, 246, 16, 16),
        Item(DLG_CLASS_BUTTON, IDC_CURVE_GROUP, "Dummy circa 256x256", BS_GROUPBOX, 13, 66, 171, 161),
        Item(DLG_CLASS_STATIC, IDC_HELP_BOX, "F\xFCr Hilfe", SS_LEFT | WS_BORDER | SS_SUNKEN, 21, 114, 161, 83),
        Item(DLG_CLASS_COMBOBOX, IDC_PRESET_LIST, "",
             kVisible | CBS_DROPDOWNLIST | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 7, 43, 183, 200),
    };
    return d;
}

platform::ui::DialogTemplate NudgeTemplate() {
    platform::ui::DialogTemplate d;
    // A child template without WS_VISIBLE: it sits inside another window and stays hidden until
    // shown. DS_CONTROL lets the Tab key move between its controls and the parent's.
    d.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
    d.cx = 111;
    d.cy = 16;
    d.pointSize = kGradationEditorPoints;
    d.faceName = kGradationEditorFace;
    const DWORD bitmap = kVisible | BS_PUSHBUTTON | BS_BITMAP;
    const DWORD field = kVisible | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
    // The items fill the width of 111 exactly, with a gap of 5 between the two fields: the first
    // ends at 53 and the second starts at 58.
    d.items = {
        Item(DLG_CLASS_BUTTON, IDC_NUDGE_LEFT, "links", bitmap, 0, 0, 16, 16),
        Item(DLG_CLASS_BUTTON, IDC_NUDGE_RIGHT, "re.", bitmap, 16, 0, 16, 16),
        Item(DLG_CLASS_EDIT, IDC_NUDGE_X, "", field, 32, 0, 21, 16),
        Item(DLG_CLASS_EDIT, IDC_NUDGE_Y, "", field, 58, 0, 21, 16),
        Item(DLG_CLASS_BUTTON, IDC_NUDGE_DOWN, "ab", bitmap, 79, 0, 16, 16),
        Item(DLG_CLASS_BUTTON, IDC_NUDGE_UP, "auf", bitmap, 95, 0, 16, 16),
    };
    return d;
}

platform::ui::DialogTemplate NameTemplate() {
    platform::ui::DialogTemplate d;
    d.style = kPopup | kVisible;
    d.cx = 356;
    d.cy = 116;
    d.title = "Datei-Name des zu speichernden Anwender-Parametersets";
    d.pointSize = kGradationEditorPoints;
    d.faceName = kGradationEditorFace;
    // SS_NOPREFIX keeps an ampersand in the folder path from being shown as an underlined letter.
    const DWORD label = kVisible | SS_LEFT | SS_NOPREFIX;
    // The fixed labels share the id 0xFFFF because no code has to find them; the folder line has
    // its own id so that its text can be set.
    d.items = {
        // The presets are ".fp2" files.
        Item(DLG_CLASS_STATIC, 0xFFFF, "Bitte Dateinamen ohne Erweiterung  (.fp2) eingeben.", label, 7, 7, 248, 10),
        Item(DLG_CLASS_STATIC, 0xFFFF, "Diese Datei wird im Ordner", label, 7, 20, 342, 9),
        Item(DLG_CLASS_STATIC, IDC_PRESET_FOLDER, "", label, 7, 30, 342, 8),
        Item(DLG_CLASS_STATIC, 0xFFFF, "gespeichert.", label, 7, 41, 342, 8),
        Item(DLG_CLASS_EDIT, IDC_PRESET_NAME, "", kVisible | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 7, 61, 342, 14),
        Item(DLG_CLASS_BUTTON, IDOK, "Speichern", kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 12, 89, 66, 20),
        Item(DLG_CLASS_BUTTON, IDCANCEL, "Abbrechen", kVisible | WS_TABSTOP | BS_PUSHBUTTON, 278, 89, 66, 20),
    };
    return d;
}

// Owns the bytes behind the registered resources. Registration passes on a vector's data pointer,
// which stays the same even if blobs has to grow; the reference returned by Keep would not survive
// that.
struct Kept {
    std::vector<std::vector<uint8_t>> blobs;
    const std::vector<uint8_t>& Keep(std::vector<uint8_t> bytes) {
        blobs.push_back(std::move(bytes));
        return blobs.back();
    }
};

}  // namespace

void RegisterGradationEditorResources() {
    // The initialiser of a local static runs once, and threads arriving meanwhile wait for it, so
    // repeated calls register nothing twice.
    static const bool registered = [] {
        static Kept* kept = new Kept;  // resources must live as long as the process
        // Room for 32 blobs; the calls below add 17.
        kept->blobs.reserve(32);
        // The function's own address is used to find the module, so no file name has to be known.
        const HMODULE module = platform::ModuleOfAddress(reinterpret_cast<const void*>(&RegisterGradationEditorResources));
        auto add = [&](LPCSTR type, LPCSTR name, std::vector<uint8_t> bytes) {
            const std::vector<uint8_t>& blob = kept->Keep(std::move(bytes));
            platform::RegisterResource(module, type, name, blob.data(), blob.size());
        };
        add(RT_DIALOG, MAKEINTRESOURCE(IDD_GRADATION_EDITOR), platform::ui::EncodeDialogTemplate(EditorTemplate()));
        add(RT_DIALOG, MAKEINTRESOURCE(IDD_NODE_NUDGE), platform::ui::EncodeDialogTemplate(NudgeTemplate()));
        add(RT_DIALOG, MAKEINTRESOURCE(IDD_PRESET_NAME), platform::ui::EncodeDialogTemplate(NameTemplate()));
        // Four header words come first: version 1, image width 16, height 15 and 15 items. The
        // items are twelve commands and three separators (0). Separators use no image, so the
        // commands must stand in the same order as the images in ToolbarStrip.
        static const uint16_t kToolbar[] = {1,           16,          15,          15,          ID_GC_PERCENT,
                                            ID_GC_GRID,  0,           ID_GC_ALL_CHANNELS, ID_GC_SMOOTH, 0,
                                            ID_GC_LUMINANCE, ID_GC_GREY, ID_GC_RED, ID_GC_GREEN, ID_GC_BLUE,
                                            0,           ID_GC_INSERT, ID_GC_REMOVE_AUTO, ID_GC_REMOVE_SELECTED};
        // The array is static and needs no copy in kept. The size is in bytes: 19 words make 38.
        platform::RegisterResource(module, RT_TOOLBAR, MAKEINTRESOURCE(IDR_GRADATION_TOOLBAR), kToolbar,
                                   sizeof kToolbar);
        // The strip shares its number with the toolbar because a toolbar's bitmap is looked up
        // under the same id.
        add(RT_BITMAP, MAKEINTRESOURCE(IDR_GRADATION_TOOLBAR), Bitmap24(ToolbarStrip()));
        add(RT_BITMAP, MAKEINTRESOURCE(IDB_PRESET_SAVE), Bitmap24(SaveBitmap()));
        add(RT_BITMAP, MAKEINTRESOURCE(IDB_PRESET_DELETE), Bitmap24(DeleteBitmap()));
        add(RT_BITMAP, MAKEINTRESOURCE(IDB_PRESET_VIEW), Bitmap24(ViewBitmap()));
        add(RT_BITMAP, MAKEINTRESOURCE(IDB_NUDGE_LEFT), Bitmap24(Arrow(0)));
        add(RT_BITMAP, MAKEINTRESOURCE(IDB_NUDGE_RIGHT), Bitmap24(Arrow(1)));
        add(RT_BITMAP, MAKEINTRESOURCE(IDB_NUDGE_UP), Bitmap24(Arrow(2)));
        add(RT_BITMAP, MAKEINTRESOURCE(IDB_NUDGE_DOWN), Bitmap24(Arrow(3)));
        // Registered by string name: the caption of the owner-drawn lock button, LOCK, followed by
        // U for up or D for down.
        add(RT_BITMAP, "LOCKU", Bitmap24(Lock(false)));
        add(RT_BITMAP, "LOCKD", Bitmap24(Lock(true)));
        // The data is the bare 32-bit DIB, without the directory an icon group has in a resource
        // file.
        add(RT_GROUP_ICON, MAKEINTRESOURCE(IDI_SOURCE_FACTORY), Icon32(FactoryIcon()));
        add(RT_GROUP_ICON, MAKEINTRESOURCE(IDI_SOURCE_USER), Icon32(UserIcon()));
        add(RT_GROUP_ICON, MAKEINTRESOURCE(IDI_SOURCE_TEMP), Icon32(TempIcon()));
        add(RT_GROUP_ICON, MAKEINTRESOURCE(IDI_HELP_MODE), Icon32(HelpIcon()));
        return true;
    }();
    (void)registered;
}
