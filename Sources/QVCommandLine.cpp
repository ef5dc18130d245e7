#include "Sources/QVCommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "Platform/text/Cp1252.h"
#include "Sources/StringFunctions.h"

std::unique_ptr<char[]> QVCommandLine::sm_pStaticCommandLine;
std::mutex QVCommandLine::sm_csStaticCommandLine;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The process arguments joined into one command line as Windows would hand it
// over.  The shell has already removed the quoting, so an argument holding a
// blank gets it back: "name=value" as name="value", any other as a whole.
std::string BuildProcessCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string line;
    for (size_t start = 0; start < raw.size();) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        const std::string arg = platform::Utf8ToCp1252(std::string_view(raw).substr(start, end - start));
        start = end + 1;
        if (!line.empty()) line += ' ';
        if (std::none_of(arg.begin(), arg.end(), IsBlank)) {
            line += arg;
            continue;
        }
        const size_t eq = arg.find('=');
        if (eq != std::string::npos && std::none_of(arg.begin(), arg.begin() + eq, IsBlank))
            line += arg.substr(0, eq + 1) + '"' + arg.substr(eq + 1) + '"';
        else
            line += '"' + arg + '"';
    }
    return line;
}

const std::string& ProcessCommandLine() {
    static const std::string line = BuildProcessCommandLine();
    return line;
}

std::unique_ptr<char[]> CopyText(std::string_view text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

bool EqualNoCase(const char* a, const char* b, int length) {
    for (int i = 0; i < length; ++i)
        if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
    return true;
}

}  // namespace

void QVCommandLine::SkipBlanks() {
    while (m_pCursor && IsBlank(*m_pCursor)) ++m_pCursor;
}

// Reads one word at the cursor and moves behind it.  A quoted word without a
// closing quote ends the scan (cursor null, no word).
bool QVCommandLine::ReadWord(const char*& word, int& length) {
    if (!m_pCursor || !*m_pCursor) {
        m_pCursor = nullptr;
        return false;
    }
    if (*m_pCursor == '"') {
        const char* close = std::strchr(m_pCursor + 1, '"');
        if (!close) {
            m_pCursor = nullptr;
            return false;
        }
        word = m_pCursor + 1;
        length = static_cast<int>(close - word);
        m_pCursor = close + 1;
        return true;
    }
    word = m_pCursor;
    while (*m_pCursor && !IsBlank(*m_pCursor) && *m_pCursor != '=') ++m_pCursor;
    length = static_cast<int>(m_pCursor - word);
    return true;
}

int QVCommandLine::GetStringParameter(char* buffer, int bufferSize, const char* name) {
    if (buffer && bufferSize > 0) buffer[0] = '\0';
    if (!name) return 0;
    const int nameLength = static_cast<int>(std::strlen(name));
    const bool sizing = !buffer || bufferSize <= 0;

    std::lock_guard lock(sm_csStaticCommandLine);
    m_pCursor = sm_pStaticCommandLine ? sm_pStaticCommandLine.get() : ProcessCommandLine().c_str();
    SkipBlanks();
    const char* word = nullptr;
    int wordLength = 0;
    while (ReadWord(word, wordLength)) {
        SkipBlanks();
        if (*m_pCursor != '=') continue;  // not a parameter: the next word
        while (*m_pCursor == '=') ++m_pCursor;
        SkipBlanks();
        // A value word that the end of the text cuts off is empty, as it is
        // when a blank or '=' ends it at once.
        const char* value = m_pCursor;
        int valueLength = 0;
        if (*m_pCursor && !ReadWord(value, valueLength)) break;
        SkipBlanks();
        if (wordLength != nameLength || !EqualNoCase(word, name, nameLength)) continue;
        if (sizing) return valueLength + 1;
        if (valueLength >= bufferSize) continue;  // does not fit: a later one may
        std::memcpy(buffer, value, static_cast<size_t>(valueLength));
        buffer[valueLength] = '\0';
        m_pCursor = nullptr;
        return valueLength + 1;
    }
    m_pCursor = nullptr;
    return 0;
}

LONG QVCommandLine::GetLongParameter(const char* name, LONG defaultValue) {
    const int size = GetStringParameter(nullptr, 0, name);
    if (size == 0) return defaultValue;
    std::string value(static_cast<size_t>(size), '\0');
    if (GetStringParameter(value.data(), size, name) == 0) return defaultValue;
    // atol of the Windows runtime: a value out of range saturates.
    return static_cast<LONG>(
        std::clamp<long>(std::atol(value.c_str()), std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

void QVCommandLine::AddParameter(const char* name, const char* value) {
    std::string added = name ? name : "";
    added += "=\"";
    added += value ? value : "";
    added += '"';
    std::lock_guard lock(sm_csStaticCommandLine);
    const std::string_view previous =
        sm_pStaticCommandLine ? std::string_view(sm_pStaticCommandLine.get()) : ProcessCommandLine();
    sm_pStaticCommandLine = CopyText(added + ' ' + std::string(previous));
}

void QVCommandLine::AddParameter(const char* name, LONG value) { AddParameter(name, std::to_string(value).c_str()); }

void QVCommandLine::UseStaticCommandLine(const char* text) {
    std::string line = text ? text : "";
    std::lock_guard lock(sm_csStaticCommandLine);
    if (sm_pStaticCommandLine) line += ' ' + std::string(sm_pStaticCommandLine.get());
    sm_pStaticCommandLine = CopyText(line);
}

std::string QVCommandLine::ProcessCommandLineText() { return ProcessCommandLine(); }

void QVCommandLine::ClearStaticCommandLine() {
    std::lock_guard lock(sm_csStaticCommandLine);
    sm_pStaticCommandLine.reset();
}
