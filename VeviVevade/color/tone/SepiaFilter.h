#pragma once
// CSepiaFilter ("QVFilter.Sepia"): each pixel toward a brown-toned grey.
// The value kept is the weight of the unchanged pixel, keep = (100 - Sepia)
// x 255 / 100 as a byte; the text shows Sepia = (255 - keep) x 100 / 255.
#include "VeviVevade/color/tone/OneValueFilter.h"

class CSepiaFilter final : public COneValueFilter {
public:
    CSepiaFilter();
    // The key is read on its own: the number after the first "Sepia=", 0
    // without one (also for a number beyond 32 bits, which is traced).
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

private:
    void MapPixels(unsigned char* bgr, int count, int32_t keep) const override;
};
