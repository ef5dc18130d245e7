// The drawing operations of CGradationCurve: the value box with its labels,
// the grid, the curve and its node markers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/gdi/LineDraw.h"
#include "Platform/gdi/TextDraw.h"
#include "VeviVevade/color/tone/GradationCurve.h"

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);

// Selects a pen and brush while it lives and restores the DC's own after.
class DrawingTools {
public:
    // Takes ownership of the pen and brush. A null one is skipped, and the DC's own tool stays in
    // use.
    DrawingTools(HDC dc, HPEN pen, HBRUSH brush) : dc_(dc), pen_(pen), brush_(brush) {
        if (pen_ != nullptr) oldPen_ = SelectObject(dc_, pen_);
        if (brush_ != nullptr) oldBrush_ = SelectObject(dc_, brush_);
    }
    ~DrawingTools() {
        // The old objects go back first, because GDI does not delete a pen or brush that is still
        // selected into a DC.
        if (oldPen_ != nullptr) SelectObject(dc_, oldPen_);
        if (oldBrush_ != nullptr) SelectObject(dc_, oldBrush_);
        if (pen_ != nullptr) DeleteObject(pen_);
        if (brush_ != nullptr) DeleteObject(brush_);
    }
    // A copy would delete the same handles twice.
    DrawingTools(const DrawingTools&) = delete;
    DrawingTools& operator=(const DrawingTools&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
};

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo leaves out the end pixel, so a grid line drawn to the right or bottom side of the box
    // stops just before its border.
    LineTo(dc, x1, y1);
}

}  // namespace

void CGradationCurve::DrawFrame(HDC dc, HFONT font, bool percent, COLORREF background) const {
    const int width = Width(), height = Height();
    {
        // With no pen given, the outline comes from whatever pen the caller has selected. The
        // block ends before the labels so that this brush is released first.
        DrawingTools fill(dc, nullptr, CreateSolidBrush(background));
        // Rectangle excludes its right and bottom edges. The + 1 puts the border on origin + width
        // and origin + height, where the last grid step falls.
        Rectangle(dc, m_nOriginX, m_nOriginY, m_nOriginX + width + 1, m_nOriginY + height + 1);
    }
    DrawingTools labels(dc, CreatePen(PS_SOLID, 1, kGrey), nullptr);
    const HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const int steps = percent ? 10 : 8;
    const int scale = percent ? 100 : 256;
    for (int i = 0; i <= steps; ++i) {
        char text[16];
        // Percent labels run 0, 10 .. 100, the others 0, 32, 64 .. 256. The last of these is shown
        // as 255, the highest value a curve can take.
        std::snprintf(text, sizeof text, "%3d", i * scale / steps);
        if (std::strcmp(text, "256") == 0) std::strcpy(text, "255");
        const int length = static_cast<int>(std::strlen(text));
        TextOutA(dc, m_nOriginX + width * i / steps - 5, m_nOriginY + height + 11, text, length);
        // Screen y grows downwards, so the height is subtracted to put 0 at the bottom and the
        // largest label at the top.
        TextOutA(dc, m_nOriginX - 20, m_nOriginY + height - height * i / steps - 7, text, length);
    }
    SetBkMode(dc, oldMode);
    if (oldFont != nullptr) SelectObject(dc, oldFont);
}

void CGradationCurve::DrawGrid(HDC dc, HFONT /*font: the grid has no text*/, bool percent) const {
    const int width = Width(), height = Height();
    const int steps = percent ? 10 : 8;
    {
        DrawingTools dotted(dc, CreatePen(PS_DOT, 1, kGrey), nullptr);
        // Starts at 1 and stops before steps, since the box border already marks both ends.
        for (int i = 1; i < steps; ++i) {
            const int y = m_nOriginY + height * i / steps;
            Line(dc, m_nOriginX, y, m_nOriginX + width, y);
            const int x = m_nOriginX + width * i / steps;
            Line(dc, x, m_nOriginY, x, m_nOriginY + height);
        }
    }
    // The solid centre lines come after the dotted ones because they cover the middle pair: step 4
    // of 8 and step 5 of 10 both fall on half the size.
    DrawingTools solid(dc, CreatePen(PS_SOLID, 1, kGrey), nullptr);
    Line(dc, m_nOriginX, m_nOriginY + height / 2, m_nOriginX + width, m_nOriginY + height / 2);
    Line(dc, m_nOriginX + width / 2, m_nOriginY, m_nOriginX + width / 2, m_nOriginY + height);
}

void CGradationCurve::DrawCurve(HDC dc, bool active, COLORREF colour) {
    if (m_nCount < 1) return;
    // The curve runs level from x = 0 to the first node and from the last node to x = 255, so the
    // outer points borrow those nodes' y.
    const CurvePoint left = ToScreen(0, m_nodes.front().y);
    const CurvePoint right = ToScreen(255, m_nodes.back().y);
    {
        // Width 1 matters here, as GDI draws a dotted CreatePen pen only at that width.
        DrawingTools pen(dc, CreatePen(active ? PS_SOLID : PS_DOT, 1, colour), nullptr);
        std::vector<POINT> points;
        // Enough for either path: the spline adds at most 256 table points plus the first node and
        // the two ends, 259 in all, and it needs two nodes, which reserves 260.
        points.reserve(static_cast<size_t>(m_nCount) + 258);
        points.push_back(POINT{left.x, left.y});
        // A smooth curve follows its spline between the first and the last
        // node; nodes that share an x (set directly, not by editing) have no
        // spline and are joined by straight lines.
        if (!m_bLinear && m_nCount >= 2 && ComputeSpline()) {
            const CurvePoint first = ToScreen(m_nodes.front().x, m_nodes.front().y);
            points.push_back(POINT{first.x, first.y});
            // Nodes may lie outside the value range, so the limits keep the table index within
            // 0..255.
            const int from = std::max(m_nodes.front().x, 0), to = std::min(m_nodes.back().x, 255);
            for (int x = from; x <= to; ++x) {
                const CurvePoint p = ToScreen(x, m_table[x]);
                points.push_back(POINT{p.x, p.y});
            }
        } else {
            for (const CurvePoint& node : m_nodes) {
                const CurvePoint p = ToScreen(node.x, node.y);
                points.push_back(POINT{p.x, p.y});
            }
        }
        points.push_back(POINT{right.x, right.y});
        Polyline(dc, points.data(), static_cast<int>(points.size()));
    }
    // An inactive curve is only a dotted line without markers.
    if (!active) return;
    for (int i = 0; i < m_nCount; ++i) {
        // The selected node is left for last, so that its marker lies over any neighbours it
        // overlaps.
        if (i == m_nSelected) continue;
        DrawNode(dc, ToScreen(m_nodes[static_cast<size_t>(i)].x, m_nodes[static_cast<size_t>(i)].y), colour,
                 RGB(255, 255, 255));
    }
    // Without a valid selection no node is highlighted, and the index is not used.
    if (InRange(m_nSelected)) {
        const CurvePoint& node = m_nodes[static_cast<size_t>(m_nSelected)];
        DrawNode(dc, ToScreen(node.x, node.y), RGB(0, 255, 0), RGB(255, 0, 0));
    }
}

void CGradationCurve::DrawNode(HDC dc, CurvePoint point, COLORREF outline, COLORREF fill) const {
    DrawingTools tools(dc, CreatePen(PS_SOLID, 1, outline), CreateSolidBrush(fill));
    // The + 1 makes up for the edges Rectangle leaves out and keeps the marker centred: a marker
    // size of 3 gives a square of 7 pixels.
    Rectangle(dc, point.x - m_nMarkerSize, point.y - m_nMarkerSize, point.x + m_nMarkerSize + 1,
              point.y + m_nMarkerSize + 1);
}
