// A number that does not fit 32 bits in a filter's parameter text: the
// filter answers S_OK, reads that key as no number (the scanners keep the
// member) while the rest of the text applies, and writes a trace line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Sources/TraceLog.h"
#include "VeviVevade/color/geometry/CropFilters.h"
#include "VeviVevade/color/geometry/PrintFilters.h"
#include "VeviVevade/color/geometry/ShadowFilter.h"
#include "VeviVevade/color/tone/ColorBalanceFilter.h"
#include "VeviVevade/color/tone/InvertFilter.h"
#include "VeviVevade/color/tone/ToneFilters.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using filtertest::Maker;

std::string Current(CVeviVevade& filter) {
    char buffer[1024] = "";
    filter.GetParameters(buffer, sizeof buffer);
    return buffer;
}

struct Case {
    const char* name;
    std::function<CVeviVevade*()> make;
    const char* before;    // set first
    const char* text;      // one key beyond 32 bits, another in range
    const char* expected;  // the current text afterwards
    const char* key;       // the key the trace line names
};

TEST(OutOfRangeParameter, AnswersOkKeepsTheMemberAppliesTheRestAndTraces) {
    const Case cases[] = {
        {"Invert", Maker<CInvertFilter>(), "Inversity=040", "Inversity=99999999999", "Inversity=040", "Inversity"},
        {"Invert negative", Maker<CInvertFilter>(), "Inversity=040", "Inversity=-2147483649", "Inversity=040",
         "Inversity"},
        {"RGBColor", Maker<CRGBColorFilter>(), "Red=010, Green=020, Blue=030", "Red=99999999999, Blue=-005",
         "Red=010, Green=020, Blue=-005", "Red"},
        {"Gamma", Maker<CGammaFilter>(), "S16=010", "S16=99999999999, S56=100",
         "S10=000,S20=000,S30=000,S40=000,S50=000,S11=000,S21=000,S31=000,S41=000,S51=000,S12=000,S22=000,S32=000,"
         "S42=000,S52=000,S13=000,S23=000,S33=000,S43=000,S53=000,S14=000,S24=000,S34=000,S44=000,S54=000,S15=000,"
         "S25=000,S35=000,S45=000,S55=000,S16=010,S26=000,S36=000,S46=000,S56=100",
         "S16"},
        {"BrightnessContrast", Maker<CBrightnessContrastFilter>(), "Brightness=020",
         "Brightness=99999999999, Saturation=003", "Brightness=020, Contrast=000, Saturation=003", "Brightness"},
        {"Offset", Maker<COffsetFilter>(), "OffsetX=005, OffsetY=006", "OffsetX=9999999999, OffsetY=-007",
         "OffsetX=005, OffsetY=-007", "OffsetX"},
        // A switch the shadow reads by its own rule is traced too, and left alone.
        {"Shadow", Maker<CShadowFilter>(), "ShadowDensity=040", "ShadowOn=99999999999, Size=004",
         "LightDirection=1350, InnerOn=0, LightIntensity=000, ShadowDensity=040, ShadowBlur=020, Size=004, "
         "ShadowDistance=003, ShadowRed=000, ShadowGreen=000, ShadowBlue=000",
         "ShadowOn"},
        // The records read a malformed number as no number: the default.
        {"PrintScale", Maker<CPrintScaleFilter>(), "PrintWidth=50, PrintHeight=60",
         "PrintWidth=99999999999, PrintHeight=70", "PrintWidth=100, PrintHeight=70, PrintTurn=0", "PrintWidth="},
    };
    TraceLog::sf_InitTrace(nullptr, false);
    for (const Case& c : cases) {
        filtertest::FilterPtr<CVeviVevade> filter(c.make());
        static_cast<IAnimFilter*>(filter.get())->AddRef();
        ASSERT_EQ(filter->SetParameters(c.before, 1), S_OK) << c.name;
        EXPECT_EQ(filter->SetParameters(c.text, 1), S_OK) << c.name;
        EXPECT_EQ(Current(*filter), c.expected) << c.name;
        const std::string line = TraceLog::GetLastLogEntry();
        EXPECT_NE(line.find(std::string("value of ") + c.key + " out of range"), std::string::npos)
            << c.name << ": " << line;
        EXPECT_NE(line.find(c.text), std::string::npos) << c.name << ": " << line;
    }
}

}  // namespace
