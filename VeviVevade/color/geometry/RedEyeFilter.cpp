// The red-eye filter: classification, threshold search, seed fill,
// replacement by grey and edge treatment per clicked point.
#include "VeviVevade/color/geometry/RedEyeFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// Works on a copy of the picture in work block 1 and writes it to the caller's rows only once the
// points are done. Blit drives it and passes state through members: click position, class,
// darkening exponent, window, threshold and region map must be set, in that order, before the seed
// fill reads them. Threshold search and window growth run the same fill without replacement, so
// they mark the map but leave pixels alone. Points are treated in turn on one block, so a later
// point sees the greys of earlier ones.
constexpr int kMaxSegments = 10000;

bool FormatUnturnedRedEyePoints(char* buffer, int length, const RedEyePoints& points) {
    return FormatRedEyePoints(buffer, length, points, 0);
}

// The points, unturned, written only into buffers longer than 500.
constexpr ParameterTable kRedEyeParameters =
    RecordParameterTable(kParameterRecordForm<RedEyePoints, ParseRedEyePoints, FormatUnturnedRedEyePoints>, 500);

}  // namespace

OZMAR_REGISTER_FILTER(RedEye) = {
    OZMAR_FILTER_IDENTITY(RedEye, "{4487E4AC-EBD3-4423-B46B-529FDDE087B1}", 28, 5000, 37, nullptr, nullptr, nullptr),
    &CreateFilterObject<CRedEyeFilter>, kRedEyeParameters};

CRedEyeFilter::CRedEyeFilter() : CTableParameterFilter(g_registeredFilter_RedEye, RedEyePoints{}) {}

CRedEyeFilter::~CRedEyeFilter() = default;

// Entries are numbered from 1, and those beyond the count are ignored. The second loop bound keeps
// a count above kMaxPoints from reading past the arrays.
bool CRedEyeFilter::IsParamChanged() {
    auto lock = LockParameters();
    if (m_current.count != m_accepted.count) return true;
    for (int i = 1; i <= m_current.count && i <= RedEyePoints::kMaxPoints; ++i) {
        if (m_current.x[i] != m_accepted.x[i] || m_current.y[i] != m_accepted.y[i] ||
            m_current.e[i] != m_accepted.e[i] || m_current.f[i] != m_accepted.f[i])
            return true;
    }
    return false;
}

void CRedEyeFilter::AcceptParams() {
    auto lock = LockParameters();
    // The count is taken over unclamped, so that IsParamChanged finds equal counts afterwards.
    m_accepted.count = m_current.count;
    for (int i = 1; i <= m_current.count && i <= RedEyePoints::kMaxPoints; ++i) {
        m_accepted.x[i] = m_current.x[i];
        m_accepted.y[i] = m_current.y[i];
        m_accepted.e[i] = m_current.e[i];
        m_accepted.f[i] = m_current.f[i];
    }
}

HRESULT CRedEyeFilter::CreateDialog(REFIID /*riid*/, void** out) {
    if (out != nullptr) *out = nullptr;
    return S_OK;
}

// ---- The pieces ----

CRedEyeFilter::ColourClass CRedEyeFilter::ClassifyClick(int red, int green, int blue) {
    const int mx = std::max({red, green, blue});
    const int mn = std::min({red, green, blue});
    ColourClass cls;
    // Red wins ties, so a plain grey click counts as kRed unless the brightness test below turns
    // it into kWhite.
    if (mx == red) {
        cls = kRed;
    } else if (green < 205 && blue < 205) {
        // Equal green and blue give kGreen.
        cls = green < blue ? kBlue : kGreen;
    } else {
        cls = kCat;
    }
    // Overrides the classes above for bright, nearly neutral clicks: (240, 235, 232) has sum 707
    // and spread 8, so it is kWhite and not kRed.
    if (red + green + blue > 690 && mx - mn < 25) cls = kWhite;
    return cls;
}

// Each class has its own scale, and thresholds must be on the same one: kCat gives 0 to 255,
// kWhite 0 to 765, and the colour classes an excess that can be negative. Red (200, 80, 60)
// measures 200 - 70 = 130.
int CRedEyeFilter::Measure(ColourClass cls, int red, int green, int blue) {
    switch (cls) {
        case kRed: return red - (green + blue) / 2;
        case kGreen: return green - (red + blue) / 2;
        case kBlue: return blue - (red + green) / 2;
        case kCat: return (green + blue) / 2;
        case kWhite: return red + green + blue;
    }
    return 0;
}

int CRedEyeFilter::AdjustRedThreshold(int t, int m, int f) {
    // With t = 30 and m = 130 the base is 50, down is 20 and up is 80, so f = -50 gives 30, f = 25
    // gives 90 and f = 50 gives 130.
    int base = t + (m - t) / 5;
    int up, down;
    // A click measuring below the searched threshold leaves no span between the two, so f then
    // moves the result through t to t + 100.
    if (m < t) {
        base = t + 50;
        up = down = 50;
    } else {
        down = base - t;
        up = m - base;
    }
    return base + (f > 0 ? up : down) * f / 50;
}

double CRedEyeFilter::DarkeningExponent(int e) { return e < 1 ? 1.5 + e * 0.5 / 50 : 1.5 + e * 8.5 / 50; }

unsigned char CRedEyeFilter::ReplacementGrey(ColourClass cls, double dK, int red, int green, int blue) {
    const int m = (red + green + blue) / 3;
    if (cls == kWhite) {
        // White is darkened by subtraction: a mean of 240 with dK 1.5 becomes 225.
        const int grey = static_cast<int>(m - (dK - 1) * 30);
        return static_cast<unsigned char>(std::clamp(grey, 0, 255));
    }
    const double k = cls == kCat ? 2 * dK : dK;
    // An exponent above 1 darkens the middle tones most and keeps 0 and 255: a mean of 100 with k
    // = 1.5 becomes 62.
    const double grey = 255 * std::pow(m / 255.0, k);
    return static_cast<unsigned char>(std::clamp(static_cast<int>(grey), 0, 255));
}

// ---- Window, map and seed fill ----

void CRedEyeFilter::SetSearchWindow(int range) {
    const double reach = range * ScaleFactor();
    auto limit = [](double v, int hi) { return std::clamp(static_cast<int>(v), 0, hi); };
    // Clamping cuts the window at the picture's border: a click at column 5 with a reach of 10
    // gives columns 0 to 15.
    m_window.x0 = limit(m_px - reach, m_nWidth - 1);
    m_window.x1 = limit(m_px + reach, m_nWidth - 1);
    m_window.y0 = limit(m_py - reach, m_nHeight - 1);
    m_window.y1 = limit(m_py + reach, m_nHeight - 1);
    // Cell computes its index from m_window, so the map must be resized whenever the window
    // changes.
    m_regionMap.assign(static_cast<std::size_t>(m_window.Area()), 0);
}

void CRedEyeFilter::ClearMap() { std::fill(m_regionMap.begin(), m_regionMap.end(), 0); }

// Does no bounds check, so callers must stay in the window. Testing the cell first keeps the fill
// from visiting a pixel twice, which ends it and keeps a replaced pixel from being measured again.
bool CRedEyeFilter::Inside(int x, int y) { return Cell(x, y) == 0 && MeasureAt(x, y) >= m_threshold; }

void CRedEyeFilter::Take(int x, int y, bool replace) {
    if (replace) {
        unsigned char* p = PixelAt(x, y);
        const unsigned char grey = ReplacementGrey(m_class, m_dK, p[2], p[1], p[0]);
        ++m_replaced;
        p[0] = p[1] = p[2] = grey;
    }
    Cell(x, y) = 1;
}

void CRedEyeFilter::SeedFill(bool replace) {
    const Window& w = m_window;
    // A click that misses the threshold leaves the region empty; the callers cope with an area of
    // 0.
    if (m_px < w.x0 || m_px > w.x1 || m_py < w.y0 || m_py > w.y1 || !Inside(m_px, m_py)) return;
    // Pending segments: a row already filled between xl and xr, to be
    // continued in row y + dy.
    struct Segment {
        int32_t y, xl, xr, dy;
    };
    std::vector<Segment> stack;
    stack.reserve(256);
    auto push = [&](int y, int xl, int xr, int dy) {
        // Drops segments whose next row lies outside the window, so popped rows need no vertical
        // check. A full stack drops them too, which leaves part of the region unfilled instead of
        // using more memory.
        if (static_cast<int>(stack.size()) < kMaxSegments && y + dy >= w.y0 && y + dy <= w.y1)
            stack.push_back({y, xl, xr, dy});
    };
    push(m_py, m_px, m_px, 1);
    push(m_py + 1, m_px, m_px, -1);  // the click's own row, popped first
    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        const int dy = s.dy, y = s.y + dy, x1 = s.xl, x2 = s.xr;
        int x = x1;
        int left;
        for (; x >= w.x0 && Inside(x, y); --x) Take(x, y, replace);
        // The pixel at x1 is not inside, so there is no run to record yet; the jump into the loop
        // looks for the first inside pixel up to x2.
        if (x >= x1) goto skip;
        left = x + 1;
        // The run reaches further left than the row it came from, so that row may go on there and
        // is looked at again in the opposite direction. From a parent of 10 to 14, a run of 8 to
        // 16 pushes 8 to 9 and 15 to 16 back, and 8 to 16 onwards.
        if (left < x1) push(y, left, x1 - 1, -dy);  // leaks to the left
        x = x1 + 1;
        do {
            for (; x <= w.x1 && Inside(x, y); ++x) Take(x, y, replace);
            push(y, left, x - 1, dy);
            if (x > x2 + 1) push(y, x2 + 1, x - 1, -dy);  // leaks to the right
        skip:
            // x stands on a pixel known to be outside, hence the increment first. Further runs
            // under the same parent segment start here.
            for (++x; x <= x2 && !Inside(x, y); ++x) {}
            left = x;
        } while (x <= x2);
    }
}

void CRedEyeFilter::RegionMeasures(int* area, int* border) {
    *area = *border = 0;
    const Window& w = m_window;
    // Leaves out the window's outermost ring, so that all four neighbours of a counted cell lie in
    // the map.
    for (int y = w.y0 + 1; y < w.y1; ++y) {
        for (int x = w.x0 + 1; x < w.x1; ++x) {
            if (Cell(x, y) == 0) continue;
            ++*area;
            if (Cell(x - 1, y) == 0 || Cell(x + 1, y) == 0 || Cell(x, y - 1) == 0 || Cell(x, y + 1) == 0) ++*border;
        }
    }
}

double CRedEyeFilter::Roundness() {
    int area, border;
    RegionMeasures(&area, &border);
    if (area == 0) return -1;
    // Perimeter squared over about 4 pi times the area: near 1 for compact shapes, larger for
    // ragged or stretched ones. A 10 by 10 square has 36 border cells, giving 1296 / 1256 = 1.03.
    // The -1 for an empty region passes as not ragged.
    return static_cast<double>(border) * border / (area * 12.56);
}

// Bisects for a low threshold whose region is neither too large nor too ragged. An empty region
// counts as good and so lowers t. If all trials are good, t runs 30, 15, 7, 3 and the result is 3;
// if all are bad it is 255. The map and m_threshold are left at the last trial, so the caller must
// set both anew.
int CRedEyeFilter::FindRedThreshold() {
    int lo = 0, t = 30, hi = 255;
    bool bad = false;
    while (lo + 1 < t) {
        ClearMap();
        m_threshold = t;
        SeedFill(false);
        int area, border;
        RegionMeasures(&area, &border);
        const double roundness = area == 0 ? -1 : static_cast<double>(border) * border / (area * 12.56);
        bad = area > static_cast<int>(0.4 * m_window.Area()) || roundness > 3.0;
        // A bad region has spilled into the surroundings, so t moves up towards hi: from 30 to
        // (255 + 30) / 2 = 142.
        if (bad) {
            lo = t;
            t = (hi + t) / 2;
        } else {
            hi = t;
            t = (lo + t) / 2;
        }
    }
    if (hi == 1 && !bad) return 0;
    return hi;
}

void CRedEyeFilter::GrowSearchWindow() {
    // Lowering the kCat threshold lets the region grow, while raising the green or blue one
    // shrinks it.
    auto stepThreshold = [this] {
        // True when the threshold moved; false at its limit or for WHITE.
        if (m_class == kCat && m_threshold - 1 >= 155) {
            --m_threshold;
            return true;
        }
        if ((m_class == kGreen || m_class == kBlue) && m_threshold + 1 <= 100) {
            ++m_threshold;
            return true;
        }
        return false;
    };
    for (;;) {
        ClearMap();
        SeedFill(false);
        const Window& w = m_window;
        int cells = 0;
        bool onEdge = false;
        for (int y = w.y0; y <= w.y1; ++y) {
            for (int x = w.x0; x <= w.x1; ++x) {
                if (Cell(x, y) == 0) continue;
                ++cells;
                if (x == w.x0 || x == w.x1 || y == w.y0 || y == w.y1) onEdge = true;
            }
        }
        // Accepts a region that stays off the window's edge and fills at most 30 percent of it.
        // Cells on the outer ring count here, unlike in RegionMeasures.
        if (!onEdge && cells <= static_cast<int>(0.3 * w.Area())) return;
        // A ragged region gets another threshold in the same window first; the window grows once
        // the threshold can move no further.
        if (Roundness() > 3.0 && stepThreshold()) continue;
        m_searchRange = static_cast<int>(m_searchRange * 1.5);
        SetSearchWindow(m_searchRange);
        // The range runs 10, 15, 22, 33, 49, 73, 109, which bounds the loop. The last window is
        // kept without a trial fill.
        if (m_searchRange > 99) return;
        stepThreshold();
    }
}

// ---- Edge treatments ----

void CRedEyeFilter::ExtendRegion(bool redOnly) {
    const Window& w = m_window;
    auto join = [&](int x, int y, int fromX, int fromY) {
        unsigned char* p = PixelAt(x, y);
        // Neighbours without a red excess are left unchanged and unmarked, so the region does not
        // spread onto them.
        if (redOnly && p[2] - (p[1] + p[0]) / 2 <= 0) return;
        std::memcpy(p, PixelAt(fromX, fromY), 3);
        Cell(x, y) = 1;
    };
    // Scanning only the interior keeps first - 1 and last + 1 in the window. The column pass below
    // also sees the cells joined here, and gaps between first and last stay as they are.
    for (int y = w.y0 + 1; y < w.y1; ++y) {
        int first = -1, last = -1;
        for (int x = w.x0 + 1; x < w.x1; ++x)
            if (Cell(x, y) != 0) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        join(first - 1, y, first, y);
        join(last + 1, y, last, y);
    }
    for (int x = w.x0 + 1; x < w.x1; ++x) {
        int first = -1, last = -1;
        for (int y = w.y0 + 1; y < w.y1; ++y)
            if (Cell(x, y) != 0) {
                if (first < 0) first = y;
                last = y;
            }
        if (first < 0) continue;
        join(x, first - 1, x, first);
        join(x, last + 1, x, last);
    }
}

void CRedEyeFilter::SoftenEdge() {
    const Window& w = m_window;
    auto average = [&](int x, int y, int nx, int ny) {
        unsigned char* p = PixelAt(x, y);
        const unsigned char* n = PixelAt(nx, ny);
        // Only the region's pixel changes, to halfway towards its outer neighbour: 40 beside 200
        // becomes 120. A cell at the end of both its row and its column is averaged in both
        // passes.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>((p[c] + n[c]) / 2);
    };
    for (int y = w.y0 + 1; y < w.y1; ++y) {
        int first = -1, last = -1;
        for (int x = w.x0 + 1; x < w.x1; ++x)
            if (Cell(x, y) != 0) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        average(first, y, first - 1, y);
        average(last, y, last + 1, y);
    }
    for (int x = w.x0 + 1; x < w.x1; ++x) {
        int first = -1, last = -1;
        for (int y = w.y0 + 1; y < w.y1; ++y)
            if (Cell(x, y) != 0) {
                if (first < 0) first = y;
                last = y;
            }
        if (first < 0) continue;
        average(x, first, x, first - 1);
        average(x, last, x, last + 1);
    }
}

// ---- Blit ----

HRESULT CRedEyeFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                            unsigned char** maskRows) {
    if (m_pSource == nullptr) return S_FALSE;
    // The caller's rows and mask rows as the source gives them; the pixels
    // are overwritten below, the mask stays.
    if (PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows) != S_OK) return S_FALSE;
    if (width <= 0 || height <= 0) return S_OK;
    PrepareWorkBlocks(width, height, 0, 0);
    m_pWork1->Clear();
    if (PullFromSource(0, 0, 0, 0, width, height, m_pWork1->PixelRows(), m_pWork1->MaskRows()) != S_OK) return S_FALSE;
    m_nWidth = width;
    m_nHeight = height;

    RedEyePoints points;
    {
        auto lock = LockParameters();
        // Working on a copy lets the lock go before the long calculation and keeps the points the
        // same throughout.
        points = m_current;
    }
    m_lastPoints.clear();
    const int count = std::clamp(points.count, 0, RedEyePoints::kMaxPoints);
    for (int i = 1; i <= count; ++i) {
        if (StopRequested()) {
            m_regionMap.clear();
            return S_FALSE;
        }
        m_replaced = 0;
        m_dK = DarkeningExponent(points.e[i]);
        // A click at 1.0 addresses the last column or row.
        m_px = std::min(static_cast<int>(width * points.x[i]), width - 1);
        m_py = std::min(static_cast<int>(height * points.y[i]), height - 1);
        // Negative positions land on the first column or row.
        m_px = std::max(m_px, 0);
        m_py = std::max(m_py, 0);
        const unsigned char* clicked = PixelAt(m_px, m_py);
        m_class = ClassifyClick(clicked[2], clicked[1], clicked[0]);
        const int f = points.f[i];
        if (m_class == kRed) {
            m_searchRange = 40;
            SetSearchWindow(m_searchRange);
            const int t = FindRedThreshold();
            // The clicked pixel still has its original colour here, because the search fills
            // without replacing.
            m_threshold = AdjustRedThreshold(t, Measure(kRed, clicked[2], clicked[1], clicked[0]), f);
        } else {
            m_searchRange = 10;
            // Each start value is on its class's Measure scale: at f = 0 it is 205 for kCat, 615
            // for kWhite, which sums three channels, and 50 for green and blue.
            m_threshold = m_class == kCat ? f + 205 : m_class == kWhite ? (f + 205) * 3 : f + 50;
            SetSearchWindow(m_searchRange);
            GrowSearchWindow();
        }
        // Marks of the last trial would make Inside reject the click, and nothing would be filled.
        ClearMap();
        const int threshold = m_threshold;
        SeedFill(true);
        switch (m_class) {
            case kRed:
                ExtendRegion(true);
                // Must follow ExtendRegion, so that the blend falls on the newly joined outer
                // pixels.
                SoftenEdge();
                break;
            case kWhite: ExtendRegion(false); break;
            case kCat:
                ExtendRegion(false);
                SoftenEdge();
                break;
            default: break;
        }
        m_lastPoints.push_back({m_class, threshold, m_window.x0, m_window.x1, m_window.y0, m_window.y1, m_replaced});
    }
    m_regionMap.clear();
    m_regionMap.shrink_to_fit();

    for (int r = height - 1; r >= 0; --r) {
        // A stop here can leave the caller with only the lower-numbered rows still unreplaced, as
        // copying runs from the last row up.
        if (StopRequested()) return S_FALSE;
        if (rows != nullptr)
            std::memcpy(rows[destY + r] + 3 * destX, m_pWork1->PixelRows()[r], 3 * static_cast<std::size_t>(width));
    }
    // Not reached by a stopped run, which leaves the change flags as they were.
    ClearChangeFlags();
    return S_OK;
}
