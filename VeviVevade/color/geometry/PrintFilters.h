#pragma once
// The print layout filters.
//
// CPrintCropFilter ("QVFilter.PrintCrop.1") cuts the picture to a print area
// given by relative margins and tells everything downstream the print
// resolution.  CPrintScaleFilter ("QVFilter.PrintScale.1") turns the picture
// by a quarter turn on request and scales it, keeping its proportions, into
// a print size in pixels.  Both are composites: they own a private line of
// ordinary filters and present it as one filter (see CPrintComposite).
//
// CPrintPadFilter ("QVFilter.PrintPad.1") pads the picture, centred, with a
// colour to a width-to-height ratio and lays every partly or fully absent
// pixel onto that colour, so its result is fully opaque.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterRecords.h"
#include "VeviVevade/color/framework/ParameterTable.h"

class CCropFilter;
class CRotateFilter;
class CScaleFilter;

// A filter that is a line of inner filters.  Its own links stay empty:
// whatever is linked to it is linked to the ends of the inner line, and the
// calls of the line travel to the inner filter at the matching end (geometry
// and sizes to the first, pixels and change tests to the last).  The inner
// filters run the change protocol; the composite's own IsParamChanged and
// AcceptParams are the base's.
class CPrintComposite : public CVeviVevade {
public:
    HRESULT STDMETHODCALLTYPE QueryDest(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE QuerySource(REFIID riid, void** out) override;
    // The last inner filter's SetMeAsDest (dest), then dest's SetMeAsSrc
    // (this composite).
    HRESULT STDMETHODCALLTYPE SetDest(IUnknown* dest) override;
    // The first inner filter's SetMeAsSrc (source), then source's
    // SetMeAsDest (this composite).
    HRESULT STDMETHODCALLTYPE SetSource(IUnknown* source) override;

    HRESULT STDMETHODCALLTYPE SetSize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE SetHotspot(int x, int y) override;
    HRESULT STDMETHODCALLTYPE SetOrigsize(int width, int height) override;
    // Stored in the composite's input geometry, then forwarded.
    HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double scale) override;
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double factor) override;
    HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown* source) override;
    HRESULT STDMETHODCALLTYPE LockTarget() override;
    HRESULT STDMETHODCALLTYPE UnlockTarget() override;

    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE StopBlit(bool stop) override;
    HRESULT STDMETHODCALLTYPE IsChanged(bool* changed, int& version, bool track) override;
    HRESULT STDMETHODCALLTYPE GetPictureInfo(int* width, int* height, int* hotspotX, int* hotspotY, int* origWidth,
                                             int* origHeight) override;
    HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* dest) override;

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;

protected:
    // The derived constructor makes the inner filters (one reference each)
    // and names the ends of their line.
    CPrintComposite() = default;
    ~CPrintComposite() override = default;
    void SetInnerEnds(CVeviVevade* first, CVeviVevade* last) {
        m_pFirst = first;
        m_pLast = last;
    }
    // One reference added to an inner filter made with new.
    template <class Filter>
    static Filter* MakeInner() {
        Filter* filter = new Filter();
        static_cast<IAnimFilter*>(filter)->AddRef();
        return filter;
    }
    static void ReleaseInner(CVeviVevade* filter) {
        if (filter != nullptr) static_cast<IAnimFilter*>(filter)->Release();
    }

private:
    CVeviVevade* m_pFirst = nullptr;
    CVeviVevade* m_pLast = nullptr;
};

class CPrintCropFilter : public CPrintComposite {
public:
    CPrintCropFilter();

    // The record's ppi, without asking downstream.
    HRESULT STDMETHODCALLTYPE GetDPI(double* dpi) override;
    // The record read whole; its margins go to the inner crop (without ratio
    // and dialog sizes) with the same flag.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    // The inner crop's margins, with width, height and ppi 0 and measur 1.
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    CCropFilter& InnerCrop() const { return *m_pCrop; }

private:
    ~CPrintCropFilter() override;

    PrintPadParams m_params;
    CCropFilter* m_pCrop = nullptr;
};

class CPrintScaleFilter : public CPrintComposite {
public:
    CPrintScaleFilter();

    // No settings page: the failure code -1, the output left as it is.
    HRESULT STDMETHODCALLTYPE CreateDialog(REFIID riid, void** out) override;
    // The record read whole; the inner rotation gets a quarter turn or none,
    // the inner scaling the print size as its box, proportions kept both
    // ways and enlarging allowed; both with the same flag.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    // Rebuilt from the inner filters' texts.
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    CRotateFilter& InnerRotation() const { return *m_pRotate; }
    CScaleFilter& InnerScaling() const { return *m_pScale; }

private:
    ~CPrintScaleFilter() override;

    PrintScaleParams m_params;
    CRotateFilter* m_pRotate = nullptr;
    CScaleFilter* m_pScale = nullptr;
};

// Its text is its CropAspect record (read and written by its table).
class CPrintPadFilter : public CTableParameterFilter<CropAspect> {
public:
    CPrintPadFilter();

    // No settings page: the failure code -1, the output left as it is.
    HRESULT STDMETHODCALLTYPE CreateDialog(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    bool IsParamChanged() override;
    void AcceptParams() override;
    // Leaves the outs as they are.
    void GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) override;
    // The output size, without asking downstream.
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double scale) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    // The padded size of a w x h picture for the accepted record; the
    // orientation used is kept beside the record.
    void ComputePadSize(int w, int h, int* outW, int* outH);
    bool PadLandscape() const { return m_bPadLandscape; }

private:
    bool m_bPadLandscape = false;
};
