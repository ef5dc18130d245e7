#pragma once
// The common base of the project compiler's script parsers (authoring build
// only).  The compiler grows the class; the members here are those the
// base objects call to compile their sequence scripts.
#include <cstdint>
#include <iosfwd>

class Project;

class Parse {
public:
    // The error record of the last parse, cleared at the start of every
    // parse: error code (0 none, 1 syntax error), then first line, first
    // column, last line and last column of the token where it was found.
    struct PARSEERROR {
        int32_t code;
        int32_t firstLine;
        int32_t firstColumn;
        int32_t lastLine;
        int32_t lastColumn;
    };

    virtual ~Parse();

    // Opens the file as the input, skipping lines up to one that begins with
    // the marker when there is one.  A file that cannot be opened is a fatal
    // error: a message box, then CUserException.
    Parse* SetInfile(const char* name, const char* marker);
    // Non-zero on a parse error; what was parsed before it stays in place.
    int yyparse();
    PARSEERROR GetLastError() const;

    // Pages: the members they call (pages family).  Reads the script text
    // from the stream instead of a file; the project the parsed objects
    // belong to.
    Parse* SetInput(std::istream* input);
    void SetProject(Project* project);
    // Set: parse messages go to a message box; clear: to standard output.
    // The callers set it before the parse.
    int m_bErrorBox = 1;
};
