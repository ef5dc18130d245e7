/*
 * Builds the journal's entries as byte strings, each closed by its own CR LF. Record and quoted
 * entries are put together in one call; a written-fields entry is gathered first, each Add call
 * appending to m_text, and WriteEntry then wraps that text with the table and id. Table and field
 * names go in raw, while quoted texts pass through Escaped, so a quote or line break inside a
 * value cannot end the value or the entry early.
 */
#include "Tools/Ordavest/journal/JournalText.h"

#include <cstdio>

namespace {

const char* JournalOrEmpty(const char* text) { return text != nullptr ? text : ""; }

std::string Escaped(const char* text) {
    // Indexed by byte - 7, so the order of the letters matters: byte 10 picks kControls[3], 'n'.
    static const char kControls[] = "abtnvfr";  // bytes 7 to 13
    std::string out;
    for (const char* p = JournalOrEmpty(text); *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte >= 7 && byte <= 13) {
            out += '\\';
            out += kControls[byte - 7];
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 32 || (byte >= 128 && byte <= 160)) {
            // Three digits are written even for small bytes, so a digit that follows in the text
            // cannot be taken for part of the escape. Byte 160 gives 2, 4, 0 and byte 1 gives 0,
            // 0, 1.
            const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                                  static_cast<char>('0' + (byte & 7))};
            out.append(octal, sizeof octal);
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

WyString RecordEntry(const char* kind, const char* table, int32_t id) {
    std::string entry = kind;
    entry += '(';
    entry += JournalOrEmpty(table);
    entry += ',';
    entry += std::to_string(id);
    entry += ")\r\n";
    return WyString(entry.c_str(), static_cast<int>(entry.size()));
}

WyString QuotedEntry(const char* kind, const char* text) {
    const std::string entry = std::string(kind) + "(\"" + Escaped(text) + "\")\r\n";
    return WyString(entry.c_str(), static_cast<int>(entry.size()));
}

}  // namespace

WyString JournalEscape(const char* text) {
    const std::string escaped = Escaped(text);
    return WyString(escaped.c_str(), static_cast<int>(escaped.size()));
}

WyString JournalNewEntry(const char* table, int32_t id) { return RecordEntry("New", table, id); }

WyString JournalRemoveEntry(const char* table, int32_t id) { return RecordEntry("Remove", table, id); }

WyString JournalSqlEntry(const char* sql) { return QuotedEntry("SQL", sql); }

WyString JournalErrorEntry(const char* text) { return QuotedEntry("Error", text); }

void JournalFieldList::AddLong(const char* field, int32_t value) { Add(field, std::to_string(value)); }

void JournalFieldList::AddString(const char* field, const char* value) { Add(field, '"' + Escaped(value) + '"'); }

void JournalFieldList::AddGuid(const char* field, const char* guidText) { Add(field, JournalOrEmpty(guidText)); }

void JournalFieldList::Add(const char* field, const std::string& value) {
    m_text += ',';
    // The comma is already in m_text, so it stays at the end of the old line. With 161 characters
    // since m_lineStart the line breaks, with 160 it does not. The "Write(" prefix is not in
    // m_text and so not counted.
    if (m_text.size() - m_lineStart > kLineLength) {
        m_text += "\r\n\t";
        m_lineStart = m_text.size();
    }
    m_text += JournalOrEmpty(field);
    m_text += '=';
    m_text += value;
}

WyString JournalFieldList::WriteEntry(const char* table, int32_t id) const {
    std::string entry = "Write(";
    entry += JournalOrEmpty(table);
    entry += ',';
    entry += std::to_string(id);
    entry += m_text;
    entry += ")\r\n";
    return WyString(entry.c_str(), static_cast<int>(entry.size()));
}
