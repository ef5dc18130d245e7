#pragma once
// What the generated parsers and scanners of the script grammars share:
// message hooks, the run of one parse, the hand-over of stacked values and
// number arithmetic.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Sources/CObString.h"
#include "VodororDLL/compiler/Parse.h"

namespace grammar {

// A message of the generated parser; its stack limit is reported as the
// parser stack overflow.
inline void Report(Parse* self, const char* text) {
    self->yyerror(std::strcmp(text, "memory exhausted") == 0 ? "parser stack overflow" : text);
}

inline void AppendChar(CObString& text, char c) { text += c; }

// A value on the parser's stack belongs to its slot.  When a syntax error
// or an action ends the parse, the parser frees what the slots still hold
// through the %destructor of the value's type, the slots of the symbols
// before a mid-rule action included.  So every action that keeps a stacked
// value, passes it on or frees it takes it out of its slot here: the slot
// is left empty and nothing is freed twice.  (The parser frees no symbol of
// a rule whose final action has run or ends the parse: such an action takes
// every value of its rule, or they are lost.)
template <typename T>
[[nodiscard]] T* HandOver(T*& slot) {
    return std::exchange(slot, nullptr);
}

// Takes a value out of its slot for the action's own use; it is deleted
// with the holder (a temporary: at the end of the full expression).  Only
// for values whose %destructor is a plain delete.
template <typename T>
[[nodiscard]] std::unique_ptr<T> Take(T*& slot) {
    return std::unique_ptr<T>(HandOver(slot));
}

// A token of the grammar as a person writes it, for the list of expected
// tokens: keywords without the suffix that keeps their token names apart,
// characters in apostrophes, the value tokens by what they stand for.  An
// empty text for the tokens no message names.
inline std::string TokenText(const char* name) {
    const std::string token = name != nullptr ? name : "";
    if (token.empty() || token == "FATAL_TOKEN" || token == "STRINGRUN" || token == "error" ||
        token == "\"invalid token\"") {
        return std::string();
    }
    if (token == "\"end of file\"" || token == "$end") return "end of file";
    if (token[0] == '\'') return token;
    static const std::pair<const char*, const char*> kNames[] = {
        {"NAME", "a quoted name"}, {"ZAHL", "a number"},          {"FZAHL", "a decimal number"},
        {"LABEL", "a name without quotes"},       {"STRINGCHAR", "a character"}, {"TYPUS", "TYPE"},
        {"INTOKEN", "IN"},         {"OUTTOKEN", "OUT"},           {"RECTTOKEN", "RECT"},
        {"ACCELLERATE", "ACCEL"}};
    for (const auto& [from, to] : kNames) {
        if (token == from) return to;
    }
    constexpr std::string_view kSuffix = "_TOKEN";
    if (token.size() > kSuffix.size() && token.compare(token.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
        return token.substr(0, token.size() - kSuffix.size());
    }
    return token;
}

// The token the parser could not take, as the person wrote it.  `text` is
// the scanner's match (length `length`).  A letter that no rule takes
// (`unknown`) is shown with the whole word it stands in (PAGES, where PAGE
// was read as a keyword): `begin` is the start of the scanner's buffer,
// `held` the character after the match (kept aside while the match is
// terminated) and `after` the ones after that, up to the buffer's end mark.
inline std::string FoundText(const char* text, int length, bool endOfInput, bool unknown, const char* begin, char held,
                             const char* after) {
    if (endOfInput || text == nullptr || length <= 0) return "end of file";
    std::string found(text, static_cast<size_t>(length));
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    if (unknown && length == 1 && after != nullptr && std::isalpha(static_cast<unsigned char>(found[0])) != 0) {
        for (const char* c = text - 1; begin != nullptr && c >= begin && word(*c) && found.size() < 32; --c) {
            found.insert(found.begin(), *c);
        }
        for (char c = held; c != '\0' && word(c) && found.size() < 64; c = *after++) found += c;
    }
    const size_t lineEnd = found.find_first_of("\r\n");
    if (lineEnd != std::string::npos) found = found.substr(0, lineEnd) + "...";
    if (found.size() > 64) found = found.substr(0, 61) + "...";
    if (found.size() == 1 && std::isalnum(static_cast<unsigned char>(found[0])) == 0) {
        const unsigned char c = static_cast<unsigned char>(found[0]);
        if (c < 0x20 || c == 0x7F) {
            char code[16];
            std::snprintf(code, sizeof code, "character %u", static_cast<unsigned>(c));
            return code;
        }
        return "'" + found + "'";
    }
    return found;
}

// Runs the generated parser with a scanner made for this parse.
template <class Self, class ParseFn, class InitFn, class DestroyFn>
int Run(Self* self, ParseFn parse, InitFn init, DestroyFn destroy) {
    void* scanner = nullptr;
    if (init(self, &scanner) != 0) {
        self->yyerror("out of memory");
        return 1;
    }
    struct Guard {
        void* scanner;
        DestroyFn destroy;
        ~Guard() { destroy(scanner); }
    } guard{scanner, destroy};
    return parse(self, scanner);
}

// Script numbers: computed in 64 bits, wrapped to 32 bits after each step.
inline int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

inline int32_t Number(const char* digits, int length) {
    int32_t value = 0;
    for (int i = 0; i < length; ++i) value = Wrap(static_cast<int64_t>(value) * 10 + (digits[i] - '0'));
    return value;
}

}  // namespace grammar
