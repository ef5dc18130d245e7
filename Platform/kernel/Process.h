#pragma once
// The running process as the Win32 kernel describes it: ids, the module file
// name, the temporary folder, and the debugger output.
#include <functional>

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

}  // namespace platform
