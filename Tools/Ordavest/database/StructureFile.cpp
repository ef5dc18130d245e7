/*
 * Reads and writes the text description of a database's tables. The readers go through
 * ForEachEntry, which cuts the file into entries at white space and hands them to a callback. Read
 * makes two passes, first collecting the tables and then giving them their fields and indexes, so
 * such an entry may even stand before its table's own. Both writers send their text through
 * WriteText, which changes the line ends, and count closing the file as part of success.
 */
#include "Tools/Ordavest/database/StructureFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"

void TableStructure::AddField(const char* name, int32_t type, int32_t size, int32_t index) {
    FieldDefinition field;
    field.m_strName = name;
    field.m_nType = type;
    field.m_nSize = size;
    field.m_nIndex = index;
    m_fields.push_back(std::move(field));
}

void TableStructure::AddIndex(const char* column1, const char* column2, const char* column3, const char* column4) {
    IndexDefinition index;
    const char* columns[4] = {column1, column2, column3, column4};
    // A null column is stored as an empty one, which means unused.
    for (int i = 0; i < 4; ++i) index.m_astrColumns[i] = columns[i] != nullptr ? columns[i] : "";
    m_indexes.push_back(std::move(index));
}

namespace structurefile {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Calls `take` for every entry of the file; an entry longer than kMaxEntry
// is passed over.  False when the file cannot be opened or read.
bool ForEachEntry(const char* path, const std::function<bool(const std::string&)>& take) {
    platform::File file;
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::Read;
    if (file.Open(platform::NativePath(path), options) != 0) return false;
    // Kept outside the read loop, so an entry that crosses from one 64 KB piece into the next is
    // joined.
    std::string entry;
    bool tooLong = false;
    char buffer[64 * 1024];
    for (;;) {
        std::size_t done = 0;
        const int error = file.Read(buffer, sizeof buffer, done);
        for (std::size_t i = 0; i < done; ++i) {
            const char c = buffer[i];
            if (IsSpace(c)) {
                // A callback that answers false ends the reading early, which still counts as
                // success.
                if (!entry.empty() && !tooLong && !take(entry)) return true;
                entry.clear();
                tooLong = false;
            } else if (entry.size() < kMaxEntry) {
                entry += c;
            } else {
                // An entry of 1,023 bytes still fits; one more byte marks it, and the rest is
                // skipped up to the next white space.
                tooLong = true;
            }
        }
        // Checked after the loop above, so the bytes that came with a failed read have already
        // been handed on.
        if (error != 0) return false;
        // A piece that does not fill the buffer is taken as the end of the file.
        if (done < sizeof buffer) break;
    }
    // The last entry may end with the file, with no white space after it.
    if (!entry.empty() && !tooLong) take(entry);
    return true;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The positions of "a,b,c,d)": the text up to the first ')' split at commas.
bool SplitArguments(const std::string& rest, std::vector<std::string>& parts) {
    // "a,,b)" gives three parts, the middle one empty, and ")" gives one empty part. Text after
    // the first ')' is ignored.
    const std::size_t close = rest.find(')');
    if (close == std::string::npos) return false;
    parts.clear();
    std::string part;
    for (std::size_t i = 0; i < close; ++i) {
        if (rest[i] == ',') {
            parts.push_back(part);
            part.clear();
        } else {
            part += rest[i];
        }
    }
    parts.push_back(part);
    return true;
}

bool ParseInt(const std::string& text, int32_t& value) {
    // Eleven characters are enough for "-2147483648". The range test below matters where long is
    // wider than 32 bits.
    if (text.empty() || text.size() > 11) return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// "name,type,size,index)": false for anything else.
bool ParseField(const std::string& rest, TableStructure& table) {
    std::vector<std::string> parts;
    if (!SplitArguments(rest, parts) || parts.size() != 4) return false;
    if (parts[0].empty() || parts[0].size() > kMaxName) return false;
    int32_t type = 0, size = 0, index = 0;
    // All three numbers are parsed before the table is touched, so a bad entry adds nothing.
    if (!ParseInt(parts[1], type) || !ParseInt(parts[2], size) || !ParseInt(parts[3], index)) return false;
    table.AddField(parts[0].c_str(), type, size, index);
    return true;
}

// Up to four names; the names found fill the first positions.
bool ParseIndex(const std::string& rest, TableStructure& table) {
    std::vector<std::string> parts;
    if (!SplitArguments(rest, parts)) return false;
    std::vector<std::string> names;
    for (const std::string& part : parts) {
        // Gaps close up: "A,,B,)" gives A and B as the first and second columns. The limit of four
        // applies to the names left, not to the parts.
        if (part.empty()) continue;
        if (part.size() > kMaxName) return false;
        names.push_back(part);
    }
    if (names.empty() || names.size() > 4) return false;
    names.resize(4);
    table.AddIndex(names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str());
    return true;
}

// Writes the bytes with every LF as CR LF.
bool WriteText(platform::File& file, const char* text, std::size_t length) {
    std::string converted;
    converted.reserve(length + length / 16);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') converted += '\r';
        converted += text[i];
    }
    std::size_t done = 0;
    // A write that stores only some of the bytes counts as a failure.
    return file.Write(converted.data(), converted.size(), done) == 0 && done == converted.size();
}

}  // namespace

WyString PathFor(const char* databasePath) {
    WyString path;
    path.Format("%s.struct", databasePath);
    return path;
}

bool HasEntry(const char* path, const char* entry) {
    const std::string wanted(entry);
    bool found = false;
    ForEachEntry(path, [&](const std::string& each) {
        // The search stops at the first match, so a later entry cannot reset the result.
        found = each == wanted;
        return !found;
    });
    return found;
}

bool AppendEntry(const char* path, const char* entry) {
    platform::File file;
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::Write;
    options.creation = platform::FileCreation::OpenAlways;
    options.append = true;
    options.noFollow = true;
    options.mode = 0600;
    if (file.Open(platform::NativePath(path), options) != 0) return false;
    const std::string line = std::string(entry) + "\r\n";
    // Closing is part of the result, since a write error may show only then.
    return WriteText(file, line.data(), line.size()) && file.Close() == 0;
}

bool Read(const char* path, TableStructureList& list) {
    TableStructureList added;
    const bool opened = ForEachEntry(path, [&](const std::string& entry) {
        // "TABLE(A)" has 8 characters, and taking 6 off the front and 1 off the end leaves "A".
        // "TABLE()" has 7 and is passed over for its empty name.
        if (StartsWith(entry, "TABLE(") && entry.size() > 7 && entry.back() == ')')
            added.emplace_back(entry.substr(6, entry.size() - 7).c_str());
        return true;
    });
    if (!opened) return false;
    // Field and index entries of the tables read, each table's in file order.
    std::multimap<std::string, TableStructure*> byName;
    // The pointers stay valid because list elements do not move. A table entered twice has two
    // records under one name, and both receive its fields and indexes.
    for (TableStructure& table : added) byName.emplace(static_cast<const char*>(table.m_strName), &table);
    ForEachEntry(path, [&](const std::string& entry) {
        if (!StartsWith(entry, "~TABLE(")) return true;
        const std::size_t field = entry.find("):FIELD(");
        const std::size_t index = entry.find("):INDEX(");
        // npos is the largest value, so the minimum is the marker that occurs first. In
        // "~TABLE(A):FIELD(B,0,10,0)" it is 8: the name is the 1 character from 7, and the
        // arguments start at 16, as both markers are 8 long.
        const std::size_t end = std::min(field, index);
        if (end == std::string::npos) return true;
        const auto range = byName.equal_range(entry.substr(7, end - 7));
        const std::string rest = entry.substr(end + 8);
        for (auto it = range.first; it != range.second; ++it) {
            if (end == field)
                ParseField(rest, *it->second);
            else
                ParseIndex(rest, *it->second);
        }
        return true;
    });
    // The new tables join the caller's list only here, so a file that cannot be opened leaves it
    // unchanged, and tables already in it gain no entries.
    list.splice(list.end(), added);
    return true;
}

bool WriteNew(const char* path, const char* text, std::size_t length) {
    platform::File file;
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::Write;
    options.creation = platform::FileCreation::CreateNew;
    options.noFollow = true;
    options.mode = 0600;
    if (file.Open(platform::NativePath(path), options) != 0) return false;
    return WriteText(file, text, length) && file.Close() == 0;
}

}  // namespace structurefile
