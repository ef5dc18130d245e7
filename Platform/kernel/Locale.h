#pragma once
// Language ids of the Win32 kernel, taken from the locale environment.
//
// The user's language is that of the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty ("de_DE.UTF-8" is German, Germany); "C" and
// "POSIX" name no language.  The system's language is the one the system's
// locale file ("/etc/default/locale": lines NAME=value, the value perhaps
// quoted) names by the same variables in the same order; English (United
// States) when the file names none.
#include <string>

#include "Platform/win32/WinTypes.h"

typedef WORD LANGID;

// Primary languages (the low ten bits of a language id).
#define LANG_NEUTRAL 0x00
#define LANG_GERMAN 0x07
#define LANG_ENGLISH 0x09
#define LANG_SPANISH 0x0a
#define LANG_FRENCH 0x0c
#define LANG_ITALIAN 0x10
#define LANG_DUTCH 0x13

#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01

constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID id) { return static_cast<WORD>(id & 0x3ff); }
constexpr WORD SUBLANGID(LANGID id) { return static_cast<WORD>(id >> 10); }

// The user's language with the default sublanguage of its primary language;
// 0 when the environment names no language, or one this table lacks.
LANGID GetUserDefaultLangID();
// The system locale file's language with the default sublanguage; English
// (United States), 0x0409, when the file is missing or names no language
// this table has.  Read on every call.
LANGID GetSystemDefaultLangID();

namespace platform {

// Answers true and writes the path of the locale file that
// GetSystemDefaultLangID reads instead of the system's; false: the
// system's.  Called from any thread.  (The tests' library installs one
// that points at a file of theirs, Platform/testing/SystemLocaleFile.h.)
using LocaleFileLocator = bool (*)(std::string* path);
// Installs a locator (null: none) and answers the previous one.
LocaleFileLocator InstallLocaleFileLocator(LocaleFileLocator locator);

}  // namespace platform
