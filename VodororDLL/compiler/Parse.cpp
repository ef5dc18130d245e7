#include "VodororDLL/compiler/Parse.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "Platform/fs/NativePath.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/text/Cp1252.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"

namespace {

constexpr const char* kParseChannel = "VodororDLL_Parse";
// Lines skipped before a marker are read up to this many characters at a time.
constexpr std::streamsize kMarkerLine = 1000;

}  // namespace

Parse::Parse() { ParseCon(); }

Parse::~Parse() { DropInput(); }

void Parse::DropInput() {
    if (m_bOwnIn) delete m_pIn;
    m_pIn = nullptr;
    m_bOwnIn = false;
    m_Pending.clear();
}

void Parse::ResetLocation(int line, int column) {
    m_Location = YYLTYPE{};
    m_Location.first_line = m_Location.last_line = line;
    m_Location.first_column = m_Location.last_column = column;
}

Parse* Parse::SetInfile(const char* name, const char* marker) {
    DropInput();
    m_MoreNames.clear();
    m_MoreMarkers.clear();
    m_bHasMarkers = false;
    m_nNextName = 0;
    m_bRestart = true;
    return SetInfileNested(name, marker);
}

Parse* Parse::SetInfiles(const char** names, const char** markers) {
    if (names == nullptr || names[0] == nullptr) return SetInfile(nullptr, nullptr);
    SetInfile(names[0], markers != nullptr ? markers[0] : nullptr);
    for (size_t i = 1; names[i] != nullptr; ++i) {
        m_MoreNames.emplace_back(names[i]);
        const char* marker = markers != nullptr ? markers[i] : nullptr;
        m_MoreMarkers.emplace_back(marker != nullptr ? marker : "");
    }
    m_bHasMarkers = markers != nullptr;
    return this;
}

Parse* Parse::SetIStream(std::istream& stream) {
    DropInput();
    m_MoreNames.clear();
    m_MoreMarkers.clear();
    m_nNextName = 0;
    m_bRestart = true;
    m_pIn = &stream;
    m_bOwnIn = true;
    // A stream handed in holds the system's own text (a script kept in
    // memory): Windows-1252 as it stands.
    m_bOutsideText = false;
    m_FileName = "istream";
    m_bHasFileName = true;
    SkipByteOrderMark();
    return this;
}

Parse* Parse::SetInfileNested(const char* name, const char* marker) {
    ResetLocation(1, 0);
    std::istream* stream = nullptr;
    bool owned = false;
    if (name == nullptr) {
        stream = &std::cin;
    } else {
        auto* file = new std::ifstream(platform::NativePath(name), std::ios::in | std::ios::binary);
        stream = file;
        owned = true;
    }
    if (!stream->good()) {
        if (owned) delete stream;
        yyerror_FileNotFound(name != nullptr ? name : "<cin>");
    }
    DropInput();
    m_pIn = stream;
    m_bOwnIn = owned;
    // A file (or the standard input) comes from an editor, in UTF-8 or in
    // Windows-1252.
    m_bOutsideText = true;
    m_FileName = name != nullptr ? name : "<cin>";
    m_bHasFileName = true;
    if (owned) SkipByteOrderMark();
    if (marker != nullptr && *marker != '\0') {
        try {
            SkipToMarker(marker);
        } catch (...) {
            const std::string text = UnreadableText(std::current_exception());
            YY_FATAL_ERROR(text.c_str());
        }
    }
    return this;
}

// Many editors begin a UTF-8 file with a byte-order mark (EF BB BF): it is
// not text of the script.  Anything else is read from where it starts.
void Parse::SkipByteOrderMark() {
    std::streambuf* buffer = m_pIn != nullptr ? m_pIn->rdbuf() : nullptr;
    if (buffer == nullptr) return;
    try {
        const auto start = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
        char head[3] = {};
        const std::streamsize got = buffer->sgetn(head, 3);
        if (got == 3 && head[0] == '\xEF' && head[1] == '\xBB' && head[2] == '\xBF') return;
        if (start != std::streampos(std::streamoff(-1))) {
            buffer->pubseekpos(start, std::ios::in);
        } else {
            for (std::streamsize i = 0; i < got; ++i) buffer->sungetc();
        }
    } catch (...) {
        // An input that cannot be read reports it at its first read.
    }
}

void Parse::SkipToMarker(const char* marker) {
    const std::string prefix(marker);
    std::string line;
    for (;;) {
        line.clear();
        std::streambuf* buffer = m_pIn->rdbuf();
        // One line of at most kMarkerLine characters, its line end consumed.
        bool ended = false;
        while (static_cast<std::streamsize>(line.size()) < kMarkerLine) {
            const int c = buffer->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                ended = true;
                break;
            }
            if (c == '\n') break;
            line.push_back(static_cast<char>(c));
        }
        if (ended && line.empty()) break;
        ++m_Location.first_line;
        ++m_Location.last_line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, prefix.size(), prefix) == 0) break;
        if (ended) break;
    }
}

int Parse::SetInteractive(int interactive) {
    const int previous = m_bInteractive;
    m_bInteractive = interactive;
    return previous;
}

int Parse::yywrap() {
    if (HasFatal() || m_nNextName >= m_MoreNames.size()) return 1;
    const std::string name = m_MoreNames[m_nNextName];
    const std::string marker = m_bHasMarkers ? m_MoreMarkers[m_nNextName] : std::string();
    ++m_nNextName;
    if (SetInfileNested(name.c_str(), marker.empty() ? nullptr : marker.c_str()) == nullptr) return 1;
    return 0;
}

int Parse::ReadInput(char* buffer, int max) {
    if (m_pIn == nullptr || max <= 0 || HasFatal()) return 0;
    // A name that opens but cannot be read (a folder, an I/O error) makes the
    // file buffer throw.  The input ends there and the error is deferred: the
    // scanner then hands the parser a token that no rule takes, the parser
    // frees what its stacks hold, and yyparse raises the error, fatal as a
    // file that cannot be opened is.
    try {
        return ReadInputBlock(buffer, max);
    } catch (...) {
        DeferFatal(UnreadableText(std::current_exception()).c_str());
        return 0;
    }
}

std::string Parse::UnreadableText(const std::exception_ptr& failure) const {
    std::string reason = "a read error";
    try {
        std::rethrow_exception(failure);
    } catch (const std::system_error& error) {
        // The file buffer's failure carries the system's error code.
        if (error.code() != std::io_errc::stream) reason = error.code().message();
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
    }
    return DisplayName(m_FileName.c_str()) + ":" + std::to_string(m_Location.last_line) +
           ": file cannot be read: " + reason + "\n";
}

int Parse::ReadInputBlock(char* buffer, int max) {
    if (!m_Pending.empty()) return HandOnPending(buffer, max);
    std::streambuf* source = m_pIn->rdbuf();
    if (source == nullptr) return 0;
    constexpr int eof = std::char_traits<char>::eof();
    if (m_bInteractive) {
        int c = source->sbumpc();
        if (c == eof) {
            m_pIn->setstate(std::ios::eofbit);
            return 0;
        }
        if (c == '\r' && source->sgetc() == '\n') c = source->sbumpc();
        buffer[0] = static_cast<char>(c);
        return m_bOutsideText ? ToSystemText(buffer, 1, max) : 1;
    }
    // A block at a time; a short block means the input ended.
    const auto got = static_cast<int>(source->sgetn(buffer, max));
    if (got < max) m_pIn->setstate(std::ios::eofbit);
    // Text mode: a carriage return before a line feed is not part of the text
    // (the line feed may be the first character of the next block).
    int count = 0;
    for (int i = 0; i < got; ++i) {
        char c = buffer[i];
        if (c == '\r') {
            if (i + 1 < got) {
                if (buffer[i + 1] == '\n') continue;
            } else if (source->sgetc() == '\n') {
                c = static_cast<char>(source->sbumpc());
            }
        }
        buffer[count++] = c;
    }
    return m_bOutsideText ? ToSystemText(buffer, count, max) : count;
}

namespace {

// How many bytes the UTF-8 character that begins near the end of `text`
// still lacks, when it may be one that Windows-1252 has (two or three
// bytes); 0 otherwise.
size_t MissingOfLastCharacter(std::string_view text) {
    for (size_t back = 1; back <= 2 && back <= text.size(); ++back) {
        const auto c = static_cast<unsigned char>(text[text.size() - back]);
        if (c >= 0x80 && c <= 0xBF) continue;  // a continuation byte
        const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : (c >= 0xE0 && c <= 0xEF ? 3 : 0);
        return length > back ? length - back : 0;
    }
    return 0;
}

}  // namespace

int Parse::ToSystemText(char* buffer, int count, int max) {
    std::string text(buffer, static_cast<size_t>(count));
    // A character cut by the end of what was read is completed first, so
    // that a letter is never taken apart.
    std::streambuf* source = m_pIn->rdbuf();
    for (size_t missing = MissingOfLastCharacter(text); missing > 0; --missing) {
        const int next = source->sgetc();
        if (next == std::char_traits<char>::eof() || (next & 0xC0) != 0x80) break;
        text += static_cast<char>(source->sbumpc());
    }
    // A letter of a UTF-8 file becomes the system's byte for it: one letter,
    // one byte, as the scanner, the names and the messages take it.
    m_Pending = platform::Utf8CharactersToCp1252(text);
    return HandOnPending(buffer, max);
}

int Parse::HandOnPending(char* buffer, int max) {
    const size_t count = std::min(m_Pending.size(), static_cast<size_t>(max));
    std::memcpy(buffer, m_Pending.data(), count);
    m_Pending.erase(0, count);
    return static_cast<int>(count);
}

const Parse::YYLTYPE& Parse::Advance(const char* text, int length) {
    if (length <= 0) return m_Location;
    // The first character starts the token; a line feed counts as the first
    // column 0 of the next line.
    if (text[0] == '\n') {
        ++m_Location.last_line;
        m_Location.last_column = 0;
    } else {
        ++m_Location.last_column;
    }
    m_Location.first_line = m_Location.last_line;
    m_Location.first_column = m_Location.last_column;
    // The rest: the lines it ends, and the columns after the last line feed.
    const char* const end = text + length;
    const char* lastLineFeed = nullptr;
    int lines = 0;
    for (const char* p = text + 1; p < end;) {
        const auto* found = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (found == nullptr) break;
        ++lines;
        lastLineFeed = found;
        p = found + 1;
    }
    if (lines == 0) {
        m_Location.last_column += length - 1;
    } else {
        m_Location.last_line += lines;
        m_Location.last_column = static_cast<int>(end - lastLineFeed - 1);
    }
    return m_Location;
}

bool Parse::TakeRestart() {
    const bool restart = m_bRestart;
    m_bRestart = false;
    if (restart) {
        m_Location.last_line = 1;
        m_Location.last_column = -1;
        if (m_pIn == nullptr) {
            m_pIn = &std::cin;
            m_bOwnIn = false;
            m_FileName = "<cin>";
            m_bHasFileName = true;
        }
    }
    return restart;
}

int Parse::yyparse() {
    m_LastError = PARSEERROR{};
    m_Fatal.clear();
    m_nTokens = 0;
    m_Last = m_Previous = TokenSeen{};
    m_LongQuoted = YYLTYPE{};
    m_Expectation.clear();
    m_bQuoteReported = false;
    m_Defined.clear();
    PreParse();
    const int result = RunGrammar();
    PostParse();
    if (!m_Fatal.empty()) {
        const std::string text = m_Fatal;
        m_Fatal.clear();
        m_LastError = PARSEERROR{};
        YY_FATAL_ERROR(text.c_str());
    }
    return result;
}

int Parse::GetLastError(int& firstLine, int& firstColumn, int& lastLine, int& lastColumn) const {
    firstLine = m_LastError.firstLine;
    firstColumn = m_LastError.firstColumn;
    lastLine = m_LastError.lastLine;
    lastColumn = m_LastError.lastColumn;
    return m_LastError.code;
}

void Parse::SetLastError(int code, int firstLine, int firstColumn, int lastLine, int lastColumn) {
    m_LastError = PARSEERROR{code, firstLine, firstColumn, lastLine, lastColumn};
}

void Parse::yyerror(const char* text) {
    compiler_reports::CountError(text);
    if (m_bErrorBox) {
        VuzMessageBox(text, 0 /*MB_OK*/, 0);
    } else {
        // In UTF-8 like every printed report.
        compiler_reports::Write(text);
    }
    QVDebugMonitor(kParseChannel, "%s", text);
}

namespace {

// More expected tokens than this make a list nobody reads: it is cut to the
// closing and separating marks among them, which a slip most often leaves
// out, or left out.
constexpr size_t kMaxExpected = 6;

// "')' or ','", or empty.
std::string ExpectedList(const std::vector<std::string>& expected) {
    std::vector<std::string> shown;
    size_t more = 0;
    if (expected.size() <= kMaxExpected) {
        shown = expected;
    } else {
        for (const char* mark : {"')'", "','", "'='", "';'", "'}'"}) {
            for (const std::string& token : expected) {
                if (token == mark) shown.push_back(token);
            }
        }
        more = expected.size() - shown.size();
        if (shown.empty()) return std::string();
    }
    std::string list;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) list += " or ";
        list += shown[i];
    }
    if (more > 0) list += " or one of " + std::to_string(more) + " other words";
    return list;
}

bool StartsWord(const std::string& text) {
    return !text.empty() && (std::isalnum(static_cast<unsigned char>(text[0])) != 0 || text[0] == '_');
}

}  // namespace

std::string Parse::DisplayName(const char* file) {
    std::string name = file != nullptr ? file : "";
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    return name;
}

std::string Parse::At(int line) const {
    if (FileName() == nullptr) return "line " + std::to_string(line) + ": ";
    return DisplayName(FileName()) + ":" + std::to_string(line) + ": ";
}

int Parse::DefinedBefore(const std::string& scope, const std::string& name, int line) {
    const auto [at, added] = m_Defined.emplace(std::make_pair(scope, name), line);
    return added ? 0 : at->second;
}

void Parse::QuoteNotClosed(int line) {
    m_bQuoteReported = true;
    const std::string text = At(line) + "quote not closed: a text in double quotes must end on the line it starts\n";
    yyerror(text.c_str());
}

void Parse::ExpectBareName(int line) {
    // The keyword before the '(' that the name follows.
    std::string keyword = m_Previous.text;
    for (char& c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool page = keyword == "GOTO" || keyword == "GOSUB";
    m_Expectation = At(line) + "expected " + (page ? "a page name" : "a function name") +
                    " without quotes directly after '(', as in " + (page ? "GOTO(second)" : "CALL(Remember)");
}

// A name in quotes whose closing quote is missing takes the text up to the
// next quote: the syntax error then comes where the quoting has turned
// inside out, right after that quote (a word that was meant to stand in
// quotes), or anywhere after a name in quotes that runs over a line end.  A
// quote that no other follows stands alone.
std::string Parse::QuoteMessage(const YYLTYPE& location, const std::string& found) const {
    const TokenSeen& before = m_Previous;
    const bool glued = before.quoted && m_nTokens > 1 && location.first_line == before.location.last_line &&
                       location.first_column == before.location.last_column + 1 && StartsWord(found);
    const YYLTYPE* open = nullptr;
    if (before.quoted && m_nTokens > 1 && (glued || before.location.last_line > before.location.first_line)) {
        open = &before.location;
    } else if (m_LongQuoted.last_line > m_LongQuoted.first_line) {
        open = &m_LongQuoted;
    }
    if (open != nullptr) {
        std::string text =
            At(open->first_line) + "quote not closed: the name in quotes that starts here runs on to the next quote";
        if (open->last_line > open->first_line) text += ", on line " + std::to_string(open->last_line);
        return text;
    }
    if (found == "'''" || found == "'\"'") {
        return At(location.first_line) + "quote not closed: no other quote follows this one";
    }
    return std::string();
}

void Parse::SyntaxError(const YYLTYPE& location, const std::vector<std::string>& expected, const std::string& found,
                        bool unknown) {
    SetLastError(1, location.first_line, location.first_column, location.last_line, location.last_column);
    // The quote reported before explains what follows it.
    if (m_bQuoteReported) return;
    std::string message;
    if (!m_Expectation.empty()) {
        message = m_Expectation;
    } else if (FileName() != nullptr) {
        message = QuoteMessage(location, found);
        if (message.empty()) {
            // A token out of place shows that something is missing before
            // it: the line of the last token taken is where to look.
            int line = location.first_line;
            std::string where;
            if (!unknown && m_nTokens > 1 && m_Previous.location.last_line < location.first_line) {
                line = m_Previous.location.last_line;
                where = " on line " + std::to_string(location.first_line);
            }
            const bool end = found == "end of file";
            // A word no rule takes: none of the language's keywords.
            const bool notKeyword =
                unknown && !found.empty() && std::isalpha(static_cast<unsigned char>(found[0])) != 0;
            const std::string list = ExpectedList(expected);
            message = At(line);
            if (notKeyword) {
                message += list.empty() ? found + " is not a keyword here"
                                        : "expected " + list + ", but " + found + " is not a keyword";
            } else if (list.empty()) {
                message += end ? "the file ends too early" : found + where + " does not belong here";
            } else {
                message += "expected " + list + (end ? " before the end of the file" : " before " + found + where);
            }
        }
    } else {
        message = "syntax error at expression starting on\nline " + std::to_string(location.first_line) + " col " +
                  std::to_string(location.first_column) + " ending on line " + std::to_string(location.last_line) +
                  " col " + std::to_string(location.last_column) + "\ntoken received is " + found;
        const std::string list = ExpectedList(expected);
        if (!list.empty()) message += ", expected " + list;
    }
    message += "\n";
    yyerror(message.c_str());
}

void Parse::DeferFatal(const char* text) {
    if (m_Fatal.empty()) m_Fatal = text;
}

void Parse::YY_FATAL_ERROR(const char* text) {
    // Counted as an error of the file being read (or of the file that was
    // not found).
    compiler_reports::CountError(text);
    VuzMessageBox(text, 0 /*MB_OK*/, 0);
    QVDebugMonitor(kParseChannel, "%s", text);
    AfxThrowUserException();
}

void Parse::yyerror_FileNotFound(const char* name) {
    const std::string text = std::string("File not found: ") + name + "\n";
    YY_FATAL_ERROR(text.c_str());
}
