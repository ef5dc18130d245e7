#include "Sources/WyCFile.h"

#include <cstdint>

namespace {

// Runs a file operation and turns its file exception into a stream exception
// with the given code and text.
template <class Operation>
auto Translated(int code, const char* text, Operation&& operation) {
    try {
        return operation();
    } catch (const CFileException&) {
        throw WyStreamException(code, text);
    }
}

}  // namespace

DWORD WyCFile::stRead(void* buffer, DWORD count) {
    return Translated(WyStreamException::kReadFailed, "WyCFile::stRead - CFileException caught",
                      [&] { return static_cast<DWORD>(m_pFile->Read(buffer, count)); });
}

DWORD WyCFile::stWrite(const void* buffer, DWORD count) {
    Translated(WyStreamException::kWriteFailed, "WyCFile::stWrite - CFileException caught",
               [&] { m_pFile->Write(buffer, count); });
    return 0;
}

DWORD WyCFile::stLength() {
    try {
        return m_pFile->GetLength();
    } catch (const CFileException&) {
        return 0;
    }
}

DWORD WyCFile::stPosition() {
    try {
        return m_pFile->GetPosition();
    } catch (const CFileException&) {
        return 0;
    }
}

DWORD WyCFile::stSeek(LONG offset, int origin) {
    constexpr const char* kCaught = "WyCFile::stSeek - CFileException caught";
    if (origin == kBegin || origin == kCurrent || origin == kEnd) {
        // Worked out in 64 bits, so that a target before the start is caught
        // as one and a sum beyond 4 GiB does not wrap back into the file.
        const int64_t length = Translated(WyStreamException::kSeekFailed, kCaught,
                                          [&] { return int64_t{m_pFile->GetLength()}; });
        int64_t base = 0;
        if (origin == kCurrent) {
            base = Translated(WyStreamException::kSeekFailed, kCaught,
                              [&] { return int64_t{m_pFile->GetPosition()}; });
        } else if (origin == kEnd) {
            base = length;
        }
        const int64_t target = base + offset;
        if (target < 0 || target > length)
            throw WyStreamException(WyStreamException::kSeekFailed, "WyCFile::stSeek - out of Bounds");
    }
    // An unknown origin is the file's to refuse.
    return Translated(WyStreamException::kSeekFailed, kCaught,
                      [&] { return static_cast<DWORD>(m_pFile->Seek(offset, static_cast<UINT>(origin))); });
}

int WyCFile::stLock(DWORD offset, DWORD length, DWORD /*flags*/) {
    Translated(WyStreamException::kSeekFailed, "WyCFile::stLock - CFileException caught",
               [&] { m_pFile->LockRange(offset, length); });
    return 0;
}

void WyCFile::stUnlock(DWORD offset, DWORD length) {
    Translated(WyStreamException::kSeekFailed, "WyCFile::stUnlock - CFileException caught",
               [&] { m_pFile->UnlockRange(offset, length); });
}
