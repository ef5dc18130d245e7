#pragma once
// The filters that work on the picture's transparency: the background (the
// picture laid on one colour, on the mat filters' record), mask inversion
// and overall transparency.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/geometry/PasspartoutFilters.h"

// "QVFilter.ImgBg": the picture laid on a background of one colour, which
// may itself be partly transparent.
class CImgBgFilter : public CMatFilter {
public:
    CImgBgFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

private:
    Outcome Recompute();
};

struct InvertMaskParams {
    unsigned char red, green, blue;
    int32_t transparency;
    friend bool operator==(const InvertMaskParams&, const InvertMaskParams&) = default;
};

// "QVFilter.InvertMask": inverts the mask by a percentage and fills what
// becomes opaque with a colour.  The result is kept in work block 2.
class CInvertMaskFilter : public CTableParameterFilter<InvertMaskParams> {
public:
    using Params = InvertMaskParams;

    CInvertMaskFilter();

    // The rule on one pixel (blue, green, red) with mask m.
    static void InvertPixel(unsigned char* bgr, unsigned char& m, const Params& p);

    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
};

// "QVFilter.Transparency": the whole picture made more transparent.  Each
// set holds the opacity factor v = (100 - percent) * 255 / 100 as a byte.
class CTransparencyFilter : public CVeviVevade {
public:
    CTransparencyFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    unsigned char CurrentFactor() const { return m_current; }
    unsigned char AcceptedFactor() const { return m_accepted; }

private:
    unsigned char m_current = 255;
    unsigned char m_accepted = 0;
};
