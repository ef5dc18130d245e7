#pragma once
// The rotate-and-crop composite "QVFilter.RotCrop": straightens and cuts a
// picture in one step.  It owns a rotation, an offset and a crop filter,
// linked into a private line rotation -> offset -> crop, and presents that
// line to a chain as one filter: whatever is linked to the composite is
// linked to the ends of the inner line, and pixels, geometry and change
// tests travel through it.  Its own parameter text is split into a crop text
// for the inner crop and a rotation text (the angle in radians turned into
// degrees) for the inner rotation; the inner offset moves the hotspot back
// by the column and three rows that the rotation adds around a sheared
// picture.
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterRecords.h"

class CCropFilter;
class COffsetFilter;
class CRotateFilter;

class CRotCropFilter : public CVeviVevade {
public:
    CRotCropFilter();
    ~CRotCropFilter() override;

    // IAnimFilter.
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE QueryDest(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE QuerySource(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE SetDest(IUnknown* dest) override;
    HRESULT STDMETHODCALLTYPE SetSource(IUnknown* source) override;

    // IAnimFilterSrcCallsThis: the inner rotation, the target locks the
    // inner crop.
    HRESULT STDMETHODCALLTYPE SetSize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE SetHotspot(int x, int y) override;
    HRESULT STDMETHODCALLTYPE SetOrigsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double scale) override;
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double factor) override;
    HRESULT STDMETHODCALLTYPE LockTarget() override;
    HRESULT STDMETHODCALLTYPE UnlockTarget() override;
    HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown* source) override;

    // IAnimFilterDestCallsThis: the inner crop.
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE StopBlit(bool stop) override;
    HRESULT STDMETHODCALLTYPE IsChanged(bool* changed, int& version, bool track) override;
    HRESULT STDMETHODCALLTYPE GetPictureInfo(int* width, int* height, int* hotspotX, int* hotspotY, int* origWidth,
                                             int* origHeight) override;
    HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* dest) override;

    // IAnimFilterParameter.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // The inner line, for tests.
    CRotateFilter& InnerRotation() const { return *m_pRotate; }
    COffsetFilter& InnerOffset() const { return *m_pOffset; }
    CCropFilter& InnerCrop() const { return *m_pCrop; }

private:
    RotCropParams m_params;
    CCropFilter* m_pCrop = nullptr;
    CRotateFilter* m_pRotate = nullptr;
    COffsetFilter* m_pOffset = nullptr;
};
