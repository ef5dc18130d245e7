// Loading a wave file whole (a RIFF "WAVE" form with a PCM "fmt " chunk and
// a non-empty "data" chunk), and freeing a global block by its address.
//
// The samples are kept at a quarter of their level (the library's quiet
// switch, which is always on).  While a long file loads, the fill step runs
// between the steps, so that playing sound keeps flowing.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Platform/fs/NativeFile.h"
#include "Platform/ole/DataObject.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace {

// The file is read in pieces of its 128 KB read buffer, straight into the
// wave's data.
constexpr std::size_t kReadPiece = 131072;

// Reads `size` bytes in pieces of kReadPiece and then the rest.
bool ReadData(platform::File& file, BYTE* data, DWORD size) {
    std::size_t at = 0;
    while (at < size) {
        const std::size_t piece = std::min<std::size_t>(kReadPiece, size - at);
        std::size_t done = 0;
        if (file.Read(data + at, piece, done) != 0 || done != piece) return false;
        at += piece;
    }
    return true;
}

// Two arithmetic shifts by one bit, that is one by two: every sample at a
// quarter (-3 gives -1).  Samples are in the host's order, as the mixer
// reads them.
void Quieten(BYTE* data, DWORD size) {
    for (DWORD i = 0; i + 1 < size; i += 2) {
        std::int16_t sample;
        std::memcpy(&sample, data + i, 2);
        sample = static_cast<std::int16_t>(sample >> 2);
        std::memcpy(data + i, &sample, 2);
    }
}

// The file's base name without folder and extension, cut to the record's
// name field.
void BaseName(const char* path, char (&name)[kWaveNameSize]) {
    const char* start = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    const char* dot = std::strrchr(start, '.');
    const std::size_t length = dot != nullptr ? static_cast<std::size_t>(dot - start) : std::strlen(start);
    std::memset(name, 0, sizeof name);
    std::memcpy(name, start, std::min(length, sizeof name - 1));
}

}  // namespace

LPWAVEHDREX LoadWave(const char* path) {
    platform::File file;
    WAVEFORMATEX format{};
    DWORD size = 0;
    const bool opened = path != nullptr && soundlib::OpenWaveFile(path, file, format, size);
    soundlib::ReadBlocks();
    if (!opened) return nullptr;

    // The data must lie in the file before memory is taken for it.
    std::int64_t position = 0;
    std::uint64_t length = 0;
    if (file.Position(position) != 0 || file.Length(length) != 0 || position < 0 ||
        static_cast<std::uint64_t>(position) > length || size > length - static_cast<std::uint64_t>(position))
        return nullptr;
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size);
    if (handle == nullptr) return nullptr;
    auto* data = static_cast<BYTE*>(GlobalLock(handle));
    if (data == nullptr || !ReadData(file, data, size)) {
        GlobalUnlock(handle);
        GlobalFree(handle);
        return nullptr;
    }
    soundlib::ReadBlocks();

    Quieten(data, size);
    soundlib::ReadBlocks();

    file.Close();
    LPWAVEHDREX record = soundlib::NewWaveRecord();
    GlobalUnlock(handle);
    if (record == nullptr) {
        GlobalFree(handle);
        return nullptr;
    }
    record->hData = handle;
    record->header.dwBufferLength = size;
    record->dwTotalLength = size;
    record->dwLoadedLength = size;
    record->header.dwFlags = 1;
    record->header.dwLoops = 0;
    record->header.dwUser = 0;
    record->dwMixed = 0;
    record->bStreamed = 0;
    record->hwndNotify = nullptr;
    record->lpfnNotify = nullptr;
    record->nFile = nullptr;
    record->dwLengthMs = size / soundlib::m_usBlockLen * 1000;
    BaseName(path, record->szName);
    soundlib::ReadBlocks();
    return record;
}

void GlobalFreeTPtr(void* address) {
    HGLOBAL handle = GlobalHandle(address);
    if (handle == nullptr) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}
