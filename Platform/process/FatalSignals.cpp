/*
 * Turns processor faults into one report with a Windows exception code, then lets the signal's
 * default action end the process. Installing stores the callback in an atomic that the signal
 * handler reads, prepares an alternate stack for the calling thread and registers the handler for
 * each signal in kSignals.
 */
#include "Platform/process/FatalSignals.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};

std::atomic<FatalSignalHandler> s_handler{nullptr};
std::atomic<bool> s_reporting{false};

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    // Only the first fault is reported; a fault inside the report ends the
    // process with the default action at once.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    // Defaults come back before the callback runs, so that a fault inside it cannot enter this
    // handler again.
    for (int each : kSignals) sigaction(each, &fallback, nullptr);
    FatalSignalHandler handler = s_handler.load();
    if (handler != nullptr && !s_reporting.exchange(true)) {
        const std::uint32_t code = ExceptionCodeOfSignal(signal, info != nullptr ? info->si_code : 0);
        handler(code, info != nullptr ? info->si_addr : nullptr);
    }
    // The signal is blocked while its handler runs, so the raised one stays pending and takes the
    // default action on return.
    raise(signal);
}

void GiveThreadAlternateStack() {
    // Signal stacks belong to a thread, so the flag does too; a repeated install on the same
    // thread keeps the stack it has.
    thread_local bool given = false;
    if (given) return;
    // Kept for the life of the thread: the kernel refers to it.
    static thread_local void* memory = nullptr;
    const std::size_t size = 64 * 1024;
    memory = std::malloc(size);
    if (memory == nullptr) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) == 0) given = true;
}

}  // namespace

std::uint32_t ExceptionCodeOfSignal(int signal, int signalCode) {
    switch (signal) {
        // The si_code is not consulted here, so a stack overflow arriving as SIGSEGV also yields
        // the access violation code.
        case SIGSEGV: return kExceptionAccessViolation;
        case SIGBUS: return signalCode == BUS_ADRALN ? 0x80000002u /* datatype misalignment */ : kExceptionInPageError;
        case SIGILL:
            return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kExceptionPrivInstruction
                                                                        : kExceptionIllegalInstruction;
        case SIGFPE:
            // An integer division by zero arrives as SIGFPE with FPE_INTDIV and becomes
            // 0xC0000094.
            switch (signalCode) {
                case FPE_INTDIV: return kExceptionIntDivideByZero;
                case FPE_INTOVF: return kExceptionIntOverflow;
                case FPE_FLTDIV: return kExceptionFltDivideByZero;
                case FPE_FLTOVF: return kExceptionFltOverflow;
                case FPE_FLTUND: return kExceptionFltUnderflow;
                case FPE_FLTRES: return kExceptionFltInexactResult;
                default: return kExceptionFltInvalidOperation;
            }
        case SIGTRAP: return kExceptionBreakpoint;
        default: return 0;
    }
}

void InstallFatalSignalHandler(FatalSignalHandler handler) {
    // Stored before the signals are registered, so a fault right after registration already finds
    // the callback.
    s_handler.store(handler);
    GiveThreadAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    // SA_ONSTACK matters for a stack overflow, which leaves no room for the handler's frame on the
    // ordinary stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int each : kSignals) sigaction(each, &action, nullptr);
}

}  // namespace platform
