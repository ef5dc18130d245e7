#pragma once
// COneValueFilter: the base of the one-value colour filters (black-and-
// white, invert, sepia).  One int value, current and accepted; the pull maps
// each pixel of the rectangle in place with MapPixels, and TransformColor
// maps the colour the same way.  The parameter text is the class's table
// (one key), unless the class reads and writes it by rules of its own.
#include <cstdint>

#include "VeviVevade/color/framework/ParameterTable.h"

struct OneValueParams {
    int32_t value;
    friend bool operator==(const OneValueParams&, const OneValueParams&) = default;
};

class COneValueFilter : public CTableParameterFilter<OneValueParams> {
public:
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;

    int32_t AcceptedValue() const { return m_accepted.value; }
    int32_t CurrentValue() const { return m_current.value; }

protected:
    // The current value starts at the table's default.
    COneValueFilter(const FilterDescriptor& descriptor, int32_t accepted)
        : CTableParameterFilter<OneValueParams>(descriptor, {accepted}) {}
    // Maps count pixels (blue, green, red) with the accepted value.
    virtual void MapPixels(unsigned char* bgr, int count, int32_t value) const = 0;
};
