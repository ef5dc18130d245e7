// The soft frame: a band along the chosen edges faded into transparency.
#include "VeviVevade/color/geometry/SoftFrameFilter.h"

#include <algorithm>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/tone/ColourRows.h"

OZMAR_REGISTER_FILTER(SoftFrame) = {
    OZMAR_FILTER_IDENTITY(SoftFrame, "{91798080-3B94-11D3-82DA-0000B49C96AF}", 31, 5000, 23, "icons_softframe",
                          "IDS_SOFTFRAME_NAME", "SoftFrameDialog.Page"),
    &CreateFilterObject<CSoftFrameFilter>,
    {}};

CSoftFrameFilter::CSoftFrameFilter() { SetClassId(g_registeredFilter_SoftFrame.identity.clsid); }

bool CSoftFrameFilter::IsParamChanged() {
    auto lock = LockParameters();
    return !(m_current == m_accepted);
}

void CSoftFrameFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
}

HRESULT CSoftFrameFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

namespace {

// The band rule: a mask at distance d < fw from the edge keeps (d + 1) / fw
// of its opacity, in per-mille weights.
inline void Fade(unsigned char& m, int d, int fw) {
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
        auto lock = LockParameters();
        p = m_accepted;
    }
    const int W = m_geoAccepted.width, H = m_geoAccepted.height, fw = p.frameWidth;
    if (maskRows != nullptr && fw > 0) {
        const bool ok = colourrows::MapRows(0, height, m_bStop, [&](int k) {
            const int y = srcY + k;
            int dv = p.top ? H - 1 - y : 1000;
            if (p.bottom && y < dv) dv = y;
            unsigned char* m = maskRows[destY + k] + destX;
            for (int i = 0; i < width; ++i) {
                const int x = srcX + i;
                int dh = p.right ? W - 1 - x : 1000;
                if (p.left && x < dh) dh = x;
                if (!p.softCorner) dh = std::min(dh, dv);
                Fade(m[i], dh, fw);
                if (p.softCorner) Fade(m[i], dv, fw);
            }
        });
        if (!ok) return S_FALSE;  // a stop leaves the change flags as they are
    } else if (StopRequested() && height > 0) {
        return S_FALSE;
    }
    ClearChangeFlags();
    return S_OK;
}

HRESULT CSoftFrameFilter::SetParameters(const char* text, int /*flag*/) {
    const HRESULT check =
        CheckParameterText(text, {"FrameWidth", "SoftCorner", "Oben", "Unten", "Rechts", "Links"});
    if (check != S_OK) return check;
    auto lock = LockParameters();
    bool changed = false;
    ScanIntParam(text, "FrameWidth", &m_current.frameWidth, &changed);
    ScanBoolParam(text, "SoftCorner", &m_current.softCorner, &changed);
    ScanBoolParam(text, "Oben", &m_current.top, &changed);
    ScanBoolParam(text, "Unten", &m_current.bottom, &changed);
    ScanBoolParam(text, "Rechts", &m_current.right, &changed);
    ScanBoolParam(text, "Links", &m_current.left, &changed);
    return S_OK;
}

namespace {

HRESULT WriteSoftFrame(char* buffer, int length, const CSoftFrameFilter::Params& p,
                       HRESULT (*write)(char*, int, int, const char*, ...)) {
    return write(buffer, length, 150, "FrameWidth=%.3d, SoftCorner=%.1d, Oben=%.1d, Unten=%.1d, Rechts=%.1d, Links=%.1d",
                 p.frameWidth, p.softCorner ? 1 : 0, p.top ? 1 : 0, p.bottom ? 1 : 0, p.right ? 1 : 0,
                 p.left ? 1 : 0);
}

}  // namespace

HRESULT CSoftFrameFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteSoftFrame(buffer, length, m_current, &WriteParameterText);
}

HRESULT CSoftFrameFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteSoftFrame(buffer, length, m_accepted, &WriteParameterText);
}
