#pragma once
// CInvertFilter ("QVFilter.Invert"): each pixel toward its negative by
// Inversity percent.
#include "VeviVevade/color/tone/OneValueFilter.h"

class CInvertFilter final : public COneValueFilter {
public:
    CInvertFilter();

private:
    void MapPixels(unsigned char* bgr, int count, int32_t value) const override;
};
