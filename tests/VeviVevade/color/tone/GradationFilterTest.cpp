/*
 * Checks CGradCurvesFilter against a slow reference and fixed values. GradText writes four curves
 * and the switches as a parameter text, while GradationReference builds the expected pixel
 * function from the same curves; ExpectReference receives both. The four curves come in the order
 * master, red, green, blue throughout. Parameters are first set and then accepted, and the later
 * tests pin down which of the two states the texts, the change test and a pull refer to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "VeviVevade/color/tone/GradationFilter.h"
#include "tests/VeviVevade/color/tone/ToneTestSupport.h"

namespace {

using namespace tonetest;
using Curve = std::vector<std::pair<int, int>>;

// Both kinds of table turn these two nodes into t[x] = x, since a spline through two nodes is a
// straight line.
const Curve kIdentity = {{0, 0}, {255, 255}};

// A complete text in the written order; nodes beyond a curve's count are
// written as (255, 255).
std::string GradText(const Curve (&curves)[4], int linear, int yiq, int on) {
    std::string text;
    // The longest piece is the closing one with the three switches: 29 characters and the
    // terminator, so 32 bytes hold it.
    char item[32];
    const char letters[] = "LRGB";
    for (int c = 0; c < 4; ++c) {
        std::snprintf(item, sizeof item, "n%c=%.2d, ", letters[c], static_cast<int>(curves[c].size()));
        text += item;
    }
    // All x values of all four curves come before the first y value, and each curve takes twelve
    // slots whatever its count.
    for (int axis = 0; axis < 2; ++axis)
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 12; ++i) {
                const auto& curve = curves[c];
                const int v = i < static_cast<int>(curve.size()) ? (axis == 0 ? curve[i].first : curve[i].second) : 255;
                // Node numbers in the text start at 1: the first x of the master curve is written
                // as "xL1=000, ".
                std::snprintf(item, sizeof item, "%c%c%d=%.3d, ", axis == 0 ? 'x' : 'y', letters[c], i + 1, v);
                text += item;
            }
    std::snprintf(item, sizeof item, "Linear=%d, YIQOn=%d, FilterOn=%d", linear, yiq, on);
    return text + item;
}

// ---- A plain reference of the tables and the pixel mappings ----

std::vector<int> PolylineTable(const Curve& n) {
    std::vector<int> t(256);
    const int last = static_cast<int>(n.size()) - 1;
    for (int x = 0; x < n[0].first; ++x) t[x] = n[0].second;
    for (int i = 1; i <= last; ++i) {
        // The x values must rise strictly, or this divides by zero.
        const double slope = double(n[i].second - n[i - 1].second) / (n[i].first - n[i - 1].first);
        // Both ends are included, so an inner node is written by two segments with the same value.
        // Adding 0.5 rounds to the nearest integer: from (0, 0) to (128, 200), x = 32 gives 50.
        for (int x = n[i - 1].first; x <= n[i].first; ++x)
            t[x] = int(n[i - 1].second + (x - n[i - 1].first) * slope + 0.5);
    }
    for (int x = n[last].first; x < 256; ++x) t[x] = n[last].second;
    return t;
}

// A natural cubic spline: M holds the second derivative at each node and stays 0 at both ends. The
// inner values solve a system in which each node is tied only to its two neighbours. With two
// nodes the solving loops do not run, and the straight line remains.
std::vector<int> SmoothTable(const Curve& n) {
    const int count = static_cast<int>(n.size());
    std::vector<double> h(count), d(count), r(count), M(count, 0.0);
    for (int k = 1; k < count; ++k) h[k] = n[k].first - n[k - 1].first;
    for (int k = 1; k < count - 1; ++k) {
        d[k] = 2.0 * (n[k + 1].first - n[k - 1].first);
        r[k] = 6 * (double(n[k + 1].second - n[k].second) / h[k + 1] - double(n[k].second - n[k - 1].second) / h[k]);
    }
    // Forward elimination: each row loses its term in the node before it, so the order must be
    // ascending.
    for (int k = 1; k < count - 2; ++k) {
        d[k + 1] -= h[k + 1] * h[k + 1] / d[k];
        r[k + 1] -= r[k] * h[k + 1] / d[k];
    }
    // Back substitution needs M[k + 1] first and therefore runs downwards, starting from the 0 at
    // the last node.
    for (int k = count - 2; k >= 1; --k) M[k] = (r[k] - h[k + 1] * M[k + 1]) / d[k];
    std::vector<int> t(256);
    for (int x = 0; x < n[0].first; ++x) t[x] = n[0].second;
    for (int x = n[0].first; x <= n[count - 1].first; ++x) {
        // Finds the segment whose right node is the first at or beyond x; at the first node itself
        // k stays 1 and u is 0.
        int k = 1;
        while (n[k].first < x) ++k;
        const double u = double(x - n[k - 1].first) / h[k];
        // The line between the two nodes plus a cubic term that is 0 at both of them. For (0, 0),
        // (128, 200), (255, 255) and x = 64: M[1] is about -0.01329, the term about 13.6, so s =
        // 113.6 and the table holds 114.
        const double s =
            u * n[k].second + (1 - u) * n[k - 1].second +
            ((u * u * u - u) * M[k] + ((1 - u) * (1 - u) * (1 - u) - (1 - u)) * M[k - 1]) * h[k] * h[k] / 6;
        // A spline can swing past its nodes, so values outside 0..255 are cut off.
        t[x] = std::clamp(int(s + 0.5), 0, 255);
    }
    for (int x = n[count - 1].first; x < 256; ++x) t[x] = n[count - 1].second;
    return t;
}

// Cuts the fraction instead of rounding, so 254.76 becomes 254.
int LimitTruncate(double v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); }

// The pixel mapping of a complete setting, from the description of the filter.
std::function<void(unsigned char*)> GradationReference(const Curve (&curves)[4], bool linear, bool yiq) {
    std::vector<int> t[4];
    for (int c = 0; c < 4; ++c) t[c] = linear ? PolylineTable(curves[c]) : SmoothTable(curves[c]);
    double inverse[3][3];
    {
        auto filter = filtertest::MakeFilter<CGradCurvesFilter>();
        // The matrix is taken from a filter, so reference and filter work with identical doubles;
        // TableValues compares its entries with constants.
        std::copy(&filter->YiqToRgb()[0][0], &filter->YiqToRgb()[0][0] + 9, &inverse[0][0]);
    }
    // Captures tables and matrix by value, as the returned function outlives these locals.
    return [=](unsigned char* p) {
        const int B = p[0], G = p[1], R = p[2];
        if (!yiq) {
            // The master curve is applied first and its result is the index into the colour's own
            // curve.
            p[2] = static_cast<unsigned char>(t[1][t[0][R] & 255]);
            p[1] = static_cast<unsigned char>(t[2][t[0][G] & 255]);
            p[0] = static_cast<unsigned char>(t[3][t[0][B] & 255]);
            return;
        }
        const double Y = t[0][(77 * R + 151 * G + 28 * B) >> 8];
        const double I = 0.596 * R - 0.275 * G - 0.321 * B;
        const double Q = 0.212 * R - 0.523 * G + 0.311 * B;
        p[2] =
            static_cast<unsigned char>(t[1][LimitTruncate(inverse[0][0] * Y + inverse[0][1] * I + inverse[0][2] * Q)]);
        p[1] =
            static_cast<unsigned char>(t[2][LimitTruncate(inverse[1][0] * Y + inverse[1][1] * I + inverse[1][2] * Q)]);
        p[0] =
            static_cast<unsigned char>(t[3][LimitTruncate(inverse[2][0] * Y + inverse[2][1] * I + inverse[2][2] * Q)]);
    };
}

TEST(GradCurvesFilter, MatchesTheReference) {
    const Curve identity[4] = {kIdentity, kIdentity, kIdentity, kIdentity};
    const Curve inverse[4] = {{{0, 255}, {255, 0}}, kIdentity, kIdentity, kIdentity};
    // Covers different shapes at once: five nodes, a curve that starts and ends inside the range,
    // two nodes off the corners, and a zigzag with all twelve nodes.
    const Curve bent[4] = {{{0, 10}, {60, 90}, {128, 120}, {200, 230}, {250, 250}},
                           {{20, 0}, {128, 160}, {235, 255}},
                           {{0, 30}, {255, 220}},
                           {{0, 0},
                            {30, 60},
                            {60, 40},
                            {90, 120},
                            {120, 100},
                            {150, 180},
                            {180, 160},
                            {210, 240},
                            {220, 200},
                            {230, 250},
                            {240, 230},
                            {255, 255}}};
    // The cases refer to the arrays above and do not copy them, so those must live as long as the
    // table.
    struct Case {
        const Curve (&curves)[4];
        bool linear, yiq;
    } cases[] = {
        {identity, true, false}, {identity, false, false}, {inverse, true, false},
        {inverse, true, true},   {identity, false, true},  {bent, true, false},
        {bent, false, false},    {bent, true, true},       {bent, false, true},
    };
    for (const Case& c : cases) {
        const std::string text = GradText(c.curves, c.linear, c.yiq, 1);
        SCOPED_TRACE(text);
        ExpectReference<CGradCurvesFilter>(text.c_str(), GradationReference(c.curves, c.linear, c.yiq));
    }
    // The identity changes nothing in component mode, either table mode.
    for (int linear : {0, 1})
        ExpectReference<CGradCurvesFilter>(GradText(identity, linear, 0, 1).c_str(), [](unsigned char*) {});
    // FilterOn 0: rows as delivered whatever the curves.
    ExpectReference<CGradCurvesFilter>(GradText(bent, 1, 1, 0).c_str(), [](unsigned char*) {});
}

TEST(GradCurvesFilter, TableValues) {
    // YIQ rebuilds each pixel from its luminance index.
    const Curve identity[4] = {kIdentity, kIdentity, kIdentity, kIdentity};
    EXPECT_EQ(Apply<CGradCurvesFilter>(GradText(identity, 0, 1, 1).c_str(), {{255, 0, 0}, {200, 100, 50}}),
              (std::vector<Rgb>{{254, 0, 0}, {199, 99, 49}}));
    const Curve inverse[4] = {{{0, 255}, {255, 0}}, kIdentity, kIdentity, kIdentity};
    EXPECT_EQ(Apply<CGradCurvesFilter>(GradText(inverse, 1, 0, 1).c_str(), {{200, 100, 50}, {0, 255, 7}}),
              (std::vector<Rgb>{{55, 155, 205}, {255, 0, 248}}));

    // Flat beyond the first and the last node.
    const Curve ends[4] = {{{50, 80}, {200, 100}}, kIdentity, kIdentity, kIdentity};
    for (int linear : {0, 1}) {
        const auto curve = GreyCurve<CGradCurvesFilter>(GradText(ends, linear, 0, 1).c_str());
        for (int i = 0; i <= 50; ++i) ASSERT_EQ(curve[i], 80) << i;
        for (int i = 200; i < 256; ++i) ASSERT_EQ(curve[i], 100) << i;
    }

    // Smooth through (0, 0), (128, 200), (255, 255), never below the polyline.
    const Curve bend[4] = {{{0, 0}, {128, 200}, {255, 255}}, kIdentity, kIdentity, kIdentity};
    const auto smooth = GreyCurve<CGradCurvesFilter>(GradText(bend, 0, 0, 1).c_str());
    const auto polyline = GreyCurve<CGradCurvesFilter>(GradText(bend, 1, 0, 1).c_str());
    // The polyline climbs by 200 / 128 up to x = 128 and by 55 / 127 after it: x = 160 gives 200 +
    // 32 * 55 / 127 = 213.86, rounded to 214.
    const int xs[] = {32, 64, 96, 160, 192, 224};
    const int smoothYs[] = {59, 114, 162, 226, 241, 250}, polylineYs[] = {50, 100, 150, 214, 228, 242};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(smooth[xs[i]], smoothYs[i]) << xs[i];
        EXPECT_EQ(polyline[xs[i]], polylineYs[i]) << xs[i];
    }
    // Holds for this curve because it flattens at the middle node, so the spline bulges upwards; a
    // curve that steepens there would dip below the lines.
    for (int x = 0; x < 256; ++x) ASSERT_GE(smooth[x], polyline[x]) << x;

    // The colour curves act after the master curve.
    const Curve red[4] = {kIdentity, {{0, 100}, {255, 100}}, kIdentity, kIdentity};
    EXPECT_EQ(Apply<CGradCurvesFilter>(GradText(red, 1, 0, 1).c_str(), {{3, 4, 5}}), (std::vector<Rgb>{{100, 4, 5}}));

    // The inverse of the YIQ matrix.
    auto filter = filtertest::MakeFilter<CGradCurvesFilter>();
    const double expected[3][3] = {{1, 0.955688, 0.619858}, {1, -0.271582, -0.646874}, {1, -1.108177, 1.705065}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(filter->YiqToRgb()[r][c], expected[r][c], 2e-6) << r << c;
}

TEST(GradCurvesFilter, ParameterText) {
    auto filter = filtertest::MakeFilter<CGradCurvesFilter>();
    // A new filter's current and accepted parameters differ, as the two texts below show, so the
    // change test reports true before anything is set.
    EXPECT_TRUE(filter->IsParamChanged());
    const std::string current = Text(*filter, false);
    EXPECT_EQ(current.substr(0, 57), "nL=02, nR=02, nG=02, nB=02, xL1=000, xL2=255, xL3=255, xL");
    EXPECT_NE(current.find("xL12=255, xR1=255,"), std::string::npos);
    EXPECT_NE(current.find("yB11=255, yB12=255, Linear=0, YIQOn=0, FilterOn=0"), std::string::npos);
    // The text ends right after the ten characters of "FilterOn=0".
    EXPECT_EQ(current.size(), current.rfind("FilterOn=0") + 10);
    const std::string accepted = Text(*filter, true);
    EXPECT_EQ(accepted.substr(0, 54), "nL=03, nR=03, nG=03, nB=03, xL1=255, xL2=127, xL3=000,");
    EXPECT_NE(accepted.find("Linear=1, YIQOn=1, FilterOn=1"), std::string::npos);
    // The limit is 1001 whatever the length of the text: the texts here are at most 945 characters
    // long and are still withheld at 1000.
    EXPECT_EQ(Text(*filter, false, 1000), "");
    EXPECT_EQ(Text(*filter, false, 1001), current);

    // The longest text fits with room to spare, and reads back as it stands.
    Curve full;
    // Twelve nodes with strictly rising x from 100 to 210 and y from 255 down to 244, so every
    // number has three digits.
    for (int i = 0; i < 12; ++i) full.push_back({100 + i * 10, 255 - i});
    const Curve all[4] = {full, full, full, full};
    const std::string longest = GradText(all, 1, 1, 1);
    Accept(*filter, longest.c_str());
    // Once accepted, both states are the same and both texts repeat the input.
    EXPECT_FALSE(filter->IsParamChanged());
    EXPECT_EQ(Text(*filter, false), longest);
    EXPECT_EQ(Text(*filter, true), longest);
    // Four counts of 7 characters, eight groups of twelve values at 111 each and 29 for the
    // switches: 28 + 888 + 29 = 945.
    EXPECT_LE(longest.size(), 945u);

    // "xL1" inside "xL10=" does not set node 1.
    EXPECT_EQ(filter->SetParameters("xL10=185", 1), S_OK);
    EXPECT_EQ(filter->CurrentParams().nodes[0][0][0], 100);
    EXPECT_EQ(filter->CurrentParams().nodes[0][9][0], 185);

    // Texts that would leave a curve outside the model are refused whole.
    const GradationParams before = filter->CurrentParams();
    // Counts must be 2 to 12, values 0 to 255, and x must rise strictly. The second text also
    // carries a valid Linear=0, which must not be stored when the count beside it is refused.
    for (const char* text :
         {"nL=13", "nR=01, Linear=0", "nG=00", "xB12=256", "yL3=-1", "xL2=100, xL3=099"}) {
        EXPECT_EQ(filter->SetParameters(text, 1), E_INVALIDARG) << text;
        EXPECT_TRUE(filter->CurrentParams() == before) << text;
    }
    // A number beyond 32 bits reads as none: the node stays.
    EXPECT_EQ(filter->SetParameters("xR1=99999999999", 1), S_OK);
    EXPECT_TRUE(filter->CurrentParams() == before);
    EXPECT_EQ(filter->SetParameters(nullptr, 1), E_POINTER);
    // A count that brings in nodes out of order is refused too.
    Accept(*filter, GradText({kIdentity, kIdentity, kIdentity, kIdentity}, 1, 0, 1).c_str());
    EXPECT_EQ(filter->SetParameters("nL=03", 1), E_INVALIDARG);  // third node (255, 255) after (255, 255)
    // The rules are checked on the outcome of the whole text: moving node 2 to (128, 128) in the
    // same call makes the third node valid.
    EXPECT_EQ(filter->SetParameters("nL=03, xL2=128, yL2=128", 1), S_OK);
}

TEST(GradCurvesFilter, PullReadsAcceptedNodesAndFailsAsItSources) {
    const Curve identity[4] = {kIdentity, kIdentity, kIdentity, kIdentity};
    // Run once through the component path and once through the YIQ path.
    ExpectFailureAndStop<CGradCurvesFilter>(GradText(identity, 1, 0, 1).c_str());
    ExpectFailureAndStop<CGradCurvesFilter>(GradText(identity, 0, 1, 1).c_str());

    // Nodes and counts set after the change test wait for the next one.
    RowPicture in(4, 1), out(4, 1);
    in.Fill(10, 20, 30);
    BandSourcePicture source(in);
    auto filter = filtertest::MakeFilter<CGradCurvesFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, GradText(identity, 1, 0, 1).c_str());
    const Curve inverse[4] = {{{0, 255}, {128, 100}, {255, 0}}, kIdentity, kIdentity, kIdentity};
    // Set but not accepted: had these curves been used, red 30 would come out as 219 instead of
    // 30.
    ASSERT_EQ(filter->SetParameters(GradText(inverse, 1, 0, 1).c_str(), 1), S_OK);
    ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
    // The picture was filled as blue 10, green 20, red 30; reading bytes 2, 1, 0 gives red first.
    EXPECT_EQ((Rgb{out.Pixel(0, 0)[2], out.Pixel(0, 0)[1], out.Pixel(0, 0)[0]}), (Rgb{30, 20, 10}));
    filter->SetSource(nullptr);
}

}  // namespace
