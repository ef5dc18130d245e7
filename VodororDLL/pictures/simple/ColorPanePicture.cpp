/*
 * Draws a coloured pane with optional rounded corners, edge lines and top and bottom bars,
 * computing its colours instead of storing a bitmap. Setters store parameters and call Recalc when
 * one changed; it derives the limits, corner geometry and flags that drawing only reads. DrawRows
 * picks one row kernel from those flags: the general kernels ask GetColor for each pixel, the
 * simple ones use the single effective fill. Corner smoothing comes from arc tables cached by
 * radius and shared between panes. Rows count from the bottom; transparency and mask bytes run
 * from 0 for opaque to 255 for clear.
 */
#include "VodororDLL/pictures/simple/ColorPanePicture.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "VodororDLL/pictures/base/BitmapPicture.h"

// ---- Arc tables ------------------------------------------------------------

ColorPanePicture::Bogen::Bogen(int radius) : m_nRadius(std::max(radius, 0)) {
    // Each byte of the r x r table tells how much of a pixel lies outside a quarter circle, 255
    // wholly outside and 0 inside. Row 0 lies next to the centre, column 0 farthest from it.
    const int r = m_nRadius;
    const double rr = static_cast<double>(r) * r;
    m_Data.assign(static_cast<size_t>(r) * static_cast<size_t>(r), 0);
    m_ppRows.resize(static_cast<size_t>(r));
    for (int y = 0; y < r; ++y) {
        unsigned char* row = m_Data.data() + static_cast<size_t>(y) * static_cast<size_t>(r);
        m_ppRows[static_cast<size_t>(y)] = row;
        // Columns left of `full` lie wholly outside the circle; those from
        // `full` to `last` are cut by it.
        const int full = r - static_cast<int>(std::ceil(std::sqrt(rr - static_cast<double>(y) * y)));
        int last = r - static_cast<int>(std::ceil(std::sqrt(rr - static_cast<double>(y + 1) * (y + 1))));
        // In the last row y + 1 equals r, the root is 0 and last comes out as r, one past the row,
        // so it is pulled back.
        if (last == r) --last;
        std::fill(row, row + std::max(full, 0), 255);
        for (int x = std::max(full, 0); x <= last; ++x) {
            const double k = r - x;
            const double outside = std::sqrt(k * k + static_cast<double>(y + 1) * (y + 1)) - r;
            const double inside = r - std::sqrt((k - 1) * (k - 1) + static_cast<double>(y) * y);
            // The share is estimated from two distances to the circle: that of the pixel's far
            // corner beyond it and that of its near corner within it. For r = 1, outside is 0.414
            // and inside 1, giving 0.293 and a byte of 74.
            const double part = std::clamp(outside / (inside + outside), 0.0, 1.0);
            row[x] = static_cast<unsigned char>(255.0 * part);
        }
    }
}

// Defined before sm_Init and so destroyed after it, which lets ~Init still walk the map and delete
// the arcs.
std::map<int, ColorPanePicture::Bogen*> ColorPanePicture::sm_mapBogen;
ColorPanePicture::Init ColorPanePicture::sm_Init;

namespace {
// Panes may be recalculated on several threads; the arc cache is shared.
std::mutex& BogenMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

ColorPanePicture::Init::~Init() {
    const std::lock_guard lock(BogenMutex());
    for (auto& [radius, bogen] : sm_mapBogen) delete bogen;
    sm_mapBogen.clear();
}

// Builds an arc on the first request for its radius. The map keeps ownership and drops nothing
// before ~Init, so corners hold the pointer without freeing it.
const ColorPanePicture::Bogen* ColorPanePicture::GetBogen(int radius) {
    const std::lock_guard lock(BogenMutex());
    Bogen*& bogen = sm_mapBogen[radius];
    if (!bogen) bogen = new Bogen(radius);
    return bogen;
}

// ---- Compositing -----------------------------------------------------------

namespace {

constexpr ColorUnion kTransparent = 0xFF000000u;

void Write(unsigned char* pixel, ColorUnion colour) {
    pixel[0] = colour.Byte(0);
    pixel[1] = colour.Byte(1);
    pixel[2] = colour.Byte(2);
}

// Composites a colour into one target pixel; `mask` is null for a target
// without mask.
void Composite(unsigned char* pixel, unsigned char* mask, ColorUnion colour) {
    const unsigned t = colour.Transparency();
    if (t == 255) return;
    if (t == 0) {
        Write(pixel, colour);
        if (mask) *mask = 0;
        return;
    }
    // A null mask counts as 0, an opaque target, so the branches below that write through mask are
    // reached only with a real one.
    const unsigned m = mask ? *mask : 0;
    if (m == 0) {
        for (int i = 0; i < 3; ++i) {
            // Plain blend over an opaque pixel: byte 200 with t = 128 over 100 gives (200 * 127 +
            // 100 * 128) / 255 = 149.
            pixel[i] = static_cast<unsigned char>((colour.Byte(i) * (255 - t) + pixel[i] * t) / 255);
        }
    } else if (m == 255) {
        Write(pixel, colour);
        *mask = static_cast<unsigned char>(t);
    } else {
        // Both weights are opacities times 255, and the colour is divided by their sum because the
        // target's bytes are not premultiplied. With t = m = 128, own is 32385 and behind 16256,
        // so 200 over 100 gives 166 and the mask becomes 64. Here t is below 255, which keeps the
        // divisor above 0.
        const unsigned own = 65025 - 255 * t;
        const unsigned behind = t * (255 - m);
        for (int i = 0; i < 3; ++i) {
            pixel[i] = static_cast<unsigned char>((colour.Byte(i) * own + pixel[i] * behind) / (behind + own));
        }
        *mask = static_cast<unsigned char>(m * t / 255);
    }
}

// The colour with its opacity scaled by (255 - coverage) / 255.
ColorUnion Fade(ColorUnion colour, unsigned coverage) {
    const unsigned opacity = (255 - colour.Transparency()) * (255 - coverage) / 255;
    return colour.WithTransparency(255 - opacity);
}

}  // namespace

// ---- Kernels ---------------------------------------------------------------

void ColorPanePicture::BlitLine_PM(const ColorPanePicture& pane, unsigned char* dst, unsigned char* mask, int x,
                                   int y, int width) {
    for (int i = 0; i < width; ++i) Composite(dst + 3 * i, mask + i, pane.GetColor(x + i, y));
}

void ColorPanePicture::BlitLine_P(const ColorPanePicture& pane, unsigned char* dst, unsigned char*, int x, int y,
                                  int width) {
    for (int i = 0; i < width; ++i) Composite(dst + 3 * i, nullptr, pane.GetColor(x + i, y));
}

void ColorPanePicture::BlitLineSimp_PM(const ColorPanePicture& pane, unsigned char* dst, unsigned char* mask, int,
                                       int, int width) {
    for (int i = 0; i < width; ++i) Composite(dst + 3 * i, mask + i, pane.m_cEffectiveFill);
}

void ColorPanePicture::BlitLineSimp_P(const ColorPanePicture& pane, unsigned char* dst, unsigned char*, int, int,
                                      int width) {
    for (int i = 0; i < width; ++i) Composite(dst + 3 * i, nullptr, pane.m_cEffectiveFill);
}

void ColorPanePicture::BlitLineSimpGray_PM(const ColorPanePicture& pane, unsigned char* dst, unsigned char* mask,
                                           int x, int y, int width) {
    // Grey brings no shortcut with a mask, since the blend depends on each pixel's mask byte.
    BlitLineSimp_PM(pane, dst, mask, x, y, width);
}

void ColorPanePicture::BlitLineSimpGray_P(const ColorPanePicture& pane, unsigned char* dst, unsigned char*, int,
                                          int, int width) {
    // With equal channels the row can be run through byte by byte, the colour's share being
    // computed once in Recalc. Grey 200 at t = 55 has the share 40000, and over a byte of 100
    // gives (5500 + 40000) / 255 = 178.
    const unsigned t = pane.m_cEffectiveFill.Transparency();
    for (int i = 0; i < 3 * width; ++i) {
        dst[i] = static_cast<unsigned char>((dst[i] * t + pane.m_nGreyTimesOpacity) / 255);
    }
}

void ColorPanePicture::BlitLineSimpOpaque_PM(const ColorPanePicture& pane, unsigned char* dst, unsigned char* mask,
                                             int, int, int width) {
    for (int i = 0; i < width; ++i) Write(dst + 3 * i, pane.m_cEffectiveFill);
    std::fill(mask, mask + width, 0);
}

void ColorPanePicture::BlitLineSimpOpaque_P(const ColorPanePicture& pane, unsigned char* dst, unsigned char*, int,
                                            int, int width) {
    for (int i = 0; i < width; ++i) Write(dst + 3 * i, pane.m_cEffectiveFill);
}

void ColorPanePicture::BlitLineSimpGrayOpaque_PM(const ColorPanePicture& pane, unsigned char* dst,
                                                 unsigned char* mask, int, int, int width) {
    std::fill(dst, dst + 3 * width, pane.m_cEffectiveFill.Byte(0));
    std::fill(mask, mask + width, 0);
}

void ColorPanePicture::BlitLineSimpGrayOpaque_P(const ColorPanePicture& pane, unsigned char* dst, unsigned char*,
                                                int, int, int width) {
    std::fill(dst, dst + 3 * width, pane.m_cEffectiveFill.Byte(0));
}

// DrawRows computes the index, so the order is fixed: even entries take a mask, odd ones do not,
// and simple, grey and opaque add 2, 2 and 4.
ColorPanePicture::BlitLineOp* const ColorPanePicture::sm_pBlitLineFuncs[10] = {
    BlitLine_PM,           BlitLine_P,           BlitLineSimp_PM,           BlitLineSimp_P,
    BlitLineSimpGray_PM,   BlitLineSimpGray_P,   BlitLineSimpOpaque_PM,     BlitLineSimpOpaque_P,
    BlitLineSimpGrayOpaque_PM,                   BlitLineSimpGrayOpaque_P,
};

// ---- Parameters ------------------------------------------------------------

ColorPanePicture::ColorPanePicture(int width, int height) {
    m_nFlags = kTrueColour;
    if (width != 0 || height != 0) {
        m_nXSize = width;
        m_nYSize = height;
        SetOrigSize(width, height);
        Recalc();
    }
}

void ColorPanePicture::SetSize(int w, int h) {
    const bool changed = w != m_nXSize || h != m_nYSize;
    m_nXSize = w;
    m_nYSize = h;
    SetOrigSize(w, h);
    if (changed) Recalc();
}

bool ColorPanePicture::ParametricResize(int32_t width, int32_t height) {
    SetSize(width, height);
    return true;
}

namespace {
// Stores the value; true when it changed.
template <class T>
bool Store(T& member, const T& value) {
    if (member == value) return false;
    member = value;
    return true;
}
}  // namespace

void ColorPanePicture::SetCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight) {
    // Joined with |= and not ||, so that every flag is stored even after a first change is found.
    bool changed = Store(m_bCorners[kTopLeft], topLeft);
    changed |= Store(m_bCorners[kTopRight], topRight);
    changed |= Store(m_bCorners[kBottomLeft], bottomLeft);
    changed |= Store(m_bCorners[kBottomRight], bottomRight);
    if (changed) Recalc();
}

void ColorPanePicture::SetEdges(bool top, bool right, bool bottom, bool left) {
    bool changed = Store(m_bEdges[kTop], top);
    changed |= Store(m_bEdges[kRight], right);
    changed |= Store(m_bEdges[kBottom], bottom);
    changed |= Store(m_bEdges[kLeft], left);
    if (changed) Recalc();
}

void ColorPanePicture::SetFill(bool on, ColorUnion colour) {
    bool changed = Store(m_bFill, on);
    changed |= Store(m_cFill, colour);
    if (changed) Recalc();
}

void ColorPanePicture::SetTopBar(int height, ColorUnion colour) {
    bool changed = Store(m_nTopBarHeight, height);
    changed |= Store(m_cTopBar, colour);
    if (changed) Recalc();
}

void ColorPanePicture::SetBottomBar(int height, ColorUnion colour) {
    bool changed = Store(m_nBottomBarHeight, height);
    changed |= Store(m_cBottomBar, colour);
    if (changed) Recalc();
}

void ColorPanePicture::SetLine(int width, ColorUnion colour) {
    bool changed = Store(m_nLineWidth, width);
    changed |= Store(m_cLine, colour);
    if (changed) Recalc();
}

void ColorPanePicture::SetRadius(int radius) {
    if (Store(m_nRadius, radius)) Recalc();
}

int ColorPanePicture::IsPointWithinPixels(int32_t x, int32_t y, LONG, const CRect2* limit) const {
    return IsPointWithinRect(x, y, limit);
}

// ---- Derived values --------------------------------------------------------

void ColorPanePicture::Recalc() {
    // Bars lie inside the edge lines. With a height of 100, a top edge of 2 and a bar of 20, the
    // top bar starts at row 78.
    m_nBottomBarLimit = EdgeWidth(kBottom) + m_nBottomBarHeight;
    m_nTopBarStart = m_nYSize - EdgeWidth(kTop) - m_nTopBarHeight;
    // A fill switched off becomes fully transparent, so GetInnerColor needs no separate test of
    // m_bFill.
    m_cEffectiveFill = m_bFill ? m_cFill : m_cFill.WithTransparency(255);
    for (int corner = 0; corner < 4; ++corner) RecalcCorner(corner);

    const auto any = [](const bool (&flags)[4]) { return flags[0] || flags[1] || flags[2] || flags[3]; };
    const bool rounded = m_nRadius > 0 && any(m_bCorners);
    const bool anyEdge = any(m_bEdges);
    const bool lines = anyEdge && m_nLineWidth != 0;
    m_bSimple = !rounded && !lines && m_nTopBarHeight == 0 && m_nBottomBarHeight == 0 && m_bFill;
    const auto hidden = [](ColorUnion c) { return c.Transparency() == 255; };
    if (m_bSimple) {
        m_bGrey = m_cFill.Byte(0) == m_cFill.Byte(1) && m_cFill.Byte(1) == m_cFill.Byte(2);
        m_bInvisible = hidden(m_cFill);
    } else {
        m_bGrey = false;
        m_bInvisible = hidden(m_cEffectiveFill) && (m_nTopBarHeight == 0 || hidden(m_cTopBar)) &&
                       (m_nBottomBarHeight == 0 || hidden(m_cBottomBar)) &&
                       (!(anyEdge && m_nLineWidth > 0) || hidden(m_cLine));
    }
    m_nGreyTimesOpacity = m_cEffectiveFill.Byte(0) * (255u - m_cEffectiveFill.Transparency());
    SetChanged();
}

void ColorPanePicture::RecalcCorner(int c) {
    CornerGeometry& g = m_Corners[c];
    // The reset leaves no arc pointers or extents of earlier parameters behind when the corner is
    // off or the radius is below 1.
    g = CornerGeometry{};
    g.enabled = m_bCorners[c];
    if (!g.enabled) return;
    const bool top = c == kTopLeft || c == kTopRight;
    const bool left = c == kTopLeft || c == kBottomLeft;
    const int w = m_nLineWidth;
    const int r = m_nRadius;
    const int width = m_nXSize;
    const int height = m_nYSize;
    const bool horizontalEdge = m_bEdges[top ? kTop : kBottom];
    const bool verticalEdge = m_bEdges[left ? kLeft : kRight];
    g.a = horizontalEdge ? w : 0;
    g.b = verticalEdge ? w : 0;

    // The other corner on the same vertical side is c ^ 2, on the same
    // horizontal side c ^ 1, and the diagonal one c ^ 3.
    const int rowReach = r + g.a;
    // Corners that would meet share the height instead of overlapping. With r = 20, a = 2 and
    // height 30, two such corners get 15 rows each; at height 31 both get 16, and the order in
    // GetColor decides the middle row.
    if (height < 2 * rowReach && (m_bCorners[c ^ 2] || (m_bCorners[c ^ 3] && width < 2 * rowReach))) {
        g.rows = (height + 1) / 2;
    } else {
        g.rows = std::min(rowReach, height - EdgeWidth(top ? kBottom : kTop));
    }
    const int columnReach = r + g.b;
    if (width < 2 * columnReach && m_bCorners[c ^ 1]) {
        g.columns = (width + 1) / 2;
    } else {
        g.columns = std::min(columnReach, width - EdgeWidth(left ? kRight : kLeft));
    }

    if (r < 1) return;
    g.fill = GetBogen(r);
    if (horizontalEdge && verticalEdge) {
        // Two edges make a concentric outer arc, larger by the line width. With one edge the line
        // arc has the fill's radius and is only shifted by w, so the line thins out towards the
        // side without an edge.
        if (w > 0) g.line = GetBogen(r + w);
    } else if (horizontalEdge || verticalEdge) {
        g.line = GetBogen(r);
    }
}

// ---- Colour model ----------------------------------------------------------

ColorUnion ColorPanePicture::GetInnerColor(int y) const {
    if (y < m_nBottomBarLimit) return m_cBottomBar;
    if (y < m_nTopBarStart) return m_cEffectiveFill;
    return m_cTopBar;
}

ColorUnion ColorPanePicture::GetCornerColor(const CornerGeometry& corner, int u, int v, int y) const {
    // e is the share outside the fill arc, o below the share outside the line arc. Arc rows run
    // outward from the centre while v runs inward from the pane's border, hence the reversed row
    // index.
    const unsigned e = corner.fill ? corner.fill->Get(u - corner.b, m_nRadius + corner.a - 1 - v) : 255;
    if (e == 0) return GetInnerColor(y);
    if (!corner.line) return e == 255 ? kTransparent : Fade(GetInnerColor(y), e);
    const unsigned o = corner.line->Get(u, corner.line->GetRadius() - 1 - v);
    if (e == 255) return o == 255 ? kTransparent : Fade(m_cLine, o);

    // A pixel on the border of line and fill mixes both by opacity times share. With both opaque,
    // o = 0 and e = 64, f is 16320 and g 48705; a line byte of 0 and a fill byte of 200 give 149,
    // and transparency stays 0.
    const ColorUnion inner = GetInnerColor(y);
    const unsigned f = (255u - Fade(m_cLine, o).Transparency()) * e;
    const unsigned g = (255u - inner.Transparency()) * (255 - e);
    // Both parts may be clear, and the division below needs a sum above 0.
    if (f + g == 0) return kTransparent;
    uint32_t mixed = 0;
    for (int i = 0; i < 3; ++i) mixed |= ((g * inner.Byte(i) + f * m_cLine.Byte(i)) / (f + g)) << (8 * i);
    return ColorUnion(mixed).WithTransparency(255 - (f + g) / 255);
}

ColorUnion ColorPanePicture::GetColor(int x, int y) const {
    const int width = m_nXSize;
    const int height = m_nYSize;
    static constexpr int kOrder[4] = {kBottomLeft, kBottomRight, kTopLeft, kTopRight};
    // Corners come before the straight edges, or the lines would run square through the rounding.
    // u and v are distances from the corner's two sides, so one formula serves all four: at width
    // 100, x = 97 is u = 2 on the right.
    for (const int c : kOrder) {
        const CornerGeometry& corner = m_Corners[c];
        if (!corner.enabled) continue;
        const int u = (c == kTopLeft || c == kBottomLeft) ? x : width - 1 - x;
        const int v = (c == kBottomLeft || c == kBottomRight) ? y : height - 1 - y;
        if (u < corner.columns && v < corner.rows) return GetCornerColor(corner, u, v, y);
    }
    const int w = m_nLineWidth;
    if ((m_bEdges[kLeft] && x < w) || (m_bEdges[kRight] && x >= width - w) || (m_bEdges[kBottom] && y < w) ||
        (m_bEdges[kTop] && y >= height - w)) {
        return m_cLine;
    }
    return GetInnerColor(y);
}

// ---- Drawing ---------------------------------------------------------------

void ColorPanePicture::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                             int32_t width, int32_t height, void*) {
    DrawRows(target, dstX, dstY, srcX, srcY, width, height);
}

void ColorPanePicture::BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                                int32_t width, int32_t height, void*) {
    // dstX names the rightmost target column here: 99 with a width of 10 starts at 90.
    DrawRows(target, dstX - width + 1, dstY, srcX, srcY, width, height);
}

void ColorPanePicture::DrawRows(BitmapPicture* target, int32_t dstLeft, int32_t dstY, int32_t srcX, int32_t srcY,
                                int32_t width, int32_t height) const {
    if (!target || m_bInvisible) return;
    // The pane writes three colour bytes per pixel: true-colour targets only.
    if ((target->GetFlags() & (kMaskOnly | kTrueColour)) != kTrueColour) return;
    const bool withMask = target->GetMaskRow(dstY, dstLeft) != nullptr;
    int index = withMask ? 0 : 1;
    if (m_bSimple) {
        // A grey, opaque, simple pane on a target without mask gets 1 + 2 + 2 + 4 = 9, the last
        // kernel.
        index += 2;
        if (m_bGrey) index += 2;
        if (m_cEffectiveFill.Transparency() == 0) index += 4;
    }
    BlitLineOp* const op = sm_pBlitLineFuncs[index];
    for (int32_t i = 0; i < height; ++i) {
        unsigned char* dst = target->GetDataRow(dstY + i, dstLeft);
        // A row without data is skipped, but width is not clipped here, so the span must already
        // fit the target.
        if (!dst) continue;
        op(*this, dst, withMask ? target->GetMaskRow(dstY + i, dstLeft) : nullptr, srcX, srcY + i, width);
    }
}
