// The filter that scales into a maximum box.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Sources/TraceLog.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/geometry/ScaleFilter.h"

namespace {

// The text's form of the set: "KeepProportions=%.1d, AllowEnlarge=%.1d,
// MaximumHorizontalSize=%.3d, MaximumVerticalSize=%.3d, ExtraParam=|SCALE|",
// written into buffers longer than 100.  KeepProportions is one number for
// the two proportion switches (0, 1, or 2 for both).
struct ScaleFilterText {
    int32_t keepProportions;
    bool allowEnlarge;
    int32_t maxHorizontalSize;
    int32_t maxVerticalSize;
};
constexpr ParameterKey kScaleFilterKeys[] = {
    {"KeepProportions", ParameterType::kInt, offsetof(ScaleFilterText, keepProportions), 0, 2, 1, 1, ""},
    {"AllowEnlarge", ParameterType::kBool, offsetof(ScaleFilterText, allowEnlarge), 0, 1, 0, 1, ", "},
    {"MaximumHorizontalSize", ParameterType::kInt, offsetof(ScaleFilterText, maxHorizontalSize), 1, 100000, 100, 3,
     ", "},
    {"MaximumVerticalSize", ParameterType::kInt, offsetof(ScaleFilterText, maxVerticalSize), 1, 100000, 100, 3, ", "},
};
constexpr const char* kScaleFilterOwnKeys[] = {"ScaleThrough"};
// The line number the computation's exception report names.
constexpr int kExceptionLine = 403;
constexpr const char* kSourcePath = "VeviVevade\\color\\ScaleFilter";

// trunc(floor(v + 0.5)), NaN as 0 and held inside the int range.
int RoundedLength(double v) {
    v = std::floor(v + 0.5);
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// trunc(v), NaN as 0 and held inside the int range.
int TruncatedLength(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

ScaleFilterText ScaleFilterTextOf(const CScaleFilter::Params& p) {
    return {(p.keepProportions ? 1 : 0) + (p.keepProportions2 ? 1 : 0), p.allowEnlarge, p.maxHorizontalSize,
            p.maxVerticalSize};
}

}  // namespace

OZMAR_REGISTER_FILTER(Scale) = {OZMAR_FILTER_IDENTITY(Scale, "{8E05F822-C237-11D1-8BAE-006097818B85}", 6, 500, 13,
                                                      "icons_scale", "IDS_SCALE_NAME", "ScaleDialog.Page"),
                                &CreateFilterObject<CScaleFilter>,
                                {kScaleFilterKeys, 100, ", ExtraParam=|SCALE|", kScaleFilterOwnKeys}};

CScaleFilter::CScaleFilter() {
    m_bOpaqueRowShift = true;
    m_bOpacityByWeightSum = true;
    SetClassId(g_registeredFilter_Scale.identity.clsid);
}

bool CScaleFilter::IsParamChanged() {
    auto lock = LockParameters();
    return !(m_current == m_accepted);
}

void CScaleFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
    ComputeScaleGeometry();
}

void CScaleFilter::ComputeScaleGeometry() {
    const int w = m_geoAccepted.width;
    const int h = m_geoAccepted.height;
    // The box, turned to the picture's orientation when asked; the accepted
    // set keeps the sizes as they were given.
    m_nBoxWidth = m_accepted.maxHorizontalSize;
    m_nBoxHeight = m_accepted.maxVerticalSize;
    if (m_accepted.keepProportions2 &&
        ((m_nBoxWidth > m_nBoxHeight && w < h) || (m_nBoxWidth < m_nBoxHeight && w > h))) {
        std::swap(m_nBoxWidth, m_nBoxHeight);
    }
    double fx = static_cast<double>(m_nBoxWidth) / w;
    double fy = static_cast<double>(m_nBoxHeight) / h;
    // Without enlarging, the factor may still exceed 1 up to the maximum
    // size the source can deliver.
    if (!m_accepted.allowEnlarge) {
        if (m_nBoxWidth > m_geoAccepted.maxWidth) fx = std::min(fx, 1.0);
        if (m_nBoxHeight > m_geoAccepted.maxHeight) fy = std::min(fy, 1.0);
    }
    if (m_accepted.keepProportions) fx = fy = std::min(fx, fy);
    m_dFactorX = fx;
    m_dFactorY = fy;
    SetScaledGeometry(RoundedLength(w * fx), RoundedLength(h * fy));
}

HRESULT CScaleFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CScaleFilter::SetMaxsize(int width, int height) {
    m_geoInput.maxWidth = width;
    m_geoInput.maxHeight = height;
    if (m_pDest != nullptr) {
        double fx, fy;
        {
            auto lock = LockParameters();
            fx = static_cast<double>(m_nBoxWidth) / width;
            fy = static_cast<double>(m_nBoxHeight) / height;
            if (!m_accepted.allowEnlarge) {
                fx = std::min(fx, 1.0);
                fy = std::min(fy, 1.0);
            }
            if (m_accepted.keepProportions) fx = fy = std::min(fx, fy);
        }
        m_pDest->SetMaxsize(RoundedLength(width * fx), RoundedLength(height * fy));
    }
    return S_OK;
}

HRESULT CScaleFilter::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double ratio) {
    if (width == nullptr || height == nullptr) return E_POINTER;
    auto lock = LockParameters();
    const int maxH = m_nBoxWidth, maxV = m_nBoxHeight;
    if (m_accepted.keepProportions) {
        if (maxH < maxV * ratio) {
            *width = maxH;
            *height = std::max(1, TruncatedLength(maxH / ratio + 0.5));
        } else {
            *height = maxV;
            *width = std::max(1, TruncatedLength(maxV * ratio + 0.5));
        }
    } else {
        *width = maxH;
        *height = maxV;
    }
    return S_OK;
}

HRESULT CScaleFilter::SetScaleFactor(double factor) {
    bool through;
    {
        auto lock = LockParameters();
        through = m_bScaleThrough;
    }
    m_dScaleFactor = through ? factor : 1.0;
    if (m_pDest != nullptr) m_pDest->SetScaleFactor(m_dScaleFactor);
    return S_OK;
}

HRESULT CScaleFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows) {
    if (m_geoOutput.width == m_geoAccepted.width && m_geoOutput.height == m_geoAccepted.height) {
        // Nothing to scale: the source's pixels as they are.
        const HRESULT hr =
            m_pSource != nullptr ? m_pSource->Blit(destX, destY, srcX, srcY, width, height, rows, maskRows) : E_FAIL;
        if (hr == S_OK) {
            ClearChangeFlags();
            return S_OK;
        }
        SetOutputChanged();
        SetInputChanged();
        return S_FALSE;
    }
    return ComputeAndCopy(destX, destY, srcX, srcY, width, height, rows, maskRows);
}

bool CScaleFilter::ResampleBlock(PDibBlock& source, PDibBlock& output) {
    if (m_dFactorX > 1 || m_dFactorY > 1) {
        // A failed enlargement delivers the cleared (absent) picture as
        // complete; a stop stays a stop.
        if (!CubicEnlarge(source, output)) {
            if (StopRequested()) return false;
            output.Clear();
        }
        return true;
    }
    return ReduceAndSharpen(source, output);
}

bool CScaleFilter::ResampleGuarded(PDibBlock& source, PDibBlock& output) {
    try {
        return ResampleBlock(source, output);
    } catch (...) {
        try {
            TraceLog(1).Format(-1, "Exception occoured in %s (%d)", kSourcePath, kExceptionLine);
        } catch (...) {
            try {
                TraceLog(1).Format(0, "Exception in logging %d,%s", kExceptionLine, kSourcePath);
            } catch (...) {
            }
        }
        return false;
    }
}

// KeepProportions and ScaleThrough follow rules of their own.  A
// KeepProportions number other than -1 sets keepProportions to k >= 1, and
// keepProportions2 becomes k == 2 whether the key is there or not.
// ScaleThrough is cleared by every text, is not a change and is written only
// by GetParameters, only when set.
HRESULT CScaleFilter::SetParameters(const char* text, int /*flag*/) {
    auto lock = LockParameters();
    ScaleFilterText read = ScaleFilterTextOf(m_current);
    read.keepProportions = -1;
    const HRESULT hr =
        ReadTableParameters(g_registeredFilter_Scale.parameters, text, &read, static_cast<const char*>(Name()));
    if (hr != S_OK) return hr;
    if (read.keepProportions != -1) m_current.keepProportions = read.keepProportions >= 1;
    m_current.keepProportions2 = read.keepProportions == 2;
    m_current.allowEnlarge = read.allowEnlarge;
    m_current.maxHorizontalSize = read.maxHorizontalSize;
    m_current.maxVerticalSize = read.maxVerticalSize;
    m_bScaleThrough = false;
    bool changed = false;
    ScanBoolParam(text, kScaleFilterOwnKeys[0], &m_bScaleThrough, &changed);
    return S_OK;
}

HRESULT CScaleFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    const ScaleFilterText shown = ScaleFilterTextOf(m_current);
    return WriteTableParameters(g_registeredFilter_Scale.parameters, &shown, buffer, length,
                                m_bScaleThrough ? ",ScaleThrough=1" : "");
}

HRESULT CScaleFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    const ScaleFilterText shown = ScaleFilterTextOf(m_accepted);
    return WriteTableParameters(g_registeredFilter_Scale.parameters, &shown, buffer, length);
}
