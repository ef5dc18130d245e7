#pragma once
// "QVFilter.Scale100": scales by a horizontal and a vertical percentage
// through the resampler (Resampler.h).
#include <cstdint>

#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/geometry/Resampler.h"

struct Scale100FilterParams {
    bool keepProportions;
    bool allowEnlarge;
    int32_t horizontalProz;
    int32_t verticalProz;
    friend bool operator==(const Scale100FilterParams&, const Scale100FilterParams&) = default;
};

class CScale100Filter : public CTableParameterFilter<Scale100FilterParams, CResamplingFilter> {
public:
    using Params = Scale100FilterParams;

    CScale100Filter();

    // Accepts the current set and computes the scale geometry from it.
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double scale) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    // Factors, output geometry and spans from the accepted set and input.
    void ComputeScaleGeometry();

    const Params& Current() const { return m_current; }
    const Params& Accepted() const { return m_accepted; }

private:
    // The factors of the accepted set after the enlargement and proportion
    // rules.
    void AcceptedFactors(double& fx, double& fy) const;
};
