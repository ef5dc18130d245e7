// The dust filter: speck test over the 11 x 11 window, 3 x 3 mean for specks.
#include "VeviVevade/color/geometry/DustFilter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/RowBands.h"

namespace {

// "MaxRgnSize=%.3d, GrayTolerance=%.3d"; the dust page keeps the region
// size in 2..15 and the grey tolerance in 15..90.
constexpr ParameterKey kDustKeys[] = {
    {"MaxRgnSize", ParameterType::kInt, offsetof(DustParams, maxRegionSize), 2, 15, 5, 3, ""},
    {"GrayTolerance", ParameterType::kInt, offsetof(DustParams, grayTolerance), 15, 90, 45, 3, ", "},
};
constexpr int kReach = 5;  // the window reaches 5 pixels each way

// Eight brightness values or counts side by side (one SSE register).
typedef int16_t Lanes __attribute__((vector_size(16)));
constexpr int kLanes = 8;

inline Lanes Load(const int16_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Lanes Splat(int value) {
    Lanes v;
    for (int i = 0; i < kLanes; ++i) v[i] = static_cast<int16_t>(value);
    return v;
}

// The tolerance and region size limited to what can make a difference, so
// that they fit the lanes: brightness differences lie in -765 .. 765 and a
// window holds at most 121 pixels.
struct Limits {
    int tolerance;  // 0 .. 766: a pixel is similar when |b' - b| < tolerance
    int maxCount;   // -1 .. 121: a speck has a count of at most this
};

Limits LimitsOf(const CStaubFilter::Params& params) {
    return {std::clamp(params.grayTolerance, 0, 766), std::clamp(params.maxRegionSize, -1, 121)};
}

// The mean of the 3 x 3 neighbourhood of (k, j) of `source` into `result`.
inline void ReplaceByMean(unsigned char* const* source, unsigned char* const* result, int k, int j) {
    for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int y = j - 1; y <= j + 1; ++y) {
            const unsigned char* p = source[y] + 3 * (k - 1) + c;
            sum += p[0] + p[3] + p[6];
        }
        result[j][3 * k + c] = static_cast<unsigned char>(sum / 9);
    }
}

// One pixel, the window clipped to the picture: true when it is a speck.
bool IsSpeck(const Limits& limits, const int16_t* brightness, int width, int height, int k, int j) {
    const int b = brightness[static_cast<std::size_t>(j) * width + k];
    const int x0 = std::max(0, k - kReach), x1 = std::min(width - 1, k + kReach);
    const int y0 = std::max(0, j - kReach), y1 = std::min(height - 1, j + kReach);
    int count = 0;
    if (count > limits.maxCount) return false;
    for (int y = y0; y <= y1; ++y) {
        const int16_t* row = brightness + static_cast<std::size_t>(y) * width;
        for (int x = x0; x <= x1; ++x) {
            const int d = row[x] - b;
            count += d < limits.tolerance && d > -limits.tolerance;
        }
        // Testing once a row ends the scan no later than testing each pixel
        // would decide it: the count only grows.
        if (count > limits.maxCount) return false;
    }
    return true;
}

}  // namespace

OZMAR_REGISTER_FILTER(Staub) = {OZMAR_FILTER_IDENTITY(Staub, "{1A0F6CF0-7A77-11D3-831A-0000B49C96AF}", 21, 5000, 9,
                                                      "icons_staub", "IDS_STAUB_NAME", "HundKDialog.Page"),
                                &CreateFilterObject<CStaubFilter>,
                                {kDustKeys, 50}};

CStaubFilter::CStaubFilter() : CTableParameterFilter<DustParams>(g_registeredFilter_Staub, {-1, -1}) {}

HRESULT CStaubFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

bool CStaubFilter::RemoveDustRows(const Params& params, unsigned char* const* source, const int16_t* brightness,
                                  unsigned char* const* result, int width, int height, int first, int last,
                                  const std::atomic<bool>* stop) {
    const Limits limits = LimitsOf(params);
    // Columns whose whole window lies inside the picture are tested eight
    // at a time; the others one by one.
    const int laneFirst = kReach, laneEnd = width - kReach;  // centres [laneFirst, laneEnd)
    const Lanes tolerance = Splat(limits.tolerance), negTolerance = Splat(-limits.tolerance);
    const Lanes maxCount = Splat(limits.maxCount);
    for (int j = first; j < last; ++j) {
        if (stop != nullptr && stop->load(std::memory_order_acquire)) return false;
        if (limits.maxCount < 0) continue;  // the count 0 already exceeds it: no specks
        const int y0 = std::max(0, j - kReach), y1 = std::min(height - 1, j + kReach);
        const int16_t* centreRow = brightness + static_cast<std::size_t>(j) * width;
        int k = 1;
        for (; k < std::min(laneFirst, width - 1); ++k)
            if (IsSpeck(limits, brightness, width, height, k, j)) ReplaceByMean(source, result, k, j);
        for (; k + kLanes <= laneEnd; k += kLanes) {
            const Lanes centre = Load(centreRow + k);
            Lanes count = Splat(0);
            for (int y = y0; y <= y1; ++y) {
                const int16_t* row = brightness + static_cast<std::size_t>(y) * width + k - kReach;
                for (int dx = 0; dx <= 2 * kReach; ++dx) {
                    const Lanes d = Load(row + dx) - centre;
                    count -= (d < tolerance) & (d > negTolerance);  // true lanes are -1
                }
                // Every lane past its limit: none of them is a speck.
                const Lanes over = count > maxCount;
                bool allOver = true;
                for (int i = 0; i < kLanes; ++i) allOver = allOver && over[i] != 0;
                if (allOver) break;
            }
            const Lanes speck = count <= maxCount;
            for (int i = 0; i < kLanes; ++i)
                if (speck[i] != 0) ReplaceByMean(source, result, k + i, j);
        }
        for (; k < width - 1; ++k)
            if (IsSpeck(limits, brightness, width, height, k, j)) ReplaceByMean(source, result, k, j);
    }
    return true;
}

bool CStaubFilter::Compute(const Params& params, int width, int height) {
    unsigned char* const* sourceRows = m_pWork1->PixelRows();
    unsigned char* const* sourceMask = m_pWork1->MaskRows();
    unsigned char* const* resultRows = m_pWork2->PixelRows();
    unsigned char* const* resultMask = m_pWork2->MaskRows();
    const bool inner = width >= 3 && height >= 3;
    // Work block 1 copied into work block 2 and the brightness of every pixel
    // taken once, in bands of rows, the stop flag read after every row.  The
    // plane is filled completely before it is read, so it is not cleared.
    std::unique_ptr<int16_t[]> brightness(inner ? new int16_t[static_cast<std::size_t>(width) * height] : nullptr);
    const auto outcome = rowbands::Run(height, 64, m_bStop, [&](const rowbands::Band& band) {
        for (int y = band.first; y < band.last; ++y) {
            std::memcpy(resultRows[y], sourceRows[y], 3 * static_cast<std::size_t>(width));
            std::memcpy(resultMask[y], sourceMask[y], static_cast<std::size_t>(width));
            if (inner) {
                const unsigned char* p = sourceRows[y];
                int16_t* b = brightness.get() + static_cast<std::size_t>(y) * width;
                for (int x = 0; x < width; ++x) b[x] = static_cast<int16_t>(p[3 * x] + p[3 * x + 1] + p[3 * x + 2]);
            }
            if (band.Stopped()) return;
        }
    });
    if (outcome != rowbands::Outcome::kDone) return false;
    if (!inner) return true;

    // The rows of the pass in bands: they read work block 1 and the plane
    // only and write their own row.  A stop before a row ends the pass; what
    // was corrected stays, and the copy-out meets the stop flag.
    rowbands::Run(height - 2, 16, [&](int first, int last) {
        RemoveDustRows(params, sourceRows, brightness.get(), resultRows, width, height, first + 1, last + 1, &m_bStop);
    });
    return true;
}

HRESULT CStaubFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows) {
    if (width <= 0 || height <= 0) return S_OK;  // nothing asked
    Params params;
    {
        auto lock = LockParameters();
        params = m_accepted;
    }
    const bool sameRectangle = m_bHasResult && srcX == m_nResultX && srcY == m_nResultY && width == m_nResultWidth &&
                               height == m_nResultHeight;
    if (OutputChanged() || InputChanged() || !m_pWork2 || m_pWork2->Width() < width || m_pWork2->Height() < height ||
        !sameRectangle) {
        m_bHasResult = false;
        const PDibBlock* kept = m_pWork1.get();
        PrepareWorkBlocks(width, height, width, height);
        if (m_pWork1.get() == kept) m_pWork1->Clear();  // a new block is cleared already
        // Without a source the cleared block is the result.
        if (PullFromSource(0, 0, srcX, srcY, width, height, m_pWork1->PixelRows(), m_pWork1->MaskRows()) != S_OK) {
            SetOutputChanged();
            return S_FALSE;
        }
        if (!Compute(params, width, height)) {
            SetOutputChanged();
            return S_FALSE;
        }
        m_pWork1.reset();
        m_bHasResult = true;
        m_nResultX = srcX, m_nResultY = srcY, m_nResultWidth = width, m_nResultHeight = height;
    }

    // The copy-out in bands of rows, the stop flag read after every row.
    const PDibBlock& result = *m_pWork2;
    const auto outcome = rowbands::Run(height, 64, m_bStop, [&](const rowbands::Band& band) {
        for (int r = band.first; r < band.last; ++r) {
            if (rows != nullptr)
                std::memcpy(rows[destY + r] + 3 * destX, result.PixelRows()[r], 3 * static_cast<std::size_t>(width));
            if (maskRows != nullptr)
                std::memcpy(maskRows[destY + r] + destX, result.MaskRows()[r], static_cast<std::size_t>(width));
            if (band.Stopped()) return;
        }
    });
    if (outcome != rowbands::Outcome::kDone) {
        SetOutputChanged();
        return S_FALSE;
    }
    ClearChangeFlags();
    return S_OK;
}
