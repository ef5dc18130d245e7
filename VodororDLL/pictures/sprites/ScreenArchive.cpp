#include "VodororDLL/pictures/sprites/ScreenArchive.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"

namespace {

// Pieces are read in parts of this size, so a length that the archive does
// not hold fails at its end instead of allocating it first.
constexpr UINT kPieceReadChunk = 1u << 20;

// The alpha levels 1 ... N are the mask values of 256-colour sprites.
constexpr DWORD kMaxAlphaLevels = 255;

// A failed step: the text goes to the debug monitor and, with a line feed
// where `boxLineFeed` says so, to the message box; then the activation ends.
[[noreturn]] void Fail(const char* text, bool boxLineFeed) {
    QVDebugMonitor("VodororDLL_Error", "%s", text);
    VuzMessageBox(boxLineFeed ? (std::string(text) + "\n").c_str() : text, 0);
    AfxThrowUserException();
}

bool ReadExactly(CFile& file, void* buffer, UINT count) {
    BYTE* p = static_cast<BYTE*>(buffer);
    while (count > 0) {
        const UINT got = file.Read(p, count);
        if (got == 0) return false;
        p += got;
        count -= got;
    }
    return true;
}

// Reads `count` bytes into `out` (replacing its contents) in parts.
bool ReadPiece(CFile& file, std::vector<BYTE>& out, DWORD count) {
    out.clear();
    while (out.size() < count) {
        const std::size_t at = out.size();
        const UINT piece = static_cast<UINT>(std::min<std::size_t>(count - at, kPieceReadChunk));
        out.resize(at + piece);
        if (!ReadExactly(file, out.data() + at, piece)) return false;
    }
    return true;
}

DWORD ReadLength(CFile& file, const char* text, bool boxLineFeed) {
    BYTE bytes[4];
    if (!ReadExactly(file, bytes, 4)) Fail(text, boxLineFeed);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

// Both table codes: a control byte below 0x80 carries c + 1 literal bytes;
// above it one byte v follows and gives `count` bytes, each v (a fill) or,
// for the ascending codes of the alpha index, v, v + 1, ... modulo 256.
// `ascending` tells whether 0xC0 ... 0xFF are ascending codes.
bool Decode(BYTE* out, DWORD size, const BYTE* in, DWORD length, bool ascending) {
    DWORD written = 0;
    DWORD pos = 0;
    while (pos < length) {
        const BYTE c = in[pos++];
        if (c < 0x80) {
            const DWORD count = c + 1u;
            if (count > length - pos || count > size - written) return false;
            std::memcpy(out + written, in + pos, count);
            pos += count;
            written += count;
            continue;
        }
        if (pos == length) return false;
        const BYTE v = in[pos++];
        const bool rising = ascending && c >= 0xC0;
        const DWORD count = (ascending ? (c & 0x3Fu) : (c & 0x7Fu)) + 3;
        if (count > size - written) return false;
        for (DWORD i = 0; i < count; ++i) out[written + i] = rising ? static_cast<BYTE>(v + i) : v;
        written += count;
    }
    return written == size;
}

// Reads a table of `size` bytes stored in `stored` bytes: raw when the two
// are equal, else in its code.
void ReadTable(CFile& file, std::vector<BYTE>& table, DWORD size, DWORD stored, bool ascending, const char* rawText,
               bool rawLineFeed, const char* codedText) {
    if (stored == size) {
        if (!ReadPiece(file, table, size)) Fail(rawText, rawLineFeed);
        return;
    }
    std::vector<BYTE> coded;
    if (!ReadPiece(file, coded, stored)) Fail(codedText, false);
    table.assign(size, 0);
    if (!Decode(table.data(), size, coded.data(), stored, ascending)) Fail(codedText, false);
}

}  // namespace

bool ScreenArchive::DecompressAlphaIndex(BYTE* out, DWORD size, const BYTE* in, DWORD length) {
    return Decode(out, size, in, length, true);
}

bool ScreenArchive::DecompressRunlength(BYTE* out, DWORD size, const BYTE* in, DWORD length) {
    return Decode(out, size, in, length, false);
}

void ScreenArchive::Read(CFile& inflated, ScreenArchiveContents& out) {
    out.palette.Init(&inflated);
    if (!ReadExactly(inflated, &out.backgroundIndex, 1)) {
        Fail("LiveScreen256::Activate - m_BackgroundColorIdx - premature EOF", false);
    }
    LoadSprites(inflated, out);
}

void ScreenArchive::LoadSprites(CFile& inflated, ScreenArchiveContents& out) {
    const DWORD spriteLength =
        ReadLength(inflated, "LiveScreen256::LoadSprites - Sprite data length - premature EOF", true);
    if (!ReadPiece(inflated, out.spriteData, spriteLength)) {
        Fail("LiveScreen256::LoadSprites - Sprite data - premature EOF", true);
    }

    // A previous screen's tables go first.
    out.alphaLevels = 0;
    out.alphaIndex.clear();
    out.alphaAlphaTab.clear();

    const DWORD indexStored =
        ReadLength(inflated, "LiveScreen256::LoadSprites - Alpha index length - premature EOF", true);
    BYTE count[2];
    if (!ReadExactly(inflated, count, 2)) {
        Fail("LiveScreen256::LoadSprites - number of Alpha indices - premature EOF", true);
    }
    if (indexStored <= 2) return;
    const DWORD levels = count[0] | count[1] << 8;
    // Alpha levels are mask bytes: a count above 255 cannot be used, and its
    // alpha-alpha table alone would take up to 2 GB.
    if (levels > kMaxAlphaLevels) Fail("LiveScreen256::LoadSprites - number of Alpha indices - premature EOF", true);

    std::vector<BYTE> index;
    ReadTable(inflated, index, levels * 256, indexStored - 2, true,
              "LiveScreen256::LoadSprites - Alpha index - premature EOF", true,
              "LiveScreen256::LoadSprites - compressed Alpha index - premature EOF");

    const DWORD pairStored =
        ReadLength(inflated, "LiveScreen256::LoadSprites - Alpha Alpha Tab length - premature EOF", false);
    std::vector<BYTE> alphaAlpha;
    const char* rawPairText = "LiveScreen256::LoadSprites - Alpha Alpha Tab - premature EOF\n";
    const char* codedPairText = "LiveScreen256::LoadSprites - compressed Alpha Alpha Tab - premature EOF";
    const DWORD pairSize = levels * (levels + 1) / 2;
    ReadTable(inflated, alphaAlpha, pairSize, pairStored, false, rawPairText, false, codedPairText);
    // The table combines two levels into one: a level above N would index
    // past the alpha index.
    if (std::any_of(alphaAlpha.begin(), alphaAlpha.end(), [levels](BYTE level) { return level > levels; })) {
        Fail(pairStored == pairSize ? rawPairText : codedPairText, false);
    }

    out.alphaLevels = static_cast<int>(levels);
    out.alphaIndex = std::move(index);
    out.alphaAlphaTab = std::move(alphaAlpha);
}
