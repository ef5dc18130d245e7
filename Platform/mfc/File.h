#pragma once
// MFC's binary file over the platform's file (a descriptor), and the memory
// file.
// Names go through platform::NativePath ('\' separators, any letter case,
// Windows-1252 text).  Positions and lengths are 32-bit, as on Windows.
// Failures throw CFileException by value.
#include "Platform/fs/NativeFile.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // Windows share modes have no POSIX counterpart: accepted and ignored.
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,   // every file is opened close-on-exec anyway
        modeCreate = 0x1000,      // create, or truncate an existing file...
        modeNoTruncate = 0x2000,  // ...unless this is given too
        typeText = 0x4000,        // files are always binary
        typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    enum { hFileNull = -1 };

    CFile();
    // Wraps an open descriptor; the destructor leaves it open.
    explicit CFile(int hFile);
    // Opens the file or throws CFileException.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    // Closes a file that this object opened; never throws.
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the cause in *pError when given.  New files get
    // mode 0666 less the umask.  Directories cannot be opened.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // The bytes read: fewer than asked only at the end of the file.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes everything or throws (diskFull when the file takes no more).
    virtual void Write(const void* lpBuf, UINT nCount);
    // The new position; a position before the start is badSeek.
    virtual LONG Seek(LONG lOff, UINT nFrom);
    void SeekToBegin();
    DWORD SeekToEnd();
    virtual DWORD GetLength() const;
    virtual void SetLength(DWORD dwNewLen);
    virtual DWORD GetPosition() const;

    // Byte-range locks against other open files, without waiting; a range
    // that is locked elsewhere, or an empty range, throws lockViolation.
    // The locks are advisory: reads and writes are not stopped by them.
    virtual void LockRange(DWORD dwPos, DWORD dwCount);
    virtual void UnlockRange(DWORD dwPos, DWORD dwCount);

    virtual void Flush();
    // Closes the descriptor (also a wrapped one); throws when that fails.
    virtual void Close();
    // Closes without ever throwing.
    virtual void Abort();

    // The name without its folder, and the full name as opened (relative
    // names are completed with the current directory).
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;

    int m_hFile;  // the descriptor number; hFileNull when no file is open

protected:
    [[noreturn]] void ThrowErrno(int nErrno) const;
    // Forgets the file without closing it.
    void Detach();

    platform::File m_file;  // owns the descriptor when this object opened it

    CString m_strFileName;
};

// A file in memory, growing in steps of nGrowBytes.  Buffers are held with
// malloc/realloc/free; Detach hands the buffer to the caller, who frees it
// with free.  Byte-range locks are not supported.
class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    // Attach(lpBuffer, nBufferSize, nGrowBytes).
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    // Works on the caller's buffer, which stays the caller's.  With
    // nGrowBytes 0 the buffer is the file's contents and the file cannot
    // grow beyond it (a write past it throws CMemoryException); otherwise
    // the file starts empty and, when it outgrows the buffer, moves it with
    // realloc (so it must come from malloc) and from then on owns it.
    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // The buffer (null when there is none); the file is left empty.
    BYTE* Detach();

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;  // not supported
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    // Positions beyond the end are allowed; writing there fills the gap with zeros.
    LONG Seek(LONG lOff, UINT nFrom) override;
    DWORD GetLength() const override;
    void SetLength(DWORD dwNewLen) override;
    DWORD GetPosition() const override;
    void LockRange(DWORD dwPos, DWORD dwCount) override;    // not supported
    void UnlockRange(DWORD dwPos, DWORD dwCount) override;  // not supported
    void Flush() override;
    // Frees an owned buffer and leaves the file empty.
    void Close() override;
    void Abort() override;

private:
    void GrowFile(DWORD dwNewLen);
    void FreeBuffer();

    UINT m_nGrowBytes;
    DWORD m_nPosition;
    DWORD m_nBufferSize;
    DWORD m_nFileSize;
    BYTE* m_lpBuffer;
    BOOL m_bAutoDelete;  // the buffer is ours to free
};
