#pragma once
// The MFC exception classes.  They are thrown by value and caught by
// reference (catch (CFileException& e)); nothing is ever allocated with new
// for a throw, so there is nothing to delete after a catch.
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
};

class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none,
        generic,
        readOnly,    // writing to a loading archive
        endOfFile,   // the data ends inside a value
        writeOnly,   // reading from a storing archive
        badIndex,    // an object or class index that was never assigned, or of the wrong kind
        badClass,    // an unknown class, or one other than the requested class
        badSchema    // a class record whose schema differs from the class's
    };

    explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr);

    int m_cause;
    CString m_strFileName;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);

    // The cause for a POSIX errno value (ENOENT is fileNotFound, EACCES
    // accessDenied, ENOSPC diskFull, ...); generic when none fits.
    static int ErrnoToException(int nErrno);
    // Throws the exception of ErrnoToException, with the errno as m_lOsError.
    [[noreturn]] static void ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr);

    int m_cause;
    LONG m_lOsError;  // the errno value, or -1 when there is none
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
