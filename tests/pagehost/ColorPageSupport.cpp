/*
 * Reads swatch pictures out of the host's picture pool for the colour page tests. SwatchPixel
 * gives a quick look at one pixel, while SwatchIsFilterGiven computes a reference picture with a
 * filter of its own and compares all bytes.
 */
#include "tests/pagehost/ColorPageSupport.h"

#include <cstdlib>
#include <ostream>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

namespace colorpages {

void PrintTo(const Bgr& pixel, std::ostream* out) {
    if (pixel.missing) {
        *out << "(no picture)";
        return;
    }
    *out << "(R " << pixel.red << ", G " << pixel.green << ", B " << pixel.blue << ")";
}

namespace {

// Null when the pool lacks the name or the picture has no DIB. The header belongs to the picture,
// so use it before the page closes.
const BITMAPINFOHEADER* HeaderOf(pagehost::Host& host, const char* name) {
    auto* pool = host.GetProject()->GetPicturePool();
    const auto found = pool->find(name);
    if (found == pool->end()) return nullptr;
    PDibPicture* dib = found->second->GetPDibPicture();
    return dib != nullptr ? dib->GetPictureHeader() : nullptr;
}

}  // namespace

Bgr SwatchPixel(pagehost::Host& host, const char* name) {
    const BITMAPINFOHEADER* header = HeaderOf(host, name);
    // Below 24 bits the pixels are not plain blue, green, red bytes, so this counts as missing
    // too.
    if (header == nullptr || header->biBitCount < 24) return Bgr{0, 0, 0, true};
    const auto* bits = reinterpret_cast<const uint8_t*>(header) + header->biSize;
    return Bgr{bits[0], bits[1], bits[2], false};
}

bool SwatchIsFilterGiven(pagehost::ShownPage& page, pagehost::Host& host, const char* swatch, const char* text,
                         const char* source) {
    IAnimFilter* filter = host.MakeFilter("RGBColor", text);
    if (filter == nullptr) return false;
    constexpr const char* kReference = "pagehost_swatch_reference";
    bool same = false;
    if (page.FilterPicture(filter, kReference, source)) {
        page.Objects()->PictureCalculate(kReference);
        const std::vector<uint8_t> expected = host.PictureBytes(kReference);
        // Two absent pictures must not pass as equal.
        same = !expected.empty() && expected == host.PictureBytes(swatch);
        // Detach the filter before its pictures go.
        filter->SetSource(nullptr);
        filter->SetDest(nullptr);
        page.Objects()->PictureDelete(kReference);
    }
    filter->Release();
    return same;
}

}  // namespace colorpages
