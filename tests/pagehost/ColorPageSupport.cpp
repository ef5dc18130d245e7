#include "tests/pagehost/ColorPageSupport.h"

#include <cstdlib>
#include <ostream>

#include "Platform/ui/headless/HeadlessWindowTesting.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

namespace colorpages {

Filters::~Filters() {
    for (IAnimFilterParameter* face : m_faces) face->Release();
    for (IAnimFilter* filter : m_filters) filter->Release();
}

IAnimFilterParameter* Filters::Make(const char* name, const char* parameters) {
    IAnimFilter* filter = m_host.MakeFilter(name, parameters);
    if (filter == nullptr) return nullptr;
    IAnimFilterParameter* face = nullptr;
    filter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&face));
    m_filters.push_back(filter);
    if (face != nullptr) m_faces.push_back(face);
    return face;
}

std::string ParametersOf(IAnimFilterParameter* filter) {
    char text[1024] = {};
    filter->GetParameters(text, 1023);
    return text;
}

void PrintTo(const Bgr& pixel, std::ostream* out) {
    if (pixel.missing) {
        *out << "(no picture)";
        return;
    }
    *out << "(R " << pixel.red << ", G " << pixel.green << ", B " << pixel.blue << ")";
}

namespace {

const BITMAPINFOHEADER* HeaderOf(pagehost::Host& host, const char* name) {
    auto* pool = host.GetProject()->GetPicturePool();
    const auto found = pool->find(name);
    if (found == pool->end()) return nullptr;
    PDibPicture* dib = found->second->GetPDibPicture();
    return dib != nullptr ? dib->GetPictureHeader() : nullptr;
}

}  // namespace

std::vector<uint8_t> FilteredBytes(pagehost::Host& host, const char* name) {
    const BITMAPINFOHEADER* header = HeaderOf(host, name);
    if (header == nullptr) return {};
    const size_t row = ((static_cast<size_t>(header->biWidth) * header->biBitCount + 31) / 32) * 4;
    const size_t size = header->biSize + row * static_cast<size_t>(std::abs(header->biHeight));
    const auto* bytes = reinterpret_cast<const uint8_t*>(header);
    return std::vector<uint8_t>(bytes, bytes + size);
}

Bgr SwatchPixel(pagehost::Host& host, const char* name) {
    const BITMAPINFOHEADER* header = HeaderOf(host, name);
    if (header == nullptr || header->biBitCount < 24) return Bgr{0, 0, 0, true};
    const auto* bits = reinterpret_cast<const uint8_t*>(header) + header->biSize;
    return Bgr{bits[0], bits[1], bits[2], false};
}

bool FilterPicture(pagehost::ShownPage& page, IAnimFilter* filter, const char* name, const char* source) {
    void* picture = nullptr;
    page.Objects()->PictureCreate(name, source, &picture);
    if (picture == nullptr) return false;
    auto* element = static_cast<IUnknown*>(picture);
    filter->SetSource(element);
    filter->SetDest(element);
    element->Release();
    return true;
}

bool SwatchIsFilterGiven(pagehost::ShownPage& page, pagehost::Host& host, const char* swatch, const char* text,
                         const char* source) {
    IAnimFilter* filter = host.MakeFilter("RGBColor", text);
    if (filter == nullptr) return false;
    constexpr const char* kReference = "pagehost_swatch_reference";
    bool same = false;
    if (FilterPicture(page, filter, kReference, source)) {
        page.Objects()->PictureCalculate(kReference);
        const std::vector<uint8_t> expected = FilteredBytes(host, kReference);
        same = !expected.empty() && expected == FilteredBytes(host, swatch);
        filter->SetSource(nullptr);
        filter->SetDest(nullptr);
        page.Objects()->PictureDelete(kReference);
    }
    filter->Release();
    return same;
}

testsupport::Picture PagePixels(pagehost::Host& host, int width, int height) {
    const platform::WindowPixels shown = platform::HeadlessWindowPixels(host.Window()->GetHWnd());
    testsupport::Picture picture;
    picture.width = shown.width;
    picture.height = shown.height;
    picture.bgr = shown.bgr;
    return picture.Crop(0, 0, width, height);
}

std::string Reviewed(const char* name) { return std::string(OZMAR_PAGEHOST_REVIEWED) + "/" + name; }

}  // namespace colorpages
