/*
 * Gathers error reports as text lines in one process-wide list, and renders that list, or the
 * loaded modules, as a single text. The loggers share one path: a heading, the place, the
 * exception's details under a guard, then a message box if the flag asks for it. Entries enter the
 * list through AppendEntry, which keeps them to one line of bounded length. InstallSETranslator
 * sets the flag and registers the fatal-fault report, which also copies the list to the trace log.
 * Entries pile up until ClearCaughtExceptions empties the list.
 */
#include "Tools/Ordavest/process/Diagnostics.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/process/FatalSignals.h"
#include "Platform/kernel/FormatMessage.h"
#include "Platform/process/LoadedModules.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/TraceLog.h"

namespace {

// The list lives for the process; the server touches it from its one
// thread only.
std::vector<std::string>& CaughtList() {
    // Built on the first call, so a caller that runs during the static initialisation of another
    // source file still gets a constructed list.
    static std::vector<std::string> list;
    return list;
}

// Written by InstallSETranslator, read by EndLogger and SETranslatorShowsBox. It is 0 until the
// first install, so loggers that run earlier show no box.
std::atomic<int> s_nTranslatorFlag{0};

// Characters without the terminator: the buffers add one byte to it, giving 1,024.
constexpr std::size_t kMaxLine = 1023;

// One formatted line, cut to 1,023 characters.
std::string FormatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatLine(const char* format, ...) {
    char buffer[kMaxLine + 1];
    va_list args;
    va_start(args, format);
    // The size includes the terminating zero, so a text of 2,000 characters comes back as its
    // first 1,023 and the buffer is not overrun.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Cuts first and then replaces line breaks one for one, so the length does not change: "a\r\nb"
// becomes "a", two blanks, "b". GetCaughtExceptionsText relies on this, as it ends each entry with
// its own line break.
void AppendEntry(const std::string& text) {
    try {
        std::string entry = text.substr(0, kMaxLine);
        for (char& c : entry)
            if (c == '\r' || c == '\n') c = ' ';
        CaughtList().push_back(std::move(entry));
    } catch (...) {
        try {
            CaughtList().emplace_back("\t\t\t <<Unable to process error message info.>>");
        } catch (...) {}
    }
}

// Passing null for a %s, or building a std::string from it, is undefined; callers get an empty
// text instead.
const char* DiagnosticOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Makes three entries, in the order file, line, time, although the time comes first in the
// parameters.
void AddPlace(const char* time, const char* file, int line) {
    AppendEntry(FormatLine("\t FILE: %s", DiagnosticOrEmpty(file)));
    AppendEntry(FormatLine("\t LINE #%d", line));
    AppendEntry(FormatLine("\t TIME: %s", DiagnosticOrEmpty(time)));
}

// What a logger adds when its own details raise an exception.
template <class Details>
void GuardDetails(const char* loggedKind, Details details) {
    // Entries that the details added before they threw stay in the list, and the line added here
    // follows them. The two named types must come before the catch-all, which would otherwise hide
    // which kind was raised.
    try {
        details();
    } catch (const CException&) {
        AppendEntry(std::string("MFC Exception was generated during logging of ") + loggedKind);
    } catch (const SEH_Exception&) {
        AppendEntry(std::string("Win32 Exception was generated during logging of ") + loggedKind);
    } catch (...) {
        AppendEntry(std::string("Unidentified Exception was generated during logging of ") + loggedKind);
    }
}

// The last step of each logger, after the entries are stored, so the errors the box refers to are
// already in the list. Values other than 1 show nothing, and an exception from the box does not
// leave the logger.
void EndLogger() {
    if (s_nTranslatorFlag.load() != 1) return;
    try {
        MessageBoxA(nullptr, "OPERATION FAILED:  See Errors for details.", "Error", MB_OK);
    } catch (...) {}
}

// The numbers follow the order of the causes in MFC's CArchiveException. They are not
// interchangeable with those of FileCause: 3 is the end of the file here but a bad path there.
const char* ArchiveCause(int cause) {
    switch (cause) {
        case 0: return "\t Cause = None (No error occurred).";
        case 1: return "\t Cause = Generic (Unspecified error).";
        case 2: return "\t Cause = ReadOnly (Tried to write into an archive opened for loading).";
        case 3: return "\t Cause = EndOfFile (Reached end of file while reading an object).";
        case 4: return "\t Cause = WriteOnly (Tried to read from an archive opened for storing).";
        case 5: return "\t Cause = BadIndex (Invalid file format).";
        case 6: return "\t Cause = BadClass (Tried to read an object into an object of the wrong type).";
        case 7: return "\t Cause = BadSchema (Tried to read an object with a different version of the class).";
        default: return "\t Cause = Uknown).";
    }
}

// The numbers follow the causes of MFC's CFileException, where the end of the file is 14. A number
// outside 0 to 14 gets the default line.
const char* FileCause(int cause) {
    switch (cause) {
        case 0: return "\t Cause = None (No error occurred.)";
        case 1: return "\t Cause = Generic (An unspecified error occurred.)";
        case 2: return "\t Cause = FileNotFound (The file could not be located.)";
        case 3: return "\t Cause = BadPath (All or part of the path is invalid.)";
        case 4: return "\t Cause = TooManyOpenFiles (The permitted number of open files was exceeded.)";
        case 5: return "\t Cause = AccessDenied (The file could not be accessed.)";
        case 6: return "\t Cause = InvalidFile (There was an attempt to use an invalid file handle.)";
        case 7: return "\t Cause = RemoveCurrentDir (The current working directory cannot be removed.)";
        case 8: return "\t Cause = DirectoryFull (There are no more directory entries.)";
        case 9: return "\t Cause = BadSeek (There was an error trying to set the file pointer.)";
        case 10: return "\t Cause = HardIO (There was a hardware error.)";
        case 11: return "\t Cause = SharingViolation (SHARE.EXE was not loaded, or a shared region was locked.)";
        case 12: return "\t Cause = LockingViolation (There was an attempt to lock a region that was already locked.)";
        case 13: return "\t Cause = DiskFull (The disk is full.)";
        case 14: return "\t Cause = EndOfFile (The end of file was reached.)";
        default: return "\t Cause = Unrecognized Cause (Unknown.)";
    }
}

// The report of a fatal fault: the line in the list, then the line and the
// whole list in the trace log.
void ReportFatalFault(uint32_t code, const void* address) {
    // The line break at the end of the format is turned into a blank by AppendEntry, so the stored
    // line ends in a blank.
    AppendEntry(FormatLine("Exception occoured %x - Adress:%lx\n", code, reinterpret_cast<unsigned long>(address)));
    TraceLog log(1);
    // Normally the newest entry is the line just added, so the log shows it on its own before the
    // full list repeats it. The check is needed because AppendEntry can fail silently, and back()
    // on an empty vector is undefined.
    if (!CaughtList().empty()) log.Write(0, CaughtList().back().c_str());
    log.Write(0, GetCaughtExceptionsText());
}

}  // namespace

// The flag is stored before the handler goes in. A later call replaces the flag, so the last
// caller decides for the whole process.
void InstallSETranslator(int flag) {
    s_nTranslatorFlag.store(flag);
    platform::InstallFatalSignalHandler(ReportFatalFault);
}

bool SETranslatorShowsBox() { return s_nTranslatorFlag.load() == 1; }

// The line is added before the throw, so the code and address are kept even if the catcher logs
// nothing. The exception itself carries the code alone; a catcher that calls LogWin32Exception
// adds its entries after this one.
void TranslateSEH(uint32_t code, const void* address) {
    AppendEntry(FormatLine("Exception occoured %x - Adress:%lx\n", code, reinterpret_cast<unsigned long>(address)));
    throw SEH_Exception(code);
}

// Maps the Windows status codes to fixed texts. The results are string literals, so callers may
// keep the pointer and must not free it. Codes not listed share the default line, which does not
// show the number.
const char* Win32ExceptionCodeLine(uint32_t code) {
    switch (code) {
        case 0x80000001u:
            return "\t EXCEPTION_GUARD_PAGE:  A very deep and not well documented Windows Memory Management error "
                   "has occured.";
        case 0x80000002u:
            return "\t EXCEPTION_DATATYPE_MISALIGNMENT:  The thread tried to read or write data that is misaligned "
                   "on hardware that does not provide alignment.";
        case 0x80000003u: return "\t EXCEPTION_BREAKPOINT:  A breakpoint was encountered.";
        case 0x80000004u:
            return "\t EXCEPTION_SINGLE_STEP:  A trace trap or other single-instruction mechanism signaled that one "
                   "instruction has been executed.";
        case 0xC0000005u:
            return "\t EXCEPTION_ACCESS_VIOLATION:  The thread tried to read from or write to a virtual address for "
                   "which it does not have the appropriate access.";
        case 0xC0000006u:
            return "\t EXCEPTION_IN_PAGE_ERROR:  The thread tried to access a page that was not present, and the "
                   "system was unable to load the page.";
        case 0xC0000008u:
            return "\t EXCEPTION_INVALID_HANDLE:  A very deep and not well documented Windows Memory Management "
                   "error has occured.";
        case 0xC000001Du:
            return "\t EXCEPTION_ILLEGAL_INSTRUCTION:  The thread tried to execute an invalid instruction.";
        case 0xC0000025u:
            return "\t EXCEPTION_NONCONTINUABLE_EXCEPTION:  The thread tried to continue execution after a "
                   "noncontinuable exception occurred.";
        case 0xC0000026u:
            return "\t EXCEPTION_INVALID_DISPOSITION:  An exception handler returned an invalid disposition to the "
                   "exception dispatcher.";
        case 0xC000008Cu:
            return "\t EXCEPTION_ARRAY_BOUNDS_EXCEEDED:  The thread tried to access an array element that is out of "
                   "bounds and the underlying hardware supports bounds checking.";
        case 0xC000008Du:
            return "\t EXCEPTION_FLT_DENORMAL_OPERAND:  One of the operands in a floating-point operation is "
                   "denormal.";
        case 0xC000008Eu:
            return "\t EXCEPTION_FLT_DIVIDE_BY_ZERO:  The thread tried to divide a floating-point value by a "
                   "floating-point divisor of zero.";
        case 0xC000008Fu:
            return "\t EXCEPTION_FLT_INEXACT_RESULT:  The result of a floating-point operation cannot be "
                   "represented exactly as a decimal fraction.";
        case 0xC0000090u:
            return "\t EXCEPTION_FLT_INVALID_OPERATION:  This exception represents any floating-point exception "
                   "not included in this list.";
        case 0xC0000091u:
            return "\t EXCEPTION_FLT_OVERFLOW:  The exponent of a floating-point operation is greater than the "
                   "magnitude allowed by the corresponding type.";
        case 0xC0000092u:
            return "\t EXCEPTION_FLT_STACK_CHECK:  The stack overflowed or underflowed as the result of a "
                   "floating-point operation.";
        case 0xC0000093u:
            return "\t EXCEPTION_FLT_UNDERFLOW:  The exponent of a floating-point operation is less than the "
                   "magnitude allowed by the corresponding type.";
        case 0xC0000094u:
            return "\t EXCEPTION_INT_DIVIDE_BY_ZERO:  The thread tried to divide an integer value by an integer "
                   "divisor of zero.";
        case 0xC0000095u:
            return "\t EXCEPTION_INT_OVERFLOW:  The result of an integer operation caused a carry out of the most "
                   "significant bit of the result.";
        case 0xC0000096u:
            return "\t EXCEPTION_PRIV_INSTRUCTION:  The thread tried to execute an instruction whose operation is "
                   "not allowed in the current machine mode.";
        case 0xC00000FDu: return "\t EXCEPTION_STACK_OVERFLOW:  The thread used up its stack.";
        default: return "\t Unknown Win32 Exception Code";
    }
}

// Adds a heading, three place lines and at most one cause line. Exceptions other than archive and
// file exceptions get no cause line. The outer try covers the heading and the place, which run
// outside GuardDetails, and the closing step follows whether or not it caught something.
void LogMFCException(const CException& exception, const char* time, const char* file, int line) {
    try {
        const CRuntimeClass* runtimeClass = exception.GetRuntimeClass();
        AppendEntry(FormatLine("MFC Exception(%s) thrown:",
                               runtimeClass != nullptr ? DiagnosticOrEmpty(runtimeClass->m_lpszClassName) : ""));
        AddPlace(time, file, line);
        GuardDetails("MFC Exception", [&] {
            // Our exceptions carry no message text of their own; the cause
            // is the detail.
            if (const auto* archive = dynamic_cast<const CArchiveException*>(&exception))
                AppendEntry(ArchiveCause(archive->m_cause));
            else if (const auto* fileException = dynamic_cast<const CFileException*>(&exception))
                AppendEntry(FileCause(fileException->m_cause));
        });
    } catch (...) {
        AppendEntry("\t\t\t <<Unable to process error message info.>>");
    }
    EndLogger();
}

void LogWin32Exception(const SEH_Exception& exception, const char* time, const char* file, int line) {
    AppendEntry("Win32 Structured Exception thrown:");
    AddPlace(time, file, line);
    // The code is looked up inside the guard, after the place is stored. For 0xC0000094 the fifth
    // entry is the line about an integer division by zero.
    GuardDetails("Win32 Structured Exception", [&] { AppendEntry(Win32ExceptionCodeLine(exception.GetSeNumber())); });
    EndLogger();
}

void LogComError(const ComErrorException& exception, const char* time, const char* file, int line) {
    AppendEntry("_com_error Exception thrown for classes generated by #import");
    AddPlace(time, file, line);
    GuardDetails("Unidentified Exception", [&] {
        const HRESULT hr = exception.Error();
        // HRESULT is signed and failures are negative. Going through uint32_t first stops the sign
        // from spreading where long has 64 bits: 0x80040201 would otherwise become
        // 0xFFFFFFFF80040201, print with sixteen digits and miss the range test below.
        const auto code = static_cast<unsigned long>(static_cast<uint32_t>(hr));
        AppendEntry(FormatLine("\tCode = %08lx\n", code));
        char meaning[kMaxLine + 1] = {};
        std::string text;
        // No arguments are passed for placeholders such as %1 in a system message, so the flag to
        // ignore inserts must stay.
        if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(hr),
                           0, meaning, sizeof meaning, nullptr) > 0) {
            // System messages usually end in a line break. It is stripped here because AppendEntry
            // would only turn it into trailing blanks.
            text = meaning;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        } else if (code >= 0x80040201ul && code <= 0x8004FFFFul) {
            // The number is the offset from 0x80040200: 0x80040201 gives 1 and 0x80040210 gives
            // 16. The base value itself lies outside the range and is reported as unknown.
            text = FormatLine("IDispatch error #%d", static_cast<int>(code - 0x80040200ul));
        } else {
            text = FormatLine("Unknown error 0x%0lX", code);
        }
        AppendEntry(FormatLine("\tCode meaning = %s\n", text.c_str()));
        // The casts are required: a WyString object cannot stand for %s in a variable argument
        // list, which needs the plain character pointer.
        AppendEntry(FormatLine("\tSource = %s\n", static_cast<const char*>(exception.Source())));
        AppendEntry(FormatLine("\tDescription = %s\n", static_cast<const char*>(exception.Description())));
    });
    EndLogger();
}

// Meant for a catch-all, where no exception object is at hand, so the entries are the heading and
// the place alone. The place takes the role of the details and is what the guard protects.
void LogUnidentifiedException(const char* time, const char* file, int line) {
    AppendEntry("Unidentified Exception thrown");
    GuardDetails("Unidentified Exception", [&] { AddPlace(time, file, line); });
    EndLogger();
}

// Null is stored as an empty entry rather than skipped, and shows as an empty line in the list's
// text.
void AddCaughtException(const char* text) { AppendEntry(DiagnosticOrEmpty(text)); }

// Entries "A" and "B" give "A\r\nB\r\n". Reading leaves the list as it is.
WyString GetCaughtExceptionsText() {
    std::string text;
    for (const std::string& entry : CaughtList()) {
        text += entry;
        text += "\r\n";
    }
    return WyString(text.c_str());
}

void ClearCaughtExceptions() { CaughtList().clear(); }

WyString GetLoadedModulesText() {
    std::string text = "List of all loaded modules:";
    for (const platform::LoadedModule& module : platform::LoadedModules()) {
        const std::string path = platform::SystemPath(module.path);
        // Each piece opens with its own line break, so the text does not end in one. The
        // 1,023-character cut applies to each formatted piece, not to the whole listing.
        text += FormatLine("\r\n\t%s,\taddr: %lX,\tload length %zu bytes", path.c_str(),
                           static_cast<unsigned long>(module.base), module.size);
        // Shared objects carry no version resource.
        text += ",\tVersion unknown (GetFileVersionInfoSize failed)";
        if (module.hasFileSize)
            text += FormatLine(",\tfile size %llu bytes", static_cast<unsigned long long>(module.fileSize));
        else
            text += ",\tsize unknown";
    }
    return WyString(text.c_str());
}
