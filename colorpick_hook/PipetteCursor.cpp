/*
 * Turns a text drawing into the two bit planes of a 32 x 32 cursor. The first call of the accessor
 * builds both planes and a cursor that refers to them; later calls return the same object.
 */
#include "colorpick_hook/PipetteCursor.h"

#include <array>

namespace {

// Our drawing: a pipette lying from the tip at the left edge (row 18) up to
// its bulb at the upper right.  'X' black, '.' white, ' ' transparent.
constexpr const char* kPicture[32] = {
    "                                ",
    "                                ",
    "                                ",
    "                         ....   ",
    "                        .XXXX.  ",
    "                       .XXXXXX. ",
    "                       .XXXXXX. ",
    "                      ..XXXXXX. ",
    "                     .X.XXXXX.  ",
    "                    .XXX.XXX.   ",
    "                   .XXXXX...    ",
    "                  .X.XXX.       ",
    "                 .X...X.        ",
    "                .X...X.         ",
    "               .X...X.          ",
    "             ..X...X.           ",
    "           ..XX...X.            ",
    "         ..XXX...X.             ",
    "XX.....XXXXX...X.               ",
    ".X...XXXX.....X.                ",
    " .XXXX......XX.                 ",
    "  ..........                    ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

struct Bits {
    std::array<unsigned char, 128> source{};
    std::array<unsigned char, 128> mask{};
    platform::TwoColourCursor cursor{};

    Bits() {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const char c = kPicture[y][x];
                // Four bytes a row, eight pixels a byte, leftmost pixel in the lowest bit. Row 18
                // starts "XX.....X", so source[72] becomes 0x83 (bits 0, 1 and 7) and mask[72]
                // becomes 0xFF.
                const int at = y * 4 + x / 8;
                const unsigned char bit = static_cast<unsigned char>(1u << (x % 8));
                if (c == 'X') source[at] |= bit;
                if (c != ' ') mask[at] |= bit;
            }
        }
        // The cursor gets the addresses of this object's own arrays, so Bits has to stay where it
        // was built. The hot spot must move with the drawing.
        cursor = {source.data(), mask.data(), 0, 18};
    }
};

}  // namespace

const platform::TwoColourCursor& PipetteCursor() {
    // Built on first use because QVHook.cpp calls this while its own statics are initialised, when
    // a file-level object here might not exist yet.
    static const Bits bits;
    return bits.cursor;
}
