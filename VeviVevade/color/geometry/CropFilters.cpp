/*
 * Crops or shifts a picture by announcing changed geometry and translating requests, without
 * touching a pixel here. The crop holds a current and an accepted record behind one parameter
 * lock: text is read into the current one, AcceptParams fits it to the ratio, copies it to the
 * accepted one and derives the output size from m_geoAccepted, which must be set by then. Size
 * queries and Blit work from the accepted record, so an edit moves nothing until it is accepted.
 * The offset changes only the output hotspot, and the last filter supplies just an identity and
 * empty answers.
 */
#include "VeviVevade/color/geometry/CropFilters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The crop's text is its CropMargins record, written only into buffers
// longer than 200.
constexpr ParameterTable kCropParameters =
    RecordParameterTable(kParameterRecordForm<CropMargins, ParseCropMargins, FormatCropMargins>, 200);
// "OffsetX=%.3d, OffsetY=%.3d"; the offset page keeps each in -20..20.
constexpr ParameterKey kOffsetKeys[] = {
    {"OffsetX", ParameterType::kInt, offsetof(OffsetParams, x), -20, 20, 0, 3, ""},
    {"OffsetY", ParameterType::kInt, offsetof(OffsetParams, y), -20, 20, 0, 3, ", "},
};

// floor(value + 0.5) as an int, held to the int range.
int32_t RoundHalfUp(double value) {
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    const double rounded = std::floor(value + 0.5);
    // Converting a double outside the int range is undefined, so both ends are held first. The
    // negated comparison is also true for NaN, which therefore gives the minimum.
    if (!(rounded > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(rounded < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

// The tolerance is absolute: margins 0.5 and 0.50005 count as equal, 0.5 and 0.5002 do not.
bool Differs(double a, double b) { return std::fabs(a - b) > 0.0001; }

// Both records of a new crop: the whole picture, no ratio (1.0 kept), no
// orientation to adjust, no dialog size.
CropMargins FreshCropMargins() {
    CropMargins initial;
    initial.fixRatioOn = false;
    initial.fixRatio = 1.0;
    initial.adjustOri = -1;
    initial.dlgSizeX = 0;
    initial.dlgSizeY = 0;
    return initial;
}

}  // namespace

// ---- CCropFilter ----

OZMAR_REGISTER_FILTER(Crop) = {OZMAR_FILTER_IDENTITY(Crop, "{8E05F821-C237-11D1-8BAE-006097818B85}", 5, 200, 15,
                                                     "icons_crop", "IDS_CROP_NAME", nullptr),
                               &CreateFilterObject<CCropFilter>, kCropParameters};

// Copying the accepted record over the current one makes both start equal, so a new crop reports
// no parameter change.
CCropFilter::CCropFilter() : CTableParameterFilter(g_registeredFilter_Crop, FreshCropMargins()) {
    m_current = m_accepted;
}

HRESULT CCropFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

// Returns a copy made under the lock, so the caller can read it afterwards without holding the
// lock.
CropMargins CCropFilter::CurrentMargins() const {
    auto lock = LockParameters();
    return m_current;
}

CropMargins CCropFilter::AcceptedMargins() const {
    auto lock = LockParameters();
    return m_accepted;
}

// The record is read by the table; the crop's own rules stay here: with
// fixRatioOn and a known input size the margins are fitted to the ratio at
// once, and the dialog sizes go into the accepted record at once.
HRESULT CCropFilter::SetParameters(const char* text, int /*flag*/) {
    auto lock = LockParameters();
    // The text is read into a copy, so a failed read returns with both records untouched.
    CropMargins read = m_current;
    const HRESULT hr = ReadTableParameters(m_descriptor.parameters, text, &read, static_cast<const char*>(Name()));
    if (hr != S_OK) return hr;
    // While the input size is unknown the margins are stored as read, and AcceptParams does the
    // fitting.
    if (read.fixRatioOn && m_geoInput.width > 0 && m_geoInput.height > 0) {
        FitMarginsToRatio(read.fixRatio, m_geoInput.width, m_geoInput.height, m_geoInput.width, m_geoInput.height,
                          read.leftMargin, read.bottomMargin, read.rightMargin, read.topMargin);
    }
    m_current = read;
    m_accepted.dlgSizeX = read.dlgSizeX;
    m_accepted.dlgSizeY = read.dlgSizeY;
    return S_OK;
}

// The crop's own rule: the current record shows the accepted dialog sizes.
HRESULT CCropFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    // The same length limit as for writing the text: with a minimum of 200, a length of 200 leaves
    // the current record alone and 201 updates it.
    if (length > m_descriptor.parameters.minimumLength && buffer != nullptr) {
        m_current.dlgSizeX = m_accepted.dlgSizeX;
        m_current.dlgSizeY = m_accepted.dlgSizeY;
    }
    return WriteTableParameters(m_descriptor.parameters, &m_current, buffer, length);
}

bool CCropFilter::IsParamChanged() {
    auto lock = LockParameters();
    const CropMargins& c = m_current;
    const CropMargins& a = m_accepted;
    // The dialog sizes are left out on purpose of this comparison; a new field that should trigger
    // an accept has to be added here.
    return Differs(c.leftMargin, a.leftMargin) || Differs(c.rightMargin, a.rightMargin) ||
           Differs(c.bottomMargin, a.bottomMargin) || Differs(c.topMargin, a.topMargin) ||
           Differs(c.fixRatio, a.fixRatio) || c.fixRatioOn != a.fixRatioOn || c.shrinkAlpha != a.shrinkAlpha ||
           c.adjustOri != a.adjustOri || c.landscape != a.landscape;
}

void CCropFilter::AcceptParams() {
    auto lock = LockParameters();
    const FilterGeometry& in = m_geoAccepted;
    // Fitted again because the accepted size can differ from the input size SetParameters used.
    // This comes before the copy below, so both records end up with the fitted margins.
    if (m_current.fixRatioOn && in.width > 0 && in.height > 0) {
        FitMarginsToRatio(m_current.fixRatio, in.width, in.height, in.width, in.height, m_current.leftMargin,
                          m_current.bottomMargin, m_current.rightMargin, m_current.topMargin);
    }
    // The dialog sizes are in the accepted record already.
    const int32_t dlgSizeX = m_accepted.dlgSizeX;
    const int32_t dlgSizeY = m_accepted.dlgSizeY;
    // The whole-record copy also brings the current record's dialog sizes, so the saved ones are
    // put back after it.
    m_accepted = m_current;
    m_accepted.dlgSizeX = dlgSizeX;
    m_accepted.dlgSizeY = dlgSizeY;

    const CropMargins& a = m_accepted;
    // The part cut away is rounded, not the part kept. Width 1000 with margins 0.1 and 0.9 cuts
    // 200 and keeps 800; width 101 with margins 0 and 0.5 cuts 50.5, rounded to 51, and keeps 50.
    // SetMaxsize rounds the same way and should change together with this.
    const int32_t cutX = RoundHalfUp(in.width * (a.leftMargin + 1 - a.rightMargin));
    const int32_t cutY = RoundHalfUp(in.height * (a.bottomMargin + 1 - a.topMargin));
    int32_t width = in.width - cutX;
    int32_t height = in.height - cutY;
    // A kept part that rounds to no pixel gives ten pixels.
    if (width < 1) width = 10;
    if (height < 1) height = 10;
    m_geoOutput.width = m_geoOutput.origWidth = width;
    m_geoOutput.height = m_geoOutput.origHeight = height;
    m_geoOutput.hotspotX = 0;
    m_geoOutput.hotspotY = 0;
}

void CCropFilter::GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) {
    CropMargins a;
    {
        auto lock = LockParameters();
        a = m_accepted;
    }
    if (a.shrinkAlpha) {
        if (srcWidth != nullptr) *srcWidth = 32767;
        if (srcHeight != nullptr) *srcHeight = 32767;
        return;
    }
    // The inverse of the cut: 800 wanted with margins 0.1 and 0.9 asks for 800 / 0.8 = 1000. The
    // floor of 0.001 keeps equal or crossed margins from dividing by zero or giving a negative
    // size.
    if (srcWidth != nullptr) *srcWidth = RoundHalfUp(width / std::max(a.rightMargin - a.leftMargin, 0.001));
    if (srcHeight != nullptr) *srcHeight = RoundHalfUp(height / std::max(a.topMargin - a.bottomMargin, 0.001));
}

HRESULT CCropFilter::SetMaxsize(int width, int height) {
    m_geoInput.maxWidth = width;
    m_geoInput.maxHeight = height;
    if (m_pDest == nullptr) return S_OK;
    CropMargins a;
    {
        auto lock = LockParameters();
        a = m_accepted;
    }
    // The lock is already released here, so it is not held during the call into the next filter.
    m_pDest->SetMaxsize(width - RoundHalfUp(width * (a.leftMargin + 1 - a.rightMargin)),
                        height - RoundHalfUp(height * (a.bottomMargin + 1 - a.topMargin)));
    return S_OK;
}

HRESULT CCropFilter::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double scale) {
    if (width == nullptr || height == nullptr) return E_POINTER;
    CropMargins a;
    {
        auto lock = LockParameters();
        a = m_accepted;
    }
    // The kept height is held to 0.001 as in GetSrcSizeForDestSize, so an
    // empty cut never sends an infinite scale downstream.
    const double keptScale = scale * (a.rightMargin - a.leftMargin) / std::max(a.topMargin - a.bottomMargin, 0.001);
    // These stay -1 when there is no next filter, and the caller then gets -1 for both sizes.
    int destWidth = -1;
    int destHeight = -1;
    if (m_pDest != nullptr) m_pDest->GetBestFitPictureSizeWithCurrentParameters(&destWidth, &destHeight, keptScale);
    if (destWidth > 0 && destHeight > 0) {
        // Turns the size wanted for the kept part back into one for the uncut picture; with
        // shrinkAlpha this yields 32767 x 32767.
        GetSrcSizeForDestSize(destWidth, destHeight, width, height);
    } else {
        *width = -1;
        *height = -1;
    }
    return S_OK;
}

HRESULT CCropFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                          unsigned char** maskRows) {
    double left;
    double bottom;
    {
        auto lock = LockParameters();
        left = m_accepted.leftMargin;
        bottom = m_accepted.bottomMargin;
    }
    // With width 1000 and a left margin of 0.1, column 0 of the output is column 100 of the
    // source. Only the source position moves; the destination and the size pass unchanged and are
    // not clipped to the kept part.
    const int32_t offX = RoundHalfUp(m_geoAccepted.width * left);
    const int32_t offY = RoundHalfUp(m_geoAccepted.height * bottom);
    if (m_pSource != nullptr) {
        const HRESULT hr = m_pSource->Blit(destX, destY, srcX + offX, srcY + offY, width, height, rows, maskRows);
        // A failed pull keeps the change flags.
        if (hr != S_OK) return S_FALSE;
    }
    // Also reached without a source, where nothing is drawn and the answer is still S_OK.
    ClearChangeFlags();
    return S_OK;
}

// ---- COffsetFilter ----

OZMAR_REGISTER_FILTER(Offset) = {OZMAR_FILTER_IDENTITY(Offset, "{39954481-B9CB-11D1-8BA8-006097818B85}", 35, 5000, 21,
                                                       "icons_shift", "IDS_OFFSET_NAME", "HundKDialog.Page"),
                                 &CreateFilterObject<COffsetFilter>,
                                 {kOffsetKeys, 30}};

COffsetFilter::COffsetFilter() : CTableParameterFilter<OffsetParams>(g_registeredFilter_Offset, {0, 0}) {}

HRESULT COffsetFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

void COffsetFilter::AcceptParams() {
    auto lock = LockParameters();
    // The base call comes first because it brings the new pair into m_accepted, which the lines
    // below read.
    CTableParameterFilter<OffsetParams>::AcceptParams();
    // A relative move: hotspot 10 with x = 3 becomes 7, so running it twice on the same geometry
    // would shift it twice.
    m_geoOutput.hotspotX -= m_accepted.x;
    m_geoOutput.hotspotY -= m_accepted.y;
}

// ---- CZeroFilter ----

OZMAR_REGISTER_FILTER(Zero) = {
    OZMAR_FILTER_IDENTITY(Zero, "{B8D09B50-97CE-11D1-8B87-006097818B85}", 43, 5000, 0, nullptr, nullptr, nullptr),
    nullptr,
    {}};

// This class has no parameter table base to hand its descriptor to, so it takes its class id from
// the registration itself.
CZeroFilter::CZeroFilter() { SetClassId(g_registeredFilter_Zero.identity.clsid); }

HRESULT CZeroFilter::CreateDialog(REFIID, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
}

// Reports success with the buffer untouched, so a caller must not expect a terminated string in
// it.
HRESULT CZeroFilter::GetAcceptedParameters(char*, int) { return S_OK; }
