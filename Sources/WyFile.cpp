#include "Sources/WyFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "Platform/fs/NativePath.h"
#include "Platform/qvimage/DebugMonitor.h"

namespace {

constexpr UINT kAccessMask = 0x0003;
constexpr UINT kShareMask = 0x0070;

// The platform's open options for the open flags; none for an unknown access
// or sharing value.
std::optional<platform::FileOpenOptions> OpenOptions(UINT flags) {
    platform::FileOpenOptions options;
    switch (flags & kAccessMask) {
        case WyFile::modeRead: options.access = platform::FileAccess::Read; break;
        case WyFile::modeWrite: options.access = platform::FileAccess::Write; break;
        case WyFile::modeReadWrite: options.access = platform::FileAccess::ReadWrite; break;
        default: return std::nullopt;
    }
    switch (flags & kShareMask) {
        case WyFile::shareCompat:
        case WyFile::shareExclusive: options.share = platform::FileShare::Exclusive; break;
        case WyFile::shareDenyWrite: options.share = platform::FileShare::DenyWrite; break;
        case WyFile::shareDenyRead: options.share = platform::FileShare::DenyRead; break;
        case WyFile::shareDenyNone: options.share = platform::FileShare::DenyNone; break;
        default: return std::nullopt;
    }
    if (flags & WyFile::modeCreate) {
        options.creation = (flags & WyFile::modeNoTruncate) ? platform::FileCreation::OpenAlways
                                                            : platform::FileCreation::CreateAlways;
    }
    return options;
}

// The open file; empty when it cannot be opened (a directory is not a file).
platform::File OpenFile(const char* fileName, UINT flags) {
    platform::File file;
    const std::optional<platform::FileOpenOptions> options = OpenOptions(flags);
    if (fileName != nullptr && options) file.Open(platform::NativePath(fileName), *options);
    return file;
}

}  // namespace

WyFile::WyFile(const char* fileName, UINT openFlags) : m_file(OpenFile(fileName, openFlags)) {
    if (!m_file.IsOpen()) throw WyStreamException(WyStreamException::kOpenFailed, fileName ? fileName : "");
}

WyFile::~WyFile() {
    const int descriptor = m_file.Descriptor();
    if (const int error = m_file.Close())
        QVDebugMonitor("WyFile", "closing descriptor %d failed: %s", descriptor, std::strerror(error));
}

void WyFile::Close() {
    // The descriptor is released even when close reports an error, so it is
    // never closed twice.
    if (m_file.Close() != 0) throw WyStreamException(WyStreamException::kCloseFailed);
}

DWORD WyFile::stRead(void* buffer, DWORD count) {
    std::size_t done = 0;
    if (m_file.Read(buffer, count, done) != 0) throw WyStreamException(WyStreamException::kReadFailed);
    return static_cast<DWORD>(done);
}

DWORD WyFile::stWrite(const void* buffer, DWORD count) {
    std::size_t done = 0;
    if (m_file.Write(buffer, count, done) != 0)
        throw WyStreamException(done == 0 ? WyStreamException::kWriteFailed : WyStreamException::kShortWrite);
    return count;
}

DWORD WyFile::Seek(LONG offset, int origin) {
    std::int64_t pos = 0;
    // Positions are 32-bit: one that does not fit is a failure, not a wrap.
    if (m_file.Seek(offset, origin, pos) != 0 || static_cast<uint64_t>(pos) > std::numeric_limits<DWORD>::max())
        throw WyStreamException(WyStreamException::kSeekFailed);
    return static_cast<DWORD>(pos);
}

DWORD WyFile::stPosition() { return Seek(0, kCurrent); }

DWORD WyFile::stSeek(LONG offset, int origin) { return Seek(offset, origin); }

DWORD WyFile::stLength() {
    const DWORD pos = Seek(0, kCurrent);
    std::int64_t end = 0;
    const int endError = m_file.Seek(0, kEnd, end);
    // Back to where we were before judging the end, so that a failure does
    // not leave the position moved.
    std::int64_t back = -1;
    const int backError = m_file.Seek(pos, kBegin, back);
    if (endError != 0 || backError != 0 || back != static_cast<std::int64_t>(pos) ||
        static_cast<uint64_t>(end) > std::numeric_limits<DWORD>::max())
        throw WyStreamException(WyStreamException::kSeekFailed);
    return static_cast<DWORD>(end);
}

int WyFile::stLock(DWORD offset, DWORD length, DWORD /*flags*/) {
    return m_file.LockRange(offset, length) == 0 ? 0 : -1;
}

void WyFile::stUnlock(DWORD offset, DWORD length) {
    if (m_file.UnlockRange(offset, length) != 0) throw WyStreamException(WyStreamException::kUnlockFailed);
}
