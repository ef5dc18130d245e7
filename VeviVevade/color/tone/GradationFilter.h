#pragma once
// The gradation filter (GradationFilter.cpp): four gradation curves on the
// luminance or the channels.  It leaves sizes, hotspots and masks alone; a
// single colour (TransformColor) passes unchanged.
#include <cstdint>

#include "VeviVevade/color/framework/ParameterTable.h"

// The settings of the gradation filter: four curves (0 L, 1 R, 2 G, 3 B) of
// up to 12 nodes each.
struct GradationParams {
    int32_t nodes[4][12][2];  // channel, node, x then y
    int32_t counts[4];        // valid nodes per channel
    bool linear;              // polyline, else smooth spline
    bool yiqOn;               // the master curve acts on the luminance only
    bool filterOn;            // off: pictures pass unchanged
    friend bool operator==(const GradationParams&, const GradationParams&) = default;
};

// "QVFilter.GradCurves": every pixel through a master curve (on each
// component, or on the YIQ luminance) and then a curve per component.
class CGradCurvesFilter : public CTableParameterFilter<GradationParams> {
public:
    CGradCurvesFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    // Refuses (E_INVALIDARG, set unchanged) a text that would leave a channel
    // it names with a count outside 2..12, a valid node outside 0..255 or
    // valid nodes not strictly ascending in x.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;

    // The 256-entry table of one channel's curve (count nodes of `nodes`):
    // the polyline through the nodes, or the natural cubic spline.
    static void BuildTable(const int32_t nodes[12][2], int count, bool linear, int32_t table[256]);

    const GradationParams& CurrentParams() const { return m_current; }
    const GradationParams& AcceptedParams() const { return m_accepted; }
    // Row by row: Y, I, Q rows, and its inverse.
    static const double kRgbToYiq[3][3];
    const double (&YiqToRgb() const)[3][3] { return m_yiqToRgb; }

private:
    void ComputeYiqToRgb();

    double m_yiqToRgb[3][3];
};
