#pragma once
// Formatting of the declarations' script text (authoring build only);
// script strings are written by DynaCom::ScriptSource.
#include <cstdarg>

#include "Platform/mfc/String.h"

namespace script_source {

// printf-style text of any length.
inline CString Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline CString Formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CString text;
    text.FormatV(format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace script_source
