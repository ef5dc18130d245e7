#pragma once
// Three small geometry filters: crop, offset and the no-op filter.
//
// CCropFilter ("QVFilter.Crop.1") cuts the rectangle between four relative
// margins out of the picture, optionally fitted to a fixed width-to-height
// ratio.  It never touches pixels: it announces the smaller size and moves
// every rectangle its caller asks for into the kept part of the source.  It
// is also the crop stage inside the rotate-and-crop and print-crop
// composites.
//
// COffsetFilter ("QVFilter.Offset.1") moves the picture by whole pixels by
// moving its hotspot; pixels pass unchanged.
//
// CZeroFilter ("QVFilter.Zero.1") does nothing; it has no settings page and
// is kept out of the server's object map.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterRecords.h"
#include "VeviVevade/color/framework/ParameterTable.h"

// Its text is its CropMargins record.
class CCropFilter : public CTableParameterFilter<CropMargins> {
public:
    CCropFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    bool IsParamChanged() override;
    void AcceptParams() override;
    // 32767 x 32767 with shrinkAlpha; otherwise the size that the accepted
    // margins cut down to width x height.
    void GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) override;

    // Stores the maximum and passes the part the accepted margins keep of it.
    HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double scale) override;
    // The source's Blit of the rectangle moved by the accepted left and
    // bottom cut.
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    // Reads the whole current record; with fixRatioOn and a known input size
    // the margins are fitted to the ratio at once.  The dialog sizes go into
    // the accepted record at once, so they never count as a change.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    // The current record with the accepted dialog sizes.
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;

    CropMargins CurrentMargins() const;
    CropMargins AcceptedMargins() const;
};

struct OffsetParams {
    int32_t x;
    int32_t y;
    friend bool operator==(const OffsetParams&, const OffsetParams&) = default;
};

class COffsetFilter : public CTableParameterFilter<OffsetParams> {
public:
    COffsetFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    // Copies the pair and moves the output hotspot back by it.
    void AcceptParams() override;
};

class CZeroFilter : public CVeviVevade {
public:
    CZeroFilter();

    // No settings page: null and E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE CreateDialog(REFIID riid, void** out) override;
    // Writes nothing.
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;
};
