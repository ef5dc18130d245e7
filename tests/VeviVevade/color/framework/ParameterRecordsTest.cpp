// The shared parameter records: key readers, clamps, every record's text,
// refused numbers and the ratio fitting of crop margins.
#include "VeviVevade/color/framework/ParameterRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The shape shared by the record writers: buffer, its size, record, and whether the text was
// written.
template <class Record>
using Writer = bool (*)(char*, int, const Record&);

// Writes a record into a buffer large enough for the texts used here. Because of the zero fill, a
// writer that refuses and writes nothing yields an empty string besides the failed expectation.
template <class Record>
std::string RecordText(Writer<Record> write, const Record& record) {
    char buffer[1024];
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_TRUE(write(buffer, sizeof buffer, record));
    return buffer;
}

// These keys carry their own '=', so the number is read straight after the key and no character is
// skipped. The search is for a plain substring: "A=" is found inside "XA=3" but not in "A =4". A
// null text or key reads as the default, here 99.
TEST(ParameterRecordKeys, ReadTheNumberDirectlyAfterTheFirstOccurrenceOfTheKey) {
    struct Case {
        const char* text;
        const char* key;
        int32_t expected;
    };
    const Case cases[] = {
        {"A=5, A=7", "A=", 5},        {"XA=3", "A=", 3},        {"A= -12", "A=", -12},
        {"A=x", "A=", 99},            {"B=1", "A=", 99},        {nullptr, "A=", 99},
        {"A=1", nullptr, 99},         {"A=+8", "A=", 8},        {"A =4", "A=", 99},
        {"A=2147483647", "A=", 2147483647},                     {"A=-2147483648", "A=", INT32_MIN},
        {"A=2147483648", "A=", 99},  // out of range: the default
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadLongParam(c.text, 99, c.key), c.expected) << (c.text ? c.text : "(null)");
    EXPECT_EQ(ReadLongParamClamped("A=500", 0, "A=", 1, 100), 100);
    EXPECT_EQ(ReadLongParamClamped("", 0, "A=", 1, 100), 1);  // the default is clamped too
    EXPECT_TRUE(ReadBoolParam("B=7", false, "B="));
    EXPECT_FALSE(ReadBoolParam("B=0", true, "B="));
    EXPECT_TRUE(ReadBoolParam("", true, "B="));
}

// The 0x prefix is optional. ffffffff fills 32 bits exactly and becomes -1, while 100000000 needs
// a 33rd bit and gives the default 7.
TEST(ParameterRecordKeys, HexadecimalNumbersAreTakenAsTheir32BitPattern) {
    EXPECT_EQ(ReadHexParam("C=ff", 0, "C="), 255);
    EXPECT_EQ(ReadHexParam("C=0x1A", 0, "C="), 26);
    EXPECT_EQ(ReadHexParam("C=0xg", 0, "C="), 0);  // the 0 alone
    EXPECT_EQ(ReadHexParam("C=ffffffff", 7, "C="), -1);
    EXPECT_EQ(ReadHexParam("C=100000000", 7, "C="), 7);
    // The pattern is already the signed -1 when it is clamped, so it ends at the lower bound 0 and
    // not at 16777215.
    EXPECT_EQ(ReadHexParamClamped("C=ffffffff", 7, "C=", 0, 16777215), 0);
}

// The default -1 lies outside the bounds 0.0001 to 10000 and still survives, whether the key is
// missing or the text says -1. -2 differs from it and is raised to 0.0001. The clamped integer
// reader has no such exception and clamps its default too.
TEST(ParameterRecordKeys, ClampedDoublesKeepAValueEqualToTheDefault) {
    EXPECT_DOUBLE_EQ(ReadDoubleParamClamped("", -1.0, "F=", 0.0001, 10000), -1.0);
    EXPECT_DOUBLE_EQ(ReadDoubleParamClamped("F=-1", -1.0, "F=", 0.0001, 10000), -1.0);
    EXPECT_DOUBLE_EQ(ReadDoubleParamClamped("F=-2", -1.0, "F=", 0.0001, 10000), 0.0001);
    EXPECT_DOUBLE_EQ(ReadDoubleParamClamped("F=0.00001", -1.0, "F=", 0.0001, 10000), 0.0001);
    EXPECT_DOUBLE_EQ(ReadDoubleParam("F=1e999", 3.0, "F="), 3.0);
    EXPECT_DOUBLE_EQ(ReadDoubleParam("F=nan", 3.0, "F="), 3.0);
}

TEST(ParameterRecordKeys, ClampsSwapReversedBoundsAndTellWhetherTheyChanged) {
    int32_t i = 5;
    // ClampInt takes the value between its two bounds, ClampDouble takes it after them. The bounds
    // may come in either order, and the answer is true only when the value had to move.
    EXPECT_FALSE(ClampInt(10, i, 0));
    EXPECT_EQ(i, 5);
    i = 12;
    EXPECT_TRUE(ClampInt(10, i, 0));
    EXPECT_EQ(i, 10);
    double d = -1;
    EXPECT_TRUE(ClampDouble(1, 0, d));
    EXPECT_EQ(d, 0.0);
    d = 0.5;
    EXPECT_FALSE(ClampDouble(0, 1, d));
}

// These are the values of a freshly constructed record. They are not the ones a reader fills in
// for missing keys: a new CropAspect is 1 to 1, for example, while an empty text reads as 3 to 2.
// Changing one set must not be taken as changing the other.
TEST(ParameterRecords, NewRecordsAreWrittenWithTheirExactTexts) {
    EXPECT_EQ(RecordText<RotateParams>(FormatRotateParams, {}),
              "MirrorOn=0, Angle=0.000, CenterX=0, CenterY=0, AlignLeftBottom=0");
    EXPECT_EQ(RecordText<ScaleParams>(FormatScaleParams, {}),
              "KeepProportions=1, AllowEnlarge=0, MaximumHorizontalSize=100, MaximumVerticalSize=100, "
              "ExtraParam=|SCALE|");
    EXPECT_EQ(RecordText<Scale100Params>(FormatScale100Params, {}),
              "KeepProportions=1, AllowEnlarge=0, HorizontalProz=100, VerticalProz=100, ExtraParam=|SCALE100|");
    EXPECT_EQ(RecordText<CropMargins>(FormatCropMargins, {}),
              "LeftMargin=0.0000, RightMargin=1.0000, BottomMargin=0.0000, TopMargin=1.0000, ShrinkAlpha=0, "
              "FixRatioOn=1, FixRatio=-1.0000, Landscape=0, AdjustOri=0, DlgSizeX=100, DlgSizeY=100");
    EXPECT_EQ(RecordText<RotCropParams>(FormatRotCropParams, {}),
              "LeftMargin=0.0000, RightMargin=1.0000, BottomMargin=0.0000, TopMargin=1.0000, ShrinkAlpha=0, "
              "FixRatioOn=1, FixRatio=-1.0000, Landscape=0, AdjustOri=0, DlgSizeX=100, DlgSizeY=100, "
              "Mirrored=0, Angle=0.0000,Rot1X=0.25000,Rot1Y=0.50000, Rot2X=0.75000, Rot2Y=0.50000");
    EXPECT_EQ(RecordText<CropAspect>(FormatCropAspect, {}),
              "AspectRatioX=1, AspectRatioY=1, ForceRatio=0, Toggle=0, Landscape=0, PadColor=000000");
    EXPECT_EQ(RecordText<PrintPadParams>(FormatPrintPadParams, {}),
              "MarginL=0.0000, MarginR=1.0000, MarginB=0.0000, MarginT=1.0000, Width=10.0000, Height=10.0000, "
              "Measur=1, PPI=100.0000, FixedPPI=0");
    EXPECT_EQ(RecordText<PrintScaleParams>(FormatPrintScaleParams, {}),
              "PrintWidth=1000, PrintHeight=1000, PrintTurn=0");
}

TEST(ParameterRecords, AnEmptyTextSetsEveryMemberToItsDefault) {
    RotCropParams rc;
    // The members are given values other than the read defaults, so the checks prove that parsing
    // overwrites them and does not merely leave a new record alone.
    rc.crop.adjustOri = 5;
    rc.crop.dlgSizeX = 7;
    rc.rot1X = 0.9;
    ASSERT_TRUE(ParseRotCropParams("", rc));
    EXPECT_EQ(rc.crop.fixRatio, -1.0);
    EXPECT_TRUE(rc.crop.fixRatioOn);
    EXPECT_EQ(rc.crop.adjustOri, -1);
    EXPECT_EQ(rc.crop.dlgSizeX, 0);
    EXPECT_EQ(rc.rot1X, 0.25);

    CropAspect aspect;
    // A null text is accepted like an empty one: parsing succeeds and the defaults are set.
    ASSERT_TRUE(ParseCropAspect(nullptr, aspect));
    EXPECT_EQ(aspect.aspectRatioX, 3);
    EXPECT_EQ(aspect.aspectRatioY, 2);
    EXPECT_EQ(aspect.padColor, 16777215);
    EXPECT_EQ(aspect.copies, 1);

    PrintPadParams pad;
    ASSERT_TRUE(ParsePrintPadParams("", pad));
    EXPECT_EQ(pad.width, 15.0);
    EXPECT_EQ(pad.height, 10.0);

    PrintScaleParams print;
    ASSERT_TRUE(ParsePrintScaleParams("", print));
    EXPECT_EQ(print.printWidth, 100);
    EXPECT_EQ(print.printHeight, 100);

    ScaleParams scale;
    ASSERT_TRUE(ParseScaleParams("", scale));
    EXPECT_FALSE(scale.keepProportions);  // a missing KeepProportions reads 0
    EXPECT_FALSE(scale.keepProportions2);
}

TEST(ParameterRecords, WrittenTextsReadBackToTheSameRecord) {
    RotCropParams rc;
    // The braces fill the members in the order of their declaration, so moving a member in the
    // record changes what this line sets. fixRatioOn has to be true, or the ratio and landscape
    // would not be written and could not come back.
    rc.crop = {0.125, 0.875, 0.25, 0.75, true, true, 1.5, 3, true, 640, 480};
    rc.mirrored = true;
    rc.angle = -0.5;
    rc.rot1X = 0.1, rc.rot1Y = 0.2, rc.rot2X = 0.3, rc.rot2Y = 0.4;
    RotCropParams back;
    ASSERT_TRUE(ParseRotCropParams(RecordText<RotCropParams>(FormatRotCropParams, rc).c_str(), back));
    // Comparing the texts checks the whole record at once, within the decimals that the writer
    // puts out.
    EXPECT_EQ(RecordText<RotCropParams>(FormatRotCropParams, back), RecordText<RotCropParams>(FormatRotCropParams, rc));

    RotateParams rot{true, 33.25, 12, -4, true};
    RotateParams rotBack;
    ASSERT_TRUE(ParseRotateParams(RecordText<RotateParams>(FormatRotateParams, rot).c_str(), rotBack));
    EXPECT_TRUE(rotBack.mirrorOn);
    EXPECT_DOUBLE_EQ(rotBack.angle, 33.25);
    EXPECT_EQ(rotBack.centerX, 12);
    EXPECT_EQ(rotBack.centerY, -4);
    EXPECT_TRUE(rotBack.alignLeftBottom);

    PrintPadParams pad{0.1, 0.9, 0.2, 0.8, 21.0, 29.7, 300.0, 0, true};
    PrintPadParams padBack;
    ASSERT_TRUE(ParsePrintPadParams(RecordText<PrintPadParams>(FormatPrintPadParams, pad).c_str(), padBack));
    EXPECT_EQ(RecordText<PrintPadParams>(FormatPrintPadParams, padBack),
              RecordText<PrintPadParams>(FormatPrintPadParams, pad));

    Scale100Params s100{50, 25, false, true};
    Scale100Params s100Back;
    ASSERT_TRUE(ParseScale100Params(RecordText<Scale100Params>(FormatScale100Params, s100).c_str(), s100Back));
    EXPECT_EQ(s100Back.horizontalProz, 50);
    EXPECT_EQ(s100Back.verticalProz, 25);
    EXPECT_FALSE(s100Back.keepProportions);
    EXPECT_TRUE(s100Back.allowEnlarge);
}

// -1 is the default of fixRatio and passes unclamped, both as a missing key and as written text.
// Other values are held between 0.0001 and 10000.
TEST(ParameterRecords, CropMarginsReadFixRatioClampedOnlyAwayFromItsDefault) {
    struct Case {
        const char* text;
        double fixRatio;
    };
    const Case cases[] = {{"LeftMargin=0.1", -1.0}, {"FixRatio=0.00001", 0.0001}, {"FixRatio=-1", -1.0},
                          {"FixRatio=20000", 10000.0}, {"FixRatio=1.5", 1.5}};
    for (const Case& c : cases) {
        CropMargins m;
        ASSERT_TRUE(ParseCropMargins(c.text, m));
        EXPECT_DOUBLE_EQ(m.fixRatio, c.fixRatio) << c.text;
    }
    CropMargins m;
    // Margins are held between 0 and 1, the dialog sizes between 0 and 100000.
    ASSERT_TRUE(ParseCropMargins("LeftMargin=-3, RightMargin=4, DlgSizeX=200000, DlgSizeY=-5", m));
    EXPECT_EQ(m.leftMargin, 0.0);
    EXPECT_EQ(m.rightMargin, 1.0);
    EXPECT_EQ(m.dlgSizeX, 100000);
    EXPECT_EQ(m.dlgSizeY, 0);
}

// FixRatio and Landscape are written only while fixRatioOn is set, AdjustOri not when it is -1,
// and the dialog sizes only when neither is 0. Here that drops a ratio of 1.5 and a set landscape,
// so reading the text back gives their defaults instead.
TEST(ParameterRecords, CropMarginsWriteTheirOptionalItemsOnlyWhenTheyApply) {
    CropMargins m;
    m.fixRatioOn = false;
    m.fixRatio = 1.5;
    m.landscape = true;
    m.adjustOri = -1;
    m.dlgSizeX = 0;
    const std::string text = RecordText<CropMargins>(FormatCropMargins, m);
    EXPECT_EQ(text,
              "LeftMargin=0.0000, RightMargin=1.0000, BottomMargin=0.0000, TopMargin=1.0000, ShrinkAlpha=0, "
              "FixRatioOn=0");
    CropMargins back;
    ASSERT_TRUE(ParseCropMargins(text.c_str(), back));
    EXPECT_FALSE(back.fixRatioOn);
    EXPECT_EQ(back.fixRatio, -1.0);
    EXPECT_FALSE(back.landscape);

    // 0 is a real value for adjustOri and is written, unlike -1. A single dialog size of 0
    // suppresses both.
    m.adjustOri = 0;
    m.dlgSizeX = 5;
    m.dlgSizeY = 0;
    EXPECT_EQ(RecordText<CropMargins>(FormatCropMargins, m).find("DlgSize"), std::string::npos);
    EXPECT_NE(RecordText<CropMargins>(FormatCropMargins, m).find(", AdjustOri=0"), std::string::npos);
}

TEST(ParameterRecords, KeepProportionsSetsBothFlagsOnlyForZeroToTwo) {
    struct Case {
        const char* text;
        bool keep;
        bool keep2;
    };
    // Before each read: keepProportions false, keepProportions2 true.
    const Case cases[] = {{"KeepProportions=0", false, false},
                          {"KeepProportions=1", true, false},
                          {"KeepProportions=2", true, true},
                          {"KeepProportions=3", false, true},
                          {"KeepProportions=-1", false, true}};
    for (const Case& c : cases) {
        // False with true is a pair that none of the valid numbers 0, 1 and 2 produces. Finding it
        // afterwards for 3 and -1 proves that the parser left both flags as they were.
        ScaleParams s;
        s.keepProportions = false;
        s.keepProportions2 = true;
        ASSERT_TRUE(ParseScaleParams(c.text, s));
        EXPECT_EQ(s.keepProportions, c.keep) << c.text;
        EXPECT_EQ(s.keepProportions2, c.keep2) << c.text;
    }
    // With both flags set the two are folded into the single number 2, the counterpart of the
    // reading above.
    ScaleParams both{true, true, true, 800, 600};
    EXPECT_EQ(RecordText<ScaleParams>(FormatScaleParams, both),
              "KeepProportions=2, AllowEnlarge=1, MaximumHorizontalSize=800, MaximumVerticalSize=600, "
              "ExtraParam=|SCALE|");
}

// Copy is written only from 2 to 10000. Zero, one and anything larger leave the item out, and a
// text without it reads as one copy.
TEST(ParameterRecords, CropAspectCopiesAndPadColour) {
    struct Case {
        int32_t copies;
        const char* tail;
    };
    const Case cases[] = {{0, "PadColor=0000ff"},
                          {1, "PadColor=0000ff"},
                          {2, "PadColor=0000ff, Copy=2"},
                          {10000, "PadColor=0000ff, Copy=10000"},
                          {10001, "PadColor=0000ff"}};
    for (const Case& c : cases) {
        CropAspect a;
        a.padColor = 255;
        a.copies = c.copies;
        const std::string text = RecordText<CropAspect>(FormatCropAspect, a);
        EXPECT_EQ(text.substr(text.find("PadColor")), c.tail) << c.copies;
    }
    CropAspect a;
    // PadColor is hexadecimal, so ff is 255. Reading holds Copy between 1 and 1000, a lower limit
    // than the writer's, and raises a ratio part of 0 to 1.
    ASSERT_TRUE(ParseCropAspect("PadColor=ff, Copy=5000, AspectRatioX=0", a));
    EXPECT_EQ(a.padColor, 255);
    EXPECT_EQ(a.copies, 1000);
    EXPECT_EQ(a.aspectRatioX, 1);
    // Hexadecimal 1000000 is 16777216, which fits 32 bits but is one above the largest colour, so
    // it is held at 16777215.
    ASSERT_TRUE(ParseCropAspect("Copy=0, PadColor=1000000", a));
    EXPECT_EQ(a.copies, 1);
    EXPECT_EQ(a.padColor, 16777215);
}

// Points are numbered from 1, so index 12 is the last one. N=20 is held at 12, and each point up
// to the count is set, with 0.5 for a missing coordinate; that is why the 0.75 put into x[12]
// disappears. E11=70 is held at 50.
TEST(ParameterRecords, RedEyePointsReadAtMostTwelveByTheirExactKeys) {
    RedEyePoints p;
    p.x[12] = 0.75;
    ASSERT_TRUE(ParseRedEyePoints("N=20, X11=0.9, E11=70, Y1=0.2", p));
    EXPECT_EQ(p.count, 12);
    EXPECT_EQ(p.x[1], 0.5);  // "X1=" is not inside "X11="
    EXPECT_EQ(p.y[1], 0.2);
    EXPECT_EQ(p.x[11], 0.9);
    EXPECT_EQ(p.e[11], 50);
    EXPECT_EQ(p.x[12], 0.5);

    RedEyePoints q;
    q.x[2] = 0.75;
    ASSERT_TRUE(ParseRedEyePoints("N=1, X1=0.3", q));
    EXPECT_EQ(q.count, 1);
    EXPECT_EQ(q.x[2], 0.75);  // above the count: kept
}

// One quarter turn takes (x, y) to (1 - y, x): (0.2, 0.3) becomes (0.7, 0.2), then (0.8, 0.7),
// then (0.3, 0.8). E and F are not positions and stay the same.
TEST(ParameterRecords, RedEyePointsAreTurnedByQuarterTurnsWhenWritten) {
    RedEyePoints p;
    p.count = 1;
    p.x[1] = 0.2;
    p.y[1] = 0.3;
    p.e[1] = -4;
    p.f[1] = 7;
    const char* expected[] = {"N=1, X1=0.2000, Y1=0.3000, E1=-4, F1=7", "N=1, X1=0.7000, Y1=0.2000, E1=-4, F1=7",
                              "N=1, X1=0.8000, Y1=0.7000, E1=-4, F1=7", "N=1, X1=0.3000, Y1=0.8000, E1=-4, F1=7"};
    for (int turns = 0; turns < 4; ++turns) {
        char buffer[200];
        ASSERT_TRUE(FormatRedEyePoints(buffer, sizeof buffer, p, turns));
        EXPECT_STREQ(buffer, expected[turns]) << turns;
    }
    RedEyePoints full;
    full.count = 12;
    char big[1024];
    ASSERT_TRUE(FormatRedEyePoints(big, sizeof big, full, 0));
    RedEyePoints back;
    ASSERT_TRUE(ParseRedEyePoints(big, back));
    EXPECT_EQ(back.count, 12);
    // A missing coordinate would read as 0.5, so 0.0 shows that the twelfth point was really
    // written and found again.
    EXPECT_EQ(back.x[12], 0.0);
}

// An out-of-range number reads as no number (the member's default); the
// reader names the first such key for the filter's trace line.
TEST(ParameterRecords, AnOutOfRangeNumberReadsAsNoNumberAndIsNamed) {
    struct Case {
        const char* text;
        const char* key;
    };
    const Case crop[] = {{"LeftMargin=nan, RightMargin=0.5", "LeftMargin="},
                         {"RightMargin=0.5, FixRatio=inf", "FixRatio="},
                         {"RightMargin=0.5, TopMargin=1e999", "TopMargin="},
                         {"RightMargin=0.5, AdjustOri=99999999999", "AdjustOri="}};
    // One set of expectations serves the four texts: each gives a valid RightMargin, and the
    // refused member ends at the same read default as the members whose keys are missing. False
    // therefore does not mean an unusable record, only that some number was replaced.
    for (const Case& c : crop) {
        CropMargins m;
        const char* key = nullptr;
        EXPECT_FALSE(ParseCropMargins(c.text, m, &key)) << c.text;
        EXPECT_STREQ(key, c.key);
        EXPECT_EQ(m.rightMargin, 0.5) << c.text;
        EXPECT_EQ(m.adjustOri, -1) << c.text;  // the default on read
        EXPECT_EQ(m.fixRatio, -1.0) << c.text;
        EXPECT_EQ(m.topMargin, 1.0) << c.text;
    }
    RotCropParams rc;
    rc.angle = 2;
    // The key argument may be left out. The angle set to 2 beforehand becomes 0, the read default,
    // so a refused number does not keep the old value as the scanners do.
    EXPECT_FALSE(ParseRotCropParams("LeftMargin=0.2, Angle=nan", rc));
    EXPECT_EQ(rc.crop.leftMargin, 0.2);
    EXPECT_EQ(rc.angle, 0.0);
    RotateParams rot;
    EXPECT_FALSE(ParseRotateParams("Angle=-inf, CenterX=4", rot));
    EXPECT_EQ(rot.angle, 0.0);
    EXPECT_EQ(rot.centerX, 4);
    ScaleParams scale;
    // 4294967296 is 2 to the 32nd and would wrap to 0 if it were cut to 32 bits; the default 100
    // is expected instead.
    EXPECT_FALSE(ParseScaleParams("MaximumHorizontalSize=4294967296", scale));
    EXPECT_EQ(scale.maxHorizontalSize, 100);
    Scale100Params s100;
    EXPECT_FALSE(ParseScale100Params("HorizontalProz=-2147483649", s100));
    EXPECT_EQ(s100.horizontalProz, 100);
    CropAspect aspect;
    // Read as hexadecimal, these nine digits need more than 32 bits, so the default applies and
    // not the clamp.
    EXPECT_FALSE(ParseCropAspect("PadColor=123456789", aspect));
    EXPECT_EQ(aspect.padColor, 16777215);
    PrintPadParams pad;
    EXPECT_FALSE(ParsePrintPadParams("PPI=nan", pad));
    EXPECT_EQ(pad.ppi, 100.0);
    PrintScaleParams print;
    EXPECT_FALSE(ParsePrintScaleParams("PrintTurn=9999999999", print));
    EXPECT_FALSE(print.printTurn);
    RedEyePoints points;
    const char* key = nullptr;
    // The refused X2 stands before X1 in the text, yet X1 is still read.
    EXPECT_FALSE(ParseRedEyePoints("N=2, X2=nan, X1=0.25", points, &key));
    EXPECT_STREQ(key, "X2=");
    EXPECT_EQ(points.count, 2);
    EXPECT_EQ(points.x[1], 0.25);
    EXPECT_EQ(points.x[2], 0.5);
    // A point above the count is not read, so nothing is out of range.
    EXPECT_TRUE(ParseRedEyePoints("N=1, X2=nan", points));
}

// A refused write must leave the buffer as it was, without a cut text or even a terminating zero.
// The 'z' in the first byte would reveal either.
TEST(ParameterRecords, WritersWriteNothingIntoABufferTooShort) {
    char buffer[20];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_FALSE(FormatCropMargins(buffer, sizeof buffer, CropMargins{}));
    EXPECT_EQ(buffer[0], 'z');
    RotateParams huge;
    // Written with three decimals, 1e300 takes more than 300 characters, so a buffer that is ample
    // for usual angles is too short.
    huge.angle = 1e300;
    char text[100];
    text[0] = 'z';
    EXPECT_FALSE(FormatRotateParams(text, sizeof text, huge));
    EXPECT_EQ(text[0], 'z');
    EXPECT_FALSE(FormatPrintScaleParams(nullptr, 100, PrintScaleParams{}));
}

TEST(FitMarginsToRatio, FitsAroundTheCentreInsideThePicture) {
    struct Case {
        double ratio;
        int resW, resH;
        // Left, bottom, right, top is the order in which the function takes the margins; the
        // CropMargins texts put right before bottom.
        double l, b, r, t;  // in
        double L, B, R, T;  // out
    };
    const Case cases[] = {
        {1.5, 300, 200, 0, 0, 1, 1, 0, 0, 1, 1},
        {1.0, 300, 200, 0, 0, 1, 1, 1.0 / 6, 0, 5.0 / 6, 1},
        {0.0, 300, 200, 0.1, 0.2, 0.3, 0.4, 0.1, 0.2, 0.3, 0.4},
        {-2.0, 300, 200, 0.1, 0.2, 0.3, 0.4, 0.1, 0.2, 0.3, 0.4},
        // Wide ratio on a small cut near the left: width stays, height shrinks.
        {2.0, 100, 100, 0.0, 0.4, 0.2, 0.5, 0.0, 0.4, 0.2, 0.5},
        // Wanted width beyond the picture: held at 1, the centre pushed inside.
        {4.0, 100, 100, 0.5, 0.0, 1.0, 1.0, 0.0, 0.375, 1.0, 0.625},
        // Tall ratio: the height stays, the width shrinks.
        {0.25, 100, 100, 0.0, 0.0, 1.0, 1.0, 0.375, 0.0, 0.625, 1.0},
    };
    for (const Case& c : cases) {
        // The margins are changed in place, so copies are passed and the case keeps its input.
        double l = c.l, b = c.b, r = c.r, t = c.t;
        FitMarginsToRatio(c.ratio, 1, 1, c.resW, c.resH, l, b, r, t);
        // The tolerance is needed because values such as 1/6 have no exact double.
        EXPECT_NEAR(l, c.L, 1e-12) << c.ratio;
        EXPECT_NEAR(b, c.B, 1e-12) << c.ratio;
        EXPECT_NEAR(r, c.R, 1e-12) << c.ratio;
        EXPECT_NEAR(t, c.T, 1e-12) << c.ratio;
    }
}

}  // namespace
