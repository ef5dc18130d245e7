#pragma once
// "QVFilter.RedEye": removes red (and green, blue, bright "cat" or white) eye
// reflections at up to 12 clicked points.  For each point the clicked colour
// is classified, a threshold separating the reflection from its
// surroundings is found, the reflection is grown from the click by a
// scanline seed fill inside a search window and replaced by a grey from its
// brightness, and the region's edge is treated.  The points come as
// parameter text (RedEyePoints); the filter has no settings page and no info
// object.
#include <cstdint>
#include <vector>

#include "VeviVevade/color/framework/ParameterRecords.h"
#include "VeviVevade/color/framework/ParameterTable.h"

// Its text is its RedEyePoints record, unturned (read and written by its
// table).
class CRedEyeFilter : public CTableParameterFilter<RedEyePoints> {
public:
    enum ColourClass { kRed = 0, kGreen = 1, kBlue = 2, kCat = 3, kWhite = 4 };

    CRedEyeFilter();
    ~CRedEyeFilter() override;

    // Compares the current and the accepted points, so that new clicks
    // compute the picture again.
    bool IsParamChanged() override;
    void AcceptParams() override;
    // No settings page: *out := null, S_OK.
    HRESULT STDMETHODCALLTYPE CreateDialog(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    // The pieces of the calculation, open for the tests.
    static ColourClass ClassifyClick(int red, int green, int blue);
    static int Measure(ColourClass cls, int red, int green, int blue);
    // The threshold between the searched one (f = -50) and the clicked
    // measure m (f = 50), a fifth of the way at f = 0.
    static int AdjustRedThreshold(int t, int m, int f);
    // 1.0 at e = -50, 1.5 at 0, 10.0 at 50.
    static double DarkeningExponent(int e);
    // The grey that replaces a pixel of the region.
    static unsigned char ReplacementGrey(ColourClass cls, double dK, int red, int green, int blue);

    // What the last Blit found for each point (for the tests): class,
    // threshold used for the replacement, window, pixels replaced.
    struct PointResult {
        ColourClass cls;
        int threshold;
        int x0, x1, y0, y1;
        int replaced;
    };
    const std::vector<PointResult>& LastPoints() const { return m_lastPoints; }

private:
    // The search window of the point being treated, inclusive, and its
    // region map (1 = in the region), row by row from y0.
    struct Window {
        int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
        int Width() const { return x1 - x0 + 1; }
        int Height() const { return y1 - y0 + 1; }
        int Area() const { return Width() * Height(); }
    };

    unsigned char& Cell(int x, int y) {
        return m_regionMap[static_cast<std::size_t>(y - m_window.y0) * m_window.Width() + (x - m_window.x0)];
    }
    unsigned char* PixelAt(int x, int y) const { return m_pWork1->PixelRows()[y] + 3 * x; }
    int MeasureAt(int x, int y) const {
        const unsigned char* p = PixelAt(x, y);
        return Measure(m_class, p[2], p[1], p[0]);
    }

    void SetSearchWindow(int range);
    void ClearMap();
    // The 4-connected scanline fill from the click inside the window; with
    // `replace` the pixels found are replaced by their grey.
    void SeedFill(bool replace);
    bool Inside(int x, int y);
    void Take(int x, int y, bool replace);
    // Region cells in the window's interior, and those of them with a
    // neighbour outside the region.
    void RegionMeasures(int* area, int* border);
    double Roundness();
    int FindRedThreshold();
    void GrowSearchWindow();
    // The edge treatments: each row, then each column, of the window's
    // interior, at its first and last region cell.
    void ExtendRegion(bool redOnly);
    void SoftenEdge();

    // The point being treated.
    int m_nWidth = 0, m_nHeight = 0;  // of the picture in work block 1
    int m_px = 0, m_py = 0;
    ColourClass m_class = kRed;
    Window m_window;
    std::vector<unsigned char> m_regionMap;
    int m_threshold = 0;
    double m_dK = 1.5;
    int m_searchRange = 0;
    int m_replaced = 0;
    std::vector<PointResult> m_lastPoints;
};
