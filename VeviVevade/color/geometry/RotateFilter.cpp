// The rotation filter.
#include "VeviVevade/color/geometry/RotateFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <vector>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/framework/RowBands.h"

namespace {

// "MirrorOn=%.1d, Angle=%3.3f, CenterX=%d, CenterY=%d, AlignLeftBottom=%.1d",
// written into buffers longer than 100; the page keeps the angle in 0..360.
constexpr ParameterKey kRotateFilterKeys[] = {
    {"MirrorOn", ParameterType::kBool, offsetof(RotateParams, mirrorOn), 0, 1, 0, 1, ""},
    {"Angle", ParameterType::kDouble, offsetof(RotateParams, angle), 0, 360, 0, 3, ", "},
    {"CenterX", ParameterType::kInt, offsetof(RotateParams, centerX), INT32_MIN, INT32_MAX, 0, 1, ", "},
    {"CenterY", ParameterType::kInt, offsetof(RotateParams, centerY), INT32_MIN, INT32_MAX, 0, 1, ", "},
    {"AlignLeftBottom", ParameterType::kBool, offsetof(RotateParams, alignLeftBottom), 0, 1, 1, 1, ", "},
};

rotation::ShearPicture PictureOf(const PDibBlock& block, int width, int height) {
    return {block.PixelRows(), block.MaskRows(), std::min(width, block.Width()), std::min(height, block.Height())};
}

int ClampedSum(int a, int b) {
    const int64_t v = int64_t{a} + b;
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

OZMAR_REGISTER_FILTER(Rotate) = {OZMAR_FILTER_IDENTITY(Rotate, "{8E05F823-C237-11D1-8BAE-006097818B85}", 4, 5000, 12,
                                                       "icons_rotate", "IDS_DREH_NAME", "DrehDialog.Page"),
                                 &CreateFilterObject<CRotateFilter>,
                                 {kRotateFilterKeys, 100}};

CRotateFilter::CRotateFilter()
    : CTableParameterFilter<RotateParams>(g_registeredFilter_Rotate, {true, 90.0, 10, 10, false}) {
    rotation::ShearWeightTable();
}

CRotateFilter::~CRotateFilter() = default;

HRESULT CRotateFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

void CRotateFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
    ComputeGeometry();
}

void CRotateFilter::ComputeGeometry() {
    const FilterGeometry& A = m_geoAccepted;
    FilterGeometry& B = m_geoOutput;
    const double angle = rotation::WorkingAngle(m_accepted.angle);
    const int cx = ClampedSum(A.width / 2, m_accepted.centerX);
    const int cy = ClampedSum(A.height / 2, m_accepted.centerY);
    m_geometry = rotation::SetupShears(angle, A.width, A.height, cx, cy);
    B.width = m_geometry.outWidth;
    B.height = m_geometry.outHeight;
    const bool exact = m_geometry.exact;
    if (exact) {
        B.origWidth = B.width;
        B.origHeight = B.height;
    } else {
        B.origWidth = B.width - 2;
        B.origHeight = B.height - 6;
    }
    if (!m_accepted.alignLeftBottom) {
        const rotation::Point p = rotation::TransformPoint(m_geometry, A.hotspotX, A.hotspotY);
        B.hotspotX = p.col;
        B.hotspotY = p.row;
    } else {
        B.hotspotX = ClampedSum(A.hotspotX, exact ? 0 : 1);
        B.hotspotY = ClampedSum(A.hotspotY, exact ? 0 : 3);
    }
    m_pWork1.reset();
}

void CRotateFilter::GetSrcSizeForDestSize(int, int, int*, int*) {}

HRESULT CRotateFilter::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double scale) {
    if (width == nullptr || height == nullptr) return E_POINTER;
    *width = -1;
    *height = -1;
    const double kx = static_cast<double>(m_geoAccepted.width) / m_geoOutput.width;
    const double ky = static_cast<double>(m_geoAccepted.height) / m_geoOutput.height;
    // A picture without size has no ratio to ask with.
    if (m_pDest == nullptr || !std::isfinite(kx) || !std::isfinite(ky) || kx <= 0 || ky <= 0) return S_OK;
    int destWidth = -1;
    int destHeight = -1;
    m_pDest->GetBestFitPictureSizeWithCurrentParameters(&destWidth, &destHeight, scale * ky / kx);
    if (destWidth > 0 && destHeight > 0) {
        const double w = std::trunc(destWidth * kx + 0.5);
        const double h = std::trunc(destHeight * ky + 0.5);
        if (w <= std::numeric_limits<int32_t>::max() && h <= std::numeric_limits<int32_t>::max()) {
            *width = static_cast<int>(w);
            *height = static_cast<int>(h);
        }
    }
    return S_OK;
}

bool CRotateFilter::ShearRotate(const rotation::ShearPicture& src, const rotation::ShearPicture& dst, bool mirror,
                               const std::function<void(int first, int last)>& rowsDone) {
    const rotation::Geometry& g = m_geometry;
    if (g.exact) return rotation::QuarterTurn(src, dst, g.quarterTurns, mirror, 0, 0, m_bStop, rowsDone);
    if (!m_pIntermediate) return false;
    // The rows of the intermediate picture that the turned picture lands on;
    // the passes take the others as clear.
    const rotation::ShearPicture held = PictureOf(*m_pIntermediate, g.interWidth, g.turnedHeight);
    return rotation::TurnAndShearRows(src, held, g, mirror, m_bStop) &&
           rotation::ShearColumnsIntoRows(held, g, dst, m_bStop, rowsDone);
}

bool CRotateFilter::PullIntoHeldRows(int width, int height, const std::function<void(int first, int last)>& rowsDone) {
    const rotation::Geometry& g = m_geometry;
    const rotation::ShearPicture held = PictureOf(*m_pIntermediate, g.interWidth, g.turnedHeight);
    const int origin = rotation::TurnedOrigin(g).col;
    std::vector<unsigned char*> pixelRows(static_cast<std::size_t>(height)), maskRows(static_cast<std::size_t>(height));
    for (int k = 0; k < height; ++k) {
        pixelRows[static_cast<std::size_t>(k)] = held.rows[k] + 3 * static_cast<std::ptrdiff_t>(origin);
        maskRows[static_cast<std::size_t>(k)] = held.maskRows[k] + origin;
    }
    // Each chunk of rows cleared just before the source draws into it (what
    // it leaves undrawn is absent), then each row sheared while it is in the
    // cache.
    const RowPull pull = PullRowsAndMap(
        0, 0, 0, 0, width, height, pixelRows.data(), maskRows.data(),
        [&](int k) { rotation::ShearHeldRow(held, g, k); },
        [&](int first, int last) { rotation::ClearHeldRows(held, g, first, last); });
    if (pull.pulled != S_OK || pull.stopped) return false;
    if (!m_pWork2) return true;
    return rotation::ShearColumnsIntoRows(held, g, PictureOf(*m_pWork2, m_pWork2->Width(), m_pWork2->Height()),
                                          m_bStop, rowsDone);
}

HRESULT CRotateFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                            unsigned char** maskRows) {
    Params accepted;
    FilterGeometry A, B;
    {
        auto lock = LockParameters();
        accepted = m_accepted;
        A = m_geoAccepted;
        B = m_geoOutput;
    }
    // No source: the pull fails like a failing source, flags kept.
    if (m_pSource == nullptr) return S_FALSE;
    if (accepted.angle == 0.0 && !accepted.mirrorOn) {
        m_pSource->Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
        m_pWork1.reset();
        ClearChangeFlags();
        return S_OK;
    }

    // Result rows first .. last - 1 of `result`, as far as they lie in the
    // asked rectangle, into the caller's rows (from the last to the first).
    const auto copyRows = [&](const PDibBlock& result, int first, int last) {
        const int skipX = std::max(0, -srcX);
        const int skipY = std::max(0, -srcY);
        const int n = std::min(height, result.Height() - srcY);
        const int m = std::min(width, result.Width() - srcX);
        if (m <= skipX) return;
        const int count = m - skipX;
        const int kFirst = std::max(first - srcY, skipY);
        const int kLast = std::min(last - srcY, n);
        for (int k = kLast - 1; k >= kFirst; --k) {
            if (rows != nullptr && rows[destY + k] != nullptr) {
                std::memcpy(rows[destY + k] + 3 * static_cast<std::ptrdiff_t>(destX + skipX),
                            result.PixelRows()[srcY + k] + 3 * static_cast<std::ptrdiff_t>(srcX + skipX),
                            3 * static_cast<std::size_t>(count));
            }
            if (maskRows != nullptr && maskRows[destY + k] != nullptr) {
                std::memcpy(maskRows[destY + k] + destX + skipX, result.MaskRows()[srcY + k] + srcX + skipX,
                            static_cast<std::size_t>(count));
            }
        }
    };

    bool ok = true;
    bool copied = false;
    if (OutputChanged() || InputChanged()) {
        try {
            const rotation::Geometry& g = m_geometry;
            if (!g.exact) {
                // The held rows of the intermediate picture
                // ("DrehfilterZwichenbild") of the shears, overwritten whole.
                if (!m_pIntermediate || m_pIntermediate->Width() != g.interWidth ||
                    m_pIntermediate->Height() != g.turnedHeight) {
                    m_pIntermediate.reset();
                    try {
                        m_pIntermediate = std::make_unique<PDibBlock>(g.interWidth, g.turnedHeight, true, true,
                                                                      PDibBlock::Start::kUnset);
                    } catch (const std::bad_alloc&) {
                        // ShearRotate fails without it.
                    }
                }
            }
            // Without quarter turns and mirror the source draws straight
            // into the intermediate picture's rows: no copy of it is made.
            const bool direct =
                !g.exact && !accepted.mirrorOn && m_pIntermediate &&
                rotation::HeldRowsTakeSource(g, PictureOf(*m_pIntermediate, g.interWidth, g.turnedHeight), A.width,
                                             A.height);
            // A block made here is clear already; only a kept one is cleared.
            const PDibBlock* kept2 = m_pWork2.get();
            try {
                // The shears write every pixel of a block, an exact turn every
                // pixel of a new one (it has the output's size).
                PrepareWorkBlocks(0, 0, B.width, B.height, PDibBlock::Start::kUnset);
                // Work block 1 is cleared chunk by chunk just before the
                // source draws into it.
                if (!direct) PrepareWorkBlocks(A.width, A.height, 0, 0, PDibBlock::Start::kCleared, PDibBlock::Start::kUnset);
            } catch (const std::bad_alloc&) {
                // A block that could not be made is skipped below.
            }
            const bool fresh2 = m_pWork2.get() != kept2;
            // The result's rows go on to the caller as the bands finish them,
            // while they are in the cache: when the calculation writes every
            // row of work block 2 (the shears always, an exact turn when the
            // block has the output's size).
            const bool copyInBands = m_pWork2 && width > 0 && height > 0 &&
                                     (!g.exact || (m_pWork2->Width() == B.width && m_pWork2->Height() == B.height));
            std::function<void(int, int)> rowsDone;
            if (copyInBands) {
                const PDibBlock& result = *m_pWork2;
                rowsDone = [&copyRows, &result](int first, int last) { copyRows(result, first, last); };
            }
            if (direct) {
                if (!PullIntoHeldRows(A.width, A.height, rowsDone)) ok = false;
                copied = ok && copyInBands;
            } else {
                // A kept work block 2 that an exact turn does not cover whole
                // is cleared.
                std::vector<PDibBlock*> toClear;
                const bool covered =
                    m_pWork2 && (!g.exact || (m_pWork2->Width() == B.width && m_pWork2->Height() == B.height));
                if (m_pWork1 && m_pWork2 && !fresh2 && !covered) toClear.push_back(m_pWork2.get());
                if (m_pWork1) {
                    const int w1 = m_pWork1->Width();
                    const int h1 = m_pWork1->Height();
                    for (PDibBlock* block : toClear) ClearInBands(*block);
                    // Each chunk of work block 1 is cleared just before the
                    // source draws into it (what it leaves undrawn is
                    // absent), while it is in the cache; the pull runs in
                    // row bands when the source draws on several threads.
                    PDibBlock& copy = *m_pWork1;
                    const RowPull pull = PullRowsAndMap(
                        0, 0, 0, 0, w1, h1, copy.PixelRows(), copy.MaskRows(), [](int) {},
                        [&copy](int first, int last) { copy.ClearRows(first, last); });
                    if (pull.pulled != S_OK) ok = false;
                    if (m_pWork2) {
                        if (!ShearRotate(PictureOf(*m_pWork1, w1, h1),
                                         PictureOf(*m_pWork2, m_pWork2->Width(), m_pWork2->Height()),
                                         accepted.mirrorOn, rowsDone)) {
                            ok = false;
                        }
                        copied = ok && copyInBands;
                    }
                }
            }
        } catch (...) {
            // Nothing leaves a COM call: the calculation failed.
            ok = false;
            copied = false;
        }
    }

    if (m_pWork2 && height > 0 && width > 0 && !copied) {
        // The asked rectangle, rows from the last to the first; only what
        // lies inside the result is copied.
        const PDibBlock& result = *m_pWork2;
        const int skipY = std::max(0, -srcY);
        const int n = std::min(height, result.Height() - srcY);
        const int m = std::min(width, result.Width() - srcX);
        if (n > skipY && m > std::max(0, -srcX)) {
            // Rows skipY .. n - 1 in bands, each from its last row to its first.
            const auto outcome = rowbands::Run(n - skipY, 64, m_bStop, [&](const rowbands::Band& band) {
                for (int k = skipY + band.last - 1; k >= skipY + band.first; --k) {
                    if (band.Stopped()) return;
                    copyRows(result, srcY + k, srcY + k + 1);
                }
            });
            if (outcome != rowbands::Outcome::kDone) ok = false;
        } else if (n > skipY && StopRequested()) {
            ok = false;
        }
    }
    m_pWork1.reset();
    if (!ok) {
        SetOutputChanged();
        return S_FALSE;
    }
    ClearChangeFlags();
    return S_OK;
}
