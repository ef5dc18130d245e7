/*
 * Fills one static 256-entry table with either of two fixed colour cubes, and makes a GDI palette
 * from a locked packed DIB. Both builders go through FillCube, which clears the table first, and
 * hand out the same buffer, so a second call overwrites what the first answered. GetPalette takes
 * its table count from FilledColorCount and reports failure to the user in a message box.
 */
#include "VodororDLL/pictures/palettes/StandardPalettes.h"

#include <cstdint>
#include <cstring>

#include "Platform/gdi/Gdi.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Window.h"
#include "Sources/Dib.h"

namespace {

RGBQUAD palette[256];
// The first cube entry; every builder sets it back to 20.
int idx = 20;

const BYTE dist6[6] = {0, 51, 102, 153, 204, 255};
const BYTE dist5[5] = {0, 64, 128, 192, 255};

// 0x00RRGGBB: in memory blue, green, red, 0, as an RGBQUAD.
const DWORD spal[16] = {
    0x000000, 0xC00000, 0x00C000, 0xC0C000, 0x0000C0, 0xC000AA, 0x00C0C0, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

void FillCube(const BYTE* levels, int count) {
    // Clearing first keeps entries of the larger cube from surviving behind the smaller one: 6
    // levels end at entry 235, 5 levels already at 144.
    std::memset(palette, 0, sizeof(palette));
    int index = idx;
    for (int r = 0; r < count; ++r) {
        for (int b = 0; b < count; ++b) {
            for (int g = 0; g < count; ++g) {
                palette[index++] = RGBQUAD{levels[b], levels[g], levels[r], 0};
            }
        }
    }
}

}  // namespace

RGBQUAD* CreateStandardPalette() {
    FillCube(dist6, 6);
    for (int i = 0; i < 16; ++i) {
        const DWORD c = spal[i];
        palette[240 + i] = RGBQUAD{static_cast<BYTE>(c & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF),
                                   static_cast<BYTE>((c >> 16) & 0xFF), 0};
    }
    idx = 20;
    return palette;
}

RGBQUAD* CreateStandardPalette555() {
    FillCube(dist5, 5);
    idx = 20;
    return palette;
}

namespace palettes {

DWORD FilledColorCount(const BITMAPINFOHEADER* header) {
    if ((header->biClrUsed & 0xFFFF) == 0 && header->biBitCount <= 16) return 1u << header->biBitCount;
    return header->biClrUsed;
}

}  // namespace palettes

HPALETTE GetPalette(HGLOBAL dib) {
    HPALETTE result = nullptr;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    // A block too small for a header cannot be read as a DIB.
    if (header != nullptr && GlobalSize(dib) >= sizeof(BITMAPINFOHEADER)) {
        const DWORD saved = header->biClrUsed;
        const DWORD count = palettes::FilledColorCount(header);
        // The table must lie in the block; MakeDIBPalette reads it whole.
        if (header->biSize >= sizeof(BITMAPINFOHEADER) &&
            std::uint64_t{header->biSize} + 4u * std::uint64_t{count} <= GlobalSize(dib)) {
            // MakeDIBPalette gets the header itself, so the filled-in count is put there for the
            // call and taken back right after; 8 bits with a count of 0 becomes 256 and needs 1024
            // table bytes behind biSize.
            header->biClrUsed = count;
            result = MakeDIBPalette(header);
            header->biClrUsed = saved;
        }
    }
    if (header != nullptr) GlobalUnlock(dib);
    if (result == nullptr) MessageBoxA(GetFocus(), "Can't create palette", "Error", MB_OK | MB_ICONERROR);
    return result;
}
