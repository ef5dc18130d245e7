// The print pad filter: the picture centred on a pad of one colour, every
// absent or partly absent pixel laid onto that colour.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/geometry/PrintFilters.h"

namespace {

// The pad's text is its CropAspect record, written only into buffers of at
// least 100 characters.
constexpr ParameterTable kPrintPadParameters =
    RecordParameterTable(kParameterRecordForm<CropAspect, ParseCropAspect, FormatCropAspect>, 99);

// A size computed in double, truncated and held to the int range.
int32_t TruncatePadSize(double value) {
    if (!(value < static_cast<double>(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    if (!(value > 0)) return 0;
    return static_cast<int32_t>(value);
}

// Both records of a new pad: ratio 1 : 1, nothing forced or turned, white,
// no copies.
CropAspect FreshPrintPadAspect() {
    CropAspect initial;
    initial.aspectRatioX = 1;
    initial.aspectRatioY = 1;
    initial.forceRatio = false;
    initial.toggle = false;
    initial.landscape = false;
    initial.padColor = 16777215;
    initial.copies = 0;
    return initial;
}

// Widths whose rows (3 bytes a pixel, padded) still fit an int.
constexpr int32_t kLargestRowWidth = (std::numeric_limits<int32_t>::max() - 3) / 3;

}  // namespace

OZMAR_REGISTER_FILTER(PrintPad) = {OZMAR_FILTER_IDENTITY(PrintPad, "{15FC1E6A-1095-419D-A133-76C9A3B0974C}", 3, 5000,
                                                         17, "icons_passpartout", "PrintPad", nullptr),
                                   &CreateFilterObject<CPrintPadFilter>, kPrintPadParameters};

CPrintPadFilter::CPrintPadFilter() : CTableParameterFilter(g_registeredFilter_PrintPad, FreshPrintPadAspect()) {
    m_current = m_accepted;
}

HRESULT CPrintPadFilter::CreateDialog(REFIID, void**) { return static_cast<HRESULT>(-1); }

HRESULT CPrintPadFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

bool CPrintPadFilter::IsParamChanged() {
    auto lock = LockParameters();
    const CropAspect& c = m_current;
    const CropAspect& a = m_accepted;
    // The number of copies is not compared.
    return c.aspectRatioX != a.aspectRatioX || c.aspectRatioY != a.aspectRatioY || c.forceRatio != a.forceRatio ||
           c.toggle != a.toggle || c.landscape != a.landscape || c.padColor != a.padColor;
}

void CPrintPadFilter::AcceptParams() {
    auto lock = LockParameters();
    const int32_t copies = m_accepted.copies;
    m_accepted = m_current;
    m_accepted.copies = copies;
    int width = 0;
    int height = 0;
    ComputePadSize(m_geoAccepted.width, m_geoAccepted.height, &width, &height);
    m_geoOutput.width = m_geoOutput.origWidth = width;
    m_geoOutput.height = m_geoOutput.origHeight = height;
}

void CPrintPadFilter::ComputePadSize(int w, int h, int* outW, int* outH) {
    *outW = w;
    *outH = h;
    // Without a forced ratio, or without a height to measure one by, the
    // size stays.
    if (!m_accepted.forceRatio || h == 0) return;
    // The orientation follows the picture; a square one keeps the record's.
    bool landscape = m_accepted.landscape;
    if (w < h) landscape = false;
    if (w > h) landscape = true;
    m_bPadLandscape = landscape;
    const int32_t ax = m_accepted.aspectRatioX;
    const int32_t ay = m_accepted.aspectRatioY;
    int32_t rx = ax;
    int32_t ry = ay;
    if ((ay < ax && !landscape) || (ax < ay && landscape)) std::swap(rx, ry);
    if (m_accepted.toggle) std::swap(rx, ry);
    const double r = static_cast<double>(rx) / ry;
    if (static_cast<double>(w) / h <= r) {
        *outH = h;
        *outW = TruncatePadSize(h * r);
    } else {
        *outW = w;
        *outH = TruncatePadSize(w / r);
    }
}

void CPrintPadFilter::GetSrcSizeForDestSize(int, int, int*, int*) {}

HRESULT CPrintPadFilter::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double) {
    if (width == nullptr || height == nullptr) return E_POINTER;
    *width = m_geoOutput.width;
    *height = m_geoOutput.height;
    return S_OK;
}

HRESULT CPrintPadFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    // Without a source there is nothing to pad: a failing source.
    if (m_pSource == nullptr) return S_FALSE;
    const FilterGeometry a = m_geoAccepted;
    const FilterGeometry b = m_geoOutput;
    int32_t padColor;
    {
        auto lock = LockParameters();
        padColor = m_accepted.padColor;
    }
    const int padX = (b.width - a.width) / 2;
    const int padY = (b.height - a.height) / 2;

    // No picture: complete with nothing to copy.
    if (b.width <= 0 || b.height <= 0) {
        m_pWork1.reset();
        ClearChangeFlags();
        return S_OK;
    }
    // The work picture is freed after every pull, so every pull computes it.
    if (b.width > kLargestRowWidth) {
        SetOutputChanged();
        return S_FALSE;
    }
    try {
        int w = 0, h = 0, hx = 0, hy = 0, ow = 0, oh = 0;
        m_pSource->GetPictureInfo(&w, &h, &hx, &hy, &ow, &oh);
        PrepareWorkBlocks(b.width, b.height, 0, 0);
    } catch (const std::bad_alloc&) {
        SetOutputChanged();
        return S_FALSE;
    }
    PDibBlock& work = *m_pWork1;
    work.Clear();
    const int sx = padX < 0 ? -padX : 0;
    const int sy = padY < 0 ? -padY : 0;
    int sw = a.width - sx;
    if (padX + a.width > b.width) sw -= padX + a.width - b.width;
    int sh = a.height - sy;
    if (padY + a.height > b.height) sh -= padY + a.height - b.height;
    sw = std::max(sw, 0);
    sh = std::max(sh, 0);
    // A source that fails leaves its cells absent: they take the pad colour.
    m_pSource->Blit(padX + sx, padY + sy, sx, sy, sw, sh, work.PixelRows(), work.MaskRows());

    const unsigned pad[3] = {static_cast<unsigned>(padColor) & 0xFF, (static_cast<unsigned>(padColor) >> 8) & 0xFF,
                             (static_cast<unsigned>(padColor) >> 16) & 0xFF};
    for (int y = 0; y < b.height; ++y) {
        if (StopRequested()) {
            // Stopped before the picture was whole: the rows are not the
            // result, so the pull fails and the flags stay.
            SetOutputChanged();
            return S_FALSE;
        }
        unsigned char* p = work.PixelRows()[y];
        unsigned char* m = work.MaskRows()[y];
        for (int x = 0; x < b.width; ++x, p += 3) {
            const unsigned level = m[x];
            if (level == 0) continue;
            if (level == 255) {
                p[0] = static_cast<unsigned char>(pad[0]);
                p[1] = static_cast<unsigned char>(pad[1]);
                p[2] = static_cast<unsigned char>(pad[2]);
            } else {
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<unsigned char>((pad[c] * level + p[c] * (255 - level)) / 255);
            }
            m[x] = 0;
        }
    }

    // The asked rectangle, rows from the last to the first, clipped to the
    // work picture.
    bool completed = true;
    const int x0 = std::max(srcX, 0);
    const int y0 = std::max(srcY, 0);
    const int columns = std::min(width - (x0 - srcX), b.width - x0);
    const int count = std::min(height - (y0 - srcY), b.height - y0);
    for (int i = count - 1; i >= 0; --i) {
        if (StopRequested()) {
            completed = false;
            break;
        }
        if (columns <= 0) break;
        const int from = y0 + i;
        const int to = destY + (y0 - srcY) + i;
        const int toX = destX + (x0 - srcX);
        if (rows != nullptr)
            std::memcpy(rows[to] + 3 * toX, work.PixelRows()[from] + 3 * x0, 3 * static_cast<std::size_t>(columns));
        if (maskRows != nullptr)
            std::memcpy(maskRows[to] + toX, work.MaskRows()[from] + x0, static_cast<std::size_t>(columns));
    }
    m_pWork1.reset();
    if (!completed) {
        SetOutputChanged();
        return S_FALSE;
    }
    ClearChangeFlags();
    return S_OK;
}
