#pragma once
// CGradationCurve: one gradation curve, an ordered list of nodes (x, y) in a
// 256 x 256 value box, with the editing rules that keep the nodes ordered and
// spaced, and the curve's own 256-entry evaluation as a natural cubic spline.
// The gradation filter uses it as the node container of its table builders;
// the gradation editor edits four of them.
//
// Screen mapping: values grow to the right and upward, one pixel per value;
// value x = xMin lies at originX and value y = yMax at originY.
//
// The drawing operations (GradationCurveDrawing.cpp) draw onto a device
// context that holds a DIB section; they restore the DC's pen, brush, font
// and background mode before they return.  A curve belongs to one thread at
// a time.
#include <cstdint>
#include <vector>

#include "Platform/gdi/Gdi.h"

struct CurvePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

struct CurveRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const CurveRect&, const CurveRect&) = default;
};

class CGradationCurve {
public:
    CGradationCurve();
    virtual ~CGradationCurve();

    // ---- Node access ----
    int GetCount() const { return m_nCount; }
    // count := n and the node array resized to n (new nodes (0, 0)); a
    // negative n is ignored.  Bypasses capacity and ordering.
    void SetCount(int n);
    // Writes node i for 0 <= i < count (bypasses ordering).
    void SetNode(int i, int x, int y);
    // -1 when i is out of range, else i.
    int GetNode(int i, CurvePoint* point) const;
    // 0 for i < 0, 255 for i > count - 1, else the node's x / y.
    int GetX(int i) const;
    int GetY(int i) const;
    // Ignored when i is out of range.
    void SetX(int i, int value);
    void SetY(int i, int value);
    // The node through ToScreen; -1 when i is out of range, else i.
    int GetNodeScreen(int i, CurvePoint* point) const;
    // (x / Width, y / Height); -1 when i is out of range, else i.
    int GetNodeNormalised(int i, double* x, double* y) const;

    // ---- Selection ----
    // -1 when out of range, else selects i and returns it.
    int SetSelected(int i);
    int GetSelected() const { return m_nSelected; }
    // The selected node in values or through the screen mapping; -1 when the
    // selection is out of range, else its index.
    int GetSelectedNode(CurvePoint* point) const;
    int GetSelectedNodeScreen(CurvePoint* point) const;
    int SetSelectedNode(CurvePoint point);
    int SetSelectedNodeFromScreen(CurvePoint screen);

    bool IsFull() const { return m_nCount >= m_nCapacity; }
    bool IsMinimal() const { return m_nCount < 3; }
    int GetCapacity() const { return m_nCapacity; }
    // For n >= 2: capacity := n, then the closest nodes are removed until
    // count <= capacity.
    void SetCapacity(int n);

    // (originX, originY, originX + Width, originY + Height).
    CurveRect GetCurveRect() const;
    // The box with its frame, widened by markerSize + 2 on every side.
    CurveRect GetBoundsRect() const;

    CurvePoint ToScreen(int x, int y) const;
    CurvePoint FromScreen(int sx, int sy) const;

    // ---- Editing (refused operations return -1 and change nothing) ----
    // The midpoint of nodes k and k + 1 inserted at k + 1; the result is k.
    int InsertAfter(int k);
    // Inserts (x, y) in x order and selects it; the result is its index.
    int AddNodeAt(int x, int y);
    // Removes node k limited to 1 .. count - 2; the result is the index removed.
    int RemoveNode(int k);
    // Index k of the pair (k, k + 1) with the largest / smallest squared
    // distance (first on ties); -1 when count < 2, 0 when count = 2.
    int FindLargestSpacing() const;
    int FindSmallestSpacing() const;
    int InsertAtLargestSpacing();
    int RemoveAtSmallestSpacing();
    // One correction of the selected node (box first, then the ordering of
    // constraintMode); 1 when a coordinate changed, else 0.
    int ApplyConstraint();
    // The nearest node within the hit radius of (x, y) in values; else -1.
    int HitTest(int x, int y) const;
    int HitTestScreen(int sx, int sy) const;
    // kind 0: upside down; 1: mirrored left to right; 2: mirrored at the
    // falling diagonal; 3: at the rising diagonal.  -1 when i is out of range.
    int TransformNode(int i, int kind);
    // Every node; kinds 2 and 3 sort by x afterwards.
    void TransformAll(int kind);
    // Adjacent-swap passes ascending in x (axis 0) or y (axis 1); the number
    // of swaps; other axes do nothing.
    int Sort(int axis);
    // kind 0 swaps the x values, 1 the y values, 2 both; -1 when an index is
    // out of range, else a.
    int SwapNodes(int a, int b, int kind);
    // Node i swapped with node count - 1 - i for i < count / 2; count / 2.
    int Reverse(int kind);

    // The natural cubic spline through the nodes into Table() for x from the
    // first to the last node's x (entries outside 0..255 are not written);
    // false (nothing written) when two nodes share an x or count < 2.
    bool ComputeSpline();
    const unsigned char* Table() const { return m_table; }

    // ---- Drawing (the editor's curve area) ----
    // The value box filled with the background and outlined with the DC's
    // pen, and its axis labels in the font ("%3d" of 0..255 in 8 steps, or
    // of 0..100 in 10 steps when percent is set).
    void DrawFrame(HDC dc, HFONT font, bool percent, COLORREF background) const;
    // Dotted grey grid lines at the label steps, then the solid grey centre
    // lines.
    void DrawGrid(HDC dc, HFONT font, bool percent) const;
    // The curve from the left edge through the nodes to the right edge,
    // smooth or as a polyline, solid when active and dotted when not; an
    // active curve also gets its node markers.
    void DrawCurve(HDC dc, bool active, COLORREF colour);
    // A node marker: a rectangle of 2 x markerSize + 1 around the point.
    void DrawNode(HDC dc, CurvePoint point, COLORREF outline, COLORREF fill) const;

    // ---- Settings of the editor ----
    bool IsLinear() const { return m_bLinear != 0; }
    void SetLinear(bool linear) { m_bLinear = linear ? 1 : 0; }
    int GetConstraintMode() const { return m_nConstraintMode; }
    void SetConstraintMode(int mode) { m_nConstraintMode = mode; }
    void SetOrigin(int x, int y) { m_nOriginX = x, m_nOriginY = y; }
    int GetHitRadius() const { return m_nHitRadius; }
    int GetMarkerSize() const { return m_nMarkerSize; }
    int GetMinSpacing() const { return m_nMinSpacing; }
    int Width() const { return m_nXMax - m_nXMin; }
    int Height() const { return m_nYMax - m_nYMin; }

private:
    bool InRange(int i) const { return i >= 0 && i < m_nCount; }
    void InsertAt(int index, CurvePoint point);
    void RemoveAt(int index);

    unsigned char m_bLinear = 0;
    unsigned char m_table[256] = {};
    int32_t m_nCapacity = 16;
    int32_t m_nCount = 2;
    int32_t m_nXMin = 0, m_nXMax = 255, m_nYMin = 0, m_nYMax = 255;
    int32_t m_nSelected = 0;
    int32_t m_nConstraintMode = 1;
    std::vector<CurvePoint> m_nodes;
    int32_t m_nOriginX = 25, m_nOriginY = 50;
    int32_t m_nHitRadius = 40;
    int32_t m_nMarkerSize = 4;
    int32_t m_nMinSpacing = 1;
};

// The natural cubic spline through
// nodes[0 .. n-1] (second derivative 0 at both ends), out[x] = its value + 0.5
// truncated and limited to 0..255 for every x from the first to the last
// node's x that lies in 0..255.  False (nothing written) when n < 2 or two
// nodes share an x.
bool ComputeNaturalSpline(const CurvePoint* nodes, int n, int32_t out[256]);
