/*
 * Reduces true-colour pixels to a palette and finds the nearest palette entry for a colour.
 * AddPicture counts pixels into 16 x 16 x 16 cubes; CreatePalette then keeps merging the cube that
 * is cheapest to merge until the wanted number is left, and writes the means out. The cubes wait
 * in a list ordered by merge cost, cut into runs so that insertion can skip long stretches.
 * GetNearestColor searches a short candidate list per cell, built on first use. Pictures have to
 * be counted before the first CreatePalette, which computes the means and builds the list only
 * once.
 */
#include "VodororDLL/compiler/OptimizePalette.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "Platform/gdi/Gdi.h"
#include "Platform/ole/DataObject.h"
#include "Sources/Dib.h"
#include "VodororDLL/compiler/GammaAnim.h"
#include "VodororDLL/pictures/palettes/CacheDDB.h"

namespace {

// Points at the middle of the table, so that a channel difference from -255 to 255 can be used as
// the index directly.
constexpr const int* W = cacheDDB::_weights.data() + 255;

// Distances of a colour channel v to the channel range lo..lo + 15 of a
// cell: the nearest and the farthest value of the range.
inline int LeastChannel(int v, int lo) {
    if (v < lo) return W[lo - v];
    if (v > lo + 15) return W[v - (lo + 15)];
    return 0;
}
// The farther end of the range decides: for 64..79, v = 70 is measured to 79 (W[9]) and v = 75 to
// 64 (W[-11]).
inline int GreatestChannel(int v, int lo) { return v < lo + 8 ? W[lo + 15 - v] : W[lo - v]; }

inline int LeastDistance(const RGBQUAD& e, int r16, int g16, int b16) {
    return LeastChannel(e.rgbRed, r16 << 4) + LeastChannel(e.rgbGreen, g16 << 4) + LeastChannel(e.rgbBlue, b16 << 4);
}
inline int GreatestDistance(const RGBQUAD& e, int r16, int g16, int b16) {
    return GreatestChannel(e.rgbRed, r16 << 4) + GreatestChannel(e.rgbGreen, g16 << 4) +
           GreatestChannel(e.rgbBlue, b16 << 4);
}

// The channels must lie in 0..255, or the index leaves the weight table.
inline int Distance(const RGBQUAD& e, int r, int g, int b) {
    return W[b - e.rgbBlue] + W[g - e.rgbGreen] + W[r - e.rgbRed];
}

// Means are rounded to nearest by adding half the count: a sum of 10 over 4 pixels gives (10 + 2)
// / 4 = 3. The count must not be 0.
inline void SetMeans(OptimizePalette::ColorCube* c) {
    const std::uint64_t half = c->count / 2;
    c->avgR = static_cast<std::uint8_t>((c->sumR + half) / c->count);
    c->avgG = static_cast<std::uint8_t>((c->sumG + half) / c->count);
    c->avgB = static_cast<std::uint8_t>((c->sumB + half) / c->count);
}

// Counts n pixels of one colour into its cube. A cube merged above the cap
// takes nothing more.
inline void AddToCube(OptimizePalette::ColorCube* c, unsigned r, unsigned g, unsigned b, std::uint64_t n) {
    std::uint64_t add = n;
    // Takes only what still fits below the cap: with 3 places left, 10 pixels count as 3. The sums
    // grow by the same number, so the mean still matches the count.
    if (c->count + add >= OptimizePalette::kCubeCap)
        add = c->count >= OptimizePalette::kCubeCap ? 0 : OptimizePalette::kCubeCap - c->count;
    c->count += add;
    c->sumR += r * add;
    c->sumG += g * add;
    c->sumB += b * add;
}

}  // namespace

// The 124 neighbours of a cell within two steps per axis, 5 * 5 * 5 less the cell itself, ordered
// by growing distance. CalcWeight accepts only a strictly lower cost, so at equal cost the offset
// listed first wins. The positions are stored as directions in dir, and the order is tied to
// invIndexDeltatab.
const OptimizePalette::CharTriple OptimizePalette::deltatab[124] = {
    {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
    {-1, -1, 0}, {-1, 0, -1}, {0, -1, -1}, {1, -1, 0}, {1, 0, -1}, {0, 1, -1},
    {-1, 1, 0}, {-1, 0, 1}, {0, -1, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1},
    {-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}, {1, -1, -1}, {1, -1, 1},
    {1, 1, -1}, {1, 1, 1}, {-2, 0, 0}, {0, -2, 0}, {0, 0, -2}, {2, 0, 0},
    {0, 2, 0}, {0, 0, 2}, {-2, 0, 1}, {1, -2, 0}, {1, 0, -2}, {2, 1, 0},
    {1, 2, 0}, {1, 0, 2}, {-2, 1, 0}, {0, -2, 1}, {0, 1, -2}, {2, 0, 1},
    {0, 2, 1}, {0, 1, 2}, {-2, 0, -1}, {-1, -2, 0}, {-1, 0, -2}, {2, -1, 0},
    {-1, 2, 0}, {-1, 0, 2}, {-2, -1, 0}, {0, -2, -1}, {0, -1, -2}, {2, 0, -1},
    {0, 2, -1}, {0, -1, 2}, {-2, -1, -1}, {-1, -2, -1}, {-1, -1, -2}, {2, -1, -1},
    {-1, 2, -1}, {-1, -1, 2}, {-2, -1, 1}, {-1, -2, 1}, {-1, 1, -2}, {2, -1, 1},
    {-1, 2, 1}, {-1, 1, 2}, {-2, 1, -1}, {1, -2, -1}, {1, -1, -2}, {2, 1, -1},
    {1, 2, -1}, {1, -1, 2}, {-2, 1, 1}, {1, -2, 1}, {1, 1, -2}, {2, 1, 1},
    {1, 2, 1}, {1, 1, 2}, {-2, -2, 0}, {-2, 0, -2}, {0, -2, -2}, {2, -2, 0},
    {2, 0, -2}, {0, 2, -2}, {-2, 2, 0}, {-2, 0, 2}, {0, -2, 2}, {2, 2, 0},
    {2, 0, 2}, {0, 2, 2}, {-2, -2, 1}, {-2, 1, -2}, {1, -2, -2}, {2, -2, 1},
    {2, 1, -2}, {1, 2, -2}, {-2, 2, 1}, {-2, 1, 2}, {1, -2, 2}, {2, 2, -1},
    {2, -1, 2}, {-1, 2, 2}, {-2, -2, -1}, {-2, -1, -2}, {-1, -2, -2}, {2, -2, -1},
    {2, -1, -2}, {-1, 2, -2}, {-2, 2, -1}, {-2, -1, 2}, {-1, -2, 2}, {2, 2, 1},
    {2, 1, 2}, {1, 2, 2}, {-2, -2, -2}, {-2, -2, 2}, {-2, 2, -2}, {-2, 2, 2},
    {2, -2, -2}, {2, -2, 2}, {2, 2, -2}, {2, 2, 2},
};

// The position of the opposite offset: entry 0, {-1, 0, 0}, maps to 3, {1, 0, 0}. If c reaches q
// by j, q reaches c by invIndexDeltatab[j]. Any reordering of deltatab has to be carried over
// here.
const signed char OptimizePalette::invIndexDeltatab[124] = {
    3, 4, 5, 0, 1, 2, 15, 16, 17, 12, 13, 14, 9, 10, 11, 6, 7, 8, 25, 24, 23, 22, 21, 20, 19, 18, 29, 30, 31, 26, 27, 28, 53, 48, 49, 50, 45, 46, 47, 54, 55, 44, 51, 52, 41, 36, 37, 38, 33, 34, 35, 42, 43, 32, 39, 40, 77, 78, 79, 74, 75, 76, 71, 72, 73, 68, 69, 70, 65, 66, 67, 62, 63, 64, 59, 60, 61, 56, 57, 58, 89, 90, 91, 86, 87, 88, 83, 84, 85, 80, 81, 82, 101, 102, 103, 110, 111, 112, 107, 108, 109, 92, 93, 94, 113, 114, 115, 98, 99, 100, 95, 96, 97, 104, 105, 106, 123, 122, 121, 120, 119, 118, 117, 116
};

const int* const OptimizePalette::_weights = W;

// ---- Construction -------------------------------------------------------------

void OptimizePalette::Init() {
    // Planes are allocated in order and the first failure stops: planes[15]
    // tells whether the histogram exists.
    for (ColorCube*& plane : planes) {
        plane = new (std::nothrow) ColorCube[256]();
        if (plane == nullptr) {
            failed = 1;
            return;
        }
    }
}

OptimizePalette::OptimizePalette() { Init(); }

OptimizePalette::OptimizePalette(BITMAPINFOHEADER* pic, RGBQUAD* out, int wanted, ProgressCallback cb,
                                 void* context, HDC dc, int reserved)
    : progress(cb), progressContext(context) {
    Init();
    if (failed) return;
    AddPicture(pic, 1);
    // After a cancelled count the caller's palette is left untouched.
    if (cancelled) return;
    std::memset(addedColors, 0, sizeof addedColors);
    addedCount = 0;
    CreatePalette(out, dc, wanted, reserved);
}

OptimizePalette::~OptimizePalette() {
    for (ColorCube* plane : planes) delete[] plane;
    for (CubicSearch* list : colorLists) delete list;
}

// A non-zero answer of the callback means stop. Callers return at once on true, and cancelled
// stays set for the owner to see.
bool OptimizePalette::Report(int done, int total) {
    if (progress == nullptr || progress(progressContext, done, total) == 0) return false;
    cancelled = 1;
    return true;
}

// ---- The histogram ------------------------------------------------------------

void OptimizePalette::AddPicture(unsigned char r, unsigned char g, unsigned char b, unsigned long n) {
    if (planes[15] == nullptr) return;
    // The upper four bits of each channel choose the cube: (200, 100, 50) goes to plane 12, place
    // (6 << 4) | 3 = 99.
    AddToCube(&planes[r >> 4][((g >> 4) << 4) | (b >> 4)], r, g, b, n);
}

void OptimizePalette::AddPicture(BITMAPINFOHEADER* pic, unsigned long weight) {
    if (pic == nullptr || planes[15] == nullptr) return;
    // Kept for CreatePalette as well, whose progress figures are scaled by it.
    rows = pic->biHeight;
    const unsigned bits = dib::BitCount(pic);
    if (pic->biWidth <= 0 || pic->biHeight <= 0 || bits < 24) return;
    const std::size_t stride = static_cast<std::size_t>(dib::RowSize(pic));
    const BYTE* row = dib::Pixels(pic);
    const int width = pic->biWidth;
    const std::uint64_t n = weight;
    for (int i = 0; i < pic->biHeight; ++i, row += stride) {
        const BYTE* p = row;
        for (int x = 0; x < width; ++x, p += 3) {
            const unsigned b = p[0], g = p[1], r = p[2];
            AddToCube(&planes[r >> 4][(g & 0xF0) | (b >> 4)], r, g, b, n);
        }
        // Progress runs to 2 * rows over all phases. With 400 rows, counting reaches 99 of 800,
        // building the list goes from 107 to 200, and merging goes on to 400.
        if (progress != nullptr && Report(i >> 2, 2 * rows)) return;
    }
}

// ---- Cubes and the weight list ------------------------------------------------

OptimizePalette::ColorCube* OptimizePalette::Cube(int r16, int g16, int b16) {
    // The casts turn negative coordinates into large numbers, so one comparison per axis catches
    // both ends.
    if (static_cast<unsigned>(r16) > 15 || static_cast<unsigned>(g16) > 15 || static_cast<unsigned>(b16) > 15) {
        return nullptr;
    }
    return &planes[r16][(g16 << 4) | b16];
}

OptimizePalette::ColorCube* OptimizePalette::DeltaCube(int r16, int g16, int b16, int j) {
    const CharTriple& d = deltatab[j];
    return Cube(r16 + d.r, g16 + d.g, b16 + d.b);
}

// Finds the cheapest merge of c with a filled neighbour and stores its cost and direction. The
// cost is what both groups of pixels lose by moving to the common mean. It also updates the
// neighbours it visits, so their weights may change while they stay where they are in the list.
void OptimizePalette::CalcWeight(ColorCube* c) {
    if (c->count == 0) {
        c->weight = kNoWeight;
        c->dir = -1;
        return;
    }
    std::uint64_t best = kNoWeight;
    int bestDir = -1;
    const int r16 = c->r16, g16 = c->g16, b16 = c->b16;
    for (int j = 0; j < 124; ++j) {
        const CharTriple& d = deltatab[j];
        const unsigned qr = static_cast<unsigned>(r16 + d.r), qg = static_cast<unsigned>(g16 + d.g),
                       qb = static_cast<unsigned>(b16 + d.b);
        // A negative coordinate becomes a large unsigned number, and 15 is all low bits, so the
        // combined value exceeds 15 as soon as one axis is outside.
        if ((qr | qg | qb) > 15) continue;
        ColorCube* q = &planes[qr][(qg << 4) | qb];
        if (q->count == 0) continue;
        const std::uint64_t n = q->count + c->count;
        const std::uint64_t half = n / 2;
        const std::uint64_t tR = q->sumR + half + c->sumR, tG = q->sumG + half + c->sumG,
                            tB = q->sumB + half + c->sumB;
        int mR, mG, mB;
        if (((tR | tG | tB) >> 32) == 0) {  // the common case: 32-bit divisions are cheaper
            const auto n32 = static_cast<std::uint32_t>(n);
            mR = static_cast<int>(static_cast<std::uint32_t>(tR) / n32);
            mG = static_cast<int>(static_cast<std::uint32_t>(tG) / n32);
            mB = static_cast<int>(static_cast<std::uint32_t>(tB) / n32);
        } else {
            mR = static_cast<int>(tR / n);
            mG = static_cast<int>(tG / n);
            mB = static_cast<int>(tB / n);
        }
        // Example for red: q holds 1 pixel of 14 and c 3 pixels of 10. The rounded mean is (14 + 2
        // + 30) / 4 = 11, so red adds 1 * W[3] + 3 * W[-1].
        const std::uint64_t cost =
            q->count * static_cast<std::uint64_t>(W[q->avgB - mB] + W[q->avgG - mG] + W[q->avgR - mR]) +
            c->count * static_cast<std::uint64_t>(W[c->avgB - mB] + W[c->avgG - mG] + W[c->avgR - mR]);
        if (cost < best) {
            best = cost;
            bestDir = j;
        }
        const signed char back = invIndexDeltatab[j];
        // The neighbour takes the cheaper merge, or the new cost of the merge
        // it had already chosen with c; it keeps its place in the list.
        if (cost < q->weight || q->dir == back) {
            q->weight = cost;
            q->dir = back;
            // The bound of a run must not fall below a weight inside it, or PutInList would pass
            // over the cube. A cube outside the list has no valid run number, hence the test
            // first.
            if (q->prevLink != nullptr) {
                Run& run = m_runs[m_runOf[CubeIndex(q)]];
                run.maxWeight = std::max(run.maxWeight, cost);
            }
        }
    }
    c->weight = best;
    c->dir = static_cast<std::int8_t>(bestDir);
}

namespace {
// Runs grow to twice this length before they split.
constexpr int kRunLength = 48;
}  // namespace

// Links a run behind the run `after`, or in front of all others for -1, and returns its number.
// Numbers of emptied runs are used again, so a number means something only while its run holds
// cubes.
int OptimizePalette::NewRun(ColorCube* first, int count, std::uint64_t maxWeight, int after) {
    int run;
    if (!m_freeRuns.empty()) {
        run = m_freeRuns.back();
        m_freeRuns.pop_back();
    } else {
        run = static_cast<int>(m_runs.size());
        m_runs.push_back({});
    }
    // Taken only after push_back, which may move the vector's elements.
    Run& r = m_runs[run];
    r.first = first;
    r.count = count;
    r.maxWeight = maxWeight;
    r.prev = after;
    r.next = after == -1 ? m_firstRun : m_runs[after].next;
    if (r.prev == -1) m_firstRun = run; else m_runs[r.prev].next = run;
    if (r.next == -1) m_lastRun = run; else m_runs[r.next].prev = run;
    return run;
}

// Keeps the first 48 cubes and moves the rest into a new run behind it. PutInList calls it at 97
// cubes, so 49 move. Both bounds are computed afresh, which also removes stale ones.
void OptimizePalette::SplitRun(int run) {
    ColorCube* c = m_runs[run].first;
    std::uint64_t keptMax = 0;
    for (int i = 0; i < kRunLength; ++i, c = c->next) keptMax = std::max(keptMax, c->weight);
    const int rest = m_runs[run].count - kRunLength;
    m_runs[run].count = kRunLength;
    m_runs[run].maxWeight = keptMax;
    // m_runs may be reallocated in this call; the code around it therefore uses indices and holds
    // no reference to a run.
    const int added = NewRun(c, rest, 0, run);
    std::uint64_t restMax = 0;
    for (int i = 0; i < rest; ++i, c = c->next) {
        restMax = std::max(restMax, c->weight);
        // Each moved cube needs its new run number, since CutOutofList and CalcWeight find the run
        // through it.
        m_runOf[CubeIndex(c)] = static_cast<std::int16_t>(added);
    }
    m_runs[added].maxWeight = restMax;
}

// Inserts c in ascending order of weight, in front of cubes of equal weight. c must not be in the
// list already and its weight must be up to date.
void OptimizePalette::PutInList(ColorCube* c) {
    // The first cube whose weight is not below c's; runs whose bound is
    // below pass whole.  A run found to hold no such cube had a stale bound
    // (weights are lowered in place) and takes its true maximum.
    ColorCube* at = nullptr;
    int run = m_firstRun;
    for (; run != -1; run = m_runs[run].next) {
        Run& r = m_runs[run];
        // The bound is never lower than the true maximum, so no cube that could stop the search is
        // passed over here.
        if (r.maxWeight < c->weight) continue;
        std::uint64_t actual = 0;
        ColorCube* q = r.first;
        for (int i = 0; i < r.count; ++i, q = q->next) {
            if (q->weight >= c->weight) {
                at = q;
                break;
            }
            actual = std::max(actual, q->weight);
        }
        if (at != nullptr) break;
        r.maxWeight = actual;
    }

    // link is the pointer that leads to the new cube, either listHead or the next field of its
    // predecessor, so inserting at the front needs no case of its own.
    ColorCube** link = &listHead;
    if (at != nullptr) {
        link = at->prevLink;
    } else if (m_lastRun != -1) {
        ColorCube* last = m_runs[m_lastRun].first;
        for (int i = 1; i < m_runs[m_lastRun].count; ++i) last = last->next;
        link = &last->next;
    }
    c->next = *link;
    c->prevLink = link;
    if (c->next != nullptr) c->next->prevLink = &c->next;
    *link = c;
    ++listCount;

    // c joins the run of the cube it now precedes, or the last run.
    if (at != nullptr) {
        run = m_runOf[CubeIndex(at)];
        // A cube put in front of a run's first one becomes the first itself; otherwise the run's
        // walk would miss it.
        if (m_runs[run].first == at) m_runs[run].first = c;
    } else {
        run = m_lastRun;
    }
    // Happens only for an empty list, which has no run to join.
    if (run == -1) {
        run = NewRun(c, 1, c->weight, -1);
    } else {
        ++m_runs[run].count;
        m_runs[run].maxWeight = std::max(m_runs[run].maxWeight, c->weight);
    }
    m_runOf[CubeIndex(c)] = static_cast<std::int16_t>(run);
    if (m_runs[run].count > 2 * kRunLength) SplitRun(run);
}

void OptimizePalette::CutOutofList(ColorCube* c) {
    // Callers may pass a cube that was never linked in.
    if (c->prevLink == nullptr) return;  // not in the list
    const int run = m_runOf[CubeIndex(c)];
    Run& r = m_runs[run];
    if (--r.count == 0) {
        if (r.prev == -1) m_firstRun = r.next; else m_runs[r.prev].next = r.next;
        if (r.next == -1) m_lastRun = r.prev; else m_runs[r.next].prev = r.prev;
        m_freeRuns.push_back(run);
    } else if (r.first == c) {
        // The run still holds cubes, so the next one belongs to it. This has to happen before
        // c->next is cleared.
        r.first = c->next;
    }
    *c->prevLink = c->next;
    if (c->next != nullptr) c->next->prevLink = c->prevLink;
    c->next = nullptr;
    // A null prevLink is the mark for a cube outside the list, tested here and in CalcWeight.
    c->prevLink = nullptr;
    --listCount;
}

// The last resort when no filled cube lies within two cells. It scans all 4096 cubes by the plain
// squared distance of their means, without the weight table, and gives null when c is the only
// filled one.
OptimizePalette::ColorCube* OptimizePalette::NearestCube(ColorCube* c) {
    ColorCube* nearest = nullptr;
    std::int64_t best = INT64_MAX;
    for (ColorCube* plane : planes) {
        for (int i = 0; i < 256; ++i) {
            ColorCube* q = &plane[i];
            if (q == c || q->count == 0) continue;
            const std::int64_t dr = q->avgR - c->avgR, dg = q->avgG - c->avgG, db = q->avgB - c->avgB;
            const std::int64_t d = dr * dr + dg * dg + db * db;
            if (d < best) {
                best = d;
                nearest = q;
            }
        }
    }
    return nearest;
}

// ---- The palette --------------------------------------------------------------

void OptimizePalette::CreatePalette(RGBQUAD* out, HDC dc, int wanted, int reserved) {
    if (out == nullptr || planes[15] == nullptr) return;
    m_lastKey = -1;
    // Starts from the colours given to AddColor, so they stay in place wherever nothing below
    // overwrites them.
    std::memcpy(out, addedColors, sizeof addedColors);
    reservedHalf = std::clamp(reserved / 2, 0, 128);
    int h = reservedHalf;

    // Only the first call builds the list. A later call goes on merging from where the last one
    // stopped, so it can lower the number of colours but not raise it again.
    if (listCount == -1) {
        listHead = nullptr;
        listCount = 0;
        m_runs.clear();
        m_freeRuns.clear();
        m_firstRun = m_lastRun = -1;
        for (int r16 = 0; r16 < 16; ++r16) {
            for (int i = 0; i < 256; ++i) {
                ColorCube* c = &planes[r16][i];
                // The means of all cubes must exist before the first CalcWeight, which reads those
                // of the neighbours.
                if (c->count != 0) SetMeans(c);
                c->r16 = static_cast<std::int8_t>(r16);
                c->g16 = static_cast<std::int8_t>(i >> 4);
                c->b16 = static_cast<std::int8_t>(i & 15);
                c->dir = -1;
                c->next = nullptr;
                c->prevLink = nullptr;
            }
        }
        for (int r16 = 15; r16 >= 0; --r16) {
            for (int i = 255; i >= 0; --i) {
                ColorCube* c = &planes[r16][i];
                if (c->count == 0) continue;
                CalcWeight(c);
                PutInList(c);
            }
            if (progress != nullptr && Report((rows >> 1) - (((rows >> 2) * r16) >> 4), 2 * rows)) return;
        }
    }

    // On a palette device, the device's own count of reserved entries replaces the caller's.
    if (dc != nullptr && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0) {
        h = std::clamp(GetDeviceCaps(dc, NUMRESERVED) / 2, 0, 128);
    }
    // Leaves h entries free at each end: with h = 10 at most 236 colours fit, in entries 10 to
    // 245.
    wanted = std::clamp(wanted, 0, (128 - h) * 2);

    const int excess = listCount - wanted;
    // Each round takes the head of the list, the cheapest merge by list order, and joins it with
    // its chosen neighbour, so listCount falls by one.
    while (listCount > wanted) {
        ColorCube* head = listHead;
        ColorCube* partner = head->dir >= 0 ? DeltaCube(head->r16, head->g16, head->b16, head->dir) : nullptr;
        // Without a neighbour (few colours wanted), the nearest cube anywhere.
        if (partner == nullptr || partner->count == 0) partner = NearestCube(head);
        if (partner == nullptr) break;
        // The cube with more pixels lives on in its own cell; its mean may move out of that cell.
        ColorCube* survivor = head->count > partner->count ? head : partner;
        ColorCube* absorbed = survivor == head ? partner : head;
        survivor->count += absorbed->count;
        survivor->sumR += absorbed->sumR;
        survivor->sumG += absorbed->sumG;
        survivor->sumB += absorbed->sumB;
        SetMeans(survivor);
        // Emptied before the survivor is weighed again, or CalcWeight would offer the absorbed
        // cube as a neighbour.
        absorbed->count = 0;
        absorbed->sumR = absorbed->sumG = absorbed->sumB = 0;
        // A cube is taken out before its weight changes and put back afterwards, as its place
        // depends on the weight.
        CutOutofList(survivor);
        CalcWeight(survivor);
        PutInList(survivor);
        CutOutofList(absorbed);
        absorbed->weight = kNoWeight;
        absorbed->dir = -1;
        for (int j = 0; j < 124; ++j) {
            ColorCube* m = DeltaCube(absorbed->r16, absorbed->g16, absorbed->b16, j);
            // The direction of m points back at the absorbed cube, so its planned merge is gone
            // and it needs a new partner and a new place.
            if (m == nullptr || m->count == 0 || m->dir != invIndexDeltatab[j]) continue;
            CutOutofList(m);
            CalcWeight(m);
            PutInList(m);
        }
        if (progress != nullptr) {
            const long long done =
                rows - (static_cast<long long>(listCount - wanted) * (rows >> 1)) / std::max(excess, 1);
            if (Report(static_cast<int>(done), 2 * rows)) return;
        }
    }

    // A picture with few colours fills fewer entries than asked for.
    wanted = std::min(wanted, listCount);
    int k = 0;
    for (ColorCube* c = listHead; c != nullptr && k < wanted; c = c->next, ++k) {
        // Filled from the back: the head of the list, cheapest to merge, gets the last entry. With
        // h = 10 and 236 colours, k = 0 goes to 245 and k = 235 to 10.
        out[h + wanted - 1 - k] = RGBQUAD{c->avgB, c->avgG, c->avgR, 0};
    }
    m_firstEntry = h;
    m_written = wanted;

    if (dc != nullptr) {
        PALETTEENTRY system[256] = {};
        GetSystemPaletteEntries(dc, 0, 256, system);
        // The system colours take the first and the last h entries, the places the device has set
        // aside for them.
        for (int j = 0; j < h; ++j) {
            out[j] = RGBQUAD{system[j].peBlue, system[j].peGreen, system[j].peRed, 0};
            out[255 - j] = RGBQUAD{system[255 - j].peBlue, system[255 - j].peGreen, system[255 - j].peRed, 0};
        }
    }
    // Set only at the end, so a cancelled call leaves the searches on their former palette, if
    // there was one.
    hdc = dc;
    outPalette = out;
}

// ---- Searches -----------------------------------------------------------------

int OptimizePalette::ConsideredEntries(unsigned char* entries) const {
    int n = 0;
    for (int i = m_firstEntry + m_written - 1; i >= m_firstEntry; --i) entries[n++] = static_cast<unsigned char>(i);
    if (hdc != nullptr) {
        for (int i = 0; i < m_firstEntry; ++i) entries[n++] = static_cast<unsigned char>(i);
        for (int i = 256 - m_firstEntry; i < 256; ++i) entries[n++] = static_cast<unsigned char>(i);
    }
    return n;
}

// Collects the entries that can be nearest for some colour of the cell. The bound is the smallest
// of the greatest distances: if one entry is never farther than 50, another that is never nearer
// than 60 cannot win. The list replaces an earlier one for the cell.
OptimizePalette::CubicSearch* OptimizePalette::BuildColorList(int r16, int g16, int b16) {
    if (outPalette == nullptr || Cube(r16, g16, b16) == nullptr) return nullptr;
    unsigned char entries[256 + 128];
    const int n = ConsideredEntries(entries);
    int bound = 32767;
    for (int i = 0; i < n; ++i) bound = std::min(bound, GreatestDistance(outPalette[entries[i]], r16, g16, b16));
    auto* list = new (std::nothrow) CubicSearch();
    if (list == nullptr) {
        failed = 1;
        return nullptr;
    }
    CubicSearch*& slot = colorLists[(r16 << 8) | (g16 << 4) | b16];
    // The remembered answer may have come from the list being replaced.
    if (slot != nullptr) m_lastKey = -1;
    delete slot;
    slot = list;
    int count = 0;
    for (int i = 0; i < n && count < 256; ++i) {
        if (LeastDistance(outPalette[entries[i]], r16, g16, b16) <= bound) list->index[count++] = entries[i];
    }
    list->count = count;
    list->bound = bound;
    return list;
}

// Used when no candidate list could be made; it compares every considered entry and gives the same
// answer as a list would.
int OptimizePalette::LinearSearch(int r, int g, int b, int* dist) {
    unsigned char entries[256 + 128];
    const int n = ConsideredEntries(entries);
    int best = INT_MAX;
    int answer = m_firstEntry;
    for (int i = 0; i < n; ++i) {
        const int d = Distance(outPalette[entries[i]], r, g, b);
        if (d <= best) {  // equal distances: the later entry, as in the lists
            best = d;
            answer = entries[i];
        }
    }
    *dist = best;
    return answer;
}

int OptimizePalette::GetNearestColor(int r, int g, int b, int* dist) {
    if (outPalette == nullptr) {
        *dist = INT_MAX;
        return 0;
    }
    // Neighbouring pixels often repeat a colour: the last answer stands
    // until a list or the palette changes.
    const int key = (r << 16) | (g << 8) | b;
    if (key == m_lastKey) {
        *dist = m_lastDist;
        return m_lastAnswer;
    }
    // The three upper halves form the cell number: (200, 100, 50) gives (12 << 8) | 0x60 | 3 =
    // 3171.
    CubicSearch* list = colorLists[((r >> 4) << 8) | (g & 0xF0) | (b >> 4)];
    if (list == nullptr) {
        list = BuildColorList(r >> 4, g >> 4, b >> 4);
        if (list == nullptr) return LinearSearch(r, g, b, dist);
    }
    if (list->count == 0) {
        // A palette without optimised or device entries: nothing is near.
        *dist = INT_MAX;
        return m_firstEntry;
    }
    // From the last candidate to the first, a strictly nearer one wins.  The
    // lists are short: whole sums and selects are cheaper than leaving each
    // entry early through hard-to-predict branches, with the same answer.
    int answer = list->index[list->count - 1];
    int best = Distance(outPalette[answer], r, g, b);
    for (int i = list->count - 2; i >= 0; --i) {
        const int candidate = list->index[i];
        const int s = Distance(outPalette[candidate], r, g, b);
        const bool nearer = s < best;
        best = nearer ? s : best;
        answer = nearer ? candidate : answer;
    }
    m_lastKey = key;
    m_lastAnswer = answer;
    m_lastDist = best;
    *dist = best;
    return answer;
}

// Brings the existing candidate lists up to date with an entry that must already stand in
// outPalette. The colour is also kept in addedColors, from which the next CreatePalette starts.
void OptimizePalette::AddColor(int index) {
    if (outPalette == nullptr || index < 0 || index > 255) return;
    m_lastKey = -1;
    const RGBQUAD colour = outPalette[index];
    addedColors[index] = colour;
    ++addedCount;
    for (int cell = 4095; cell >= 0; --cell) {
        CubicSearch* list = colorLists[cell];
        if (list == nullptr) continue;
        const int r16 = cell >> 8, g16 = (cell >> 4) & 15, b16 = cell & 15;
        const int c = GreatestDistance(colour, r16, g16, b16);
        // The new colour tightens the bound: if it falls from 90 to 60, candidates that are never
        // nearer than 60 anywhere in the cell drop out.
        if (c < list->bound) {
            list->bound = c;
            int kept = 0;
            for (int i = 0; i < list->count; ++i) {
                if (LeastDistance(outPalette[list->index[i]], r16, g16, b16) <= c) {
                    list->index[kept++] = list->index[i];
                }
            }
            // Otherwise a colour whose least distance lies above the bound cannot win in this cell
            // and is not added.
            list->count = kept;
        } else if (LeastDistance(colour, r16, g16, b16) > list->bound) {
            continue;
        }
        // Added at the end, where GetNearestColor starts, so at equal distance the new colour
        // beats the older candidates.
        if (list->count < 256) list->index[list->count++] = static_cast<unsigned char>(index);
    }
}

// ---- Helpers of the picture compilers ---------------------------------------

void* NearestColorUsingPalette(void* src, OptimizePalette* opt) {
    if (opt == nullptr) return nullptr;
    cacheDDB source(src);
    if (source.lockFailed) return nullptr;
    HGLOBAL result = CreateDIB256Color(source.header->biWidth, source.header->biHeight);
    if (result == nullptr) return nullptr;
    {
        cacheDDB target(result);
        if (target.lockFailed) {
            GlobalFree(result);
            return nullptr;
        }
        auto* colours = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(target.header) + target.header->biSize);
        // With 20 reserved entries, 10 stay free at each end and the colours go to 10..245. No
        // device is given, so the outer entries come from addedColors. opt keeps this pointer, so
        // its later searches read the palette inside the result.
        opt->CreatePalette(colours, nullptr, 236, 20);
        const int width = source.header->biWidth;
        for (int y = 0; y < source.header->biHeight; ++y) {
            const BYTE* p = source.GetPPixel(0, y);
            BYTE* q = target.GetPPixel(0, y);
            if (p == nullptr || q == nullptr) break;
            for (int x = 0; x < width; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                const OptimizePalette::CubicSearch* list = opt->colorLists[((r >> 4) << 8) | (g & 0xF0) | (b >> 4)];
                if (list == nullptr) list = opt->BuildColorList(r >> 4, g >> 4, b >> 4);
                int dist = 0;
                // A single candidate is the answer for the whole cell, so no distance is computed.
                q[x] = static_cast<BYTE>(list != nullptr && list->count == 1 ? list->index[0]
                                                                              : opt->GetNearestColor(r, g, b, &dist));
            }
        }
    }
    return result;
}

// Puts one colour into the next free entry of three palettes and makes it known to opt. The first
// 10 entries are left alone: count = 3 writes entry 13, and count = 245 fills the last one, 255.
// When there is no room, count and index stay unchanged.
void AddColorHelper(RGBQUAD* pal, RGBQUAD* pal2, RGBQUAD* pal3, int r, int g, int b, int /*unused*/, int& count,
                    OptimizePalette* opt, int& index) {
    // Entries beyond the 256 of a palette are never written.
    if (count < 0 || count + 10 > 255) return;
    const int at = count + 10;
    pal[at] = RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
    pal3[at] = pal[at];
    pal2[at] = pal3[at];
    index = at;
    count += 1;
    // Comes last because AddColor reads the colour back from opt's own palette.
    opt->AddColor(index);
}
