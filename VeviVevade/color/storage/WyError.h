#pragma once
// The exception classes of the storage family.  All are thrown by value and
// caught by reference.
//
// CWyError: raised by the picture box.  CStorageFileError: what the picture
// box catches of its storages.  CSimpStorageFileError: raised by the
// folder-tree streams; a type of its own, which a handler for
// CStorageFileError does not catch.
#include "Platform/mfc/String.h"
#include "Sources/WyString.h"

class CWyError {
public:
    // Message "CGalleryError-Exception: <text>", location "<file>(<line>)";
    // writes "<file>(<line>):<text>" to the debug monitor's channel
    // "WYExeption".
    CWyError(const char* text, int code, const char* sourceFile, int line);

    const CString& GetMessage() const { return m_strMessage; }
    int GetCode() const { return m_nCode; }
    const CString& GetLocation() const { return m_strLocation; }

private:
    CString m_strMessage;
    int m_nCode;
    CString m_strLocation;
};

class CStorageFileError {
public:
    CStorageFileError(const char* message, const char* location, int code);

    const WyString& GetMessage() const { return m_strMessage; }
    const WyString& GetLocation() const { return m_strLocation; }
    int GetCode() const { return m_nCode; }

private:
    WyString m_strMessage;
    WyString m_strLocation;
    int m_nCode;
};

class CSimpStorageFileError {
public:
    // Message "CStorageFileError-Exception: <text>", written to the trace log
    // at level 1; location "<file>(<line>)".
    CSimpStorageFileError(const char* text, int code, const char* sourceFile, int line);

    const WyString& GetMessage() const { return m_strMessage; }
    const WyString& GetLocation() const { return m_strLocation; }
    int GetCode() const { return m_nCode; }

private:
    WyString m_strMessage;
    WyString m_strLocation;
    int m_nCode;
};
