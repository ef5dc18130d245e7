#pragma once
// The system's message texts: FormatMessageA for system message numbers
// (Windows errors and the result codes of the platform layer), with our own
// English texts.
#include <cstdarg>

#include "Platform/kernel/Locale.h"  // MAKELANGID, LANG_NEUTRAL, SUBLANG_DEFAULT
#include "Platform/win32/WinTypes.h"

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

// Only FORMAT_MESSAGE_FROM_SYSTEM is served: the text of messageId, ending in
// "\r\n", in any language (languageId is not looked at).  With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is taken as a char** that receives
// a block of LocalAlloc (Platform/kernel/Security.h) which the caller frees
// with LocalFree; otherwise the text and its terminator go into `buffer`
// (size characters).  Answers the length of the text without the
// terminator, or 0 with the last error set: ERROR_MR_MID_NOT_FOUND (317) for
// a number without a text, ERROR_INSUFFICIENT_BUFFER when it does not fit,
// ERROR_INVALID_PARAMETER for other sources.  Inserts are not expanded.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
#define FormatMessage FormatMessageA
