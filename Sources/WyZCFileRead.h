#pragma once
// An MFC file view of the inflated contents of a zlib stream, so that MFC's
// own readers (CArchive) can load compressed data.  The view is read-only
// and has no file descriptor of its own; the compressed data is read from a
// seekable stream from its position at construction on.
//
// Moving backwards re-inflates from the start of the compressed data; the
// first GetLength inflates the whole stream once.  Errors throw
// CFileException: a stream error underneath carries the stream's code as
// the cause, -1 as system error and the stream's text as file name.  A
// damaged or truncated compressed stream is an error too (cause endOfFile,
// file name "Zlib-Fehler") as soon as a read falls short because of it.
#include <array>
#include <memory>
#include <optional>

#include "Platform/mfc/File.h"
#include "Sources/WyStream.h"
#include "Sources/WyZlib.h"

class WyZCFileRead : public CFile {
    DECLARE_DYNAMIC(WyZCFileRead)
public:
    // `source` is not owned and must outlive this object.
    explicit WyZCFileRead(IWyReadSeek& source);
    ~WyZCFileRead() override;

    // The next inflated bytes: fewer than asked only at the regular end of
    // the data.  Where the compressed stream is damaged or cut short, a read
    // that falls short throws instead.
    UINT Read(void* lpBuf, UINT nCount) override;
    // The view is read-only: always throws.
    void Write(const void* lpBuf, UINT nCount) override;
    // Positions in the inflated data, from 0 (begin), 1 (current) or 2 (end).
    // A target beyond the end stops at the end; one before the start throws
    // badSeek.  Answers the new position.
    LONG Seek(LONG lOff, UINT nFrom) override;
    DWORD GetPosition() const override;
    // The inflated length, measured once; the position is kept.
    DWORD GetLength() const override;

private:
    // Goes back to the start of the compressed data with a new zlib reader.
    void Restart() const;
    // Reads and discards up to `count` bytes; answers how many there were.
    DWORD Skip(DWORD count) const;
    // Reads whatever the stream gives, passing on stream exceptions.
    DWORD Inflate(void* buffer, DWORD count) const;
    bool Damaged() const { return m_pZlib->GetError() != 0; }

    IWyReadSeek& m_source;
    DWORD m_dwStart;  // where the compressed data begins in the source
    // The inflation state.  GetLength is const in CFile's interface but has
    // to inflate to measure, so the state is mutable.
    mutable std::unique_ptr<WyZlibRead> m_pZlib;
    mutable DWORD m_dwPosition = 0;
    mutable std::optional<DWORD> m_dwLength;  // none until measured
    mutable std::array<char, 1024> m_skipBuffer{};
};
