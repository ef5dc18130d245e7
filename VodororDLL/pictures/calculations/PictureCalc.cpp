/*
 * Runs picture operations through one sequence of overridable steps. A Do overload checks the
 * source and gathers its parts in a Source. NeedDestSize then chooses the destination's form,
 * CheckDestSize makes or adapts the destination, and Calculate fills it. A PDibPicture destination
 * finally gets an original size and a hotspot; bare DIBs have no place for either. The brightness,
 * quick scaling and shrinking classes override some of these steps and pass parameters and results
 * between them in members, so the steps depend on this order, and one object cannot serve two runs
 * at once.
 */
#include "VodororDLL/pictures/calculations/PictureCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "VodororDLL/pictures/dib/PDibPicture.h"

namespace {

using RowTable = std::unique_ptr<unsigned char*[]>;

// A row table over a DIB (none for null).
RowTable RowsOf(BITMAPINFOHEADER* dib) {
    if (dib == nullptr) return nullptr;
    unsigned char** table = nullptr;
    PDibPicture::CreateRowPointer(static_cast<short>(dib->biBitCount), dib, &table);
    // The returned table owns only the array of row pointers. The rows belong to the DIB, so the
    // table must not be used after the DIB is deleted.
    return RowTable(table);
}

// Both mask markers count as 8 bits and any other negative depth as its absolute value, so depths
// can be compared and multiplied whatever their sign.
int BitDepth(int bits) { return bits == PDibPicture::kMaskBitCount || bits == -8 ? 8 : std::abs(bits); }

// Heights are compared as row counts, so a top-down DIB (negative biHeight) matches a bottom-up
// one of the same size.
bool SameSize(const BITMAPINFOHEADER* a, const BITMAPINFOHEADER* b) {
    return a->biWidth == b->biWidth && PictureCalc::RowCount(a) == PictureCalc::RowCount(b);
}

// Whether a DIB of `bits` per pixel (grey-mask marker as 8) and the given
// size could serve as it is.
bool Fits(const BITMAPINFOHEADER* dib, int bits, int width, int height) {
    // The height is compared with its sign here, unlike in SameSize: a top-down DIB of -40 rows
    // does not fit a wanted height of 40 and is replaced.
    return BitDepth(dib->biBitCount) == BitDepth(bits) && dib->biWidth == width && dib->biHeight == height;
}

// round(size x factor) as the quick scaler takes it, within 1 ... INT_MAX
// (an impossible size then fails to allocate).
int ScaledSize(int size, double factor) {
    // Halves round up: 5 pixels at factor 0.5 give floor(2.5 + 0.5) = 3.
    const double scaled = std::floor(size * factor + 0.5);
    // The negated comparison also catches NaN, which would slip through scaled < 1 and make the
    // cast below undefined.
    if (!(scaled >= 1)) return 1;
    return scaled >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(scaled);
}

}  // namespace

// ---- Sizes -------------------------------------------------------------------------

int PictureCalc::RowBytes(int bits, int width) {
    // The size is compared in 64 bits and capped, because a very wide row can need more bytes than
    // an int can hold.
    return static_cast<int>(std::min<uint64_t>(platform::DibRowBytes(BitDepth(bits), width), INT32_MAX));
}

int PictureCalc::RowCount(const BITMAPINFOHEADER* dib) {
    // The height is widened before abs, since the absolute value of INT32_MIN does not fit 32
    // bits; that height is answered as INT32_MAX. A null DIB has 0 rows.
    return dib == nullptr ? 0 : static_cast<int>(std::min<int64_t>(std::abs(int64_t{dib->biHeight}), INT32_MAX));
}

// ---- Default steps -----------------------------------------------------------------

int PictureCalc::NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char**, BITMAPINFOHEADER* sourceMask,
                              unsigned char**, int, int, int, int, int& bits, int& width, int& height,
                              int& withPicture, int& withMask) {
    // The default destination has the size and parts of the source. At least one part must be
    // present, which UsableSource has checked before any Do gets here; a mask-only source also
    // lends its own bit count.
    const BITMAPINFOHEADER* size = sourcePicture != nullptr ? sourcePicture : sourceMask;
    bits = size->biBitCount;
    width = size->biWidth;
    height = RowCount(size);
    withPicture = sourcePicture != nullptr;
    withMask = sourceMask != nullptr;
    return 0;
}

// The default operation is a plain copy of the parts that both sides have. It does not convert
// depths: the byte count follows the source's depth, so the destination rows must be at least as
// deep.
int PictureCalc::Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                           unsigned char** sourceMaskRows, BITMAPINFOHEADER* destinationPicture,
                           unsigned char** destinationRows, BITMAPINFOHEADER* destinationMask,
                           unsigned char** destinationMaskRows) {
    // Whole bytes of pixels, as far as both sides reach.
    const auto copy = [](const BITMAPINFOHEADER* from, unsigned char* const* fromRows, const BITMAPINFOHEADER* to,
                         unsigned char* const* toRows) {
        if (from == nullptr || fromRows == nullptr || to == nullptr || toRows == nullptr) return;
        const int64_t width = std::min(from->biWidth, to->biWidth);
        if (width <= 0) return;
        // Rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes, 5 pixels of
        // 24 bits take 15.
        const auto bytes = static_cast<std::size_t>((width * BitDepth(from->biBitCount) + 7) / 8);
        const int rows = std::min(RowCount(from), RowCount(to));
        for (int row = 0; row < rows; ++row) {
            // When an operation works in place both tables point at the same rows, and memcpy must
            // not be given overlapping memory.
            if (toRows[row] != fromRows[row]) std::memcpy(toRows[row], fromRows[row], bytes);
        }
    };
    copy(sourcePicture, sourceRows, destinationPicture, destinationRows);
    copy(sourceMask, sourceMaskRows, destinationMask, destinationMaskRows);
    return 0;
}

int PictureCalc::SetNewOrigSize(int width, int height, int& newWidth, int& newHeight) {
    newWidth = width;
    newHeight = height;
    return 0;
}

int PictureCalc::SetNewHotspot(int x, int y, int& newX, int& newY) {
    newX = x;
    newY = y;
    return 0;
}

// ---- Destinations -------------------------------------------------------------------

int PictureCalc::CheckDestSize(const Source& source, const PDibPicture* sourcePicture, PDibPicture** destination,
                               bool& made) {
    int bits = 0, width = 0, height = 0, withPicture = 0, withMask = 0;
    const int result = NeedDestSize(source.picture, source.rows, source.mask, source.maskRows, source.hotX,
                                    source.hotY, source.origWidth, source.origHeight, bits, width, height,
                                    withPicture, withMask);
    made = false;
    // A refusal leaves before the destination is looked at, so the caller's picture stays as it
    // was.
    if (result < 0) return result;

    PDibPicture* existing = *destination;
    // If making the picture throws, the assignment has not happened: *destination is still null
    // and made still false, so nothing is left to clean up.
    if (existing == nullptr) {
        *destination = new PDibPicture(bits, std::max(width, 1), std::max(height, 1), withPicture, withMask);
        made = true;
        return result;
    }
    const BITMAPINFOHEADER* picture = existing->GetPictureHeader();
    const BITMAPINFOHEADER* mask = existing->GetMaskHeader();
    // An existing picture keeps its buffers only if depth, width, signed height and the presence
    // of colours all match what is wanted. This is what lets a source be its own destination when
    // the operation changes none of them.
    bool reinit = picture != nullptr ? picture->biBitCount != bits || picture->biWidth != width ||
                                           picture->biHeight != height || !withPicture
                                     : withPicture != 0;
    reinit = reinit || (mask != nullptr) != (withMask != 0);
    // A mask-only destination must have the size too, or the operation would
    // write past its rows.
    reinit = reinit || (picture == nullptr && mask != nullptr && (mask->biWidth != width || mask->biHeight != height));
    if (reinit) {
        if (existing == sourcePicture) return -1;  // would destroy the pixels to read
        existing->Reinit(bits, width, height, withPicture, withMask, 0);
    }
    return result;
}

// Works in three passes: decide for both parts what must be replaced, make the new DIBs, then swap
// them in. A refusal or an exception in the first two passes therefore leaves both of the caller's
// slots as they were.
int PictureCalc::CheckDestSize(const Source& source, BITMAPINFOHEADER** destinationPicture,
                               BITMAPINFOHEADER** destinationMask, bool& madePicture, bool& madeMask) {
    int bits = 0, width = 0, height = 0, withPicture = 0, withMask = 0;
    const int result = NeedDestSize(source.picture, source.rows, source.mask, source.maskRows, source.hotX,
                                    source.hotY, source.origWidth, source.origHeight, bits, width, height,
                                    withPicture, withMask);
    madePicture = madeMask = false;
    if (result < 0) return result;
    // A part the operation will produce needs a slot to be stored in. A null slot is accepted only
    // for a part that is not wanted.
    if ((withPicture && destinationPicture == nullptr) || (withMask && destinationMask == nullptr)) return -1;

    // What happens to one slot. Until the swap, fresh owns the new DIB, so if making the mask
    // throws, the new colour DIB is freed on the way out.
    struct Part {
        BITMAPINFOHEADER** slot;
        bool wanted;
        int bits;
        bool replace = false;
        std::unique_ptr<BITMAPINFOHEADER, decltype(&PDibPicture::DeleteDib)> fresh{nullptr, &PDibPicture::DeleteDib};
    };
    // The mask is made with 8 bits whatever depth NeedDestSize chose, as that depth applies to the
    // colours.
    Part parts[2] = {{destinationPicture, withPicture != 0, bits}, {destinationMask, withMask != 0, 8}};
    for (Part& part : parts) {
        BITMAPINFOHEADER* old = part.slot != nullptr ? *part.slot : nullptr;
        // A wanted part is replaced when it is absent or does not fit; an unwanted one is replaced
        // by nothing, which deletes the old DIB and leaves null in its slot.
        part.replace = part.wanted ? old == nullptr || !Fits(old, part.bits, width, height) : old != nullptr;
        // Replacing deletes the old DIB, so a slot that holds one of the source DIBs can be reused
        // as it is but not replaced: its pixels are still to be read.
        if (part.replace && old != nullptr && (old == source.picture || old == source.mask)) return -1;
    }
    // Every new DIB is made before an old one is given up.
    for (Part& part : parts) {
        if (part.replace && part.wanted) part.fresh.reset(PDibPicture::CreateDib(part.bits, width, height));
    }
    for (Part& part : parts) {
        // From here on the slot cannot be null: a wanted part without a slot was refused above,
        // and an unwanted one without a slot has no old DIB to replace.
        if (!part.replace) continue;
        PDibPicture::DeleteDib(*part.slot);
        *part.slot = part.fresh.release();
    }
    // Only DIBs created here count as made. IntoDibs deletes exactly these if the calculation
    // throws.
    madePicture = parts[0].replace && parts[0].wanted;
    madeMask = parts[1].replace && parts[1].wanted;
    return result;
}

// ---- Running -----------------------------------------------------------------------

int PictureCalc::IntoPicture(const Source& source, const PDibPicture* sourcePicture, PDibPicture** destination) {
    bool made = false;
    const int checked = CheckDestSize(source, sourcePicture, destination, made);
    if (checked < 0) return checked;
    PDibPicture* target = *destination;
    try {
        // The target's headers and row tables are fetched only now, because CheckDestSize may have
        // created or reinitialised the picture.
        const int result = Calculate(source.picture, source.rows, source.mask, source.maskRows,
                                     target->GetPictureHeader(), target->GetDataRowTable(), target->GetMaskHeader(),
                                     target->GetMaskRowTable());
        // A source picture hands on its original size while that is still to
        // be calculated; otherwise the destination's own size is the original.
        const bool carry = sourcePicture != nullptr && sourcePicture->IsOrigSizeCalculated();
        int width = 0, height = 0, x = 0, y = 0;
        SetNewOrigSize(carry ? source.origWidth : target->GetXSize(), carry ? source.origHeight : target->GetYSize(),
                       width, height);
        target->SetOrigSize(width, height);
        // This must follow NeedDestSize, since overriding classes move the hotspot by the sizes or
        // offsets they stored there.
        SetNewHotspot(source.hotX, source.hotY, x, y);
        target->SetHotspot(x, y);
        return result;
    } catch (...) {
        // Only a picture created in this run is deleted. One the caller passed in remains the
        // caller's, possibly partly written.
        if (made) {
            delete target;
            *destination = nullptr;
        }
        throw;
    }
}

int PictureCalc::IntoDibs(const Source& source, BITMAPINFOHEADER** destinationPicture,
                          BITMAPINFOHEADER** destinationMask) {
    bool madePicture = false, madeMask = false;
    const int checked = CheckDestSize(source, destinationPicture, destinationMask, madePicture, madeMask);
    if (checked < 0) return checked;
    try {
        BITMAPINFOHEADER* picture = destinationPicture != nullptr ? *destinationPicture : nullptr;
        BITMAPINFOHEADER* mask = destinationMask != nullptr ? *destinationMask : nullptr;
        // The tables are built after CheckDestSize, which may have put new DIBs in the slots, and
        // inside the try block, so that a failing allocation also gives up the DIBs just made.
        const RowTable rows = RowsOf(picture);
        const RowTable maskRows = RowsOf(mask);
        return Calculate(source.picture, source.rows, source.mask, source.maskRows, picture, rows.get(), mask,
                         maskRows.get());
    } catch (...) {
        // The slots of deleted DIBs are set to null so that the caller is not left with dangling
        // pointers. DIBs that were replaced in this run are already gone and are not brought back.
        for (auto [slot, made] : {std::pair{destinationPicture, madePicture}, std::pair{destinationMask, madeMask}}) {
            if (!made) continue;
            PDibPicture::DeleteDib(*slot);
            *slot = nullptr;
        }
        throw;
    }
}

namespace {

// Whether a source can be worked on: at least one DIB, and both of one size.
bool UsableSource(const BITMAPINFOHEADER* picture, const BITMAPINFOHEADER* mask) {
    // Later steps rely on this check: they take the size from whichever part is present and use
    // the colour width for the mask rows.
    if (picture == nullptr && mask == nullptr) return false;
    return picture == nullptr || mask == nullptr || SameSize(picture, mask);
}

}  // namespace

int PictureCalc::Do(PDibPicture* source, PDibPicture** destination) {
    if (source == nullptr || destination == nullptr) return -1;
    if (!UsableSource(source->GetPictureHeader(), source->GetMaskHeader())) return -1;
    // Hotspot and original size are copied by value before the destination is touched, so they
    // stay right even when source and destination are the same picture.
    const Source from{source->GetPictureHeader(), source->GetDataRowTable(), source->GetMaskHeader(),
                      source->GetMaskRowTable(),   source->GetHotX(),        source->GetHotY(),
                      source->GetOrigXSize(),      source->GetOrigYSize()};
    return IntoPicture(from, source, destination);
}

int PictureCalc::Do(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination) {
    if (destination == nullptr || !UsableSource(sourcePicture, sourceMask)) return -1;
    // Source holds only raw pointers into these tables, so they must outlive the IntoPicture call.
    const RowTable rows = RowsOf(sourcePicture);
    const RowTable maskRows = RowsOf(sourceMask);
    const BITMAPINFOHEADER* size = sourcePicture != nullptr ? sourcePicture : sourceMask;
    // Bare DIBs carry no hotspot or original size, so the hotspot is 0, 0 and the original size is
    // the DIB's own, with the height as a positive row count.
    const Source from{sourcePicture, rows.get(), sourceMask, maskRows.get(), 0, 0, size->biWidth, RowCount(size)};
    return IntoPicture(from, nullptr, destination);
}

int PictureCalc::Do(PDibPicture* source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask) {
    if (source == nullptr || !UsableSource(source->GetPictureHeader(), source->GetMaskHeader())) return -1;
    const Source from{source->GetPictureHeader(), source->GetDataRowTable(), source->GetMaskHeader(),
                      source->GetMaskRowTable(),   source->GetHotX(),        source->GetHotY(),
                      source->GetOrigXSize(),      source->GetOrigYSize()};
    return IntoDibs(from, destinationPicture, destinationMask);
}

int PictureCalc::Do(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask,
                    BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask) {
    if (!UsableSource(sourcePicture, sourceMask)) return -1;
    const RowTable rows = RowsOf(sourcePicture);
    const RowTable maskRows = RowsOf(sourceMask);
    const BITMAPINFOHEADER* size = sourcePicture != nullptr ? sourcePicture : sourceMask;
    const Source from{sourcePicture, rows.get(), sourceMask, maskRows.get(), 0, 0, size->biWidth, RowCount(size)};
    return IntoDibs(from, destinationPicture, destinationMask);
}

// ---- PicBrightness -------------------------------------------------------------------

int PicBrightness::Brightness(PDibPicture* source, PDibPicture** destination, int offset) {
    // Calculate has no parameter for the offset and reads it from this member, so it must be set
    // before Do.
    m_nBrightness = offset;
    return Do(source, destination);
}

int PicBrightness::Brightness(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask,
                              PDibPicture** destination, int offset) {
    m_nBrightness = offset;
    return Do(sourcePicture, sourceMask, destination);
}

int PicBrightness::Brightness(PDibPicture* source, BITMAPINFOHEADER** destinationPicture,
                              BITMAPINFOHEADER** destinationMask, int offset) {
    m_nBrightness = offset;
    return Do(source, destinationPicture, destinationMask);
}

int PicBrightness::Brightness(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask,
                              BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask, int offset) {
    m_nBrightness = offset;
    return Do(sourcePicture, sourceMask, destinationPicture, destinationMask);
}

int PicBrightness::Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows,
                             BITMAPINFOHEADER* sourceMask, unsigned char** sourceMaskRows,
                             BITMAPINFOHEADER* destinationPicture, unsigned char** destinationRows,
                             BITMAPINFOHEADER* destinationMask, unsigned char** destinationMaskRows) {
    if (sourcePicture == nullptr || sourceRows == nullptr || destinationPicture == nullptr ||
        destinationRows == nullptr) {
        // No colours to brighten: the mask is copied as it is.
        return PictureCalc::Calculate(sourcePicture, sourceRows, sourceMask, sourceMaskRows, destinationPicture,
                                      destinationRows, destinationMask, destinationMaskRows);
    }
    // Every byte through one table; a byte that ends at 0 or 255 counts as
    // clipped.
    unsigned char value[256];
    unsigned char clipped[256];
    for (int v = 0; v < 256; ++v) {
        // Summed in 64 bits, because an offset near the limits of int would overflow when a byte
        // value is added.
        const int64_t sum = v + int64_t{m_nBrightness};
        value[v] = static_cast<unsigned char>(std::clamp<int64_t>(sum, 0, 255));
        // With offset 20, byte 234 becomes 254 and is not clipped, while 235 lands exactly on 255
        // and counts, as does 240, whose sum of 260 is cut to 255. With offset 0, bytes that
        // already are 0 or 255 count too.
        clipped[v] = sum <= 0 || sum >= 255;
    }

    const auto sourceBytes = static_cast<std::size_t>(RowBytes(sourcePicture->biBitCount, sourcePicture->biWidth));
    const int destinationBytes = RowBytes(destinationPicture->biBitCount, destinationPicture->biWidth);
    const bool masks = sourceMaskRows != nullptr && destinationMaskRows != nullptr;
    const auto maskBytes = static_cast<std::size_t>(RowBytes(8, std::min(sourcePicture->biWidth,
                                                                         destinationPicture->biWidth)));
    const int rows = std::min(RowCount(sourcePicture), RowCount(destinationPicture));
    unsigned char anyClipped = 0;
    for (int row = 0; row < rows; ++row) {
        unsigned char* to = destinationRows[row];
        // The row is copied first and then changed in the destination, so working in place needs
        // no separate path: only the copy is left out.
        if (to != sourceRows[row]) {
            std::memcpy(to, sourceRows[row], std::min(sourceBytes, static_cast<std::size_t>(destinationBytes)));
        }
        if (masks && destinationMaskRows[row] != sourceMaskRows[row]) {
            std::memcpy(destinationMaskRows[row], sourceMaskRows[row], maskBytes);
        }
        for (int i = 0; i < destinationBytes; ++i) {
            // The clip flag must be looked up before the next line overwrites the byte it is
            // indexed with.
            anyClipped |= clipped[to[i]];
            to[i] = value[to[i]];
        }
    }
    // The answer is 1 if at least one byte was clipped and 0 otherwise; neither is an error.
    return anyClipped;
}

// ---- PictureScaling and PicQuickScale ------------------------------------------------

void PictureScaling::SetWanted(int width, int height, double factor) {
    // A size of 0 means that it is to be derived from the factor. PicQuickScale::NeedDestSize
    // overwrites all three members with what it worked out, so each Scale overload sets them anew
    // before Do.
    m_nDestWidth = width;
    m_nDestHeight = height;
    m_dScale = factor;
}

int PictureScaling::Scale(PDibPicture* source, PDibPicture** destination, int width, int height) {
    SetWanted(width, height, 1.0);
    return Do(source, destination);
}

int PictureScaling::Scale(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination,
                         int width, int height) {
    SetWanted(width, height, 1.0);
    return Do(sourcePicture, sourceMask, destination);
}

int PictureScaling::Scale(PDibPicture* source, BITMAPINFOHEADER** destinationPicture,
                         BITMAPINFOHEADER** destinationMask, int width, int height) {
    SetWanted(width, height, 1.0);
    return Do(source, destinationPicture, destinationMask);
}

int PictureScaling::Scale(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask,
                         BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask, int width,
                         int height) {
    SetWanted(width, height, 1.0);
    return Do(sourcePicture, sourceMask, destinationPicture, destinationMask);
}

// Zero sizes leave both dimensions to the factor, whereas the overloads that take sizes pass a
// factor of 1.0, which is used only where a size is 0.
int PictureScaling::Scale(PDibPicture* source, PDibPicture** destination, double factor) {
    SetWanted(0, 0, factor);
    return Do(source, destination);
}

int PictureScaling::Scale(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination,
                         double factor) {
    SetWanted(0, 0, factor);
    return Do(sourcePicture, sourceMask, destination);
}

int PictureScaling::Scale(PDibPicture* source, BITMAPINFOHEADER** destinationPicture,
                         BITMAPINFOHEADER** destinationMask, double factor) {
    SetWanted(0, 0, factor);
    return Do(source, destinationPicture, destinationMask);
}

int PictureScaling::Scale(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask,
                         BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask, double factor) {
    SetWanted(0, 0, factor);
    return Do(sourcePicture, sourceMask, destinationPicture, destinationMask);
}

int PicQuickScale::NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char**, BITMAPINFOHEADER* sourceMask,
                                unsigned char**, int, int, int, int, int& bits, int& width, int& height,
                                int& withPicture, int& withMask) {
    // The scaler reads 3 bytes per source pixel.
    if (sourcePicture != nullptr && sourcePicture->biBitCount != 24) return -1;
    const BITMAPINFOHEADER* size = sourcePicture != nullptr ? sourcePicture : sourceMask;
    // An empty source is refused here because its sizes are divisors below and in SetNewHotspot.
    if (size->biWidth <= 0 || size->biHeight == 0) return -1;
    m_nSrcWidth = size->biWidth;
    m_nSrcHeight = RowCount(size);

    // A given width sets the factor from which a missing height is then derived: a 200 x 100
    // source with width 50 and height 0 gets factor 0.25 and height 25. If both are given they are
    // used as they are, and m_dScale ends as the vertical factor.
    if (m_nDestWidth != 0) {
        m_dScale = static_cast<double>(m_nDestWidth) / m_nSrcWidth;
    } else {
        m_nDestWidth = ScaledSize(m_nSrcWidth, m_dScale);
    }
    if (m_nDestHeight != 0) {
        m_dScale = static_cast<double>(m_nDestHeight) / m_nSrcHeight;
    } else {
        m_nDestHeight = ScaledSize(m_nSrcHeight, m_dScale);
    }
    // Negative wanted sizes end up as 1 here.
    m_nDestWidth = std::max(m_nDestWidth, 1);
    m_nDestHeight = std::max(m_nDestHeight, 1);

    bits = 24;
    width = m_nDestWidth;
    height = m_nDestHeight;
    withPicture = sourcePicture != nullptr;
    withMask = sourceMask != nullptr;
    return 0;
}

// Nearest-neighbour scaling with integers only: each destination pixel copies the one source pixel
// at its centre, without averaging. Colours and mask use the same positions and so stay aligned.
int PicQuickScale::Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows,
                             BITMAPINFOHEADER* sourceMask, unsigned char** sourceMaskRows,
                             BITMAPINFOHEADER* destinationPicture, unsigned char** destinationRows,
                             BITMAPINFOHEADER* destinationMask, unsigned char** destinationMaskRows) {
    const BITMAPINFOHEADER* from = sourcePicture != nullptr ? sourcePicture : sourceMask;
    const BITMAPINFOHEADER* to = destinationPicture != nullptr ? destinationPicture : destinationMask;
    const bool colour = sourceRows != nullptr && destinationRows != nullptr;
    const bool mask = sourceMaskRows != nullptr && destinationMaskRows != nullptr;
    const int srcW = from->biWidth, srcH = RowCount(from);
    const int dstW = to->biWidth, dstH = RowCount(to);
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return 0;

    // Bresenham steps: every destination pixel advances step source pixels,
    // and one more whenever the accumulated remainder reaches a destination
    // size.  The first sample sits half a step in.
    const int stepX = srcW / dstW, remX = srcW % dstW, startX = stepX / 2;
    const int errX0 = static_cast<int>((srcW - 2 * int64_t{startX} * dstW) / 2);
    const int stepY = srcH / dstH, remY = srcH % dstH, startY = stepY / 2;
    int errY = static_cast<int>((srcH - 2 * int64_t{startY} * dstH) / 2);

    int sy = startY;
    for (int dy = 0; dy < dstH; ++dy) {
        const unsigned char* srcColour = colour ? sourceRows[sy] : nullptr;
        const unsigned char* srcMask = mask ? sourceMaskRows[sy] : nullptr;
        unsigned char* dstColour = colour ? destinationRows[dy] : nullptr;
        unsigned char* dstMask = mask ? destinationMaskRows[dy] : nullptr;
        int errX = errX0;
        int sx = startX;
        for (int dx = 0; dx < dstW; ++dx) {
            if (colour) std::memcpy(dstColour + 3 * dx, srcColour + 3 * sx, 3);
            if (mask) dstMask[dx] = srcMask[sx];
            errX += remX;
            // One subtraction is enough: errX starts below dstW and remX is below dstW, so the
            // remainder is below dstW again afterwards.
            if (errX >= dstW) {
                errX -= dstW;
                ++sx;
            }
            sx += stepX;
        }
        errY += remY;
        if (errY >= dstH) {
            errY -= dstH;
            ++sy;
        }
        sy += stepY;
    }
    return 0;
}

int PicQuickScale::SetNewHotspot(int x, int y, int& newX, int& newY) {
    // Negating before and after floor rounds halves down: hotspot 5 at factor 0.5 gives
    // -floor(-2.5 + 0.5) = 2. The factor comes from the sizes of this axis, not from m_dScale,
    // because the two axes may be scaled differently.
    newX = static_cast<int>(-std::floor(-x * (static_cast<double>(m_nDestWidth) / m_nSrcWidth) + 0.5));
    newY = static_cast<int>(-std::floor(-y * (static_cast<double>(m_nDestHeight) / m_nSrcHeight) + 0.5));
    return 0;
}

// ---- PicShrink -----------------------------------------------------------------------

int PicShrink::Shrink(PDibPicture* source, PDibPicture** destination, int threshold) {
    // NeedDestSize reads the threshold while it looks for visible pixels, so it must be stored
    // before Do.
    m_nThreshold = threshold;
    Do(source, destination);
    return 0;
}

int PicShrink::Shrink(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask, PDibPicture** destination,
                      int threshold) {
    m_nThreshold = threshold;
    Do(sourcePicture, sourceMask, destination);
    return 0;
}

int PicShrink::Shrink(PDibPicture* source, BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask,
                      int threshold) {
    m_nThreshold = threshold;
    Do(source, destinationPicture, destinationMask);
    return 0;
}

int PicShrink::Shrink(BITMAPINFOHEADER* sourcePicture, BITMAPINFOHEADER* sourceMask,
                      BITMAPINFOHEADER** destinationPicture, BITMAPINFOHEADER** destinationMask, int threshold) {
    m_nThreshold = threshold;
    Do(sourcePicture, sourceMask, destinationPicture, destinationMask);
    return 0;
}

// Gives the box found by the last run as source positions, not as margins. Right and bottom are
// inclusive: visible columns 2 to 6 give left 2 and right 6, a width of 5.
void PicShrink::GetOffsets(int& left, int& top, int& right, int& bottom) const {
    left = m_nLeft;
    top = m_nTop;
    right = m_nRight;
    bottom = m_nBottom;
}

// Finds the smallest box around the visible pixels and keeps it in members for Calculate,
// SetNewHotspot and GetOffsets. Both colours and mask must be present.
int PicShrink::NeedDestSize(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER* sourceMask,
                            unsigned char** sourceMaskRows, int, int, int, int, int& bits, int& width, int& height,
                            int& withPicture, int& withMask) {
    if (sourcePicture == nullptr || sourceRows == nullptr || sourceMask == nullptr || sourceMaskRows == nullptr) {
        return -1;
    }
    const int w = sourcePicture->biWidth, h = RowCount(sourcePicture);
    // Low mask values are the visible ones: with threshold 1 only pixels of mask value 0 count.
    const auto visible = [this](unsigned char m) { return m < m_nThreshold; };
    const auto rowVisible = [&](int row) {
        const unsigned char* mask = sourceMaskRows[row];
        return w > 0 && std::any_of(mask, mask + w, visible);
    };

    m_nTop = 0;  // the lowest row index with a visible pixel
    while (m_nTop < h && !rowVisible(m_nTop)) ++m_nTop;
    // If no row is visible, m_nTop has reached h and the loop below ends at once, leaving the
    // bottom one less than the top: an empty range.
    m_nBottom = h - 1;
    while (m_nBottom >= m_nTop && !rowVisible(m_nBottom)) --m_nBottom;

    // Starting from an inverted range lets the first visible row set both edges through min and
    // max.
    m_nLeft = w;
    m_nRight = 0;
    for (int row = m_nTop; row <= m_nBottom; ++row) {
        const unsigned char* mask = sourceMaskRows[row];
        // Rows inside the box may have no visible pixel. For these first stops at w - 1 and last
        // at -1, and neither value widens the box.
        int first = 0;
        while (first < w - 1 && !visible(mask[first])) ++first;
        int last = w - 1;
        while (last >= 0 && !visible(mask[last])) --last;
        m_nLeft = std::min(m_nLeft, first);
        m_nRight = std::max(m_nRight, last);
    }

    bits = sourcePicture->biBitCount;
    // Without a visible pixel the range is inverted: a 10 x 8 source gives 0 - 10 + 1 = -9 columns
    // and 7 - 8 + 1 = 0 rows, both raised to 1, so the destination is a single pixel.
    width = std::max(m_nRight - m_nLeft + 1, 1);
    height = std::max(m_nBottom - m_nTop + 1, 1);
    withPicture = 1;
    withMask = 1;
    return 0;
}

int PicShrink::Calculate(BITMAPINFOHEADER* sourcePicture, unsigned char** sourceRows, BITMAPINFOHEADER*,
                         unsigned char** sourceMaskRows, BITMAPINFOHEADER*, unsigned char** destinationRows,
                         BITMAPINFOHEADER*, unsigned char** destinationMaskRows) {
    const int pixelBytes = BitDepth(sourcePicture->biBitCount) / 8;
    // Computed again without the minimum of 1, so that a source without visible pixels is
    // recognised and nothing is copied from outside its rows.
    const int width = m_nRight - m_nLeft + 1;
    if (width <= 0) return 0;
    for (int row = m_nTop; row <= m_nBottom; ++row) {
        const int to = row - m_nTop;
        // The box's first row goes to destination row 0. The colour offset is in bytes: left edge
        // 2 at 24 bits starts at byte 6, while the mask row starts at byte 2.
        std::memcpy(destinationRows[to], sourceRows[row] + static_cast<std::ptrdiff_t>(m_nLeft) * pixelBytes,
                    static_cast<std::size_t>(width) * pixelBytes);
        std::memcpy(destinationMaskRows[to], sourceMaskRows[row] + m_nLeft, static_cast<std::size_t>(width));
    }
    return 0;
}

int PicShrink::SetNewHotspot(int x, int y, int& newX, int& newY) {
    // The hotspot keeps its place on the image as the corner is cut away. It is not clamped: with
    // x = 1 and a left edge of 2 it becomes -1, outside the new picture.
    newX = x - m_nLeft;
    newY = y - m_nTop;
    return 0;
}
