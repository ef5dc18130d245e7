// The gradation curve's node model and its spline.
#include "VeviVevade/color/tone/GradationCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// (s + 0.5) truncated toward zero, limited to 0..255 (NaN gives 0).
int32_t SplineLevel(double s) {
    const double v = s + 0.5;
    // The negated test also catches NaN, and both limits are tested before the cast because
    // converting a double outside the integer's range is undefined.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int32_t>(v);
}

long long SquaredDistance(const CurvePoint& a, const CurvePoint& b) {
    // Widened before subtracting, so that the differences of two 32-bit coordinates cannot
    // overflow.
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    return dx * dx + dy * dy;
}

// The first k whose spacing to node k + 1 beats (by `beats`) every spacing
// before it; 0 for two nodes, -1 for fewer.
template <class Beats>
int FindSpacing(const CurvePoint* nodes, int count, const Beats& beats) {
    if (count < 2) return -1;
    if (count == 2) return 0;
    int best = 0;
    long long bestDistance = SquaredDistance(nodes[0], nodes[1]);
    for (int k = 1; k + 1 < count; ++k) {
        const long long d = SquaredDistance(nodes[k], nodes[k + 1]);
        if (beats(d, bestDistance)) best = k, bestDistance = d;
    }
    return best;
}

}  // namespace

// Expects nodes in ascending x. Only the levels from the first node's x to the last one's, within
// 0..255, are written; the rest of out keeps what the caller put there. Fewer than two nodes, or
// neighbours with equal x (an interval of width 0 to divide by), give false with out untouched.
bool ComputeNaturalSpline(const CurvePoint* nodes, int n, int32_t out[256]) {
    if (n < 2) return false;
    for (int k = 1; k < n; ++k)
        if (nodes[k].x == nodes[k - 1].x) return false;
    std::vector<double> h(static_cast<std::size_t>(n), 0.0), d(static_cast<std::size_t>(n), 0.0),
        r(static_cast<std::size_t>(n), 0.0), M(static_cast<std::size_t>(n), 0.0);
    for (int k = 1; k < n; ++k) h[k] = static_cast<double>(nodes[k].x) - nodes[k - 1].x;
    // One row per inner node. Two nodes have none, so every M stays 0 and the result is a straight
    // line. For (0,0), (100,150), (200,200): d = 400, r = -6 and M_1 = -0.015, which lifts level
    // 50 from 75 on the chord to 84.375, stored as 84.
    for (int k = 1; k <= n - 2; ++k) {
        d[k] = 2.0 * (static_cast<double>(nodes[k + 1].x) - nodes[k - 1].x);
        r[k] = 6.0 * ((static_cast<double>(nodes[k + 1].y) - nodes[k].y) / h[k + 1] -
                      (static_cast<double>(nodes[k].y) - nodes[k - 1].y) / h[k]);
    }
    // Forward elimination and back substitution of the tridiagonal system
    // h_k M_(k-1) + d_k M_k + h_(k+1) M_(k+1) = r_k, M_0 = M_(n-1) = 0.
    for (int k = 1; k <= n - 3; ++k) {
        d[k + 1] -= h[k + 1] * h[k + 1] / d[k];
        r[k + 1] -= r[k] * h[k + 1] / d[k];
    }
    // The last inner row has no term to its right, because M at the end node is 0.
    for (int k = n - 2; k >= 1; --k) M[k] = (r[k] - (k + 1 <= n - 2 ? h[k + 1] * M[k + 1] : 0.0)) / d[k];

    // Since x only rises, k only moves forward. A level lying on an inner node stays in the
    // interval that ends there, where u = 1 gives exactly the node's y.
    int k = 1;
    for (long long x = std::max<int32_t>(nodes[0].x, 0); x <= nodes[n - 1].x; ++x) {
        while (k < n - 1 && nodes[k].x < x) ++k;
        const double u = (static_cast<double>(x) - nodes[k - 1].x) / h[k];
        const double v = 1 - u;
        const double s = u * nodes[k].y + v * nodes[k - 1].y +
                         ((u * u * u - u) * M[k] + (v * v * v - v) * M[k - 1]) * h[k] * h[k] / 6;
        if (x > 255) break;
        out[x] = SplineLevel(s);
    }
    return true;
}

CGradationCurve::CGradationCurve() {
    m_nodes.resize(static_cast<std::size_t>(m_nCount));
    for (int i = 0; i < m_nCount; ++i) {
        // Multiplying before dividing puts the last node exactly at the far corner: a width of 255
        // from 0 with five nodes gives x = 0, 63, 127, 191, 255. The initial count must be at
        // least 2, or the divisor is not positive.
        m_nodes[i] = {Width() * i / (m_nCount - 1) + m_nXMin, Height() * i / (m_nCount - 1) + m_nYMin};
    }
    m_nSelected = 0;
}

CGradationCurve::~CGradationCurve() = default;

// Shrinking drops nodes from the end; growing appends default points that the caller still has to
// place. The capacity is not consulted.
void CGradationCurve::SetCount(int n) {
    if (n < 0) return;
    m_nCount = n;
    m_nodes.resize(static_cast<std::size_t>(n), CurvePoint{});
}

void CGradationCurve::SetNode(int i, int x, int y) {
    if (InRange(i)) m_nodes[i] = {x, y};
}

int CGradationCurve::GetNode(int i, CurvePoint* point) const {
    if (!InRange(i)) return -1;
    if (point != nullptr) *point = m_nodes[i];
    return i;
}

// An index before the first node reads as 0 and one past the last as 255, so a caller may ask for
// the neighbours of an end node.
int CGradationCurve::GetX(int i) const {
    if (i < 0) return 0;
    if (i > m_nCount - 1) return 255;
    return m_nodes[i].x;
}

int CGradationCurve::GetY(int i) const {
    if (i < 0) return 0;
    if (i > m_nCount - 1) return 255;
    return m_nodes[i].y;
}

void CGradationCurve::SetX(int i, int value) {
    if (InRange(i)) m_nodes[i].x = value;
}

void CGradationCurve::SetY(int i, int value) {
    if (InRange(i)) m_nodes[i].y = value;
}

int CGradationCurve::GetNodeScreen(int i, CurvePoint* point) const {
    if (!InRange(i)) return -1;
    if (point != nullptr) *point = ToScreen(m_nodes[i].x, m_nodes[i].y);
    return i;
}

int CGradationCurve::GetNodeNormalised(int i, double* x, double* y) const {
    if (!InRange(i)) return -1;
    if (x != nullptr) *x = static_cast<double>(m_nodes[i].x) / Width();
    if (y != nullptr) *y = static_cast<double>(m_nodes[i].y) / Height();
    return i;
}

int CGradationCurve::SetSelected(int i) {
    if (!InRange(i)) return -1;
    m_nSelected = i;
    return i;
}

int CGradationCurve::GetSelectedNode(CurvePoint* point) const { return GetNode(m_nSelected, point); }

int CGradationCurve::GetSelectedNodeScreen(CurvePoint* point) const { return GetNodeScreen(m_nSelected, point); }

// The point is stored as given; limiting it to the box and to its neighbours is left to
// ApplyConstraint.
int CGradationCurve::SetSelectedNode(CurvePoint point) {
    if (!InRange(m_nSelected)) return -1;
    m_nodes[m_nSelected] = point;
    return m_nSelected;
}

int CGradationCurve::SetSelectedNodeFromScreen(CurvePoint screen) {
    return SetSelectedNode(FromScreen(screen.x, screen.y));
}

// Capacities below 2 are ignored. Surplus nodes go one at a time, with the spacings measured anew
// after each removal because it merges two of them.
void CGradationCurve::SetCapacity(int n) {
    if (n < 2) return;
    m_nCapacity = n;
    while (m_nCount > m_nCapacity) {
        if (RemoveAtSmallestSpacing() < 0) break;
    }
}

CurveRect CGradationCurve::GetCurveRect() const {
    return {m_nOriginX, m_nOriginY, m_nOriginX + Width(), m_nOriginY + Height()};
}

CurveRect CGradationCurve::GetBoundsRect() const {
    const int widen = m_nMarkerSize + 2;
    return {m_nOriginX - widen, m_nOriginY - widen, m_nOriginX + Width() + 1 + widen,
            m_nOriginY + Height() + 1 + widen};
}

// The y axis is flipped: with origin 10 and a y range of 0..255, y = 0 maps to 265 and y = 255 to
// 10. Subtracting from the same constant undoes itself, so FromScreen uses the same y formula.
CurvePoint CGradationCurve::ToScreen(int x, int y) const {
    return {x + m_nOriginX, m_nYMax + m_nOriginY - m_nYMin - y};
}

CurvePoint CGradationCurve::FromScreen(int sx, int sy) const {
    return {sx - m_nOriginX, m_nYMax + m_nOriginY - m_nYMin - sy};
}

// Together with RemoveAt this keeps m_nCount equal to the vector's size; index and capacity must
// have been checked by the caller.
void CGradationCurve::InsertAt(int index, CurvePoint point) {
    m_nodes.insert(m_nodes.begin() + index, point);
    ++m_nCount;
}

void CGradationCurve::RemoveAt(int index) {
    m_nodes.erase(m_nodes.begin() + index);
    --m_nCount;
}

// Puts a node halfway between k and k + 1, so k needs a right neighbour. The result is k, the left
// node, while the new one sits at k + 1.
int CGradationCurve::InsertAfter(int k) {
    if (m_nCount >= m_nCapacity || k > m_nCapacity) return -1;
    if (k < 0 || k > m_nCount - 2) return -1;
    const CurvePoint a = m_nodes[k], b = m_nodes[k + 1];
    InsertAt(k + 1, {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2});
    return k;
}

// Relies on nodes ascending in x and keeps them so. With nodes at x = 0, 128 and 255, x = 100 goes
// in at index 1, after the last node not beyond it, and becomes the selected node.
int CGradationCurve::AddNodeAt(int x, int y) {
    if (m_nCount >= m_nCapacity || m_nCount < 1) return -1;
    int index;
    if (x >= 0 && x < m_nodes.front().x) {
        index = 0;
    } else if (x > m_nodes.back().x && x <= 255) {
        index = m_nCount;
    } else {
        if (x < 0 || x > 255) return -1;
        index = -1;
        for (int i = 0; i < m_nCount; ++i) {
            // Two nodes with one x would make ComputeNaturalSpline refuse the curve.
            if (m_nodes[i].x == x) return -1;
            if (m_nodes[i].x <= x) index = i;
        }
        if (index < 0) return -1;
        ++index;
    }
    InsertAt(index, {x, y});
    m_nSelected = index;
    return index;
}

int CGradationCurve::RemoveNode(int k) {
    if (m_nCount < 3) return -1;
    // The end nodes are never removed: of five nodes, k = 0 removes node 1 and k = 9 removes node
    // 3. The result is the index really removed.
    k = std::clamp(k, 1, m_nCount - 2);
    RemoveAt(k);
    m_nSelected = std::min(m_nSelected, m_nCount - 1);
    return k;
}

int CGradationCurve::FindLargestSpacing() const {
    return FindSpacing(m_nodes.data(), m_nCount, [](long long d, long long best) { return d > best; });
}

int CGradationCurve::FindSmallestSpacing() const {
    return FindSpacing(m_nodes.data(), m_nCount, [](long long d, long long best) { return d < best; });
}

int CGradationCurve::InsertAtLargestSpacing() {
    const int k = FindLargestSpacing();
    return k < 0 ? -1 : InsertAfter(k);
}

int CGradationCurve::RemoveAtSmallestSpacing() {
    const int k = FindSmallestSpacing();
    // Of the closest pair the right node goes, unless it is the last one; then the clamp in
    // RemoveNode takes the left node instead.
    return k < 0 ? -1 : RemoveNode(k + 1);
}

// Returns 1 if the selected node was moved. A node put back into the box returns at once, so its
// other coordinate and its spacing are not checked in that call.
int CGradationCurve::ApplyConstraint() {
    if (!InRange(m_nSelected)) return 0;
    CurvePoint& node = m_nodes[m_nSelected];
    if (node.x < m_nXMin || node.x > m_nXMax) {
        node.x = node.x < m_nXMin ? m_nXMin : m_nXMax;
        return 1;
    }
    if (node.y < m_nYMin || node.y > m_nYMax) {
        node.y = node.y < m_nYMin ? m_nYMin : m_nYMax;
        return 1;
    }
    if ((m_nConstraintMode != 0 && m_nConstraintMode != 1) || m_nCount < 2) return 0;
    // The ordering rule on x (mode 1) or on y (mode 0).
    auto coordinate = [this](int i) -> int32_t& { return m_nConstraintMode == 1 ? m_nodes[i].x : m_nodes[i].y; };
    const int k = m_nSelected;
    int32_t& value = coordinate(k);
    const int32_t before = value;
    if (k == 0) {
        value = std::min(value, coordinate(1) - m_nMinSpacing);
    } else if (k == m_nCount - 1) {
        value = std::max(value, coordinate(k - 1) + m_nMinSpacing);
    } else if (value > coordinate(k + 1) - m_nMinSpacing) {
        value = coordinate(k + 1) - m_nMinSpacing;
    } else if (value < coordinate(k - 1) + m_nMinSpacing) {
        value = coordinate(k - 1) + m_nMinSpacing;
    }
    return value != before ? 1 : 0;
}

int CGradationCurve::HitTest(int x, int y) const {
    long long best = 2 * (static_cast<long long>(Width()) * Width() + static_cast<long long>(Height()) * Height()) + 1;
    int found = -1;
    for (int i = 0; i < m_nCount; ++i) {
        const long long d = SquaredDistance(m_nodes[i], {x, y});
        if (d < best) best = d, found = i;
    }
    // Squares are compared and the radius itself counts as a hit: with radius 5, an offset of
    // (3,4) hits and (4,4) misses. Of equally near nodes the first wins.
    if (found < 0 || best > static_cast<long long>(m_nHitRadius) * m_nHitRadius) return -1;
    return found;
}

int CGradationCurve::HitTestScreen(int sx, int sy) const {
    const CurvePoint p = FromScreen(sx, sy);
    return HitTest(p.x, p.y);
}

int CGradationCurve::TransformNode(int i, int kind) {
    if (!InRange(i)) return -1;
    CurvePoint& p = m_nodes[i];
    const int W = Width(), H = Height();
    switch (kind) {
        case 0: p.y = H - p.y; break;
        case 1: p.x = W - p.x; break;
        // The braces are evaluated before the assignment, so both terms use the old point; with W
        // = H = 255, (64,128) becomes (127,191).
        case 2: p = {W - p.y, H - p.x}; break;
        case 3: p = {p.y, p.x}; break;
        default: break;
    }
    return i;
}

void CGradationCurve::TransformAll(int kind) {
    for (int i = 0; i < m_nCount; ++i) TransformNode(i, kind);
    // These kinds turn y into x, which can break the ascending order in x that the spline and
    // AddNodeAt need.
    if (kind == 2 || kind == 3) Sort(0);
}

int CGradationCurve::Sort(int axis) {
    if (axis != 0 && axis != 1) return 0;
    int swaps = 0;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < m_nCount; ++i) {
            // Equal coordinates do not count as out of order; otherwise the passes would never
            // end.
            const bool out = axis == 0 ? m_nodes[i].x > m_nodes[i + 1].x : m_nodes[i].y > m_nodes[i + 1].y;
            if (out) {
                std::swap(m_nodes[i], m_nodes[i + 1]);
                ++swaps;
                swapped = true;
            }
        }
    }
    return swaps;
}

int CGradationCurve::SwapNodes(int a, int b, int kind) {
    if (!InRange(a) || !InRange(b)) return -1;
    if (kind == 0 || kind == 2) std::swap(m_nodes[a].x, m_nodes[b].x);
    if (kind == 1 || kind == 2) std::swap(m_nodes[a].y, m_nodes[b].y);
    return a;
}

int CGradationCurve::Reverse(int kind) {
    // Pairs are swapped from the ends inward and the middle node of an odd count stays: five nodes
    // make two swaps. Kind 1 reverses only the y values and leaves x in order.
    for (int i = 0; i < m_nCount / 2; ++i) SwapNodes(i, m_nCount - 1 - i, kind);
    return m_nCount / 2;
}

bool CGradationCurve::ComputeSpline() {
    int32_t values[256];
    // The old table is the starting content because the spline writes only between its end nodes;
    // levels outside them keep their earlier values, and a failure leaves m_table unchanged.
    std::copy(m_table, m_table + 256, values);
    if (!ComputeNaturalSpline(m_nodes.data(), m_nCount, values)) return false;
    for (int x = 0; x < 256; ++x) m_table[x] = static_cast<unsigned char>(values[x]);
    return true;
}
