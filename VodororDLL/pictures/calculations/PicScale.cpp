#include "VodororDLL/pictures/calculations/PicScale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

double SHARPEN_AT_50_PERCENT = 0.125;

int32_t* PicScale::sm_pExpTab = nullptr;
PicScale::Initializer PicScale::sm_Initializer;

namespace {

// Subtracted from every position of the bicubic tables, so that a position
// on a pixel edge belongs to the pixel before; a single-precision constant.
constexpr double kCubicBias = static_cast<double>(0.00001f);
constexpr float kCubicStep = 0.02f;  // the fraction is quantised to fiftieths

unsigned char ClampByte(int64_t value) {
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// An array from operator new that reports failure by null instead of throwing.
template <typename T>
std::unique_ptr<T[]> TryAllocate(std::size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// The same, throwing CMemoryException on failure as the rest of the pictures do.
template <typename T>
std::unique_ptr<T[]> Allocate(std::size_t count) {
    auto array = TryAllocate<T>(count);
    if (array == nullptr) AfxThrowMemoryException();
    return array;
}

// The weight index of a tap d destination pixels from the destination pixel's
// centre: g d^2 in 1024ths, limited to the table's last distinct entry.  A
// Gaussian factor of 0 or below gives every tap full weight.
int WeightIndex(double d, double gauss) {
    const double index = d * gauss * d * 1024;
    if (index >= PicScale::kLastExpIndex) return PicScale::kLastExpIndex;
    return index > 0 ? static_cast<int>(index) : 0;
}

bool AnyNonZero(unsigned char* const* rows, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rows[y];
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0) return true;
        }
    }
    return false;
}

// ---- Area sampling kernels ----------------------------------------------
//
// A destination pixel's window is a rectangle of vertical taps (the rows of
// its vertical grid entry) by horizontal taps (the columns of its horizontal
// entry); the weight of a tap is one table entry at the sum of both indices.
// Taps outside the source count as fully transparent in the mask sums.  With
// `Guard`, sums that could leave 32 bits are kept in 256ths: colour sums per
// product (colour and mask) or per window row (colour only), mask sums per
// window row, the out-of-range rows before and after the valid ones each as
// one block, and the total weights once at the end.

// Sum of the table weights of one window row's taps [from, to).
inline uint64_t WeightSum(const int32_t* row, const int* horz, int from, int to) {
    uint64_t sum = 0;
    for (int j = from; j < to; ++j) sum += static_cast<uint32_t>(row[horz[j]]);
    return sum;
}

// Opacity-weighted colour and mask of one destination pixel; without
// `WithColour` (a picture without colours) the mask only.
template <bool Guard, bool WithColour = true>
void SampleColourAndMask(const PicScale::Grid& vert, const PicScale::Grid& horz, const int32_t* table,
                         unsigned char* const* colourRows, unsigned char* const* maskRows, unsigned char* colourOut,
                         unsigned char* maskOut) {
    uint64_t colour[3] = {0, 0, 0};
    uint64_t colourWeight = 0, maskSum = 0, total = 0;
    uint64_t before = 0, after = 0;  // weights of the out-of-range rows
    const int* vw = vert.pWeights;
    const int* hw = horz.pWeights;
    for (int k = 0; k < vert.nTaps; ++k) {
        const int32_t* row = table + vw[k];
        if (k < vert.nFirstValid || k >= vert.nEndValid) {
            (k < vert.nFirstValid ? before : after) += WeightSum(row, hw, 0, horz.nTaps);
            continue;
        }
        const uint64_t outside =
            WeightSum(row, hw, 0, horz.nFirstValid) + WeightSum(row, hw, horz.nEndValid, horz.nTaps);
        uint64_t rowMask = outside * 255;
        uint64_t rowTotal = outside;
        const unsigned char* c =
            WithColour ? colourRows[vert.nSecondOffset + k] + (horz.nFirstOffset + 3 * horz.nFirstValid) : nullptr;
        const unsigned char* m = maskRows[vert.nSecondOffset + k] + (horz.nSecondOffset + horz.nFirstValid);
        for (int j = horz.nFirstValid; j < horz.nEndValid; ++j, ++m) {
            const uint64_t w = static_cast<uint32_t>(row[hw[j]]);
            rowMask += w * *m;
            rowTotal += w;
            if constexpr (WithColour) {
                if (*m != 255) {
                    for (int b = 0; b < 3; ++b) colour[b] += Guard ? (w * c[b]) >> 8 : w * c[b];
                    colourWeight += w;
                }
                c += 3;
            }
        }
        maskSum += Guard ? rowMask >> 8 : rowMask;
        total += rowTotal;
    }
    total += before + after;
    if (Guard) {
        maskSum += ((before * 255) >> 8) + ((after * 255) >> 8);
        total >>= 8;
        colourWeight >>= 8;
    } else {
        maskSum += (before + after) * 255;
    }
    if (WithColour && colourWeight != 0) {
        for (int b = 0; b < 3; ++b) {
            colourOut[b] = static_cast<unsigned char>((colour[b] + colourWeight / 2) / colourWeight);
        }
    }
    *maskOut = total != 0 ? static_cast<unsigned char>((maskSum + total / 2) / total) : 255;
}

// Colour of one destination pixel of an opaque picture: in-range taps only.
// Without the guard every sum fits 32 bits: fewer than 256 taps of at most
// 65535 x 255 each.
template <bool Guard>
void SampleColour(const PicScale::Grid& vert, const PicScale::Grid& horz, const int32_t* table,
                  unsigned char* const* colourRows, unsigned char* colourOut) {
    using Sum = std::conditional_t<Guard, uint64_t, uint32_t>;
    Sum colour[3] = {0, 0, 0};
    uint64_t total = 0;
    const int* vw = vert.pWeights;
    const int* hw = horz.pWeights + horz.nFirstValid;
    const int count = horz.nEndValid - horz.nFirstValid;
    for (int k = vert.nFirstValid; k < vert.nEndValid; ++k) {
        const int32_t* row = table + vw[k];
        const unsigned char* c = colourRows[vert.nSecondOffset + k] + (horz.nFirstOffset + 3 * horz.nFirstValid);
        Sum b0 = 0, b1 = 0, b2 = 0, rowTotal = 0;
        for (int j = 0; j < count; ++j, c += 3) {
            const auto w = static_cast<Sum>(static_cast<uint32_t>(row[hw[j]]));
            b0 += w * c[0];
            b1 += w * c[1];
            b2 += w * c[2];
            rowTotal += w;
        }
        if (Guard) {
            colour[0] += b0 >> 8;
            colour[1] += b1 >> 8;
            colour[2] += b2 >> 8;
        } else {
            colour[0] += b0;
            colour[1] += b1;
            colour[2] += b2;
        }
        total += rowTotal;
    }
    if (Guard) total >>= 8;
    if (total == 0) return;
    const auto weight = static_cast<Sum>(total);
    for (int b = 0; b < 3; ++b) colourOut[b] = static_cast<unsigned char>((colour[b] + weight / 2) / weight);
}

// Whether a destination pixel's sums are kept in 256ths.
bool NeedsGuard(const PicScale::Grid& vert, const PicScale::Grid& horz) {
    return int64_t{vert.nEndValid} * horz.nEndValid >= 256;
}

// ---- Sharpening ---------------------------------------------------------

// Sharpens `channels` bytes per pixel of every row in place with centre
// weight q and neighbour weight r (16.16).  Neighbours come from the
// unsharpened rows; one outside the picture counts as the centre.  With
// `maskRows` (the mask rule) a neighbour whose mask byte is 255 counts as the
// centre too, and a pixel whose own mask byte is 255 stays as it is.
void Sharpen(unsigned char* const* rows, int width, int height, int channels, unsigned char* const* maskRows, int64_t q,
             int64_t r) {
    if (q == 65536 && r == 0) return;  // the identity
    const std::size_t bytes = static_cast<std::size_t>(width) * channels;
    auto previous = Allocate<unsigned char>(bytes);
    auto current = Allocate<unsigned char>(bytes);
    for (int y = 0; y < height; ++y) {
        std::memcpy(current.get(), rows[y], bytes);
        const unsigned char* down = y > 0 ? previous.get() : nullptr;
        const unsigned char* up = y + 1 < height ? rows[y + 1] : nullptr;  // not sharpened yet
        const unsigned char* mask = maskRows != nullptr ? maskRows[y] : nullptr;
        const unsigned char* maskDown = maskRows != nullptr && y > 0 ? maskRows[y - 1] : nullptr;
        const unsigned char* maskUp = maskRows != nullptr && y + 1 < height ? maskRows[y + 1] : nullptr;
        unsigned char* out = rows[y];
        for (int x = 0; x < width; ++x) {
            if (mask != nullptr && mask[x] == 255) continue;
            const bool hasLeft = x > 0 && (mask == nullptr || mask[x - 1] != 255);
            const bool hasRight = x + 1 < width && (mask == nullptr || mask[x + 1] != 255);
            const bool hasDown = down != nullptr && (mask == nullptr || maskDown[x] != 255);
            const bool hasUp = up != nullptr && (mask == nullptr || maskUp[x] != 255);
            for (int b = 0; b < channels; ++b) {
                const std::size_t at = static_cast<std::size_t>(x) * channels + b;
                const int64_t centre = current[at];
                const int64_t neighbours = (hasLeft ? current[at - channels] : centre) +
                                           (hasRight ? current[at + channels] : centre) +
                                           (hasDown ? down[at] : centre) + (hasUp ? up[at] : centre);
                out[at] = ClampByte((r * neighbours + q * centre) >> 16);
            }
        }
        std::swap(previous, current);
    }
}

// ---- Bicubic samples ---------------------------------------------------

// The opacity of a mask byte.
inline int Opacity(unsigned char mask) { return 255 - mask; }

// Every sample is (sum + weight / 2) / weight with a weight of 0 taken as 1,
// clamped to a byte.  Sums of four taps stay far inside 32 bits: weights
// below 4096 x 1.25 in magnitude, times 255 for bytes and again for
// opacities.

inline int WeightTotal(const PicScale::LUTENTRY& e) {
    return e.nWeight[0] + e.nWeight[1] + e.nWeight[2] + e.nWeight[3];
}

// The sample value for one weight W and any sum, without integer divisions.
// Only quotients 0 ... 255 matter, and for 0 < n < 256 W with
// 0 < W <= 2^21, (n x M) >> 52 is exactly n / W for any M from 2^52 / W up
// to 2^52 / W + 2: the excess adds n (M W - 2^52) / 2^52 < 512 W^2 / 2^52
// <= 1/2 to a remainder of at most W - 1.  The floor of the double quotient
// plus 1 lies in that range, and n x M stays below 2^61.  Other weights
// (none, negative or larger) divide plainly.
class ByteDivisor {
public:
    explicit ByteDivisor(int weight) : m_nWeight(weight == 0 ? 1 : weight) {
        if (m_nWeight > 0 && m_nWeight <= kMaxWeight) {
            m_nReciprocal = static_cast<uint64_t>(kScale / m_nWeight) + 1;
        }
    }
    unsigned char operator()(int sum) const {
        const int64_t n = int64_t{sum} + m_nWeight / 2;
        if (m_nReciprocal == 0) return ClampByte(n / m_nWeight);
        if (n <= 0) return 0;
        if (n >= int64_t{256} * m_nWeight) return 255;
        return static_cast<unsigned char>((static_cast<uint64_t>(n) * m_nReciprocal) >> 52);
    }

private:
    static constexpr int kMaxWeight = 1 << 21;
    static constexpr double kScale = static_cast<double>(uint64_t{1} << 52);
    int m_nWeight;
    uint64_t m_nReciprocal = 0;
};

// One sample of `Channels` interleaved bytes from four taps; for the mask
// (Invert) on opacities, stored back as a mask byte.  `divide` divides by
// the entry's weight total.
template <int Channels, bool Invert>
inline void CubicSample(const PicScale::LUTENTRY& e, const ByteDivisor& divide, const unsigned char* const taps[4],
                        unsigned char* out) {
    for (int b = 0; b < Channels; ++b) {
        int sum = 0;
        for (int i = 0; i < 4; ++i) sum += e.nWeight[i] * (Invert ? Opacity(taps[i][b]) : taps[i][b]);
        const unsigned char value = divide(sum);
        out[b] = Invert ? static_cast<unsigned char>(255 - value) : value;
    }
}

// Colour weighted by the taps' opacities.
inline void CubicColourSample(const PicScale::LUTENTRY& e, const unsigned char* const taps[4],
                              const unsigned char* const masks[4], unsigned char* out) {
    int w[4];
    int weight = 0;
    for (int i = 0; i < 4; ++i) {
        w[i] = e.nWeight[i] * Opacity(*masks[i]);
        weight += w[i];
    }
    const ByteDivisor divide(weight);
    for (int b = 0; b < 3; ++b) {
        int sum = 0;
        for (int i = 0; i < 4; ++i) sum += w[i] * taps[i][b];
        out[b] = divide(sum);
    }
}

}  // namespace

// ---- The exponential table ----------------------------------------------

PicScale::Initializer::~Initializer() {
    delete[] sm_pExpTab;
    sm_pExpTab = nullptr;
}

void PicScale::BuildExpTable() {
    static std::once_flag built;
    std::call_once(built, [] {
        auto* table = new int32_t[kExpTableSize];
        for (int k = 0; k < kLastExpIndex; ++k) table[k] = static_cast<int32_t>(65535.0 * std::exp(-k / 1024.0));
        std::fill(table + kLastExpIndex, table + kExpTableSize, 1);
        sm_pExpTab = table;
    });
}

// ---- Construction -------------------------------------------------------

PicScale::PicScale(double gauss) : m_dGauss(gauss) { BuildExpTable(); }

PicScale::~PicScale() = default;

// ---- Size step ----------------------------------------------------------

bool PicScale::PrepareGrid(int sourceSize, int& destinationSize, double& factor, int multiplier, int hotspot,
                           std::unique_ptr<Grid[]>& grid, int& newHotspot, std::unique_ptr<int[]>& weights) const {
    if (sourceSize < 1) return false;
    if (destinationSize > 0) {
        factor = static_cast<double>(destinationSize) / sourceSize;
    } else {
        // A factor that is no positive number, or a size beyond int, is refused.
        const double size = std::floor(sourceSize * factor + 0.5);
        if (!(factor > 0) || !(size < std::numeric_limits<int>::max())) return false;
        destinationSize = std::max(static_cast<int>(size), 1);
    }
    const double f = factor;
    newHotspot = static_cast<int>(-std::floor(-hotspot * f + 0.5));

    // The window of destination pixel i: one destination pixel to each side
    // of its centre, mapped about the hotspot into the source.  Windows are
    // indexed by int, their colour offsets (x 3) too; a factor so small that
    // they leave that range, or that all taps together do, is refused.
    constexpr double kLimit = std::numeric_limits<int>::max() / 4;
    struct Window {
        int lo, hi;
    };
    bool fits = true;
    auto window = [&](int i) {
        const double u = i - newHotspot;
        const double lo = std::floor((u - 0.5) / f) + hotspot;
        const double hi = std::ceil((u + 1.5) / f) + hotspot - 1;
        if (!(std::fabs(lo) < kLimit && std::fabs(hi) < kLimit)) {
            fits = false;
            return Window{0, 0};
        }
        return Window{static_cast<int>(lo), static_cast<int>(hi)};
    };
    int64_t taps = 0;
    for (int i = 0; i < destinationSize && fits; ++i) {
        const Window w = window(i);
        taps += w.hi - w.lo + 1;
    }
    if (!fits || taps > std::numeric_limits<int>::max()) return false;

    grid = Allocate<Grid>(static_cast<std::size_t>(destinationSize));
    weights = Allocate<int>(static_cast<std::size_t>(taps));
    int* next = weights.get();
    for (int i = 0; i < destinationSize; ++i) {
        const auto [lo, hi] = window(i);
        Grid& entry = grid[i];
        entry.nFirstOffset = lo * multiplier;
        entry.nSecondOffset = lo;
        entry.nTaps = hi - lo + 1;
        // Kept within the taps also for a window beside the source.
        entry.nFirstValid = std::min(std::max(lo, 0) - lo, entry.nTaps);
        entry.nEndValid = std::max(std::min(hi, sourceSize - 1) - lo + 1, 0);
        entry.pWeights = next;
        const double centre = i - newHotspot + 0.5;
        for (int k = 0; k < entry.nTaps; ++k) {
            const double d = (lo + k - hotspot + 0.5) * f - centre;
            *next++ = WeightIndex(d, m_dGauss);
        }
    }
    return true;
}

int PicScale::NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char** /*sourceRows*/,
                           BITMAPINFOHEADER* sourceMask, unsigned char** /*sourceMaskRows*/, int hotX, int hotY,
                           int /*origWidth*/, int /*origHeight*/, int& bits, int& width, int& height,
                           int& withPicture, int& withMask) {
    // The sampling reads 3 bytes per colour pixel and 1 per mask pixel at
    // the same positions: other depths or parts of different sizes are
    // refused.
    const BITMAPINFOHEADER* header = sourcePicture != nullptr ? sourcePicture : sourceMask;
    if (header == nullptr || (sourcePicture != nullptr && sourcePicture->biBitCount != 24)) return -1;
    if (sourceMask != nullptr) {
        if (sourceMask->biBitCount != 8 && sourceMask->biBitCount != PDibPicture::kMaskBitCount) return -1;
        if (sourceMask->biWidth != header->biWidth || RowCount(sourceMask) != RowCount(header)) return -1;
    }
    m_nSrcWidth = header->biWidth;
    m_nSrcHeight = RowCount(header);
    if (!PrepareGrid(m_nSrcWidth, m_nDestWidth, m_dScale, 3, hotX, m_pHorzGrid, m_nNewHotX, m_pHorzWeights) ||
        !PrepareGrid(m_nSrcHeight, m_nDestHeight, m_dScale, 1, hotY, m_pVertGrid, m_nNewHotY, m_pVertWeights)) {
        return -1;
    }
    bits = 24;
    width = m_nDestWidth;
    height = m_nDestHeight;
    withPicture = sourcePicture != nullptr ? 1 : 0;
    withMask = sourceMask != nullptr ? 1 : 0;
    return 0;
}

int PicScale::SetNewHotspot(int /*x*/, int /*y*/, int& newX, int& newY) {
    newX = m_nNewHotX;
    newY = m_nNewHotY;
    return 0;
}

// ---- Calculation --------------------------------------------------------

int PicScale::Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                        unsigned char** sourceMaskRows, BITMAPINFOHEADER* destinationPicture,
                        unsigned char** destinationRows, BITMAPINFOHEADER* destinationMask,
                        unsigned char** destinationMaskRows) {
    const Image source{sourcePicture != nullptr ? sourceRows : nullptr,
                       sourceMask != nullptr ? sourceMaskRows : nullptr, m_nSrcWidth, m_nSrcHeight};
    const Image destination{destinationPicture != nullptr ? destinationRows : nullptr,
                            destinationMask != nullptr ? destinationMaskRows : nullptr, m_nDestWidth, m_nDestHeight};
    if (m_nDestWidth > m_nSrcWidth || m_nDestHeight > m_nSrcHeight) {
        if (source.colour != nullptr && destination.colour != nullptr) {
            if (source.mask != nullptr && destination.mask != nullptr) return ScaleBicubic(source, destination);
            return ScaleImageBicubic(source, destination);
        }
        if (source.mask != nullptr && destination.mask != nullptr) return ScaleMaskBicubic(source, destination);
        return 0;
    }
    SampleArea(source, destination);
    return 0;
}

void PicScale::SampleArea(const Image& source, const Image& destination) const {
    const int32_t* table = sm_pExpTab;
    const int width = destination.width, height = destination.height;
    const bool hasColour = source.colour != nullptr && destination.colour != nullptr;
    const bool hasMask = source.mask != nullptr && destination.mask != nullptr;
    const bool maskUsed = hasMask && AnyNonZero(source.mask, source.width, source.height);

    const double s = 2 * SHARPEN_AT_50_PERCENT * (1 - m_dScale);
    const auto q = static_cast<int64_t>((1 + 4 * s) * 65536);
    const auto r = static_cast<int64_t>(-s * 65536);

    if (hasColour && maskUsed) {
        for (int y = 0; y < height; ++y) {
            const Grid& vert = m_pVertGrid[y];
            unsigned char* colour = destination.colour[y];
            unsigned char* mask = destination.mask[y];
            for (int x = 0; x < width; ++x) {
                const Grid& horz = m_pHorzGrid[x];
                if (NeedsGuard(vert, horz)) {
                    SampleColourAndMask<true>(vert, horz, table, source.colour, source.mask, colour + 3 * x, mask + x);
                } else {
                    SampleColourAndMask<false>(vert, horz, table, source.colour, source.mask, colour + 3 * x, mask + x);
                }
            }
        }
        Sharpen(destination.colour, width, height, 3, destination.mask, q, r);
    } else if (hasColour) {
        if (hasMask) {
            for (int y = 0; y < height; ++y) std::memset(destination.mask[y], 0, static_cast<std::size_t>(width));
        }
        for (int y = 0; y < height; ++y) {
            const Grid& vert = m_pVertGrid[y];
            unsigned char* colour = destination.colour[y];
            for (int x = 0; x < width; ++x) {
                const Grid& horz = m_pHorzGrid[x];
                if (NeedsGuard(vert, horz)) {
                    SampleColour<true>(vert, horz, table, source.colour, colour + 3 * x);
                } else {
                    SampleColour<false>(vert, horz, table, source.colour, colour + 3 * x);
                }
            }
        }
        Sharpen(destination.colour, width, height, 3, nullptr, q, r);
    } else if (hasMask) {
        for (int y = 0; y < height; ++y) {
            const Grid& vert = m_pVertGrid[y];
            unsigned char* mask = destination.mask[y];
            for (int x = 0; x < width; ++x) {
                const Grid& horz = m_pHorzGrid[x];
                if (NeedsGuard(vert, horz)) {
                    SampleColourAndMask<true, false>(vert, horz, table, nullptr, source.mask, nullptr, mask + x);
                } else {
                    SampleColourAndMask<false, false>(vert, horz, table, nullptr, source.mask, nullptr, mask + x);
                }
            }
        }
        Sharpen(destination.mask, width, height, 1, nullptr, q, r);
    }
}

// ---- Bicubic method -----------------------------------------------------

// Working rows of the bicubic method, each padded to a multiple of 4 bytes.
struct PicScale::WorkRows {
    std::unique_ptr<unsigned char[]> data;
    std::size_t stride = 0;

    bool Allocate(std::size_t rowBytes, int rows) {
        stride = (rowBytes + 3) & ~std::size_t{3};
        data = TryAllocate<unsigned char>(stride * static_cast<std::size_t>(rows));
        return data != nullptr;
    }
    unsigned char* Row(int row) const { return data.get() + static_cast<std::size_t>(row) * stride; }
    // The four intermediate rows that destination entry e reads: source rows
    // index - 1 ... index + 2 are intermediate rows index ... index + 3.
    void Four(const LUTENTRY& e, const unsigned char* out[4]) const {
        for (int i = 0; i < 4; ++i) out[i] = Row(e.nIndex + i);
    }
};

namespace {

// The four taps of a sample, `step` bytes apart from `first`.
struct Taps {
    const unsigned char* p[4];
    Taps(const unsigned char* first, std::size_t step) : p{first, first + step, first + 2 * step, first + 3 * step} {}
    Taps(const unsigned char* const rows[4], std::size_t offset)
        : p{rows[0] + offset, rows[1] + offset, rows[2] + offset, rows[3] + offset} {}
};

// Resamples one row of `Channels` bytes per pixel to `width` pixels from a
// padded source row (source column c at padded column c + 1).
template <int Channels, bool Invert>
void CubicRowHorz(const PicScale::LUTENTRY* lut, int width, const unsigned char* in, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        const PicScale::LUTENTRY& e = lut[x];
        CubicSample<Channels, Invert>(e, ByteDivisor(WeightTotal(e)),
                                      Taps(in + static_cast<std::size_t>(e.nIndex) * Channels, Channels).p,
                                      out + static_cast<std::size_t>(x) * Channels);
    }
}

// One destination row of `width` pixels from four rows.
template <int Channels, bool Invert>
void CubicRowVert(const PicScale::LUTENTRY& e, int width, const unsigned char* const rows[4], unsigned char* out) {
    const ByteDivisor divide(WeightTotal(e));
    for (int x = 0; x < width; ++x) {
        const std::size_t at = static_cast<std::size_t>(x) * Channels;
        CubicSample<Channels, Invert>(e, divide, Taps(rows, at).p, out + at);
    }
}

// Colour and mask of one row from a padded colour row and mask row.
void CubicColourRowHorz(const PicScale::LUTENTRY* lut, int width, const unsigned char* inColour,
                        const unsigned char* inMask, unsigned char* outColour, unsigned char* outMask) {
    for (int x = 0; x < width; ++x) {
        const PicScale::LUTENTRY& e = lut[x];
        const Taps masks(inMask + e.nIndex, 1);
        CubicSample<1, true>(e, ByteDivisor(WeightTotal(e)), masks.p, outMask + x);
        CubicColourSample(e, Taps(inColour + static_cast<std::size_t>(e.nIndex) * 3, 3).p, masks.p,
                          outColour + static_cast<std::size_t>(x) * 3);
    }
}

void CubicColourRowVert(const PicScale::LUTENTRY& e, int width, const unsigned char* const colourRows[4],
                        const unsigned char* const maskRows[4], unsigned char* outColour, unsigned char* outMask) {
    const ByteDivisor divide(WeightTotal(e));
    for (int x = 0; x < width; ++x) {
        const Taps masks(maskRows, static_cast<std::size_t>(x));
        CubicSample<1, true>(e, divide, masks.p, outMask + x);
        CubicColourSample(e, Taps(colourRows, static_cast<std::size_t>(x) * 3).p, masks.p,
                          outColour + static_cast<std::size_t>(x) * 3);
    }
}

}  // namespace

double PicScale::GetCubicCoeff(double t) {
    const double a = std::fabs(t);
    if (a >= 2) return 0;
    if (a >= 1) return ((-0.5 * a + 2.5) * a - 4) * a + 2;
    return (1.5 * a - 2.5) * a * a + 1;
}

std::unique_ptr<PicScale::LUTENTRY[]> PicScale::MakeHorzLUT(int sourceSize, int destinationSize) {
    auto lut = TryAllocate<LUTENTRY>(static_cast<std::size_t>(destinationSize));
    if (lut == nullptr) return lut;
    for (int i = 0; i < destinationSize; ++i) {
        const double p = (i + 0.5) * sourceSize / destinationSize - kCubicBias;
        const int index = static_cast<int>(p);
        const int q = static_cast<int>((p - index) * 50 + 0.5);
        const double t = static_cast<float>(q) * kCubicStep;
        LUTENTRY& e = lut[i];
        e.nIndex = index;
        e.nWeight[0] = static_cast<int>(4096 * GetCubicCoeff(-t - 0.5));
        e.nWeight[1] = static_cast<int>(4096 * GetCubicCoeff(0.5 - t));
        e.nWeight[2] = static_cast<int>(4096 * GetCubicCoeff(1.5 - t));
        e.nWeight[3] = static_cast<int>(4096 * GetCubicCoeff(2.5 - t));
    }
    return lut;
}

std::unique_ptr<PicScale::LUTENTRY[]> PicScale::MakeVertLUT(int sourceSize, int destinationSize) {
    return MakeHorzLUT(sourceSize, destinationSize);
}

void PicScale::CopyColumn(WorkRows& rows, int height, int to, int from, int bytesPerPixel) {
    for (int y = 0; y < height; ++y) {
        unsigned char* row = rows.Row(y);
        const auto pixel = static_cast<std::size_t>(bytesPerPixel);
        std::memcpy(row + static_cast<std::size_t>(to) * pixel, row + static_cast<std::size_t>(from) * pixel, pixel);
    }
}

void PicScale::CopyRow(WorkRows& rows, int to, int from) { std::memcpy(rows.Row(to), rows.Row(from), rows.stride); }

bool PicScale::AugmentSrcHorz(unsigned char* const* sourceRows, int width, int height, int bytesPerPixel,
                              WorkRows& padded) {
    if (width < 2 || height < 1) return false;
    if (!padded.Allocate(static_cast<std::size_t>(width + 3) * bytesPerPixel, height)) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    for (int y = 0; y < height; ++y) std::memcpy(padded.Row(y) + bytesPerPixel, sourceRows[y], rowBytes);
    CopyColumn(padded, height, 0, 1, bytesPerPixel);
    CopyColumn(padded, height, width + 1, width, bytesPerPixel);
    CopyColumn(padded, height, width + 2, width, bytesPerPixel);
    return true;
}

// Rows 1 ... height of the intermediate rows hold the resampled source rows;
// row 0 repeats the first of them, row height + 1 the last and row height + 2
// the one before the last.
void PicScale::ExtendRows(WorkRows& rows, int height) {
    CopyRow(rows, 0, 1);
    CopyRow(rows, height + 1, height);
    CopyRow(rows, height + 2, height - 1);
}

void PicScale::ScaleImageCubicHorz(const WorkRows& padded, WorkRows& intermediate, const LUTENTRY* lut, int width,
                                   int height) {
    for (int y = 0; y < height; ++y) CubicRowHorz<3, false>(lut, width, padded.Row(y), intermediate.Row(y + 1));
    ExtendRows(intermediate, height);
}

void PicScale::ScaleImageCubicVert(const WorkRows& intermediate, unsigned char* const* rows, const LUTENTRY* lut,
                                   int width, int height) {
    for (int y = 0; y < height; ++y) {
        const unsigned char* four[4];
        intermediate.Four(lut[y], four);
        CubicRowVert<3, false>(lut[y], width, four, rows[y]);
    }
}

void PicScale::ScaleMaskCubicHorz(const WorkRows& padded, WorkRows& intermediate, const LUTENTRY* lut, int width,
                                  int height) {
    for (int y = 0; y < height; ++y) CubicRowHorz<1, true>(lut, width, padded.Row(y), intermediate.Row(y + 1));
    ExtendRows(intermediate, height);
}

void PicScale::ScaleMaskCubicVert(const WorkRows& intermediate, unsigned char* const* rows, const LUTENTRY* lut,
                                  int width, int height) {
    for (int y = 0; y < height; ++y) {
        const unsigned char* four[4];
        intermediate.Four(lut[y], four);
        CubicRowVert<1, true>(lut[y], width, four, rows[y]);
    }
}

void PicScale::ScaleCubicHorz(const WorkRows& paddedColour, const WorkRows& paddedMask, WorkRows& colour,
                              WorkRows& mask, const LUTENTRY* lut, int width, int height) {
    for (int y = 0; y < height; ++y) {
        CubicColourRowHorz(lut, width, paddedColour.Row(y), paddedMask.Row(y), colour.Row(y + 1), mask.Row(y + 1));
    }
    ExtendRows(colour, height);
    ExtendRows(mask, height);
}

void PicScale::ScaleCubicVert(const WorkRows& colour, const WorkRows& mask, unsigned char* const* colourRows,
                              unsigned char* const* maskRows, const LUTENTRY* lut, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const unsigned char* fourColour[4];
        const unsigned char* fourMask[4];
        colour.Four(lut[y], fourColour);
        mask.Four(lut[y], fourMask);
        CubicColourRowVert(lut[y], width, fourColour, fourMask, colourRows[y], maskRows[y]);
    }
}

int PicScale::ScaleImageBicubic(const Image& source, const Image& destination) {
    const auto horz = MakeHorzLUT(source.width, destination.width);
    const auto vert = MakeVertLUT(source.height, destination.height);
    WorkRows padded, intermediate;
    if (horz == nullptr || vert == nullptr || !AugmentSrcHorz(source.colour, source.width, source.height, 3, padded) ||
        !intermediate.Allocate(static_cast<std::size_t>(destination.width) * 3, source.height + 3)) {
        return 1;
    }
    ScaleImageCubicHorz(padded, intermediate, horz.get(), destination.width, source.height);
    ScaleImageCubicVert(intermediate, destination.colour, vert.get(), destination.width, destination.height);
    return 0;
}

int PicScale::ScaleMaskBicubic(const Image& source, const Image& destination) {
    const auto horz = MakeHorzLUT(source.width, destination.width);
    const auto vert = MakeVertLUT(source.height, destination.height);
    WorkRows padded, intermediate;
    if (horz == nullptr || vert == nullptr || !AugmentSrcHorz(source.mask, source.width, source.height, 1, padded) ||
        !intermediate.Allocate(static_cast<std::size_t>(destination.width), source.height + 3)) {
        return 1;
    }
    ScaleMaskCubicHorz(padded, intermediate, horz.get(), destination.width, source.height);
    ScaleMaskCubicVert(intermediate, destination.mask, vert.get(), destination.width, destination.height);
    return 0;
}

int PicScale::ScaleBicubic(const Image& source, const Image& destination) {
    const auto horz = MakeHorzLUT(source.width, destination.width);
    const auto vert = MakeVertLUT(source.height, destination.height);
    WorkRows paddedColour, paddedMask, colour, mask;
    if (horz == nullptr || vert == nullptr ||
        !AugmentSrcHorz(source.colour, source.width, source.height, 3, paddedColour) ||
        !AugmentSrcHorz(source.mask, source.width, source.height, 1, paddedMask) ||
        !colour.Allocate(static_cast<std::size_t>(destination.width) * 3, source.height + 3) ||
        !mask.Allocate(static_cast<std::size_t>(destination.width), source.height + 3)) {
        return 1;
    }
    ScaleCubicHorz(paddedColour, paddedMask, colour, mask, horz.get(), destination.width, source.height);
    ScaleCubicVert(colour, mask, destination.colour, destination.mask, vert.get(), destination.width,
                   destination.height);
    return 0;
}
