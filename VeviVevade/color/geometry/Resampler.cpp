// The resampler of the scaling filters: the Gaussian reduction with its
// sharpening, the cubic enlargement, the span and tap tables, the output
// geometry and the computation and copy-out of Blit.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Platform/simd/FilterKernels.h"
#include "Platform/simd/PixelKernels.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/geometry/Resampler.h"

namespace {

constexpr int kGaussLastExponential = 10645;
constexpr int kMaxAxisIndex = 10646;

int32_t* BuildGaussWeightTable() {
    auto* table = new int32_t[kGaussWeightCount];
    for (int m = 0; m < kGaussWeightCount; ++m) {
        table[m] = m <= kGaussLastExponential ? static_cast<int32_t>(65535.0 * std::exp(-m / 1024.0)) : 1;
    }
    return table;
}

// Rows per band: enough work per band to pay for handing it over (and, in
// the reduction, for the two edge rows each band reduces besides its own).
constexpr int kReduceBandRows = 16;
constexpr int kCubicBandRows = 8;

inline unsigned char ClampByte(long long v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The first source index of a span from its mask offset.
inline int SpanFirst(const ScaleSpan& span, int maskStride) { return span.maskOffset / maskStride; }

// One output row of the reduction of a source with a mask (some mask byte
// not 0; an opaque source goes to platform::simd::ReduceOpaqueRow).
void ReduceMaskedRow(const int32_t* table, const ScaleSpan& v, const std::vector<ScaleSpan>& hs,
                     const std::vector<int>& hFirst, int vFirst, const PDibBlock& source, unsigned char* out,
                     unsigned char* outMask) {
    unsigned char** srcRows = source.PixelRows();
    unsigned char** srcMasks = source.MaskRows();
    const int rBegin = v.lead, rEnd = v.count - v.trail;
    const int outWidth = static_cast<int>(hs.size());
    for (int x = 0; x < outWidth; ++x) {
        const ScaleSpan& h = hs[static_cast<std::size_t>(x)];
        const int cBegin = h.lead, cEnd = h.count - h.trail;
        const int shift = static_cast<long long>(h.count - h.trail) * (v.count - v.trail) >= 256 ? 8 : 0;
        long long colourWeight = 0, totalWeight = 0, maskSum = 0;
        long long blue = 0, green = 0, red = 0;
        // The outside rows before and after the inside rows, each block
        // shifted once.
        auto outsideBlock = [&](int rFrom, int rTo) {
            long long block = 0;
            for (int r = rFrom; r < rTo; ++r) {
                const int vi = v.indexes[r];
                for (int c = 0; c < h.count; ++c) {
                    const int32_t w = table[vi + h.indexes[c]];
                    totalWeight += w;
                    block += static_cast<long long>(w) * 255;
                }
            }
            maskSum += block >> shift;
        };
        if (rBegin > 0) outsideBlock(0, std::min(rBegin, v.count));
        for (int r = rBegin; r < rEnd; ++r) {
            const int vi = v.indexes[r];
            const unsigned char* p = srcRows[vFirst + r] + 3 * static_cast<std::ptrdiff_t>(hFirst[x]);
            const unsigned char* m = srcMasks[vFirst + r] + hFirst[x];
            long long rowMask = 0;
            for (int c = cBegin; c < cEnd; ++c) {
                const long long w = table[vi + h.indexes[c]];
                totalWeight += w;
                const int mv = m[c];
                rowMask += w * mv;
                if (mv == 255) continue;
                colourWeight += w;
                blue += (w * p[3 * c]) >> shift;
                green += (w * p[3 * c + 1]) >> shift;
                red += (w * p[3 * c + 2]) >> shift;
            }
            for (int c = 0; c < cBegin && c < h.count; ++c) {
                const long long w = table[vi + h.indexes[c]];
                totalWeight += w;
                rowMask += w * 255;
            }
            for (int c = std::max(cEnd, 0); c < h.count; ++c) {
                const long long w = table[vi + h.indexes[c]];
                totalWeight += w;
                rowMask += w * 255;
            }
            maskSum += rowMask >> shift;
        }
        if (rEnd < v.count) outsideBlock(std::max(rEnd, 0), v.count);

        colourWeight >>= shift;
        unsigned char* o = out + 3 * x;
        if (colourWeight != 0) {
            o[0] = ClampByte((blue + colourWeight / 2) / colourWeight);
            o[1] = ClampByte((green + colourWeight / 2) / colourWeight);
            o[2] = ClampByte((red + colourWeight / 2) / colourWeight);
        } else {
            // No colour under the pixel: black, as a cleared block holds.
            o[0] = o[1] = o[2] = 0;
        }
        totalWeight >>= shift;
        outMask[x] = totalWeight != 0 ? ClampByte((maskSum + totalWeight / 2) / totalWeight) : 255;
    }
}

// min((sum + weight / 2) / weight, 255) in integers, for a weight below 2^24
// and a sum of at most 255 x weight, from inverse = 1 / weight: the product
// plus 2^-30, truncated.  The quotient is below 256, so the product lies
// within 2^-43 of it, and its fraction is 0 or at least 1 / weight > 2^-24
// from the next whole number.
inline unsigned char ReciprocalQuotient(uint32_t sum, uint32_t weight, double inverse) {
    const double q = static_cast<double>(static_cast<uint64_t>(sum) + weight / 2) * inverse + 1.0 / (1 << 30);
    const uint32_t v = static_cast<uint32_t>(q);
    return static_cast<unsigned char>(v > 255 ? 255 : v);
}

// The rows of the reduction of a source with a mask for one band, by
// column sums where every pixel's sums are unshifted (fewer than 256 inside
// taps) and its inside taps use at most four distinct column weight
// indexes: per source column and weight set, the colour sums and colour
// weight of the inside rows whose mask byte is not 255 and the sum of
// weight x mask byte; a pixel adds its inside columns' sums, and the taps
// outside the picture add their weights x 255 to the mask sum (the weight
// sums are made once per vertical taps).  The column sums come from
// platform::simd::WeighMaskedColumns, the pixels from
// platform::simd::ReduceMaskedPixels.  The same integers as ReduceMaskedRow
// adds, in another order.
class MaskedColumnReduction {
public:
    MaskedColumnReduction(const std::vector<ScaleSpan>& hs, const std::vector<int>& hFirst)
        : hs_(hs), hFirst_(hFirst) {}

    // False (nothing written) when the row's taps do not suit.
    bool Row(const int32_t* table, const ScaleSpan& v, int vFirst, const PDibBlock& source, unsigned char* out,
             unsigned char* outMask) {
        if (!prepared_ || !SameTaps(v)) Prepare(table, v);
        if (!suits_) return false;
        const std::size_t rowCount = rowIndexes_.size();
        const std::size_t sets = sets_.size();
        const std::size_t columns = static_cast<std::size_t>(columnEnd_ - columnBegin_);
        // The colour sums (three a column), the colour weights and the mask
        // sums of every set, each set's after the last one's, in one array;
        // a spare value at the end, as the pixels' kernel may read one value
        // past the last colour sums.
        const std::size_t setColumns = sets * columns;
        sums_.resize(5 * setColumns + 1);
        const platform::simd::MaskedColumnSums all{sums_.data(), sums_.data() + 3 * setColumns,
                                                   sums_.data() + 4 * setColumns};
        platform::simd::MaskedColumnSums setSums[kMaxSets] = {};
        for (std::size_t set = 0; set < sets; ++set) {
            setSums[set] = {all.colour + 3 * set * columns, all.weight + set * columns, all.mask + set * columns};
        }
        pixelRows_.resize(rowCount);
        maskRows_.resize(rowCount);
        for (std::size_t r = 0; r < rowCount; ++r) {
            const int y = vFirst + v.lead + static_cast<int>(r);
            pixelRows_[r] = source.PixelRows()[y] + 3 * static_cast<std::ptrdiff_t>(columnBegin_);
            maskRows_[r] = source.MaskRows()[y] + columnBegin_;
        }
        platform::simd::WeighMaskedColumns(pixelRows_.data(), maskRows_.data(), static_cast<int>(rowCount),
                                           setWeights_.data(), static_cast<int>(sets), columns, setSums);
        platform::simd::ReduceMaskedPixels(all, tapColumns_.data(), pixels_.data(), hs_.size(), out, outMask);
        return true;
    }

private:
    bool SameTaps(const ScaleSpan& v) const {
        return v.count == count_ && v.lead == lead_ && v.trail == trail_ &&
               std::equal(allIndexes_.begin(), allIndexes_.end(), v.indexes);
    }

    void Prepare(const int32_t* table, const ScaleSpan& v) {
        prepared_ = true;
        suits_ = false;
        count_ = v.count;
        lead_ = v.lead;
        trail_ = v.trail;
        allIndexes_.assign(v.indexes, v.indexes + std::max(v.count, 0));
        const int insideEnd = v.count - v.trail;
        rowIndexes_.clear();
        if (insideEnd > v.lead) rowIndexes_.assign(v.indexes + v.lead, v.indexes + insideEnd);
        if (rowIndexes_.empty()) return;
        sets_.clear();
        tapSets_.clear();
        pixels_.assign(hs_.size(), platform::simd::MaskedPixelTaps{});
        columnBegin_ = INT_MAX;
        columnEnd_ = INT_MIN;
        for (std::size_t x = 0; x < hs_.size(); ++x) {
            const ScaleSpan& h = hs_[x];
            const int cBegin = h.lead, cEnd = h.count - h.trail;
            // The shift of ReduceMaskedRow: 8 from 256 taps on.
            if (static_cast<long long>(h.count - h.trail) * insideEnd >= 256) return;
            platform::simd::MaskedPixelTaps& pixel = pixels_[x];
            pixel.tapStart = static_cast<uint32_t>(tapSets_.size());
            for (int c = cBegin; c < cEnd; ++c) {
                auto set = std::find(sets_.begin(), sets_.end(), h.indexes[c]);
                if (set == sets_.end()) {
                    if (sets_.size() == kMaxSets) return;
                    set = sets_.insert(sets_.end(), h.indexes[c]);
                }
                tapSets_.push_back(static_cast<uint8_t>(set - sets_.begin()));
            }
            pixel.tapCount = static_cast<uint32_t>(std::max(cEnd - cBegin, 0));
            long long total = 0, inside = 0;
            for (int r = 0; r < v.count; ++r) {
                const bool insideRow = r >= v.lead && r < insideEnd;
                for (int c = 0; c < h.count; ++c) {
                    const int32_t w = table[v.indexes[r] + h.indexes[c]];
                    total += w;
                    if (insideRow && c >= cBegin && c < cEnd) inside += w;
                }
            }
            // The kernel's sums stay in 32 bits for a total weight below
            // 2^24 (the mask sum is at most 255 x total).
            if (total >= (1 << 24)) return;
            pixel.total = static_cast<uint32_t>(total);
            pixel.outsideMask = static_cast<uint32_t>(255 * (total - inside));
            pixel.totalInverse = total > 0 ? 1.0 / static_cast<double>(total) : 0.0;
            if (cEnd > cBegin) {
                columnBegin_ = std::min(columnBegin_, hFirst_[x] + cBegin);
                columnEnd_ = std::max(columnEnd_, hFirst_[x] + cEnd);
            }
        }
        if (columnEnd_ <= columnBegin_) columnBegin_ = columnEnd_ = 0;
        // Each tap's column in the column sums of all sets: its set's
        // columns start at set x columns, from source column columnBegin_.
        const std::size_t columns = static_cast<std::size_t>(columnEnd_ - columnBegin_);
        tapColumns_.resize(tapSets_.size());
        for (std::size_t x = 0; x < hs_.size(); ++x) {
            const platform::simd::MaskedPixelTaps& pixel = pixels_[x];
            const std::size_t first = static_cast<std::size_t>(hFirst_[x] + hs_[x].lead - columnBegin_);
            for (uint32_t k = pixel.tapStart, c = 0; c < pixel.tapCount; ++k, ++c) {
                tapColumns_[k] = static_cast<uint32_t>(tapSets_[k] * columns + first + c);
            }
        }
        const std::size_t rowCount = rowIndexes_.size();
        setWeights_.resize(sets_.size() * rowCount);
        for (std::size_t set = 0; set < sets_.size(); ++set) {
            for (std::size_t r = 0; r < rowCount; ++r) setWeights_[set * rowCount + r] = table[rowIndexes_[r] + sets_[set]];
        }
        suits_ = true;
    }

    static constexpr std::size_t kMaxSets = 4;
    const std::vector<ScaleSpan>& hs_;
    const std::vector<int>& hFirst_;
    bool prepared_ = false;
    bool suits_ = false;
    int count_ = 0, lead_ = 0, trail_ = 0;
    std::vector<int32_t> allIndexes_;
    std::vector<int32_t> rowIndexes_;
    std::vector<int32_t> sets_;
    std::vector<uint8_t> tapSets_;
    std::vector<uint32_t> tapColumns_;
    std::vector<platform::simd::MaskedPixelTaps> pixels_;
    std::vector<int32_t> setWeights_;
    int columnBegin_ = 0, columnEnd_ = 0;
    std::vector<uint32_t> sums_;
    std::vector<const unsigned char*> pixelRows_;
    std::vector<const unsigned char*> maskRows_;
};

// The rows of the reduction of an opaque source for one band: the kernel's
// spans with the weights of their taps, made anew when a row's vertical
// taps differ from the last row's.
class OpaqueReduction {
public:
    OpaqueReduction(const std::vector<ScaleSpan>& hs, const std::vector<int>& hFirst)
        : hs_(hs), hFirst_(hFirst), spans_(hs.size()) {}

    void Row(const int32_t* table, const ScaleSpan& v, int vFirst, const PDibBlock& source, bool rowShift,
             unsigned char* out, unsigned char* outMask) {
        rows_.clear();
        for (int r = v.lead; r < v.count - v.trail; ++r) rows_.push_back(source.PixelRows()[vFirst + r]);
        if (!SameTaps(v)) Weigh(table, v);
        if (byColumns_) {
            ColumnRow(rowShift, out, outMask);
            return;
        }
        platform::simd::ReduceOpaqueRow(rows_.data(), static_cast<int>(rows_.size()), spans_.data(), spans_.size(),
                                        rowShift, rowShift, out, outMask);
    }

private:
    // Whether v has the inside rows' indexes and the shift's row count of
    // the weights made last.
    bool SameTaps(const ScaleSpan& v) const {
        if (!weighed_ || v.count - v.trail != insideEnd_) return false;
        const int inside = std::max(v.count - v.trail - v.lead, 0);
        if (static_cast<std::size_t>(inside) != rowIndexes_.size()) return false;
        return std::equal(rowIndexes_.begin(), rowIndexes_.end(), v.indexes + v.lead);
    }

    void Weigh(const int32_t* table, const ScaleSpan& v) {
        insideEnd_ = v.count - v.trail;
        rowIndexes_.clear();
        if (insideEnd_ > v.lead) rowIndexes_.assign(v.indexes + v.lead, v.indexes + insideEnd_);
        const std::size_t rowCount = rowIndexes_.size();
        std::size_t total = 0;
        for (const ScaleSpan& h : hs_) total += static_cast<std::size_t>(std::max(h.count - h.trail - h.lead, 0));
        weights_.resize(total * rowCount);
        int32_t* at = weights_.data();
        // Spans of the same taps share one block of weights (at a factor of
        // 1/n every span but the edges' has the same), so that the weights
        // a row reads stay in the cache.
        constexpr std::size_t kRecentBlocks = 8;
        const int32_t* recent[kRecentBlocks] = {};
        std::size_t recentSize[kRecentBlocks] = {};
        std::size_t recentCount = 0;
        for (std::size_t x = 0; x < hs_.size(); ++x) {
            const ScaleSpan& h = hs_[x];
            const int count = std::max(h.count - h.trail - h.lead, 0);
            // The shift keeps the 32-bit sums of many taps from overflowing.
            const uint32_t shift = static_cast<long long>(h.count - h.trail) * insideEnd_ >= 256 ? 8 : 0;
            int32_t* block = at;
            for (std::size_t r = 0; r < rowCount; ++r) {
                for (int c = 0; c < count; ++c) *at++ = table[rowIndexes_[r] + h.indexes[h.lead + c]];
            }
            const std::size_t size = static_cast<std::size_t>(at - block);
            const int32_t* weights = block;
            for (std::size_t k = 0; k < std::min(recentCount, kRecentBlocks) && size > 0; ++k) {
                if (recentSize[k] == size && std::equal(block, at, recent[k])) {
                    weights = recent[k];
                    at = block;  // this block's room serves the next span
                    break;
                }
            }
            if (weights == block && size > 0) {
                recent[recentCount % kRecentBlocks] = block;
                recentSize[recentCount % kRecentBlocks] = size;
                ++recentCount;
            }
            spans_[x] = {hFirst_[x] + h.lead, count, weights, shift};
        }
        weighed_ = true;
        WeighByColumns(table);
    }

    // Most scales weigh every column with one of a few weight sets (at a
    // factor of 1/n the outer and the inner taps': two): when every pixel's
    // sums are unshifted (exact in 32 bits), the rows are summed per column
    // once for each set, and a pixel adds up its taps' column sums.  The
    // sums are the same integers in another order.
    void WeighByColumns(const int32_t* table) {
        byColumns_ = false;
        const std::size_t rowCount = rowIndexes_.size();
        if (rowCount == 0) return;
        sets_.clear();
        tapSets_.clear();
        tapStarts_.assign(hs_.size() + 1, 0);
        spanWeights_.assign(hs_.size(), 0);
        std::size_t bytes = 0;
        for (std::size_t x = 0; x < hs_.size(); ++x) {
            const ScaleSpan& h = hs_[x];
            const platform::simd::ReduceSpan& span = spans_[x];
            if (span.shift != 0) return;
            tapStarts_[x] = tapSets_.size();
            for (int c = 0; c < span.count; ++c) {
                const int32_t index = h.indexes[h.lead + c];
                auto set = std::find(sets_.begin(), sets_.end(), index);
                if (set == sets_.end()) {
                    if (sets_.size() == kMaxColumnSets) return;
                    set = sets_.insert(sets_.end(), index);
                }
                tapSets_.push_back(static_cast<uint8_t>(set - sets_.begin()));
            }
            uint32_t weight = 0;
            for (std::size_t k = 0; k < rowCount * static_cast<std::size_t>(span.count); ++k) {
                weight += static_cast<uint32_t>(span.weights[k]);
            }
            spanWeights_[x] = weight;
            if (span.count > 0) bytes = std::max(bytes, 3 * static_cast<std::size_t>(span.first + span.count));
        }
        tapStarts_[hs_.size()] = tapSets_.size();
        setWeights_.resize(sets_.size() * rowCount);
        for (std::size_t set = 0; set < sets_.size(); ++set) {
            for (std::size_t r = 0; r < rowCount; ++r) setWeights_[set * rowCount + r] = table[rowIndexes_[r] + sets_[set]];
        }
        columnBytes_ = bytes;
        columnSums_.resize(sets_.size() * bytes);
        byColumns_ = true;
    }

    void ColumnRow(bool opaqueMask, unsigned char* out, unsigned char* outMask) {
        uint32_t* sums[kMaxColumnSets] = {};
        for (std::size_t set = 0; set < sets_.size(); ++set) sums[set] = columnSums_.data() + set * columnBytes_;
        platform::simd::WeighColumns(rows_.data(), static_cast<int>(rows_.size()), setWeights_.data(),
                                     static_cast<int>(sets_.size()), columnBytes_, sums);
        uint32_t lastWeight = 0;
        double inverse = 0.0;
        for (std::size_t x = 0; x < hs_.size(); ++x) {
            const uint32_t weight = spanWeights_[x];
            unsigned char* o = out + 3 * x;
            outMask[x] = opaqueMask || weight != 0 ? 0 : 255;
            if (weight == 0) {
                o[0] = o[1] = o[2] = 0;
                continue;
            }
            const std::size_t at = 3 * static_cast<std::size_t>(spans_[x].first);
            uint32_t blue = 0, green = 0, red = 0;
            for (std::size_t k = tapStarts_[x], c = 0; k < tapStarts_[x + 1]; ++k, ++c) {
                const uint32_t* column = sums[tapSets_[k]] + at + 3 * c;
                blue += column[0];
                green += column[1];
                red += column[2];
            }
            // (sum + weight / 2) / weight through 1 / weight in doubles
            // (ReciprocalQuotient): the weight is below 2^24.
            if (weight != lastWeight) {
                lastWeight = weight;
                inverse = 1.0 / static_cast<double>(weight);
            }
            o[0] = ReciprocalQuotient(blue, weight, inverse);
            o[1] = ReciprocalQuotient(green, weight, inverse);
            o[2] = ReciprocalQuotient(red, weight, inverse);
        }
    }

    static constexpr std::size_t kMaxColumnSets = 4;

    const std::vector<ScaleSpan>& hs_;
    const std::vector<int>& hFirst_;
    std::vector<platform::simd::ReduceSpan> spans_;
    std::vector<const uint8_t*> rows_;
    std::vector<int32_t> rowIndexes_;
    std::vector<int32_t> weights_;
    int insideEnd_ = 0;
    bool weighed_ = false;
    // The column sums' way (WeighByColumns): the weight sets' column weight
    // indexes, each pixel's taps' sets (tapStarts_[x] .. tapStarts_[x + 1]),
    // its weight sum, the sets' row weights and the sums of a row.
    bool byColumns_ = false;
    std::vector<int32_t> sets_;
    std::vector<uint8_t> tapSets_;
    std::vector<std::size_t> tapStarts_;
    std::vector<uint32_t> spanWeights_;
    std::vector<int32_t> setWeights_;
    std::vector<uint32_t> columnSums_;
    std::size_t columnBytes_ = 0;
};

// Whether some mask byte of columns 0 .. width - 1 of rows first .. last - 1
// is not 0.
bool MaskBytesInRows(const PDibBlock& block, int width, int first, int last) {
    for (int y = first; y < last; ++y) {
        if (platform::simd::SummariseBytes(block.MaskRows()[y], static_cast<std::size_t>(width)).any != 0) return true;
    }
    return false;
}

// The sharpening cross that follows the reduction: centre 1 + 4a, sides
// -a, a = (2 - fx - fy) / 8, in 1/65536.
class ReductionCross {
public:
    ReductionCross(double factorX, double factorY) {
        const double a = (2 - factorX - factorY) * 0.125;
        centre_ = static_cast<long long>(std::clamp(65536 * (1 + 4 * a), -1e15, 1e15));
        side_ = static_cast<long long>(std::clamp(65536 * -a, -1e15, 1e15));
        // Weights small enough for the kernel's 32-bit sums (any reduction's:
        // a lies in 0 .. 0.25 for factors in 0 .. 1).
        weightsFit_ = std::llabs(centre_) <= (1 << 21) && std::llabs(side_) <= (1 << 20);
    }

    // Sharpens the pixels of `out` (a copy of cur) from the unsharpened row
    // cur and its neighbours prev (below) and next (above), null at the
    // picture's edge; a pixel with mask 255 stays, a neighbour missing or
    // with mask 255 counts as the pixel itself.
    void Row(const unsigned char* prev, const unsigned char* prevM, const unsigned char* cur,
             const unsigned char* curM, const unsigned char* next, const unsigned char* nextM, int width,
             unsigned char* out) const {
        // A row whose pixels and their neighbours above and below are all
        // present: its inner pixels go through the vector kernel.
        if (weightsFit_ && width >= 3 && prev != nullptr && next != nullptr && Present(curM, width) &&
            Present(prevM, width) && Present(nextM, width)) {
            platform::simd::SharpenCrossRow(prev + 3, cur + 3, next + 3, static_cast<int32_t>(centre_),
                                            static_cast<int32_t>(side_), out + 3,
                                            3 * static_cast<std::size_t>(width - 2));
            Pixel(prev, prevM, cur, curM, next, nextM, width, out, 0);
            Pixel(prev, prevM, cur, curM, next, nextM, width, out, width - 1);
            return;
        }
        // Otherwise the runs of inner pixels whose four neighbours are all
        // there (no mask 255) go through the vector kernel, which then reads
        // exactly the neighbours the rule below would, and the rest pixel
        // by pixel.
        const bool runs = weightsFit_ && prev != nullptr && next != nullptr;
        int x = 0;
        while (x < width) {
            if (runs && x > 0 && x + 1 < width) {
                int end = x;
                while (end + 1 < width && curM[end] != 255 && curM[end - 1] != 255 && curM[end + 1] != 255 &&
                       prevM[end] != 255 && nextM[end] != 255) {
                    ++end;
                }
                if (end - x >= kShortestRun) {
                    platform::simd::SharpenCrossRow(prev + 3 * x, cur + 3 * x, next + 3 * x,
                                                    static_cast<int32_t>(centre_), static_cast<int32_t>(side_),
                                                    out + 3 * x, 3 * static_cast<std::size_t>(end - x));
                    x = end;
                    continue;
                }
                for (; x < end; ++x) Pixel(prev, prevM, cur, curM, next, nextM, width, out, x);
                if (x >= width) break;
            }
            Pixel(prev, prevM, cur, curM, next, nextM, width, out, x);
            ++x;
        }
    }

private:
    // Runs shorter than this go pixel by pixel (the kernel's call and tail
    // cost more than they save).
    static constexpr int kShortestRun = 8;

    // Pixel x by the rule: a pixel with mask 255 stays, a neighbour outside
    // the row or with mask 255 counts as the pixel itself.
    void Pixel(const unsigned char* prev, const unsigned char* prevM, const unsigned char* cur,
               const unsigned char* curM, const unsigned char* next, const unsigned char* nextM, int width,
               unsigned char* out, int x) const {
        if (curM[x] == 255) return;
        const unsigned char* self = cur + 3 * x;
        const unsigned char* left = x > 0 && curM[x - 1] != 255 ? self - 3 : self;
        const unsigned char* right = x + 1 < width && curM[x + 1] != 255 ? self + 3 : self;
        const unsigned char* below = prev != nullptr && prevM[x] != 255 ? prev + 3 * x : self;
        const unsigned char* above = next != nullptr && nextM[x] != 255 ? next + 3 * x : self;
        for (int ch = 0; ch < 3; ++ch) {
            const long long sum = static_cast<long long>(left[ch]) + right[ch] + below[ch] + above[ch];
            out[3 * x + ch] = ClampByte((sum * side_ + self[ch] * centre_) >> 16);
        }
    }

    // Every mask byte of the row 0 (no neighbour of its pixels is missing).
    static bool Present(const unsigned char* mask, int count) {
        return platform::simd::SummariseBytes(mask, static_cast<std::size_t>(count)).any == 0;
    }

    long long centre_ = 0;
    long long side_ = 0;
    bool weightsFit_ = false;
};

// Rows of an intermediate or padded buffer (pool memory: the enlargement
// makes them at every computation).
struct Buffer {
    workblocks::PooledBytes data;
    int stride = 0;
    unsigned char* Row(int r) const { return data.get() + static_cast<std::ptrdiff_t>(r) * stride; }
};

bool Allocate(Buffer& buffer, int pixels, int bytesPerPixel, int rows) {
    buffer.stride = PDibBlock::Stride(pixels, bytesPerPixel);
    buffer.data =
        workblocks::PooledBytes::TryTake(static_cast<std::size_t>(buffer.stride) * static_cast<std::size_t>(rows));
    return static_cast<bool>(buffer.data);
}

// One value of the enlargement from four taps (picture bytes 3 apart or
// `pictureStep` apart, mask bytes `maskStep` apart).
template <bool ByWeightSum>
inline void CubicValue(const CubicTap& tap, const unsigned char* p, std::ptrdiff_t pictureStep,
                       const unsigned char* m, std::ptrdiff_t maskStep, unsigned char* out, unsigned char* outMask) {
    const int w[4] = {tap.w0, tap.w1, tap.w2, tap.w3};
    int g[4];
    int t = 0;
    for (int k = 0; k < 4; ++k) {
        g[k] = w[k] * (255 - m[k * maskStep]);
        t += g[k];
    }
    if (ByWeightSum) {
        int weightSum = w[0] + w[1] + w[2] + w[3];
        if (weightSum == 0) weightSum = 1;
        *outMask = static_cast<unsigned char>(255 - ClampByte((t + weightSum / 2) / weightSum));
    } else {
        int v = t + 2048;
        v = v < 0 ? 0 : v >> 12;
        *outMask = static_cast<unsigned char>(v <= 255 ? 255 - v : 0);
    }
    const int divisor = t != 0 ? t : 1;
    for (int ch = 0; ch < 3; ++ch) {
        int sum = 0;
        for (int k = 0; k < 4; ++k) sum += g[k] * p[k * pictureStep + ch];
        out[ch] = ClampByte((sum + divisor / 2) / divisor);
    }
}

// Guards a double before it becomes an int: NaN gives 0, the rest is held
// inside the int range.
inline int ToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

const int32_t* GaussWeightTable() {
    // Built by the first user, freed with the library.
    static const std::unique_ptr<int32_t[]> table(BuildGaussWeightTable());
    return table.get();
}

CResamplingFilter::CResamplingFilter() { GaussWeightTable(); }

// ---- Tables ----

float CResamplingFilter::CubicKernel(float x) {
    const float t = std::fabs(x);
    if (t < 1.0f) return 1.5f * t * t * t - 2.5f * t * t + 1.0f;
    if (t < 2.0f) return -0.5f * t * t * t + 2.5f * t * t - 4.0f * t + 2.0f;
    return 0.0f;
}

void CResamplingFilter::BuildCubicTaps(int sourceLength, int outputLength, CubicTap* taps) {
    const float ratio = static_cast<float>(sourceLength) / static_cast<float>(outputLength);
    for (int i = 0; i < outputLength; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) * ratio - 0.00001f;
        const int pos = static_cast<int>(x);
        float f = x - static_cast<float>(pos);
        f = static_cast<float>(static_cast<int>(f * 50.0f + 0.5f)) / 50.0f;
        taps[i] = {pos, static_cast<int32_t>(4096.0f * CubicKernel(-f - 0.5f)),
                   static_cast<int32_t>(4096.0f * CubicKernel(0.5f - f)),
                   static_cast<int32_t>(4096.0f * CubicKernel(1.5f - f)),
                   static_cast<int32_t>(4096.0f * CubicKernel(2.5f - f))};
    }
}

workblocks::PooledBytes CResamplingFilter::PadSourceRows(unsigned char** rows, int* stride, int width, int height,
                                                        bool mask) {
    if (rows == nullptr || width < 1 || height < 1) return {};
    const int bpp = mask ? 1 : 3;
    const int rowBytes = PDibBlock::Stride(width + 3, bpp);
    workblocks::PooledBytes buffer =
        workblocks::PooledBytes::TryTake(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height));
    if (!buffer) return buffer;
    for (int y = 0; y < height; ++y) {
        unsigned char* d = buffer.get() + static_cast<std::ptrdiff_t>(y) * rowBytes;
        const unsigned char* s = rows[y];
        std::memcpy(d + bpp, s, static_cast<std::size_t>(width) * bpp);
        std::memcpy(d, s, static_cast<std::size_t>(bpp));
        std::memcpy(d + static_cast<std::ptrdiff_t>(width + 1) * bpp, s + static_cast<std::ptrdiff_t>(width - 1) * bpp,
                    static_cast<std::size_t>(bpp));
        std::memcpy(d + static_cast<std::ptrdiff_t>(width + 2) * bpp, s + static_cast<std::ptrdiff_t>(width - 1) * bpp,
                    static_cast<std::size_t>(bpp));
    }
    if (stride != nullptr) *stride = rowBytes;
    return buffer;
}

void CResamplingFilter::BuildAxisSpans(std::vector<ScaleSpan>& spans, int sourceLength, int& outputLength,
                                       double& factor, int step, int anchor, int& outputAnchor,
                                       std::vector<int32_t>& indexes) const {
    const double L = sourceLength;
    const double c = anchor;
    if (outputLength != 0) {
        factor = outputLength / L;
    } else {
        const double n = std::ceil((L - 1 - c) * factor) - std::floor(-c * factor);
        outputLength = std::max(ToInt(n) + 1, 1);
    }
    spans.clear();
    indexes.clear();
    if (sourceLength <= 0 || !(factor > 0) || std::isinf(factor)) {
        // No source to take taps from: every output pixel has none.
        outputAnchor = 0;
        spans.assign(static_cast<std::size_t>(outputLength), ScaleSpan{0, 0, 0, 0, 0, nullptr});
        return;
    }
    const double f = factor;
    const double a = -std::floor(-c * f + 0.5);
    outputAnchor = ToInt(a);
    const double g = 1.0 / f;
    std::vector<int> firsts(static_cast<std::size_t>(outputLength));
    std::vector<int> counts(static_cast<std::size_t>(outputLength));
    std::size_t total = 0;
    for (int i = 0; i < outputLength; ++i) {
        const int first = anchor + ToInt(std::floor((i - a - 0.5) * g));
        const int last = anchor + ToInt(std::ceil((i - a + 1.5) * g)) - 1;
        firsts[static_cast<std::size_t>(i)] = first;
        counts[static_cast<std::size_t>(i)] = std::max(last - first + 1, 0);
        total += static_cast<std::size_t>(counts[static_cast<std::size_t>(i)]);
    }
    indexes.assign(total, 0);
    spans.assign(static_cast<std::size_t>(outputLength), ScaleSpan{0, 0, 0, 0, 0, nullptr});
    std::size_t at = 0;
    for (int i = 0; i < outputLength; ++i) {
        ScaleSpan& span = spans[static_cast<std::size_t>(i)];
        const int first = firsts[static_cast<std::size_t>(i)];
        const int count = counts[static_cast<std::size_t>(i)];
        const int last = first + count - 1;
        span.count = count;
        span.indexes = indexes.data() + at;
        for (int j = 0; j < count; ++j) {
            const double d = (first + j - c + 0.5) * f - (i - a + 0.5);
            const double index = d * d * m_dGaussConstant * 1024;
            span.indexes[j] = index >= kMaxAxisIndex ? kMaxAxisIndex : ToInt(index);
        }
        at += static_cast<std::size_t>(count);
        span.pictureOffset = first * step;
        span.maskOffset = first;
        span.lead = std::max(first, 0) - first;
        span.trail = last - std::min(last, sourceLength - 1);
    }
}

void CResamplingFilter::BuildScaleTables(int sourceWidth, int sourceHeight, int anchorX, int anchorY,
                                         int& outputWidth, int& outputHeight) {
    m_nSourceWidth = sourceWidth;
    m_nSourceHeight = sourceHeight;
    double axisFactor = 1.0;
    BuildAxisSpans(m_horizontalSpans, sourceWidth, outputWidth, axisFactor, 3, anchorX, m_nAnchorX,
                   m_horizontalIndexes);
    axisFactor = 1.0;
    BuildAxisSpans(m_verticalSpans, sourceHeight, outputHeight, axisFactor, 1, anchorY, m_nAnchorY,
                   m_verticalIndexes);
    // The vertical offsets in rows of work block 1, which is made at exactly
    // the source size.
    const int pictureStride = PDibBlock::Stride(std::max(sourceWidth, 1), 3);
    const int maskStride = PDibBlock::Stride(std::max(sourceWidth, 1), 1);
    for (ScaleSpan& span : m_verticalSpans) {
        span.pictureOffset *= pictureStride;
        span.maskOffset *= maskStride;
    }
}

void CResamplingFilter::SetScaledGeometry(int outputWidth, int outputHeight) {
    // A length that rounds to no pixel (or below) becomes one pixel.
    outputWidth = std::max(outputWidth, 1);
    outputHeight = std::max(outputHeight, 1);
    BuildScaleTables(m_geoAccepted.width, m_geoAccepted.height, m_geoAccepted.hotspotX, m_geoAccepted.hotspotY,
                     outputWidth, outputHeight);
    m_geoOutput.width = m_geoOutput.origWidth = outputWidth;
    m_geoOutput.height = m_geoOutput.origHeight = outputHeight;
    m_geoOutput.hotspotX = m_nAnchorX;
    m_geoOutput.hotspotY = m_nAnchorY;
}

// ---- Resampling ----

bool CResamplingFilter::ResampleBlock(PDibBlock& source, PDibBlock& output) {
    if (m_dFactorX > 1 || m_dFactorY > 1) return CubicEnlarge(source, output);
    return ReduceAndSharpen(source, output);
}

bool CResamplingFilter::SourceHasMask(const PDibBlock& source) const {
    if (&source == m_pScannedSource) return m_bScannedSourceHasMask;
    const int sw = std::min(m_nSourceWidth, source.Width());
    const int sh = std::min(m_nSourceHeight, source.Height());
    // The rows are looked at in bands side by side; a band ends early once
    // any band has found a mask byte not 0.
    std::atomic<bool> found{false};
    if (sw > 0) {
        rowbands::Run(sh, 64, [&](int first, int last) {
            if (!found.load(std::memory_order_relaxed) && MaskBytesInRows(source, sw, first, last)) {
                found.store(true, std::memory_order_relaxed);
            }
        });
    }
    return found.load();
}

bool CResamplingFilter::ReduceAndSharpen(PDibBlock& source, PDibBlock& output) {
    const bool hasMask = SourceHasMask(source);
    const int outWidth = std::min(static_cast<int>(m_horizontalSpans.size()), output.Width());
    const int outHeight = std::min(static_cast<int>(m_verticalSpans.size()), output.Height());
    if (outWidth <= 0 || outHeight <= 0) return true;
    const int maskStride = PDibBlock::Stride(std::max(m_nSourceWidth, 1), 1);
    std::vector<int> hFirst(static_cast<std::size_t>(m_horizontalSpans.size()));
    for (std::size_t i = 0; i < hFirst.size(); ++i) hFirst[i] = m_horizontalSpans[i].maskOffset;
    const std::vector<ScaleSpan> hs(m_horizontalSpans.begin(), m_horizontalSpans.begin() + outWidth);
    const int32_t* table = GaussWeightTable();
    const bool opaqueRowShift = m_bOpaqueRowShift && !hasMask;
    const ReductionCross cross(m_dFactorX, m_dFactorY);
    // The sharpened rows go to the output; the unsharpened ones a row reads
    // (itself and its neighbours above and below) are kept by each band in
    // three rows of its own, the band's edge rows reduced by both bands
    // that meet there.  So a row goes through reduction, sharpening and the
    // copy to the caller while it is in the cache, with no pass waiting for
    // another.
    const BlockRowCopy* copyOut = m_pCopyOut;
    const auto outcome = rowbands::Run(outHeight, kReduceBandRows, m_bStop, [&](const rowbands::Band& band) {
        OpaqueReduction opaque(hs, hFirst);
        MaskedColumnReduction masked(hs, hFirst);
        const std::size_t pixelBytes = static_cast<std::size_t>(PDibBlock::Stride(outWidth, 3));
        const std::size_t maskBytes = static_cast<std::size_t>(PDibBlock::Stride(outWidth, 1));
        std::vector<unsigned char> window(3 * (pixelBytes + maskBytes));
        auto pixels = [&](int y) { return window.data() + static_cast<std::size_t>(y % 3) * pixelBytes; };
        auto masks = [&](int y) { return window.data() + 3 * pixelBytes + static_cast<std::size_t>(y % 3) * maskBytes; };
        auto reduce = [&](int y) {
            const ScaleSpan& v = m_verticalSpans[static_cast<std::size_t>(y)];
            const int vFirst = SpanFirst(v, maskStride);
            if (hasMask) {
                if (!masked.Row(table, v, vFirst, source, pixels(y), masks(y))) {
                    ReduceMaskedRow(table, v, hs, hFirst, vFirst, source, pixels(y), masks(y));
                }
            } else {
                opaque.Row(table, v, vFirst, source, opaqueRowShift, pixels(y), masks(y));
            }
        };
        if (band.Stopped()) return;
        if (band.first > 0) reduce(band.first - 1);
        reduce(band.first);
        for (int y = band.first; y < band.last; ++y) {
            if (band.Stopped()) return;
            if (y + 1 < outHeight) reduce(y + 1);
            unsigned char* out = output.PixelRows()[y];
            unsigned char* outMask = output.MaskRows()[y];
            std::memcpy(out, pixels(y), 3 * static_cast<std::size_t>(outWidth));
            std::memcpy(outMask, masks(y), static_cast<std::size_t>(outWidth));
            cross.Row(y > 0 ? pixels(y - 1) : nullptr, y > 0 ? masks(y - 1) : nullptr, pixels(y), masks(y),
                      y + 1 < outHeight ? pixels(y + 1) : nullptr, y + 1 < outHeight ? masks(y + 1) : nullptr,
                      outWidth, out);
            if (copyOut != nullptr) copyOut->Row(output, y);
        }
    });
    m_bCopiedInBands = copyOut != nullptr && outcome == rowbands::Outcome::kDone;
    return outcome == rowbands::Outcome::kDone;
}

bool CResamplingFilter::CubicEnlarge(PDibBlock& source, PDibBlock& output) {
    const int w = m_nSourceWidth, h = m_nSourceHeight;
    const int W = std::min(m_geoOutput.width, output.Width());
    const int H = std::min(m_geoOutput.height, output.Height());
    // A source narrower than 3 pixels is not enlarged.
    if (w < 3 || h < 1 || W < 1 || H < 1 || source.Width() < w || source.Height() < h) return false;
    std::vector<CubicTap> columns, rowTaps;
    try {
        columns.resize(static_cast<std::size_t>(W));
        rowTaps.resize(static_cast<std::size_t>(H));
    } catch (const std::bad_alloc&) {
        return false;
    }
    BuildCubicTaps(w, W, columns.data());
    BuildCubicTaps(h, H, rowTaps.data());

    Buffer padded, paddedMask;
    padded.data = PadSourceRows(source.PixelRows(), &padded.stride, w, h, false);
    if (!padded.data) return false;
    paddedMask.data = PadSourceRows(source.MaskRows(), &paddedMask.stride, w, h, true);
    if (!paddedMask.data) return false;
    Buffer middle, middleMask;
    if (!Allocate(middle, W, 3, h + 3) || !Allocate(middleMask, W, 1, h + 3)) return false;

    const bool byWeightSum = m_bOpacityByWeightSum;
    // Horizontal pass: intermediate row r + 1 from source row r.
    const auto horizontal = rowbands::Run(h, kCubicBandRows, m_bStop, [&](const rowbands::Band& band) {
        for (int r = band.first; r < band.last; ++r) {
            if (band.Stopped()) return;
            const unsigned char* p = padded.Row(r);
            const unsigned char* m = paddedMask.Row(r);
            unsigned char* out = middle.Row(r + 1);
            unsigned char* outMask = middleMask.Row(r + 1);
            for (int i = 0; i < W; ++i) {
                const CubicTap& tap = columns[static_cast<std::size_t>(i)];
                if (byWeightSum) {
                    CubicValue<true>(tap, p + 3 * tap.pos, 3, m + tap.pos, 1, out + 3 * i, outMask + i);
                } else {
                    CubicValue<false>(tap, p + 3 * tap.pos, 3, m + tap.pos, 1, out + 3 * i, outMask + i);
                }
            }
        }
    });
    if (horizontal != rowbands::Outcome::kDone) return false;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(W);
    std::memcpy(middle.Row(0), middle.Row(1), rowBytes);
    std::memcpy(middleMask.Row(0), middleMask.Row(1), static_cast<std::size_t>(W));
    std::memcpy(middle.Row(h + 1), middle.Row(h), rowBytes);
    std::memcpy(middleMask.Row(h + 1), middleMask.Row(h), static_cast<std::size_t>(W));
    std::memcpy(middle.Row(h + 2), middle.Row(h - 1), rowBytes);
    std::memcpy(middleMask.Row(h + 2), middleMask.Row(h - 1), static_cast<std::size_t>(W));

    // Vertical pass: output row j from intermediate rows pos .. pos + 3.
    const auto outcome = rowbands::Run(H, kCubicBandRows, m_bStop, [&](const rowbands::Band& band) {
        for (int j = band.first; j < band.last; ++j) {
            if (band.Stopped()) return;
            const CubicTap& tap = rowTaps[static_cast<std::size_t>(j)];
            const unsigned char* p = middle.Row(tap.pos);
            const unsigned char* m = middleMask.Row(tap.pos);
            unsigned char* out = output.PixelRows()[j];
            unsigned char* outMask = output.MaskRows()[j];
            for (int i = 0; i < W; ++i) {
                if (byWeightSum) {
                    CubicValue<true>(tap, p + 3 * i, middle.stride, m + i, middleMask.stride, out + 3 * i, outMask + i);
                } else {
                    CubicValue<false>(tap, p + 3 * i, middle.stride, m + i, middleMask.stride, out + 3 * i,
                                      outMask + i);
                }
            }
        }
    });
    return outcome == rowbands::Outcome::kDone;
}

// ---- Blit ----

bool CResamplingFilter::ResampleGuarded(PDibBlock& source, PDibBlock& output) {
    try {
        return ResampleBlock(source, output);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

HRESULT CResamplingFilter::ComputeAndCopy(int destX, int destY, int srcX, int srcY, int width, int height,
                                          unsigned char** rows, unsigned char** maskRows) {
    bool ok = true;
    bool copied = false;
    if (OutputChanged() || InputChanged() || !m_pWork2) {
        try {
            m_pWork1.reset();
            // The result is written whole by a computation that completes;
            // every other way it is cleared below.  Work block 1 is cleared
            // by the pull, chunk by chunk.
            PrepareWorkBlocks(0, 0, m_geoOutput.width, m_geoOutput.height, PDibBlock::Start::kUnset);
            if (m_nSourceWidth > 0 && m_nSourceHeight > 0) {
                m_pWork1 = std::make_unique<PDibBlock>(m_nSourceWidth, m_nSourceHeight, true, true,
                                                       PDibBlock::Start::kUnset);
            }
        } catch (const std::bad_alloc&) {
            m_pWork1.reset();
            m_pWork2.reset();
        }
        if (!m_pWork2) {
            ok = false;
        } else {
            bool computed = false;
            if (m_pSource == nullptr) {
                // Nobody to ask: an absent picture, and the next Blit tries again.
                ok = false;
            } else if (m_nSourceWidth <= 0 || m_nSourceHeight <= 0) {
                // No picture to scale: the output stays absent.
            } else if (!m_pWork1) {
                ok = false;
            } else {
                // Work block 1 is new at every computation, at exactly the
                // source size.  A source that draws on several threads draws
                // it in row bands; its answer is not looked at either way.
                // Each chunk's mask is looked at as it comes in.
                PDibBlock& source = *m_pWork1;
                std::atomic<bool> maskFound{false};
                PullWholeIntoBlock(source, source.Width(), source.Height(), [&](int first, int last) {
                    if (!maskFound.load(std::memory_order_relaxed) &&
                        MaskBytesInRows(source, source.Width(), first, last)) {
                        maskFound.store(true, std::memory_order_relaxed);
                    }
                });
                m_pScannedSource = &source;
                m_bScannedSourceHasMask = maskFound.load();
                // An asked rectangle inside the result is copied out by the
                // reduction's bands, each row as soon as it is done.
                const BlockRowCopy copy{destX, destY, srcX, srcY, width, height, rows, maskRows};
                const bool copyInBands = srcX >= 0 && srcY >= 0 && destX >= 0 && destY >= 0 && width > 0 &&
                                         height > 0 && srcX + width <= m_geoOutput.width &&
                                         srcY + height <= m_geoOutput.height;
                m_pCopyOut = copyInBands ? &copy : nullptr;
                m_bCopiedInBands = false;
                ok = ResampleGuarded(source, *m_pWork2);
                m_pCopyOut = nullptr;
                m_pScannedSource = nullptr;
                computed = ok;
                copied = ok && copyInBands && m_bCopiedInBands;
            }
            if (computed) {
                m_pWork2->ClearOutside(m_geoOutput.width, m_geoOutput.height);
            } else {
                m_pWork2->Clear();
            }
        }
    }
    // Only the result is kept between computations.
    m_pWork1.reset();

    if (!copied && m_pWork2 &&
        !CopyOutOfBlock(*m_pWork2, m_pWork2->Width(), m_pWork2->Height(), destX, destY, srcX, srcY, width, height,
                        rows, maskRows))
        ok = false;
    return FinishPull(ok);
}
