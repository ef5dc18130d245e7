#pragma once
// A stream over an operating-system file (platform::File).  Failures throw
// WyStreamException with the file codes (1 read, 2 write, 3 short write,
// 4 position/seek/length, 6 unlock, 7 open, 8 close).
#include "Platform/fs/NativeFile.h"
#include "Sources/WyStream.h"

class WyFile : public IWyReadWrite {
public:
    // Open flags, with the values of MFC's CFile open flags.
    // Access (low two bits):
    static constexpr UINT modeRead = 0x0000;
    static constexpr UINT modeWrite = 0x0001;
    static constexpr UINT modeReadWrite = 0x0002;
    // Sharing (bits 4-6); accepted, but not enforced on this platform:
    static constexpr UINT shareCompat = 0x0000;
    static constexpr UINT shareExclusive = 0x0010;
    static constexpr UINT shareDenyWrite = 0x0020;
    static constexpr UINT shareDenyRead = 0x0030;
    static constexpr UINT shareDenyNone = 0x0040;
    // Creation: modeCreate replaces an existing file; with modeNoTruncate it
    // opens an existing file or creates a missing one.  Without modeCreate
    // only an existing file is opened.
    static constexpr UINT modeCreate = 0x1000;
    static constexpr UINT modeNoTruncate = 0x2000;

    // No file.
    WyFile() = default;
    // Wraps an open descriptor; it stays open when this object goes.
    explicit WyFile(int handle) : m_file(platform::File::Wrap(handle)) {}
    // Opens `fileName` (system text, any separator and letter case).
    // Failure, or flags with an unknown access or sharing value, throws
    // code 7 with the file name.
    WyFile(const char* fileName, UINT openFlags);

    // Closes an owned descriptor; a failure is traced, not thrown.
    virtual ~WyFile();

    WyFile(const WyFile&) = delete;
    WyFile& operator=(const WyFile&) = delete;

    // Closes an owned descriptor (failure throws code 8) and leaves the
    // object without a file; a wrapped descriptor is left open.
    void Close();

    // Count 0 gives 0; otherwise reads until `count` bytes or the end of the
    // file.  Returns the bytes read (0 at the end).
    DWORD stRead(void* buffer, DWORD count) override;
    // Count 0 gives 0; returns `count`.  Nothing written throws code 2, part
    // of the data written throws code 3.
    DWORD stWrite(const void* buffer, DWORD count) override;

    DWORD stLength() override;
    DWORD stPosition() override;
    // Origins 0, 1, 2 as IWySeek; seeking past the end is allowed.
    DWORD stSeek(LONG offset, int origin) override;
    // An exclusive lock on the range against every other descriptor of the
    // file, without waiting: 0 when taken, -1 when not.  `flags` is unused.
    int stLock(DWORD offset, DWORD length, DWORD flags) override;
    // Releases a range locked with stLock; failure throws code 6.
    void stUnlock(DWORD offset, DWORD length) override;

private:
    DWORD Seek(LONG offset, int origin);

    platform::File m_file;  // owned when this object opened it
};
