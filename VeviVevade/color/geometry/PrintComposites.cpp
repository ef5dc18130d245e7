// The composite frame of the print filters and the print crop composite.
#include <cmath>
#include <cstring>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/geometry/CropFilters.h"
#include "VeviVevade/color/geometry/PrintFilters.h"
#include "VeviVevade/color/geometry/RotateFilter.h"
#include "VeviVevade/color/geometry/ScaleFilter.h"

namespace {

// The print crop's text is its PrintPadParams record, written only into
// buffers of at least 250 characters; the print scale's its
// PrintScaleParams record, at least 50.
constexpr ParameterTable kPrintCropParameters =
    RecordParameterTable(kParameterRecordForm<PrintPadParams, ParsePrintPadParams, FormatPrintPadParams>, 249);
// The 49 is an exclusive bound: GetAcceptedParameters turns away lengths up to and including it,
// so 50 is the first that gets text.
constexpr ParameterTable kPrintScaleParameters =
    RecordParameterTable(kParameterRecordForm<PrintScaleParams, ParsePrintScaleParams, FormatPrintScaleParams>, 49);
// The inner filters' texts are read through buffers of this length.
constexpr int kInnerTextLength = 250;

}  // namespace

// ---- CPrintComposite ----

HRESULT CPrintComposite::QueryDest(REFIID riid, void** out) { return m_pLast->QueryDest(riid, out); }

HRESULT CPrintComposite::QuerySource(REFIID riid, void** out) { return m_pFirst->QuerySource(riid, out); }

// The two links are not symmetric: the last inner filter is given dest itself, while dest is given
// the composite as its source. Later pulls from dest therefore arrive here and are forwarded to
// the inner line. A null dest still reaches the inner filter, but there is no neighbour to link
// back.
HRESULT CPrintComposite::SetDest(IUnknown* dest) {
    m_pLast->SetMeAsDest(dest);
    IAnimFilterSrcCallsThis* link = nullptr;
    if (dest != nullptr &&
        SUCCEEDED(dest->QueryInterface(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&link))) &&
        link != nullptr) {
        link->SetMeAsSrc(GetUnknown());
        // QueryInterface added a reference for this one call; the link kept by dest is its own
        // affair.
        link->Release();
    }
    // A neighbour without the interface is no error, and the results of the link calls are not
    // passed on.
    return S_OK;
}

// This mirrors SetDest at the other end: the first inner filter is given the source directly, and
// the source is told that its destination is the composite, not the inner filter.
HRESULT CPrintComposite::SetSource(IUnknown* source) {
    m_pFirst->SetMeAsSrc(source);
    IAnimFilterDestCallsThis* link = nullptr;
    if (source != nullptr &&
        SUCCEEDED(source->QueryInterface(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&link))) &&
        link != nullptr) {
        link->SetMeAsDest(GetUnknown());
        link->Release();
    }
    return S_OK;
}

// The size is not kept in the composite's own geometry; of the size setters here, only SetMaxsize
// stores a copy as well.
HRESULT CPrintComposite::SetSize(int width, int height) { return m_pFirst->SetSize(width, height); }

HRESULT CPrintComposite::SetHotspot(int x, int y) { return m_pFirst->SetHotspot(x, y); }

HRESULT CPrintComposite::SetOrigsize(int width, int height) { return m_pFirst->SetOrigsize(width, height); }

HRESULT CPrintComposite::SetMaxsize(int width, int height) {
    m_geoInput.maxWidth = width;
    m_geoInput.maxHeight = height;
    return m_pFirst->SetMaxsize(width, height);
}

HRESULT CPrintComposite::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double scale) {
    return m_pFirst->GetBestFitPictureSizeWithCurrentParameters(width, height, scale);
}

HRESULT CPrintComposite::SetScaleFactor(double factor) { return m_pFirst->SetScaleFactor(factor); }

// Unlike SetSource, this makes one side of the link only: the source is not told about the
// composite.
HRESULT CPrintComposite::SetMeAsSrc(IUnknown* source) { return m_pFirst->SetMeAsSrc(source); }

HRESULT CPrintComposite::LockTarget() { return m_pLast->LockTarget(); }

HRESULT CPrintComposite::UnlockTarget() { return m_pLast->UnlockTarget(); }

HRESULT CPrintComposite::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    return m_pLast->Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
}

HRESULT CPrintComposite::StopBlit(bool stop) { return m_pLast->StopBlit(stop); }

// Since the last inner filter answers, a new parameter shows up as a change only after
// SetParameters has handed it to the inner filters.
HRESULT CPrintComposite::IsChanged(bool* changed, int& version, bool track) {
    return m_pLast->IsChanged(changed, version, track);
}

HRESULT CPrintComposite::GetPictureInfo(int* width, int* height, int* hotspotX, int* hotspotY, int* origWidth,
                                        int* origHeight) {
    return m_pLast->GetPictureInfo(width, height, hotspotX, hotspotY, origWidth, origHeight);
}

HRESULT CPrintComposite::SetMeAsDest(IUnknown* dest) { return m_pLast->SetMeAsDest(dest); }

HRESULT CPrintComposite::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

// ---- CPrintCropFilter ----

OZMAR_REGISTER_FILTER(PrintCrop) = {OZMAR_FILTER_IDENTITY(PrintCrop, "{7917185A-9AF9-4C1F-BA62-29DF0E1D37C7}", 1, 9500,
                                                          18, "icons_crop", "PrintCrop", nullptr),
                                    &CreateFilterObject<CPrintCropFilter>, kPrintCropParameters};

CPrintCropFilter::CPrintCropFilter() {
    m_params.marginL = 0.0;
    m_params.marginR = 1.0;
    m_params.marginB = 0.0;
    m_params.marginT = 1.0;
    m_params.width = 15.0;
    m_params.height = 10.0;
    m_params.ppi = 100.0;
    m_params.measur = 1;
    m_params.fixedPPI = false;
    SetClassId(g_registeredFilter_PrintCrop.identity.clsid);
    // The reference taken here is given back in the destructor. With a single inner filter both
    // ends are the same object, and they must be named before any forwarded call, because those
    // calls use the end pointers without a null test.
    m_pCrop = MakeInner<CCropFilter>();
    SetInnerEnds(m_pCrop, m_pCrop);
}

CPrintCropFilter::~CPrintCropFilter() {
    // Both outer links are cleared first, because ReleaseInner drops just the composite's
    // reference and the crop could live on if someone else holds one.
    m_pCrop->SetSource(nullptr);
    m_pCrop->SetDest(nullptr);
    ReleaseInner(m_pCrop);
}

HRESULT CPrintCropFilter::GetDPI(double* dpi) {
    if (dpi == nullptr) return E_POINTER;
    auto lock = LockParameters();
    *dpi = m_params.ppi;
    return S_OK;
}

// The record is read by the table; the composite's own rule: its margins
// go to the inner crop (no ratio, no dialog size) with the same flag.
HRESULT CPrintCropFilter::SetParameters(const char* text, int flag) {
    CropMargins margins;
    {
        auto lock = LockParameters();
        // Reading into a copy keeps m_params whole when the text is refused. Any result but S_OK,
        // other success codes included, ends here without touching the inner crop.
        PrintPadParams read = m_params;
        const HRESULT hr =
            ReadTableParameters(g_registeredFilter_PrintCrop.parameters, text, &read, static_cast<const char*>(Name()));
        if (hr != S_OK) return hr;
        m_params = read;
        margins.leftMargin = read.marginL;
        margins.rightMargin = read.marginR;
        margins.bottomMargin = read.marginB;
        margins.topMargin = read.marginT;
    }
    // The lock has been left by now, so the inner crop is called without it. Width, height, ppi
    // and measur stay behind in the composite's record.
    margins.fixRatioOn = false;
    margins.fixRatio = 1.0;
    margins.dlgSizeX = 0;
    margins.dlgSizeY = 0;
    char cropText[256];
    if (!FormatCropMargins(cropText, sizeof cropText, margins)) return E_FAIL;
    return m_pCrop->SetParameters(cropText, flag);
}

HRESULT CPrintCropFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteTableParameters(g_registeredFilter_PrintCrop.parameters, &m_params, buffer, length);
}

// The composite's own rule: the inner crop's margins, with width, height and
// ppi 0 and measur 1.
HRESULT CPrintCropFilter::GetAcceptedParameters(char* buffer, int length) {
    // The length is tested before the pointer: a length of 249 returns S_OK with the buffer
    // untouched, even a null one, while 250 goes on.
    if (length <= kPrintCropParameters.minimumLength) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    // The caller's buffer doubles as scratch space for the crop's text. Emptying it keeps old
    // contents from being parsed if the crop writes nothing, and the margins are copied out before
    // the final text overwrites it.
    buffer[0] = '\0';
    m_pCrop->GetParameters(buffer, length);
    CropMargins margins;
    ParseCropMargins(buffer, margins);
    PrintPadParams accepted;
    accepted.marginL = margins.leftMargin;
    accepted.marginR = margins.rightMargin;
    accepted.marginB = margins.bottomMargin;
    accepted.marginT = margins.topMargin;
    accepted.width = 0;
    accepted.height = 0;
    accepted.ppi = 0;
    accepted.measur = 1;
    FormatPrintPadParams(buffer, length, accepted);
    return S_OK;
}

// ---- CPrintScaleFilter ----

OZMAR_REGISTER_FILTER(PrintScale) = {OZMAR_FILTER_IDENTITY(PrintScale, "{22D5226E-5DDE-423C-A8D1-CF2E581438F4}", 2,
                                                           9500, 19, "icons_scale", "PrintScale", nullptr),
                                     &CreateFilterObject<CPrintScaleFilter>, kPrintScaleParameters};

CPrintScaleFilter::CPrintScaleFilter() {
    m_params.printWidth = 100;
    m_params.printHeight = 100;
    m_params.printTurn = false;
    SetClassId(g_registeredFilter_PrintScale.identity.clsid);
    m_pRotate = MakeInner<CRotateFilter>();
    m_pScale = MakeInner<CScaleFilter>();
    // Rotation comes before scaling, so the print box applies to the picture as turned. The cast
    // picks the interface through which the scaling is handed over.
    m_pRotate->SetDest(static_cast<IAnimFilterSrcCallsThis*>(m_pScale));
    SetInnerEnds(m_pRotate, m_pScale);
}

CPrintScaleFilter::~CPrintScaleFilter() {
    // The inner link is undone from both sides before either reference is dropped, so neither
    // filter still points at the other when the releases begin.
    m_pRotate->SetDest(nullptr);
    m_pScale->SetSource(nullptr);
    ReleaseInner(m_pRotate);
    ReleaseInner(m_pScale);
}

HRESULT CPrintScaleFilter::CreateDialog(REFIID, void**) { return static_cast<HRESULT>(-1); }

// The record is read by the table; the composite's own rule: the inner
// rotation gets a quarter turn or none, the inner scaling the print size as
// its box, both with the same flag.
HRESULT CPrintScaleFilter::SetParameters(const char* text, int flag) {
    PrintScaleParams read;
    {
        auto lock = LockParameters();
        read = m_params;
        const HRESULT hr = ReadTableParameters(g_registeredFilter_PrintScale.parameters, text, &read,
                                               static_cast<const char*>(Name()));
        if (hr != S_OK) return hr;
        m_params = read;
    }
    RotateParams turn;
    turn.angle = read.printTurn ? 90.0 : 0.0;
    char rotateText[kInnerTextLength];
    if (!FormatRotateParams(rotateText, sizeof rotateText, turn)) return E_FAIL;
    const HRESULT rotated = m_pRotate->SetParameters(rotateText, flag);

    ScaleParams box;
    box.keepProportions = true;
    box.allowEnlarge = true;
    box.keepProportions2 = true;
    // The box is not swapped for a turn. With 800 x 600 and a turn, a 3000 x 2000 picture becomes
    // 2000 x 3000 and is scaled by 0.2, the smaller of 0.4 and 0.2, to 400 x 600.
    box.maxHorizontalSize = read.printWidth;
    box.maxVerticalSize = read.printHeight;
    char scaleText[kInnerTextLength];
    if (!FormatScaleParams(scaleText, sizeof scaleText, box)) return E_FAIL;
    const HRESULT scaled = m_pScale->SetParameters(scaleText, flag);
    // A failed rotation does not keep the scaling from getting its box; its failure is merely
    // reported first.
    return FAILED(rotated) ? rotated : scaled;
}

HRESULT CPrintScaleFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteTableParameters(g_registeredFilter_PrintScale.parameters, &m_params, buffer, length);
}

// The composite's own rule: the record is rebuilt from the inner rotation's
// and scaling's texts.
HRESULT CPrintScaleFilter::GetAcceptedParameters(char* buffer, int length) {
    if (length <= kPrintScaleParameters.minimumLength) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    PrintScaleParams accepted;
    // A separate buffer is needed because the caller's may hold as few as 50 characters, too few
    // for the inner texts' length.
    char text[kInnerTextLength] = "";
    m_pRotate->GetParameters(text, sizeof text);
    RotateParams turn;
    ParseRotateParams(text, turn);
    // The angle has been through text, so it is compared with a tolerance: 90 and -90 both count
    // as a turn, 0.005 does not.
    accepted.printTurn = std::fabs(turn.angle) > 0.01;
    // Cleared so that the rotation's text is not parsed as the scaling's if the scaling writes
    // nothing.
    text[0] = '\0';
    m_pScale->GetParameters(text, sizeof text);
    ScaleParams box;
    ParseScaleParams(text, box);
    // These are the limits of the box, not the size reached: a 3000 x 2000 picture in an 800 x 600
    // box still reports 800 x 600.
    accepted.printWidth = box.maxHorizontalSize;
    accepted.printHeight = box.maxVerticalSize;
    FormatPrintScaleParams(buffer, length, accepted);
    return S_OK;
}
