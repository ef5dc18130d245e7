#pragma once
// "QVFilter.SoftFrame": the picture's chosen edges faded into transparency.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"

// "QVFilter.SoftFrame": within a band of FrameWidth pixels along the chosen
// edges the mask rises linearly towards 255.
class CSoftFrameFilter : public CVeviVevade {
public:
    CSoftFrameFilter();

    struct Params {
        int32_t frameWidth;
        bool softCorner, top, bottom, right, left;
        friend bool operator==(const Params&, const Params&) = default;
    };

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

private:
    Params m_current{0, true, true, true, true, true};
    Params m_accepted{-1, false, false, false, false, false};
};
