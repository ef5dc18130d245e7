/*
 * Pulls single numbers out of a filter's parameter text. The three scanners go through
 * ReadIntAfterKey, which finds the value with ValueOf and parses the digits by hand. They touch
 * the member and the flag only on a difference, and treat a value out of range like a missing one.
 */
#include "VeviVevade/color/framework/FilterParameterText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Sources/TraceLog.h"

namespace filter_text {

namespace {

// Where the value of the key starts: after the key's first occurrence and
// one more character; null when the key is not there (or nothing follows).
const char* ValueOf(const char* text, const char* key) {
    if (text == nullptr || key == nullptr || key[0] == '\0') return nullptr;
    const char* found = std::strstr(text, key);
    if (found == nullptr) return nullptr;
    const char* after = found + std::strlen(key);
    if (*after == '\0') return nullptr;
    // For "Brightness=020" and the key "Brightness" this points at "020". The check above keeps
    // the step inside the string: in "Brightness=" it lands on the closing null, which the readers
    // take as absent.
    return after + 1;
}

}  // namespace

KeyValue ReadIntAfterKey(const char* text, const char* key, int32_t* value) {
    const char* at = ValueOf(text, key);
    if (at == nullptr) return KeyValue::kAbsent;
    while (std::isspace(static_cast<unsigned char>(*at))) ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*at))) return KeyValue::kAbsent;
    // Digits accumulate until the magnitude leaves the 32-bit range; the
    // rest of the digits only confirm that it did.
    int64_t magnitude = 0;
    bool tooLarge = false;
    for (; std::isdigit(static_cast<unsigned char>(*at)); ++at) {
        if (!tooLarge) {
            magnitude = magnitude * 10 + (*at - '0');
            // One more than the largest int32_t is let through here because -2147483648 has that
            // magnitude; the sign is applied later. Stopping at this bound also keeps the
            // multiplication by 10 far from overflowing 64 bits.
            if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) tooLarge = true;
        }
    }
    const int64_t number = negative ? -magnitude : magnitude;
    // Catches the positive 2147483648, which passed the bound in the loop but fits only with a
    // minus sign.
    if (tooLarge || number > std::numeric_limits<int32_t>::max()) return KeyValue::kOutOfRange;
    if (value != nullptr) *value = static_cast<int32_t>(number);
    return KeyValue::kNumber;
}

KeyValue ReadDoubleAfterKey(const char* text, const char* key, double* value) {
    const char* at = ValueOf(text, key);
    if (at == nullptr) return KeyValue::kAbsent;
    char* end = nullptr;
    const double number = std::strtod(at, &end);
    if (end == at) return KeyValue::kAbsent;
    // A number too large for a double, such as 1e999, comes back from strtod as infinity and ends
    // here with *value untouched.
    if (!std::isfinite(number)) return KeyValue::kOutOfRange;
    if (value != nullptr) *value = number;
    return KeyValue::kNumber;
}

void TraceOutOfRangeValue(const char* filterName, const char* key, const char* text) {
    // Tracing may throw, and a failed log line must not break off the reading of the parameters.
    try {
        TraceLog(0).Format(-1, "Filter %s: value of %s out of range, read as no number: %s",
                           filterName != nullptr ? filterName : "", key != nullptr ? key : "",
                           text != nullptr ? text : "");
    } catch (...) {
        // The text is read all the same, without its trace line.
    }
}

}  // namespace filter_text

using filter_text::KeyValue;
using filter_text::ReadIntAfterKey;

bool ScanBoolParam(const char* text, const char* key, bool* value, bool* changed) {
    int32_t number = 0;
    if (ReadIntAfterKey(text, key, &number) != KeyValue::kNumber) return false;
    if (number != static_cast<int32_t>(*value)) {
        *value = number != 0;
        *changed = true;
    }
    return true;
}

bool ScanIntParam(const char* text, const char* key, int* value, bool* changed) {
    int32_t number = 0;
    if (ReadIntAfterKey(text, key, &number) != KeyValue::kNumber) return false;
    if (number != *value) {
        *value = number;
        *changed = true;
    }
    return true;
}

bool ScanByteParam(const char* text, const char* key, unsigned char* value, bool* changed) {
    int32_t number = 0;
    if (ReadIntAfterKey(text, key, &number) != KeyValue::kNumber) return false;
    // Keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
    const auto low = static_cast<unsigned char>(static_cast<uint32_t>(number) & 0xFF);
    if (low != *value) {
        *value = low;
        *changed = true;
    }
    return true;
}
