// The rotation filter: geometry of the turns and shears, exact quarter
// turns, the shears against a plain per-pixel reference, mask handling,
// parameters and the pull protocol.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "VeviVevade/color/geometry/RotateFilter.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/support/FakePictures.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using filtertest::Accept;
using filtertest::BandSourcePicture;
using filtertest::RowPicture;
using filtertest::Text;

// Angles are written with three decimals, so the filter works on the rounded value and not on the
// double passed in. AlignLeftBottom=0 lets the hotspot follow the rotation; a fresh filter has 1
// there.
std::string AngleText(double angle, bool mirror = false) {
    char text[128];
    std::snprintf(text, sizeof text, "MirrorOn=%d, Angle=%.3f, CenterX=0, CenterY=0, AlignLeftBottom=0", mirror ? 1 : 0,
                  angle);
    return text;
}

// A filter linked to `source`, with the text accepted.
filtertest::FilterPtr<CRotateFilter> Rotation(BandSourcePicture& source, const std::string& text) {
    // The source is linked and its geometry accepted before the text, so the output size is ready
    // when this returns. The filter stays linked to a picture owned by the caller, which is why
    // the tests call SetSource(nullptr) when they are done with it.
    auto filter = filtertest::MakeFilter<CRotateFilter>();
    filtertest::LinkAndAccept(*filter, source);
    Accept(*filter, text);
    return filter;
}

// ---- A plain reference of the turn and the shears ----

struct Px {
    // Channels are int so that differences and weighted products can go below 0 or above 255. The
    // mask m runs from 0, fully present, to 255, absent, and a default pixel is absent black.
    int b = 0, g = 0, r = 0, m = 255;
};

// Rows lie one after the other from row 0 without padding. At does no range check, so a position
// that may fall outside has to pass Inside first.
struct PixelPicture {
    int w = 0, h = 0;
    std::vector<Px> px;
    PixelPicture(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width) * height) {
        for (Px& p : px) p = {0, 0, 0, 255};
    }
    Px& At(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Source pixel (column, row) of turned pixel (x, y).
void TurnedFrom(int q, bool mirror, int W, int H, int x, int y, int& col, int& row) {
    // The mirror replaces the source column by W - 1 - column in each case, which means the
    // picture is mirrored first and turned afterwards. For a 2 x 1 picture with q = 1, turned
    // pixel (0, 1) comes from column 1, row 1 - 1 - 0 = 0. The default branch serves q = 3.
    switch (q) {
        case 0: col = mirror ? W - 1 - x : x, row = y; break;
        case 1: col = mirror ? W - 1 - y : y, row = H - 1 - x; break;
        case 2: col = mirror ? x : W - 1 - x, row = H - 1 - y; break;
        default: col = mirror ? y : W - 1 - y, row = x; break;
    }
}

// One whole line moved by `shift` places: what lands where (indexes of the
// line), and the indexes left behind.
void ShiftLine(const std::vector<Px>& in, double shift, std::vector<std::pair<int, Px>>& out,
               std::vector<int>& behind) {
    // The shift is split into whole places and a fraction held in two precisions: 32nds, cut off,
    // for plain colour mixing and 16384ths, rounded, for masks and weighted colours. A shift of
    // 2.7 gives i = 2, f32 = 22 and f14 = 11469. These roundings decide single bytes, so they must
    // agree with the filter's.
    const int L = static_cast<int>(in.size());
    const bool dir = shift >= 0;
    const double s = std::fabs(shift);
    const int i = static_cast<int>(s);
    const double fr = s - i;
    const int f32 = static_cast<int>(fr * 32);
    const int f14 = static_cast<int>(fr * 16384 + 0.5);
    // Beyond either end of the line lies an absent white pixel. It gives the end pixels a partner
    // to blend with, and its mask keeps the white out of weighted colours.
    auto get = [&](int c) { return c >= 0 && c < L ? in[static_cast<std::size_t>(c)] : Px{255, 255, 255, 255}; };
    // A fraction below 1/32768 rounds to none, and the pixels move unblended, L of them in place
    // of the L + 1 below.
    if (f14 == 0) {
        for (int c = 0; c < L; ++c) out.push_back({dir ? c + i : c - i, in[static_cast<std::size_t>(c)]});
    } else {
        // The walk starts at the end the line moves towards and goes one step past the other end.
        // Each result mixes prev, the pixel just ahead in the direction of the move, with cur,
        // which weighs the fraction. With a shift of 2.7 the results cover places 2 to L + 2.
        Px prev{255, 255, 255, 255};
        for (int k = 0; k <= L; ++k) {
            const int c = dir ? L - 1 - k : k;
            const Px cur = get(c);
            Px res;
            // D is the sum of both presences, 255 - m, weighted by 16384 - f14 and f14. It is 0
            // when neither pixel contributes, for example when f14 has rounded up to 16384 and cur
            // is absent; the weighted formula would then divide by zero.
            const long long D = (255LL - prev.m) * 16384 + static_cast<long long>(f14) * (prev.m - cur.m);
            int Px::*channels[3] = {&Px::b, &Px::g, &Px::r};
            if (prev.m == cur.m || D == 0) {
                for (auto ch : channels) {
                    const int d = cur.*ch - prev.*ch;
                    // The cast cuts towards zero, so a falling step rounds differently from a
                    // rising one: from 200 to 100 at f32 = 16 gives -50 + 0.5 = -49.5, cut to -49,
                    // hence 151.
                    res.*ch = prev.*ch + static_cast<int>(f32 * d / 32.0 + 0.5);
                }
                res.m = cur.m;
            } else {
                const long long a = 255 - prev.m, b = 255 - cur.m;
                for (auto ch : channels) {
                    // Colours are weighted by presence, so an absent neighbour adds nothing. For
                    // an absent prev and a present cur of 200 at half a place, a = 0 and b = 255,
                    // and the quotient is 200 again.
                    res.*ch = static_cast<int>((prev.*ch * a * 16384 + f14 * (cur.*ch * b - prev.*ch * a)) / D);
                }
                // Adding 8192 before the shift by 14 rounds to the nearest mask value. From 255 to
                // 0 at f14 = 8192 the step is (-2088960 + 8192) >> 14 = -127, which gives 128.
                res.m = prev.m + ((f14 * (cur.m - prev.m) + 8192) >> 14);
                // prev.m is renewed in this branch only. The branch above leaves it as it was,
                // while the colours of prev move on after either one.
                prev.m = cur.m;
            }
            prev.b = cur.b, prev.g = cur.g, prev.r = cur.r;
            out.push_back({dir ? c + i + 1 : c - i - 1, res});
        }
    }
    // Only whole places are left behind; the place at the edge has already received a blended
    // pixel. A shift longer than the line is capped at L, so the indexes stay inside it.
    for (int k = 0; k < i && k < L; ++k) behind.push_back(dir ? k : L - 1 - k);
}

// The x shear of rows y0..y1 of src into dst (row y to y - offY, column c
// to c - offX), whole rows.
void RefXShear(PixelPicture& src, PixelPicture& dst, double factor, int y0, int y1, double frac, int offX, int offY) {
    // The shift grows by factor per row and is zero at the middle of the range before frac is
    // taken off: five rows with factor 0.5 move by -1, -0.5, 0, 0.5 and 1. k counts from y0 even
    // where rows are skipped, so clipping does not change the shift of the rows that remain.
    const int n = y1 - y0 + 1;
    for (int k = 0; k < n; ++k) {
        const int y = y0 + k;
        if (y < 0 || y >= src.h || y - offY < 0 || y - offY >= dst.h) continue;
        // The row is copied before anything is written because src and dst may be the same
        // picture, as in the first shear.
        std::vector<Px> line(src.px.begin() + static_cast<std::ptrdiff_t>(y) * src.w,
                             src.px.begin() + static_cast<std::ptrdiff_t>(y + 1) * src.w);
        std::vector<std::pair<int, Px>> out;
        std::vector<int> behind;
        ShiftLine(line, (k - (n - 1) / 2.0) * factor - frac, out, behind);
        for (auto& [c, p] : out) {
            if (dst.Inside(c - offX, y - offY)) dst.At(c - offX, y - offY) = p;
        }
        for (int c : behind) {
            // A place left behind becomes absent but keeps its old colour bytes, which
            // ExpectSamePixels does not look at.
            if (dst.Inside(c - offX, y - offY)) dst.At(c - offX, y - offY).m = 255;
        }
    }
}

// The same move along columns and always in place, which is why each column is gathered into a
// line first. Places left behind are indexes into that line and need no range check, unlike the
// shifted ones.
void RefYShear(PixelPicture& pic, double factor, int x0, int x1, double frac) {
    const int n = x1 - x0 + 1;
    for (int k = 0; k < n; ++k) {
        const int x = x0 + k;
        if (x < 0 || x >= pic.w) continue;
        std::vector<Px> line;
        for (int y = 0; y < pic.h; ++y) line.push_back(pic.At(x, y));
        std::vector<std::pair<int, Px>> out;
        std::vector<int> behind;
        ShiftLine(line, (k - (n - 1) / 2.0) * factor - frac, out, behind);
        for (auto& [y, p] : out) {
            if (pic.Inside(x, y)) pic.At(x, y) = p;
        }
        for (int y : behind) pic.At(x, y).m = 255;
    }
}

// Turns by whole quarters first, then applies the x, y and x shears on a larger picture. The
// sizes, factors and quads are taken from the filter's own geometry, so this reference checks how
// pixels are computed, while the geometry has tests of its own.
PixelPicture RotationReference(RowPicture& in, bool mirror, const rotation::Geometry& g) {
    const int q = g.quarterTurns;
    const int W = in.width, H = in.height;
    PixelPicture turned(g.turnedWidth, g.turnedHeight);
    for (int y = 0; y < turned.h; ++y) {
        for (int x = 0; x < turned.w; ++x) {
            int col, row;
            TurnedFrom(q, mirror, W, H, x, y, col, row);
            const unsigned char* p = in.Pixel(col, row);
            turned.At(x, y) = {p[0], p[1], p[2], in.Mask(col, row)};
        }
    }
    if (g.exact) return turned;
    // The turned picture is placed at column |shiftX| + 1 and row |shiftY| / 2 + 3 of the
    // intermediate one, the half being cut to a whole number: a shiftY of -7 gives 3 + 3 = 6. What
    // surrounds it starts absent and leaves room for the rows and columns to move.
    const int ax = std::abs(g.shiftX), ay2 = std::abs(g.shiftY) / 2;
    PixelPicture inter(g.interWidth, g.interHeight);
    for (int y = 0; y < turned.h; ++y)
        for (int x = 0; x < turned.w; ++x) inter.At(ax + 1 + x, ay2 + 3 + y) = turned.At(x, y);
    const rotation::Quad q1 = rotation::ShearQuad(g, 1), q2 = rotation::ShearQuad(g, 2), q3 = rotation::ShearQuad(g, 3);
    // Each shear covers the rows or columns its quad spans, taken as the minimum and maximum of
    // the corners because either corner of an edge may lie further out. The first two work in
    // place, and the fractional parts come off in the second and third.
    RefXShear(inter, inter, g.alpha, std::min(q1.lu.row, q1.ru.row), std::max(q1.lo.row, q1.ro.row), 0.0, 0, 0);
    RefYShear(inter, g.beta, std::min(q2.lu.col, q2.lo.col), std::max(q2.ro.col, q2.ru.col), g.fracY);
    // The last shear writes into a fresh picture that starts absent, so a pixel no row reaches
    // stays absent. The crop offsets move the used part of the intermediate picture to the origin.
    PixelPicture out(g.outWidth, g.outHeight);
    RefXShear(inter, out, g.alpha, std::min(q3.lu.row, q3.ru.row), std::max(q3.lo.row, q3.ro.row), g.fracX, g.cropX,
              g.cropY);
    return out;
}

// Masks equal everywhere, colours equal wherever a pixel is present.
void ExpectSamePixels(const PixelPicture& want, RowPicture& got, const std::string& what) {
    ASSERT_EQ(got.width, want.w) << what;
    ASSERT_EQ(got.height, want.h) << what;
    // Stops after five differing pixels, so that one wrong shift does not flood the log with a
    // message per pixel.
    int faults = 0;
    for (int y = 0; y < want.h && faults < 5; ++y) {
        for (int x = 0; x < want.w && faults < 5; ++x) {
            const Px& p = want.px[static_cast<std::size_t>(y) * want.w + x];
            const unsigned char* q = got.Pixel(x, y);
            const bool same = got.Mask(x, y) == p.m && (p.m == 255 || (q[0] == p.b && q[1] == p.g && q[2] == p.r));
            if (!same) {
                ++faults;
                ADD_FAILURE() << what << " at (" << x << "," << y << "): want " << p.b << "," << p.g << "," << p.r
                              << " m" << p.m << ", got " << int(q[0]) << "," << int(q[1]) << "," << int(q[2]) << " m"
                              << int(got.Mask(x, y));
            }
        }
    }
}

// ---- Geometry ----

TEST(RotateFilter, GeometryOfTurnsAndShears) {
    // Exact turns give the plain or swapped size. A sheared result is 2 wider and 6 higher than
    // its original size, as 114 x 100 against 112 x 94 at 30 degrees. The negative quarter turns
    // belong to the sheared ones, since -90 works as -89.99, which is not exact: 53 x 107 around
    // 51 x 101.
    struct Case {
        double angle;
        bool mirror;
        int outW, outH, origW, origH;
    } cases[] = {
        {0, true, 100, 50, 100, 50},    {90, false, 50, 100, 50, 100},   {180, false, 100, 50, 100, 50},
        {270, false, 50, 100, 50, 100}, {360, false, 100, 50, 100, 50},  {30, false, 114, 100, 112, 94},
        {-90, false, 53, 107, 51, 101}, {-180, false, 103, 57, 101, 51},
    };
    for (const Case& c : cases) {
        RowPicture in(100, 50);
        BandSourcePicture source(in);
        auto filter = Rotation(source, AngleText(c.angle, c.mirror));
        const FilterGeometry& out = filter->OutputGeometry();
        EXPECT_EQ(out.width, c.outW) << c.angle;
        EXPECT_EQ(out.height, c.outH) << c.angle;
        EXPECT_EQ(out.origWidth, c.origW) << c.angle;
        EXPECT_EQ(out.origHeight, c.origH) << c.angle;
        filter->SetSource(nullptr);
    }
    // Three shears make up the rotation: alpha is minus the tangent of half the angle, beta the
    // sine of the whole, here 0.5. The point (50, 25) is the middle of the 100 x 50 picture.
    const rotation::Geometry g = rotation::SetupShears(30, 100, 50, 50, 25);
    EXPECT_NEAR(g.alpha, -std::tan(15 * std::numbers::pi / 180), 1e-12);
    EXPECT_NEAR(g.beta, 0.5, 1e-12);
    EXPECT_FALSE(g.exact);
    EXPECT_DOUBLE_EQ(rotation::WorkingAngle(-90), -89.99);
    EXPECT_DOUBLE_EQ(rotation::WorkingAngle(12.345), 12.35);
    EXPECT_FALSE(rotation::IsExactAngle(rotation::WorkingAngle(-90)));
    EXPECT_TRUE(rotation::IsExactAngle(rotation::WorkingAngle(270)));
    // An angle close enough to a quarter turn is treated as exact, so 0.004 degrees needs no
    // shears.
    EXPECT_TRUE(rotation::IsExactAngle(rotation::WorkingAngle(0.004)));
}

TEST(RotateFilter, HotspotFollowsAlignment) {
    RowPicture in(100, 50);
    BandSourcePicture source(in);
    auto filter = Rotation(source, AngleText(30));
    // The source announces hotspot (0, 0): shifted into the output.
    const rotation::Point p = rotation::TransformPoint(filter->ShearGeometry(), 0, 0);
    EXPECT_EQ(filter->OutputGeometry().hotspotX, p.col);
    EXPECT_EQ(filter->OutputGeometry().hotspotY, p.row);
    // The text names one key, so the angle of 30 stays and only the alignment changes. The hotspot
    // then sits at (1, 3), inside the border of one column and three rows that a sheared result
    // has. At 90 degrees below there is no border, and it is (0, 0).
    Accept(*filter, "AlignLeftBottom=1");
    EXPECT_EQ(filter->OutputGeometry().hotspotX, 1);
    EXPECT_EQ(filter->OutputGeometry().hotspotY, 3);
    Accept(*filter, "Angle=90");
    EXPECT_EQ(filter->OutputGeometry().hotspotX, 0);
    EXPECT_EQ(filter->OutputGeometry().hotspotY, 0);
    filter->SetSource(nullptr);
}

// ---- Pixels ----

TEST(RotateFilter, ZeroWithoutMirrorPassesThrough) {
    RowPicture in(37, 23);
    in.Randomize(7, true);
    BandSourcePicture source(in);
    auto filter = Rotation(source, AngleText(0));
    EXPECT_EQ(filter->OutputGeometry(), filter->AcceptedGeometry());
    RowPicture out(37, 23);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    // Whole buffers are compared, so even the colours under absent pixels must arrive unchanged.
    // The pull also has to clear the changed state and leave no work block behind.
    EXPECT_EQ(out.pixels, in.pixels);
    EXPECT_EQ(out.mask, in.mask);
    EXPECT_FALSE(filter->OutputChanged());
    EXPECT_EQ(filter->WorkBlock1(), nullptr);
    filter->SetSource(nullptr);
}

TEST(RotateFilter, QuarterTurnsAreExactCopies) {
    for (bool threads : {false, true}) {
        // The thread count is a global test hook. It is set back to 0 after the loops so that a
        // forced count does not reach the tests that follow.
        filter_testing::SetRowBandThreads(threads ? 4 : 1);
        for (int angle : {90, 180, 270, 0}) {
            // Angle 0 is run mirrored, since without the mirror it would take the pass-through and
            // no turn would be computed.
            const bool mirror = angle == 0;
            RowPicture in(41, 17);
            in.Randomize(angle + 1, true);
            BandSourcePicture source(in);
            auto filter = Rotation(source, AngleText(angle, mirror));
            const rotation::Geometry& g = filter->ShearGeometry();
            RowPicture out(filter->OutputGeometry().width, filter->OutputGeometry().height);
            EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
            ExpectSamePixels(RotationReference(in, mirror, g), out, "angle " + std::to_string(angle));
            filter->SetSource(nullptr);
        }
    }
    filter_testing::SetRowBandThreads(0);
    // One filter turned again: its kept result block is overwritten whole,
    // also after a sheared angle of another size.
    {
        RowPicture in(41, 17);
        in.Randomize(99, true);
        BandSourcePicture source(in);
        auto filter = Rotation(source, AngleText(90));
        // 90 and 270 degrees give blocks of the same size, 17 x 41, with different contents, and
        // 33 puts a larger sheared result in between. Bytes left from the turn before would show
        // up against the reference.
        for (double angle : {90.0, 270.0, 33.0, 270.0}) {
            Accept(*filter, AngleText(angle));
            RowPicture out(filter->OutputGeometry().width, filter->OutputGeometry().height);
            EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
            ExpectSamePixels(RotationReference(in, false, filter->ShearGeometry()), out,
                             "again at " + std::to_string(angle));
        }
        filter->SetSource(nullptr);
    }
    // Counter-clockwise: the bottom-left pixel of a 2 x 1 picture turned by 90
    // lands at the bottom, the right one above it.
    RowPicture in(2, 1);
    in.Pixel(0, 0)[0] = 10;
    in.Pixel(1, 0)[0] = 20;
    BandSourcePicture source(in);
    auto filter = Rotation(source, AngleText(90));
    RowPicture out(1, 2);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_EQ(out.Pixel(0, 0)[0], 10);
    EXPECT_EQ(out.Pixel(0, 1)[0], 20);
    filter->SetSource(nullptr);
}

TEST(RotateFilter, ShearsMatchThePlainReference) {
    struct Case {
        double angle;
        bool mirror;
        int w, h;
        bool mask;
    } cases[] = {
        {30, false, 61, 37, true},    {30, false, 61, 37, false},    {-90, false, 23, 31, true},
        {137.5, true, 40, 40, true},  {-12.25, false, 73, 19, true}, {250, false, 33, 47, true},
        {44.99, false, 50, 20, true}, {3, true, 64, 64, false},
    };
    for (bool threads : {false, true}) {
        filter_testing::SetRowBandThreads(threads ? 4 : 1);
        for (const Case& c : cases) {
            RowPicture in(c.w, c.h);
            in.Randomize(static_cast<unsigned>(c.w * 31 + c.h), c.mask);
            BandSourcePicture source(in);
            auto filter = Rotation(source, AngleText(c.angle, c.mirror));
            RowPicture out(filter->OutputGeometry().width, filter->OutputGeometry().height);
            EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
            ExpectSamePixels(RotationReference(in, c.mirror, filter->ShearGeometry()), out,
                             "angle " + std::to_string(c.angle) + (threads ? " threads" : ""));
            filter->SetSource(nullptr);
        }
    }
    filter_testing::SetRowBandThreads(0);
    // A sweep over every quarter and both signs of the residual angle.
    int seed = 0;
    // The steps give 40 angles from -178.3 to 356. The seed also varies the size, up to 39 x 39,
    // and mirrors each third picture; seed 1 gives 18 x 16. The label names the angle, so a
    // failing step can be run alone.
    for (double angle = -178.3; angle < 360; angle += 13.7) {
        ++seed;
        RowPicture in(17 + seed % 23, 9 + (seed * 7) % 31);
        in.Randomize(static_cast<unsigned>(seed), true);
        BandSourcePicture source(in);
        auto filter = Rotation(source, AngleText(angle, seed % 3 == 0));
        RowPicture out(filter->OutputGeometry().width, filter->OutputGeometry().height);
        EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
        ExpectSamePixels(RotationReference(in, seed % 3 == 0, filter->ShearGeometry()), out,
                         "sweep angle " + std::to_string(angle));
        filter->SetSource(nullptr);
    }
}

// A source that answers without drawing leaves every pixel absent, also
// where an earlier pull drew into the blocks the filter keeps: through the
// shears with the source drawn straight into the intermediate rows (30
// degrees), through a quarter turn and shears (120) and through an exact
// turn (90); with one thread and several, pulled by Blit or in shared bands.
TEST(RotateFilter, AnUndrawnSourceIsAbsent) {
    for (double angle : {30.0, 120.0, 90.0})
        for (int threads : {1, 4})
            for (bool shares : {false, true}) {
                filter_testing::SetRowBandThreads(threads);
                RowPicture in(45, 70);
                in.Randomize(5, false);
                BandSourcePicture source(in);
                source.shares = shares;
                auto filter = Rotation(source, AngleText(angle));
                RowPicture out(filter->OutputGeometry().width, filter->OutputGeometry().height);
                // The first pull draws real pixels into the blocks. Without it they might still be
                // in their first state, and leftovers could not be told from cleared rows.
                ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
                // The source now reports success but draws nothing. The changed centre is needed
                // too: with unchanged parameters the next pull would be served from the kept
                // result and would not ask the source.
                source.drawNothing = true;
                // A new centre: the same sizes, so the blocks are kept.
                Accept(*filter, "MirrorOn=0, Angle=" + std::to_string(angle) + ", CenterX=1, CenterY=0, AlignLeftBottom=0");
                ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK);
                const std::string label = "angle " + std::to_string(angle) + ", threads " + std::to_string(threads) +
                                          (shares ? ", shared" : "");
                for (int y = 0; y < out.height; ++y)
                    for (int x = 0; x < out.width; ++x) ASSERT_EQ(out.Mask(x, y), 255) << label << " at " << x << "," << y;
                filter->SetSource(nullptr);
            }
    filter_testing::SetRowBandThreads(0);
}

TEST(RotateFilter, RectanglesComeFromTheKeptResult) {
    RowPicture in(50, 30);
    in.Randomize(3, true);
    BandSourcePicture source(in);
    auto filter = Rotation(source, AngleText(30));
    const int W = filter->OutputGeometry().width, H = filter->OutputGeometry().height;
    RowPicture whole(W, H);
    ASSERT_EQ(filtertest::PullAll(*filter, whole), S_OK);
    // The number of source calls after the full pull; it must not grow when a rectangle is served
    // from the kept result.
    const int calls = source.blitCalls;
    // A later rectangle is copied from the kept result without a new fetch,
    // clipped to the result.
    RowPicture part(20, 10, 7, 7);
    // Asks for 18 columns where the result has 15 left. Columns 2 to 16 of the part are filled,
    // and columns 17 to 19 must keep their 7.
    ASSERT_EQ(filter->Blit(2, 1, W - 15, 5, 18, 9, part.Rows(), part.MaskRows()), S_OK);
    EXPECT_EQ(source.blitCalls, calls);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 18; ++x) {
            if (W - 15 + x < W) {
                EXPECT_EQ(part.Mask(2 + x, 1 + y), whole.Mask(W - 15 + x, 5 + y));
                EXPECT_EQ(std::memcmp(part.Pixel(2 + x, 1 + y), whole.Pixel(W - 15 + x, 5 + y), 3), 0);
            } else {
                EXPECT_EQ(part.Mask(2 + x, 1 + y), 7);  // outside the result: untouched
            }
        }
    }
    filter->SetSource(nullptr);
}

TEST(RotateFilter, AbsentPixelsDoNotBleedAndCornersAreAbsent) {
    // Two sources that differ only in the colours of absent pixels give the
    // same present pixels.
    RowPicture a(60, 40), b(60, 40);
    // The same seed gives both pictures the same masks and colours, so the loop below makes the
    // only difference.
    a.Randomize(11, true);
    b.Randomize(11, true);
    for (std::size_t i = 0; i < b.mask.size(); ++i) {
        // 255 - v never equals v for a whole number, so the first channel of an absent pixel is
        // certain to differ between the two pictures.
        if (b.mask[i] == 255) b.pixels[3 * i] = b.pixels[3 * i + 1] = b.pixels[3 * i + 2] = 255 - a.pixels[3 * i];
    }
    BandSourcePicture sa(a), sb(b);
    auto fa = Rotation(sa, AngleText(30));
    auto fb = Rotation(sb, AngleText(30));
    const int W = fa->OutputGeometry().width, H = fa->OutputGeometry().height;
    RowPicture oa(W, H), ob(W, H);
    ASSERT_EQ(filtertest::PullAll(*fa, oa), S_OK);
    ASSERT_EQ(filtertest::PullAll(*fb, ob), S_OK);
    EXPECT_EQ(oa.mask, ob.mask);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (oa.Mask(x, y) < 255) {
                ASSERT_EQ(std::memcmp(oa.Pixel(x, y), ob.Pixel(x, y), 3), 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(oa.Mask(0, 0), 255);
    EXPECT_EQ(oa.Mask(W - 1, 0), 255);
    EXPECT_EQ(oa.Mask(0, H - 1), 255);
    EXPECT_EQ(oa.Mask(W - 1, H - 1), 255);
    // An opaque picture turned by 30 keeps a fully present middle.
    RowPicture opaque(60, 40, 100, 0);
    BandSourcePicture so(opaque);
    auto fo = Rotation(so, AngleText(30));
    // The opaque picture has the size and angle of the others, so W and H fit its result as well.
    RowPicture oo(W, H);
    ASSERT_EQ(filtertest::PullAll(*fo, oo), S_OK);
    EXPECT_EQ(oo.Mask(W / 2, H / 2), 0);
    EXPECT_EQ(oo.Pixel(W / 2, H / 2)[1], 100);
    fa->SetSource(nullptr);
    fb->SetSource(nullptr);
    fo->SetSource(nullptr);
}

TEST(RotateFilter, WholePixelShiftsKeepColours) {
    // One row sheared by a factor of 0: the shift is -frac.
    struct Case {
        double frac;
        int moved;  // places to the right
    } cases[] = {{-3.0, 3}, {2.0, -2}, {0.0, 0}};
    for (const Case& c : cases) {
        RowPicture row(16, 1);
        row.Randomize(5, true);
        RowPicture before(16, 1);
        before.pixels = row.pixels;
        before.mask = row.mask;
        const rotation::ShearPicture pic{row.Rows(), row.MaskRows(), 16, 1};
        // The span covers columns 2 to 9 of the single row. In a row of 16 the widest moves reach
        // columns 0 and 12, so no pixel is lost over an end.
        const rotation::Quad quad{{2, 0}, {2, 0}, {9, 0}, {9, 0}};
        std::atomic<bool> stop{false};
        // The picture is source and target at once, so the shear must not read a pixel it has
        // already overwritten. With a frac of -3.0 columns 2 to 9 land on 5 to 12, and columns 2
        // to 4 are left behind.
        ASSERT_TRUE(rotation::XShear(pic, pic, 0.0, quad, c.frac, false, 0, 0, true, stop));
        for (int x = 2; x <= 9; ++x) {
            // Colours are compared under absent pixels too: a move by whole places copies the
            // bytes and does no blending.
            EXPECT_EQ(std::memcmp(row.Pixel(x + c.moved, 0), before.Pixel(x, 0), 3), 0) << c.frac << " " << x;
            EXPECT_EQ(row.Mask(x + c.moved, 0), before.Mask(x, 0));
        }
        // The places the span left behind are absent.
        for (int k = 0; k < std::abs(c.moved); ++k) EXPECT_EQ(row.Mask(c.moved > 0 ? 2 + k : 9 - k, 0), 255);
    }
    // Half a place between two present colours: 200 + trunc(-100 / 2 + 0.5).
    RowPicture two(4, 1);
    two.Pixel(1, 0)[0] = 100;
    two.Pixel(2, 0)[0] = 200;
    const rotation::ShearPicture pic{two.Rows(), two.MaskRows(), 4, 1};
    std::atomic<bool> stop{false};
    // A frac of -0.5 moves the two pixels half a place to the right, so they spread over columns 2
    // and 3, and column 1 would only hold the rest blended with an absent neighbour.
    ASSERT_TRUE(rotation::XShear(pic, pic, 0.0, {{1, 0}, {1, 0}, {2, 0}, {2, 0}}, -0.5, false, 0, 0, true, stop));
    EXPECT_EQ(two.Pixel(2, 0)[0], 151);
    EXPECT_EQ(two.Mask(2, 0), 0);
    EXPECT_EQ(two.Pixel(3, 0)[0], 200);  // the right pixel against the absent beyond it keeps its colour
    EXPECT_EQ(two.Mask(3, 0), 128);      // half present
}

// ---- Fixed results ----

// FNV-1a over every pixel and mask byte of the picture.
uint64_t PictureHash(const RowPicture& pic) {
    // Pixels go in before masks, byte by byte, and the picture's size does not enter. Another
    // order or another constant would change the pinned hashes below without any change in the
    // filter.
    uint64_t h = 1469598103934665603ull;
    auto add = [&](const std::vector<unsigned char>& bytes) {
        for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    };
    add(pic.pixels);
    add(pic.mask);
    return h;
}

// Smooth ramps with an elliptic mask: present inside, a graded rim, long
// runs of absent pixels outside (unlike the random masks, whose absent
// pixels stand alone).
void DrawEllipse(RowPicture& pic) {
    const double cx = pic.width / 2.0, cy = pic.height / 2.0;
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            unsigned char* p = pic.Pixel(x, y);
            // The ramps run past 255 and below 0, and the casts wrap them: column 60 of row 0
            // gives 300, stored as 44. This puts sharp steps between the smooth stretches.
            p[0] = static_cast<unsigned char>(x * 5 + y);
            p[1] = static_cast<unsigned char>(y * 3);
            p[2] = static_cast<unsigned char>(255 - x * 2 + y * 7);
            const double dx = (x - cx) / (0.45 * pic.width), dy = (y - cy) / (0.45 * pic.height);
            const double d = std::sqrt(dx * dx + dy * dy);
            // d is the distance from the centre in units of the ellipse, whose half axes are 0.45
            // of each side. The rim from 0.8 to 1.0 climbs from present to absent; at 0.9 the mask
            // is about 127.
            pic.Mask(x, y) = d < 0.8 ? 0 : d > 1.0 ? 255 : static_cast<unsigned char>((d - 0.8) / 0.2 * 255);
        }
    }
}

// This is stricter than ExpectSamePixels, which skips the colours of absent pixels. A change that
// leaves the visible picture alone can still fail here.
TEST(RotateFilter, ResultsKeepTheirFixedHashes) {
    // Every byte of the result, colours under absent pixels included, pinned
    // for sheared angles in every quarter, mirrored or not, off-centre, and
    // for the exact quarter turns; alike with one thread and with several.
    enum class Fill { kOpaque, kRandomMask, kEllipse };
    struct Case {
        double angle;
        bool mirror;
        int w, h;
        Fill fill;
        int cx, cy;
        uint64_t hash;
    } cases[] = {
        {30, false, 61, 37, Fill::kRandomMask, 0, 0, 0x654ecf4bfb0eed0},
        {30, false, 61, 37, Fill::kOpaque, 0, 0, 0xb9de4f8617a42496},
        {30, false, 203, 131, Fill::kEllipse, 0, 0, 0x90372dccf17d53a8},
        {-12.25, false, 73, 19, Fill::kRandomMask, 5, -3, 0xf8027cc1de0d9b7e},
        {137.5, true, 40, 40, Fill::kEllipse, 0, 0, 0xc261d174f32d3c4e},
        {250, false, 33, 147, Fill::kRandomMask, -7, 11, 0xc28086d981f720b2},
        {44.99, false, 150, 20, Fill::kEllipse, 0, 0, 0x4d006126c0d5995c},
        {-44.99, true, 20, 150, Fill::kOpaque, 3, 3, 0x8b6325edaf6d5fe1},
        {0.37, false, 180, 90, Fill::kEllipse, 17, -9, 0x4cf9aa3d7c50f867},
        {359.99, false, 64, 64, Fill::kRandomMask, 0, 0, 0x22a26710ab904c1},
        {-90, false, 23, 31, Fill::kRandomMask, 0, 0, 0x6568414f92845537},
        {91.3, false, 120, 77, Fill::kEllipse, -20, 4, 0x2639ae1574160402},
        // A y shear column moved by a hair under a whole place (the weight
        // of the far pixel rounds to one).
        {345.9, false, 78, 81, Fill::kEllipse, 5, -1, 0x2947fbbab53b718a},
        {-57.9, false, 85, 28, Fill::kRandomMask, 0, -1, 0xb431cbaae32914c3},
        {3, true, 1, 1, Fill::kRandomMask, 0, 0, 0x5a2a3eb70db24454},
        {60, false, 2, 5, Fill::kOpaque, 0, 0, 0x667e07fc12778594},
        {90, false, 41, 17, Fill::kRandomMask, 0, 0, 0xdd3bd8fba7c059fd},
        {180, true, 41, 17, Fill::kEllipse, 0, 0, 0xc2719decabd14c59},
        {270, false, 41, 17, Fill::kOpaque, 0, 0, 0xc1835f3b5fb53866},
        {0, true, 41, 17, Fill::kRandomMask, 0, 0, 0xbaf95d5b4ae6c911},
    };
    for (const Case& c : cases) {
        RowPicture in(c.w, c.h);
        if (c.fill == Fill::kEllipse) {
            DrawEllipse(in);
        } else {
            // The seed depends on the size alone, 61 * 131 + 37 = 8028 for the first two cases, so
            // the input stays the same from run to run; a new seed formula would need new hashes.
            in.Randomize(static_cast<unsigned>(c.w * 131 + c.h), c.fill == Fill::kRandomMask);
        }
        char text[160];
        std::snprintf(text, sizeof text, "MirrorOn=%d, Angle=%.3f, CenterX=%d, CenterY=%d, AlignLeftBottom=0",
                      c.mirror ? 1 : 0, c.angle, c.cx, c.cy);
        for (int threads : {1, 4}) {
            filter_testing::SetRowBandThreads(threads);
            // Each thread count gets a new source and filter, so the second run cannot be answered
            // from the result kept by the first.
            BandSourcePicture source(in);
            auto filter = Rotation(source, text);
            RowPicture out(filter->OutputGeometry().width, filter->OutputGeometry().height);
            ASSERT_EQ(filtertest::PullAll(*filter, out), S_OK) << text;
            // On a mismatch the message shows the hash that was computed, in hexadecimal like the
            // table.
            EXPECT_EQ(PictureHash(out), c.hash)
                << text << ", " << threads << " threads: 0x" << std::hex << PictureHash(out);
            filter->SetSource(nullptr);
        }
    }
    filter_testing::SetRowBandThreads(0);
}

// The fused passes against the passes one after the other on whole
// pictures: the same bytes in every pixel of the result (and of the held
// rows), though the fused ones start from blocks full of leftovers.
TEST(RotateFilter, FusedPassesMatchTheStepwisePasses) {
    struct Case {
        double angle;
        bool mirror;
        int w, h;
        int fill;  // 0 opaque, 1 random mask, 2 ellipse, 3 random colours, every other row absent
        int cx, cy;
        // The extra columns and rows lie outside the output, and the fused pass must treat them as
        // the stepwise one does, though its block starts full of random bytes.
        int extraW, extraH;  // a result block larger than the output
    } cases[] = {
        {30, false, 97, 61, 1, 0, 0, 0, 0},
        {30, false, 97, 61, 2, 0, 0, 5, 3},
        {-30, true, 64, 90, 1, 4, 4, 0, 0},
        {120, false, 50, 71, 2, -3, 7, 0, 0},
        {213.55, false, 9, 77, 1, -4, -4, 0, 0},
        {-57.9, false, 85, 28, 2, 0, -1, 0, 0},
        {345.9, false, 78, 81, 2, 5, -1, 2, 0},
        {44.99, false, 120, 33, 0, 0, 0, 0, 0},
        {0.01, false, 70, 40, 1, 0, 0, 0, 0},
        {1, false, 1, 1, 1, 0, 0, 0, 0},
        {-88.5, true, 3, 40, 1, 0, 0, 0, 0},
        {300.9, false, 90, 24, 1, -2, -4, 0, 7},
        // Columns whose far pixel weighs all, with runs of absent pixels
        // where their walks start inside the column.
        {345.9, false, 78, 81, 3, 5, -1, 0, 0},
        {16.48, false, 61, 64, 3, -3, -5, 0, 0},
        {174.15, false, 64, 42, 3, -5, 5, 0, 0},
    };
    std::atomic<bool> running{false};
    for (int threads : {1, 4}) {
        filter_testing::SetRowBandThreads(threads);
        for (const Case& c : cases) {
            const std::string what = "angle " + std::to_string(c.angle) + ", " + std::to_string(threads) + " threads";
            RowPicture in(c.w, c.h);
            if (c.fill == 2) {
                DrawEllipse(in);
            } else {
                in.Randomize(static_cast<unsigned>(c.w * 7 + c.h), c.fill == 1);
            }
            if (c.fill == 3) {
                // Each odd row becomes absent from end to end, so a column meets absent pixels at
                // every second step.
                for (int y = 1; y < c.h; y += 2) std::memset(&in.Mask(0, y), 255, static_cast<std::size_t>(c.w));
            }
            // A ShearPicture is a view on the rows of another picture: it owns nothing, and what
            // is drawn through it appears in that picture.
            const rotation::ShearPicture src{in.Rows(), in.MaskRows(), c.w, c.h};
            // The passes are called directly here, so the angle is brought to its working value
            // first. The centre is an offset from the middle in whole pixels: 85 x 28 with (0, -1)
            // gives (42, 13).
            const rotation::Geometry g =
                rotation::SetupShears(rotation::WorkingAngle(c.angle), c.w, c.h, c.w / 2 + c.cx, c.h / 2 + c.cy);
            ASSERT_FALSE(g.exact) << what;
            const int outW = g.outWidth + c.extraW, outH = g.outHeight + c.extraH;
            const rotation::Point origin = rotation::TurnedOrigin(g);

            // One pass after the other on a cleared intermediate picture and a
            // cleared result.
            RowPicture inter(g.interWidth, g.interHeight, 0, 255);
            RowPicture want(outW, outH, 0, 255);
            const rotation::ShearPicture interPic{inter.Rows(), inter.MaskRows(), inter.width, inter.height};
            const rotation::ShearPicture wantPic{want.Rows(), want.MaskRows(), outW, outH};
            ASSERT_TRUE(
                rotation::QuarterTurn(src, interPic, g.quarterTurns, c.mirror, origin.col, origin.row, running));
            ASSERT_TRUE(rotation::XShear(interPic, interPic, g.alpha, rotation::ShearQuad(g, 1), 0.0, false, 0, 0, true,
                                         running));
            // Copies the rows the turned picture occupies as they stand after the first x shear.
            // It has to happen here, because the y shear works in place and would overwrite them.
            // These are the rows TurnAndShearRows must produce on its own.
            RowPicture sheared(g.interWidth, g.turnedHeight);
            for (int y = 0; y < g.turnedHeight; ++y) {
                std::memcpy(sheared.Pixel(0, y), inter.Pixel(0, origin.row + y),
                            3 * static_cast<std::size_t>(inter.width));
                std::memcpy(&sheared.Mask(0, y), &inter.Mask(0, origin.row + y), static_cast<std::size_t>(inter.width));
            }
            ASSERT_TRUE(rotation::YShear(interPic, g.beta, rotation::ShearQuad(g, 2), g.fracY, running));
            ASSERT_TRUE(rotation::XShear(interPic, wantPic, g.alpha, rotation::ShearQuad(g, 3), g.fracX, true, g.cropX,
                                         g.cropY, false, running));

            // Fused, on blocks holding leftovers.
            RowPicture held(g.interWidth, g.turnedHeight);
            // Random leftovers in both blocks show any pixel the fused passes fail to write, which
            // a cleared block would hide.
            held.Randomize(5, true);
            RowPicture got(outW, outH);
            got.Randomize(6, true);
            const rotation::ShearPicture heldPic{held.Rows(), held.MaskRows(), held.width, held.height};
            ASSERT_TRUE(rotation::TurnAndShearRows(src, heldPic, g, c.mirror, running)) << what;
            // The held rows are compared before the second pass reads them, so a failure here
            // points at the turn and first shear and not at the column shear.
            EXPECT_TRUE(held.pixels == sheared.pixels && held.mask == sheared.mask) << what << ": held rows";
            ASSERT_TRUE(rotation::ShearColumnsIntoRows(heldPic, g, {got.Rows(), got.MaskRows(), outW, outH}, running))
                << what;
            EXPECT_EQ(got.mask, want.mask) << what;
            EXPECT_EQ(got.pixels, want.pixels) << what;
        }
    }
    filter_testing::SetRowBandThreads(0);

    // Held rows that do not fit the geometry are refused; a stop ends both.
    RowPicture in(40, 30);
    const rotation::ShearPicture src{in.Rows(), in.MaskRows(), 40, 30};
    const rotation::Geometry g = rotation::SetupShears(30, 40, 30, 20, 15);
    RowPicture held(g.interWidth, g.turnedHeight), out(g.outWidth, g.outHeight);
    const rotation::ShearPicture heldPic{held.Rows(), held.MaskRows(), held.width, held.height};
    const rotation::ShearPicture outPic{out.Rows(), out.MaskRows(), out.width, out.height};
    // One column too few, and below one row too few, must be refused before anything is computed.
    // The views still point at blocks of the full size.
    EXPECT_FALSE(rotation::TurnAndShearRows(src, {held.Rows(), held.MaskRows(), held.width - 1, held.height}, g, false,
                                            running));
    EXPECT_FALSE(rotation::ShearColumnsIntoRows({held.Rows(), held.MaskRows(), held.width, held.height - 1}, g, outPic,
                                                running));
    // The flag is already set when the passes begin, and both must answer false so that a
    // half-made picture is not taken for a result.
    std::atomic<bool> stopped{true};
    EXPECT_FALSE(rotation::TurnAndShearRows(src, heldPic, g, false, stopped));
    EXPECT_FALSE(rotation::ShearColumnsIntoRows(heldPic, g, outPic, stopped));
}

// ---- Parameters ----

TEST(RotateFilter, ParameterTexts) {
    auto filter = filtertest::MakeFilter<CRotateFilter>();
    // A fresh filter's accepted text differs from its current one in each of the five keys, which
    // is why it counts as changed before anything has been set.
    EXPECT_EQ(Text(*filter, false), "MirrorOn=0, Angle=0.000, CenterX=0, CenterY=0, AlignLeftBottom=1");
    EXPECT_EQ(Text(*filter, true), "MirrorOn=1, Angle=90.000, CenterX=10, CenterY=10, AlignLeftBottom=0");
    EXPECT_TRUE(filter->IsParamChanged());
    // Missing keys keep their values; no clamping.
    ASSERT_EQ(filter->SetParameters("Angle=-725.5,CenterY=-40000", 0), S_OK);
    EXPECT_EQ(Text(*filter, false), "MirrorOn=0, Angle=-725.500, CenterX=0, CenterY=-40000, AlignLeftBottom=1");
    // A number that is not finite or does not fit reads as none: its member
    // stays, the rest of the text applies.
    EXPECT_EQ(filter->SetParameters("Angle=nan, MirrorOn=1", 0), S_OK);
    // 9999999999 is above 2147483647, the largest 32-bit value, so CenterX keeps its 0 while
    // CenterY takes the 5 after it.
    EXPECT_EQ(filter->SetParameters("CenterX=9999999999, CenterY=5", 0), S_OK);
    EXPECT_EQ(Text(*filter, false), "MirrorOn=1, Angle=-725.500, CenterX=0, CenterY=5, AlignLeftBottom=1");
    // The text is 67 characters long and would fit into 100, yet it is refused: the limit is a
    // fixed one and does not follow the length of the text.
    EXPECT_EQ(Text(*filter, false, 100), "");
    EXPECT_EQ(Text(*filter, true, 100), "");
    int type = 0;
    filter->GetType(&type);
    EXPECT_EQ(type, 4);
}

TEST(RotateFilter, FarAnglesAndCentresStayBounded) {
    // Huge angles reduce without running long; a far centre keeps the
    // hotspot inside 32 bits.
    RowPicture in(20, 10);
    BandSourcePicture source(in);
    // Both centres are at the ends of the 32-bit range, so adding even a small offset to them in
    // 32 bits could overflow.
    auto filter = Rotation(source, "Angle=1e300, CenterX=2147483647, CenterY=-2147483648");
    EXPECT_GT(filter->OutputGeometry().width, 0);
    RowPicture out(filter->OutputGeometry().width, filter->OutputGeometry().height);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    filter->SetSource(nullptr);
}

// ---- Pull protocol ----

TEST(RotateFilter, FailuresLeaveTheOutputChanged) {
    RowPicture in(30, 20);
    BandSourcePicture source(in);
    auto filter = Rotation(source, AngleText(30));
    RowPicture out(filter->OutputGeometry().width, filter->OutputGeometry().height);
    // The source's S_FALSE must come out of the filter unchanged, and the output must stay marked
    // as changed so that the next pull computes it again.
    source.blitResult = S_FALSE;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_TRUE(filter->OutputChanged());
    source.blitResult = S_OK;
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_OK);
    EXPECT_FALSE(filter->OutputChanged());
    // After a completed pull the work block has been given back; only the result is kept.
    EXPECT_EQ(filter->WorkBlock1(), nullptr);
    // A stop ends the pull.
    Accept(*filter, "Angle=45");
    // The new angle above makes the pull compute, otherwise the stop would have nothing to end. It
    // stays in force until StopBlit(false).
    filter->StopBlit(true);
    EXPECT_EQ(filtertest::PullAll(*filter, out), S_FALSE);
    EXPECT_TRUE(filter->OutputChanged());
    filter->StopBlit(false);
    filter->SetSource(nullptr);

    // Without a source nothing is computed, in either path.
    for (const char* text : {"Angle=0,MirrorOn=0", "Angle=30"}) {
        auto alone = filtertest::MakeFilter<CRotateFilter>();
        Accept(*alone, text);
        RowPicture any(4, 4);
        EXPECT_EQ(filtertest::PullAll(*alone, any), S_FALSE) << text;
        EXPECT_TRUE(alone->OutputChanged() || alone->InputChanged()) << text;
    }
}

TEST(RotateFilter, BestFitAsksTheDestinationInTurnedUnits) {
    RowPicture in(100, 50);
    BandSourcePicture source(in);
    auto filter = Rotation(source, AngleText(90));
    int w = 0, h = 0;
    filter->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 1.0);
    // With no destination there is nobody to ask, and -1 in both sizes says so.
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    auto* target = new testsupport::filters::FakeTargetPicture();
    // The test holds a reference of its own, so the target outlives SetDest(nullptr) and goes with
    // the Release after it.
    target->AddRef();
    filter->SetDest(static_cast<IAnimFilterSrcCallsThis*>(target));
    target->bestWidth = 50;
    target->bestHeight = 100;
    filter->GetBestFitPictureSizeWithCurrentParameters(&w, &h, 1.0);
    // The target asks for 50 x 100 in the turned picture. A quarter turn swaps the axes, so the
    // answer in source units is 100 x 50.
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    filter->SetDest(nullptr);
    target->Release();
    filter->SetSource(nullptr);
}

}  // namespace
