#pragma once
// The shadow filter: a drop shadow behind the picture's shape (or an inner
// shadow inside it) and an optional bevel light on its edges.  The shape is
// the picture's mask.
#include <cstdint>
#include <vector>

#include "VeviVevade/color/framework/CVeviVevade.h"

class CShadowFilter : public CVeviVevade {
public:
    CShadowFilter();

    struct Params {
        int32_t direction;  // where the light comes from, tenths of a degree, counter-clockwise from the right
        bool innerOn;
        int32_t intensity;  // bevel light, 0 = none
        int32_t density;    // shadow opacity in percent, 0 = no shadow
        int32_t blur;
        int32_t size;
        int32_t distance;
        unsigned char red, green, blue;
        friend bool operator==(const Params&, const Params&) = default;
    };
    // What the parameters accepted last give.
    struct Derived {
        int blurPasses = 0, blurRest = 0;
        int stepX = 0, stepY = 0;  // direction steps, -2 .. 2
        int dx = 0, dy = 0;        // shadow offset
        int left = 0, right = 0, bottom = 0, top = 0;
        double kernel[9] = {};  // light kernel, row i - 1 first
    };

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    const Params& Current() const { return m_current; }
    const Params& Accepted() const { return m_accepted; }
    const Derived& Values() const { return m_derived; }

private:
    enum class Outcome { kComplete, kStopped, kSourceFailed };
    // The accepted set the current one gives at the present scale factor
    // (lengths scaled and limited).
    Params Limited(const Params& current) const;
    Outcome Recompute(const Params& p, const Derived& d);

    Params m_current{};  // the table's defaults (1350, off, 0, 0, 20, 0, 3, black)
    Params m_accepted{0, true, 20, 100, 0, 5, 0, 255, 255, 255};
    Derived m_derived;
    PDibBlock* m_pResult = nullptr;  // the work block holding the last result
    std::vector<unsigned char> m_planeA, m_planeB;  // the mask passes' planes, kept between computations
};
