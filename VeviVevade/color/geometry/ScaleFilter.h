#pragma once
// "QVFilter.Scale": scales into a maximum box through the resampler
// (Resampler.h), enlarging only as far as the source can deliver.
#include <cstdint>

#include "VeviVevade/color/geometry/Resampler.h"

class CScaleFilter : public CResamplingFilter {
public:
    CScaleFilter();

    struct Params {
        bool keepProportions;
        bool allowEnlarge;
        bool keepProportions2;  // turn the box to the picture's orientation
        int32_t maxHorizontalSize;
        int32_t maxVerticalSize;
        friend bool operator==(const Params&, const Params&) = default;
    };

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double ratio) override;
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double factor) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    bool ResampleBlock(PDibBlock& source, PDibBlock& output) override;
    void ComputeScaleGeometry();

    const Params& Current() const { return m_current; }
    const Params& Accepted() const { return m_accepted; }
    bool ScaleThrough() const { return m_bScaleThrough; }
    int BoxWidth() const { return m_nBoxWidth; }
    int BoxHeight() const { return m_nBoxHeight; }

protected:
    bool ResampleGuarded(PDibBlock& source, PDibBlock& output) override;

private:
    Params m_current{true, false, false, 100, 100};
    // The sizes start unset, so a new filter reports a change first.
    Params m_accepted{true, false, false, -1, -1};
    bool m_bScaleThrough = false;
    // The accepted box as the last geometry turned it.
    int m_nBoxWidth = -1;
    int m_nBoxHeight = -1;
};
