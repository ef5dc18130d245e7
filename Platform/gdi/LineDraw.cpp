/*
 * Serves each drawing call through a short-lived Canvas, which looks up the DC's raster and pen
 * once and then writes pixels straight into the bitmap's memory. Line walks the path and Plot
 * drops whatever lies outside the raster, so callers pass unclipped coordinates. The current
 * position lives apart from the canvas, in a process-wide table keyed by DC handle and guarded by
 * a mutex; only MoveToEx and LineTo touch it.
 */
#include "Platform/gdi/LineDraw.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "Platform/gdi/PixelCopy.h"

using platform::gdi::IsLiveDC;
using platform::gdi::ToBgr;

namespace {

struct PositionTable {
    std::mutex lock;
    std::unordered_map<HDC, POINT> positions;  // handles are never reused
};

PositionTable& Positions() {
    static auto* table = new PositionTable;  // outlives static destructors, as the GDI state does
    return *table;
}

// The pixels and the pen of one drawing call.
class Canvas {
public:
    // Ink reads raster_, so the pen colour can be worked out only after SelectedDibRaster has
    // filled it. An early return leaves valid_ false, which callers must test before drawing.
    explicit Canvas(HDC dc) {
        LOGPEN pen{};
        if (!platform::gdi::SelectedDibRaster(dc, raster_) ||
            GetObjectA(GetCurrentObject(dc, OBJ_PEN), sizeof pen, &pen) != sizeof pen) {
            return;
        }
        valid_ = true;
        style_ = pen.lopnStyle;
        colour_ = Ink(pen.lopnColor);
    }

    bool valid() const { return valid_; }

    uint32_t Ink(COLORREF colour) const {
        const uint32_t bgr = ToBgr(colour);
        if (raster_.bits != 8) return bgr;
        return static_cast<uint32_t>(platform::gdi::NearestColour(raster_.colours.data(), raster_.colourCount, bgr));
    }

    void Plot(int x, int y, uint32_t ink) const {
        if (x < 0 || y < 0 || x >= raster_.width || y >= raster_.height) return;
        BYTE* row = raster_.top + raster_.stride * y;
        if (raster_.bits == 8) {
            row[x] = static_cast<BYTE>(ink);
            return;
        }
        // Three bytes are written at either depth, so the fourth byte of a 32-bit pixel keeps its
        // value.
        BYTE* p = row + x * (raster_.bits / 8);
        p[0] = static_cast<BYTE>(ink);
        p[1] = static_cast<BYTE>(ink >> 8);
        p[2] = static_cast<BYTE>(ink >> 16);
    }

    // The line from a to b without b; the dot phase runs on across calls.
    void Line(POINT a, POINT b) {
        if (style_ == PS_NULL) return;
        const long long dx = std::llabs(static_cast<long long>(b.x) - a.x);
        const long long dy = -std::llabs(static_cast<long long>(b.y) - a.y);
        const int sx = a.x < b.x ? 1 : -1;
        const int sy = a.y < b.y ? 1 : -1;
        long long error = dx + dy;
        long long x = a.x, y = a.y;
        // Points far outside the raster are not walked one by one.
        const long long limit = 4LL * (raster_.width + raster_.height) + 65536;
        if (dx > limit || -dy > limit) return;
        // Both tests use the error from before the step, so x and y may advance together. From (0,
        // 0) to (3, 1), dx is 3, dy is -1 and the error starts at 2; the pixels set are (0, 0),
        // (1, 0) and (2, 1).
        while (x != b.x || y != b.y) {
            // Even phases are drawn. A dotted polyline (0, 0), (3, 0), (3, 2) sets x = 0 and 2 on
            // the first leg, skips the corner at phase 3 and sets (3, 1).
            if (style_ != PS_DOT || (phase_ & 1) == 0) Plot(static_cast<int>(x), static_cast<int>(y), colour_);
            ++phase_;
            const long long twice = 2 * error;
            if (twice >= dy) error += dy, x += sx;
            if (twice <= dx) error += dx, y += sy;
        }
    }

    void Fill(int left, int top, int right, int bottom, uint32_t ink) const {
        if (right <= left || bottom <= top) return;
        platform::gdi::FillBlock(raster_, left, top, right - left, bottom - top, ink);
    }

    UINT style() const { return style_; }

private:
    platform::gdi::Raster raster_;
    bool valid_ = false;
    UINT style_ = PS_SOLID;
    uint32_t colour_ = 0;
    unsigned phase_ = 0;
};

POINT PositionOf(HDC dc) {
    PositionTable& table = Positions();
    std::lock_guard guard(table.lock);
    // A DC seen for the first time gets a zeroed entry here, which gives the (0, 0) start.
    return table.positions[dc];
}

void SetPosition(HDC dc, POINT point) {
    PositionTable& table = Positions();
    std::lock_guard guard(table.lock);
    table.positions[dc] = point;
}

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    if (!IsLiveDC(dc)) return FALSE;
    if (previous != nullptr) *previous = PositionOf(dc);
    SetPosition(dc, POINT{x, y});
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!IsLiveDC(dc)) return FALSE;
    Canvas canvas(dc);
    const POINT from = PositionOf(dc);
    // The old position is read first, and the new one is stored even when the canvas turns out
    // invalid and the call answers FALSE.
    SetPosition(dc, POINT{x, y});
    if (!canvas.valid()) return FALSE;
    canvas.Line(from, POINT{x, y});
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (!IsLiveDC(dc) || points == nullptr || count < 2) return FALSE;
    Canvas canvas(dc);
    if (!canvas.valid()) return FALSE;
    for (int i = 1; i < count; ++i) canvas.Line(points[i - 1], points[i]);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!IsLiveDC(dc)) return FALSE;
    Canvas canvas(dc);
    LOGBRUSH brush{};
    if (!canvas.valid() || GetObjectA(GetCurrentObject(dc, OBJ_BRUSH), sizeof brush, &brush) != sizeof brush) {
        return FALSE;
    }
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    const bool outlined = canvas.style() != PS_NULL;
    const int inset = outlined ? 1 : 0;
    if (brush.lbStyle != BS_NULL) {
        canvas.Fill(left + inset, top + inset, right - inset, bottom - inset, canvas.Ink(brush.lbColor));
    }
    if (outlined && right - left >= 1 && bottom - top >= 1) {
        // Line omits its end point and the next side starts there, so no corner is plotted twice
        // and the dot pattern runs on round the outline. For (2, 1, 5, 4) the corners are (2, 1),
        // (4, 1), (4, 3) and (2, 3).
        const POINT corners[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        for (int i = 1; i < 5; ++i) canvas.Line(corners[i - 1], corners[i]);
    }
    return TRUE;
}
