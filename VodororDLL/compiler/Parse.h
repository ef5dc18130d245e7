#pragma once
// The common base of the project compiler's script parsers (authoring build
// only).  It owns the input (a file, the standard input or a stream handed
// in), keeps the location of the token being read, the error record, and
// reports messages and fatal errors.  Each grammar class runs its own
// generated parser and scanner (RunGrammar) over this state.
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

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

    // The location of a symbol.  The first character of the input has
    // column 0; the first character of every later line column 1.
    struct SourceLocation {
        int timestamp = 0;
        int first_line = 1;
        int first_column = 0;
        int last_line = 1;
        int last_column = 0;
        char* text = nullptr;
    };
    using YYLTYPE = SourceLocation;

    Parse();
    virtual ~Parse();
    Parse(const Parse&) = delete;
    Parse& operator=(const Parse&) = delete;

    // Opens the file as the input ('\' separators and any letter case
    // accepted), skipping lines up to and including the first one that
    // begins with the marker when there is one.  A file that cannot be
    // opened is fatal: "File not found: <name>\n" in a message box, then
    // CUserException.  One that opens but cannot be read (a folder, an I/O
    // error) is fatal as well, "<name>:<line>: file cannot be read:
    // <reason>\n", when the marker is skipped or else once the parse it
    // ends has returned.  Null: the standard input.  The file may be
    // written in UTF-8 or in Windows-1252: each UTF-8 character that
    // Windows-1252 has is read as its byte (Platform's
    // Utf8CharactersToCp1252), every other byte as it stands.
    Parse* SetInfile(const char* name, const char* marker);
    // Like SetInfile for the first name; the rest of the null-terminated
    // list (with the parallel markers, when given) follow it at its end.
    Parse* SetInfiles(const char** names, const char** markers);
    // Reads from the stream, which the parser takes over and deletes; the
    // file name of messages is then "istream".  Its text is the system's
    // own, read as Windows-1252 byte for byte.
    Parse* SetIStream(std::istream& stream);
    // Opens a file as the current input without restarting the scanner;
    // null (after the message) when it cannot be opened.
    virtual Parse* SetInfileNested(const char* name, const char* marker);
    // One character per read when set; returns the previous setting.
    int SetInteractive(int interactive);

    // The project the parsed objects belong to, for the grammars that have one.
    virtual void SetProject(Project*) {}

    // 0 accepted, 1 after a syntax error or an aborting action, 2 after a
    // parser stack overflow.  What was parsed before an error stays in place.
    // Fatal scanner errors raise CUserException after their message box.
    int yyparse();
    PARSEERROR GetLastError() const { return m_LastError; }
    int GetLastError(int& firstLine, int& firstColumn, int& lastLine, int& lastColumn) const;

    // Set: parse messages go to a message box; clear: to standard output.
    // The callers set it before the parse.
    int m_bErrorBox = 1;

    // ---- For the generated scanners and parsers --------------------------------

    // Fills the buffer from the input (carriage returns before a line feed
    // dropped, as a text-mode stream reads them); 0 at the end.  An input
    // that cannot be read ends there with its fatal error deferred.
    int ReadInput(char* buffer, int max);
    // At the end of a file: continues with the next file of the list (0) or
    // ends the input (1; always after a deferred fatal error).
    int yywrap();
    int NextFile() { return yywrap(); }  // yywrap under a name the scanners do not rename
    // Advances the current location over the matched text and answers it.
    const YYLTYPE& Advance(const char* text, int length);
    const YYLTYPE& Location() const { return m_Location; }
    const char* FileName() const { return m_bHasFileName ? m_FileName.c_str() : nullptr; }

    // Shows or prints a message and writes it to the trace channel.
    virtual void yyerror(const char* text);
    // The detailed syntax-error message; sets the error record to the
    // location of the token found.  `found` is that token as the person
    // wrote it, `expected` the tokens the parser could take there (as
    // written too).  A token that no rule knows (`unknown`) is the mistake
    // itself; any other token shows that something is missing before it, so
    // the message names the line of the last token taken as well.
    void SyntaxError(const YYLTYPE& location, const std::vector<std::string>& expected, const std::string& found,
                     bool unknown);
    // The scanner hands the parser a token: its location and its text as
    // matched (a name in quotes is noted, for the report of a quote left
    // open).
    void TokenRead(const YYLTYPE& location, const char* text, int length) {
        m_Previous = m_Last;
        m_Last.location = location;
        m_Last.quoted = length >= 2 && (text[0] == '\'' || text[0] == '"') && text[length - 1] == text[0];
        m_Last.text.assign(text, static_cast<size_t>(length < kTokenTextKept ? length : kTokenTextKept));
        if (m_Last.quoted && location.last_line > location.first_line) m_LongQuoted = location;
        ++m_nTokens;
    }
    // A text in double quotes that reaches the end of its line (`line`): the
    // quote is not closed.  Reported once; the syntax error that follows it
    // in this parse is its consequence and is not reported again.
    void QuoteNotClosed(int line);
    // A bare name (a page or function name without quotes) must follow the
    // token before, directly: the syntax error then says so.  The scanner
    // hands the parser a token that no rule takes.
    void ExpectBareName(int line);

    // Notes a name the input defines, in its scope (the kind of thing it
    // names: "DIALOG", "sequence" ...): answers the line of an earlier
    // definition of the name in that scope in this parse, or 0.
    int DefinedBefore(const std::string& scope, const std::string& name, int line);
    // A new scope for every kind (a new page).
    void ForgetDefinitions() { m_Defined.clear(); }

    // A file name as messages show it: with '/' between folders.
    static std::string DisplayName(const char* file);
    // "<file>:<line>: " of the input being read (no file: "line <line>: ").
    std::string At(int line) const;
    // A fatal scanner error found while a parse runs: the parse is stopped
    // (its stacks released) and yyparse then raises it.
    void DeferFatal(const char* text);
    bool HasFatal() const { return !m_Fatal.empty(); }
    // Fatal error: a message box (whatever the error-box switch), the trace
    // channel, then CUserException.
    [[noreturn]] void YY_FATAL_ERROR(const char* text);

protected:
    virtual void ParseCon() {}
    virtual void PreParse() {}
    virtual void PostParse() {}
    // Runs the grammar's parser over the input; the result of yyparse.
    virtual int RunGrammar() = 0;
    [[noreturn]] virtual void yyerror_FileNotFound(const char* name);
    void SetLastError(int code, int firstLine, int firstColumn, int lastLine, int lastColumn);

    // The scanner is started anew at the next parse (new input set).
    bool TakeRestart();

    std::istream* m_pIn = nullptr;  // never null once an input is set
    bool m_bOwnIn = false;          // false for the standard input

private:
    void DropInput();
    void ResetLocation(int line, int column);

    int ReadInputBlock(char* buffer, int max);  // ReadInput without its error path
    // The `count` bytes read into the buffer (of `max`) as the system's text:
    // the letters of a UTF-8 file as their Windows-1252 bytes.  Answers how
    // many it holds now; what does not fit waits in m_Pending.
    int ToSystemText(char* buffer, int count, int max);
    int HandOnPending(char* buffer, int max);
    void SkipToMarker(const char* marker);      // the lines up to the marker's
    // The fatal error of an input that opened but cannot be read: the file,
    // the line reached and the reason the failure gives.
    std::string UnreadableText(const std::exception_ptr& failure) const;
    std::string m_FileName;
    bool m_bHasFileName = false;
    // Whether the input is text from outside (a file, the standard input),
    // whose letters may be UTF-8, or the system's own (a stream handed in).
    bool m_bOutsideText = false;
    std::string m_Pending;  // read and converted, not yet handed to the scanner
    std::vector<std::string> m_MoreNames;
    std::vector<std::string> m_MoreMarkers;
    bool m_bHasMarkers = false;
    size_t m_nNextName = 0;
    bool m_bRestart = true;
    int m_bInteractive = 0;
    YYLTYPE m_Location;
    // A token handed to the parser: where, whether it is a name in quotes,
    // and the start of its text.
    static constexpr int kTokenTextKept = 15;  // within the short-string buffer: no allocation
    struct TokenSeen {
        YYLTYPE location;
        bool quoted = false;
        std::string text;
    };
    TokenSeen m_Last;  // the last token read and the one before it
    TokenSeen m_Previous;
    YYLTYPE m_LongQuoted;       // the last name in quotes over more than one line
    std::string m_Expectation;  // what the scanner found missing (ExpectBareName)
    bool m_bQuoteReported = false;
    std::map<std::pair<std::string, std::string>, int> m_Defined;  // DefinedBefore
    // The message of a syntax error that a quote left open explains, or empty.
    std::string QuoteMessage(const YYLTYPE& location, const std::string& found) const;
    void SkipByteOrderMark();
    long m_nTokens = 0;  // tokens read in this parse
    PARSEERROR m_LastError{};
    std::string m_Fatal;
};
