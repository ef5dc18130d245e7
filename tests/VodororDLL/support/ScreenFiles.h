#pragma once
// Files a screen activation reads, written by tests: a 256-colour screen's
// archive "<name>.WYA" and a base object's picture archive "<name>.WYC".
#include <string>
#include <utility>
#include <vector>

#include "Platform/win32/WinTypes.h"
#include "tests/support/Streams.h"
#include "tests/support/TempFolder.h"

namespace testing_screens {

using Bytes = std::vector<unsigned char>;

inline void PutDword(Bytes& out, DWORD v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The inflated screen archive: palette entry i = (i, i + 1, i + 2) blue,
// green, red; the sprite data; `levels` alpha levels with their raw tables.
inline Bytes InflatedScreenArchive(const Bytes& sprites, int levels, const Bytes& index, const Bytes& alphaAlpha) {
    Bytes out;
    PutDword(out, 769);
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(i + 1),
                               static_cast<unsigned char>(i + 2)});
    out.push_back(0);  // background index
    PutDword(out, static_cast<DWORD>(sprites.size()));
    out.insert(out.end(), sprites.begin(), sprites.end());
    PutDword(out, static_cast<DWORD>(index.size() + 2));
    out.insert(out.end(), {static_cast<unsigned char>(levels), static_cast<unsigned char>(levels >> 8)});
    out.insert(out.end(), index.begin(), index.end());
    if (!index.empty()) {
        PutDword(out, static_cast<DWORD>(alphaAlpha.size()));
        out.insert(out.end(), alphaAlpha.begin(), alphaAlpha.end());
    }
    return out;
}

// The screen archive as stored: one zlib stream.
inline Bytes ScreenArchiveFile(const Bytes& inflated) { return testsupport::Compress(inflated); }

// A picture archive with raw true-colour records (width, rows) and no mask.
inline Bytes PictureArchiveFile(const std::vector<std::pair<int, Bytes>>& records) {
    Bytes content(4, 0);
    DWORD total = 0;
    for (const auto& [width, rows] : records) {
        PutDword(content, static_cast<DWORD>(rows.size()));
        PutDword(content, static_cast<DWORD>(rows.size()));
        content.push_back(0x01);  // colour, no mask
        content.push_back(0);     // raw
        const int height = static_cast<int>(rows.size()) / (3 * width);
        for (const int v : {width, height, 0, 0, 0}) {
            content.push_back(static_cast<unsigned char>(v));
            content.push_back(static_cast<unsigned char>(v >> 8));
        }
        content.insert(content.end(), rows.begin(), rows.end());
        total += static_cast<DWORD>(rows.size());
    }
    for (int i = 0; i < 4; ++i) content[i] = static_cast<unsigned char>(total >> (8 * i));
    Bytes file;
    PutDword(file, static_cast<DWORD>(content.size()));
    const Bytes packed = testsupport::Compress(content);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace testing_screens
