// The RGB mixer: each output channel a weighted sum of the input channels.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/tone/ColourRows.h"
#include "VeviVevade/color/tone/RgbMixerFilter.h"

namespace {

constexpr const char* kRgbMixerFormat =
    "BOnK=%.1d, BOnR=%.1d, BOnG=%.1d, BOnB=%.1d, BBypass=%.1d,BRgb0=%.1d, BRgb1=%.1d, BRgb2=%.1d, "
    "BRgb3=%.1d,BCon0=%.1d, BCon1=%.1d, BCon2=%.1d, BCon3=%.1d,kR=%.3d, kG=%.3d, kB=%.3d, kC=%.3d,rR=%.3d, "
    "rG=%.3d, rB=%.3d, rC=%.3d,gR=%.3d, gG=%.3d, gB=%.3d, gC=%.3d,bR=%.3d, bG=%.3d, bB=%.3d, bC=%.3d";
constexpr int kRgbMixerMinimumLength = 500;

constexpr const char* kRgbKeys[4] = {"BRgb0", "BRgb1", "BRgb2", "BRgb3"};
constexpr const char* kConKeys[4] = {"BCon0", "BCon1", "BCon2", "BCon3"};
// [row][column]: rows K, R, G, B; columns red, green, blue, constant.
constexpr const char* kMatrixKeys[4][4] = {
    {"kR", "kG", "kB", "kC"}, {"rR", "rG", "rB", "rC"}, {"gR", "gG", "gB", "gC"}, {"bR", "bG", "bB", "bC"}};

HRESULT Write(char* buffer, int length, const RgbMixerParams& p, HRESULT (*write)(char*, int, int, const char*, ...)) {
    const auto& m = p.matrix;  // [column][row]
    return write(buffer, length, kRgbMixerMinimumLength, kRgbMixerFormat, p.onK, p.onR, p.onG, p.onB, p.bypass,
                 p.rgb[0], p.rgb[1], p.rgb[2], p.rgb[3], p.con[0], p.con[1], p.con[2], p.con[3], m[0][0], m[1][0],
                 m[2][0], m[3][0], m[0][1], m[1][1], m[2][1], m[3][1], m[0][2], m[1][2], m[2][2], m[3][2], m[0][3],
                 m[1][3], m[2][3], m[3][3]);
}

// (v) truncated toward zero into 64 bits (the weights are 32-bit, so every
// product of a level and a weight fits).
inline int64_t Truncated(double v) { return static_cast<int64_t>(v); }

inline int Limited(int64_t s) { return s < 0 ? 0 : s > 255 ? 255 : static_cast<int>(s); }

// One row of the mixer: three weight tables (the offset folded into the red
// one) and its output stage.
struct MixerRow {
    int64_t weight[3][256];  // red, green, blue input
    bool gamma = false;      // output through the gamma table
    unsigned char gammaTable[256];

    void Build(const RgbMixerParams& p, int row) {
        int64_t w[3] = {p.matrix[0][row], p.matrix[1][row], p.matrix[2][row]};
        const int64_t constant = p.matrix[3][row];
        if (row == 0) {
            if (p.rgb[0]) w[0] += 30, w[1] += 59, w[2] += 11;
        } else if (p.rgb[row]) {
            const int64_t e = (w[0] + w[1] + w[2] - 100) / 3;
            for (int64_t& c : w) c -= e;
        }
        gamma = p.con[row] && constant != 0;
        const int64_t offset = gamma ? 0 : constant * 255 / 100;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                weight[c][i] = Truncated((static_cast<double>(i) * static_cast<double>(w[c]) + 0.5) / 100);
        for (int i = 0; i < 256; ++i) weight[0][i] += offset;
        if (gamma) {
            const double g = constant < 0 ? 1 - constant / 50.0 : 1 - constant / 400.0;
            for (int i = 0; i < 256; ++i) {
                const double v = 255 * std::pow(i / 255.0, g);
                // Within the pages' range the value lies in 0..255; beyond it
                // (a constant of 400 and more) it is held there.
                gammaTable[i] = static_cast<unsigned char>(!(v > 0) ? 0 : v >= 255 ? 255 : static_cast<int>(v));
            }
        }
    }
    // The row's output for the three inputs.
    inline int Out(int red, int green, int blue) const {
        const int64_t s = weight[0][red] + weight[1][green] + weight[2][blue];
        return gamma ? gammaTable[Limited(s)] : Limited(s);
    }
};

}  // namespace

CRgbMixerFilter::CRgbMixerFilter() {
    m_current = {};
    m_current.onK = false;
    m_current.onR = m_current.onG = m_current.onB = true;
    m_current.bypass = false;
    m_current.rgb[0] = true;
    m_current.matrix[0][1] = m_current.matrix[1][2] = m_current.matrix[2][3] = 100;
    m_accepted = {};
    m_accepted.onK = true;
    m_accepted.bypass = true;
    m_accepted.rgb[1] = m_accepted.rgb[2] = m_accepted.rgb[3] = true;
    for (bool& con : m_accepted.con) con = true;
    for (auto& column : m_accepted.matrix)
        for (int32_t& value : column) value = -1;
    SetClassId(FindCatalogueEntryByName("RgbMixer")->clsid);
}

bool CRgbMixerFilter::IsParamChanged() {
    auto lock = LockParameters();
    return !(m_current == m_accepted);
}

void CRgbMixerFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
}

HRESULT CRgbMixerFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CRgbMixerFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    // The On flags from the accepted set, everything else from the current.
    RgbMixerParams params;
    {
        auto lock = LockParameters();
        params = m_current;
        params.onK = m_accepted.onK;
        params.onR = m_accepted.onR;
        params.onG = m_accepted.onG;
        params.onB = m_accepted.onB;
    }
    if (params.bypass) return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, nullptr);
    const bool on[4] = {params.onK, params.onR, params.onG, params.onB};
    auto mixer = std::make_unique<MixerRow[]>(4);
    for (int row = 0; row < 4; ++row)
        if (on[row]) mixer[row].Build(params, row);
    const MixerRow& K = mixer[0];
    const MixerRow& R = mixer[1];
    const MixerRow& G = mixer[2];
    const MixerRow& B = mixer[3];

    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        if (on[0]) {
            for (int x = 0; x < width; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                const int key = K.Out(r, g, b);
                const int red = on[1] ? R.Out(key, g, b) : key;
                const int green = on[2] ? G.Out(r, key, b) : key;
                const int blue = on[3] ? B.Out(r, g, key) : key;
                p[0] = static_cast<unsigned char>(blue);
                p[1] = static_cast<unsigned char>(green);
                p[2] = static_cast<unsigned char>(red);
            }
        } else if (on[1] && on[2] && on[3]) {
            for (int x = 0; x < width; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                p[0] = static_cast<unsigned char>(B.Out(r, g, b));
                p[1] = static_cast<unsigned char>(G.Out(r, g, b));
                p[2] = static_cast<unsigned char>(R.Out(r, g, b));
            }
        } else {
            for (int x = 0; x < width; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                if (on[3]) p[0] = static_cast<unsigned char>(B.Out(r, g, b));
                if (on[2]) p[1] = static_cast<unsigned char>(G.Out(r, g, b));
                if (on[1]) p[2] = static_cast<unsigned char>(R.Out(r, g, b));
            }
        }
    });
}

HRESULT CRgbMixerFilter::SetParameters(const char* text, int /*flag*/) {
    const HRESULT check = CheckParameterText(
        text, {"BOnK",  "BOnR",  "BOnG",  "BOnB", "BBypass", "BRgb0", "BRgb1", "BRgb2", "BRgb3", "BCon0",
               "BCon1", "BCon2", "BCon3", "kR",   "kG",      "kB",    "kC",    "rR",    "rG",    "rB",
               "rC",    "gR",    "gG",    "gB",   "gC",      "bR",    "bG",    "bB",    "bC"});
    if (check != S_OK) return check;
    auto lock = LockParameters();
    bool changed = false;
    ScanBoolParam(text, "BOnK", &m_current.onK, &changed);
    ScanBoolParam(text, "BOnR", &m_current.onR, &changed);
    ScanBoolParam(text, "BOnG", &m_current.onG, &changed);
    ScanBoolParam(text, "BOnB", &m_current.onB, &changed);
    ScanBoolParam(text, "BBypass", &m_current.bypass, &changed);
    for (int row = 0; row < 4; ++row) {
        ScanBoolParam(text, kRgbKeys[row], &m_current.rgb[row], &changed);
        ScanBoolParam(text, kConKeys[row], &m_current.con[row], &changed);
    }
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            ScanIntParam(text, kMatrixKeys[row][column], &m_current.matrix[column][row], &changed);
    return S_OK;
}

HRESULT CRgbMixerFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return Write(buffer, length, m_current, &CVeviVevade::WriteParameterText);
}

HRESULT CRgbMixerFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return Write(buffer, length, m_accepted, &CVeviVevade::WriteParameterText);
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_FILTER(RgbMixer) = {
    OZMAR_FILTER_IDENTITY(RgbMixer, "{AD718012-C671-4B0B-9718-C2A0E50011A6}", 9000, 5000, 39, "icons_colormixer",
                          "IDS_RGBMIXER_NAME", "RgbMixerDialog.Page"),
    &CreateFilterObject<CRgbMixerFilter>,
    {}};
