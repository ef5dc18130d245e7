// The RGB mixer: each output channel a weighted sum of the input channels.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/tone/ColourRows.h"
#include "VeviVevade/color/tone/RgbMixerFilter.h"

namespace {

// "BOnK=%.1d, BOnR=%.1d, BOnG=%.1d, BOnB=%.1d, BBypass=%.1d,BRgb0=%.1d, …,
// kR=%.3d, kG=%.3d, …, bC=%.3d", nothing below 501 characters of buffer:
// the flags, then the matrix row by row (K, R, G, B; columns red, green,
// blue, constant).  The page keeps every weight in -200..200.
constexpr ParameterKey kRgbMixerKeys[] = {
    {"BOnK", ParameterType::kBool, offsetof(RgbMixerParams, onK), 0, 1, 0, 1, ""},
    {"BOnR", ParameterType::kBool, offsetof(RgbMixerParams, onR), 0, 1, 1, 1, ", "},
    {"BOnG", ParameterType::kBool, offsetof(RgbMixerParams, onG), 0, 1, 1, 1, ", "},
    {"BOnB", ParameterType::kBool, offsetof(RgbMixerParams, onB), 0, 1, 1, 1, ", "},
    {"BBypass", ParameterType::kBool, offsetof(RgbMixerParams, bypass), 0, 1, 0, 1, ", "},
    {"BRgb0", ParameterType::kBool, offsetof(RgbMixerParams, rgb[0]), 0, 1, 1, 1, ","},
    {"BRgb1", ParameterType::kBool, offsetof(RgbMixerParams, rgb[1]), 0, 1, 0, 1, ", "},
    {"BRgb2", ParameterType::kBool, offsetof(RgbMixerParams, rgb[2]), 0, 1, 0, 1, ", "},
    {"BRgb3", ParameterType::kBool, offsetof(RgbMixerParams, rgb[3]), 0, 1, 0, 1, ", "},
    {"BCon0", ParameterType::kBool, offsetof(RgbMixerParams, con[0]), 0, 1, 0, 1, ","},
    {"BCon1", ParameterType::kBool, offsetof(RgbMixerParams, con[1]), 0, 1, 0, 1, ", "},
    {"BCon2", ParameterType::kBool, offsetof(RgbMixerParams, con[2]), 0, 1, 0, 1, ", "},
    {"BCon3", ParameterType::kBool, offsetof(RgbMixerParams, con[3]), 0, 1, 0, 1, ", "},
    {"kR", ParameterType::kInt, offsetof(RgbMixerParams, matrix[0][0]), -200, 200, 0, 3, ","},
    {"kG", ParameterType::kInt, offsetof(RgbMixerParams, matrix[1][0]), -200, 200, 0, 3, ", "},
    {"kB", ParameterType::kInt, offsetof(RgbMixerParams, matrix[2][0]), -200, 200, 0, 3, ", "},
    {"kC", ParameterType::kInt, offsetof(RgbMixerParams, matrix[3][0]), -200, 200, 0, 3, ", "},
    {"rR", ParameterType::kInt, offsetof(RgbMixerParams, matrix[0][1]), -200, 200, 100, 3, ","},
    {"rG", ParameterType::kInt, offsetof(RgbMixerParams, matrix[1][1]), -200, 200, 0, 3, ", "},
    {"rB", ParameterType::kInt, offsetof(RgbMixerParams, matrix[2][1]), -200, 200, 0, 3, ", "},
    {"rC", ParameterType::kInt, offsetof(RgbMixerParams, matrix[3][1]), -200, 200, 0, 3, ", "},
    {"gR", ParameterType::kInt, offsetof(RgbMixerParams, matrix[0][2]), -200, 200, 0, 3, ","},
    {"gG", ParameterType::kInt, offsetof(RgbMixerParams, matrix[1][2]), -200, 200, 100, 3, ", "},
    {"gB", ParameterType::kInt, offsetof(RgbMixerParams, matrix[2][2]), -200, 200, 0, 3, ", "},
    {"gC", ParameterType::kInt, offsetof(RgbMixerParams, matrix[3][2]), -200, 200, 0, 3, ", "},
    {"bR", ParameterType::kInt, offsetof(RgbMixerParams, matrix[0][3]), -200, 200, 0, 3, ","},
    {"bG", ParameterType::kInt, offsetof(RgbMixerParams, matrix[1][3]), -200, 200, 0, 3, ", "},
    {"bB", ParameterType::kInt, offsetof(RgbMixerParams, matrix[2][3]), -200, 200, 100, 3, ", "},
    {"bC", ParameterType::kInt, offsetof(RgbMixerParams, matrix[3][3]), -200, 200, 0, 3, ", "},
};

// The accepted set of a new mixer: different from the current one in every
// member, so that the first change test accepts it.
RgbMixerParams FirstAcceptedMixerSet() {
    RgbMixerParams accepted{};
    // Starts with all flags false, which already differs from onR, onG, onB and rgb[0], whose
    // table default is 1. Only the members that default to 0 need setting below.
    accepted.onK = true;
    accepted.bypass = true;
    accepted.rgb[1] = accepted.rgb[2] = accepted.rgb[3] = true;
    for (bool& con : accepted.con) con = true;
    // The weights default to 0 or 100, so -1 differs from each of them.
    for (auto& column : accepted.matrix)
        for (int32_t& value : column) value = -1;
    return accepted;
}

// (v) truncated toward zero into 64 bits (the weights are 32-bit, so every
// product of a level and a weight fits).
inline int64_t Truncated(double v) { return static_cast<int64_t>(v); }

// Also makes a sum fit as an index into the 256-entry gamma table.
inline int Limited(int64_t s) { return s < 0 ? 0 : s > 255 ? 255 : static_cast<int>(s); }

// One row of the mixer: three weight tables (the offset folded into the red
// one) and its output stage.
struct MixerRow {
    // Each entry is level times percentage, ready to add; 64 bits leave room for any 32-bit
    // weight.
    int64_t weight[3][256];  // red, green, blue input
    bool gamma = false;      // output through the gamma table
    // Filled only when gamma is set.
    unsigned char gammaTable[256];

    // Prepares one row from its matrix entries and its rgb and con flags. The flags change the
    // weights first, since the tables are computed from the adjusted ones; Out then needs no more
    // than three lookups and a limit.
    void Build(const RgbMixerParams& p, int row) {
        int64_t w[3] = {p.matrix[0][row], p.matrix[1][row], p.matrix[2][row]};
        const int64_t constant = p.matrix[3][row];
        if (row == 0) {
            // Adds luminance percentages that total 100, so a key row with zero weights yields the
            // pixel's brightness.
            if (p.rgb[0]) w[0] += 30, w[1] += 59, w[2] += 11;
        } else if (p.rgb[row]) {
            // Shifts the three weights equally so that they total about 100 and the overall
            // brightness holds. 150, 0, 0 gives e = 50 / 3 = 16 and the weights 134, -16, -16; the
            // integer division leaves the total at 102.
            const int64_t e = (w[0] + w[1] + w[2] - 100) / 3;
            for (int64_t& c : w) c -= e;
        }
        // The constant acts either as a gamma or as an offset, not both. A zero constant would
        // mean gamma 1, so the table is skipped.
        gamma = p.con[row] && constant != 0;
        // The constant is a percentage of full scale: 50 adds 127 levels, -100 takes away 255.
        const int64_t offset = gamma ? 0 : constant * 255 / 100;
        // Each product is cut to a whole level on its own, before the sum. With the weights 30, 59
        // and 11, white gives 76 + 150 + 28 = 254. A single weight of 100 gives every level back
        // exactly.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                weight[c][i] = Truncated((static_cast<double>(i) * static_cast<double>(w[c]) + 0.5) / 100);
        // Added to one table only, since Out sums one entry from each and would otherwise count it
        // three times.
        for (int i = 0; i < 256; ++i) weight[0][i] += offset;
        if (gamma) {
            // A positive constant brightens and a negative one darkens: 200 gives exponent 0.5,
            // which takes level 64 to 127, and -200 gives exponent 5.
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
        // The parts may be negative or exceed 255 on their own; only the sum is limited, and that
        // before it is used as an index.
        const int64_t s = weight[0][red] + weight[1][green] + weight[2][blue];
        return gamma ? gammaTable[Limited(s)] : Limited(s);
    }
};

}  // namespace

OZMAR_REGISTER_FILTER(RgbMixer) = {
    OZMAR_FILTER_IDENTITY(RgbMixer, "{AD718012-C671-4B0B-9718-C2A0E50011A6}", 9000, 5000, 39, "icons_colormixer",
                          "IDS_RGBMIXER_NAME", "RgbMixerDialog.Page"),
    &CreateFilterObject<CRgbMixerFilter>,
    {kRgbMixerKeys, 500}};

CRgbMixerFilter::CRgbMixerFilter()
    : CTableParameterFilter<RgbMixerParams>(g_registeredFilter_RgbMixer, FirstAcceptedMixerSet()) {}

HRESULT CRgbMixerFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CRgbMixerFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    // The On flags from the accepted set, everything else from the current.
    RgbMixerParams params;
    {
        auto lock = LockParameters();
        // Copied under the lock, so the tables are built from one consistent set without holding
        // it.
        params = m_current;
        params.onK = m_accepted.onK;
        params.onR = m_accepted.onR;
        params.onG = m_accepted.onG;
        params.onB = m_accepted.onB;
    }
    // No row function is passed, so no mixing is done and no tables are built.
    if (params.bypass) return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, nullptr);
    const bool on[4] = {params.onK, params.onR, params.onG, params.onB};
    // On the heap, as each row holds over 6 KB of tables. The row function below uses them by
    // reference, so they must outlive the mapping.
    auto mixer = std::make_unique<MixerRow[]>(4);
    // A row that is off stays zeroed and would output 0, so the loops below test its flag before
    // they call Out on it.
    for (int row = 0; row < 4; ++row)
        if (on[row]) mixer[row].Build(params, row);
    const MixerRow& K = mixer[0];
    const MixerRow& R = mixer[1];
    const MixerRow& G = mixer[2];
    const MixerRow& B = mixer[3];

    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        // With the key row on, the key replaces each channel's own input: red is mixed from key,
        // g, b, green from r, key, b, and blue from r, g, key. A channel whose row is off becomes
        // the key itself, so with all three off the result is a grey picture.
        if (on[0]) {
            for (int x = 0; x < width; ++x, p += 3) {
                // The inputs are read before the first write, because each output depends on all
                // three of them.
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
            // Without a key, a channel whose row is off keeps its input value.
            for (int x = 0; x < width; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                if (on[3]) p[0] = static_cast<unsigned char>(B.Out(r, g, b));
                if (on[2]) p[1] = static_cast<unsigned char>(G.Out(r, g, b));
                if (on[1]) p[2] = static_cast<unsigned char>(R.Out(r, g, b));
            }
        }
    });
}
