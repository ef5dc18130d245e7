#include "Platform/ado/AdoNames.h"

#include "Platform/text/Cp1252.h"

namespace platform::ado {

namespace {

bool HasNameCharacters(std::string_view name, bool dashAllowed) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Controls (C0, DEL and the C1 controls of the unassigned bytes),
        // blanks (the no-break space among them) and the characters that
        // structure entries and SQL give a meaning.
        if (byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
            byte == 0x9D || byte == 0xA0)
            return false;
        switch (c) {
            case ' ': case ',': case '(': case ')': case '[': case ']': case '"': case ':':
                return false;
            case '-':
                if (!dashAllowed) return false;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

bool IsValidName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength && HasNameCharacters(name, false);
}

bool IsValidIndexName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxIndexNameLength && HasNameCharacters(name, true);
}

std::string QuoteName(std::string_view name) { return "\"" + Cp1252ToUtf8(name) + "\""; }

}  // namespace platform::ado
