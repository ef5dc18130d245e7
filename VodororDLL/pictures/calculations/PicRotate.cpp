#include "VodororDLL/pictures/calculations/PicRotate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "Platform/mfc/Exceptions.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// What lies beyond both ends of a line: white and fully transparent.
constexpr unsigned char kOutside[3] = {255, 255, 255};
constexpr unsigned char kMaskTransparent = 255;

// The weights of one line: the interpolation table row of the fraction (in
// 32nds, centred on a difference of 0) and the fraction in 16384ths.
struct BlendWeights {
    const int* lerp;
    int n;
};

// One output pixel: the current pixel moved by a fraction f towards the
// previous one (the one behind it in the direction of the move), which takes
// weight f.  Equal transparencies interpolate through the table; different
// ones weight the colours by opacity.  `out` may be `cur`.
inline void Blend(const BlendWeights& w, const unsigned char* cur, unsigned char curMask, const unsigned char* prev,
                  unsigned char prevMask, unsigned char* out, unsigned char* outMask) {
    const int c0 = cur[0], c1 = cur[1], c2 = cur[2];
    const int p0 = prev[0], p1 = prev[1], p2 = prev[2];
    const int mc = curMask, mp = prevMask;
    if (mc != mp) {
        const int wc = (16384 - w.n) * (255 - mc);
        const int wp = w.n * (255 - mp);
        const int total = wc + wp;
        // The mask moves like the colours; where the weighted pixel is fully
        // transparent (total 0) this gives 255.
        *outMask = static_cast<unsigned char>(mc + ((w.n * (mp - mc) + 8192) >> 14));
        if (total != 0) {
            out[0] = static_cast<unsigned char>((wc * c0 + wp * p0) / total);
            out[1] = static_cast<unsigned char>((wc * c1 + wp * p1) / total);
            out[2] = static_cast<unsigned char>((wc * c2 + wp * p2) / total);
            return;
        }
    } else {
        *outMask = static_cast<unsigned char>(mc);
    }
    out[0] = static_cast<unsigned char>(c0 + w.lerp[p0 - c0]);
    out[1] = static_cast<unsigned char>(c1 + w.lerp[p1 - c1]);
    out[2] = static_cast<unsigned char>(c2 + w.lerp[p2 - c2]);
}

// ceil for a positive factor, floor otherwise, then made even away from 0.
int Widening(double extent, double factor) {
    int value = static_cast<int>(factor > 0 ? std::ceil(extent * factor) : std::floor(extent * factor));
    value += value % 2;
    return value;
}

}  // namespace

// ---- Construction ----------------------------------------------------------------------

PicRotate::PicRotate() {
    for (int f = 0; f < 32; ++f) {
        for (int d = -255; d <= 256; ++d) m_aLerp[f][d + 255] = static_cast<int>(std::trunc(d * f / 32.0 + 0.5));
    }
}

PicRotate::~PicRotate() = default;

void PicRotate::SetHint(int width, int height) {
    m_nDestWidthHint = width;
    m_nDestHeightHint = height;
}

int PicRotate::Rotate(PDibPicture* source, PDibPicture** destination, double angle) {
    m_dAngle = angle;
    const PDibPicture* existing = destination != nullptr ? *destination : nullptr;
    if (existing != nullptr && existing->GetPictureHeader() != nullptr && existing->GetMaskHeader() != nullptr) {
        SetHint(existing->GetPictureHeader()->biWidth, existing->GetPictureHeader()->biHeight);
    } else {
        SetHint(0, 0);
    }
    return Do(source, destination);
}

int PicRotate::Rotate(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination,
                      double angle) {
    m_dAngle = angle;
    SetHint(0, 0);
    return Do(sourcePicture, sourceMask, destination);
}

int PicRotate::Rotate(PDibPicture* source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask,
                      double angle) {
    m_dAngle = angle;
    SetHint(0, 0);
    return Do(source, destinationPicture, destinationMask);
}

int PicRotate::Rotate(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask,
                      BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask, double angle) {
    m_dAngle = angle;
    SetHint(0, 0);
    return Do(sourcePicture, sourceMask, destinationPicture, destinationMask);
}

// ---- Geometry -------------------------------------------------------------------------

int PicRotate::NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER*,
                            unsigned char**, int hotX, int hotY, int, int, int& bits, int& width, int& height,
                            int& withPicture, int& withMask) {
    if (sourcePicture == nullptr || sourceRows == nullptr || sourcePicture->biBitCount != 24) return -1;
    if (!std::isfinite(m_dAngle)) return -1;
    const int w = std::max<int>(sourcePicture->biWidth, 0);
    const int h = RowCount(sourcePicture);

    // Quarter turns out of the angle, leaving a residual in (-45, 45].  The
    // angle is first brought within one turn, so that no angle loops long.
    double residual = std::fmod(m_dAngle, 360.0);
    int quarters = 0;
    while (residual < -45) residual += 360;
    while (residual > 45) {
        residual -= 90;
        ++quarters;
    }
    m_nQuarter = quarters % 4;
    const bool odd = (m_nQuarter & 1) != 0;
    m_nTurnedWidth = odd ? h : w;
    m_nTurnedHeight = odd ? w : h;
    const int tw = m_nTurnedWidth, th = m_nTurnedHeight;

    const double theta = residual * kRadiansPerDegree;
    const double cosine = std::cos(theta), sine = std::sin(theta);

    // The hotspot pixel's image: its offset from the centre pixel position,
    // turned exactly by the quarters and then by the residual, from the
    // centre of the turned picture.
    const double dx = hotX - (w - 1) / 2.0, dy = hotY - (h - 1) / 2.0;
    const double quarterX[4] = {dx, -dy, -dx, dy};
    const double quarterY[4] = {dy, dx, -dy, -dx};
    const double qx = quarterX[m_nQuarter], qy = quarterY[m_nQuarter];
    const double moveX = (tw - 1) / 2.0 + (qx * cosine - qy * sine) - hotX;
    const double moveY = (th - 1) / 2.0 + (qx * sine + qy * cosine) - hotY;
    m_nHotShiftX = static_cast<int>(std::trunc(moveX));
    m_nHotShiftY = static_cast<int>(std::trunc(moveY));
    m_dHotFracX = moveX - std::trunc(moveX);
    m_dHotFracY = moveY - std::trunc(moveY);

    m_dShearX = -std::tan(theta / 2);
    m_dShearY = sine;
    m_nExtraX = Widening(th - 1, m_dShearX);
    m_nExtraY = Widening(std::abs(m_nExtraX) + tw - 1, m_dShearY);
    const int extraX = std::abs(m_nExtraX), extraY = std::abs(m_nExtraY);

    const double absCos = std::cos(std::abs(theta)), absSin = std::sin(std::abs(theta));
    width = static_cast<int>(std::ceil(tw * absCos + th * absSin)) + 2;
    height = static_cast<int>(std::ceil(tw * absSin + th * absCos)) + 6;
    m_nCropX = extraX + (tw - width + 2) / 2;
    m_nCropY = extraY / 2 + (th - height + 6) / 2;
    if (m_nDestWidthHint >= width && m_nDestHeightHint >= height) {
        width = m_nDestWidthHint;
        height = m_nDestHeightHint;
    }
    bits = 24;
    withPicture = 1;
    withMask = 1;

    // The work picture holds the turned source with room for the shears; it
    // always has a mask, since the shears make transparent edges.
    const int workWidth = tw + 2 * extraX + 2;
    const int workHeight = extraY + th + 6;
    if (m_pWork == nullptr) {
        m_pWork = std::make_unique<PDibPicture>(24, workWidth * 3 / 2, workHeight * 3 / 2, 1, 1);
    } else if (m_pWork->GetXSize() < workWidth || m_pWork->GetYSize() < workHeight) {
        m_pWork->Reinit(24, workWidth * 3 / 2, workHeight * 3 / 2, 1, 1, 0);
    }
    return 0;
}

int PicRotate::SetNewHotspot(int x, int y, int& newX, int& newY) {
    newX = x + std::abs(m_nExtraX) + 1 + m_nHotShiftX - m_nCropX;
    newY = y + std::abs(m_nExtraY) / 2 + 3 + m_nHotShiftY - m_nCropY;
    return 0;
}

// ---- Turning ---------------------------------------------------------------------------

int PicRotate::Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER*,
                         unsigned char** sourceMaskRows, BITMAPINFOHEADER* destinationPicture,
                         unsigned char** destinationRows, BITMAPINFOHEADER*, unsigned char** destinationMaskRows) {
    const int tw = m_nTurnedWidth, th = m_nTurnedHeight;
    const int extraX = std::abs(m_nExtraX), extraY = std::abs(m_nExtraY);
    const int left = extraX + 1, bottom = extraY / 2 + 3;
    const int workWidth = tw + 2 * extraX + 2, workHeight = extraY + th + 6;
    const int destinationWidth = destinationPicture->biWidth;
    const int destinationHeight = RowCount(destinationPicture);

    for (int row = 0; row < destinationHeight; ++row) {
        std::memset(destinationMaskRows[row], kMaskTransparent, static_cast<std::size_t>(destinationWidth));
    }
    unsigned char* const* workMaskRows = m_pWork->GetMaskRowTable();
    for (int row = 0; row < workHeight; ++row) {
        std::memset(workMaskRows[row], kMaskTransparent, static_cast<std::size_t>(workWidth));
    }
    Nmal90(sourcePicture, sourceRows, sourceMaskRows, left, bottom);

    // Each pass turns about the centre of the turned picture; the column
    // shear moves everything by the hotspot's fraction in y, so the last row
    // shear's centre moves with it.
    const double centreX = left + (tw - 1) / 2.0;
    const double centreY = bottom + (th - 1) / 2.0;
    try {
        m_aSpans.assign(static_cast<std::size_t>(th), Span{left, left + tw - 1});
        XShear(bottom, centreY, m_dShearX, 0, nullptr, nullptr, 0, 0);
        int first = 0;
        CrossSpans(bottom, first);
        std::swap(m_aSpans, m_aCross);
        YShear(first, centreX, m_dShearY, m_dHotFracY);
        const int columns = first;
        CrossSpans(columns, first);
        std::swap(m_aSpans, m_aCross);
        XShear(first, centreY - m_dHotFracY, m_dShearX, m_dHotFracX, destinationRows, destinationMaskRows,
               destinationWidth, destinationHeight);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    return 0;
}

void PicRotate::Nmal90(const BITMAPINFOHEADER* sourcePicture, unsigned char* const* sourceRows,
                       unsigned char* const* sourceMaskRows, int left, int bottom) {
    const int w = std::max<int>(sourcePicture->biWidth, 0), n = RowCount(sourcePicture);
    const int tw = m_nTurnedWidth, th = m_nTurnedHeight;
    unsigned char* const* workRows = m_pWork->GetDataRowTable();
    unsigned char* const* workMaskRows = m_pWork->GetMaskRowTable();
    for (int i = 0; i < th; ++i) {
        unsigned char* colour = workRows[bottom + i] + 3 * left;
        unsigned char* mask = workMaskRows[bottom + i] + left;
        if (m_nQuarter == 0) {
            std::memcpy(colour, sourceRows[i], 3 * static_cast<std::size_t>(tw));
            if (sourceMaskRows != nullptr) std::memcpy(mask, sourceMaskRows[i], static_cast<std::size_t>(tw));
        } else {
            // Turned pixel (row i, column k) comes from source (row, column).
            for (int k = 0; k < tw; ++k) {
                int row = 0, column = 0;
                switch (m_nQuarter) {
                    case 1: row = n - 1 - k, column = i; break;
                    case 2: row = n - 1 - i, column = w - 1 - k; break;
                    default: row = k, column = w - 1 - i; break;
                }
                std::memcpy(colour + 3 * k, sourceRows[row] + 3 * column, 3);
                if (sourceMaskRows != nullptr) mask[k] = sourceMaskRows[row][column];
            }
        }
        if (sourceMaskRows == nullptr) std::memset(mask, 0, static_cast<std::size_t>(tw));
    }
}

PicRotate::Span PicRotate::ShearLine(const Line& from, Span span, const Line& to, int offset, int length,
                                     double shift) const {
    if (span.lo > span.hi) return {1, 0};
    // The line moves by i + f pixels in direction d.  Output pixel j + d i
    // blends source pixel j with pixel j - d (weight f); the pixel ahead of
    // the front end blends the front pixel with the outside, and so does the
    // back end pixel.  Working from the front end backwards reads every
    // source pixel before the line, when it is `from`, overwrites it.
    const int d = shift >= 0 ? 1 : -1;
    const double distance = std::abs(shift);
    const int i = static_cast<int>(distance);
    const double f = distance - i;
    const BlendWeights weights{m_aLerp[static_cast<int>(32 * f)] + 255, static_cast<int>(16384 * f + 0.5)};
    const int move = d * i - offset;  // output index along `to` = j + move
    const int front = d > 0 ? span.hi + 1 : span.lo - 1;
    const int back = d > 0 ? span.lo : span.hi;
    const auto colourAt = [](const Line& line, int j) { return line.colour + j * line.colourStep; };
    const auto maskAt = [](const Line& line, int j) { return line.mask + j * line.maskStep; };
    const auto inside = [&](int j) { return j + move >= 0 && j + move < length; };

    if (inside(front)) {
        Blend(weights, kOutside, kMaskTransparent, colourAt(from, front - d), *maskAt(from, front - d),
              colourAt(to, front + move), maskAt(to, front + move));
    }
    // The pixels between, from the front end: j runs from front - d to
    // back + d, limited to the outputs inside `to`.
    int low = d > 0 ? span.lo + 1 : span.lo;
    int high = d > 0 ? span.hi : span.hi - 1;
    low = std::max(low, -move);
    high = std::min(high, length - 1 - move);
    if (low <= high) {
        const int start = d > 0 ? high : low;
        const std::ptrdiff_t colourStep = -d * from.colourStep, maskStep = -d * from.maskStep;
        const std::ptrdiff_t toColourStep = -d * to.colourStep, toMaskStep = -d * to.maskStep;
        const unsigned char* colour = colourAt(from, start);
        const unsigned char* mask = maskAt(from, start);
        unsigned char* outColour = colourAt(to, start + move);
        unsigned char* outMask = maskAt(to, start + move);
        for (int count = high - low + 1; count > 0; --count) {
            Blend(weights, colour, *mask, colour + colourStep, mask[maskStep], outColour, outMask);
            colour += colourStep;
            mask += maskStep;
            outColour += toColourStep;
            outMask += toMaskStep;
        }
    }
    if (inside(back)) {
        Blend(weights, colourAt(from, back), *maskAt(from, back), kOutside, kMaskTransparent, colourAt(to, back + move),
              maskAt(to, back + move));
    }
    const int lo = std::max(std::min(front, back) + d * i, offset);
    const int hi = std::min(std::max(front, back) + d * i, offset + length - 1);
    return {lo, hi};
}

namespace {

// Marks the pixels of `span` that the pass did not write as transparent.
void ClearStale(unsigned char* mask, std::ptrdiff_t maskStep, int lo, int hi, int writtenLo, int writtenHi) {
    for (int j = lo; j <= hi; ++j) {
        if (j < writtenLo || j > writtenHi) mask[j * maskStep] = kMaskTransparent;
    }
}

}  // namespace

void PicRotate::XShear(int first, double centre, double factor, double fraction,
                       unsigned char* const* destinationRows, unsigned char* const* destinationMaskRows,
                       int destinationWidth, int destinationHeight) {
    unsigned char* const* workRows = m_pWork->GetDataRowTable();
    unsigned char* const* workMaskRows = m_pWork->GetMaskRowTable();
    const int workWidth = m_nTurnedWidth + 2 * std::abs(m_nExtraX) + 2;
    if (destinationRows == nullptr) m_aWritten.assign(m_aSpans.size(), Span{1, 0});
    for (std::size_t n = 0; n < m_aSpans.size(); ++n) {
        const int y = first + static_cast<int>(n);
        const double shift = factor * (y - centre) - fraction;
        const Line from{workRows[y], 3, workMaskRows[y], 1};
        const Span span = m_aSpans[n];
        if (destinationRows != nullptr) {
            const int row = y - m_nCropY;
            if (row < 0 || row >= destinationHeight) continue;
            const Line to{destinationRows[row], 3, destinationMaskRows[row], 1};
            ShearLine(from, span, to, m_nCropX, destinationWidth, shift);
        } else {
            const Span written = ShearLine(from, span, from, 0, workWidth, shift);
            m_aWritten[n] = written;
            ClearStale(from.mask, 1, span.lo, span.hi, written.lo, written.hi);
        }
    }
}

void PicRotate::YShear(int first, double centre, double factor, double fraction) {
    unsigned char* const* workRows = m_pWork->GetDataRowTable();
    unsigned char* const* workMaskRows = m_pWork->GetMaskRowTable();
    const int workHeight = std::abs(m_nExtraY) + m_nTurnedHeight + 6;
    // The work picture's rows lie at equal distances in its block (it is
    // always more than one row high).
    const std::ptrdiff_t colourStride = workRows[1] - workRows[0];
    const std::ptrdiff_t maskStride = workMaskRows[1] - workMaskRows[0];
    m_aWritten.assign(m_aSpans.size(), Span{1, 0});
    for (std::size_t n = 0; n < m_aSpans.size(); ++n) {
        const int x = first + static_cast<int>(n);
        const double shift = factor * (x - centre) - fraction;
        const Line line{workRows[0] + 3 * x, colourStride, workMaskRows[0] + x, maskStride};
        const Span span = m_aSpans[n];
        const Span written = ShearLine(line, span, line, 0, workHeight, shift);
        m_aWritten[n] = written;
        ClearStale(line.mask, maskStride, span.lo, span.hi, written.lo, written.hi);
    }
}

void PicRotate::CrossSpans(int first, int& crossFirst) {
    int lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::min();
    for (const Span& span : m_aWritten) {
        if (span.lo > span.hi) continue;
        lowest = std::min(lowest, span.lo);
        highest = std::max(highest, span.hi);
    }
    m_aCross.clear();
    crossFirst = 0;
    if (lowest > highest) return;
    crossFirst = lowest;
    m_aCross.assign(static_cast<std::size_t>(highest - lowest + 1), Span{1, 0});

    // A cross line's first line is the first line that reaches it, going
    // forwards; its last, going backwards.  Only the lines that widen the
    // union of the spans so far set anything, so this costs the outline, not
    // the area.  A gap between a span and the union counts as reached
    // (transparent pixels more to work on, nothing lost).
    const auto sweep = [&](auto begin, auto end, auto set) {
        int unionLo = 1, unionHi = 0;
        for (auto it = begin; it != end; ++it) {
            const Span span = *it;
            if (span.lo > span.hi) continue;
            const int line = first + static_cast<int>(&*it - m_aWritten.data());
            const int a = span.lo - lowest, b = span.hi - lowest;
            if (unionLo > unionHi) {
                for (int p = a; p <= b; ++p) set(p, line);
                unionLo = a;
                unionHi = b;
                continue;
            }
            for (int p = a; p < unionLo; ++p) set(p, line);
            for (int p = unionHi + 1; p <= b; ++p) set(p, line);
            unionLo = std::min(unionLo, a);
            unionHi = std::max(unionHi, b);
        }
    };
    sweep(m_aWritten.begin(), m_aWritten.end(), [&](int p, int line) { m_aCross[p].lo = line; });
    sweep(m_aWritten.rbegin(), m_aWritten.rend(), [&](int p, int line) { m_aCross[p].hi = line; });
}
