// The histogram equalisation filter.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <vector>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/tone/ColourRows.h"
#include "VeviVevade/color/tone/ToneFilters.h"

namespace {

// "Intensity=%.3d"; the one-slider page keeps it in 0..100.
constexpr ParameterKey kHistoKeys[] = {
    {"Intensity", ParameterType::kInt, offsetof(HistoParams, intensity), 0, 100, 0, 3, ""},
};

using colourrows::Luminance;

}  // namespace

OZMAR_REGISTER_FILTER(Histo) = {OZMAR_FILTER_IDENTITY(Histo, "{DA95A074-A9D3-43AB-A728-06933CF15B7D}", 19, 5000, 33,
                                                      "icons_tonaladj", "IDS_HISTO_NAME", "TransDialog.Page"),
                                &CreateFilterObject<CHistoFilter>,
                                {kHistoKeys, 30}};

// The accepted intensity starts at -1, outside the 0..100 range of the key table, so it differs
// from the default of 0.
CHistoFilter::CHistoFilter() : CTableParameterFilter<HistoParams>(g_registeredFilter_Histo, {-1}) {}

HRESULT CHistoFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CHistoFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows) {
    // Both passes read and write the destination rows in place, so the source must be pulled into
    // them first.
    if (PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows) != S_OK) return S_FALSE;
    int intensity;
    {
        auto lock = LockParameters();
        // Copied once under the lock, so a parameter change during the passes cannot mix two
        // intensities in one picture.
        intensity = m_accepted.intensity;
    }
    if (height <= 0) {
        ClearChangeFlags();
        return S_OK;
    }
    const bool pixels = rows != nullptr && width > 0;

    // Pass 1: the luminance histogram, counted per band and added up.
    std::fill(m_histogram, m_histogram + 256, 0);
    std::mutex sumLock;
    const auto counted = rowbands::Run(height, 16, m_bStop, [&](const rowbands::Band& band) {
        // Each band counts into its own array and takes the lock just once, for the final
        // addition, so the pixel loop runs without locking. A stopped band returns before adding.
        int32_t counts[256] = {};
        for (int k = band.last - 1; k >= band.first; --k) {
            if (band.Stopped()) return;
            if (!pixels) continue;
            const unsigned char* p = rows[destY + k] + 3 * destX;
            for (int x = 0; x < width; ++x, p += 3) ++counts[Luminance(p)];
        }
        std::lock_guard<std::mutex> lock(sumLock);
        for (int i = 0; i < 256; ++i) m_histogram[i] += counts[i];
    });
    // A stop here leaves the pulled pixels unmapped and the change flags set.
    if (counted != rowbands::Outcome::kDone) return S_FALSE;

    // The cumulative curve of the counts raised to the exponent, scaled to
    // 0..255 (single precision).
    const double exponent = intensity / 100.0;
    float cumulative[256];
    float sum = 0;
    for (int i = 0; i < 256; ++i) {
        // Empty levels must be skipped because pow(0, 0) is 1: at intensity 0 each level in use
        // adds 1, and an empty one would add a step too.
        if (m_histogram[i] > 0) {
            // An exponent far outside the pages' range overflows single precision.
            const double term = std::pow(static_cast<double>(m_histogram[i]), exponent);
            sum += term > FLT_MAX ? HUGE_VALF : static_cast<float>(term);
        }
        cumulative[i] = sum;
    }
    // The last entry becomes 255. With 100 pixels at level 50, 300 at level 200 and intensity 100,
    // the sums 100 and 400 become 63.75 and 255.
    const float scale = 255.0f / cumulative[255];
    for (float& c : cumulative) c *= scale;

    // Every pixel's components scaled by cum[y] / y of its luminance y; as a
    // table of (luminance, component) so that the pass looks each byte up.
    std::vector<unsigned char> map(256 * 256, 0);
    // Starting at 1 avoids dividing by zero; row 0 stays zero, so pixels of luminance 0 turn
    // black.
    for (int y = 1; y < 256; ++y) {
        const float factor = cumulative[y] / static_cast<float>(y);
        for (int c = 0; c < 256; ++c) {
            // One factor for all three components keeps their ratios until the limit at 255. For
            // cumulative 63.75 at luminance 50 the factor is 1.275: component 80 gives 102, and
            // 220 is limited to 255.
            const float v = static_cast<float>(c) * factor + 0.5f;
            map[y * 256 + c] = v >= 255.0f ? 255 : v > 0 ? static_cast<unsigned char>(v) : 0;
        }
    }

    // Pass 2: the pixels.
    const auto mapped = rowbands::Run(height, 16, m_bStop, [&](const rowbands::Band& band) {
        for (int k = band.last - 1; k >= band.first; --k) {
            if (band.Stopped()) return;
            if (!pixels) continue;
            unsigned char* p = rows[destY + k] + 3 * destX;
            for (int x = 0; x < width; ++x, p += 3) {
                // The luminance is taken before the first byte is overwritten, so all three
                // lookups use the same table row.
                const unsigned char* m = &map[Luminance(p) * 256];
                p[0] = m[p[0]], p[1] = m[p[1]], p[2] = m[p[2]];
            }
        }
    });
    // After a stop in this pass some rows may already be mapped; the change flags stay set.
    if (mapped != rowbands::Outcome::kDone) return S_FALSE;
    ClearChangeFlags();
    return S_OK;
}
