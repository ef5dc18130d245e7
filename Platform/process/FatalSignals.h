#pragma once
// The processor faults that end a process (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGTRAP), reported under their Windows exception codes before the process
// ends.  A signal of this kind cannot safely become a C++ exception, so the
// handler only reports: it is called once, then the signal's default action
// is restored and the signal raised again, which ends the process as the
// fault would have.
#include <cstdint>

namespace platform {

// Windows exception codes of the faults.
constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005u;
constexpr std::uint32_t kExceptionIllegalInstruction = 0xC000001Du;
constexpr std::uint32_t kExceptionPrivInstruction = 0xC0000096u;
constexpr std::uint32_t kExceptionIntDivideByZero = 0xC0000094u;
constexpr std::uint32_t kExceptionIntOverflow = 0xC0000095u;
constexpr std::uint32_t kExceptionFltDivideByZero = 0xC000008Eu;
constexpr std::uint32_t kExceptionFltOverflow = 0xC0000091u;
constexpr std::uint32_t kExceptionFltUnderflow = 0xC0000093u;
constexpr std::uint32_t kExceptionFltInexactResult = 0xC000008Fu;
constexpr std::uint32_t kExceptionFltInvalidOperation = 0xC0000090u;
constexpr std::uint32_t kExceptionInPageError = 0xC0000006u;
constexpr std::uint32_t kExceptionBreakpoint = 0x80000003u;
constexpr std::uint32_t kExceptionStackOverflow = 0xC00000FDu;

// Receives the exception code and the faulting address.  It runs inside a
// signal handler, on an alternate stack, with the process in an unknown
// state: it should write its report and return.
using FatalSignalHandler = void (*)(std::uint32_t code, const void* address);

// Installs the handler for the whole process (signal dispositions are
// process-wide) and gives the calling thread an alternate signal stack, so
// that a stack overflow on it is reported too.  A later call replaces the
// handler.
void InstallFatalSignalHandler(FatalSignalHandler handler);

// The exception code of a signal and its si_code; 0 for other signals.
std::uint32_t ExceptionCodeOfSignal(int signal, int signalCode);

}  // namespace platform
