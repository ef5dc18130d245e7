// The gradation filter: four curves as 256-entry tables, applied per
// component or with the master curve on the YIQ luminance.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Sources/TraceLog.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/tone/ColourRows.h"
#include "VeviVevade/color/tone/GradationCurve.h"
#include "VeviVevade/color/tone/GradationFilter.h"

namespace {

constexpr const char* kCountKeys[4] = {"nL", "nR", "nG", "nB"};

// The node keys "xL1" .. "xB12", then "yL1" .. "yB12": [axis][channel][node].
struct GradationNodeKeyTexts {
    char key[2][4][12][5];
};

constexpr GradationNodeKeyTexts MakeGradationNodeKeyTexts() {
    constexpr char kChannelLetters[4] = {'L', 'R', 'G', 'B'};
    GradationNodeKeyTexts texts{};
    for (int axis = 0; axis < 2; ++axis)
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 12; ++i) {
                char* key = texts.key[axis][c][i];
                const int node = i + 1;
                int at = 0;
                key[at++] = axis == 0 ? 'x' : 'y';
                key[at++] = kChannelLetters[c];
                if (node >= 10) key[at++] = '1';
                key[at++] = static_cast<char>('0' + node % 10);
                key[at] = '\0';
            }
    return texts;
}

constexpr GradationNodeKeyTexts kGradationNodeKeyTexts = MakeGradationNodeKeyTexts();

// "nL=%.2d, nR=%.2d, nG=%.2d, nB=%.2d, xL1=%.3d, .., xB12=%.3d, yL1=%.3d, ..,
// yB12=%.3d, Linear=%.1d, YIQOn=%.1d, FilterOn=%.1d", written into buffers
// longer than 1000 (the longest text is 945 characters).  "xL1" is written
// before "xL10", so that the key search finds its own item first.  The
// defaults are those of a new filter's current set: L through (0, 0) and
// (255, 255), every further node (255, 255).
constexpr int kGradationKeyCount = 4 + 2 * 4 * 12 + 3;

constexpr std::array<ParameterKey, kGradationKeyCount> MakeGradationKeys() {
    std::array<ParameterKey, kGradationKeyCount> keys{};
    std::size_t k = 0;
    for (int c = 0; c < 4; ++c) {
        const std::size_t member = offsetof(GradationParams, counts) + sizeof(int32_t) * c;
        keys[k++] = {kCountKeys[c], ParameterType::kInt, member, 2, 12, 2, 2, c == 0 ? "" : ", "};
    }
    for (int axis = 0; axis < 2; ++axis)
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 12; ++i) {
                const std::size_t member = offsetof(GradationParams, nodes) +
                                           sizeof(int32_t) * ((static_cast<std::size_t>(c) * 12 + i) * 2 + axis);
                const int fresh = c == 0 && i == 0 ? 0 : 255;
                keys[k++] = {
                    kGradationNodeKeyTexts.key[axis][c][i], ParameterType::kInt, member, 0, 255, fresh, 3, ", "};
            }
    keys[k++] = {"Linear", ParameterType::kBool, offsetof(GradationParams, linear), 0, 1, 0, 1, ", "};
    keys[k++] = {"YIQOn", ParameterType::kBool, offsetof(GradationParams, yiqOn), 0, 1, 0, 1, ", "};
    keys[k++] = {"FilterOn", ParameterType::kBool, offsetof(GradationParams, filterOn), 0, 1, 0, 1, ", "};
    return keys;
}

constexpr std::array<ParameterKey, kGradationKeyCount> kGradationKeys = MakeGradationKeys();

// The accepted set of a new filter, unlike the current one in every part:
// L through (255, 255), (127, 127), (0, 0), every further node (0, 0).
GradationParams FreshAcceptedGradation() {
    GradationParams p{};
    for (int c = 0; c < 4; ++c) p.counts[c] = 3;
    p.nodes[0][0][0] = p.nodes[0][0][1] = 255;
    p.nodes[0][1][0] = p.nodes[0][1][1] = 127;
    p.linear = p.yiqOn = p.filterOn = true;
    return p;
}

// A channel inside the data model: 2..12 nodes, every node in 0..255, the
// valid ones strictly ascending in x.
bool ChannelValid(const GradationParams& p, int c) {
    if (p.counts[c] < 2 || p.counts[c] > 12) return false;
    for (int i = 0; i < 12; ++i)
        for (int axis = 0; axis < 2; ++axis)
            if (p.nodes[c][i][axis] < 0 || p.nodes[c][i][axis] > 255) return false;
    for (int i = 1; i < p.counts[c]; ++i)
        if (p.nodes[c][i][0] <= p.nodes[c][i - 1][0]) return false;
    return true;
}

bool ChannelDiffers(const GradationParams& a, const GradationParams& b, int c) {
    if (a.counts[c] != b.counts[c]) return true;
    for (int i = 0; i < 12; ++i)
        if (a.nodes[c][i][0] != b.nodes[c][i][0] || a.nodes[c][i][1] != b.nodes[c][i][1]) return true;
    return false;
}

// x + 0.5 truncated toward zero, as a table entry (NaN gives 0).
inline int32_t Rounded(double v) {
    v += 0.5;
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Limited to 0..255, then truncated toward zero.
inline int LimitedByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int>(v);
}

}  // namespace

const double CGradCurvesFilter::kRgbToYiq[3][3] = {
    {0.299, 0.587, 0.114},
    {0.596, -0.275, -0.321},
    {0.212, -0.523, 0.311},
};

OZMAR_REGISTER_FILTER(GradCurves) = {
    OZMAR_FILTER_IDENTITY(GradCurves, "{999E06F0-DDA2-4C02-B1E2-5C649EC821C6}", 10, 5000, 42, "icons_gradat",
                          "IDS_GRADCURVES_NAME", "GradCurvesDialog.Page"),
    &CreateFilterObject<CGradCurvesFilter>,
    {kGradationKeys, 1000}};

CGradCurvesFilter::CGradCurvesFilter()
    : CTableParameterFilter(g_registeredFilter_GradCurves, FreshAcceptedGradation()) {
    ComputeYiqToRgb();
}

void CGradCurvesFilter::ComputeYiqToRgb() {
    // The inverse by cofactors over the determinant.
    const double(&m)[3][3] = kRgbToYiq;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    m_yiqToRgb[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    m_yiqToRgb[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    m_yiqToRgb[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    m_yiqToRgb[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    m_yiqToRgb[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    m_yiqToRgb[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    m_yiqToRgb[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    m_yiqToRgb[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    m_yiqToRgb[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
}

HRESULT CGradCurvesFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

void CGradCurvesFilter::BuildTable(const int32_t nodes[12][2], int count, bool linear, int32_t table[256]) {
    count = std::clamp(count, 2, 12);
    const int n = count;
    auto X = [&](int i) { return nodes[i][0]; };
    auto Y = [&](int i) { return nodes[i][1]; };
    std::fill(table, table + 256, 0);
    for (int x = 0; x < std::min(X(0), 256); ++x) table[x] = Y(0);
    if (linear) {
        for (int i = 1; i < n; ++i) {
            if (X(i) == X(i - 1)) {
                if (X(i) >= 0 && X(i) <= 255) table[X(i)] = Y(i - 1);
                continue;
            }
            const double slope = static_cast<double>(Y(i) - Y(i - 1)) / (static_cast<double>(X(i)) - X(i - 1));
            for (int x = std::max(X(i - 1), 0); x <= std::min(X(i), 255); ++x)
                table[x] = Rounded(Y(i - 1) + (x - X(i - 1)) * slope);
        }
        for (int x = std::max(X(n - 1), 0); x < 256; ++x) table[x] = Y(n - 1);
        return;
    }
    CurvePoint points[12];
    for (int i = 0; i < n; ++i) points[i] = {X(i), Y(i)};
    // Two nodes sharing an x stop the build (outside the data model).
    if (!ComputeNaturalSpline(points, n, table)) return;
    for (int x = std::max(X(n - 1), 0); x < 256; ++x) table[x] = Y(n - 1);
    for (int x = 0; x < 256; ++x) table[x] = std::clamp(table[x], 0, 255);
}

HRESULT CGradCurvesFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                                unsigned char** maskRows) {
    GradationParams current, accepted;
    {
        auto lock = LockParameters();
        current = m_current;
        accepted = m_accepted;
    }
    if (!current.filterOn) return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, nullptr);
    // Counts and nodes come from the accepted set alone, so a count never
    // pairs with nodes of another set.
    int32_t tables[4][256];
    for (int c = 0; c < 4; ++c) BuildTable(accepted.nodes[c], accepted.counts[c], current.linear != 0, tables[c]);

    const bool yiq = current.yiqOn != 0;
    unsigned char colour[3][256];  // blue, green, red: the colour tables' low bytes
    for (int v = 0; v < 256; ++v) {
        colour[0][v] = static_cast<unsigned char>(tables[3][v]);
        colour[1][v] = static_cast<unsigned char>(tables[2][v]);
        colour[2][v] = static_cast<unsigned char>(tables[1][v]);
    }
    // Component mode: master then colour table, composed into one lookup.
    unsigned char composed[3][256];
    // YIQ mode: the products of the I and Q rows per input level, the
    // master curve's levels as doubles.
    double iTerm[3][256], qTerm[3][256], level[256];
    double inverse[3][3];
    if (yiq) {
        {
            auto lock = LockParameters();
            ComputeYiqToRgb();
            std::copy(&m_yiqToRgb[0][0], &m_yiqToRgb[0][0] + 9, &inverse[0][0]);
        }
        for (int v = 0; v < 256; ++v) {
            for (int c = 0; c < 3; ++c) {
                iTerm[c][v] = kRgbToYiq[1][c] * v;
                qTerm[c][v] = kRgbToYiq[2][c] * v;
            }
            level[v] = tables[0][v];
        }
    } else {
        for (int v = 0; v < 256; ++v) {
            const unsigned char master = static_cast<unsigned char>(tables[0][v]);
            for (int c = 0; c < 3; ++c) composed[c][v] = colour[c][master];
        }
    }

    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        if (!yiq) {
            for (int x = 0; x < width; ++x, p += 3) {
                p[0] = composed[0][p[0]];
                p[1] = composed[1][p[1]];
                p[2] = composed[2][p[2]];
            }
            return;
        }
        for (int x = 0; x < width; ++x, p += 3) {
            const int B = p[0], G = p[1], R = p[2];
            const double Y = level[(77 * R + 151 * G + 28 * B) >> 8];
            const double I = iTerm[0][R] + iTerm[1][G] + iTerm[2][B];
            const double Q = qTerm[0][R] + qTerm[1][G] + qTerm[2][B];
            const int r = LimitedByte(inverse[0][0] * Y + inverse[0][1] * I + inverse[0][2] * Q);
            const int g = LimitedByte(inverse[1][0] * Y + inverse[1][1] * I + inverse[1][2] * Q);
            const int b = LimitedByte(inverse[2][0] * Y + inverse[2][1] * I + inverse[2][2] * Q);
            p[0] = colour[0][b];
            p[1] = colour[1][g];
            p[2] = colour[2][r];
        }
    });
}

// The keys are read by the table; what stays here is the data model's own
// rule: a text that would leave a channel it changes outside 2..12 nodes,
// with a node outside 0..255 or with valid nodes not strictly ascending in x
// is refused whole.
HRESULT CGradCurvesFilter::SetParameters(const char* text, int /*flag*/) {
    auto lock = LockParameters();
    GradationParams next = m_current;
    const HRESULT read = ReadTableParameters(m_descriptor.parameters, text, &next, static_cast<const char*>(Name()));
    if (read != S_OK) return read;
    const char* refused = nullptr;
    for (int c = 0; c < 4 && refused == nullptr; ++c)
        if (ChannelDiffers(next, m_current, c) && !ChannelValid(next, c)) refused = kCountKeys[c];
    if (refused != nullptr) {
        try {
            TraceLog(0).Format(-1, "Filter %s: parameter text refused at %s: %s", static_cast<const char*>(m_strName),
                               refused, text);
        } catch (...) {
            // The refusal stands without its trace line.
        }
        return E_INVALIDARG;
    }
    m_current = next;
    return S_OK;
}
