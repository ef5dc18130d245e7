#pragma once
// "QVFilter.Staub": removes dust, small specks whose brightness (blue + green
// + red) differs from their surroundings.  A pixel is a speck when at most
// MaxRgnSize pixels of the 11 x 11 window around it (itself included) lie
// within GrayTolerance of its brightness; a speck becomes the mean of its
// 3 x 3 neighbourhood.  The first and last row and column, and the mask,
// pass unchanged.
//
// The result is computed for the asked rectangle into work block 2 and
// reused while no change flag is set and the same rectangle is asked again.
#include <atomic>
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterTable.h"

struct DustParams {
    int32_t maxRegionSize;
    int32_t grayTolerance;
    friend bool operator==(const DustParams&, const DustParams&) = default;
};

class CStaubFilter : public CTableParameterFilter<DustParams> {
public:
    using Params = DustParams;

    CStaubFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    // The dust pass over rows first .. last - 1 (each inside 1 .. height - 2)
    // of a width x height picture: reads `source` and the brightness plane
    // (one int16 per pixel, rows of `width`), writes the specks into
    // `result`.  False when a stop ended it before a row.
    static bool RemoveDustRows(const Params& params, unsigned char* const* source, const int16_t* brightness,
                               unsigned char* const* result, int width, int height, int first, int last,
                               const std::atomic<bool>* stop);

private:
    // Work block 1 (the pulled rectangle) through the dust pass into work
    // block 2.  False when stopped during the copy.
    bool Compute(const Params& params, int width, int height);

    // The rectangle whose result work block 2 holds.
    bool m_bHasResult = false;
    int m_nResultX = 0, m_nResultY = 0, m_nResultWidth = 0, m_nResultHeight = 0;
};
