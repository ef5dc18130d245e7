#pragma once
// Reader of a 256-colour screen's archive (".WYA").  The file is one zlib
// stream; inflated, it holds pieces of a 32-bit length and that many bytes:
// the palette (256 entries blue, green, red) and the background index, the
// sprite data of every picture the screen shows, the count N of alpha levels
// with the alpha index (N x 256 bytes), and, when the index is present, the
// alpha-alpha table (N (N + 1) / 2 bytes).  Each table is stored raw when its
// stored length equals its size, else compressed with its own byte code.
#include <vector>

#include "Platform/win32/WinTypes.h"
#include "VodororDLL/pictures/base/Palette.h"

class CFile;

struct ScreenArchiveContents {
    Palette palette;
    BYTE backgroundIndex = 0;         // read, not used by the runtime
    std::vector<BYTE> spriteData;     // the 256-colour sprite rows of the screen
    int alphaLevels = 0;              // N; 0 with empty tables when there are none
    std::vector<BYTE> alphaIndex;     // N x 256: row k - 1 maps a palette index at level k
    std::vector<BYTE> alphaAlphaTab;  // N (N + 1) / 2: levels u >= v at (u - 1) u / 2 + (v - 1)
};

class ScreenArchive {
public:
    // Reads the whole inflated archive: palette, background index, then the
    // sprites and tables (LoadSprites).
    static void Read(CFile& inflated, ScreenArchiveContents& out);

    // Reads the sprite data, N, the alpha index and the alpha-alpha table.
    // Data that end early, a table whose code does not give exactly its
    // size, or an alpha-alpha entry above N show the step's "premature EOF"
    // message box, trace it on "VodororDLL_Error" and throw CUserException.
    // So does an N above 255 when tables follow (levels are mask bytes),
    // with the text of the count's step, before any table is allocated.
    static void LoadSprites(CFile& inflated, ScreenArchiveContents& out);

    // Decode the alpha-index code and the run-length code of `length` input
    // bytes into exactly `size` output bytes.  False, with the output
    // partly written, when a code is cut short by the end of the input, would
    // write past `size`, or the input ends before `size` bytes were written.
    static bool DecompressAlphaIndex(BYTE* out, DWORD size, const BYTE* in, DWORD length);
    static bool DecompressRunlength(BYTE* out, DWORD size, const BYTE* in, DWORD length);
};
