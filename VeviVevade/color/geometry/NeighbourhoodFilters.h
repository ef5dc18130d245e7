#pragma once
// The neighbourhood filters: sharpen, blur, emboss and find edges.  Each runs
// one fixed 3 x 3 kernel over the whole picture through the base's
// Convolve3x3, blended with the identity by one strength in percent (0 keeps
// the picture, 100 is the plain kernel, up to 255 extrapolates).  The mask
// passes through unchanged.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"

struct FilterDescriptor;

// The fixed part of one member: its descriptor (whose table holds its one
// key, "Sharpness"), kernel (row order, (1, 1) the pixel) and divisor.
struct NeighbourhoodKernel {
    const FilterDescriptor* descriptor;
    int kernel[9];
    int divisor;
};

class CNeighbourhoodFilter : public CVeviVevade {
public:
    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    // The low byte of the number right after "<key>="; 0 when the text has
    // no such number.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // The working kernel for a strength: (1 - s/100) x identity + (s/100) x
    // kernel / divisor.
    static void BlendKernel(const NeighbourhoodKernel& fixed, unsigned char strength, double out[9]);
    unsigned char CurrentStrength() const;

protected:
    explicit CNeighbourhoodFilter(const NeighbourhoodKernel& fixed);

private:
    const NeighbourhoodKernel& m_fixed;
    unsigned char m_current = 0;
    unsigned char m_accepted = 255;
};

// "QVFilter.Sharpen": 0 -1 0 / -1 5 -1 / 0 -1 0.
class CSharpenFilter : public CNeighbourhoodFilter {
public:
    CSharpenFilter();
};

// "QVFilter.Blur": 4 4 4 / 4 5 4 / 4 4 4, divided by 37.
class CBlurFilter : public CNeighbourhoodFilter {
public:
    CBlurFilter();
};

// "QVFilter.Emboss": 2 0 0 / 0 0 0 / 0 0 -2.
class CEmbossFilter : public CNeighbourhoodFilter {
public:
    CEmbossFilter();
};

// "QVFilter.FindEdges": 1 1 1 / 1 -8 1 / 1 1 1.
class CFindEdgesFilter : public CNeighbourhoodFilter {
public:
    CFindEdgesFilter();
};
