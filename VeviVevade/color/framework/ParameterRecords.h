#pragma once
// The parameter records shared by the geometry and print filters, the key
// readers they are read with, and the ratio fitting of crop margins.
//
// Every record is a plain value type.  Per record:
//   - Parse<Record>(text, record) sets every member from the text with the
//     member's key, default and clamp (so every member is set, also when its
//     key is absent).  A number after one of the record's keys that is not
//     finite or does not fit 32 bits is a malformed value: it reads as no
//     number (the member takes its default), the answer is false and
//     *refusedKey (when given) names the first such key, for the filter's
//     trace line.  A null text reads as a text without keys.
//   - Format<Record>(buffer, length, record) writes the record's text when
//     the text with its terminator fits `length` bytes (true); otherwise
//     nothing is written (false).  Bools are written as 0 or 1.
//
// Keys include their equals sign ("Angle="); a key is found at its first
// occurrence anywhere in the text and the number must follow it directly
// (leading blanks and a sign are taken, as scanf takes them).
#include <cstdint>

// ---- Clamps ----

// Both swap lo and hi when lo > hi, then hold the value inside; true when
// they changed it.  (Note the different argument orders.)
bool ClampInt(int32_t lo, int32_t& value, int32_t hi);
bool ClampDouble(double lo, double hi, double& value);

// ---- Key readers ----
//
// Each reads the number directly after the first occurrence of the key, or
// gives the default when the text or the key is null, the key is absent, no
// number follows, or the number is out of range (see above).

int32_t ReadLongParam(const char* text, int32_t def, const char* key);
// Passed through ClampInt in every case.
int32_t ReadLongParamClamped(const char* text, int32_t def, const char* key, int32_t lo, int32_t hi);
// Hexadecimal (an optional "0x"); up to 32 bits, taken as the 32-bit pattern.
int32_t ReadHexParam(const char* text, int32_t def, const char* key);
int32_t ReadHexParamClamped(const char* text, int32_t def, const char* key, int32_t lo, int32_t hi);
double ReadDoubleParam(const char* text, double def, const char* key);
// Clamped only when the value differs from the default: a value equal to the
// default is returned as it is, even when the default lies outside lo..hi.
double ReadDoubleParamClamped(const char* text, double def, const char* key, double lo, double hi);
// Nonzero = true.
bool ReadBoolParam(const char* text, bool def, const char* key);

// ---- Records ----

struct RotateParams {
    bool mirrorOn = false;
    double angle = 0.0;  // degrees
    int32_t centerX = 0;
    int32_t centerY = 0;
    bool alignLeftBottom = false;
    friend bool operator==(const RotateParams&, const RotateParams&) = default;
};

struct ScaleParams {
    bool keepProportions = true;
    bool allowEnlarge = false;
    bool keepProportions2 = false;
    int32_t maxHorizontalSize = 100;  // pixels, 1..100000
    int32_t maxVerticalSize = 100;
};

struct Scale100Params {
    int32_t horizontalProz = 100;  // percent
    int32_t verticalProz = 100;
    bool keepProportions = true;
    bool allowEnlarge = false;
};

// Margins are positions relative to the picture: 0 = left or bottom edge,
// 1 = right or top edge.
struct CropMargins {
    double leftMargin = 0.0;
    double rightMargin = 1.0;
    double bottomMargin = 0.0;
    double topMargin = 1.0;
    bool shrinkAlpha = false;
    bool fixRatioOn = true;
    double fixRatio = -1.0;  // width / height, 0.0001..10000 when read
    int32_t adjustOri = 0;
    bool landscape = false;
    int32_t dlgSizeX = 100;  // 0..100000
    int32_t dlgSizeY = 100;
    friend bool operator==(const CropMargins&, const CropMargins&) = default;
};

struct RotCropParams {
    CropMargins crop;
    bool mirrored = false;
    double angle = 0.0;
    double rot1X = 0.25;
    double rot1Y = 0.5;
    double rot2X = 0.75;
    double rot2Y = 0.5;
};

struct CropAspect {
    int32_t aspectRatioX = 1;  // 1..1000000 when read
    int32_t aspectRatioY = 1;
    bool forceRatio = false;
    bool toggle = false;
    bool landscape = false;
    int32_t padColor = 0;  // 0xRRGGBB
    int32_t copies = 0;    // 1..1000 when read
    friend bool operator==(const CropAspect&, const CropAspect&) = default;
};

// Margins relative 0..1; sizes in the unit chosen by measur.
struct PrintPadParams {
    double marginL = 0.0;
    double marginR = 1.0;
    double marginB = 0.0;
    double marginT = 1.0;
    double width = 10.0;
    double height = 10.0;
    double ppi = 100.0;
    int32_t measur = 1;
    bool fixedPPI = false;
};

struct PrintScaleParams {
    int32_t printWidth = 1000;  // pixels, 1..1000000 when read
    int32_t printHeight = 1000;
    bool printTurn = false;
};

// Entries 1..count are used; x and y relative to the picture (x from the
// left, y from the bottom).
struct RedEyePoints {
    static constexpr int kMaxPoints = 12;
    int32_t count = 0;
    double x[kMaxPoints + 1] = {};
    double y[kMaxPoints + 1] = {};
    int32_t e[kMaxPoints + 1] = {};
    int32_t f[kMaxPoints + 1] = {};
    friend bool operator==(const RedEyePoints&, const RedEyePoints&) = default;
};

// ---- Readers and writers ----

bool ParseRotateParams(const char* text, RotateParams& record, const char** refusedKey = nullptr);
bool FormatRotateParams(char* buffer, int length, const RotateParams& record);
bool ParseScaleParams(const char* text, ScaleParams& record, const char** refusedKey = nullptr);
bool FormatScaleParams(char* buffer, int length, const ScaleParams& record);
bool ParseScale100Params(const char* text, Scale100Params& record, const char** refusedKey = nullptr);
bool FormatScale100Params(char* buffer, int length, const Scale100Params& record);
bool ParseCropMargins(const char* text, CropMargins& record, const char** refusedKey = nullptr);
bool FormatCropMargins(char* buffer, int length, const CropMargins& record);
bool ParseRotCropParams(const char* text, RotCropParams& record, const char** refusedKey = nullptr);
bool FormatRotCropParams(char* buffer, int length, const RotCropParams& record);
bool ParseCropAspect(const char* text, CropAspect& record, const char** refusedKey = nullptr);
bool FormatCropAspect(char* buffer, int length, const CropAspect& record);
bool ParsePrintPadParams(const char* text, PrintPadParams& record, const char** refusedKey = nullptr);
bool FormatPrintPadParams(char* buffer, int length, const PrintPadParams& record);
bool ParsePrintScaleParams(const char* text, PrintScaleParams& record, const char** refusedKey = nullptr);
bool FormatPrintScaleParams(char* buffer, int length, const PrintScaleParams& record);
// "N" (0..12), then the keys of points 1..count; entries above count keep
// their values.
bool ParseRedEyePoints(const char* text, RedEyePoints& record, const char** refusedKey = nullptr);
// The points turned by quarterTurns (0..3, taken modulo 4) before writing:
// 1 -> (1 - y, x), 2 -> (1 - x, 1 - y), 3 -> (y, 1 - x).
bool FormatRedEyePoints(char* buffer, int length, const RedEyePoints& record, int quarterTurns);

// ---- Ratio fitting ----

// Fits four relative crop positions to a width-to-height ratio (expressed
// for a picture of resW x resH pixels; picW and picH take no part): the cut
// keeps its centre where possible, takes the larger of its present extents
// as its longer side and never leaves the picture.  Nothing changes for a
// ratio of 0 or below.
void FitMarginsToRatio(double ratio, int picW, int picH, int resW, int resH, double& left, double& bottom,
                       double& right, double& top);
