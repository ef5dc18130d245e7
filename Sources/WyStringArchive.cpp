/*
 * Joins WyString and CString, and moves a WyString through a CArchive. The concatenations size the
 * result once and copy by stored length, so NULs inside a string do not cut it short. Loading
 * decodes the prefix with ReadArchiveStringLength, then lets ReadInPieces enlarge the target as
 * data arrives. Narrow characters land directly in the string, while UTF-16 units go through a
 * vector and a conversion first.
 */
#include "Sources/WyStringMfc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/ArchiveStringLength.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/text/Cp1252.h"

namespace {

// Characters are read in pieces of at most this many bytes, or of what was
// read so far when that is more: a forged length costs no more memory than
// twice the data that actually came.
constexpr DWORD kPiece = 0x10000;
constexpr DWORD kUnicodeMarker = 0xFFFFFFFFu;

[[noreturn]] void ThrowEndOfFile(CArchive& ar) {
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
}

// Reads `count` bytes piece by piece, growing the buffer as they come.
template <typename Grow>
void ReadInPieces(CArchive& ar, DWORD count, Grow grow) {
    DWORD done = 0;
    while (done < count) {
        // A count of 200000 is read as 65536, 65536 and 68928 bytes: the last piece may exceed
        // kPiece because 131072 bytes have already come.
        const DWORD piece = std::min(count - done, std::max(kPiece, done));
        // Growing may move the buffer, so the address is fetched anew in each round; `grow` must
        // keep the bytes read so far.
        char* target = grow(done + piece);
        if (ar.Read(target + done, piece) != piece) ThrowEndOfFile(ar);
        done += piece;
    }
}

}  // namespace

WyString operator+(const WyString& a, const CString& b) {
    WyString sum;
    const int left = a.GetLength();
    const int right = b.GetLength();
    if (left + right == 0) return sum;
    char* characters = sum.GetBufferSetLength(left + right);
    std::memcpy(characters, static_cast<const char*>(a), static_cast<size_t>(left));
    std::memcpy(characters + left, static_cast<const char*>(b), static_cast<size_t>(right));
    return sum;
}

WyString operator+(const CString& a, const WyString& b) {
    WyString sum;
    const int left = a.GetLength();
    const int right = b.GetLength();
    if (left + right == 0) return sum;
    char* characters = sum.GetBufferSetLength(left + right);
    std::memcpy(characters, static_cast<const char*>(a), static_cast<size_t>(left));
    std::memcpy(characters + left, static_cast<const char*>(b), static_cast<size_t>(right));
    return sum;
}

const WyString& operator+=(WyString& text, const CString& tail) {
    const int added = tail.GetLength();
    if (added == 0) return text;
    // Taken before the buffer call changes the length, because the old length is the offset where
    // the tail goes.
    const int length = text.GetLength();
    // Extends the block in place when it is the string's own and has room.
    char* characters = text.GetBufferSetLength(length + added);
    std::memcpy(characters + length, static_cast<const char*>(tail), static_cast<size_t>(added));
    return text;
}

CArchive& operator<<(CArchive& ar, const WyString& text) {
    const auto length = static_cast<DWORD>(text.GetLength());
    AfxWriteStringLength(ar, length);
    ar.Write(static_cast<const char*>(text), length);
    return ar;
}

std::uint32_t ReadArchiveStringLength(CArchive& ar) {
    BYTE byteLength = 0;
    ar >> byteLength;
    if (byteLength < 0xFF) return byteLength;
    WORD wordLength = 0;
    ar >> wordLength;
    // A length of 300 comes as 0xFF and the word 0x012C; 70000 comes as 0xFF, 0xFFFF and the
    // 32-bit value 0x00011170.
    if (wordLength == 0xFFFE) return kUnicodeMarker;
    if (wordLength != 0xFFFF) return wordLength;
    DWORD length = 0;
    ar >> length;
    return length;
}

CArchive& operator>>(CArchive& ar, WyString& text) {
    DWORD length = ReadArchiveStringLength(ar);
    const bool wide = length == kUnicodeMarker;
    if (wide) length = ReadArchiveStringLength(ar);
    text.Empty();
    // These bounds keep the cast to int from going negative and `length * 2` from overflowing. A
    // second marker in place of the real length is also refused here.
    if (length >= (wide ? 0x40000000u : 0x80000000u)) ThrowEndOfFile(ar);
    if (length == 0) return ar;
    try {
        if (!wide) {
            ReadInPieces(ar, length, [&](DWORD size) { return text.GetBufferSetLength(static_cast<int>(size)); });
            return ar;
        }
        std::vector<unsigned short> units;
        ReadInPieces(ar, length * 2, [&](DWORD size) {
            // One unit more than the data needs is kept for the terminator: three characters are 6
            // bytes and give 4 units, the last of which is zeroed after reading.
            units.resize(size / 2 + 1);
            return reinterpret_cast<char*>(units.data());
        });
        units.back() = 0;
        text = platform::Utf16ToCp1252(units.data()).c_str();
    } catch (...) {
        // The string already has the length of the piece that failed, so it is cleared before the
        // exception goes on.
        text.Empty();
        throw;
    }
    return ar;
}
