// The background, mask inversion and transparency filters.
#include "VeviVevade/color/geometry/MaskFilters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// "Blue=%.3d , Green=%.3d, Red=%.3d, Transparency=%.3d", written when the
// buffer is longer than 220: the one-colour text of the background and the
// mask inversion, on their records.
constexpr ParameterKey kImgBgKeys[] = {
    {"Blue", ParameterType::kByte, offsetof(PasspartoutParams, blue), 0, 255, 180, 3, ""},
    {"Green", ParameterType::kByte, offsetof(PasspartoutParams, green), 0, 255, 180, 3, " , "},
    {"Red", ParameterType::kByte, offsetof(PasspartoutParams, red), 0, 255, 180, 3, ", "},
    {"Transparency", ParameterType::kInt, offsetof(PasspartoutParams, transparency), 0, 100, 0, 3, ", "},
};
// The offsets belong to InvertMaskParams, so this table fits only that record, although keys and
// separators equal those of the background's table.
constexpr ParameterKey kInvertMaskKeys[] = {
    {"Blue", ParameterType::kByte, offsetof(InvertMaskParams, blue), 0, 255, 255, 3, ""},
    {"Green", ParameterType::kByte, offsetof(InvertMaskParams, green), 0, 255, 255, 3, " , "},
    {"Red", ParameterType::kByte, offsetof(InvertMaskParams, red), 0, 255, 255, 3, ", "},
    {"Transparency", ParameterType::kInt, offsetof(InvertMaskParams, transparency), 0, 100, 0, 3, ", "},
};

// "Transparency=%.3d", written when the buffer is longer than 30: the
// percentage a factor gives (the sets hold the factor, not this value).
struct TransparencyShown {
    // Derived from the stored factor by PercentOf for each text output and not kept anywhere.
    int32_t percent;
};
constexpr ParameterKey kTransparencyKeys[] = {
    {"Transparency", ParameterType::kInt, offsetof(TransparencyShown, percent), 0, 100, 0, 3, ""},
};

}  // namespace

// ---- CImgBgFilter ----

OZMAR_REGISTER_FILTER(ImgBg) = {OZMAR_FILTER_IDENTITY(ImgBg, "{0C776E9F-3ADC-4C21-9D6B-DE2C111611EA}", 36, 5000, 34,
                                                      "icons_colorfiller", "IDS_IMGBG_NAME", "AdoptColor.Page"),
                                &CreateFilterObject<CImgBgFilter>,
                                {kImgBgKeys, 220}};

// Only colour and transparency are ever set (the table's keys); the current
// set's border mode stays on and its lengths 0, the accepted lengths 0.
CImgBgFilter::CImgBgFilter()
    : CMatFilter(g_registeredFilter_ImgBg, {false, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 255}) {}

// Compares only what AcceptParams copies. The accepted totals are raised to at least 1 there
// without touching the current set, so comparing whole records could report a change straight
// after accepting.
bool CImgBgFilter::IsParamChanged() {
    auto lock = LockParameters();
    const PasspartoutParams& c = m_current;
    const PasspartoutParams& a = m_accepted;
    return c.red != a.red || c.green != a.green || c.blue != a.blue || c.transparency != a.transparency;
}

// Copies the four settable values and leaves the other accepted fields in place, apart from
// limiting the totals. It also fixes the output size that Recompute and Blit work with: an
// accepted width of 100 with an original width of 120 gives 120 for both output widths.
void CImgBgFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted.red = m_current.red, m_accepted.green = m_current.green, m_accepted.blue = m_current.blue;
    m_accepted.transparency = m_current.transparency;
    m_accepted.totalHori = std::clamp(m_accepted.totalHori, 1, 999);
    m_accepted.totalVerti = std::clamp(m_accepted.totalVerti, 1, 999);
    FilterGeometry& o = m_geoOutput;
    o.width = o.origWidth = std::max(m_geoAccepted.width, m_geoAccepted.origWidth);
    o.height = o.origHeight = std::max(m_geoAccepted.height, m_geoAccepted.origHeight);
    o.hotspotX = o.hotspotY = 0;
}

HRESULT CImgBgFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CImgBgFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    PasspartoutParams p;
    {
        // The set is copied under the lock, so colour and transparency belong together and the
        // lock is not held during the calculation.
        auto lock = LockParameters();
        p = m_accepted;
    }
    passpartout::FrameColour(color, p.red, p.green, p.blue, p.transparency);
    return S_OK;
}

// Builds the whole output picture in work block 1: clear, pull the source into the top left
// corner, then blend the background in place, row by row. Blit cuts the requested rectangle out of
// it afterwards.
CMatFilter::Outcome CImgBgFilter::Recompute() {
    PasspartoutParams p;
    {
        auto lock = LockParameters();
        p = m_accepted;
    }
    const int ow = m_geoOutput.width, oh = m_geoOutput.height;
    // An empty output counts as complete without preparing a block, which is why Blit tests
    // m_pWork1 again before copying.
    if (ow <= 0 || oh <= 0) return Outcome::kComplete;
    PrepareWorkBlocks(ow, oh, 0, 0);
    PDibBlock& block = *m_pWork1;
    // The source fills only the accepted width and height, while the output may be larger; the
    // area beyond must be in the cleared state before blending, not hold an earlier picture.
    block.Clear();
    const int aw = m_geoAccepted.width, ah = m_geoAccepted.height;
    // A missing source or an empty accepted size is no failure: the background is then blended
    // into the cleared block alone.
    if (aw > 0 && ah > 0 && m_pSource != nullptr &&
        m_pSource->Blit(0, 0, 0, 0, aw, ah, block.PixelRows(), block.MaskRows()) != S_OK)
        return Outcome::kSourceFailed;
    const unsigned char bgr[3] = {p.blue, p.green, p.red};
    const auto outcome = rowbands::Run(oh, 32, m_bStop, [&](const rowbands::Band& band) {
        for (int y = band.first; y < band.last; ++y) {
            if (band.Stopped()) return;
            passpartout::BlendUnder(block.PixelRows(), block.MaskRows(), y, y + 1, 0, ow - 1, bgr, p.transparency);
        }
    });
    // After a stop some rows are blended and others are not; kStopped lets Blit report the pull as
    // incomplete.
    return outcome == rowbands::Outcome::kDone ? Outcome::kComplete : Outcome::kStopped;
}

HRESULT CImgBgFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows) {
    bool complete = true;
    if (OutputChanged() || InputChanged() || !m_pWork1) {
        const Outcome outcome = Recompute();
        if (outcome == Outcome::kSourceFailed) return S_FALSE;  // flags kept: the next pull computes again
        complete = outcome == Outcome::kComplete;
    }
    // The copy also runs after a stopped computation, so the caller receives the rows as far as
    // they got, but FinishPull is told that the pull is incomplete.
    if (m_pWork1 && !CopyOutOfBlock(*m_pWork1, m_geoOutput.width, m_geoOutput.height, destX, destY, srcX, srcY, width,
                                    height, rows, maskRows))
        complete = false;
    return FinishPull(complete);
}

// ---- CInvertMaskFilter ----

OZMAR_REGISTER_FILTER(InvertMask) = {
    OZMAR_FILTER_IDENTITY(InvertMask, "{94D2FD22-AF3A-458B-B907-6055B0E5AC95}", 37, 5000, 36, "icons_invmask",
                          "IDS_INVERTMASK_NAME", "AdoptColor.Page"),
    &CreateFilterObject<CInvertMaskFilter>,
    {kInvertMaskKeys, 220}};

CInvertMaskFilter::CInvertMaskFilter()
    : CTableParameterFilter<InvertMaskParams>(g_registeredFilter_InvertMask, {0, 0, 0, 255}) {}

// Mixes the pixel with the set colour and moves the mask towards its inverse by T percent: T = 0
// keeps the mask, T = 100 gives 255 - m. With m = 51 and T = 25, t is 15300 and u is 1275; a
// channel of 100 mixed with 255 becomes 111, and the mask becomes 8925 / 100 = 89.
void CInvertMaskFilter::InvertPixel(unsigned char* bgr, unsigned char& mask, const Params& p) {
    const int m = mask, T = p.transparency;
    const int t = (255 - m) * (100 - T);
    const int u = m * T;
    if (t + u > 0) {
        const int colour[3] = {p.blue, p.green, p.red};
        for (int k = 0; k < 3; ++k) bgr[k] = static_cast<unsigned char>((bgr[k] * t + colour[k] * u) / (t + u));
        mask = static_cast<unsigned char>((m * (100 - T) + (255 - m) * T) / 100);
    } else {
        // For T in 0..100 the sum is zero only at m = 255, T = 0 and at m = 0, T = 100. The mask
        // formula would give 255 there too; the branch avoids dividing by zero and leaves the
        // colour as it is.
        mask = 255;
    }
}

// The base class takes over the parameters; added here is the output size, which Blit uses both
// for its work block and as the limit of the copy.
void CInvertMaskFilter::AcceptParams() {
    auto lock = LockParameters();
    CTableParameterFilter<InvertMaskParams>::AcceptParams();
    FilterGeometry& o = m_geoOutput;
    o.width = o.origWidth = std::max(m_geoAccepted.width, m_geoAccepted.origWidth);
    o.height = o.origHeight = std::max(m_geoAccepted.height, m_geoAccepted.origHeight);
    o.hotspotX = o.hotspotY = 0;
}

HRESULT CInvertMaskFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CInvertMaskFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    Params p;
    {
        auto lock = LockParameters();
        p = m_accepted;
    }
    // The order blue, green, red matches the pixel rows, so a single colour goes through the same
    // arithmetic as the picture, with alpha in the role of the mask.
    unsigned char bgr[3] = {color.blue, color.green, color.red};
    InvertPixel(bgr, color.alpha, p);
    color.blue = bgr[0], color.green = bgr[1], color.red = bgr[2];
    return S_OK;
}

// Keeps the inverted picture at full output size in work block 2, so later calls for other
// rectangles only copy while no change flag is set.
HRESULT CInvertMaskFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                unsigned char** rows, unsigned char** maskRows) {
    const int ow = m_geoOutput.width, oh = m_geoOutput.height;
    if (!m_pWork2 || OutputChanged() || InputChanged()) {
        // Remembered before the flags are cleared, so that a failed pull can restore the output
        // flag; a missing block counts as a changed output.
        const bool outputWasChanged = OutputChanged() || !m_pWork2;
        ClearChangeFlags();
        if (ow <= 0 || oh <= 0) return S_OK;
        PrepareWorkBlocks(0, 0, ow, oh);
        PDibBlock& block = *m_pWork2;
        block.Clear();
        if (PullFromSource(0, 0, 0, 0, ow, oh, block.PixelRows(), block.MaskRows()) != S_OK) {
            // Work block 2 exists by now but holds no finished result. Without a flag set again,
            // the next call would skip the computation and copy it out.
            SetInputChanged();
            if (outputWasChanged) SetOutputChanged();
            return S_FALSE;
        }
        Params p;
        {
            auto lock = LockParameters();
            p = m_accepted;
        }
        // Inverts in place. Each pixel depends only on its own colour and mask, so the bands can
        // work on their rows independently.
        rowbands::Run(oh, 32, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                unsigned char* q = block.PixelRows()[y];
                unsigned char* m = block.MaskRows()[y];
                for (int x = 0; x < ow; ++x) InvertPixel(q + 3 * x, m[x], p);
            }
        });
    }
    // No stop test: the copy runs through.
    if (m_pWork2 && srcX >= 0 && srcY >= 0 && destX >= 0 && destY >= 0) {
        // Clips to the picture's right edge: with ow = 100, srcX = 90 and width = 20, 10 columns
        // are copied. A start beyond the edge gives zero or less, and the loop condition then
        // prevents any copy.
        const int copyColumns = std::min(width, ow - srcX);
        // The row count is clipped the same way; if srcY is at or below the bottom edge, r starts
        // negative and nothing is copied. Destination pixels outside the clipped area are not
        // written.
        for (int r = std::min(height, oh - srcY) - 1; r >= 0 && copyColumns > 0; --r) {
            if (rows != nullptr)
                std::memcpy(rows[destY + r] + 3 * destX, m_pWork2->PixelRows()[srcY + r] + 3 * srcX,
                            3 * static_cast<std::size_t>(copyColumns));
            if (maskRows != nullptr)
                std::memcpy(maskRows[destY + r] + destX, m_pWork2->MaskRows()[srcY + r] + srcX,
                            static_cast<std::size_t>(copyColumns));
        }
    }
    ClearChangeFlags();
    return S_OK;
}

// ---- CTransparencyFilter ----

namespace {

// The factor v scales the distance of the mask from 255: v = 255 keeps m, v = 0 gives 255. For v =
// 127 and m = 55, 127 * 200 / 255 is 99, so the result is 156.
inline unsigned char Faded(unsigned char v, unsigned char m) { return static_cast<unsigned char>(255 - v * (255 - m) / 255); }

// Undoes the conversion in SetParameters for every percentage 0..100: the factor was rounded down,
// so 255 - v is rounded up and the division returns to the same number. 50 is stored as 127 and
// read back as 128 * 100 / 255 = 50.
inline int PercentOf(unsigned char v) { return (255 - v) * 100 / 255; }

}  // namespace

OZMAR_REGISTER_FILTER(Transparency) = {
    OZMAR_FILTER_IDENTITY(Transparency, "{358792E2-A884-11D1-8B98-006097818B85}", 34, 5000, 6, "icons_transpar",
                          "IDS_TRANS_NAME", "TransDialog.Page"),
    &CreateFilterObject<CTransparencyFilter>,
    {kTransparencyKeys, 30}};

CTransparencyFilter::CTransparencyFilter() { SetClassId(g_registeredFilter_Transparency.identity.clsid); }

bool CTransparencyFilter::IsParamChanged() {
    auto lock = LockParameters();
    return m_current != m_accepted;
}

void CTransparencyFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
}

HRESULT CTransparencyFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CTransparencyFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    unsigned char v;
    {
        auto lock = LockParameters();
        v = m_accepted;
    }
    color.alpha = Faded(v, color.alpha);
    return S_OK;
}

// Works directly in the caller's rows without a work block: the source delivers pixels and mask
// there, then the mask alone is remapped. Every call therefore pulls again, and a stop can leave
// the mask partly remapped.
HRESULT CTransparencyFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                  unsigned char** rows, unsigned char** maskRows) {
    if (PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows) != S_OK) return S_FALSE;
    unsigned char v;
    {
        auto lock = LockParameters();
        v = m_accepted;
    }
    // The factor is fixed for the whole call, so the 256 possible mask values are worked out once
    // instead of dividing for each pixel.
    unsigned char table[256];
    for (int m = 0; m < 256; ++m) table[m] = Faded(v, static_cast<unsigned char>(m));
    const bool ok = colourrows::MapRows(destY, height, m_bStop, [&](int y) {
        if (maskRows == nullptr || width <= 0) return;
        // The row numbers start at destY, which is passed to MapRows, so only the column offset is
        // added here.
        unsigned char* m = maskRows[y] + destX;
        for (int x = 0; x < width; ++x) m[x] = table[m[x]];
    });
    if (!ok) return S_FALSE;  // flags untouched
    ClearChangeFlags();
    return S_OK;
}

// The number after "Transparency=" (0 when missing, unreadable or beyond 32
// bits), its low 8 bits as the percentage.
HRESULT CTransparencyFilter::SetParameters(const char* text, int /*flag*/) {
    if (text == nullptr) return E_POINTER;
    int32_t value = 0;
    if (const char* found = std::strstr(text, "Transparency=")) {
        if (filter_text::ReadIntAfterKey(found, "Transparency", &value) == filter_text::KeyValue::kOutOfRange)
            filter_text::TraceOutOfRangeValue(Name(), "Transparency", text);
    }
    // Only the low byte counts: 300 becomes 44, and 256 becomes 0.
    const int percent = static_cast<unsigned char>(static_cast<uint32_t>(value) & 0xFF);
    auto lock = LockParameters();
    // Stores the factor that Faded multiplies by: 30 percent gives 70 * 255 / 100 = 178. A
    // percentage above 100 makes the product negative and wraps into the byte: 200 gives -255,
    // stored as 1.
    m_current = static_cast<unsigned char>(static_cast<uint32_t>((100 - percent) * 255 / 100) & 0xFF);
    return S_OK;
}

HRESULT CTransparencyFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    // The table's offset refers to TransparencyShown, so the percentage has to be placed in such a
    // record; the stored factor cannot be passed directly.
    const TransparencyShown shown{PercentOf(m_current)};
    return WriteTableParameters(g_registeredFilter_Transparency.parameters, &shown, buffer, length);
}

HRESULT CTransparencyFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    // Reports the set that Blit and TransformColor use, which differs from the current one until
    // AcceptParams runs.
    const TransparencyShown shown{PercentOf(m_accepted)};
    return WriteTableParameters(g_registeredFilter_Transparency.parameters, &shown, buffer, length);
}
