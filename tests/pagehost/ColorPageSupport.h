#pragma once
// What the tests of the colour pages in the test host share: filters of
// the host released with a scope, a filter's text, the pixels and bytes of
// the project's filtered pictures (the swatches), a reference picture made
// by a colour filter given a text, and a page's part of the
// window.  Everything on the test's thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "tests/pagehost/PageHost.h"
#include "tests/support/Pictures.h"

namespace colorpages {

// Filters of the host, released with the object.
class Filters {
public:
    explicit Filters(pagehost::Host& host) : m_host(host) {}
    ~Filters();
    Filters(const Filters&) = delete;
    Filters& operator=(const Filters&) = delete;
    // The filter's parameter face (null when none is made).
    IAnimFilterParameter* Make(const char* name, const char* parameters = nullptr);

private:
    pagehost::Host& m_host;
    std::vector<IAnimFilter*> m_filters;
    std::vector<IAnimFilterParameter*> m_faces;
};

std::string ParametersOf(IAnimFilterParameter* filter);

// One pixel as the picture holds it; missing when there is no picture.
struct Bgr {
    int blue = 0;
    int green = 0;
    int red = 0;
    bool missing = false;
    bool operator==(const Bgr& other) const = default;
};
void PrintTo(const Bgr& pixel, std::ostream* out);

// The header and bits of a filtered picture of the project as its last
// calculation left them; empty when there is none.
std::vector<uint8_t> FilteredBytes(pagehost::Host& host, const char* name);
// The first pixel of a filtered picture of the project.
Bgr SwatchPixel(pagehost::Host& host, const char* name);
// A filtered picture of the project over the source with the filter as its
// chain of one.
bool FilterPicture(pagehost::ShownPage& page, IAnimFilter* filter, const char* name, const char* source);
// Whether the swatch holds what an RGB colour filter given the text makes
// of the source.
bool SwatchIsFilterGiven(pagehost::ShownPage& page, pagehost::Host& host, const char* swatch, const char* text,
                         const char* source);
// The page's part of the host's window.
testsupport::Picture PagePixels(pagehost::Host& host, int width, int height);
// The path of a reviewed image.
std::string Reviewed(const char* name);

}  // namespace colorpages
