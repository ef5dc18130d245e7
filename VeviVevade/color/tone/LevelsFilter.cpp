// The tonal levels filter: black point, white point and midtone from the
// settings or from the histograms of the whole picture.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/tone/ColourRows.h"
#include "VeviVevade/color/tone/LevelsFilter.h"

namespace {

// "AutoContrast=%.1d, AutoContrastRGB=%.1d, AutoTone=%.1d, Hi=%.3d, Med=%.3d,
// Lo=%.3d, Addhi=%.3d, Addmed=%.3d, Addlo=%.3d", nothing below 101
// characters of buffer ("AutoContrast" before "AutoContrastRGB"); the page
// keeps Hi and Lo in 0..100, the others in -100..100.
constexpr ParameterKey kTonwertKeys[] = {
    {"AutoContrast", ParameterType::kBool, offsetof(TonwertParams, autoContrast), 0, 1, 1, 1, ""},
    {"AutoContrastRGB", ParameterType::kBool, offsetof(TonwertParams, autoContrastRGB), 0, 1, 0, 1, ", "},
    {"AutoTone", ParameterType::kBool, offsetof(TonwertParams, autoTone), 0, 1, 0, 1, ", "},
    {"Hi", ParameterType::kInt, offsetof(TonwertParams, hi), 0, 100, 0, 3, ", "},
    {"Med", ParameterType::kInt, offsetof(TonwertParams, med), -100, 100, 0, 3, ", "},
    {"Lo", ParameterType::kInt, offsetof(TonwertParams, lo), 0, 100, 0, 3, ", "},
    {"Addhi", ParameterType::kInt, offsetof(TonwertParams, addhi), -100, 100, 0, 3, ", "},
    {"Addmed", ParameterType::kInt, offsetof(TonwertParams, addmed), -100, 100, 0, 3, ", "},
    {"Addlo", ParameterType::kInt, offsetof(TonwertParams, addlo), -100, 100, 0, 3, ", "},
};

using colourrows::Luminance;

// (v + 0.5) truncated, limited to 0..255 (NaN gives 0).
inline int RoundedLevel(double v) {
    v += 0.5;
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int>(v);
}

}  // namespace

OZMAR_REGISTER_FILTER(Tonwert) = {OZMAR_FILTER_IDENTITY(Tonwert, "{7437BB73-6BB2-4132-9D33-9E177A196A42}", 9, 5000, 26,
                                                        "icons_tonwert", "IDS_TONWERT_NAME", "TonwertDialog.Page"),
                                  &CreateFilterObject<CTonwertFilter>,
                                  {kTonwertKeys, 100}};

CTonwertFilter::CTonwertFilter()
    : CTableParameterFilter<TonwertParams>(g_registeredFilter_Tonwert, {false, true, true, -1, -1, -1, -1, -1, -1}) {
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i) m_tables[c][i] = static_cast<unsigned char>(i);
}

HRESULT CTonwertFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

int32_t CTonwertFilter::ComputeAutoMidtone(const int32_t histogram[256], long long pixels, int black, int white) {
    if (pixels <= 0) return 0;
    long long sum = 0;
    for (int level = 0; level < 256; ++level) {
        const long long weight = level <= black ? 1 : level < white ? level + 1 : 256;
        sum += histogram[level] * weight;
    }
    const float mean = static_cast<float>(sum) / static_cast<float>(pixels) - 1;
    const int r = static_cast<int>(mean + 0.5f);
    const int d = std::clamp(r - 100, -70, 125);
    const double f = d > 0 ? 1 + 2.0 * d / 125 : 1 - (0.5 * d / -70);
    if (f > 1) return std::max(static_cast<int32_t>((1 - f) * 50), -100);
    if (f < 1) return std::min(static_cast<int32_t>((1 - f) * 200), 100);
    return 0;
}

// Steps 2 to 5 of a refresh: the picture into work block 2, its histograms
// and clip levels.  False when the source failed or the pull was stopped.
bool CTonwertFilter::RefreshStatistics(int width, int height) {
    for (auto& clip : m_clip) clip[0] = 0, clip[1] = 255;
    m_nAutoMidtone = 0;
    // A source may answer S_OK without drawing every pixel: each chunk of
    // the block is cleared just before the source draws into it, and its
    // rows are counted right after, while they are in the cache.
    PrepareWorkBlocks(0, 0, width, height, PDibBlock::Start::kUnset);
    PDibBlock& block = *WorkBlock2();

    // Each thread counts into counters of its own, taken once per refresh.
    // Two sets of counters, for even and odd pixels: neighbours of one
    // level then do not wait for each other's increment.
    struct Counts {
        int32_t counts[2][4][256] = {};
    };
    static std::atomic<uint64_t> refreshes{0};
    const uint64_t refresh = refreshes.fetch_add(1, std::memory_order_relaxed) + 1;
    thread_local struct {
        uint64_t refresh = 0;
        Counts* counts = nullptr;
    } mine;
    std::mutex countsLock;
    std::vector<std::unique_ptr<Counts>> perThread;
    const auto countRow = [&](int y) {
        if (y >= height) return;  // a kept block may be larger than the picture
        if (mine.refresh != refresh) {
            auto counts = std::make_unique<Counts>();
            std::lock_guard<std::mutex> lock(countsLock);
            perThread.push_back(std::move(counts));
            mine.counts = perThread.back().get();
            mine.refresh = refresh;
        }
        // Locals, so that the increments (ints) cannot make the compiler
        // read them again.
        int32_t (&even)[4][256] = mine.counts->counts[0];
        int32_t (&odd)[4][256] = mine.counts->counts[1];
        const unsigned char* p = block.PixelRows()[y];
        const int pixels = width;
        int x = 0;
        for (; x + 2 <= pixels; x += 2, p += 6) {
            ++even[0][Luminance(p)];
            ++even[1][p[2]];
            ++even[2][p[1]];
            ++even[3][p[0]];
            ++odd[0][Luminance(p + 3)];
            ++odd[1][p[5]];
            ++odd[2][p[4]];
            ++odd[3][p[3]];
        }
        if (x < pixels) {
            ++even[0][Luminance(p)];
            ++even[1][p[2]];
            ++even[2][p[1]];
            ++even[3][p[0]];
        }
    };
    const auto clearRows = [&](int first, int last) { block.ClearRows(first, last); };
    const RowPull pull = PullRowsAndMap(0, 0, 0, 0, block.Width(), block.Height(), block.PixelRows(),
                                        block.MaskRows(), countRow, clearRows);
    if (pull.pulled != S_OK || pull.stopped) return false;

    for (auto& histogram : m_histograms) std::fill(histogram, histogram + 256, 0);
    for (const auto& counts : perThread)
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 256; ++i) m_histograms[c][i] += counts->counts[0][c][i] + counts->counts[1][c][i];

    // The clip count (0.5 % of the picture) and the levels at which that many
    // of the darkest and of the brightest pixels are reached.
    const unsigned long long n =
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 5 / 1000;
    for (int c = 0; c < 4; ++c) {
        unsigned long long sum = 0;
        int low = 0;
        while (sum < n && low < 255) sum += static_cast<unsigned long long>(m_histograms[c][low++]);
        sum = 0;
        int high = 255;
        while (sum < n && high > 0) sum += static_cast<unsigned long long>(m_histograms[c][high--]);
        m_clip[c][0] = static_cast<unsigned char>(low);
        m_clip[c][1] = static_cast<unsigned char>(high);
    }
    return true;
}

void CTonwertFilter::BuildTables(const TonwertParams& params) {
    const int width = m_geoOutput.width, height = m_geoOutput.height;
    int black[4], white[4];
    for (int c = 0; c < 4; ++c) {
        if (!params.autoContrast) {
            black[c] = params.lo;
            white[c] = 255 - params.hi;
        } else {
            black[c] = std::clamp(m_clip[c][0] + params.addlo, 0, 125);
            white[c] = std::clamp(m_clip[c][1] - params.addhi, 130, 255);
        }
    }
    int midtone;
    if (!params.autoTone) {
        midtone = params.med;
    } else {
        m_nAutoMidtone =
            ComputeAutoMidtone(m_histograms[0], static_cast<long long>(width) * height, black[0], white[0]);
        midtone = std::clamp(m_nAutoMidtone + params.addmed, -100, 100);
    }
    const double gamma = midtone >= 0 ? 1 - midtone / 200.0 : 1 - midtone / 50.0;
    unsigned char gammaTable[256];
    for (int i = 0; i < 256; ++i)
        gammaTable[i] = static_cast<unsigned char>(RoundedLevel(255 * std::pow(i / 255.0, gamma)));

    for (int c = 0; c < 4; ++c) {
        unsigned char level[256];
        const int b = black[c], w = white[c];
        const float s = 255.0f / static_cast<float>(static_cast<long long>(w) - b);
        for (int i = 0; i < 256; ++i) {
            if (i <= b) {
                level[i] = 0;
            } else if (i >= w) {
                level[i] = 255;
            } else {
                const float v = static_cast<float>(i - b) * s;
                level[i] = static_cast<unsigned char>(v >= 255 ? 255 : v > 0 ? static_cast<int>(v) : 0);
            }
        }
        // Where black lies above white the upper range wins (it is filled
        // after the lower one).
        if (b >= w)
            for (int i = std::max(w, 0); i < 256; ++i) level[i] = 255;
        for (int i = 0; i < 256; ++i) m_tables[c][i] = gammaTable[level[i]];
    }
}

HRESULT CTonwertFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                             unsigned char** maskRows) {
    const bool outputWasChanged = OutputChanged();
    const bool inputWasChanged = InputChanged();
    ClearChangeFlags();
    const int pictureWidth = m_geoOutput.width, pictureHeight = m_geoOutput.height;
    // An empty picture has nothing to measure: the rows pass as the source
    // draws them.
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        const HRESULT hr = PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows);
        if (hr == S_OK) return S_OK;
        SetOutputChanged();
        SetInputChanged();
        return S_FALSE;
    }
    if (outputWasChanged || inputWasChanged || WorkBlock2() == nullptr) {
        if (!RefreshStatistics(pictureWidth, pictureHeight)) {
            if (outputWasChanged) SetOutputChanged();
            SetInputChanged();
            return S_FALSE;
        }
    }
    TonwertParams accepted, current;
    {
        auto lock = LockParameters();
        accepted = m_accepted;
        current = m_current;
    }
    BuildTables(accepted);

    const PDibBlock& block = *WorkBlock2();
    const int firstRow = std::max(0, -srcY), firstColumn = std::max(0, -srcX);
    const int rowCount = std::min(height, block.Height() - srcY);
    const int columnCount = std::min(width, block.Width() - srcX);
    const bool perChannel = current.autoContrastRGB;
    const unsigned char* tableB = m_tables[perChannel ? 3 : 0];
    const unsigned char* tableG = m_tables[perChannel ? 2 : 0];
    const unsigned char* tableR = m_tables[perChannel ? 1 : 0];
    rowbands::Outcome outcome = rowbands::Outcome::kDone;
    if (rowCount > firstRow) {
        outcome = rowbands::Run(rowCount - firstRow, 16, m_bStop, [&](const rowbands::Band& band) {
            for (int k = band.last - 1 + firstRow; k >= band.first + firstRow; --k) {
                if (band.Stopped()) return;
                if (columnCount <= firstColumn) continue;
                if (rows != nullptr) {
                    const unsigned char* s = block.PixelRows()[srcY + k] + 3 * (srcX + firstColumn);
                    unsigned char* d = rows[destY + k] + 3 * (destX + firstColumn);
                    // Locals, so that the byte stores cannot make the
                    // compiler read the tables' places and the count again.
                    const unsigned char* const b = tableB;
                    const unsigned char* const g = tableG;
                    const unsigned char* const r = tableR;
                    const int count = columnCount - firstColumn;
                    for (int x = 0; x < count; ++x, s += 3, d += 3) {
                        d[0] = b[s[0]];
                        d[1] = g[s[1]];
                        d[2] = r[s[2]];
                    }
                }
                if (maskRows != nullptr) {
                    std::copy(block.MaskRows()[srcY + k] + srcX + firstColumn,
                              block.MaskRows()[srcY + k] + srcX + columnCount,
                              maskRows[destY + k] + destX + firstColumn);
                }
            }
        });
    }
    if (outcome != rowbands::Outcome::kDone) {
        SetOutputChanged();
        return S_FALSE;
    }
    return S_OK;
}
