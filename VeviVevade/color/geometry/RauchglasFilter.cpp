// The frosted-glass filter.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/MaskedKernel.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/geometry/PasspartoutFilters.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

inline int Clamp(int v, int lowest, int highest) { return v < lowest ? lowest : v > highest ? highest : v; }

// The mat text ("BordersizeOn=…, Transparency=%.3d", written when the buffer
// is longer than 220); the window's lengths and position are percentages.
// Current: a window of 75 % in the middle, grey (180, 180, 180), blur 5.
constexpr ParameterKey kRauchglasKeys[] = {
    {"BordersizeOn", ParameterType::kBool, offsetof(PasspartoutParams, bordersizeOn), 0, 1, 1, 1, ""},
    {"Borderhori", ParameterType::kInt, offsetof(PasspartoutParams, borderHori), 0, 100, 75, 3, ", "},
    {"Borderverti", ParameterType::kInt, offsetof(PasspartoutParams, borderVerti), 0, 100, 75, 3, ", "},
    {"TotalHori", ParameterType::kInt, offsetof(PasspartoutParams, totalHori), 1, 1000, 150, 4, ", "},
    {"TotalVerti", ParameterType::kInt, offsetof(PasspartoutParams, totalVerti), 1, 1000, 150, 4, ", "},
    {"Radius", ParameterType::kInt, offsetof(PasspartoutParams, radius), 0, 100, 5, 3, ", "},
    {"Blue", ParameterType::kByte, offsetof(PasspartoutParams, blue), 0, 255, 180, 3, ", "},
    {"Green", ParameterType::kByte, offsetof(PasspartoutParams, green), 0, 255, 180, 3, " , "},
    {"Red", ParameterType::kByte, offsetof(PasspartoutParams, red), 0, 255, 180, 3, ", "},
    {"Poscorhori", ParameterType::kInt, offsetof(PasspartoutParams, poscorHori), -100, 100, 0, 3, ", "},
    {"Poscorverti", ParameterType::kInt, offsetof(PasspartoutParams, poscorVerti), -100, 100, 0, 3, ", "},
    {"Transparency", ParameterType::kInt, offsetof(PasspartoutParams, transparency), 0, 100, 0, 3, ", "},
};

}  // namespace

OZMAR_REGISTER_FILTER(Rauchglas) = {
    OZMAR_FILTER_IDENTITY(Rauchglas, "{176FA57B-768E-46EB-860D-89A53C79BA15}", 38, 5000, 28, "icons_smokedglass",
                          "IDS_SMOKY_NAME", "SmokedGlassDialog.Page"),
    &CreateFilterObject<CRauchglasFilter>,
    {kRauchglasKeys, 220}};

CRauchglasFilter::CRauchglasFilter()
    : CMatFilter(g_registeredFilter_Rauchglas, {false, 0, 0, 0, 0, 0, 255, 255, 255, 10, 10, 255}) {}

bool CRauchglasFilter::IsParamChanged() {
    auto lock = LockParameters();
    return !(m_current == m_accepted);
}

void CRauchglasFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
}

HRESULT CRauchglasFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

// The mat text followed by the picture's size, which is never read.
HRESULT CRauchglasFilter::WriteWithSize(char* buffer, int length, const PasspartoutParams& p) const {
    char size[64];
    std::snprintf(size, sizeof size, ", SrcWidth=%.4d, SrcHeight=%.4d",
                  std::max(m_geoAccepted.width, m_geoAccepted.origWidth),
                  std::max(m_geoAccepted.height, m_geoAccepted.origHeight));
    return WriteMatText(buffer, length, p, size);
}

HRESULT CRauchglasFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteWithSize(buffer, length, m_current);
}

HRESULT CRauchglasFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteWithSize(buffer, length, m_accepted);
}

CRauchglasFilter::Window CRauchglasFilter::WindowOf(const PasspartoutParams& p, int w, int h) {
    const int ww = p.borderHori * w / 100;
    const int wh = p.borderVerti * h / 100;
    const int left = (w - ww) / 2 * (p.poscorHori + 100) / 100;
    const int top = (h - wh) / 2 * (p.poscorVerti + 100) / 100;
    return {Clamp(left, 0, w - 1), Clamp(left + ww, 0, w - 1), Clamp(top, 0, h - 1), Clamp(top + wh, 0, h - 1)};
}

bool CRauchglasFilter::BlurWindow(const double kernel[9], int destX, int destY, int pw, int ph, int x0, int x1, int y0,
                                  int y1, unsigned char** rows, unsigned char** maskRows) {
    // The window with a border of one pixel, as it was pulled, and its mask;
    // a neighbour outside the picture counts as no pixel.
    const int bw = x1 - x0 + 3, bh = y1 - y0 + 3;
    const std::size_t stride = 3 * static_cast<std::size_t>(bw);
    // Kept between pulls: a picture pulled again reuses the memory.
    m_windowPixels.resize(stride * bh);
    m_windowMask.resize(static_cast<std::size_t>(bw) * bh);
    unsigned char* const pixels = m_windowPixels.data();
    unsigned char* const mask = m_windowMask.data();
    rowbands::Run(bh, 64, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            unsigned char* d = pixels + r * stride;
            unsigned char* dm = mask + static_cast<std::size_t>(r) * bw;
            const int y = y0 - 1 + r;
            if (y < 0 || y >= ph) {
                std::memset(d, 0, stride);
                std::memset(dm, 255, static_cast<std::size_t>(bw));
                continue;
            }
            const int from = std::max(x0 - 1, 0), to = std::min(x1 + 1, pw - 1);
            const int c0 = from - (x0 - 1), c1 = to - (x0 - 1);  // columns inside the picture
            std::memset(d, 0, 3 * static_cast<std::size_t>(c0));
            std::memset(dm, 255, static_cast<std::size_t>(c0));
            std::memcpy(d + 3 * c0, rows[destY + y] + 3 * (destX + from), 3 * static_cast<std::size_t>(to - from + 1));
            std::memcpy(dm + c0, maskRows[destY + y] + destX + from, static_cast<std::size_t>(to - from + 1));
            std::memset(d + 3 * (c1 + 1), 0, 3 * static_cast<std::size_t>(bw - 1 - c1));
            std::memset(dm + c1 + 1, 255, static_cast<std::size_t>(bw - 1 - c1));
        }
    });
    // Rows as the neighbourhood engine works them: every pixel with the whole
    // kernel, then those with a missing neighbour again, the missing weights
    // moved to the pixel itself.
    const int columns = bw - 2;
    const auto outcome = rowbands::Run(y1 - y0 + 1, 16, m_bStop, [&](const rowbands::Band& band) {
        MaskedKernel engine(kernel, 0, columns);
        engine.Load(band.first, pixels + band.first * stride);
        engine.Load(band.first + 1, pixels + (band.first + 1) * stride);
        for (int r = band.first; r < band.last; ++r) {
            if (band.Stopped()) return;
            engine.Load(r + 2, pixels + (r + 2) * stride);
            const unsigned char* const m[3] = {mask + static_cast<std::size_t>(r) * bw,
                                               mask + static_cast<std::size_t>(r + 1) * bw,
                                               mask + static_cast<std::size_t>(r + 2) * bw};
            engine.Row(r, m, rows[destY + y0 + r] + 3 * (destX + x0));
        }
    });
    return outcome == rowbands::Outcome::kDone;
}

// The window comes from the whole picture's size and is cut to each asked
// rectangle, so that a picture pulled in parts gets the same pane as one
// pulled whole; the blur reads the whole picture (through the
// neighbourhood engine's result).
HRESULT CRauchglasFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                               unsigned char** rows, unsigned char** maskRows) {
    if (PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows) != S_OK) return S_FALSE;
    PasspartoutParams p;
    {
        auto lock = LockParameters();
        p = m_accepted;
    }
    const int pw = m_geoAccepted.width, ph = m_geoAccepted.height;
    bool complete = true;
    if (pw > 0 && ph > 0 && width > 0 && height > 0) {
        const Window whole = WindowOf(p, pw, ph);
        // The part of the window inside the asked rectangle, in picture
        // coordinates.
        const int x0 = std::max(whole.x0, srcX), x1 = std::min(whole.x1, srcX + width - 1);
        const int y0 = std::max(whole.y0, srcY), y1 = std::min(whole.y1, srcY + height - 1);
        if (x0 <= x1 && y0 <= y1) {
            if (p.radius > 0 && (whole.x1 - whole.x0 + 1 > 2 || whole.y1 - whole.y0 + 1 > 2)) {
                const double f = Clamp(p.radius, 0, 100) * m_dScaleFactor / 100.0;
                double kernel[9];
                for (double& k : kernel) k = f * 4 / 37;
                kernel[4] = (1 - f) + f * 5 / 37;
                if (srcX == 0 && srcY == 0 && width >= pw && height >= ph && rows != nullptr && maskRows != nullptr) {
                    // The whole picture was pulled: its neighbourhoods are all
                    // in the rows, so the pane is computed there, on the window
                    // alone, as the neighbourhood engine computes it.
                    m_pWork2.reset();  // a later part pull computes the engine's result anew
                    complete = BlurWindow(kernel, destX, destY, pw, ph, x0, x1, y0, y1, rows, maskRows);
                } else {
                    complete = Convolve3x3(kernel, 0, destX + x0 - srcX, destY + y0 - srcY, x0, y0, x1 - x0 + 1,
                                           y1 - y0 + 1, rows, maskRows);
                }
            }
            if (p.transparency < 100 && complete && rows != nullptr) {
                const int a = p.transparency * 255 / 100;
                const int frame[3] = {p.blue * (255 - a) / 255, p.green * (255 - a) / 255, p.red * (255 - a) / 255};
                const int left = destX + x0 - srcX, columns = x1 - x0 + 1;
                complete = colourrows::MapRows(destY + y0 - srcY, y1 - y0 + 1, m_bStop, [&](int y) {
                    unsigned char* q = rows[y] + 3 * left;
                    for (int x = 0; x < columns; ++x, q += 3)
                        for (int k = 0; k < 3; ++k) q[k] = static_cast<unsigned char>(frame[k] + a * q[k] / 255);
                });
            }
        }
    }
    return FinishPull(complete);
}
