// The gradation editor's curve area after one drag event: the dragged node
// moves one value, then the area is painted as the editor paints it (the
// client cleared to the face colour, frame and labels, grid, three dotted
// curves, the active smooth curve with its node markers, the captions) into
// a DIB section of the editor's client size.  The peer is cairo drawing the
// same background, rectangles, dotted and solid lines (without
// antialiasing) and label texts, the input caption spread alike, on an
// image surface of the same size.
//
// Before timing, each benchmark paints the area once both ways after the
// same drag event and stops with an error unless the two pictures agree:
// the box's lines within one pixel (kStrayPixels), the whole picture within
// kCairoTolerance.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ui/Messages.h"
#include "VeviVevade/color/gradationeditor/GradationEditor.h"
#include "bench/support/PictureCompare.h"

namespace {

constexpr int kWidth = 313, kHeight = 432;  // the editor's client area

// The four curves of a typical edit: grey with five nodes, red, green and
// blue with three or four, all smooth.
void ShapeCurves(std::array<CGradationCurve*, 4> curves) {
    const int nodes[4][5][2] = {{{0, 0}, {50, 40}, {120, 150}, {200, 220}, {255, 255}},
                                {{0, 10}, {90, 60}, {255, 250}, {0, 0}, {0, 0}},
                                {{0, 0}, {60, 90}, {180, 170}, {255, 255}, {0, 0}},
                                {{0, 30}, {128, 128}, {255, 230}, {0, 0}, {0, 0}}};
    const int counts[4] = {5, 3, 4, 3};
    for (size_t c = 0; c < 4; ++c) {
        curves[c]->SetCount(counts[c]);
        for (int i = 0; i < counts[c]; ++i) curves[c]->SetNode(i, nodes[c][i][0], nodes[c][i][1]);
        curves[c]->SetSelected(1);
        curves[c]->SetOrigin(CGradationEditor::kOriginX, CGradationEditor::kOriginY);
    }
}

// A memory DC over a 24-bit DIB section of the client size.
struct Surface {
    Surface() {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, 0, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The picture as blue, green, red, top row first.
    benchsupport::PackedPicture Packed() const {
        benchsupport::PackedPicture out{kWidth, kHeight, 3, std::vector<unsigned char>(3u * kWidth * kHeight)};
        const std::size_t stride = (3u * kWidth + 3) / 4 * 4;
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&out.pixels[3u * kWidth * y], static_cast<const unsigned char*>(bits) + stride * y,
                        3u * kWidth);
        return out;
    }

    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// The editor with the curves and captions, the grey curve's node (120, 150)
// pressed; DragAndPaint moves it (up one value on even steps, back on odd
// ones) and paints the area into `surface`.
class DraggedEditor {
public:
    bool Create() {
        if (!editor_.CreateEditor()) return false;
        ShapeCurves({&editor_.Curve(0), &editor_.Curve(1), &editor_.Curve(2), &editor_.Curve(3)});
        editor_.SetCaptions({"Gray Channel In", "Gray Channel Out", "Red Channel In", "Red Channel Out",
                             "Green Channel In", "Green Channel Out", "Blue Channel In", "Blue Channel Out"});
        ::SendMessageA(editor_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kX, kY));
        pressed_ = true;
        return true;
    }
    ~DraggedEditor() {
        if (pressed_) ::SendMessageA(editor_.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(kX, kY));
        DeleteObject(face_);
    }
    DraggedEditor() = default;
    DraggedEditor(const DraggedEditor&) = delete;
    DraggedEditor& operator=(const DraggedEditor&) = delete;
    void DragAndPaint(int step, Surface& surface) {
        const int dy = (step & 1) != 0 ? 0 : -1;
        ::SendMessageA(editor_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kX, kY + dy));
        // The client cleared to the face colour first, as the editor's paint does.
        const RECT client{0, 0, kWidth, kHeight};
        FillRect(surface.dc, &client, face_);
        editor_.PaintCurveArea(surface.dc);
    }

private:
    static constexpr int kX = CGradationEditor::kOriginX + 120, kY = CGradationEditor::kOriginY + 255 - 150;
    CGradationEditor editor_;
    HBRUSH face_ = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
    bool pressed_ = false;
};

bool SameArea(benchmark::State& state);

void BM_GradationAreaAfterDrag(benchmark::State& state) {
    if (!SameArea(state)) return;
    DraggedEditor editor;
    if (!editor.Create()) {
        state.SkipWithError("the editor window could not be made");
        return;
    }
    Surface surface;
    int step = 0;
    for (auto _ : state) {
        editor.DragAndPaint(step++, surface);
        benchmark::DoNotOptimize(surface.bitmap);
    }
}
BENCHMARK(BM_GradationAreaAfterDrag)->Unit(benchmark::kMicrosecond);

// cairo: the same frame, grid, curves (the same points, from the same
// spline tables), markers and label texts.
void CairoLines(cairo_t* cr, const std::vector<std::array<double, 2>>& points) {
    cairo_move_to(cr, points[0][0] + 0.5, points[0][1] + 0.5);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i][0] + 0.5, points[i][1] + 0.5);
    cairo_stroke(cr);
}

void CairoCurve(cairo_t* cr, CGradationCurve& curve, bool active, double r, double g, double b) {
    std::vector<std::array<double, 2>> points;
    CurvePoint first, last;
    curve.GetNode(0, &first);
    curve.GetNode(curve.GetCount() - 1, &last);
    const CurvePoint left = curve.ToScreen(0, first.y), right = curve.ToScreen(255, last.y);
    points.push_back({double(left.x), double(left.y)});
    curve.ComputeSpline();
    for (int x = first.x; x <= last.x; ++x) {
        const CurvePoint p = curve.ToScreen(x, curve.Table()[x]);
        points.push_back({double(p.x), double(p.y)});
    }
    points.push_back({double(right.x), double(right.y)});
    const double dot[] = {1.0, 1.0};
    cairo_set_dash(cr, dot, active ? 0 : 2, 0);
    cairo_set_source_rgb(cr, r, g, b);
    CairoLines(cr, points);
    cairo_set_dash(cr, nullptr, 0, 0);
    if (!active) return;
    for (int i = 0; i < curve.GetCount(); ++i) {
        CurvePoint node;
        curve.GetNodeScreen(i, &node);
        const bool selected = i == curve.GetSelected();
        cairo_rectangle(cr, node.x - 4 + 0.5, node.y - 4 + 0.5, 8, 8);
        if (selected) cairo_set_source_rgb(cr, 1, 0, 0); else cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        if (selected) cairo_set_source_rgb(cr, 0, 1, 0); else cairo_set_source_rgb(cr, r, g, b);
        cairo_stroke(cr);
    }
}

// cairo's surface and the curves it draws; DragAndPaint moves the grey
// curve's node as the editor's drag does and paints the area.
class CairoArea {
public:
    CairoArea() {
        ShapeCurves({&curves[0], &curves[1], &curves[2], &curves[3]});
        curves[0].SetSelected(2);  // the node (120, 150), as the editor's press selects it
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1.0);
        cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11.0);
    }
    ~CairoArea() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    CairoArea(const CairoArea&) = delete;
    CairoArea& operator=(const CairoArea&) = delete;

    void DragAndPaint(int step);

    // The picture as blue, green, red, top row first.
    benchsupport::PackedPicture Packed() const {
        benchsupport::PackedPicture out{kWidth, kHeight, 3, std::vector<unsigned char>(3u * kWidth * kHeight)};
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                std::memcpy(&out.pixels[3u * (kWidth * y + x)], data + stride * y + 4 * x, 3);
        return out;
    }

    std::array<CGradationCurve, 4> curves;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
};

void CairoArea::DragAndPaint(int step) {
    const double ox = CGradationEditor::kOriginX, oy = CGradationEditor::kOriginY;
    // The drag event: the node moves and is held in order.
    curves[0].SetSelectedNode(CurvePoint{120, 150 + ((step & 1) != 0 ? 0 : 1)});
    curves[0].ApplyConstraint();
    cairo_set_source_rgb(cr, 240 / 255.0, 240 / 255.0, 240 / 255.0);
    cairo_paint(cr);
    cairo_rectangle(cr, ox + 0.5, oy + 0.5, 255, 255);
    cairo_set_source_rgb(cr, 1, 1, 210 / 255.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    for (int i = 0; i <= 8; ++i) {
        char label[8];
        std::snprintf(label, sizeof label, "%3d", i * 256 / 8 == 256 ? 255 : i * 256 / 8);
        cairo_move_to(cr, ox + 255 * i / 8 - 5, oy + 255 + 11 + 11);
        cairo_show_text(cr, label);
        cairo_move_to(cr, ox - 20, oy + 255 - 255 * i / 8 - 7 + 11);
        cairo_show_text(cr, label);
    }
    const double dot[] = {1.0, 1.0};
    cairo_set_dash(cr, dot, 2, 0);
    for (int i = 1; i < 8; ++i) {
        CairoLines(cr, {{ox, oy + 255 * i / 8}, {ox + 255, oy + 255 * i / 8}});
        CairoLines(cr, {{ox + 255 * i / 8, oy}, {ox + 255 * i / 8, oy + 255}});
    }
    cairo_set_dash(cr, nullptr, 0, 0);
    CairoLines(cr, {{ox, oy + 127}, {ox + 255, oy + 127}});
    CairoLines(cr, {{ox + 127, oy}, {ox + 127, oy + 255}});
    CairoCurve(cr, curves[1], false, 1, 0.25, 0.25);
    CairoCurve(cr, curves[2], false, 0.25, 1, 0.25);
    CairoCurve(cr, curves[3], false, 0.25, 0.25, 1);
    CairoCurve(cr, curves[0], true, 0, 0, 0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The input caption spread across its band above the box, as the
    // editor spreads it: (band - caption - 50) / (characters - 1) pixels
    // after each character, the whole centred.
    const char* input = "Gray Channel In";
    const int characters = static_cast<int>(std::strlen(input));
    cairo_text_extents_t extents;
    cairo_text_extents(cr, input, &extents);
    const double band = 255 - 20;
    const double extra = extents.x_advance < band ? std::floor((band - extents.x_advance - 50) / (characters - 1)) : 0;
    double x = ox + 10 + (band - extents.x_advance - extra * characters) / 2;
    for (int i = 0; i < characters; ++i) {
        const char one[2] = {input[i], '\0'};
        cairo_text_extents_t glyph;
        cairo_text_extents(cr, one, &glyph);
        cairo_move_to(cr, x, oy - 6);
        cairo_show_text(cr, one);
        x += glyph.x_advance + extra;
    }
    const char* output = "Gray Channel Out";
    for (int i = 0; output[i] != '\0'; ++i) {
        const char one[2] = {output[i], '\0'};
        cairo_move_to(cr, ox + 255 + 10, oy + 30 + 12 * i);
        cairo_show_text(cr, one);
    }
    cairo_surface_flush(surface);
}

// Pixels of `a` inside the curve box (its frame included) whose colour no
// pixel of `b` within one pixel has: what one draws and the other does not.
int Unmatched(const benchsupport::PackedPicture& a, const benchsupport::PackedPicture& b) {
    const int left = CGradationEditor::kOriginX, top = CGradationEditor::kOriginY;
    int unmatched = 0;
    for (int y = top; y <= top + 255; ++y)
        for (int x = left; x <= left + 255; ++x) {
            const unsigned char* p = &a.pixels[3u * (kWidth * y + x)];
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = std::memcmp(p, &b.pixels[3u * (kWidth * (y + dy) + x + dx)], 3) == 0;
            unmatched += found ? 0 : 1;
        }
    return unmatched;
}

// How far cairo's picture may lie from ours.  Both draw the same frame,
// grid, curves and markers at the same places without antialiasing, but
// cairo's lines meet pixel edges a little otherwise, so they are matched
// within one pixel: at most kStrayPixels of either's box may find no pixel
// of their colour that near in the other's (10 measured; the dragged node
// two values off in one of them gives 43, five values off 210).  The texts
// around the box come from other glyphs (cairo's Liberation Serif, not the
// editor's font) and count only in the PSNR over the whole picture (23.5 dB
// measured, a blank picture gives 3.4 dB).
constexpr int kStrayPixels = 24;
constexpr benchsupport::Tolerance kCairoTolerance{.maxColour = 255, .minPsnr = 21};

// True when both paint the area alike after the first drag event.
bool SameArea(benchmark::State& state) {
    static int stray = -1;
    const bool same = benchsupport::SameWork(state, "the curve area against cairo", kCairoTolerance,
                                             [](benchsupport::PackedPicture& ours, benchsupport::PackedPicture& peer) {
                                                 DraggedEditor editor;
                                                 Surface surface;
                                                 if (editor.Create()) {
                                                     editor.DragAndPaint(0, surface);
                                                     ours = surface.Packed();
                                                 }
                                                 CairoArea cairo;
                                                 cairo.DragAndPaint(0);
                                                 peer = cairo.Packed();
                                                 stray = ours.pixels.size() == peer.pixels.size()
                                                             ? std::max(Unmatched(ours, peer), Unmatched(peer, ours))
                                                             : -1;
                                             });
    if (!same) return false;
    state.counters["stray_pixels"] = stray;
    if (stray >= 0 && stray <= kStrayPixels) return true;
    benchsupport::StopOnMismatch(state, "the curve area against cairo: " + std::to_string(stray) +
                                            " pixels of the box have no pixel of their colour within one pixel in the "
                                            "other picture (allowed: " +
                                            std::to_string(kStrayPixels) + ")");
    return false;
}

void BM_CairoAreaAfterDrag(benchmark::State& state) {
    if (!SameArea(state)) return;
    CairoArea area;
    int step = 0;
    for (auto _ : state) {
        area.DragAndPaint(step++);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(area.surface));
    }
}
BENCHMARK(BM_CairoAreaAfterDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
