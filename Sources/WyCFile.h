#pragma once
// A stream over an MFC file, so that the compression layer and the stream
// readers can work on any CFile (a disk file, a memory file...).  The file's
// own exceptions become WyStreamException: 1 for reads, 2 for writes, 4 for
// seeks, locks and unlocks.
#include "Platform/mfc/File.h"
#include "Sources/WyStream.h"

class WyCFile : public IWyReadWrite {
public:
    // `file` is not owned and must outlive this object.
    explicit WyCFile(CFile* file) : m_pFile(file) {}
    virtual ~WyCFile() = default;

    WyCFile(const WyCFile&) = delete;
    WyCFile& operator=(const WyCFile&) = delete;

    // The bytes read (fewer only at the end of the file).
    DWORD stRead(void* buffer, DWORD count) override;
    // Writes all bytes and answers 0.
    DWORD stWrite(const void* buffer, DWORD count) override;

    // The file's length and position; 0 when the file cannot tell.
    DWORD stLength() override;
    DWORD stPosition() override;
    // Origins 0, 1, 2 as IWySeek.  A target before the start or beyond the
    // end throws code 4 with "WyCFile::stSeek - out of Bounds".
    DWORD stSeek(LONG offset, int origin) override;
    // Locks the range (the flags are unused) and answers 0.
    int stLock(DWORD offset, DWORD length, DWORD flags) override;
    void stUnlock(DWORD offset, DWORD length) override;

private:
    CFile* m_pFile;
};
