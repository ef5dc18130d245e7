/*
 * Matches a whole name against a sequence of literal and wildcard parts by recursive backtracking.
 * The two appenders extend the sequence in call order, drop empty text and return the object so
 * calls can be chained. Matching starts at the first character of the first part and succeeds only
 * when mask and name end together.
 */
#include "uninstaller/NameMask.h"

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

NameMask NameMask::Wildcards(const std::string& pattern) {
    NameMask mask;
    mask.Wild(pattern);
    return mask;
}

NameMask& NameMask::Literal(const std::string& text) {
    if (!text.empty()) parts_.push_back({false, text});
    return *this;
}

NameMask& NameMask::Wild(const std::string& pattern) {
    if (!pattern.empty()) parts_.push_back({true, pattern});
    return *this;
}

bool NameMask::Matches(const std::string& name) const { return MatchFrom(0, 0, name, 0); }

// Whether the mask from character `offset` of part `part` on matches the
// name from `at` on.
bool NameMask::MatchFrom(size_t part, size_t offset, const std::string& name, size_t at) const {
    while (part < parts_.size() && offset == parts_[part].text.size()) {
        ++part;
        offset = 0;
    }
    if (part == parts_.size()) return at == name.size();
    const Part& current = parts_[part];
    const char c = current.text[offset];
    if (current.wild && c == '*') {
        // The run may be empty or reach the end of the name, and the shortest is tried first. For
        // "*.log" and "a.b.log" the runs "", "a" and "a." fail before "a.b" leaves ".log" to
        // match.
        for (size_t next = at; next <= name.size(); ++next) {
            if (MatchFrom(part, offset + 1, name, next)) return true;
        }
        return false;
    }
    if (at == name.size()) return false;
    if (current.wild && c == '?') return MatchFrom(part, offset + 1, name, at + 1);
    if (AsciiLower(c) != AsciiLower(name[at])) return false;
    return MatchFrom(part, offset + 1, name, at + 1);
}
