// The percentage scaling filter.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/geometry/Scale100Filter.h"

namespace {

// "KeepProportions=%.1d, AllowEnlarge=%.1d, HorizontalProz=%.3d, VerticalProz=%.3d, ExtraParam=|SCALE100|",
// written into buffers longer than 100; the page keeps the percentages in
// 1..1000.
constexpr ParameterKey kScale100FilterKeys[] = {
    {"KeepProportions", ParameterType::kBool, offsetof(Scale100FilterParams, keepProportions), 0, 1, 1, 1, ""},
    {"AllowEnlarge", ParameterType::kBool, offsetof(Scale100FilterParams, allowEnlarge), 0, 1, 1, 1, ", "},
    {"HorizontalProz", ParameterType::kInt, offsetof(Scale100FilterParams, horizontalProz), 1, 1000, 100, 3, ", "},
    {"VerticalProz", ParameterType::kInt, offsetof(Scale100FilterParams, verticalProz), 1, 1000, 100, 3, ", "},
};

// trunc(max(length x factor + 0.5, 1)), held inside the int range.
int ScaledLength(double length, double factor) {
    // Adding 0.5 before the cut rounds to the nearest pixel: 333 at factor 0.5 gives 167.0, so
    // 167. The floor of 1 keeps a side from vanishing: 1 at factor 0.01 gives 0.51 and becomes 1.
    const double v = std::max(length * factor + 0.5, 1.0);
    // The bound is tested on the double, because casting a value outside the int range is
    // undefined behaviour.
    return v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

}  // namespace

OZMAR_REGISTER_FILTER(Scale100) = {
    OZMAR_FILTER_IDENTITY(Scale100, "{BCD234CB-DA2C-4468-BEF3-FDFFC340ACA3}", 7, 700, 14, "icons_percentscale",
                          "IDS_SCALE100_NAME", "Scale100Dialog.Page"),
    &CreateFilterObject<CScale100Filter>,
    {kScale100FilterKeys, 100, ", ExtraParam=|SCALE100|"}};

// The accepted set starts as the current one (the table's defaults), so the
// first maximum passes unchanged.
CScale100Filter::CScale100Filter()
    : CTableParameterFilter<Scale100FilterParams, CResamplingFilter>(g_registeredFilter_Scale100,
                                                                     {true, true, 100, 100}) {}

// The copy and the geometry computation share one lock scope, so the factors come from exactly the
// set just accepted.
void CScale100Filter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
    ComputeScaleGeometry();
}

// Takes no lock itself; AcceptParams and SetMaxsize hold it around the call. With enlarging off,
// each factor is capped at 1, so 150 and 80 percent become 1 and 0.8.
void CScale100Filter::AcceptedFactors(double& fx, double& fy) const {
    fx = m_accepted.horizontalProz / 100.0;
    fy = m_accepted.verticalProz / 100.0;
    if (!m_accepted.allowEnlarge) {
        if (fx > 1) fx = 1;
        if (fy > 1) fy = 1;
    }
    // The smaller factor wins, so neither side exceeds its own percentage: 200 and 50 percent both
    // become 0.5.
    if (m_accepted.keepProportions) fx = fy = std::min(fx, fy);
}

// Needs m_geoAccepted filled in beforehand. A 640 x 480 picture at 50 and 25 percent, proportions
// not kept, becomes 320 x 120.
void CScale100Filter::ComputeScaleGeometry() {
    double fx, fy;
    AcceptedFactors(fx, fy);
    m_dFactorX = fx;
    m_dFactorY = fy;
    SetScaledGeometry(ScaledLength(m_geoAccepted.width, fx), ScaledLength(m_geoAccepted.height, fy));
}

HRESULT CScale100Filter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

// The unscaled maximum is stored even with no destination connected; the destination gets it
// scaled by the accepted factors, not by the current parameters.
HRESULT CScale100Filter::SetMaxsize(int width, int height) {
    m_geoInput.maxWidth = width;
    m_geoInput.maxHeight = height;
    if (m_pDest != nullptr) {
        double fx, fy;
        {
            // The inner block releases the lock before the destination is called.
            auto lock = LockParameters();
            AcceptedFactors(fx, fy);
        }
        m_pDest->SetMaxsize(ScaledLength(width, fx), ScaledLength(height, fy));
    }
    return S_OK;
}

// Works backwards from the base class's size to the one needed before scaling, using the current
// percentages: 400 at 50 percent gives 800.
HRESULT CScale100Filter::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double scale) {
    const HRESULT hr = CVeviVevade::GetBestFitPictureSizeWithCurrentParameters(width, height, scale);
    if (width == nullptr || height == nullptr) return hr;
    // Sizes of zero or below are passed on as the base class left them.
    if (*width > 0 && *height > 0) {
        int horizontal, vertical;
        {
            auto lock = LockParameters();
            horizontal = m_current.horizontalProz;
            vertical = m_current.verticalProz;
        }
        if (horizontal == 0 || vertical == 0) {
            // No size can be scaled back from a percentage of 0.
            *width = *height = -1;
            return hr;
        }
        auto back = [](int size, int percent) {
            // Widened before multiplying, since 30,000,000 x 100 already overflows a 32-bit int.
            // The division truncates, so 5 at 1000 percent gives 0, which the clamp lifts to 1.
            const long long v = static_cast<long long>(size) * 100 / percent;
            return static_cast<int>(std::clamp<long long>(v, 1, INT_MAX));
        };
        *width = back(*width, horizontal);
        *height = back(*height, vertical);
    }
    return hr;
}

HRESULT CScale100Filter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    return ComputeAndCopy(destX, destY, srcX, srcY, width, height, rows, maskRows);
}
