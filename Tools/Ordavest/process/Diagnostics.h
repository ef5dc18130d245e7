#pragma once
// The diagnostics around risky work: the process-wide list of caught-
// exception lines, the loggers that fill it for each kind of exception, the
// fatal-fault report, and the listing of the process's loaded modules.
//
// A processor fault (an access violation and the like) cannot safely become
// a C++ exception here: InstallSETranslator installs a report that adds the
// "Exception occoured" line to the list, writes the line and the whole list
// to the trace log and lets the process end.  SEH_Exception stays the type
// under which such a code travels when code throws one itself (TranslateSEH).
#include <cstdint>

#include "Platform/com/Unknown.h"
#include "Sources/WyString.h"

class CException;

// An exception that carries a Windows structured-exception code.
class SEH_Exception {
public:
    explicit SEH_Exception(uint32_t code) : m_nSE(code) {}
    uint32_t GetSeNumber() const { return m_nSE; }

private:
    uint32_t m_nSE;
};

// A COM error raised as an exception: its result code and, optionally, the
// source and description of its error information.
class ComErrorException {
public:
    explicit ComErrorException(HRESULT hr, const char* source = "", const char* description = "")
        : m_hr(hr), m_strSource(source), m_strDescription(description) {}
    HRESULT Error() const { return m_hr; }
    const WyString& Source() const { return m_strSource; }
    const WyString& Description() const { return m_strDescription; }

private:
    HRESULT m_hr;
    WyString m_strSource;
    WyString m_strDescription;
};

// Installs the fatal-fault report for the process.  `flag` is kept
// process-wide: when it is 1, every logger below ends with the message box
// "OPERATION FAILED:  See Errors for details.".
void InstallSETranslator(int flag = 0);
// Whether the loggers end with the message box (the flag of the last
// InstallSETranslator).
bool SETranslatorShowsBox();

// Adds "Exception occoured %x - Adress:%x\n" for the code and address to the
// list and throws SEH_Exception with the code.
[[noreturn]] void TranslateSEH(uint32_t code, const void* address);

// The loggers: each adds a heading, the place ("\t FILE: %s", "\t LINE #%d",
// "\t TIME: %s") and the exception's details to the list.  They never throw.
void LogMFCException(const CException& exception, const char* time, const char* file, int line);
void LogWin32Exception(const SEH_Exception& exception, const char* time, const char* file, int line);
void LogComError(const ComErrorException& exception, const char* time, const char* file, int line);
void LogUnidentifiedException(const char* time, const char* file, int line);

// Appends one entry: the text cut to 1,023 characters, with every CR and LF
// turned into a blank.
void AddCaughtException(const char* text);
// Every entry followed by "\r\n"; empty for an empty list.
WyString GetCaughtExceptionsText();
void ClearCaughtExceptions();

// "List of all loaded modules:" and one line per module: path, load address
// and size, version and file size.
WyString GetLoadedModulesText();

// The code line of a structured exception: "\t <NAME>:  <sentence>", or
// "\t Unknown Win32 Exception Code".
const char* Win32ExceptionCodeLine(uint32_t code);
