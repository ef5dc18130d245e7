#pragma once
// CBlackWhitenessFilter ("QVFilter.BlackWhiteness"): each pixel toward its
// grey by BlackWhiteNess percent.
#include "VeviVevade/color/tone/OneValueFilter.h"

class CBlackWhitenessFilter final : public COneValueFilter {
public:
    CBlackWhitenessFilter();

private:
    void MapPixels(unsigned char* bgr, int count, int32_t value) const override;
};
