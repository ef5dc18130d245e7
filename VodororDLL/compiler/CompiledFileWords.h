#pragma once
// The little-endian words and the padded 8-bit rows of the compiled picture
// files.
#include "Platform/mfc/File.h"

namespace compiled_files {

// Stores the word at `at`, lowest byte first.
inline void PutU32(BYTE* at, DWORD value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

// Writes the word to the file, lowest byte first.
inline void WriteU32(CFile* file, DWORD value) {
    BYTE bytes[4];
    PutU32(bytes, value);
    file->Write(bytes, 4);
}

// The bytes of an 8-bit row of that width: padded to a multiple of 4.
inline int Stride8(int width) { return (width + 3) & ~3; }

}  // namespace compiled_files
