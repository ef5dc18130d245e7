#include "Platform/registry/Profile.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Error.h"
#include "Platform/registry/LockedFile.h"
#include "Platform/text/Cp1252.h"

namespace {

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// One line of an ini file, kept byte for byte with its own line end.
struct ProfileLine {
    std::string text;
    std::string end;  // "\r\n", "\n", or "" for a last line without one

    // "[name]": the name between the '[' and the last ']', trimmed.
    std::optional<std::string_view> SectionName() const {
        const std::string_view trimmed = Trim(text);
        if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
        const size_t close = trimmed.rfind(']');
        if (close == 0 || close == std::string_view::npos) return std::nullopt;
        return Trim(trimmed.substr(1, close - 1));
    }

    // An entry's key: the trimmed text before '=', or the whole trimmed line
    // when it has no '='.  Blank lines and comments have none.
    std::optional<std::string_view> Key() const {
        const std::string_view trimmed = Trim(text);
        if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
        return Trim(trimmed.substr(0, trimmed.find('=')));
    }

    // The value of "key=value" without surrounding blanks and one pair of
    // matching quotes; none for a line without '='.
    std::optional<std::string_view> Value() const {
        const size_t equals = text.find('=');
        if (equals == std::string::npos) return std::nullopt;
        std::string_view value = Trim(std::string_view(text).substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
};

std::vector<ProfileLine> SplitLines(std::string_view contents) {
    std::vector<ProfileLine> lines;
    while (!contents.empty()) {
        const size_t newline = contents.find('\n');
        ProfileLine line;
        if (newline == std::string_view::npos) {
            line.text = std::string(contents);
            contents = {};
        } else {
            const bool crlf = newline > 0 && contents[newline - 1] == '\r';
            line.text = std::string(contents.substr(0, crlf ? newline - 1 : newline));
            line.end = crlf ? "\r\n" : "\n";
            contents.remove_prefix(newline + 1);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string JoinLines(const std::vector<ProfileLine>& lines) {
    std::string contents;
    for (const ProfileLine& line : lines) contents += line.text + line.end;
    return contents;
}

// The lines [first, end) of the first section of that name, first being
// the header; none when there is no such section.
struct Section {
    size_t header;
    size_t end;
};

std::optional<Section> FindSection(const std::vector<ProfileLine>& lines, std::string_view name) {
    const std::string_view wanted = Trim(name);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto sectionName = lines[i].SectionName();
        if (!sectionName || !platform::Cp1252EqualNoCase(*sectionName, wanted)) continue;
        size_t end = i + 1;
        while (end < lines.size() && !lines[end].SectionName()) ++end;
        return Section{i, end};
    }
    return std::nullopt;
}

// The first line of the section with that key.
std::optional<size_t> FindKey(const std::vector<ProfileLine>& lines, const Section& section, std::string_view key) {
    const std::string_view wanted = Trim(key);
    for (size_t i = section.header + 1; i < section.end; ++i) {
        const auto lineKey = lines[i].Key();
        if (lineKey && platform::Cp1252EqualNoCase(*lineKey, wanted)) return i;
    }
    return std::nullopt;
}

// The file's lines; none when it cannot be read.  A file that exists but
// fails to read sets the last error, so the default answer can be told from
// a missing value.
std::vector<ProfileLine> ReadLines(const char* fileName) {
    std::string contents;
    if (const int err = platform::ReadWholeFile(platform::NativePath(fileName), contents)) {
        if (err != ENOENT && err != ENOTDIR) platform::SetLastErrorFromErrno(err);
        return {};
    }
    return SplitLines(contents);
}

// The value of a key, none when the file, section, key or '=' is missing.
std::optional<std::string> ReadValue(const char* section, const char* key, const char* fileName) {
    const std::vector<ProfileLine> lines = ReadLines(fileName);
    const auto found = FindSection(lines, section);
    if (!found) return std::nullopt;
    const auto line = FindKey(lines, *found, key);
    if (!line) return std::nullopt;
    const auto value = lines[*line].Value();
    if (!value) return std::nullopt;
    return std::string(*value);
}

DWORD CopyText(std::string_view text, char* buffer, DWORD size) {
    const size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

// Names each followed by a zero, and one more zero; a list that does not fit
// is cut and still ends in two zeros.
DWORD CopyList(const std::vector<std::string_view>& names, char* buffer, DWORD size) {
    std::string list;
    for (std::string_view name : names) {
        list += name;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

bool HasLineBreak(const char* text) { return text != nullptr && std::strpbrk(text, "\r\n") != nullptr; }

// Whether a key would read back as the same key.
bool IsWritableKey(std::string_view key) {
    key = Trim(key);
    return key.find('=') == std::string_view::npos && (key.empty() || (key.front() != '[' && key.front() != ';'));
}

// Applies a write to the lines; false when nothing changes.
bool Apply(std::vector<ProfileLine>& lines, const char* section, const char* key, const char* value) {
    const auto found = FindSection(lines, section);
    if (key == nullptr) {
        if (!found) return false;
        lines.erase(lines.begin() + static_cast<ptrdiff_t>(found->header),
                    lines.begin() + static_cast<ptrdiff_t>(found->end));
        return true;
    }
    const auto at = found ? FindKey(lines, *found, key) : std::nullopt;
    if (value == nullptr) {
        if (!at) return false;
        lines.erase(lines.begin() + static_cast<ptrdiff_t>(*at));
        return true;
    }
    if (at) {
        ProfileLine& line = lines[*at];
        const std::string text = std::string(*line.Key()) + "=" + value;
        if (text == line.text) return false;
        line.text = text;
        return true;
    }
    const ProfileLine entry{std::string(Trim(key)) + "=" + value, "\r\n"};
    if (found) {
        // After the section's last line that is not blank.
        size_t insertAt = found->end;
        while (insertAt > found->header + 1 && Trim(lines[insertAt - 1].text).empty()) --insertAt;
        if (lines[insertAt - 1].end.empty()) lines[insertAt - 1].end = "\r\n";
        lines.insert(lines.begin() + static_cast<ptrdiff_t>(insertAt), entry);
        return true;
    }
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = "\r\n";
    lines.push_back(ProfileLine{"[" + std::string(Trim(section)) + "]", "\r\n"});
    lines.push_back(entry);
    return true;
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size,
                               const char* fileName) {
    if (buffer == nullptr || size == 0 || fileName == nullptr) return 0;
    if (section == nullptr || key == nullptr) {
        const std::vector<ProfileLine> lines = ReadLines(fileName);
        std::vector<std::string_view> names;
        if (section == nullptr) {
            for (const ProfileLine& line : lines) {
                if (const auto name = line.SectionName()) names.push_back(*name);
            }
        } else if (const auto found = FindSection(lines, section)) {
            for (size_t i = found->header + 1; i < found->end; ++i) {
                if (const auto lineKey = lines[i].Key()) names.push_back(*lineKey);
            }
        }
        return CopyList(names, buffer, size);
    }
    if (const auto value = ReadValue(section, key, fileName)) return CopyText(*value, buffer, size);
    std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
    const size_t last = fallback.find_last_not_of(' ');
    fallback = fallback.substr(0, last == std::string_view::npos ? 0 : last + 1);
    return CopyText(fallback, buffer, size);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* fileName) {
    if (section == nullptr || key == nullptr || fileName == nullptr) {
        return static_cast<UINT>(defaultValue);
    }
    const auto value = ReadValue(section, key, fileName);
    if (!value || value->empty()) return static_cast<UINT>(defaultValue);
    std::string_view text = *value;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    UINT number = 0;  // wraps on overflow, as the Windows conversion does
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        number = number * base + digit;
    }
    return negative ? 0u - number : number;
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName) {
    if (section == nullptr && key == nullptr && value == nullptr) return TRUE;  // nothing cached
    if (section == nullptr || fileName == nullptr || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || (key != nullptr && !IsWritableKey(key))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool adds = key != nullptr && value != nullptr;
    platform::LockedFile file;
    if (const int err = file.Open(platform::NativePath(fileName), 0644, adds)) {
        if (err == ENOENT && !adds) return TRUE;  // nothing to delete
        if (err == ENOENT) {
            SetLastError(ERROR_PATH_NOT_FOUND);  // the folder is missing
        } else {
            platform::SetLastErrorFromErrno(err);
        }
        return FALSE;
    }
    std::string contents;
    if (const int err = file.Read(contents)) {
        platform::SetLastErrorFromErrno(err);
        return FALSE;
    }
    std::vector<ProfileLine> lines = SplitLines(contents);
    if (!Apply(lines, section, key, value)) return TRUE;
    if (const int err = file.Replace(JoinLines(lines))) {
        platform::SetLastErrorFromErrno(err);
        return FALSE;
    }
    return TRUE;
}
