/*
 * Turns a 24-bit picture into an 8-bit one by error diffusion: each pixel gets a palette index,
 * and the gap between the wanted and the chosen colour is shared among neighbours not yet done.
 * The conversion functions check the source, create the result, fill its colour table and run
 * Diffuse, which walks the rows in pairs through DiffuseRow. They differ in the chooser they pass:
 * cube arithmetic, a search of a fixed palette, or a search that also adds colours. DiffuseRow
 * reads the chosen entry back from the result's colour table, so that table must be filled before
 * Diffuse starts.
 */
#include "VodororDLL/compiler/SteinbergDither.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Sources/Dib.h"
#include "VodororDLL/pictures/palettes/CacheDDB.h"
#include "VodororDLL/pictures/palettes/StandardPalettes.h"

namespace {

// Share k of e = 16q + r (0 <= r < 16) is n_k * q + T_k[r]; the four add up
// to e.
constexpr int kShareMultiple[4] = {7, 1, 5, 3};
// Every column adds up to its r, which the static_assert below depends on: for r = 9 the rows give
// 3 + 1 + 3 + 2 = 9.
constexpr int kShareRest[4][16] = {
    {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6},
    {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5},
    {0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3},
};

constexpr std::array<signed char, 511> MakeShare(int k) {
    std::array<signed char, 511> table{};
    for (int e = -255; e <= 255; ++e) {
        // Integer division rounds towards zero, so a negative e is rounded down by hand to keep r
        // within 0..15. For e = -20, q is -(35 / 16) = -2 and r is 12.
        const int q = e >= 0 ? e / 16 : -((-e + 15) / 16);
        const int r = e - 16 * q;
        // For e = -20 the four shares are -9, -1, -7 and -3. The largest in size is -112, share 0
        // of -255, so signed char holds them all.
        table[e + 255] = static_cast<signed char>(kShareMultiple[k] * q + kShareRest[k][r]);
    }
    return table;
}

}  // namespace

// A namespace-scope constexpr would be local to this file; the extern declarations in the header
// give these tables external linkage.
constexpr std::array<signed char, 511> SteinWeight0 = MakeShare(0);
constexpr std::array<signed char, 511> SteinWeight1 = MakeShare(1);
constexpr std::array<signed char, 511> SteinWeight2 = MakeShare(2);
constexpr std::array<signed char, 511> SteinWeight3 = MakeShare(3);
constexpr std::array<signed char, 511> _SteinClip = [] {
    std::array<signed char, 511> table{};
    for (int e = -255; e <= 255; ++e) table[e + 255] = static_cast<signed char>(e < -20 ? -20 : e > 20 ? 20 : e);
    return table;
}();
constexpr std::array<unsigned char, 767> _ClipByte = [] {
    std::array<unsigned char, 767> table{};
    for (int v = -255; v <= 511; ++v) table[v + 255] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
    return table;
}();

namespace {

// Checked while compiling: a wrong digit in kShareRest stops the build instead of making pictures
// slowly drift lighter or darker.
static_assert([] {
    for (int e = -255; e <= 255; ++e) {
        const int i = e + 255;
        if (SteinWeight0[i] + SteinWeight1[i] + SteinWeight2[i] + SteinWeight3[i] != e) return false;
    }
    return true;
}());

// These pointers aim at the middle of the tables, so a signed error is the index itself: W0[-255]
// is element 0 and W0[0] is element 255.
constexpr const signed char* W0 = SteinWeight0.data() + 255;
constexpr const signed char* W1 = SteinWeight1.data() + 255;
constexpr const signed char* W2 = SteinWeight2.data() + 255;
constexpr const signed char* W3 = SteinWeight3.data() + 255;
constexpr const signed char* Clip = _SteinClip.data() + 255;
constexpr const unsigned char* Byte = _ClipByte.data() + 255;

// A plausible bottom-up 24-bit packed DIB whose pixel array stays within
// the image limit.
bool PlausibleSource(const BITMAPINFOHEADER* src) {
    // Null and biSize are tested before the other fields are read. Refusing heights of zero or
    // less also shuts out top-down DIBs, whose height is negative.
    if (src == nullptr || src->biSize < sizeof(BITMAPINFOHEADER) || src->biWidth <= 0 || src->biHeight <= 0) {
        return false;
    }
    if (dib::BitCount(src) != 24 || (src->biCompression != BI_RGB && src->biCompression != BI_BITFIELDS)) {
        return false;
    }
    if (src->biClrUsed > 256) return false;
    return dib::FitsImageLimit(dib::RowSize(src), dib::RowCount(src));
}

RGBQUAD* ColourTable(BITMAPINFOHEADER* dib) { return dib::Colors(dib); }

// One row of the diffusion.  `in` holds the errors this row receives, `out`
// (when given) takes what it passes to the next row; three ints per pixel,
// red, green, blue.  The chooser answers a palette index for a colour and
// may add the colour to the palette on the way.
template <bool LeftToRight, class Choose>
void DiffuseRow(const BYTE* src, BYTE* dst, int width, const int* in, int* out, const RGBQUAD* pal,
                Choose& choose) {
    // The carry starts at zero in each row, so no error leaks from the end of one row into the
    // next pixel of another.
    int carryR = 0, carryG = 0, carryB = 0;
    const int step = LeftToRight ? 1 : -1;
    const int first = LeftToRight ? 0 : width - 1;
    const int last = LeftToRight ? width - 1 : 0;
    for (int x = first;; x += step) {
        const BYTE* s = src + 3 * x;
        const int* e = in + 3 * x;
        // Red is the third byte of a DIB pixel. The four shares a pixel can receive add up to
        // -255..255 at most, so the index into Clip stays in its table; after the clamp the sum
        // lies in -20..275, well inside Byte.
        const int vR = Byte[s[2] + Clip[e[0] + carryR]];
        const int vG = Byte[s[1] + Clip[e[1] + carryG]];
        const int vB = Byte[s[0] + Clip[e[2] + carryB]];
        const int index = choose(vR, vG, vB);
        dst[x] = static_cast<BYTE>(index);
        // Read only after choose has run, because the chooser may just have written this entry; a
        // newly added colour then leaves an error of zero.
        const RGBQUAD& entry = pal[index];
        const int eR = vR - entry.rgbRed, eG = vG - entry.rgbGreen, eB = vB - entry.rgbBlue;
        if (out != nullptr) {
            int* o = out + 3 * x;
            // The first pixel assigns where later ones add, and the share ahead is assigned too.
            // Each slot of `out` is thus set before it is added to, so the buffer needs no
            // clearing between rows.
            if (x == first) {
                o[0] = W2[eR];
                o[1] = W2[eG];
                o[2] = W2[eB];
            } else {
                o[0] += W2[eR];
                o[1] += W2[eG];
                o[2] += W2[eB];
                int* behind = o - 3 * step;
                behind[0] += W3[eR];
                behind[1] += W3[eG];
                behind[2] += W3[eB];
            }
            if (x != last) {
                int* ahead = o + 3 * step;
                ahead[0] = W1[eR];
                ahead[1] = W1[eG];
                ahead[2] = W1[eB];
            }
        }
        // Leaving here, not in the loop header, lets one test serve both directions. It relies on
        // a width of at least 1, which PlausibleSource ensures.
        if (x == last) break;
        carryR = W0[eR];
        carryG = W0[eG];
        carryB = W0[eB];
    }
}

// The diffusion over the whole picture.  `report(k)` is called after the
// pair of rows starting at k and answers true to stop.  False when stopped.
template <class Choose, class Report>
bool Diffuse(const BITMAPINFOHEADER* src, BITMAPINFOHEADER* dst, Choose& choose, Report report) {
    const int width = src->biWidth;
    const int height = src->biHeight;
    const std::size_t srcStride = static_cast<std::size_t>(dib::RowSize(src));
    const std::size_t dstStride = static_cast<std::size_t>(dib::RowSize(dst));
    const BYTE* srcRows = dib::Pixels(src);
    BYTE* dstRows = dib::Pixels(dst);
    const RGBQUAD* pal = ColourTable(dst);
    // Two buffers are enough: a feeds the left-to-right row, which fills b, and b feeds the row
    // back, which fills a for the next pair. The zeros mean that the first row receives no error.
    std::vector<int> a(3 * static_cast<std::size_t>(width), 0);
    std::vector<int> b(3 * static_cast<std::size_t>(width), 0);
    // The height rounded down to an even number: 5 rows give pairs at k = 0 and 2, and row 4 is
    // done alone below.
    const int pairs = height & ~1;
    for (int k = 0; k < pairs; k += 2) {
        DiffuseRow<true>(srcRows + k * srcStride, dstRows + k * dstStride, width, a.data(), b.data(), pal, choose);
        DiffuseRow<false>(srcRows + (k + 1) * srcStride, dstRows + (k + 1) * dstStride, width, b.data(), a.data(),
                          pal, choose);
        if (report(k)) return false;
    }
    if (height & 1) {
        const int k = height - 1;
        // No row follows, so no errors are passed on, and this row is not reported.
        DiffuseRow<true>(srcRows + k * srcStride, dstRows + k * dstStride, width, a.data(), nullptr, pal, choose);
    }
    return true;
}

// The reporter of modes 1 and 2: (k, P).
auto PairReporter(ProgressCallback cb, void* context, int pairs) {
    // Captures by value, since the lambda is used after this function has returned. Without a
    // callback it never stops the job.
    return [=](int k) { return cb != nullptr && cb(context, k, pairs) != 0; };
}

// Picks the nearest entry of the optimiser's palette and, while fewer than
// `limit` colours are in use, makes colours that lie far from every entry
// new entries at next + 10.
struct OptimisedChooser {
    OptimizePalette* opt;
    RGBQUAD* pal;
    int limit;
    int next;

    int operator()(int r, int g, int b) {
        int dist = 0;
        int index = opt->GetNearestColor(r, g, b, &dist);
        if (next >= limit) return index;
        // The fuller the palette, the farther off a colour must be to earn an entry: with next =
        // 100, t is 1 and a dist above 1 is enough; with next = 235, t is 256 / 21 = 12 and dist
        // must exceed 144. As limit is at most 236, the divisor never reaches zero.
        const int t = 256 / (256 - next);
        if (t * t < dist) {
            index = next + 10;
            // The entry is filled before AddColor, which is told only its index. The highest index
            // given out is 235 + 10 = 245.
            pal[index] = RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
            ++next;
            opt->AddColor(index);
        }
        return index;
    }
};

}  // namespace

extern "C" BITMAPINFOHEADER* SteinbergDither(BITMAPINFOHEADER* src, unsigned int mode, ProgressCallback cb,
                                             void* context, HDC dc) {
    switch (mode) {
    case 1: return SteinbergDither_1(src, cb, context, dc);
    case 2: return SteinbergDither_2(src, cb, context, dc);
    case 3:
    case 4: return SteinbergDither_3(src, cb, context, dc, static_cast<int>(mode));
    default: return nullptr;
    }
}

BITMAPINFOHEADER* SteinbergDither_1(BITMAPINFOHEADER* src, ProgressCallback cb, void* context, HDC) {
    if (!PlausibleSource(src)) return nullptr;
    BITMAPINFOHEADER* dst = DibCreate(8, src->biWidth, src->biHeight);
    if (dst == nullptr) return nullptr;
    std::memcpy(ColourTable(dst), CreateStandardPalette(), 256 * sizeof(RGBQUAD));
    // The nearest of the six cube levels of a channel value.
    static constexpr std::array<unsigned char, 256> level = [] {
        std::array<unsigned char, 256> table{};
        // Adding 25 rounds to the nearest level: 25 gives 0, 26 gives 1 and 255 gives 280 / 51 =
        // 5.
        for (int v = 0; v < 256; ++v) table[v] = static_cast<unsigned char>((v + 25) / 51);
        return table;
    }();
    // The cube fills entries 20 (black) to 20 + 180 + 30 + 5 = 235 (white), with green running
    // fastest, then blue, then red. The standard palette must keep this order.
    auto choose = [](int r, int g, int b) { return 20 + 36 * level[r] + 6 * level[b] + level[g]; };
    Diffuse(src, dst, choose, PairReporter(cb, context, src->biHeight & ~1));
    return dst;
}

BITMAPINFOHEADER* SteinbergDither_2(BITMAPINFOHEADER* src, ProgressCallback cb, void* context, HDC) {
    if (!PlausibleSource(src)) return nullptr;
    BITMAPINFOHEADER* dst = DibCreate(8, src->biWidth, src->biHeight);
    if (dst == nullptr) return nullptr;
    RGBQUAD* pal = ColourTable(dst);
    std::memcpy(pal, CreateStandardPalette(), 256 * sizeof(RGBQUAD));
    // 40 samples of the picture in the entries outside the cube.
    const int height = src->biHeight;
    const int width = src->biWidth;
    const std::size_t stride = static_cast<std::size_t>(dib::RowSize(src));
    for (int s = 0; s < 40; ++s) {
        // Samples lie on a grid of 5 rows by 8 columns, at odd multiples of a tenth of the height
        // and a sixteenth of the width. For 640 x 480 that is rows 48, 144 ... 432 and columns 40,
        // 120 ... 600. Below 10 rows or 16 columns the step is 0 and the first row or column is
        // used.
        const int row = (height / 10) * (2 * (s / 8) + 1);
        const int column = (width / 16) * (2 * (s % 8) + 1);
        const BYTE* p = dib::Pixels(src) + row * stride + 3 * static_cast<std::size_t>(column);
        // RGBQUAD starts with blue, green, red, the byte order of the pixel. Samples 20..39 go to
        // entries 236..255, leaving the cube at 20..235 untouched.
        pal[s < 20 ? s : 216 + s] = RGBQUAD{p[0], p[1], p[2], 0};
    }
    auto choose = [pal](int r, int g, int b) { return cacheDDB::staticGetNearestColorSemiopt(r, g, b, pal); };
    Diffuse(src, dst, choose, PairReporter(cb, context, height & ~1));
    return dst;
}

BITMAPINFOHEADER* SteinbergDither_3(BITMAPINFOHEADER* src, ProgressCallback cb, void* context, HDC dc, int mode) {
    if (!PlausibleSource(src)) return nullptr;
    BITMAPINFOHEADER* dst = DibCreate(8, src->biWidth, src->biHeight);
    if (dst == nullptr) return nullptr;
    RGBQUAD* pal = ColourTable(dst);
    std::memset(pal, 0, 256 * sizeof(RGBQUAD));
    const int limit = mode == 4 ? 235 : 236;
    std::unique_ptr<OptimizePalette> opt(new (std::nothrow)
                                             OptimizePalette(src, pal, limit, cb, context, dc, 20));
    // The result is not yet owned by anyone else here, so it is freed before giving up.
    if (opt == nullptr || opt->failed || opt->cancelled) {
        DibFree(dst);
        return nullptr;
    }
    OptimisedChooser choose{opt.get(), pal, limit, opt->listCount + opt->addedCount};
    const int pairs = src->biHeight & ~1;
    const bool finished = Diffuse(src, dst, choose, [=](int k) {
        // Dithering reports the second half of the progress: with 100 rows it runs from 100 to 198
        // of 200.
        return cb != nullptr && cb(context, pairs + k, 2 * pairs) != 0;
    });
    // A candidate list that could not be allocated spoils the result.
    if (finished && opt->failed) {
        DibFree(dst);
        return nullptr;
    }
    return dst;
}

BITMAPINFOHEADER* SteinbergDitherUsingPalette(BITMAPINFOHEADER* src, ProgressCallback cb, void* context,
                                              OptimizePalette* opt, HDC dc) {
    if (opt == nullptr || !PlausibleSource(src)) return nullptr;
    BITMAPINFOHEADER* dst = DibCreate(8, src->biWidth, src->biHeight);
    if (dst == nullptr) return nullptr;
    RGBQUAD* pal = ColourTable(dst);
    std::memset(pal, 0, 256 * sizeof(RGBQUAD));
    opt->CreatePalette(pal, dc, 236, 20);
    // An optimiser that could not write this palette would search an older
    // one, which may be gone.
    if (opt->outPalette != pal) {
        DibFree(dst);
        return nullptr;
    }
    // Counting starts from the colours the optimiser already holds, so new ones go behind them and
    // not over them.
    OptimisedChooser choose{opt, pal, 236, opt->listCount + opt->addedCount};
    Diffuse(src, dst, choose, PairReporter(cb, context, src->biHeight & ~1));
    return dst;
}
