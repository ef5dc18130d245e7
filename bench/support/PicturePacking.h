#pragma once
// Our pictures packed for the check before timing
// (bench/support/PictureCompare.h), in the layout the peers are given
// them: rows in buffer order (row 0 first, as the row tables and the DIB's
// memory lay them out), blue, green, red, and with a mask alpha 255 - mask.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "Sources/Dib.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "bench/support/PictureCompare.h"

namespace benchsupport {

// A 24-bit picture of row tables, with alpha from its mask rows when
// `withMask`; an empty picture without data rows.
inline PackedPicture PackedOf(const PDibPicture& picture, bool withMask) {
    PackedPicture out;
    unsigned char** rows = picture.GetDataRowTable();
    unsigned char** masks = picture.GetMaskRowTable();
    if (rows == nullptr || (withMask && masks == nullptr)) return out;
    out.width = picture.GetXSize(), out.height = picture.GetYSize(), out.bands = withMask ? 4 : 3;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.bands);
    unsigned char* q = out.pixels.data();
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x, q += out.bands) {
            std::memcpy(q, rows[y] + 3 * x, 3);
            if (withMask) q[3] = static_cast<unsigned char>(255 - masks[y][x]);
        }
    return out;
}

// A 24-bit DIB in its memory's row order, with alpha from an 8-bit mask
// DIB when one is given; an empty picture for other depths.
inline PackedPicture PackedOf(const BITMAPINFOHEADER* picture, const BITMAPINFOHEADER* mask) {
    PackedPicture out;
    if (picture == nullptr || picture->biBitCount != 24 || (mask != nullptr && mask->biBitCount != 8)) return out;
    out.width = picture->biWidth, out.height = picture->biHeight < 0 ? -picture->biHeight : picture->biHeight;
    out.bands = mask != nullptr ? 4 : 3;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.bands);
    unsigned char* q = out.pixels.data();
    for (int y = 0; y < out.height; ++y) {
        const BYTE* colours = dib::Pixels(picture) + dib::RowSize(picture) * y;
        const BYTE* masks = mask != nullptr ? dib::Pixels(mask) + dib::RowSize(mask) * y : nullptr;
        for (int x = 0; x < out.width; ++x, q += out.bands) {
            std::memcpy(q, colours + 3 * x, 3);
            if (masks != nullptr) q[3] = static_cast<unsigned char>(255 - masks[x]);
        }
    }
    return out;
}

// The same turned upside down when the DIB is bottom-up: rows top first.
inline PackedPicture TopDown(const BITMAPINFOHEADER* picture, const BITMAPINFOHEADER* mask) {
    PackedPicture out = PackedOf(picture, mask);
    if (picture == nullptr || picture->biHeight < 0 || out.pixels.empty()) return out;
    const std::size_t row = static_cast<std::size_t>(out.width) * out.bands;
    for (int y = 0; y < out.height / 2; ++y)
        std::swap_ranges(out.pixels.begin() + row * y, out.pixels.begin() + row * (y + 1),
                         out.pixels.begin() + row * (out.height - 1 - y));
    return out;
}

// True when `ours` (a bottom-up picture of row tables, which may be
// missing) is width x height and shows the colours of `peer` (rows from
// the top), bytes equal; otherwise the benchmark stops with `name` and
// what differs.
inline bool SameAsPeer(benchmark::State& state, const std::string& name, const PDibPicture* ours, int width, int height,
                       const ColourAt& peer) {
    if (ours == nullptr || ours->GetXSize() != width || ours->GetYSize() != height) {
        StopOnMismatch(
            state, name + " is " +
                       (ours == nullptr ? std::string("missing")
                                        : std::to_string(ours->GetXSize()) + " x " + std::to_string(ours->GetYSize())) +
                       ", the peer's " + std::to_string(width) + " x " + std::to_string(height));
        return false;
    }
    const auto oursAt = [ours, height](int x, int y) {
        const unsigned char* p = ours->GetDataRow(height - 1 - y, x);
        return Colour{p[0], p[1], p[2]};
    };
    return SamePicture(state, name, width, height, oursAt, peer);
}

}  // namespace benchsupport
