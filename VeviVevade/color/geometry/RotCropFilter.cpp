// The rotate-and-crop composite.
#include "VeviVevade/color/geometry/RotCropFilter.h"

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/geometry/CropFilters.h"
#include "VeviVevade/color/geometry/RotateFilter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The composite's text is its RotCropParams record, written only into
// buffers longer than 200.
constexpr ParameterTable kRotCropParameters =
    RecordParameterTable(kParameterRecordForm<RotCropParams, ParseRotCropParams, FormatRotCropParams>, 200);
// The rotation text handed inward: at most 100 characters.
constexpr int kRotationTextLength = 101;

// Takes the one reference that the composite holds on each inner filter; ReleaseInner gives it
// back. The cast names the interface whose AddRef is meant.
template <class Filter>
Filter* MakeInner() {
    Filter* filter = new Filter();
    static_cast<IAnimFilter*>(filter)->AddRef();
    return filter;
}

// Accepts null and leaves null behind, so it can run on a member that was never filled and twice
// on the same one.
template <class Filter>
void ReleaseInner(Filter*& filter) {
    if (filter != nullptr) static_cast<IAnimFilter*>(filter)->Release();
    filter = nullptr;
}

}  // namespace

OZMAR_REGISTER_FILTER(RotCrop) = {OZMAR_FILTER_IDENTITY(RotCrop, "{23E8902B-5EC2-11D2-8612-0000B439FA73}", 0, 200, 16,
                                                        "icons_bildlage", "IDS_ROTCROP_NAME", nullptr),
                                  &CreateFilterObject<CRotCropFilter>, kRotCropParameters};

// The defaults go into the composite's record only; the inner crop and rotation are handed texts
// first by SetParameters.
CRotCropFilter::CRotCropFilter() {
    CropMargins& crop = m_params.crop;
    crop.leftMargin = 0.0;
    crop.rightMargin = 1.0;
    crop.bottomMargin = 0.0;
    crop.topMargin = 1.0;
    crop.shrinkAlpha = false;
    crop.fixRatioOn = false;
    crop.fixRatio = 1.0;
    crop.adjustOri = 1;
    crop.landscape = true;
    crop.dlgSizeX = 100;
    crop.dlgSizeY = 100;
    m_params.mirrored = false;
    m_params.angle = 0.0;
    m_params.rot1X = 0.25;
    m_params.rot1Y = 0.5;
    m_params.rot2X = 0.75;
    m_params.rot2Y = 0.5;
    SetClassId(g_registeredFilter_RotCrop.identity.clsid);

    try {
        m_pCrop = MakeInner<CCropFilter>();
        m_pRotate = MakeInner<CRotateFilter>();
        m_pOffset = MakeInner<COffsetFilter>();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the filters made
        // so far are released here. The members start as null, which lets ReleaseInner pass over
        // those not yet made.
        ReleaseInner(m_pCrop);
        ReleaseInner(m_pRotate);
        ReleaseInner(m_pOffset);
        throw;
    }
    // Only the two inner links are made here. The rotation's source and the crop's destination
    // stay open for the composite's neighbours.
    m_pRotate->SetDest(static_cast<IAnimFilterSrcCallsThis*>(m_pOffset));
    m_pOffset->SetDest(static_cast<IAnimFilterSrcCallsThis*>(m_pCrop));
    // A sheared result is 2 columns and 6 rows larger than its orig size in
    // CRotateFilter::ComputeGeometry; 1 and 3 are the halves that lie before the picture. The text
    // is set once and does not follow the angle.
    m_pOffset->SetParameters("OffsetX=001, OffsetY=003", 1);
}

CRotCropFilter::~CRotCropFilter() {
    // The inner links hold references on one another: undone first.
    m_pRotate->SetDest(nullptr);
    m_pCrop->SetSource(nullptr);
    m_pOffset->SetSource(nullptr);
    m_pOffset->SetDest(nullptr);
    // The references taken by MakeInner go last, after the links are undone, because the calls
    // above still need all three objects.
    ReleaseInner(m_pCrop);
    ReleaseInner(m_pRotate);
    ReleaseInner(m_pOffset);
}

HRESULT CRotCropFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CRotCropFilter::QueryDest(REFIID riid, void** out) { return m_pCrop->QueryDest(riid, out); }

HRESULT CRotCropFilter::QuerySource(REFIID riid, void** out) { return m_pRotate->QuerySource(riid, out); }

// The crop stores the destination, but the destination is told that the composite is its source,
// so the neighbour never links to the inner crop directly. A null destination clears the crop's
// link and notifies nobody.
HRESULT CRotCropFilter::SetDest(IUnknown* dest) {
    m_pCrop->SetMeAsDest(dest);
    IAnimFilterSrcCallsThis* to = nullptr;
    if (dest != nullptr &&
        SUCCEEDED(dest->QueryInterface(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&to))) && to) {
        to->SetMeAsSrc(GetUnknown());
        // Gives back the reference that QueryInterface added; the link itself is left to
        // SetMeAsSrc.
        to->Release();
    }
    return S_OK;
}

// The mirror image of SetDest: the rotation stores the source, and the source is told that the
// composite is its destination.
HRESULT CRotCropFilter::SetSource(IUnknown* source) {
    m_pRotate->SetMeAsSrc(source);
    IAnimFilterDestCallsThis* from = nullptr;
    if (source != nullptr &&
        SUCCEEDED(source->QueryInterface(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&from))) && from) {
        from->SetMeAsDest(GetUnknown());
        from->Release();
    }
    return S_OK;
}

HRESULT CRotCropFilter::SetSize(int width, int height) { return m_pRotate->SetSize(width, height); }

HRESULT CRotCropFilter::SetHotspot(int x, int y) { return m_pRotate->SetHotspot(x, y); }

HRESULT CRotCropFilter::SetOrigsize(int width, int height) { return m_pRotate->SetOrigsize(width, height); }

// The one geometry call that also leaves a copy in the composite's own input geometry; the others
// are only passed on.
HRESULT CRotCropFilter::SetMaxsize(int width, int height) {
    m_geoInput.maxWidth = width;
    m_geoInput.maxHeight = height;
    return m_pRotate->SetMaxsize(width, height);
}

// The rotation asks its own destination and scales the answer by its input to output ratio. With
// 100 x 200 turned into 200 x 100, an answer of 50 x 40 becomes 25 x 80.
HRESULT CRotCropFilter::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double scale) {
    return m_pRotate->GetBestFitPictureSizeWithCurrentParameters(width, height, scale);
}

HRESULT CRotCropFilter::SetScaleFactor(double factor) { return m_pRotate->SetScaleFactor(factor); }

HRESULT CRotCropFilter::LockTarget() { return m_pCrop->LockTarget(); }

HRESULT CRotCropFilter::UnlockTarget() { return m_pCrop->UnlockTarget(); }

HRESULT CRotCropFilter::SetMeAsSrc(IUnknown* source) { return m_pRotate->SetMeAsSrc(source); }

HRESULT CRotCropFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                             unsigned char** maskRows) {
    return m_pCrop->Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
}

HRESULT CRotCropFilter::StopBlit(bool stop) { return m_pCrop->StopBlit(stop); }

HRESULT CRotCropFilter::IsChanged(bool* changed, int& version, bool track) {
    return m_pCrop->IsChanged(changed, version, track);
}

HRESULT CRotCropFilter::GetPictureInfo(int* width, int* height, int* hotspotX, int* hotspotY, int* origWidth,
                                       int* origHeight) {
    return m_pCrop->GetPictureInfo(width, height, hotspotX, hotspotY, origWidth, origHeight);
}

HRESULT CRotCropFilter::SetMeAsDest(IUnknown* dest) { return m_pCrop->SetMeAsDest(dest); }

// The record is read by the table; the composite's own rule is the split:
// the crop part goes to the inner crop, the angle (radians, negated when
// mirrored) in degrees to the inner rotation, both with the same flag.
HRESULT CRotCropFilter::SetParameters(const char* text, int flag) {
    CropMargins crop;
    RotateParams rotation;
    {
        // The lock covers only the composite's record and ends with this block, so it is not held
        // while the inner filters take their own locks. The two locals carry the values out.
        auto lock = LockParameters();
        // The text is read into a copy, so a failed read leaves the kept record and both inner
        // filters as they were.
        RotCropParams read = m_params;
        const HRESULT hr =
            ReadTableParameters(g_registeredFilter_RotCrop.parameters, text, &read, static_cast<const char*>(Name()));
        if (hr != S_OK) return hr;
        m_params = read;
        crop = m_params.crop;
        const double sign = m_params.mirrored ? -1.0 : 1.0;
        rotation.mirrorOn = m_params.mirrored;
        // A mirrored record with an angle of kPi / 6 gives -30 degrees, an unmirrored one 30.
        rotation.angle = sign * m_params.angle * 180 / kPi;
        // The rotation adds these to half the picture size, so zero turns about the middle.
        // Without alignLeftBottom the hotspot is turned along with the picture. The rot1 and rot2
        // points are not handed inward.
        rotation.centerX = 0;
        rotation.centerY = 0;
        rotation.alignLeftBottom = false;
    }
    char cropText[512];
    if (FormatCropMargins(cropText, sizeof cropText, crop)) m_pCrop->SetParameters(cropText, flag);
    char rotationText[kRotationTextLength];
    if (FormatRotateParams(rotationText, sizeof rotationText, rotation)) {
        m_pRotate->SetParameters(rotationText, flag);
    }
    return S_OK;
}

HRESULT CRotCropFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteTableParameters(g_registeredFilter_RotCrop.parameters, &m_params, buffer, length);
}

// The composite's own rule: the accepted record is rebuilt from the inner
// crop's and rotation's texts.
HRESULT CRotCropFilter::GetAcceptedParameters(char* buffer, int length) {
    // Tested before the pointer, so a null buffer with a length of 200 or less also returns S_OK.
    // The limit also meets the rotation's own demand for more than 100 characters.
    if (length <= kRotCropParameters.minimumLength) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    RotCropParams accepted;
    // The caller's buffer doubles as scratch space for the inner texts. It is emptied before each
    // use so that a filter that writes nothing does not leave the previous text to be parsed.
    buffer[0] = '\0';
    m_pCrop->GetParameters(buffer, length);
    ParseCropMargins(buffer, accepted.crop);
    buffer[0] = '\0';
    m_pRotate->GetParameters(buffer, length);
    RotateParams rotation;
    ParseRotateParams(buffer, rotation);
    accepted.mirrored = rotation.mirrorOn;
    // The rotation's text has three decimals, so the angle comes back rounded: an unmirrored 0.1
    // is 5.730 degrees there and about 0.100007 here.
    accepted.angle = rotation.angle * kPi / 180;
    // The inner filters do not know the two points, so the constructor's defaults are filled in.
    accepted.rot1X = 0.25;
    accepted.rot1Y = 0.5;
    accepted.rot2X = 0.75;
    accepted.rot2Y = 0.5;
    buffer[0] = '\0';
    FormatRotCropParams(buffer, length, accepted);
    return S_OK;
}
