#pragma once
// What the generated parsers and scanners of the script grammars share:
// message hooks, the run of one parse, the hand-over of stacked values and
// number arithmetic.
#include <cstdint>
#include <cstring>
#include <memory>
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
