/*
 * Rotates a 24-bit picture and its optional grey mask about a hotspot, and mirrors DIBs in place.
 * SetImage must succeed first: it builds the source row tables and lets ShrinkPic find the box of
 * visible pixels, the part that is rotated. Rotate then goes through RotateGood, which resamples
 * the box or passes it to RotateSimple when it is empty or stays axis-parallel. Both obtain a
 * white, transparent destination from CreateNewDibs; RotatePDibPic has its own version, which
 * writes into a PDibPicture. MirrorImage is independent of the rest and does its work in the
 * constructor.
 */
#include "VodororDLL/pictures/calculations/RotateImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Sources/Dib.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// The literals 64, 128 and 63 and the shift by 12 further down rely on this value, so they have to
// change together.
constexpr int kFractions = 64;  // sub-pixel positions per pixel
constexpr int kTaps = 6;        // neighbourhood: base pixel - 2 ... + 3

using WeightTable = std::array<std::array<std::array<std::array<int, kTaps>, kTaps>, kFractions>, kFractions>;

// [fy][fx][j][i] = trunc(65535 e^(-0.45/1024 ((64i - 128 - fx)^2 + (64j - 128 - fy)^2))).
// A plain function, not a lambda: a lambda is implicitly constexpr, and the
// compiler would try (and fail, after some tens of seconds) to evaluate the
// whole table while compiling.
WeightTable* MakeWeights() {
    auto* t = new WeightTable;  // about 590 KB: kept for the process's lifetime
    for (int b = 0; b < kFractions; ++b) {
        for (int a = 0; a < kFractions; ++a) {
            for (int j = 0; j < kTaps; ++j) {
                for (int i = 0; i < kTaps; ++i) {
                    // Neighbour i lies i - 2 pixels from the base position, which itself is a/64
                    // past a pixel. With a and b at 0, the neighbour i = j = 2 has distance 0 and
                    // weight 65535, and the one beside it has distance 64 and weight 10832.
                    const double dx = 64.0 * i - 128 - a;
                    const double dy = 64.0 * j - 128 - b;
                    (*t)[b][a][j][i] = static_cast<int>(65535.0 * std::exp(-0.45 / 1024 * (dx * dx + dy * dy)));
                }
            }
        }
    }
    return t;
}

const WeightTable& Weights() {
    // Initialisation of a local static happens once, even if several threads arrive together;
    // later calls just read the pointer.
    static const WeightTable* table = MakeWeights();
    return *table;
}

// Sets `bytes` bytes of each of `height` rows to 255.
void FillRows(unsigned char** rows, int height, int bytes) {
    // For colour rows 255 means white and for mask rows transparent, so one fill serves both. The
    // row padding is not touched.
    for (int y = 0; y < height; ++y) std::memset(rows[y], 255, static_cast<size_t>(bytes));
}

bool IsGreyDepth(WORD bits) { return bits == 8 || bits == PDibPicture::kMaskBitCount; }

int RowCount(const BITMAPINFOHEADER* dib) { return dib->biHeight < 0 ? -dib->biHeight : dib->biHeight; }

struct Point {
    double x;
    double y;
};

// Whether the edge from p to q lies along an axis to within 1/100 pixel in x
// or 1/100 in slope.
bool AxisParallel(Point p, Point q) {
    const auto hundredths = [](double x) { return std::trunc(100 * x + 0.5); };
    // Equal x values return here, which also keeps the division below from dividing by zero.
    if (hundredths(p.x) == hundredths(q.x)) return true;
    // Truncation accepts slopes below 0.01: an edge 200 pixels long that rises by 1 pixel gives
    // 0.5 and passes, while a rise of 2 gives 1 and does not.
    return std::trunc(100 * (q.y - p.y) / (q.x - p.x)) == 0;
}

}  // namespace

// ---- RotateImage ----------------------------------------------------------------

RotateImage::RotateImage() { Weights(); }

RotateImage::~RotateImage() { FreeSourceRows(); }

int RotateImage::Weight(int fy, int fx, int j, int i) { return Weights()[fy][fx][j][i]; }

// Frees the row tables alone; the source DIBs stay with the caller. Clearing the pointers allows
// repeated calls.
void RotateImage::FreeSourceRows() {
    delete[] m_pSrcRows;
    delete[] m_pSrcMaskRows;
    m_pSrcRows = nullptr;
    m_pSrcMaskRows = nullptr;
}

// For a PDibPicture destination the owned tables are empty and the plain pointers refer to the
// picture's tables, so those are dropped without being freed.
void RotateImage::FreeDestRows() {
    m_ownedDestRows.reset();
    m_ownedDestMaskRows.reset();
    m_pDestRows = nullptr;
    m_pDestMaskRows = nullptr;
}

int RotateImage::SetImage(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask) {
    // The previous source is dropped before the checks, so after a refused picture Rotate answers
    // -4 instead of turning the old one.
    FreeSourceRows();
    m_pPictureHeader = nullptr;
    m_pMaskHeader = nullptr;
    m_bHasMask = 0;

    int result = 0;
    if (picture == nullptr || picture->biBitCount != 24) {
        VuzMessageBox("Pic is not TrueColor", MB_OK);
        result = -3;
    } else if (mask != nullptr && (mask->biWidth != picture->biWidth || RowCount(mask) != RowCount(picture))) {
        VuzMessageBox("Pic and Mask don't belong together,\n(size is different)", MB_OK);
        result = -1;
    } else if (mask != nullptr && !IsGreyDepth(mask->biBitCount)) {
        VuzMessageBox("Mask is not a grayscale picture", MB_OK);
        result = -2;
    }
    if (result != 0) return result;

    // A negative width counts as 0, which leads to an empty box.
    m_nWidth = std::max<LONG>(picture->biWidth, 0);
    m_nHeight = RowCount(picture);
    m_nStride = (3 * m_nWidth + 3) & ~3;
    m_nMaskStride = (m_nWidth + 3) & ~3;
    PDibPicture::CreateRowPointer(24, picture, &m_pSrcRows);
    if (mask != nullptr) PDibPicture::CreateRowPointer(8, mask, &m_pSrcMaskRows);
    // Set after the row tables exist, because the rotations take a non-null header as the sign
    // that a source is ready.
    m_pPictureHeader = picture;
    m_pMaskHeader = mask;
    m_bHasMask = mask != nullptr;
    // Needs the mask rows and m_bHasMask, so it has to come last.
    ShrinkPic();
    return 0;
}

// Finds the smallest box around the pixels whose mask byte is below m_nMaskTolerance, with
// inclusive limits; without a mask the box is the whole picture.
void RotateImage::ShrinkPic() {
    m_nMinX = 0;
    m_nMinY = 0;
    m_nMaxX = m_nWidth - 1;
    m_nMaxY = m_nHeight - 1;
    if (!m_bHasMask) return;

    const int tolerance = m_nMaskTolerance;
    const auto visible = [tolerance](unsigned char m) { return m < tolerance; };
    // The limits start reversed, so the first visible row replaces them.
    int minX = m_nWidth;
    int maxX = -1;
    int minY = -1;
    int maxY = -1;
    for (int y = 0; y < m_nHeight; ++y) {
        const unsigned char* row = m_pSrcMaskRows[y];
        const unsigned char* first = std::find_if(row, row + m_nWidth, visible);
        if (first == row + m_nWidth) continue;
        const auto last = std::find_if(std::make_reverse_iterator(row + m_nWidth), std::make_reverse_iterator(row), visible);
        minX = std::min(minX, static_cast<int>(first - row));
        // The base of a reverse iterator points one past the pixel it found, hence the - 1. With
        // pixels 1 and 3 visible in a row of 5, base is at 4 and the last visible pixel is 3.
        maxX = std::max(maxX, static_cast<int>(last.base() - row) - 1);
        if (minY < 0) minY = y;
        maxY = y;
    }
    // Maximum -1 with minimum 0 makes the box width and height 0, and RotateGood recognises it by
    // minimum above maximum.
    if (minY < 0) {  // nothing visible: an empty box
        m_nMinX = 0;
        m_nMaxX = -1;
        m_nMinY = 0;
        m_nMaxY = -1;
        return;
    }
    m_nMinX = minX;
    m_nMaxX = maxX;
    m_nMinY = minY;
    m_nMaxY = maxY;
}

void RotateImage::CreateNewDibs(int width, int height) {
    FreeDestRows();
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_nDestWidth = width;
    m_nDestHeight = height;
    // The DIBs of an earlier rotation are not freed here, since HandOut has passed them to the
    // caller.
    m_pDestPicture = nullptr;
    m_pDestMask = nullptr;

    // The smart pointers hold both DIBs until the row tables are made, so an exception on the way
    // leaks nothing and leaves the members null.
    std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> picture(PDibPicture::CreateDib(24, width, height));
    std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> mask;
    if (m_bHasMask) mask.reset(PDibPicture::CreateDib(8, width, height));
    unsigned char** rows = nullptr;
    PDibPicture::CreateRowPointer(24, picture.get(), &rows);
    m_ownedDestRows.reset(rows);
    // RotateGood skips pixels that no source pixel reaches, so this background is what remains
    // visible there.
    FillRows(rows, height, 3 * width);
    if (mask) {
        unsigned char** maskRows = nullptr;
        PDibPicture::CreateRowPointer(8, mask.get(), &maskRows);
        m_ownedDestMaskRows.reset(maskRows);
        FillRows(maskRows, height, width);
    }
    m_pDestRows = m_ownedDestRows.get();
    m_pDestMaskRows = m_ownedDestMaskRows.get();
    m_pDestPicture = picture.release();
    m_pDestMask = mask.release();
}

void RotateImage::HandOut(BITMAPINFOHEADER*& picture, BITMAPINFOHEADER*& mask) const {
    picture = m_pDestPicture;
    mask = m_bHasMask ? m_pDestMask : nullptr;
}

int RotateImage::Rotate(double degrees, int& hotX, int& hotY, BITMAPINFOHEADER*& picture, BITMAPINFOHEADER*& mask) {
    if (m_pPictureHeader == nullptr) return -4;
    // With any other quality the out parameters and the hotspot stay as passed, so callers should
    // set the pointers to null beforehand.
    if (m_nQuality != 0) return 0;
    return RotateGood(degrees, hotX, hotY, picture, mask);
}

int RotateImage::RotateFast(double, int&, int&, BITMAPINFOHEADER*&, BITMAPINFOHEADER*&) { return 0; }

// Turns by the nearest multiple of 90 degrees and copies pixels unchanged, so nothing is blurred.
int RotateImage::RotateSimple(double degrees, int& hotX, int& hotY, BITMAPINFOHEADER*& picture,
                              BITMAPINFOHEADER*& mask) {
    if (m_pPictureHeader == nullptr) return -4;
    double angle = std::fmod(degrees, 360.0);
    // The remainder keeps the sign of its input: -90 becomes 270, which gives q = 3.
    if (angle < 0) angle += 360.0;
    // Angles from 315 upwards divide to 4, and the remainder brings them back to 0: 350 gives 395
    // / 90 = 4, so no turn.
    const int q = static_cast<int>((angle + 45) / 90) % 4;

    const int x0 = m_nMinX, x1 = m_nMaxX, y0 = m_nMinY, y1 = m_nMaxY;
    const int boxWidth = x1 - x0 + 1;
    const int boxHeight = y1 - y0 + 1;
    if (q % 2 == 0) {
        CreateNewDibs(boxWidth, boxHeight);
    } else {
        CreateNewDibs(boxHeight, boxWidth);
    }

    // Source position of destination column k of row e.
    const auto source = [&](int e, int k) -> std::pair<int, int> {  // (x, y)
        // The formulas run from destination to source, so each destination pixel is written once.
        // For q = 1 and a box 3 wide and 2 high at (0, 0), row 2, column 1 takes source pixel (2,
        // 0).
        switch (q) {
        case 0: return {x0 + k, y0 + e};
        case 1: return {x0 + e, y1 - k};
        case 2: return {x1 - k, y1 - e};
        default: return {x1 - e, y0 + k};
        }
    };
    for (int e = 0; e < m_nDestHeight; ++e) {
        unsigned char* to = m_pDestRows[e];
        unsigned char* toMask = m_bHasMask ? m_pDestMaskRows[e] : nullptr;
        for (int k = 0; k < m_nDestWidth; ++k) {
            const auto [x, y] = source(e, k);
            std::memcpy(to + 3 * k, m_pSrcRows[y] + 3 * x, 3);
            if (toMask) toMask[k] = m_pSrcMaskRows[y][x];
        }
    }

    // Both results can depend on both old values, so these are saved before either is overwritten.
    const int hx = hotX, hy = hotY;
    // This is the inverse of the pixel mapping above and must be kept in step with it. A hotspot
    // outside the box gives coordinates outside the new picture.
    switch (q) {
    case 0: hotX = hx - x0; hotY = hy - y0; break;
    case 1: hotX = y1 - hy; hotY = hx - x0; break;
    case 2: hotX = x1 - hx; hotY = y1 - hy; break;
    default: hotX = hy - y0; hotY = x1 - hx; break;
    }
    HandOut(picture, mask);
    return 0;
}

int RotateImage::RotateGood(double degrees, int& hotX, int& hotY, BITMAPINFOHEADER*& picture,
                            BITMAPINFOHEADER*& mask) {
    // An empty box has nothing to turn: the copying path makes an empty result.
    if (m_nMinX > m_nMaxX || m_nMinY > m_nMaxY) return RotateSimple(degrees, hotX, hotY, picture, mask);

    const double hx = hotX, hy = hotY;
    const double radians = degrees * kDegreesToRadians;
    const Point box[4] = {{double(m_nMinX), double(m_nMinY)},
                          {double(m_nMaxX), double(m_nMinY)},
                          {double(m_nMaxX), double(m_nMaxY)},
                          {double(m_nMinX), double(m_nMaxY)}};
    Point corner[4];
    // Each corner is rotated about the hotspot in polar form: the radius stays and the angle is
    // added.
    for (int c = 0; c < 4; ++c) {
        const double dx = box[c].x - hx, dy = box[c].y - hy;
        const double r = std::hypot(dx, dy);
        const double phi = std::atan2(dy, dx);
        corner[c] = {hx + r * std::cos(phi + radians), hy + r * std::sin(phi + radians)};
    }

    // The box stays axis-parallel: copy exactly.  The test looks at the longer
    // edge of the box (a box one pixel wide has a bottom edge of length 0).
    const bool wide = m_nMaxX - m_nMinX >= m_nMaxY - m_nMinY;
    if ((m_nMaxX == m_nMinX && m_nMaxY == m_nMinY) ||
        (wide ? AxisParallel(corner[0], corner[1]) : AxisParallel(corner[1], corner[2]))) {
        // The hotspot still has its source position here, as RotateSimple expects.
        return RotateSimple(degrees, hotX, hotY, picture, mask);
    }

    double minX = corner[0].x, maxX = corner[0].x, minY = corner[0].y, maxY = corner[0].y;
    for (const Point& p : corner) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The margin leaves room for the neighbourhood to fade out past the edges. With x from -3.4 to
    // 7.2 the origin is -6 and the width 7 + 4 + 4 = 15, which covers -6 to 8.
    const int originX = static_cast<int>(std::floor(minX) - 2);
    const int originY = static_cast<int>(std::floor(minY) - 2);
    CreateNewDibs(static_cast<int>(std::floor(maxX) - std::floor(minX) + 4),
                  static_cast<int>(std::floor(maxY) - std::floor(minY) + 4));
    // From here on the caller's hotspot is in destination coordinates, while hx and hy keep the
    // source position for the inverse rotation.
    hotX -= originX;
    hotY -= originY;

    // Inverse rotation: source = hotspot + R(-a) (destination point - hotspot).
    // Positions in fixed point with 18 fractional bits, steps with 12 (scaled
    // by 64 when added); a position splits into a base pixel and 64ths.
    const double cosA = std::cos(radians), sinA = std::sin(radians);
    // At 45 degrees the cosine gives 2896, so the step is 185344. Truncation loses less than
    // 1/4096 pixel per column.
    const int64_t columnStepX = static_cast<int64_t>(cosA * 4096) * 64;
    const int64_t columnStepY = static_cast<int64_t>(-sinA * 4096) * 64;
    constexpr double kStartScale = 1 << 18;

    const WeightTable& weights = Weights();
    for (int row = 0; row < m_nDestHeight; ++row) {
        const double px = originX - hx, py = row + originY - hy;
        // The start is computed afresh from doubles for each row, so the step error does not build
        // up from row to row.
        int64_t sx = static_cast<int64_t>((hx + cosA * px + sinA * py) * kStartScale);
        int64_t sy = static_cast<int64_t>((hy - sinA * px + cosA * py) * kStartScale);
        unsigned char* to = m_pDestRows[row];
        unsigned char* toMask = m_bHasMask ? m_pDestMaskRows[row] : nullptr;
        for (int column = 0; column < m_nDestWidth; ++column, sx += columnStepX, sy += columnStepY) {
            // The shift rounds down for negative positions too, which keeps the fraction positive:
            // -0.25 is stored as -65536, giving pixel -1 and fraction 48/64.
            const int64_t baseX = (sx >> 18) - 2;
            const int64_t baseY = (sy >> 18) - 2;
            if (baseX + kTaps - 1 < m_nMinX || baseX > m_nMaxX || baseY + kTaps - 1 < m_nMinY || baseY > m_nMaxY) {
                continue;  // no neighbour inside: the pixel stays as made
            }
            const auto& w = weights[(sy >> 12) & 63][(sx >> 12) & 63];
            // At most 36 weights of 65535 times 255 are added, about 602 million, so 32 bits are
            // enough.
            uint32_t sums[3] = {0, 0, 0};
            uint32_t inside = 0;   // colour weight
            uint32_t outside = 0;  // weight of neighbours outside the box
            uint32_t maskSum = 0;
            for (int j = 0; j < kTaps; ++j) {
                const int64_t y = baseY + j;
                const bool rowInside = y >= m_nMinY && y <= m_nMaxY;
                for (int i = 0; i < kTaps; ++i) {
                    const int64_t x = baseX + i;
                    const uint32_t weight = static_cast<uint32_t>(w[j][i]);
                    // Pixels beyond the box count as outside even if the picture has data there.
                    if (!rowInside || x < m_nMinX || x > m_nMaxX) {
                        outside += weight;
                        continue;
                    }
                    const unsigned char* c = m_pSrcRows[y] + 3 * x;
                    uint32_t s = weight;
                    if (m_bHasMask) {
                        const unsigned m = m_pSrcMaskRows[y][x];
                        // Colour counts in proportion to its opacity, so colours hidden under the
                        // mask do not bleed into the edge. A weight of 1000 with mask 204 leaves
                        // 200 for the colour.
                        s = weight * (255 - m) / 255;
                        maskSum += weight * m;
                    }
                    sums[0] += s * c[0];
                    sums[1] += s * c[1];
                    sums[2] += s * c[2];
                    inside += s;
                }
            }
            if (m_bHasMask) {
                // Everything in reach is transparent: the background stays, and the divisions by
                // inside are avoided.
                if (inside == 0) continue;
                // The total counts every neighbour at full weight; outside ones are transparent.
                uint32_t total = 0;
                // The mask average cannot divide by inside, which opacity has already reduced, so
                // the full weights are added up again.
                for (const auto& r : w) {
                    for (int v : r) total += static_cast<uint32_t>(v);
                }
                maskSum += 255 * outside;
                for (int b = 0; b < 3; ++b) to[3 * column + b] = static_cast<unsigned char>((sums[b] + inside / 2) / inside);
                toMask[column] = static_cast<unsigned char>((maskSum + total / 2) / total);
            } else {
                if (inside == 0) continue;
                // Outside counts as white.
                const uint32_t all = outside + inside;
                // Half of the divisor is added for rounding. If a quarter of the weight lies
                // outside a black picture, the result is 64.
                const uint32_t white = 255 * outside + all / 2;
                for (int b = 0; b < 3; ++b) to[3 * column + b] = static_cast<unsigned char>((white + sums[b]) / all);
            }
        }
    }
    HandOut(picture, mask);
    return 0;
}

// ---- RotatePDibPic --------------------------------------------------------------

int RotatePDibPic::SetImage(PDibPicture* picture) {
    // The base class reports the null picture with -3 and drops the previous source; the stored
    // hotspot is kept.
    if (picture == nullptr) return RotateImage::SetImage(nullptr, nullptr);
    SetHotspot(picture);
    return RotateImage::SetImage(picture->GetPictureHeader(), picture->GetMaskHeader());
}

void RotatePDibPic::SetHotspot(PDibPicture* picture) {
    m_nHotX = picture->GetHotX();
    m_nHotY = picture->GetHotY();
}

int RotatePDibPic::Rotate(double degrees, PDibPicture*& destination) {
    // Lends the caller's pointer to CreateNewDibs for the length of this call.
    m_ppDest = &destination;
    // Working on copies lets every rotation start from the source hotspot, however many are made
    // from one SetImage.
    int hotX = m_nHotX, hotY = m_nHotY;
    BITMAPINFOHEADER* picture = nullptr;
    BITMAPINFOHEADER* mask = nullptr;
    const int result = RotateImage::Rotate(degrees, hotX, hotY, picture, mask);
    // Only a rotation that ran has a destination to carry the hotspot.
    if (result == 0 && m_nQuality == 0 && destination != nullptr) destination->SetHotspot(hotX, hotY);
    m_ppDest = nullptr;
    return result;
}

void RotatePDibPic::CreateNewDibs(int width, int height) {
    FreeDestRows();
    width = std::max(width, 0);
    height = std::max(height, 0);
    PDibPicture*& dest = *m_ppDest;
    if (dest == nullptr) {
        dest = new PDibPicture(24, width, height, 1, m_bHasMask);
    } else {
        // The source rows are read after this, so the destination must not be the source picture.
        dest->Reinit(24, width, height, 1, m_bHasMask, 0);
    }
    m_nDestWidth = width;
    m_nDestHeight = height;
    // The picture keeps ownership of these DIBs and row tables. They are fetched after it has its
    // new size, so that they match it.
    m_pDestPicture = dest->GetPictureHeader();
    m_pDestMask = dest->GetMaskHeader();
    m_pDestRows = dest->GetDataRowTable();
    m_pDestMaskRows = dest->GetMaskRowTable();
    FillRows(m_pDestRows, height, 3 * width);
    if (m_pDestMask != nullptr) FillRows(m_pDestMaskRows, height, width);
}

// ---- MirrorImage ----------------------------------------------------------------

namespace {

void MirrorRows(BITMAPINFOHEADER* dib) {
    if (dib == nullptr || dib->biWidth <= 0) return;
    const unsigned bits = dib::BitCount(dib);
    // Pixels are swapped as whole bytes, so DIBs with less than 8 bits or a broken number of bytes
    // per pixel are left as they are.
    if (bits < 8 || bits % 8 != 0) return;
    const int bytes = static_cast<int>(bits / 8);
    const int width = dib->biWidth;
    unsigned char** rows = nullptr;
    PDibPicture::CreateRowPointer(static_cast<short>(dib->biBitCount), dib, &rows);
    // Takes over the row table so that it is freed on return; the DIB remains the caller's.
    const std::unique_ptr<unsigned char*[]> table(rows);
    for (int y = 0; y < RowCount(dib); ++y) {
        unsigned char* row = rows[y];
        // Stopping at half the width keeps pixels from being swapped back. With a width of 5,
        // pixels 0 and 4 and then 1 and 3 change places, and pixel 2 stays.
        for (int x = 0; x < width / 2; ++x) {
            std::swap_ranges(row + x * bytes, row + (x + 1) * bytes, row + (width - 1 - x) * bytes);
        }
    }
}

}  // namespace

// Either DIB may be null and is then skipped. The caller's pixels are changed directly, so
// mirroring twice restores them.
MirrorImage::MirrorImage(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask) {
    MirrorRows(picture);
    MirrorRows(mask);
}
