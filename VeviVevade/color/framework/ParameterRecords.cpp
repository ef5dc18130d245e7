/*
 * Turns filter settings between typed records and flat "Key=value" text. A Parse function first
 * scans its key table for numbers too large to hold, then fills the record through the key
 * readers, which put a default in place of a missing, unreadable or oversized number; its result
 * reports the scan, so the record is filled even when it returns false. A Format function builds
 * the text in a string and copies it out when it fits the caller's buffer. Keys are found by
 * searching the text, so their order matters just where one key is the tail of another. The last
 * function adjusts crop margins to a wanted aspect ratio.
 */
#include "VeviVevade/color/framework/ParameterRecords.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>


namespace {

// ---- Numbers after a key ----

enum class Number { kAbsent, kValue, kOutOfRange };
// Selects the reader in IsRefused. The kind in a key table must agree with the reader its Parse
// function uses for that key, or the scan would judge a different number from the one stored.
enum class Kind { kDecimal, kHex, kReal };

// Where the number of the key starts: right after the key's first
// occurrence; null when the text or key is null or the key is absent.
const char* AfterKey(const char* text, const char* key) {
    // The search asks for no word boundary before the key, so a key is also found at the end of a
    // longer one, as "PPI=" in "FixedPPI=". The closing "=" keeps "X1=" from matching "X11=".
    if (text == nullptr || key == nullptr || key[0] == '\0') return nullptr;
    const char* found = std::strstr(text, key);
    return found == nullptr ? nullptr : found + std::strlen(key);
}

// The -1 for other characters includes the terminating zero, which is what ends the digit loop in
// ReadInteger at the end of the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%ld" (decimal) or "%lx" (hexadecimal) of a 32-bit long.  Decimal numbers
// must fit int32; hexadecimal ones fit 32 bits and are taken as the bit
// pattern, as the 32-bit conversion does.
Number ReadInteger(const char* at, bool hex, int32_t* out) {
    if (at == nullptr) return Number::kAbsent;
    while (std::isspace(static_cast<unsigned char>(*at))) ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    const int base = hex ? 16 : 10;
    // The prefix is skipped only when a hex digit follows it. In "0xg" the 0 is read as the number
    // and the x ends it.
    if (hex && at[0] == '0' && (at[1] == 'x' || at[1] == 'X') && HexDigit(at[2]) >= 0) at += 2;
    auto digit = [&](char c) { return hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1); };
    if (digit(*at) < 0) return Number::kAbsent;
    // The decimal limit is 2147483648, one above the largest int32, so that -2147483648 gets
    // through; the same magnitude without a minus sign is turned away after the loop.
    const uint64_t limit = hex ? uint64_t{0xFFFFFFFFu} : uint64_t{0x80000000u};
    uint64_t magnitude = 0;
    bool tooLarge = false;
    for (; digit(*at) >= 0; ++at) {
        // Once past the limit the remaining digits are skipped without arithmetic, so a very long
        // number cannot wrap the 64-bit magnitude back into range.
        if (tooLarge) continue;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit(*at));
        if (magnitude > limit) tooLarge = true;
    }
    if (tooLarge) return Number::kOutOfRange;
    if (hex) {
        // The negation is done on unsigned values, where it wraps: "-1" and "FFFFFFFF" both give
        // the bits FFFFFFFF, stored as -1.
        const uint32_t bits = negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
        if (out != nullptr) *out = static_cast<int32_t>(bits);
        return Number::kValue;
    }
    const int64_t number = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (number > std::numeric_limits<int32_t>::max()) return Number::kOutOfRange;
    // The output is written just when a value is returned, and may be null for callers such as
    // IsRefused that want the verdict alone.
    if (out != nullptr) *out = static_cast<int32_t>(number);
    return Number::kValue;
}

// "%lf": a finite double.
Number ReadReal(const char* at, double* out) {
    if (at == nullptr) return Number::kAbsent;
    char* end = nullptr;
    const double number = std::strtod(at, &end);
    if (end == at) return Number::kAbsent;
    // strtod turns "1e999" into infinity and also accepts "inf" and "nan" as words; these count as
    // out of range, so no such value reaches a record.
    if (!std::isfinite(number)) return Number::kOutOfRange;
    if (out != nullptr) *out = number;
    return Number::kValue;
}

// One row of a key table: the text to search for, with its "=", and how its number is read.
struct KeyOf {
    const char* key;
    Kind kind;
};

// A missing key, a key without a readable number and a null text are not refusals; the readers
// answer those with the default.
bool IsRefused(const char* text, const char* key, Kind kind) {
    const char* at = AfterKey(text, key);
    switch (kind) {
        case Kind::kDecimal:
            return ReadInteger(at, false, nullptr) == Number::kOutOfRange;
        case Kind::kHex:
            return ReadInteger(at, true, nullptr) == Number::kOutOfRange;
        case Kind::kReal:
            return ReadReal(at, nullptr) == Number::kOutOfRange;
    }
    return false;
}

// The first of the keys whose number the text refuses, or null.
template <std::size_t N>
const char* FirstRefused(const char* text, const KeyOf (&keys)[N]) {
    // Table order decides which key is reported when several are out of range.
    for (const KeyOf& k : keys)
        if (IsRefused(text, k.key, k.kind)) return k.key;
    return nullptr;
}

// Names the first out-of-range key for the caller's trace line; true when
// there is none.
bool AllInRange(const char* key, const char** refusedKey) {
    // The caller's pointer is left as it was when nothing is refused, so it should be set
    // beforehand. The keys passed in are string literals, so the reported pointer stays valid
    // after the call.
    if (key == nullptr) return true;
    if (refusedKey != nullptr) *refusedKey = key;
    return false;
}

// ---- Writing ----

void AppendF(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first pass just measures. It uses up its argument list, which is why the second pass
    // needs the copy made before it.
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (needed > 0) {
        const std::size_t at = out.size();
        // vsnprintf also writes a terminator, so one extra character is reserved and then cut off
        // again. When measuring gives 0 or an error, the string stays unchanged.
        out.resize(at + static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(needed) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(needed));
    }
    va_end(again);
}

// The text into the buffer when it fits with its terminator.
bool CopyRecordText(char* buffer, int length, const std::string& text) {
    // A buffer of 10 takes at most 9 characters. Text is never cut short: when it does not fit,
    // the buffer keeps its old contents and the Format function returns false.
    if (buffer == nullptr || length <= 0 || text.size() >= static_cast<std::size_t>(length)) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

int Bit(bool value) { return value ? 1 : 0; }

// ---- Keys ----

constexpr KeyOf kRotateKeys[] = {{"MirrorOn=", Kind::kDecimal},
                                 {"Angle=", Kind::kReal},
                                 {"CenterX=", Kind::kDecimal},
                                 {"CenterY=", Kind::kDecimal},
                                 {"AlignLeftBottom=", Kind::kDecimal}};
constexpr KeyOf kScaleKeys[] = {{"KeepProportions=", Kind::kDecimal},
                                {"AllowEnlarge=", Kind::kDecimal},
                                {"MaximumHorizontalSize=", Kind::kDecimal},
                                {"MaximumVerticalSize=", Kind::kDecimal}};
constexpr KeyOf kScale100Keys[] = {{"HorizontalProz=", Kind::kDecimal},
                                   {"VerticalProz=", Kind::kDecimal},
                                   {"KeepProportions=", Kind::kDecimal},
                                   {"AllowEnlarge=", Kind::kDecimal}};
// Also scanned by ParseRotCropParams, whose record contains a set of crop margins.
constexpr KeyOf kCropKeys[] = {{"LeftMargin=", Kind::kReal},     {"RightMargin=", Kind::kReal},
                               {"BottomMargin=", Kind::kReal},   {"TopMargin=", Kind::kReal},
                               {"ShrinkAlpha=", Kind::kDecimal}, {"FixRatioOn=", Kind::kDecimal},
                               {"FixRatio=", Kind::kReal},       {"AdjustOri=", Kind::kDecimal},
                               {"Landscape=", Kind::kDecimal},   {"DlgSizeX=", Kind::kDecimal},
                               {"DlgSizeY=", Kind::kDecimal}};
constexpr KeyOf kRotCropKeys[] = {{"Mirrored=", Kind::kDecimal}, {"Angle=", Kind::kReal},
                                  {"Rot1X=", Kind::kReal},       {"Rot1Y=", Kind::kReal},
                                  {"Rot2X=", Kind::kReal},       {"Rot2Y=", Kind::kReal}};
// PadColor is the one hexadecimal key in these tables; as a decimal key, "FFFFFF" would count as
// no number at all.
constexpr KeyOf kAspectKeys[] = {{"AspectRatioX=", Kind::kDecimal}, {"AspectRatioY=", Kind::kDecimal},
                                 {"ForceRatio=", Kind::kDecimal},   {"Toggle=", Kind::kDecimal},
                                 {"Landscape=", Kind::kDecimal},    {"PadColor=", Kind::kHex},
                                 {"Copy=", Kind::kDecimal}};
constexpr KeyOf kPrintPadKeys[] = {{"MarginL=", Kind::kReal}, {"MarginR=", Kind::kReal},
                                   {"MarginB=", Kind::kReal}, {"MarginT=", Kind::kReal},
                                   {"Width=", Kind::kReal},   {"Height=", Kind::kReal},
                                   {"PPI=", Kind::kReal},     {"Measur=", Kind::kDecimal},
                                   {"FixedPPI=", Kind::kDecimal}};
constexpr KeyOf kPrintScaleKeys[] = {{"PrintWidth=", Kind::kDecimal},
                                     {"PrintHeight=", Kind::kDecimal},
                                     {"PrintTurn=", Kind::kDecimal}};

// The point keys "X1=".."X12=" and so on, index 0 unused.
constexpr const char* kPointX[] = {"",    "X1=", "X2=",  "X3=",  "X4=",  "X5=", "X6=",
                                   "X7=", "X8=", "X9=", "X10=", "X11=", "X12="};
constexpr const char* kPointY[] = {"",    "Y1=", "Y2=",  "Y3=",  "Y4=",  "Y5=", "Y6=",
                                   "Y7=", "Y8=", "Y9=", "Y10=", "Y11=", "Y12="};
constexpr const char* kPointE[] = {"",    "E1=", "E2=",  "E3=",  "E4=",  "E5=", "E6=",
                                   "E7=", "E8=", "E9=", "E10=", "E11=", "E12="};
constexpr const char* kPointF[] = {"",    "F1=", "F2=",  "F3=",  "F4=",  "F5=", "F6=",
                                   "F7=", "F8=", "F9=", "F10=", "F11=", "F12="};
// The point loops run up to kMaxPoints and index the four tables directly. The check covers the X
// table, so the Y, E and F tables have to be kept at the same length by hand.
static_assert(std::size(kPointX) == RedEyePoints::kMaxPoints + 1);

}  // namespace

// ---- Clamps ----

bool ClampInt(int32_t lo, int32_t& value, int32_t hi) {
    // Bounds may come in either order. The result tells whether the value had to be moved.
    if (lo > hi) std::swap(lo, hi);
    if (value < lo) {
        value = lo;
        return true;
    }
    if (value > hi) {
        value = hi;
        return true;
    }
    return false;
}

// Takes the value last, whereas ClampInt takes it between the bounds. A NaN passes unchanged,
// since both comparisons are false for it.
bool ClampDouble(double lo, double hi, double& value) {
    if (lo > hi) std::swap(lo, hi);
    if (value < lo) {
        value = lo;
        return true;
    }
    if (value > hi) {
        value = hi;
        return true;
    }
    return false;
}

// ---- Key readers ----

namespace {

// The key's whole number in decimal or hexadecimal; `def` when it is missing
// or unreadable; held to lo..hi when `clamped`.
int32_t ReadIntegerParam(const char* text, int32_t def, const char* key, bool hex, bool clamped = false,
                         int32_t lo = 0, int32_t hi = 0) {
    int32_t value = def;
    // An out-of-range number gives the default, not the nearest bound: a decimal 99999999999 is
    // dropped here, while 200000 against an upper bound of 100000 is held to that bound below.
    if (ReadInteger(AfterKey(text, key), hex, &value) != Number::kValue) value = def;
    // The default goes through the clamp too, unlike in ReadDoubleParamClamped.
    if (clamped) ClampInt(lo, value, hi);
    return value;
}

}  // namespace

int32_t ReadLongParam(const char* text, int32_t def, const char* key) {
    return ReadIntegerParam(text, def, key, false);
}

int32_t ReadLongParamClamped(const char* text, int32_t def, const char* key, int32_t lo, int32_t hi) {
    return ReadIntegerParam(text, def, key, false, true, lo, hi);
}

int32_t ReadHexParam(const char* text, int32_t def, const char* key) { return ReadIntegerParam(text, def, key, true); }

int32_t ReadHexParamClamped(const char* text, int32_t def, const char* key, int32_t lo, int32_t hi) {
    return ReadIntegerParam(text, def, key, true, true, lo, hi);
}

double ReadDoubleParam(const char* text, double def, const char* key) {
    double value = def;
    return ReadReal(AfterKey(text, key), &value) == Number::kValue ? value : def;
}

double ReadDoubleParamClamped(const char* text, double def, const char* key, double lo, double hi) {
    double value = ReadDoubleParam(text, def, key);
    // The default is let through even when it lies outside the range, so it can serve as a "not
    // given" marker. FixRatio has the default -1 and the range 0.0001 to 10000: without the key
    // the result is -1, while "FixRatio=-2" gives 0.0001.
    if (value != def) ClampDouble(lo, hi, value);
    return value;
}

bool ReadBoolParam(const char* text, bool def, const char* key) {
    // Any number other than 0 counts as true, so "Toggle=2" and "Toggle=-1" both switch the flag
    // on.
    return ReadLongParam(text, def ? 1 : 0, key) != 0;
}

// ---- RotateParams ----

bool ParseRotateParams(const char* text, RotateParams& record, const char** refusedKey) {
    // The scan comes first because the readers below hide a refused number behind its default and
    // could no longer report it.
    const bool inRange = AllInRange(FirstRefused(text, kRotateKeys), refusedKey);
    record.mirrorOn = ReadBoolParam(text, false, "MirrorOn=");
    record.angle = ReadDoubleParam(text, 0.0, "Angle=");
    record.centerX = ReadLongParam(text, 0, "CenterX=");
    record.centerY = ReadLongParam(text, 0, "CenterY=");
    record.alignLeftBottom = ReadBoolParam(text, false, "AlignLeftBottom=");
    return inRange;
}

bool FormatRotateParams(char* buffer, int length, const RotateParams& record) {
    std::string text;
    // The angle is rounded to three decimals, so 12.34567 is written as 12.346 and reads back as
    // that.
    AppendF(text, "MirrorOn=%.1d, Angle=%3.3f, CenterX=%d, CenterY=%d, AlignLeftBottom=%.1d", Bit(record.mirrorOn),
            record.angle, record.centerX, record.centerY, Bit(record.alignLeftBottom));
    return CopyRecordText(buffer, length, text);
}

// ---- ScaleParams ----

bool ParseScaleParams(const char* text, ScaleParams& record, const char** refusedKey) {
    const bool inRange = AllInRange(FirstRefused(text, kScaleKeys), refusedKey);
    const int32_t keep = ReadLongParam(text, 0, "KeepProportions=");
    // One number carries two flags: 0 is neither, 1 the first, 2 both. Any other number, such as
    // 3, leaves both flags as the caller's record had them, so they should be set before the call.
    if (keep == 0 || keep == 1) {
        record.keepProportions = keep != 0;
        record.keepProportions2 = false;
    } else if (keep == 2) {
        record.keepProportions = true;
        record.keepProportions2 = true;
    }
    record.allowEnlarge = ReadBoolParam(text, false, "AllowEnlarge=");
    record.maxHorizontalSize = ReadLongParamClamped(text, 100, "MaximumHorizontalSize=", 1, 100000);
    record.maxVerticalSize = ReadLongParamClamped(text, 100, "MaximumVerticalSize=", 1, 100000);
    return inRange;
}

bool FormatScaleParams(char* buffer, int length, const ScaleParams& record) {
    std::string text;
    // Adding the two flags gives back the 0, 1 or 2 that ParseScaleParams splits up. Sizes are
    // padded to three digits, so 50 is written as 050; the reader works in base 10 and takes the
    // leading zero as no sign of octal.
    AppendF(text,
            "KeepProportions=%.1d, AllowEnlarge=%.1d, MaximumHorizontalSize=%.3d, MaximumVerticalSize=%.3d, "
            "ExtraParam=|SCALE|",
            Bit(record.keepProportions) + Bit(record.keepProportions2), Bit(record.allowEnlarge),
            record.maxHorizontalSize, record.maxVerticalSize);
    return CopyRecordText(buffer, length, text);
}

// ---- Scale100Params ----

bool ParseScale100Params(const char* text, Scale100Params& record, const char** refusedKey) {
    const bool inRange = AllInRange(FirstRefused(text, kScale100Keys), refusedKey);
    // The percentages are not held to a range, unlike the sizes in ParseScaleParams: 0 and
    // negative numbers go into the record as they stand, and its users have to allow for them.
    record.horizontalProz = ReadLongParam(text, 100, "HorizontalProz=");
    record.verticalProz = ReadLongParam(text, 100, "VerticalProz=");
    // Proportions are kept when the key is missing, while ParseScaleParams takes a missing key as
    // 0.
    record.keepProportions = ReadBoolParam(text, true, "KeepProportions=");
    record.allowEnlarge = ReadBoolParam(text, false, "AllowEnlarge=");
    return inRange;
}

bool FormatScale100Params(char* buffer, int length, const Scale100Params& record) {
    std::string text;
    AppendF(text,
            "KeepProportions=%.1d, AllowEnlarge=%.1d, HorizontalProz=%.3d, VerticalProz=%.3d, "
            "ExtraParam=|SCALE100|",
            Bit(record.keepProportions), Bit(record.allowEnlarge), record.horizontalProz, record.verticalProz);
    return CopyRecordText(buffer, length, text);
}

// ---- CropMargins ----

namespace {

void ReadCropMargins(const char* text, CropMargins& record) {
    // Margins are positions within the picture from 0 to 1, and the defaults 0, 1, 0, 1 select the
    // whole of it. Each is clamped by itself, so a left margin above the right one is stored as
    // given.
    record.leftMargin = ReadDoubleParamClamped(text, 0.0, "LeftMargin=", 0.0, 1.0);
    record.rightMargin = ReadDoubleParamClamped(text, 1.0, "RightMargin=", 0.0, 1.0);
    record.bottomMargin = ReadDoubleParamClamped(text, 0.0, "BottomMargin=", 0.0, 1.0);
    record.topMargin = ReadDoubleParamClamped(text, 1.0, "TopMargin=", 0.0, 1.0);
    record.shrinkAlpha = ReadBoolParam(text, false, "ShrinkAlpha=");
    record.fixRatioOn = ReadBoolParam(text, true, "FixRatioOn=");
    // A missing ratio stays at -1, outside the range on purpose of the marker; FitMarginsToRatio
    // does nothing for a ratio that is not above 0.
    record.fixRatio = ReadDoubleParamClamped(text, -1.0, "FixRatio=", 0.0001, 10000.0);
    record.adjustOri = ReadLongParam(text, -1, "AdjustOri=");
    record.landscape = ReadBoolParam(text, false, "Landscape=");
    record.dlgSizeX = ReadLongParamClamped(text, 0, "DlgSizeX=", 0, 100000);
    record.dlgSizeY = ReadLongParamClamped(text, 0, "DlgSizeY=", 0, 100000);
}

void AppendCropMargins(std::string& text, const CropMargins& record) {
    AppendF(text,
            "LeftMargin=%2.4lf, RightMargin=%2.4lf, BottomMargin=%2.4lf, TopMargin=%2.4lf, ShrinkAlpha=%.1d, "
            "FixRatioOn=%.1d",
            record.leftMargin, record.rightMargin, record.bottomMargin, record.topMargin, Bit(record.shrinkAlpha),
            Bit(record.fixRatioOn));
    // Optional keys are left out when they carry nothing. Without FixRatioOn the ratio and the
    // landscape flag are not written, so reading the text back gives -1 and false for them
    // whatever the record held.
    if (record.fixRatioOn) AppendF(text, ", FixRatio=%2.4lf, Landscape=%.1d", record.fixRatio, Bit(record.landscape));
    // Negative means not given, matching the default of -1 in ReadCropMargins.
    if (record.adjustOri >= 0) AppendF(text, ", AdjustOri=%d", record.adjustOri);
    // The dialog size is written as a pair: if either number is 0, both are left out and read back
    // as 0.
    if (record.dlgSizeX != 0 && record.dlgSizeY != 0)
        AppendF(text, ", DlgSizeX=%d, DlgSizeY=%d", record.dlgSizeX, record.dlgSizeY);
}

}  // namespace

bool ParseCropMargins(const char* text, CropMargins& record, const char** refusedKey) {
    const bool inRange = AllInRange(FirstRefused(text, kCropKeys), refusedKey);
    ReadCropMargins(text, record);
    return inRange;
}

bool FormatCropMargins(char* buffer, int length, const CropMargins& record) {
    std::string text;
    AppendCropMargins(text, record);
    return CopyRecordText(buffer, length, text);
}

// ---- RotCropParams ----

bool ParseRotCropParams(const char* text, RotCropParams& record, const char** refusedKey) {
    const char* first = FirstRefused(text, kCropKeys);
    // The rotation keys are scanned only when the crop keys hold no refusal, so a crop key is the
    // one named if both groups have one.
    const bool inRange = AllInRange(first != nullptr ? first : FirstRefused(text, kRotCropKeys), refusedKey);
    ReadCropMargins(text, record.crop);
    record.mirrored = ReadBoolParam(text, false, "Mirrored=");
    record.angle = ReadDoubleParam(text, 0.0, "Angle=");
    // The defaults place the two points at half height, a quarter in from either side.
    record.rot1X = ReadDoubleParamClamped(text, 0.25, "Rot1X=", 0.0, 1.0);
    record.rot1Y = ReadDoubleParamClamped(text, 0.5, "Rot1Y=", 0.0, 1.0);
    record.rot2X = ReadDoubleParamClamped(text, 0.75, "Rot2X=", 0.0, 1.0);
    record.rot2Y = ReadDoubleParamClamped(text, 0.5, "Rot2Y=", 0.0, 1.0);
    return inRange;
}

bool FormatRotCropParams(char* buffer, int length, const RotCropParams& record) {
    std::string text;
    AppendCropMargins(text, record.crop);
    // The missing spaces after some commas do not matter to the reader: it searches for the key,
    // and the comma ends the number before it.
    AppendF(text, ", Mirrored=%.1d, Angle=%4.4lf,Rot1X=%1.5lf,Rot1Y=%1.5lf, Rot2X=%1.5lf, Rot2Y=%1.5lf",
            Bit(record.mirrored), record.angle, record.rot1X, record.rot1Y, record.rot2X, record.rot2Y);
    return CopyRecordText(buffer, length, text);
}

// ---- CropAspect ----

bool ParseCropAspect(const char* text, CropAspect& record, const char** refusedKey) {
    const bool inRange = AllInRange(FirstRefused(text, kAspectKeys), refusedKey);
    record.aspectRatioX = ReadLongParamClamped(text, 3, "AspectRatioX=", 1, 1000000);
    record.aspectRatioY = ReadLongParamClamped(text, 2, "AspectRatioY=", 1, 1000000);
    record.forceRatio = ReadBoolParam(text, false, "ForceRatio=");
    record.toggle = ReadBoolParam(text, false, "Toggle=");
    record.landscape = ReadBoolParam(text, false, "Landscape=");
    // The default and upper bound are FFFFFF. "1000000" is one above and becomes FFFFFF, but
    // "FFFFFFFF" is read as the bit pattern of -1 and is therefore raised to 0.
    record.padColor = ReadHexParamClamped(text, 16777215, "PadColor=", 0, 16777215);
    record.copies = ReadLongParamClamped(text, 1, "Copy=", 1, 1000);
    return inRange;
}

bool FormatCropAspect(char* buffer, int length, const CropAspect& record) {
    std::string copies;
    // A single copy is the reader's default, so the key is left out for it.
    if (record.copies > 1 && record.copies <= 10000) AppendF(copies, ", Copy=%d", record.copies);
    std::string text;
    // The colour is written as six hex digits without a prefix, so 255 becomes 0000ff, which
    // ReadHexParamClamped reads back as 255.
    AppendF(text, "AspectRatioX=%d, AspectRatioY=%d, ForceRatio=%d, Toggle=%d, Landscape=%d, PadColor=%.6x%s",
            record.aspectRatioX, record.aspectRatioY, Bit(record.forceRatio), Bit(record.toggle),
            Bit(record.landscape), static_cast<unsigned>(record.padColor), copies.c_str());
    return CopyRecordText(buffer, length, text);
}

// ---- PrintPadParams ----

bool ParsePrintPadParams(const char* text, PrintPadParams& record, const char** refusedKey) {
    const bool inRange = AllInRange(FirstRefused(text, kPrintPadKeys), refusedKey);
    record.marginL = ReadDoubleParamClamped(text, 0.0, "MarginL=", 0.0, 1.0);
    record.marginR = ReadDoubleParamClamped(text, 1.0, "MarginR=", 0.0, 1.0);
    record.marginB = ReadDoubleParamClamped(text, 0.0, "MarginB=", 0.0, 1.0);
    record.marginT = ReadDoubleParamClamped(text, 1.0, "MarginT=", 0.0, 1.0);
    // The lower bounds of 0.1 keep a zero or negative width, height or resolution out of the
    // record, so it can be divided by these three.
    record.width = ReadDoubleParamClamped(text, 15.0, "Width=", 0.1, 1000.0);
    record.height = ReadDoubleParamClamped(text, 10.0, "Height=", 0.1, 1000.0);
    record.ppi = ReadDoubleParamClamped(text, 100.0, "PPI=", 0.1, 10000.0);
    record.measur = ReadLongParamClamped(text, 1, "Measur=", 0, 1);
    record.fixedPPI = ReadBoolParam(text, false, "FixedPPI=");
    return inRange;
}

bool FormatPrintPadParams(char* buffer, int length, const PrintPadParams& record) {
    std::string text;
    // PPI has to stand before FixedPPI. The reader takes the first place where "PPI=" occurs, and
    // with the order reversed it would find it inside "FixedPPI=" and read the flag as the
    // resolution.
    AppendF(text,
            "MarginL=%.4lf, MarginR=%.4lf, MarginB=%.4lf, MarginT=%.4lf, Width=%.4lf, Height=%.4lf, Measur=%d, "
            "PPI=%.4lf, FixedPPI=%d",
            record.marginL, record.marginR, record.marginB, record.marginT, record.width, record.height,
            record.measur, record.ppi, Bit(record.fixedPPI));
    return CopyRecordText(buffer, length, text);
}

// ---- PrintScaleParams ----

bool ParsePrintScaleParams(const char* text, PrintScaleParams& record, const char** refusedKey) {
    const bool inRange = AllInRange(FirstRefused(text, kPrintScaleKeys), refusedKey);
    // The lower bound of 1 keeps 0 and negative sizes out of the record.
    record.printWidth = ReadLongParamClamped(text, 100, "PrintWidth=", 1, 1000000);
    record.printHeight = ReadLongParamClamped(text, 100, "PrintHeight=", 1, 1000000);
    record.printTurn = ReadBoolParam(text, false, "PrintTurn=");
    return inRange;
}

bool FormatPrintScaleParams(char* buffer, int length, const PrintScaleParams& record) {
    std::string text;
    AppendF(text, "PrintWidth=%d, PrintHeight=%d, PrintTurn=%d", record.printWidth, record.printHeight,
            Bit(record.printTurn));
    return CopyRecordText(buffer, length, text);
}

// ---- RedEyePoints ----

bool ParseRedEyePoints(const char* text, RedEyePoints& record, const char** refusedKey) {
    // The count is judged before the points because it decides how many of them are scanned. A
    // refused count reads as the default 0, so no points are taken.
    const char* first = IsRefused(text, "N=", Kind::kDecimal) ? "N=" : nullptr;
    // "N=20" is held to 12 and is not a refusal; points 13 to 20 in the text are neither scanned
    // nor read.
    const int32_t count = ReadLongParamClamped(text, 0, "N=", 0, RedEyePoints::kMaxPoints);
    for (int i = 1; i <= count && first == nullptr; ++i) {
        if (IsRefused(text, kPointX[i], Kind::kReal)) first = kPointX[i];
        else if (IsRefused(text, kPointY[i], Kind::kReal)) first = kPointY[i];
        else if (IsRefused(text, kPointE[i], Kind::kDecimal)) first = kPointE[i];
        else if (IsRefused(text, kPointF[i], Kind::kDecimal)) first = kPointF[i];
    }
    const bool inRange = AllInRange(first, refusedKey);
    record.count = count;
    // Entries run from 1, as in the key names. Those above the count keep what the record held
    // before, so users must go by the count.
    for (int i = 1; i <= count; ++i) {
        record.x[i] = ReadDoubleParamClamped(text, 0.5, kPointX[i], 0.0, 1.0);
        record.y[i] = ReadDoubleParamClamped(text, 0.5, kPointY[i], 0.0, 1.0);
        record.e[i] = ReadLongParamClamped(text, 0, kPointE[i], -50, 50);
        record.f[i] = ReadLongParamClamped(text, 0, kPointF[i], -50, 50);
    }
    return inRange;
}

bool FormatRedEyePoints(char* buffer, int length, const RedEyePoints& record, int quarterTurns) {
    // The count is held to the arrays: a record filled by hand cannot make
    // the writer read past them.
    int32_t count = record.count;
    // Works on a local copy, so the caller's record keeps its own count.
    ClampInt(0, count, RedEyePoints::kMaxPoints);
    // The remainder of a negative number is negative in C++, so 4 is added before taking it again:
    // -1 becomes 3, and 5 becomes 1.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    std::string text;
    AppendF(text, "N=%d", count);
    for (int i = 1; i <= count; ++i) {
        const double x = record.x[i];
        const double y = record.y[i];
        double tx = x;
        double ty = y;
        // Turns the point about the centre of the unit square; cases 2 and 3 equal case 1 applied
        // two and three times. With one turn (0.2, 0.3) becomes (0.7, 0.2). Coordinates within 0
        // to 1 stay there, and the E and F numbers are written unturned.
        switch (turns) {
            case 1:
                tx = 1 - y, ty = x;
                break;
            case 2:
                tx = 1 - x, ty = 1 - y;
                break;
            case 3:
                tx = y, ty = 1 - x;
                break;
            default:
                break;
        }
        AppendF(text, ", X%d=%.4lf, Y%d=%.4lf, E%d=%d, F%d=%d", i, tx, i, ty, i, record.e[i], i, record.f[i]);
    }
    return CopyRecordText(buffer, length, text);
}

// ---- Ratio fitting ----

void FitMarginsToRatio(double ratio, int /*picW*/, int /*picH*/, int resW, int resH, double& left, double& bottom,
                       double& right, double& top) {
    // Written as a negated comparison so that a NaN ratio also leaves the margins as they are.
    if (!(ratio > 0)) return;
    double cx = (left + right) / 2;
    double cy = (bottom + top) / 2;
    double w = right - left;
    if (!(w > 0)) w = 0;
    double h = top - bottom;
    // Margins that are equal or reversed count as width 0 and height 0.0001. The small height
    // keeps the longer side m above 0, so the result still has an area.
    if (!(h > 0.0001)) h = 0.0001;
    const double m = w > h ? w : h;
    // The wanted ratio is one of pixels, while margins are fractions of the picture, so it is
    // divided by the picture's own ratio. For 1.5 on 4000 x 2000 this gives 1.5 / 2 = 0.75. Both
    // resW and resH must be above 0.
    const double r = ratio / (static_cast<double>(resW) / static_cast<double>(resH));
    double nw;
    double nh;
    // The longer side keeps its length and the other follows from r. With margins 0.2 to 0.8
    // across and 0.1 to 0.5 up, m is 0.6; r = 0.75 gives 0.45 x 0.6, which on 4000 x 2000 is 1800
    // x 1200 pixels, the wanted 1.5.
    if (r >= 1) {
        nw = m;
        nh = m / r;
    } else {
        nw = r * m;
        nh = m;
    }
    // Sizes above 1 come from margins outside 0 to 1. The height test must follow the width test,
    // whose correction can itself raise the height above 1: r = 0.5 and m = 3 give 1.5 x 3, then 1
    // x 2, and finally 0.5 x 1.
    if (nw > 1) {
        nw = 1;
        nh = 1 / r;
    }
    if (nh > 1) {
        nh = 1;
        nw = r;
    }
    // Moves the centre just far enough for the rectangle to lie within the picture; neither size
    // exceeds 1 by now, so the bounds are in order. In the example above the centre height 0.3 is
    // already at its bound, and the margins become 0.275 to 0.725 across and 0 to 0.6 up.
    ClampDouble(nw / 2, 1 - nw / 2, cx);
    ClampDouble(nh / 2, 1 - nh / 2, cy);
    left = cx - nw / 2;
    right = cx + nw / 2;
    bottom = cy - nh / 2;
    top = cy + nh / 2;
}
