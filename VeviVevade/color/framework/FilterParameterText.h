#pragma once
// FilterParameterText: a filter's settings as one line of key=value items
// ("Brightness=020, Contrast=000, Saturation=000").
//
// Reading one key: the first occurrence of the key text anywhere in the
// text, then exactly one further character skipped (normally '='), then a
// decimal integer read as "%d" reads it (leading blanks and a sign).  When no
// number can be read there the key counts as absent.  Item order does not
// matter; unknown keys are ignored.
//
// A number that does not fit 32 bits (or a non-finite float) is a malformed
// value: it reads as no number (the scanners leave the member as it was) and
// the filter writes a trace line; SetParameters still answers S_OK.
//
// The scanners return true when the key was found and a number read; the
// changed flag is only ever set, so one flag collects many scans.
#include <cstdint>
#include <optional>

namespace filter_text {

// What stands after a key.
enum class KeyValue {
    kAbsent,      // key not in the text, or no number after it
    kNumber,      // a number that fits 32 bits
    kOutOfRange,  // a number that does not fit 32 bits (or a non-finite float)
};

// The integer after the key, as "%d" reads it; kOutOfRange leaves *value
// alone.
KeyValue ReadIntAfterKey(const char* text, const char* key, int32_t* value);
// The floating value after the key, as "%f" reads it; kOutOfRange for an
// infinite or NaN value.
KeyValue ReadDoubleAfterKey(const char* text, const char* key, double* value);

// The trace line of a value that does not fit (filter name, key, text).
void TraceOutOfRangeValue(const char* filterName, const char* key, const char* text);

}  // namespace filter_text

// Reads an int; when it differs from the stored byte (as numbers), stores
// int != 0 and sets *changed.
bool ScanBoolParam(const char* text, const char* key, bool* value, bool* changed);
// Reads an int; when it differs, stores it and sets *changed.
bool ScanIntParam(const char* text, const char* key, int* value, bool* changed);
// Reads an int; when its low byte differs from the stored byte, stores the
// low byte (no clamping) and sets *changed.
bool ScanByteParam(const char* text, const char* key, unsigned char* value, bool* changed);
