// The passe-partout filter: the picture enlarged by a mat (or centred on a
// mat of a total size), the mat colour under the picture's transparent
// pixels, a negative border tinting the picture's edge, rounded corners.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "Platform/simd/StreamingStores.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/geometry/PasspartoutFilters.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// "BordersizeOn=%.1d, Borderhori=%.3d, Borderverti=%.3d, TotalHori=%.4d,
// TotalVerti=%.4d, Radius=%.3d, Blue=%.3d , Green=%.3d, Red=%.3d,
// Poscorhori=%.3d, Poscorverti=%.3d, Transparency=%.3d", written when the
// buffer is longer than 220.  The page keeps a border in -50..1000, a total
// size in 1..1000 and the radius from 0.
constexpr ParameterKey kPasspartoutKeys[] = {
    {"BordersizeOn", ParameterType::kBool, offsetof(PasspartoutParams, bordersizeOn), 0, 1, 1, 1, ""},
    {"Borderhori", ParameterType::kInt, offsetof(PasspartoutParams, borderHori), -50, 1000, 1, 3, ", "},
    {"Borderverti", ParameterType::kInt, offsetof(PasspartoutParams, borderVerti), -50, 1000, 1, 3, ", "},
    {"TotalHori", ParameterType::kInt, offsetof(PasspartoutParams, totalHori), 1, 1000, 150, 4, ", "},
    {"TotalVerti", ParameterType::kInt, offsetof(PasspartoutParams, totalVerti), 1, 1000, 150, 4, ", "},
    {"Radius", ParameterType::kInt, offsetof(PasspartoutParams, radius), 0, 1000, 5, 3, ", "},
    {"Blue", ParameterType::kByte, offsetof(PasspartoutParams, blue), 0, 255, 105, 3, ", "},
    {"Green", ParameterType::kByte, offsetof(PasspartoutParams, green), 0, 255, 0, 3, " , "},
    {"Red", ParameterType::kByte, offsetof(PasspartoutParams, red), 0, 255, 0, 3, ", "},
    {"Poscorhori", ParameterType::kInt, offsetof(PasspartoutParams, poscorHori), -1000, 1000, 0, 3, ", "},
    {"Poscorverti", ParameterType::kInt, offsetof(PasspartoutParams, poscorVerti), -1000, 1000, 0, 3, ", "},
    {"Transparency", ParameterType::kInt, offsetof(PasspartoutParams, transparency), 0, 100, 0, 3, ", "},
};

// Each length times factor, rounded half away from zero.
PasspartoutParams ScaleLengths(PasspartoutParams p, double factor) {
    auto scale = [factor](int32_t& v) { v = passpartout::RoundHalfAway(v * factor); };
    scale(p.borderHori), scale(p.borderVerti), scale(p.totalHori), scale(p.totalVerti), scale(p.radius);
    scale(p.poscorHori), scale(p.poscorVerti);
    return p;
}

inline void Limit(int32_t& v, int32_t lowest, int32_t highest) {
    if (v > highest) {
        v = highest;
    } else if (v < lowest) {
        v = lowest;
    }
}

}  // namespace

// ---- Shared pieces of the mat filters ----

int32_t passpartout::RoundHalfAway(double v) { return colourrows::TruncToInt(v > 0 ? v + 0.5 : v - 0.5); }

void passpartout::FrameColour(ColorRGBA& c, unsigned char red, unsigned char green, unsigned char blue,
                              int32_t transparency) {
    const int a = c.alpha;
    const int b = transparency * 255 / 100;
    const int frame[3] = {blue, green, red};
    unsigned char* channel[3] = {&c.blue, &c.green, &c.red};
    if (a == 0) return;
    if (a == 255) {
        c.alpha = static_cast<unsigned char>(b);
        for (int k = 0; k < 3; ++k) *channel[k] = static_cast<unsigned char>(frame[k]);
        return;
    }
    if (b == 0) {
        for (int k = 0; k < 3; ++k)
            *channel[k] = static_cast<unsigned char>((frame[k] * a + *channel[k] * (255 - a)) / 255);
        c.alpha = 0;
    } else if (b != 255) {
        c.alpha = static_cast<unsigned char>(b * a / 255);
        const int p = (255 - a) * 255;
        const int q = a * (255 - b);
        // p > 0 here; p + q = 0 only for transparencies far outside 0..100.
        if (p + q != 0)
            for (int k = 0; k < 3; ++k)
                *channel[k] = static_cast<unsigned char>((p * *channel[k] + q * frame[k]) / (p + q));
    }
}

void passpartout::BlendUnder(unsigned char** rows, unsigned char** maskRows, int first, int last, int x0, int x1,
                             const unsigned char bgr[3], int32_t transparency) {
    const UnderBlend blend(bgr, transparency);
    if (!blend.Active()) return;
    for (int y = first; y < last; ++y) blend.Row(rows[y], maskRows[y], x0, x1);
}

passpartout::UnderBlend::UnderBlend(const unsigned char bgr[3], int32_t transparency)
    : alpha_(transparency * 255 / 100), exact_(alpha_ >= 0 && alpha_ < 255) {
    for (int k = 0; k < 3; ++k) visible_[k] = bgr[k] * (255 - alpha_) / 255;
    for (int d = 0; d < 256; ++d) {
        const int e = alpha_ * d / 255;
        newMask_[d] = static_cast<unsigned char>(e);
        // With 0 <= alpha < 255 the divisor D = 255 - e lies in 1..255 and a
        // numerator n in 0..65025, so n * D < 2^32 and (n * ceil(2^32 / D))
        // >> 32 is n / D exactly.
        const uint64_t divisor = exact_ ? static_cast<uint64_t>(255 - e) : 1;
        reciprocal_[d] = ((uint64_t{1} << 32) + divisor - 1) / divisor;
    }
    // An absent pixel (d = 255) keeps nothing of its own colour.
    // (Without a blend, alpha >= 255, it is never used.)
    const int divisor = 255 - alpha_ * 255 / 255;
    for (int k = 0; k < 3; ++k) absent_[k] = Active() ? static_cast<unsigned char>(visible_[k] * 255 / divisor) : 0;
    for (int i = 0; i < 96; ++i) absentRun_[i] = absent_[i % 3];
}

void passpartout::UnderBlend::Row(unsigned char* pixels, unsigned char* mask, int x0, int x1) const {
    if (!Active()) return;
    // Locals, so that the byte stores cannot make the compiler read the
    // figures again.
    const unsigned char absentB = absent_[0], absentG = absent_[1], absentR = absent_[2];
    const unsigned char absentMask = newMask_[255];
    const int visible[3] = {visible_[0], visible_[1], visible_[2]};
    const uint64_t visibleB = static_cast<uint64_t>(visible_[0]), visibleG = static_cast<uint64_t>(visible_[1]),
                   visibleR = static_cast<uint64_t>(visible_[2]);
    const bool exact = exact_;
    const uint64_t* const reciprocals = reciprocal_;
    int x = x0;
    while (x <= x1) {
        // Long runs alike (the opaque inside of a picture, its cut-away
        // corners) 32 pixels at a time.
        if (x + 32 <= x1 + 1) {
            const auto all = [mask](int at, bool opaque) {
                uint64_t m0, m1, m2, m3;
                std::memcpy(&m0, mask + at, 8);
                std::memcpy(&m1, mask + at + 8, 8);
                std::memcpy(&m2, mask + at + 16, 8);
                std::memcpy(&m3, mask + at + 24, 8);
                return opaque ? (m0 | m1 | m2 | m3) == 0 : (m0 & m1 & m2 & m3) == ~uint64_t{0};
            };
            if (all(x, true)) {
                x += 32;
                while (x + 32 <= x1 + 1 && all(x, true)) x += 32;
                continue;
            }
            if (all(x, false)) {
                do {
                    std::memcpy(pixels + 3 * static_cast<std::ptrdiff_t>(x), absentRun_, 96);
                    std::memset(mask + x, absentMask, 32);
                    x += 32;
                } while (x + 32 <= x1 + 1 && all(x, false));
                continue;
            }
        }
        // Runs of opaque pixels (most of a picture) are passed eight at a
        // time, runs of absent ones (its cut-away corners) filled eight at a
        // time: they all come out alike.
        if (x + 8 <= x1 + 1) {
            uint64_t eight;
            std::memcpy(&eight, mask + x, 8);
            if (eight == 0) {
                x += 8;
                continue;
            }
            if (eight == ~uint64_t{0}) {
                unsigned char* p = pixels + 3 * static_cast<std::ptrdiff_t>(x);
                for (int i = 0; i < 8; ++i, p += 3) p[0] = absentB, p[1] = absentG, p[2] = absentR;
                std::memset(mask + x, absentMask, 8);
                x += 8;
                continue;
            }
        }
        // Mixed pixels (a soft edge) one by one, eight of them (or the rest
        // of the row) before runs are looked for again.
        const int end = std::min(x + 8, x1 + 1);
        for (; x < end; ++x) {
            const int d = mask[x];
            if (d == 0) continue;
            unsigned char* p = pixels + 3 * static_cast<std::ptrdiff_t>(x);
            if (exact) {
                const uint64_t r = reciprocals[d];
                const uint64_t b = p[0], g = p[1], red = p[2];
                const uint64_t keep = static_cast<uint64_t>(255 - d);
                p[0] = static_cast<unsigned char>(((b * keep + visibleB * d) * r) >> 32);
                p[1] = static_cast<unsigned char>(((g * keep + visibleG * d) * r) >> 32);
                p[2] = static_cast<unsigned char>(((red * keep + visibleR * d) * r) >> 32);
            } else {
                const int divisor = 255 - alpha_ * d / 255;
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<unsigned char>((p[k] * (255 - d) + visible[k] * d) / divisor);
            }
            mask[x] = newMask_[d];
        }
    }
}

// ---- CPasspartoutFilter ----

OZMAR_REGISTER_FILTER(Passpartout) = {
    OZMAR_FILTER_IDENTITY(Passpartout, "{6FCF8540-CDB6-11D4-AF30-80B25AC10801}", 30, 5000, 27, "icons_passpartout",
                          "IDS_PASS_NAME", "PasspartoutDialog.Page"),
    &CreateFilterObject<CPasspartoutFilter>,
    {kPasspartoutKeys, 220}};

// Current: a one-pixel dark blue mat (red 0, green 0, blue 105) with
// corners of radius 5; the accepted set differs so the first test accepts.
CPasspartoutFilter::CPasspartoutFilter()
    : CMatFilter(g_registeredFilter_Passpartout, {false, 0, 0, 0, 0, 0, 255, 255, 255, 1, 1, 255}) {}

PasspartoutParams CPasspartoutFilter::Derived(const PasspartoutParams& current) const {
    const double scale = m_dScaleFactor;
    PasspartoutParams p = ScaleLengths(current, scale);
    const int32_t most = passpartout::RoundHalfAway(scale * 1000.0);
    if (p.bordersizeOn) {
        const int32_t least = passpartout::RoundHalfAway(-50 * scale);
        Limit(p.borderHori, least, most);
        Limit(p.borderVerti, least, most);
    } else {
        const int32_t least = passpartout::RoundHalfAway(1.0 * scale);
        Limit(p.totalHori, least, most);
        Limit(p.totalVerti, least, most);
    }
    return p;
}

// Compared with the limited value the current one gives: a length beyond
// the limits then counts as accepted once, not as a change at every test.
bool CPasspartoutFilter::IsParamChanged() {
    auto lock = LockParameters();
    return !(Derived(m_current) == m_accepted);
}

void CPasspartoutFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = Derived(m_current);
    const PasspartoutParams& p = m_accepted;
    const FilterGeometry& a = m_geoAccepted;
    FilterGeometry& o = m_geoOutput;
    const int bw = std::max(a.width, a.origWidth);
    const int bh = std::max(a.height, a.origHeight);
    if (p.bordersizeOn) {
        o.width = p.borderHori > 0 ? bw + 2 * p.borderHori : bw;
        o.height = p.borderVerti > 0 ? bh + 2 * p.borderVerti : bh;
        m_nOffsetX = p.borderHori > 0 ? p.borderHori : 0;
        m_nOffsetY = p.borderVerti > 0 ? p.borderVerti : 0;
    } else {
        o.width = std::max(p.totalHori, a.width);
        o.height = std::max(p.totalVerti, a.height);
        m_nOffsetX = o.width > a.width ? (o.width - bw) / 2 : 0;
        m_nOffsetY = o.height > a.height ? (o.height - bh) / 2 : 0;
    }
    m_nOffsetX = std::max(m_nOffsetX, 0);
    m_nOffsetY = std::max(m_nOffsetY, 0);
    o.origWidth = o.width;
    o.origHeight = o.height;
    o.hotspotX = o.hotspotY = 0;
}

void CPasspartoutFilter::GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) {
    PasspartoutParams p;
    {
        auto lock = LockParameters();
        p = m_accepted;
    }
    if (!p.bordersizeOn) {
        CVeviVevade::GetSrcSizeForDestSize(width, height, srcWidth, srcHeight);
        return;
    }
    const int w = width - 2 * p.borderHori;
    const int h = height - 2 * p.borderVerti;
    if (srcWidth != nullptr) *srcWidth = w <= 0 ? 1 : w;
    if (srcHeight != nullptr) *srcHeight = h <= 0 ? 1 : h;
}

HRESULT CPasspartoutFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CPasspartoutFilter::SetMaxsize(int width, int height) {
    m_geoInput.maxWidth = width;
    m_geoInput.maxHeight = height;
    if (m_pDest == nullptr) return S_OK;
    PasspartoutParams p;
    {
        auto lock = LockParameters();
        p = m_accepted;
    }
    int w, h;
    if (p.bordersizeOn) {
        w = std::max(p.borderHori > 0 ? width + 2 * p.borderHori : width, 1);
        h = std::max(p.borderVerti > 0 ? height + 2 * p.borderVerti : height, 1);
    } else {
        w = std::max(width, p.totalHori);
        h = std::max(height, p.totalVerti);
    }
    m_pDest->SetMaxsize(w, h);
    return S_OK;
}

HRESULT CPasspartoutFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    PasspartoutParams p;
    {
        auto lock = LockParameters();
        p = m_accepted;
    }
    passpartout::FrameColour(color, p.red, p.green, p.blue, p.transparency);
    return S_OK;
}

namespace {

// The mat: fill (frame colour, mask alpha) or tint (the pixel moved towards
// the frame colour by u = 1 - transparency / 100, made opaque).
struct MatPainter {
    MatPainter(const unsigned char colour[3], int matAlpha, float transparency)
        : bgr{colour[0], colour[1], colour[2]},
          alpha(static_cast<unsigned char>(matAlpha)),
          t(transparency),
          u(1 - transparency) {
        for (int i = 0; i < 96; ++i) run[i] = bgr[i % 3];
    }

    unsigned char bgr[3];
    unsigned char alpha;
    float t, u;
    unsigned char run[96];  // 32 pixels of the frame colour

    void Fill(unsigned char* p, unsigned char* m, int x0, int x1) const {
        int x = std::max(x0, 0);
        if (x >= x1) return;
        std::memset(m + x, alpha, static_cast<std::size_t>(x1 - x));
        for (; x + 32 <= x1; x += 32) std::memcpy(p + 3 * static_cast<std::ptrdiff_t>(x), run, 96);
        std::memcpy(p + 3 * static_cast<std::ptrdiff_t>(x), run, 3 * static_cast<std::size_t>(x1 - x));
    }
    void Tint(unsigned char* p, unsigned char* m, int x0, int x1) const {
        for (int x = std::max(x0, 0); x < x1; ++x) {
            for (int k = 0; k < 3; ++k)
                p[3 * x + k] = static_cast<unsigned char>(static_cast<int>(bgr[k] * u + p[3 * x + k] * t));
            m[x] = 0;
        }
    }
};

// Where a pulled chunk of rows is finished before it goes to the work block
// and to the caller: rows of the calling thread's own scratch, which stay in
// the cache, so that the block is written once, whole rows at a time (with
// streaming stores for a large output), and the caller's rows come from the
// same cached row, not read back from the block.  Each thread keeps its
// scratch (at most kPasspartoutScratchRows rows of the widest output it
// finished) for the next computation.
struct PasspartoutScratch {
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> mask;
    std::size_t stride = 0;
    std::size_t maskStride = 0;

    // Room for `count` rows of `width` pixels, rows first .. first + count
    // - 1 of the tables pointed at it, cleared (pixels 0 when `pixelsToo`,
    // mask 255).
    void Take(int width, int first, int count, unsigned char** rows, unsigned char** masks, bool pixelsToo) {
        stride = 3 * static_cast<std::size_t>(width);
        maskStride = static_cast<std::size_t>(width);
        const std::size_t n = static_cast<std::size_t>(count);
        if (pixels.size() < n * stride) pixels.resize(n * stride);
        if (mask.size() < n * maskStride) mask.resize(n * maskStride);
        if (pixelsToo) std::memset(pixels.data(), 0, n * stride);
        std::memset(mask.data(), 255, n * maskStride);
        for (int k = 0; k < count; ++k) {
            rows[first + k] = pixels.data() + stride * static_cast<std::size_t>(k);
            masks[first + k] = mask.data() + maskStride * static_cast<std::size_t>(k);
        }
    }
};

// Chunks of more rows (a source that is another filter is pulled whole) are
// pulled straight into the work block.
constexpr int kPasspartoutScratchRows = 32;
// The bytes (pixels and mask) of the rows of a chunk pulled into the
// scratch: few enough that the chunk stays in the core's first-level cache
// while the source draws it, it is finished and written out.
constexpr int kPasspartoutChunkBytes = 32 << 10;

thread_local PasspartoutScratch t_passpartoutScratch;

// Outputs of at least this many bytes (pixels and mask) are written with
// streaming stores: they are far larger than the caches, so their lines
// would only be read from memory before being overwritten and push out what
// the next rows need.
constexpr std::size_t kPasspartoutStreamingBytes = std::size_t{8} << 20;

bool PasspartoutStreams(int width, int height) {
    return 4 * static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) >=
           kPasspartoutStreamingBytes;
}

void PasspartoutPut(bool streaming, unsigned char* dest, const unsigned char* src, std::size_t n) {
    if (streaming) {
        platform::simd::CopyStreaming(dest, src, n);
    } else {
        std::memcpy(dest, src, n);
    }
}

}  // namespace

CPasspartoutFilter::Outcome CPasspartoutFilter::Recompute(const BlockRowCopy* caller, bool streaming) {
    PasspartoutParams p;
    {
        auto lock = LockParameters();
        p = m_accepted;
    }
    const FilterGeometry a = m_geoAccepted;
    const int ow = m_geoOutput.width;
    const int oh = m_geoOutput.height;
    if (ow <= 0 || oh <= 0) return Outcome::kComplete;
    // A kept block is not cleared first: every row is written whole below.
    PrepareWorkBlocks(ow, oh, 0, 0);
    PDibBlock& block = *m_pWork1;

    // The picture, cut where the position correction moves it out of the mat.
    const int px = p.poscorHori, py = p.poscorVerti;
    const int dx = m_nOffsetX + px, dy = m_nOffsetY + py;
    const int sx = dx < 0 ? -dx : 0, sy = dy < 0 ? -dy : 0;
    const int kx = dx + a.width > ow ? ow - a.width - dx : 0;
    const int ky = dy + a.height > oh ? oh - a.height - dy : 0;
    const int w = std::max(0, a.width - sx + kx), h = std::max(0, a.height - sy + ky);

    // The picture's place.
    const int bw = std::max(a.width, a.origWidth), bh = std::max(a.height, a.origHeight);
    int x0, x1, y0, y1;
    if (p.bordersizeOn) {
        x0 = std::abs(p.borderHori) + px, x1 = ow - 1 - std::abs(p.borderHori) + px;
        y0 = std::abs(p.borderVerti) + py, y1 = oh - 1 - std::abs(p.borderVerti) + py;
    } else {
        x0 = (ow - bw) / 2 + px, y0 = (oh - bh) / 2 + py;
        x1 = x0 + a.width - 1, y1 = y0 + a.height - 1;
    }
    x0 = std::max(x0, 0), x1 = std::min(x1, ow - 1), y0 = std::max(y0, 0), y1 = std::min(y1, oh - 1);
    x1 = std::max(x1, 0), x0 = std::min(x0, ow), y1 = std::max(y1, 0), y0 = std::min(y0, oh);

    const int alpha = p.transparency * 255 / 100;
    const unsigned char bgr[3] = {p.blue, p.green, p.red};
    const MatPainter mat(bgr, alpha, p.transparency / 100.0f);
    const bool tintEdge = p.bordersizeOn && p.transparency != 0;
    const int bx = p.borderHori;
    const passpartout::UnderBlend under(bgr, p.transparency);
    const bool blend = under.Active() && y0 <= y1 && x0 <= x1 && x0 < ow;
    unsigned char** rows = block.PixelRows();
    unsigned char** masks = block.MaskRows();
    // Rows the corners change are handed on after them; the others as soon
    // as they are finished, while they are in the cache.
    const int cornerRows = passpartout::CornerRows(ow, oh, p.radius);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(ow), maskBytes = static_cast<std::size_t>(ow);
    // Output row y's part of the caller's rectangle: where its pixels and
    // mask go (null when nothing of it does).
    struct CallerRow {
        unsigned char* pixels = nullptr;
        unsigned char* mask = nullptr;
    };
    const auto callerRow = [&](int y) {
        CallerRow to;
        if (caller == nullptr || caller->width <= 0 || y < caller->srcY || y >= caller->srcY + caller->height)
            return to;
        const int row = caller->destY + y - caller->srcY;
        if (caller->rows != nullptr) to.pixels = caller->rows[row] + 3 * static_cast<std::ptrdiff_t>(caller->destX);
        if (caller->maskRows != nullptr) to.mask = caller->maskRows[row] + caller->destX;
        return to;
    };
    const bool wholeRows = caller != nullptr && caller->srcX == 0 && caller->width == ow;
    const std::size_t callerBytes = caller != nullptr ? static_cast<std::size_t>(std::max(caller->width, 0)) : 0;
    const std::ptrdiff_t callerFrom = caller != nullptr ? caller->srcX : 0;
    // One byte row into the block (when `block` is not null) and into the
    // caller's row (when `to` is not null): in one pass when both take the
    // whole row.
    const auto put = [&](unsigned char* blockRow, unsigned char* to, const unsigned char* from, std::size_t bytes,
                         int pixelBytes) {
        if (blockRow != nullptr && to != nullptr && wholeRows && streaming) {
            platform::simd::CopyStreamingTwice(blockRow, to, from, bytes);
            return;
        }
        if (blockRow != nullptr) PasspartoutPut(streaming, blockRow, from, bytes);
        if (to != nullptr) PasspartoutPut(streaming, to, from + pixelBytes * callerFrom, pixelBytes * callerBytes);
    };
    // Output row y finished in r, m (the block's own row or a scratch row):
    // into the block, and on to the caller unless the corners change it.
    // The thread fences its streaming stores at the end of each chunk or
    // band of rows (before another thread may read them: the corners, a
    // copy out), not after every row, so that the stores of one row still
    // go out while the next is worked on.
    const auto deliver = [&](int y, const unsigned char* r, const unsigned char* m) {
        const bool toBlock = r != rows[y];
        const CallerRow to = y >= cornerRows && y < oh - cornerRows ? callerRow(y) : CallerRow{};
        put(toBlock ? rows[y] : nullptr, to.pixels, r, rowBytes, 3);
        put(toBlock ? masks[y] : nullptr, to.mask, m, maskBytes, 1);
    };
    // One row of the output in r, m, its picture pixels (if any) in: the
    // mat painted, then the mat colour blended under the picture's place.
    const auto finishRow = [&](int y, unsigned char* r, unsigned char* m) {
        if (y < y0) {
            if (tintEdge && p.borderVerti < 0) {
                if (bx < 0) {
                    mat.Tint(r, m, 0, ow);
                } else {
                    const int left = std::min(bx + px, ow);
                    const int right = std::min(ow - 1 - bx + px, ow);
                    mat.Fill(r, m, 0, left);
                    mat.Tint(r, m, left, right);
                    mat.Fill(r, m, std::max(left, right), ow);
                }
            } else {
                mat.Fill(r, m, 0, ow);
            }
        } else if (y > y1) {
            if (tintEdge && p.borderVerti < 0) {
                mat.Tint(r, m, 0, ow);
            } else {
                mat.Fill(r, m, 0, ow);
            }
        } else {
            if (tintEdge && bx < 0) {
                mat.Tint(r, m, 0, x0);
                mat.Tint(r, m, x1 + 1, ow);
            } else {
                mat.Fill(r, m, 0, x0);
                mat.Fill(r, m, x1 + 1, ow);
            }
            if (blend) under.Row(r, m, x0, x1);
        }
        deliver(y, r, m);
    };

    // Without a tint (only negative borders tint) every pixel of a row is
    // written whatever it held: the mat is filled, and the blend makes an
    // absent pixel (mask 255) the mat colour alone.  The pixels then need no
    // clearing first (the mask does: it tells what the source left undrawn).
    const bool tints = tintEdge && (p.borderVerti < 0 || bx < 0);
    const bool everyPixelWritten = !tints && blend;
    // The rows the picture lands on, a chunk at a time: the chunk cleared
    // (what the source leaves undrawn is absent), drawn by the source, and
    // each of its rows finished right after, on the thread that pulled it.
    const bool pulling = w > 0 && h > 0;
    const int pulledFirst = pulling ? dy + sy : oh, pulledLast = pulling ? dy + sy + h : oh;
    bool complete = true;
    if (pulling) {
        std::vector<unsigned char*> pullRows(static_cast<std::size_t>(oh)), pullMasks(static_cast<std::size_t>(oh));
        // 1 at the last row of each chunk.
        std::vector<unsigned char> chunkEnds(static_cast<std::size_t>(oh));
        // A source takes the rows of the first chunk as a picture from row 0
        // and may clear the rows above its rectangle (as the engine's picture
        // does): those are mat rows, worked out on their own below, so they
        // all point at one row whose bytes are thrown away.
        std::vector<unsigned char> aboveRow, aboveMask;
        if (pulledFirst > 0) {
            aboveRow.resize(rowBytes);
            aboveMask.resize(maskBytes);
            std::fill_n(pullRows.begin(), pulledFirst, aboveRow.data());
            std::fill_n(pullMasks.begin(), pulledFirst, aboveMask.data());
        }
        const auto prepare = [&](int first, int last) {
            // (A chunk whose mapping a stop cut short ended without a fence.)
            if (streaming) platform::simd::FenceStreamingStores();
            if (last > first) chunkEnds[last - 1] = 1;
            if (last - first <= kPasspartoutScratchRows) {
                t_passpartoutScratch.Take(ow, first, last - first, pullRows.data(), pullMasks.data(),
                                          !everyPixelWritten);
                return;
            }
            block.ClearRows(first, last);
            for (int y = first; y < last; ++y) pullRows[y] = rows[y], pullMasks[y] = masks[y];
        };
        const auto mapRow = [&](int y) {
            finishRow(y, pullRows[y], pullMasks[y]);
            if (streaming && chunkEnds[y] != 0) platform::simd::FenceStreamingStores();
        };
        const RowPull pull = PullRowsAndMap(dx + sx, dy + sy, sx, sy, w, h, pullRows.data(), pullMasks.data(), mapRow,
                                            prepare, true,
                                            std::clamp(kPasspartoutChunkBytes / (4 * ow), 1, kPasspartoutScratchRows));
        if (pull.pulled != S_OK) return Outcome::kSourceFailed;
        complete = !pull.stopped;
    }
    // The other rows: all mat, each finished in a cleared scratch row.
    const int above = std::min(pulledFirst, oh);
    const int others = above + (oh - std::max(pulledLast, above));
    if (complete && others > 0) {
        complete = rowbands::Run(others, 32, m_bStop, [&](const rowbands::Band& band) {
                       unsigned char* r = nullptr;
                       unsigned char* m = nullptr;
                       for (int k = band.first; k < band.last; ++k) {
                           if (band.Stopped()) break;
                           const int y = k < above ? k : pulledLast + (k - above);
                           t_passpartoutScratch.Take(ow, 0, 1, &r, &m, !everyPixelWritten);
                           finishRow(y, r, m);
                       }
                       if (streaming) platform::simd::FenceStreamingStores();
                   }) == rowbands::Outcome::kDone;
    }
    passpartout::RoundCorners(masks, ow, oh, p.radius);
    if (complete && caller != nullptr) {
        const auto copyOut = [&](int y) {
            const CallerRow to = callerRow(y);
            put(nullptr, to.pixels, rows[y], rowBytes, 3);
            put(nullptr, to.mask, masks[y], maskBytes, 1);
        };
        for (int y = 0; y < std::min(cornerRows, oh); ++y) copyOut(y);
        for (int y = std::max(oh - cornerRows, cornerRows); y < oh; ++y) copyOut(y);
    }
    return complete ? Outcome::kComplete : Outcome::kStopped;
}

HRESULT CPasspartoutFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                                 unsigned char** maskRows) {
    bool complete = true;
    bool copied = false;
    if (OutputChanged() || InputChanged() || !m_pWork1) {
        // The asked rectangle (when it lies inside the output) is copied out
        // row by row as the rows are finished.
        const int ow = m_geoOutput.width, oh = m_geoOutput.height;
        const bool streaming = PasspartoutStreams(ow, oh);
        const bool inBands = srcX >= 0 && srcY >= 0 && destX >= 0 && destY >= 0 && width > 0 && height > 0;
        const BlockRowCopy caller{destX, destY, srcX, srcY, std::min(width, ow - srcX), std::min(height, oh - srcY),
                                  rows, maskRows};
        const Outcome outcome = Recompute(inBands ? &caller : nullptr, streaming);
        if (streaming) platform::simd::FenceStreamingStores();
        // A failing source: S_FALSE with the change flags kept, so the next
        // pull computes again.
        if (outcome == Outcome::kSourceFailed) return S_FALSE;
        complete = outcome == Outcome::kComplete;
        copied = complete && inBands && m_pWork1;
    }
    if (!copied && m_pWork1 && !CopyOutOfBlock(*m_pWork1, m_geoOutput.width, m_geoOutput.height, destX, destY, srcX,
                                               srcY, width, height, rows, maskRows))
        complete = false;
    return FinishPull(complete);
}

// ---- CMatFilter: the shared parameter record and its text ----

CMatFilter::CMatFilter(const FilterDescriptor& descriptor, const PasspartoutParams& accepted)
    : m_descriptor(descriptor), m_accepted(accepted) {
    SetTableDefaults(descriptor.parameters, &m_current);
    SetClassId(descriptor.identity.clsid);
}

HRESULT CMatFilter::SetParameters(const char* text, int /*flag*/) {
    auto lock = LockParameters();
    return ReadTableParameters(m_descriptor.parameters, text, &m_current, static_cast<const char*>(Name()));
}

HRESULT CMatFilter::WriteMatText(char* buffer, int length, const PasspartoutParams& p, const char* more) const {
    return WriteTableParameters(m_descriptor.parameters, &p, buffer, length, more);
}

HRESULT CMatFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteMatText(buffer, length, m_current);
}

HRESULT CMatFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteMatText(buffer, length, m_accepted);
}

HRESULT CPasspartoutFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteMatText(buffer, length, ScaleLengths(m_accepted, 1.0 / m_dScaleFactor));
}
