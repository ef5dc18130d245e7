#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "VeviVevade/color/geometry/RedEyeFilter.h"
#include "tests/VeviVevade/support/FilterHolder.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"

namespace {

using namespace tonetest;
using filtertest::MakeFilter;

void SetRgb(RowPicture& p, int x, int y, int red, int green, int blue) {
    unsigned char* px = p.Pixel(x, y);
    px[0] = static_cast<unsigned char>(blue), px[1] = static_cast<unsigned char>(green);
    px[2] = static_cast<unsigned char>(red);
}

// A face-coloured picture with a disc of `radius` around (cx, cy) in another
// colour.
void Eye(RowPicture& p, int cx, int cy, int radius, Rgb skin, Rgb disc) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool in = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
            const Rgb& c = in ? disc : skin;
            SetRgb(p, x, y, c[0], c[1], c[2]);
        }
}

struct Outcome {
    HRESULT hr;
    std::vector<CRedEyeFilter::PointResult> points;
};

Outcome RedEye(const std::string& text, RowPicture& in, RowPicture& out) {
    BandSourcePicture source(in);
    auto filter = MakeFilter<CRedEyeFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, text.c_str());
    Outcome run{filtertest::PullAll(*filter, out), filter->LastPoints()};
    filter->SetSource(nullptr);
    return run;
}

// x, y of a pixel as the relative click text of point 1.
std::string Click(int x, int y, const RowPicture& p, int e = 0, int f = 0) {
    char text[128];
    std::snprintf(text, sizeof text, "N=1, X1=%.4f, Y1=%.4f, E1=%d, F1=%d", (x + 0.5) / p.width, (y + 0.5) / p.height,
                  e, f);
    return text;
}

TEST(RedEyeFilter, PiecesFollowTheirRules) {
    struct Classified {
        Rgb colour;
        CRedEyeFilter::ColourClass cls;
    } classes[] = {
        {{255, 0, 0}, CRedEyeFilter::kRed},       {{250, 250, 250}, CRedEyeFilter::kWhite},
        {{90, 230, 120}, CRedEyeFilter::kCat},    {{40, 120, 60}, CRedEyeFilter::kGreen},
        {{40, 60, 120}, CRedEyeFilter::kBlue},    {{100, 100, 100}, CRedEyeFilter::kRed},  // ties go to red
        {{235, 245, 225}, CRedEyeFilter::kWhite},                                          // bright and nearly grey
        {{200, 240, 180}, CRedEyeFilter::kCat},  // 620: not bright enough for white
    };
    for (const Classified& c : classes)
        EXPECT_EQ(CRedEyeFilter::ClassifyClick(c.colour[0], c.colour[1], c.colour[2]), c.cls)
            << c.colour[0] << "," << c.colour[1] << "," << c.colour[2];

    EXPECT_EQ(CRedEyeFilter::DarkeningExponent(-50), 1.0);
    EXPECT_EQ(CRedEyeFilter::DarkeningExponent(0), 1.5);
    EXPECT_EQ(CRedEyeFilter::DarkeningExponent(50), 10.0);
    struct Grey {
        CRedEyeFilter::ColourClass cls;
        int e;
        Rgb colour;
        int grey;
    } greys[] = {
        {CRedEyeFilter::kRed, -50, {200, 100, 84}, 128},   // mean 128 stays
        {CRedEyeFilter::kRed, 0, {200, 100, 84}, 90},      // 255 x (128/255)^1.5
        {CRedEyeFilter::kCat, -50, {128, 128, 130}, 64},   // exponent doubled: 255 x (128/255)^2
        {CRedEyeFilter::kWhite, 0, {250, 250, 250}, 235},  // 250 - 0.5 x 30
        {CRedEyeFilter::kWhite, 50, {30, 30, 30}, 0},      // 30 - 270, held at 0
    };
    for (const Grey& g : greys)
        EXPECT_EQ(CRedEyeFilter::ReplacementGrey(g.cls, CRedEyeFilter::DarkeningExponent(g.e), g.colour[0], g.colour[1],
                                                 g.colour[2]),
                  g.grey)
            << g.cls << " e " << g.e;

    // f moves the threshold from the searched t (-50) to the clicked m (50).
    EXPECT_EQ(CRedEyeFilter::AdjustRedThreshold(40, 190, -50), 40);
    EXPECT_EQ(CRedEyeFilter::AdjustRedThreshold(40, 190, 50), 190);
    EXPECT_EQ(CRedEyeFilter::AdjustRedThreshold(40, 190, 0), 70);
    EXPECT_EQ(CRedEyeFilter::AdjustRedThreshold(40, 190, 25), 130);
    EXPECT_EQ(CRedEyeFilter::AdjustRedThreshold(100, 60, 0), 150);  // clicked below t
    EXPECT_EQ(CRedEyeFilter::AdjustRedThreshold(100, 60, -50), 100);
}

TEST(RedEyeFilter, RedPupilBecomesGreyInsideItsEdge) {
    RowPicture in(80, 60), out(80, 60);
    const Rgb skin{200, 150, 120}, pupil{220, 30, 30};
    Eye(in, 40, 30, 6, skin, pupil);
    in.Mask(3, 3) = 77;
    const Outcome run = RedEye(Click(40, 30, in, -50, 0), in, out);
    ASSERT_EQ(run.hr, S_OK);
    ASSERT_EQ(run.points.size(), 1u);
    EXPECT_EQ(run.points[0].cls, CRedEyeFilter::kRed);
    // The window reaches 40 pixels each way, held to the picture.
    EXPECT_EQ(run.points[0].x0, 0);
    EXPECT_EQ(run.points[0].x1, 79);
    EXPECT_EQ(run.points[0].y1, 59);
    EXPECT_GT(run.points[0].replaced, 100);
    // Inside the pupil every pixel is its mean as a grey (e -50: exponent 1),
    // outside the disc's edge the skin stays; the mask passes.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const int d2 = (x - 40) * (x - 40) + (y - 30) * (y - 30);
            const unsigned char* p = out.Pixel(x, y);
            if (d2 <= 16) {
                ASSERT_EQ(p[0], 93) << x << "," << y;
                ASSERT_EQ(p[2], 93) << x << "," << y;
            } else if (d2 > 64) {
                ASSERT_EQ(p[2], skin[0]) << x << "," << y;
                ASSERT_EQ(p[1], skin[1]) << x << "," << y;
            }
        }
    EXPECT_EQ(out.mask, in.mask);

    // f 50 takes the clicked measure (220 - 30 = 190) as threshold; f -50 the
    // searched one, which f 0 moves a fifth of the way.
    const int searched = RedEye(Click(40, 30, in, 0, -50), in, out).points[0].threshold;
    EXPECT_EQ(RedEye(Click(40, 30, in, 0, 50), in, out).points[0].threshold, 190);
    EXPECT_EQ(RedEye(Click(40, 30, in, 0, 0), in, out).points[0].threshold, searched + (190 - searched) / 5);
    EXPECT_LT(searched, 190);
    EXPECT_GT(searched, 65 - 1);  // above the skin's measure: the region stays in the pupil
}

TEST(RedEyeFilter, GreenReflectionIsReplacedPixelByPixel) {
    // A green reflection on a dark eye: no edge treatment, so every pixel of
    // the 4-connected region of measure >= f + 50 is its grey and every other
    // pixel is unchanged.
    RowPicture in(50, 40), out(50, 40);
    in.Randomize(8, true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            unsigned char* p = in.Pixel(x, y);
            p[1] = static_cast<unsigned char>(p[1] % 40);  // green measure below 40 outside
        }
    Eye(in, 20, 20, 0, {0, 0, 0}, {0, 0, 0});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const int d2 = (x - 20) * (x - 20) + (y - 18) * (y - 18);
            if (d2 <= 9)
                SetRgb(in, x, y, 30 + x, 180, 60);
            else
                SetRgb(in, x, y, in.Pixel(x, y)[2] % 60, in.Pixel(x, y)[1], in.Pixel(x, y)[0] % 60);
        }
    const Outcome run = RedEye(Click(20, 18, in, 20, 0), in, out);
    ASSERT_EQ(run.hr, S_OK);
    EXPECT_EQ(run.points[0].cls, CRedEyeFilter::kGreen);
    EXPECT_EQ(run.points[0].threshold, 50);
    EXPECT_EQ(run.points[0].replaced, 29);  // the disc of radius 3
    const double dK = CRedEyeFilter::DarkeningExponent(20);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const unsigned char* p = in.Pixel(x, y);
            const unsigned char* q = out.Pixel(x, y);
            const int d2 = (x - 20) * (x - 20) + (y - 18) * (y - 18);
            if (d2 <= 9) {
                const unsigned char grey = CRedEyeFilter::ReplacementGrey(CRedEyeFilter::kGreen, dK, p[2], p[1], p[0]);
                ASSERT_TRUE(q[0] == grey && q[1] == grey && q[2] == grey) << x << "," << y;
            } else {
                ASSERT_TRUE(std::equal(p, p + 3, q)) << x << "," << y;
            }
        }
    EXPECT_EQ(out.mask, in.mask);
}

TEST(RedEyeFilter, PointsTextsAndPassThrough) {
    RowPicture in(30, 20), out(30, 20);
    in.Randomize(3, true);
    // No points: the source's picture and mask.
    ASSERT_EQ(RedEye("N=0", in, out).hr, S_OK);
    EXPECT_EQ(out.pixels, in.pixels);
    EXPECT_EQ(out.mask, in.mask);

    // Clicks at exactly 1.0 address the last column and row.
    for (const char* text : {"N=2, X1=1.0, Y1=1.0, X2=0, Y2=0", "N=1, X1=1.0, Y1=0.5, E1=50, F1=-50"})
        EXPECT_EQ(RedEye(text, in, out).hr, S_OK) << text;

    auto filter = MakeFilter<CRedEyeFilter>();
    int type = 0;
    filter->GetType(&type);
    EXPECT_EQ(type, 28);
    void* page = reinterpret_cast<void*>(1);
    EXPECT_EQ(filter->CreateDialog(IID_IUnknown, &page), S_OK);
    EXPECT_EQ(page, nullptr);
    void* info = reinterpret_cast<void*>(1);
    EXPECT_EQ(filter->CreateInfoObject(IID_IUnknown, &info), E_NOINTERFACE);
    EXPECT_EQ(info, nullptr);

    // New points are a change; 13 points are cut to 12.
    EXPECT_FALSE(filter->IsParamChanged());
    std::string thirteen = "N=13";
    for (int i = 1; i <= 13; ++i) thirteen += ", X" + std::to_string(i) + "=0.25";
    ASSERT_EQ(filter->SetParameters(thirteen.c_str(), 1), S_OK);
    EXPECT_TRUE(filter->IsParamChanged());
    EXPECT_EQ(Text(*filter, false, 500), "");
    const std::string written = Text(*filter, false, 501);
    EXPECT_EQ(written.rfind("N=12, X1=0.2500, Y1=0.5000, E1=0, F1=0", 0), 0u) << written;
    EXPECT_EQ(written.find("X13"), std::string::npos);
    filter->AcceptParams();
    EXPECT_FALSE(filter->IsParamChanged());
    EXPECT_EQ(Text(*filter, true, 501), written);
    ASSERT_EQ(filter->SetParameters("N=12, X3=0.75", 1), S_OK);
    EXPECT_TRUE(filter->IsParamChanged());
    // An effect beyond 32 bits reads as none: its default.
    EXPECT_EQ(filter->SetParameters("N=1, X1=0.125, E1=99999999999", 1), S_OK);
    EXPECT_EQ(Text(*filter, false, 501), "N=1, X1=0.1250, Y1=0.5000, E1=0, F1=0");
}

TEST(RedEyeFilter, MissingSourceStopAndFailure) {
    RowPicture in(20, 20), out(20, 20);
    Eye(in, 10, 10, 3, {200, 150, 120}, {220, 30, 30});
    auto filter = MakeFilter<CRedEyeFilter>();
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);  // no source
    BandSourcePicture source(in);
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, Click(10, 10, in).c_str());
    source.blitResult = E_FAIL;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    source.blitResult = S_OK;
    filter->StopBlit(true);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    filter->StopBlit(false);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_FALSE(filter->OutputChanged() || filter->InputChanged());
    EXPECT_EQ(out.Pixel(10, 10)[0], out.Pixel(10, 10)[2]);
    filter->SetSource(nullptr);
}

}  // namespace
