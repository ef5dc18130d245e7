// The soft frame: a band along the chosen edges faded into transparency.
#include "VeviVevade/color/geometry/SoftFrameFilter.h"

#include <algorithm>
#include <cstddef>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// "FrameWidth=%.3d, SoftCorner=%.1d, Oben=%.1d, Unten=%.1d, Rechts=%.1d,
// Links=%.1d"; the page keeps the width in 0..100.
constexpr ParameterKey kSoftFrameKeys[] = {
    {"FrameWidth", ParameterType::kInt, offsetof(SoftFrameParams, frameWidth), 0, 100, 0, 3, ""},
    {"SoftCorner", ParameterType::kBool, offsetof(SoftFrameParams, softCorner), 0, 1, 1, 1, ", "},
    {"Oben", ParameterType::kBool, offsetof(SoftFrameParams, top), 0, 1, 1, 1, ", "},
    {"Unten", ParameterType::kBool, offsetof(SoftFrameParams, bottom), 0, 1, 1, 1, ", "},
    {"Rechts", ParameterType::kBool, offsetof(SoftFrameParams, right), 0, 1, 1, 1, ", "},
    {"Links", ParameterType::kBool, offsetof(SoftFrameParams, left), 0, 1, 1, 1, ", "},
};

}  // namespace

OZMAR_REGISTER_FILTER(SoftFrame) = {
    OZMAR_FILTER_IDENTITY(SoftFrame, "{91798080-3B94-11D3-82DA-0000B49C96AF}", 31, 5000, 23, "icons_softframe",
                          "IDS_SOFTFRAME_NAME", "SoftFrameDialog.Page"),
    &CreateFilterObject<CSoftFrameFilter>,
    {kSoftFrameKeys, 150}};

// FrameWidth -1 lies outside the 0..100 of the key table, so no set within the table's range
// equals this one.
CSoftFrameFilter::CSoftFrameFilter()
    : CTableParameterFilter<SoftFrameParams>(g_registeredFilter_SoftFrame, {-1, false, false, false, false, false}) {}

HRESULT CSoftFrameFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

namespace {

// The band rule: a mask at distance d < fw from the edge keeps (d + 1) / fw
// of its opacity, in per-mille weights.
inline void Fade(unsigned char& m, int d, int fw) {
    // Distances count from 0 at the edge pixel, so d = fw - 1 is the last one inside the band and
    // already keeps the full 1000 per mille. With fw = 4, d = 0 and m = 0 the weights are 250 and
    // 750, and the mask becomes 191.
    if (d >= fw) return;
    const int keep = (d + 1) * 1000 / fw;
    const int fade = (fw - d - 1) * 1000 / fw;
    m = static_cast<unsigned char>((keep * m + fade * 255) / 1000);
}

}  // namespace

HRESULT CSoftFrameFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                               unsigned char** rows, unsigned char** maskRows) {
    if (PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows) != S_OK) return S_FALSE;
    Params p;
    {
        // One copy taken under the lock serves every row, so a parameter change during the loop
        // cannot mix two settings in one picture.
        auto lock = LockParameters();
        p = m_accepted;
    }
    // Distances are measured to the edges of the whole picture, not of the requested rectangle, so
    // a picture fetched in pieces gets the same band.
    const int W = m_geoAccepted.width, H = m_geoAccepted.height, fw = p.frameWidth;
    if (maskRows != nullptr && fw > 0) {
        const bool ok = colourrows::MapRows(0, height, m_bStop, [&](int k) {
            const int y = srcY + k;
            // Row 0 is the bottom row, hence the top edge is at H - 1. The 1000 for an edge that
            // is not chosen exceeds the widest band of 100, so Fade leaves the pixel alone.
            int dv = p.top ? H - 1 - y : 1000;
            if (p.bottom && y < dv) dv = y;
            unsigned char* m = maskRows[destY + k] + destX;
            for (int i = 0; i < width; ++i) {
                const int x = srcX + i;
                int dh = p.right ? W - 1 - x : 1000;
                if (p.left && x < dh) dh = x;
                // Square corners fade once, by the nearer edge. Soft corners fade by both
                // distances in turn: with fw = 4, a clear mask of 0 in the corner goes to 191 and
                // then 239, against 191 for a square one.
                if (!p.softCorner) dh = std::min(dh, dv);
                Fade(m[i], dh, fw);
                if (p.softCorner) Fade(m[i], dv, fw);
            }
        });
        if (!ok) return S_FALSE;  // a stop leaves the change flags as they are
    } else if (StopRequested() && height > 0) {
        // Without a band to draw no row loop notices a stop, so it is tested here.
        return S_FALSE;
    }
    ClearChangeFlags();
    return S_OK;
}
