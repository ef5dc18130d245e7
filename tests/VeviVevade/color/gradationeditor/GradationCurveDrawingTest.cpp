#include <gtest/gtest.h>

#include <cstring>

#include "Platform/gdi/Text.h"
#include "VeviVevade/color/tone/GradationCurve.h"

namespace {

// A white 24-bit top-down section of the editor's client size.
struct Surface {
    Surface() {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, 0, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        std::memset(bits, 255, static_cast<size_t>(Stride() * kHeight));
        old = SelectObject(dc, bitmap);
        font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "TimesNewRoman");  // the editor's
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteObject(font);
        DeleteDC(dc);
    }
    static constexpr int kWidth = 320, kHeight = 400;
    int Stride() const { return (kWidth * 3 + 3) & ~3; }
    COLORREF At(int x, int y) const {
        const BYTE* p = bits + y * Stride() + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    HFONT font;
    BYTE* bits;
};

constexpr COLORREF kBackground = RGB(255, 255, 210);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// The editor's curve: origin (25, 110), so value (x, y) is pixel (25 + x, 365 - y).
CGradationCurve EditorCurve() {
    CGradationCurve curve;
    curve.SetOrigin(25, 110);
    return curve;
}

TEST(GradationCurveDrawingTest, FrameFillsTheBoxAndGridDotsItsStepsWithSolidCentreLines) {
    Surface s;
    const CGradationCurve curve = EditorCurve();
    curve.DrawFrame(s.dc, s.font, false, kBackground);
    EXPECT_EQ(s.At(25, 110), RGB(0, 0, 0));     // outline: the DC's black pen
    EXPECT_EQ(s.At(280, 365), RGB(0, 0, 0));    // the box runs to originX + Width + 1, excluded
    EXPECT_EQ(s.At(281, 366), RGB(255, 255, 255));
    EXPECT_EQ(s.At(100, 200), kBackground);
    bool label = false;  // "  0" .. "255" below the box
    for (int y = 376; y < 395; ++y)
        for (int x = 270; x < 300; ++x) label |= s.At(x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(label);

    curve.DrawGrid(s.dc, s.font, false);
    // Step 1 of 8: the dotted horizontal line at 110 + 255 / 8 = 141.
    EXPECT_EQ(s.At(25, 141), kGrey);
    EXPECT_EQ(s.At(26, 141), kBackground);
    EXPECT_EQ(s.At(27, 141), kGrey);
    // The solid centre lines at 110 + 127 and 25 + 127.
    for (int x = 30; x < 40; ++x) EXPECT_EQ(s.At(x, 237), kGrey) << x;
    for (int y = 120; y < 130; ++y) EXPECT_EQ(s.At(152, y), kGrey) << y;
}

TEST(GradationCurveDrawingTest, ActiveCurveRunsEdgeToEdgeWithMarkersAndTheSelectedOneStandsOut) {
    Surface s;
    CGradationCurve curve = EditorCurve();
    curve.SetLinear(true);
    ASSERT_EQ(curve.AddNodeAt(100, 50), 1);  // selected
    curve.DrawCurve(s.dc, true, RGB(255, 0, 0));
    // Between the nodes (0, 0) and (100, 50): the polyline in the curve's colour.
    EXPECT_EQ(s.At(25 + 50, 365 - 25), RGB(255, 0, 0));
    // Node markers: white inside with the curve's outline; the selected one
    // red inside with a green outline.
    EXPECT_EQ(s.At(25 + 255 - 4, 365 - 255 - 4), RGB(255, 0, 0));
    EXPECT_EQ(s.At(25 + 255 - 2, 365 - 255 + 2), RGB(255, 255, 255));
    EXPECT_EQ(s.At(25 + 100 - 4, 365 - 50), RGB(0, 255, 0));
    EXPECT_EQ(s.At(25 + 100 + 2, 365 - 50 - 1), RGB(255, 0, 0));
}

TEST(GradationCurveDrawingTest, InactiveCurveIsDottedWithoutMarkersAndRunsFlatBeyondItsEnds) {
    Surface s;
    CGradationCurve curve = EditorCurve();
    curve.SetNode(0, 40, 30);
    curve.SetNode(1, 200, 30);
    curve.DrawCurve(s.dc, false, RGB(64, 64, 255));
    // Flat from the left edge at the first node's y; every other pixel set.
    const int y = 365 - 30;
    int set = 0;
    for (int x = 25; x <= 25 + 20; ++x) set += s.At(x, y) == RGB(64, 64, 255);
    EXPECT_EQ(set, 11);
    EXPECT_EQ(s.At(25 + 40 - 4, y - 4), RGB(255, 255, 255));  // no marker
}

TEST(GradationCurveDrawingTest, SmoothCurveFollowsItsSplineTable) {
    Surface s;
    CGradationCurve curve = EditorCurve();
    ASSERT_EQ(curve.AddNodeAt(64, 128), 1);
    curve.DrawCurve(s.dc, false, RGB(0, 0, 0));
    ASSERT_TRUE(curve.ComputeSpline());
    int hits = 0;
    for (int x = 150; x < 200; ++x) {
        const int sy = 365 - curve.Table()[x];
        hits += s.At(25 + x, sy) == RGB(0, 0, 0) || s.At(25 + x, sy - 1) == RGB(0, 0, 0) ||
                s.At(25 + x, sy + 1) == RGB(0, 0, 0);
    }
    EXPECT_GE(hits, 20);  // dotted: about every other pixel of the spline
}

}  // namespace
