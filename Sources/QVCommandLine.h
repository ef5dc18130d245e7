#pragma once
// Named parameters ("name=value") on the process command line, or on a
// command line that the program sets up itself.
//
// A lookup scans the text word by word: a word is either a double-quoted run
// (quotes dropped) or a run up to the next blank, '=' or the end.  A word
// followed by one or more '=' (blanks allowed around them) is a parameter
// name and the next word is its value; other words (the program path, plain
// arguments) are passed over.  Names compare without regard to ASCII case.
//
// While a static command line is set (UseStaticCommandLine, AddParameter),
// every lookup in the process scans it instead of the process command line.
#include <memory>
#include <mutex>
#include <string>

#include "Platform/win32/WinTypes.h"

class QVCommandLine {
public:
    QVCommandLine() = default;

    // Copies the value of the first parameter called `name` whose value fits
    // `buffer` (value plus NUL) and returns its length plus 1; 0 when there is
    // none.  With bufferSize above 0 the buffer is emptied first.  With no
    // buffer (null, size 0) it returns the length plus 1 of the first match.
    int GetStringParameter(char* buffer, int bufferSize, const char* name);

    // The value of `name` as a number (atol), or defaultValue when absent.
    LONG GetLongParameter(const char* name, LONG defaultValue);

    // Puts name="value" in front of the command line, so it overrides an
    // earlier parameter of the same name.  The value is not escaped.
    static void AddParameter(const char* name, const char* value);
    static void AddParameter(const char* name, LONG value);

    // Sets the program's own command line: `text` when none is set, otherwise
    // `text`, a blank and the previous one.
    static void UseStaticCommandLine(const char* text);
    // Lookups use the process command line again.
    static void ClearStaticCommandLine();

    // The process command line as lookups scan it: the arguments joined by
    // blanks, one that holds a blank quoted again ("name=value" as
    // name="value", any other whole), as Windows hands a command line over.
    static std::string ProcessCommandLineText();

private:
    // The scanning cursor: where the next word starts, null at the end.
    const char* m_pCursor = nullptr;

    bool ReadWord(const char*& word, int& length);
    void SkipBlanks();

    // The static command line (null while none is set), under its lock.
    static std::unique_ptr<char[]> sm_pStaticCommandLine;
    static std::mutex sm_csStaticCommandLine;
};
