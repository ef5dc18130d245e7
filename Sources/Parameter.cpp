#include "Sources/Parameter.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "Platform/mfc/String.h"
#include "Sources/StringFunctions.h"

namespace {

// Pointer values that this process has written into parameter texts.  A
// number read from a text becomes a pointer only when it is one of these, so
// a text from a file or another process cannot forge one.  Entries stay for
// the life of the process: the table only vouches for where a text came from.
class WrittenPointers {
public:
    void Add(intptr_t value) {
        std::lock_guard lock(mutex_);
        values_.insert(value);
    }
    bool Contains(intptr_t value) const {
        std::lock_guard lock(mutex_);
        return values_.count(value) != 0;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_set<intptr_t> values_;
};

WrittenPointers& WrittenPointerTable() {
    static WrittenPointers table;
    return table;
}

constexpr size_t npos = std::string_view::npos;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// A text value as it is written: quoted, with C-style escapes (CEscaped).
std::string Escape(std::string_view text) { return "\"" + CEscaped(text) + "\""; }

// Reads a quoted value whose opening quote stands at `pos`.  Returns the
// position behind the closing quote (the end of the text when it has none);
// the unescaped text goes to `out` when one is given.  An escape cut off by
// the end of the text gives nothing for the missing characters.
size_t Unescape(std::string_view text, size_t pos, std::string* out) {
    auto put = [out](char c) {
        if (out) *out += c;
    };
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
        const char c = text[pos++];
        if (c != '\\') {
            put(c);
            continue;
        }
        if (pos >= text.size()) break;
        const char e = text[pos++];
        switch (e) {
            case 'a': put('\a'); break;
            case 'b': put('\b'); break;
            case 'f': put('\f'); break;
            case 'n': put('\n'); break;
            case 'r': put('\r'); break;
            case 't': put('\t'); break;
            case 'v': put('\v'); break;
            case '\r':
            case '\n': break;
            case 'x': {
                int value = 0;
                for (int i = 0; i < 2 && pos < text.size(); ++i) value = value * 16 + HexDigit(text[pos++]);
                put(static_cast<char>(value));
                break;
            }
            default:
                if (IsOctalDigit(e)) {
                    int value = e - '0';
                    for (int i = 1; i < 3 && pos < text.size() && IsOctalDigit(text[pos]); ++i)
                        value = value * 8 + (text[pos++] - '0');
                    put(static_cast<char>(value));
                } else {
                    put(e);  // the backslash, the quote and any other character
                }
        }
    }
    return pos < text.size() ? pos + 1 : pos;
}

// The text of an unquoted value: up to the next ';' or the end.
std::string_view RawValue(std::string_view text, size_t pos) {
    const size_t semi = text.find(';', pos);
    return text.substr(pos, semi == npos ? npos : semi - pos);
}

}  // namespace

// One entry of the text: the tag runs from tagStart to the '=' before
// valueStart; the value ends at valueEnd (its ';' or the end of the text);
// the next entry starts at next, or there is none (-1).
struct Parameter::Entry {
    int tagStart = 0;
    int valueStart = 0;
    int valueEnd = 0;
    int next = -1;
};

Parameter::Parameter(const CString& text) : m_strText(text) {}

std::string_view Parameter::Text() const noexcept { return {m_strText, static_cast<size_t>(m_strText.GetLength())}; }

std::string_view Parameter::TagOf(const Entry& entry) const noexcept {
    return Text().substr(static_cast<size_t>(entry.tagStart),
                         static_cast<size_t>(entry.valueStart - 1 - entry.tagStart));
}

bool Parameter::IsQuoted(int pos) const noexcept { return pos >= 0 && m_strText[pos] == '"'; }

// The unescaped text of the quoted value at pos; empty for an unquoted one.
std::string Parameter::Unquoted(int pos) const {
    std::string text;
    if (IsQuoted(pos)) Unescape(Text(), static_cast<size_t>(pos), &text);
    return text;
}

bool Parameter::NextEntry(int& pos, Entry& entry) const {
    const std::string_view text = Text();
    auto at = static_cast<size_t>(pos);
    while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
    const size_t eq = text.find('=', at);
    if (at >= text.size() || eq == npos) return false;
    size_t valueEnd = eq + 1;
    if (valueEnd < text.size() && text[valueEnd] == '"') valueEnd = Unescape(text, valueEnd, nullptr);
    valueEnd = text.find(';', valueEnd);
    entry.tagStart = static_cast<int>(at);
    entry.valueStart = static_cast<int>(eq + 1);
    entry.valueEnd = static_cast<int>(valueEnd == npos ? text.size() : valueEnd);
    entry.next = valueEnd == npos ? -1 : static_cast<int>(valueEnd + 1);
    pos = entry.next;
    return true;
}

int Parameter::FindEntry(const char* tag, Entry& entry) const {
    if (!tag) return -1;
    for (int pos = 0; pos >= 0 && NextEntry(pos, entry);)
        if (TagOf(entry) == tag) return entry.valueStart;
    return -1;
}

int Parameter::FindTag(const char* tag) const {
    Entry entry;
    return FindEntry(tag, entry);
}

bool Parameter::Get(const char* tag, int& value) const {
    const int pos = FindTag(tag);
    if (pos < 0) return false;
    value = std::atoi(static_cast<const char*>(m_strText) + pos);
    return true;
}

bool Parameter::Get(const char* tag, bool& value) const {
    const int pos = FindTag(tag);
    if (pos < 0) return false;
    value = m_strText[pos] == 't';
    return true;
}

bool Parameter::Get(const char* tag, double& value) const {
    const int pos = FindTag(tag);
    if (pos < 0) return false;
    value = std::atof(static_cast<const char*>(m_strText) + pos);
    return true;
}

bool Parameter::Get(const char* tag, void*& value) const {
    const int pos = FindTag(tag);
    if (pos < 0) return false;
    const auto number = static_cast<intptr_t>(std::strtoll(static_cast<const char*>(m_strText) + pos, nullptr, 10));
    if (number != 0 && !WrittenPointerTable().Contains(number)) return false;
    value = reinterpret_cast<void*>(number);
    return true;
}

bool Parameter::Get(const char* tag, WyString& value) const {
    const int pos = FindTag(tag);
    if (!IsQuoted(pos)) return false;
    const std::string text = Unquoted(pos);
    value = WyString(text.data(), static_cast<int>(text.size()));
    return true;
}

int Parameter::GetInt(const char* tag) const {
    int value = 0;
    Get(tag, value);
    return value;
}

bool Parameter::GetBool(const char* tag) const {
    bool value = false;
    Get(tag, value);
    return value;
}

WyString Parameter::GetString(const char* tag) const {
    WyString value;
    Get(tag, value);
    return value;
}

double Parameter::GetDouble(const char* tag) const {
    double value = 0.0;
    Get(tag, value);
    return value;
}

void* Parameter::GetPtr(const char* tag) const {
    void* value = nullptr;
    Get(tag, value);
    return value;
}

void Parameter::Set(const char* tag, int value) { SetTag(tag, std::to_string(value).c_str()); }

void Parameter::Set(const char* tag, bool value) { SetTag(tag, value ? "true" : "false"); }

void Parameter::Set(const char* tag, const char* value) { SetTag(tag, Escape(value ? value : "").c_str()); }

void Parameter::Set(const char* tag, double value) {
    WyString text;
    text.Format("%lf", value);
    SetTag(tag, text);
}

void Parameter::Set(const char* tag, void* value) {
    const auto number = reinterpret_cast<intptr_t>(value);
    WrittenPointerTable().Add(number);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIdPTR, number);
    SetTag(tag, text);
}

void Parameter::SetTag(const char* tag, const char* value) {
    if (!tag) return;
    Entry entry;
    if (FindEntry(tag, entry) < 0) {
        m_strText += tag;
        m_strText += '=';
        m_strText += value;
        m_strText += ";\r\n";
        return;
    }
    const char* text = m_strText;
    WyString updated(text, entry.valueStart);
    updated += value;
    updated += text + entry.valueEnd;
    m_strText = std::move(updated);
}

// The entry runs from its tag to the start of the next entry (behind its ';'
// and the CR LF that follow), or to the end of the text when it is the last.
bool Parameter::RemoveTag(const char* tag) {
    Entry entry;
    if (FindEntry(tag, entry) < 0) return false;
    const int length = m_strText.GetLength();
    int end = entry.next < 0 ? length : entry.next;
    while (end < length && (m_strText[end] == '\r' || m_strText[end] == '\n')) ++end;
    m_strText.Delete(entry.tagStart, end - entry.tagStart);
    return true;
}

bool Parameter::operator==(const Parameter& other) const {
    Entry entry;
    Entry match;
    for (int pos = 0; pos >= 0 && NextEntry(pos, entry);) {
        const int found = other.FindEntry(std::string(TagOf(entry)).c_str(), match);
        if (found < 0) return false;
        const bool equal = IsQuoted(entry.valueStart) ? Unquoted(entry.valueStart) == other.Unquoted(found)
                                                      : RawValue(Text(), static_cast<size_t>(entry.valueStart)) ==
                                                            RawValue(other.Text(), static_cast<size_t>(found));
        if (!equal) return false;
    }
    for (int pos = 0; pos >= 0 && other.NextEntry(pos, match);)
        if (FindEntry(std::string(other.TagOf(match)).c_str(), entry) < 0) return false;
    return true;
}
