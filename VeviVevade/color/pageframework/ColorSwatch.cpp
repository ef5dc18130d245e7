/*
 * Shows a colour by steering a filter over a picture of fixed colour. Open creates the picture and
 * links the filter, Update turns a colour into percentages and has the picture recalculated, and
 * Close undoes both. Only the filter's parameter interface is kept between calls, and its being
 * null makes Update do nothing.
 */
#include "VeviVevade/color/pageframework/ColorSwatch.h"

#include <cstdio>

#include "Platform/com/ClassRegistry.h"

namespace {

constexpr const char* kSwatchFilter = "QVFilter.RGBColor";

}  // namespace

ColorSwatch::~ColorSwatch() { ReleaseFilter(); }

// White gives Blue=0, Red=100, Green=85 (219 × 100 / 255 is 85.9, cut); black gives Blue=-100,
// Red=0, Green=-14.
std::string ColorSwatch::SwatchText(const PageColor& color) {
    // The source is (0, 36, 255); the filter adds value × 255 / 100 per
    // channel.
    const int blue = (color.blue - 255) * 100 / 255;
    const int red = color.red * 100 / 255;
    const int green = (color.green - 36) * 100 / 255;
    char text[64];
    std::snprintf(text, sizeof text, "Blue=%d, Red=%d, Green=%d", blue, red, green);
    return text;
}

void ColorSwatch::Open(IAnimPageObjects* objects, const char* picture, const char* source) {
    // A second Open must not leak the filter of the first.
    ReleaseFilter();
    m_pObjects = objects;
    m_strPicture = picture;
    if (objects == nullptr) return;
    void* created = nullptr;
    objects->PictureCreate(picture, source, &created);
    auto* element = static_cast<IUnknown*>(created);

    CLSID clsid{};
    IAnimFilter* filter = nullptr;
    if (SUCCEEDED(platform::com::ClsidFromProgId(kSwatchFilter, clsid)) &&
        SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IAnimFilter,
                                   reinterpret_cast<void**>(&filter))) &&
        filter != nullptr) {
        // The picture is both ends of its chain of one filter.
        filter->SetDest(element);
        filter->SetSource(element);
        if (FAILED(filter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&m_pParameters))))
            m_pParameters = nullptr;
        // The swatch's only remaining reference on the filter is the one in m_pParameters.
        filter->Release();
    }
    if (element != nullptr) element->Release();
}

void ColorSwatch::Update(const PageColor& color) {
    if (m_pParameters == nullptr) return;
    m_pParameters->SetParameters(SwatchText(color).c_str(), 1);
    if (m_pObjects != nullptr) m_pObjects->PictureCalculate(m_strPicture.c_str());
}

void ColorSwatch::ReleaseFilter() {
    if (m_pParameters == nullptr) return;
    // Unlinked first, so the filter holds nothing of the picture that goes
    // next.
    IAnimFilter* filter = nullptr;
    // The link calls belong to IAnimFilter, which is not kept, so it is asked for again.
    if (SUCCEEDED(m_pParameters->QueryInterface(IID_IAnimFilter, reinterpret_cast<void**>(&filter))) &&
        filter != nullptr) {
        filter->SetSource(nullptr);
        filter->SetDest(nullptr);
        filter->Release();
    }
    m_pParameters->Release();
    m_pParameters = nullptr;
}

void ColorSwatch::Close() {
    ReleaseFilter();
    if (m_pObjects != nullptr && !m_strPicture.empty()) m_pObjects->PictureDelete(m_strPicture.c_str());
    m_pObjects = nullptr;
    // With pointer and name cleared, a second Close does nothing.
    m_strPicture.clear();
}
