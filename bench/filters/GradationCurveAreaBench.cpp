// The gradation editor's curve area after one drag event: the dragged node
// moves one value, then the area is painted as the editor paints it (frame
// and labels, grid, three dotted curves, the active smooth curve with its
// node markers, the captions) into a DIB section of the editor's client
// size.  The peer is cairo drawing the same rectangles, dotted and solid
// lines (without antialiasing) and label texts on an image surface of the
// same size.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/ui/Messages.h"
#include "VeviVevade/color/gradationeditor/GradationEditor.h"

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
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
};

void BM_GradationAreaAfterDrag(benchmark::State& state) {
    CGradationEditor editor;
    if (!editor.CreateEditor()) {
        state.SkipWithError("the editor window could not be made");
        return;
    }
    ShapeCurves({&editor.Curve(0), &editor.Curve(1), &editor.Curve(2), &editor.Curve(3)});
    editor.SetCaptions({"Gray Channel In", "Gray Channel Out", "Red Channel In", "Red Channel Out",
                        "Green Channel In", "Green Channel Out", "Blue Channel In", "Blue Channel Out"});
    Surface surface;
    // Press on the grey curve's node (120, 150), then drag it up and down.
    const int x = CGradationEditor::kOriginX + 120, y = CGradationEditor::kOriginY + 255 - 150;
    ::SendMessageA(editor.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    int step = 0;
    for (auto _ : state) {
        const int dy = (step++ & 1) != 0 ? 0 : -1;
        ::SendMessageA(editor.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + dy));
        editor.PaintCurveArea(surface.dc);
        benchmark::DoNotOptimize(surface.bitmap);
    }
    ::SendMessageA(editor.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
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

void BM_CairoAreaAfterDrag(benchmark::State& state) {
    std::array<CGradationCurve, 4> curves;
    ShapeCurves({&curves[0], &curves[1], &curves[2], &curves[3]});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11.0);
    const double ox = CGradationEditor::kOriginX, oy = CGradationEditor::kOriginY;
    int step = 0;
    for (auto _ : state) {
        // The drag event: the node moves and is held in order.
        curves[0].SetSelectedNode(CurvePoint{120, 150 + ((step++ & 1) != 0 ? 0 : 1)});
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
        cairo_move_to(cr, ox + 60, oy - 6);
        cairo_show_text(cr, "Gray Channel In");
        const char* output = "Gray Channel Out";
        for (int i = 0; output[i] != '\0'; ++i) {
            const char one[2] = {output[i], '\0'};
            cairo_move_to(cr, ox + 255 + 10, oy + 30 + 12 * i);
            cairo_show_text(cr, one);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoAreaAfterDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
