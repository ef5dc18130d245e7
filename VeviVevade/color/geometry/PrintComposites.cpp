// The composite frame of the print filters and the print crop composite.
#include <cstring>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/geometry/CropFilters.h"
#include "VeviVevade/color/geometry/PrintFilters.h"

namespace {

// The print crop's texts are written only into buffers of at least this.
constexpr int kPrintCropMinimumLength = 250;

}  // namespace

// ---- CPrintComposite ----

HRESULT CPrintComposite::QueryDest(REFIID riid, void** out) { return m_pLast->QueryDest(riid, out); }

HRESULT CPrintComposite::QuerySource(REFIID riid, void** out) { return m_pFirst->QuerySource(riid, out); }

HRESULT CPrintComposite::SetDest(IUnknown* dest) {
    m_pLast->SetMeAsDest(dest);
    IAnimFilterSrcCallsThis* link = nullptr;
    if (dest != nullptr &&
        SUCCEEDED(dest->QueryInterface(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&link))) &&
        link != nullptr) {
        link->SetMeAsSrc(GetUnknown());
        link->Release();
    }
    return S_OK;
}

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

HRESULT CPrintComposite::SetMeAsSrc(IUnknown* source) { return m_pFirst->SetMeAsSrc(source); }

HRESULT CPrintComposite::LockTarget() { return m_pLast->LockTarget(); }

HRESULT CPrintComposite::UnlockTarget() { return m_pLast->UnlockTarget(); }

HRESULT CPrintComposite::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    return m_pLast->Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
}

HRESULT CPrintComposite::StopBlit(bool stop) { return m_pLast->StopBlit(stop); }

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
    SetClassId(FindCatalogueEntryByName("PrintCrop")->clsid);
    m_pCrop = MakeInner<CCropFilter>();
    SetInnerEnds(m_pCrop, m_pCrop);
}

CPrintCropFilter::~CPrintCropFilter() {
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

HRESULT CPrintCropFilter::SetParameters(const char* text, int flag) {
    if (text == nullptr) return E_POINTER;
    CropMargins margins;
    {
        auto lock = LockParameters();
        PrintPadParams read = m_params;
        const char* refused = nullptr;
        if (!ParsePrintPadParams(text, read, &refused))
            return RefuseParameterRecordText(static_cast<const char*>(m_strName), refused, text);
        m_params = read;
        margins.leftMargin = read.marginL;
        margins.rightMargin = read.marginR;
        margins.bottomMargin = read.marginB;
        margins.topMargin = read.marginT;
    }
    margins.fixRatioOn = false;
    margins.fixRatio = 1.0;
    margins.dlgSizeX = 0;
    margins.dlgSizeY = 0;
    char cropText[256];
    if (!FormatCropMargins(cropText, sizeof cropText, margins)) return E_FAIL;
    return m_pCrop->SetParameters(cropText, flag);
}

HRESULT CPrintCropFilter::GetParameters(char* buffer, int length) {
    if (length < kPrintCropMinimumLength) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    auto lock = LockParameters();
    FormatPrintPadParams(buffer, length, m_params);
    return S_OK;
}

HRESULT CPrintCropFilter::GetAcceptedParameters(char* buffer, int length) {
    if (length < kPrintCropMinimumLength) return S_OK;
    if (buffer == nullptr) return E_POINTER;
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
