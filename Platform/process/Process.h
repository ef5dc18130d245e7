#pragma once
// The running process as the Win32 kernel describes it: ids, the module file
// name, the temporary folder, and the debugger output.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/win32/WinTypes.h"

DWORD GetCurrentProcessId();
// The kernel's id of the calling thread (what a debugger or `ps -L` shows).
DWORD GetCurrentThreadId();

// Null module: the running program.  Otherwise the shared library that holds
// the handle (a handle from dlopen, or any address inside the library).  The
// name is the native path as the system's text (Windows-1252, '/' separators).
// As on Windows: a name that does not fit is cut to size-1 characters,
// terminated, and the answer is size with ERROR_INSUFFICIENT_BUFFER; else the
// answer is the length without the terminator.  0 on failure.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// The process's whole command line as Windows reports it: every argument
// from /proc/self/cmdline, the program's own path first, converted from
// UTF-8 to Windows-1252 ('?' for characters it lacks) and joined by blanks;
// an argument holding a blank or a tab is put in double quotes.  The text
// lives as long as the process.
LPCSTR GetCommandLineA();

// Null name: the running program's handle (GetModuleFileNameA takes it).
// Names are not looked up: null with ERROR_CALL_NOT_IMPLEMENTED.
HMODULE GetModuleHandleA(LPCSTR moduleName);

// $TMPDIR, else "/tmp", always with a trailing '/'.  Answers the length
// without the terminator, or, when the buffer is too small, the size needed
// including the terminator (and the buffer is left alone).
DWORD GetTempPathA(DWORD size, char* buffer);

// The pseudo-handle of the calling process ((HANDLE)-1, as on Windows); it
// needs no CloseHandle.
HANDLE GetCurrentProcess();

// Waits until the process waits for user input with no input pending.  The
// platform keeps no input queue that another thread could watch, so it
// answers 0 (ready) at once for any handle and time-out.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);

// Sends text to the debugger output (see platform::SetDebugOutputSink).
void OutputDebugStringA(const char* text);

namespace platform {

using DebugOutputSink = std::function<void(const char*)>;

// Replaces the process-wide debugger-output sink and answers the previous one.
// An empty function restores the default, which writes to stderr only when
// the environment variable OZMAR_DEBUG_OUTPUT is set, and discards otherwise.
// The sink is called under a lock: calls never interleave, and a sink must
// not send debugger output itself.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// Blocks until the process with that id has ended: a process descriptor
// (pidfd_open) polled for readability, so no time is spent while waiting and
// the process need not be a child.  Answers at once when no such process
// exists (or the id is not positive).  Where the kernel has no process
// descriptors the process is probed every 100 ms instead.  True when the
// process is gone; false when the wait itself failed (the process may still
// run).
bool WaitForProcessEnd(int32_t pid);

// Starts `program` (an absolute path) with `arguments` (argv[1] on) through
// posix_spawn (no shell), with this process's environment, current folder
// and standard streams, and waits until it has ended.  True when it
// started (its exit status is not judged); false with errno set.
bool RunProgramToEnd(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
