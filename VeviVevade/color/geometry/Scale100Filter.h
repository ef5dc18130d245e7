#pragma once
// "QVFilter.Scale100": scales by a horizontal and a vertical percentage
// through the resampler (Resampler.h).
#include <cstdint>

#include "VeviVevade/color/geometry/Resampler.h"

class CScale100Filter : public CResamplingFilter {
public:
    CScale100Filter();

    struct Params {
        bool keepProportions;
        bool allowEnlarge;
        int32_t horizontalProz;
        int32_t verticalProz;
        friend bool operator==(const Params&, const Params&) = default;
    };

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double scale) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // Factors, output geometry and spans from the accepted set and input.
    void ComputeScaleGeometry();

    const Params& Current() const { return m_current; }
    const Params& Accepted() const { return m_accepted; }

private:
    // The factors of the accepted set after the enlargement and proportion
    // rules.
    void AcceptedFactors(double& fx, double& fy) const;

    Params m_current{true, true, 100, 100};
    // Starts as the current set, so the first maximum passes unchanged.
    Params m_accepted{true, true, 100, 100};
};
