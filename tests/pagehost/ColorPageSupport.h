#pragma once
// What the tests of the colour pages in the test host share beyond the
// host itself: the first pixel of a filtered picture of the project (a
// swatch) and the comparison of a swatch with a reference picture made by
// a colour filter given a text.  Everything on the test's thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "tests/pagehost/PageHost.h"
#include "tests/support/Pictures.h"

namespace colorpages {

// One pixel as the picture holds it; missing when there is no picture.
struct Bgr {
    int blue = 0;
    int green = 0;
    int red = 0;
    bool missing = false;
    bool operator==(const Bgr& other) const = default;
};
void PrintTo(const Bgr& pixel, std::ostream* out);

// The first pixel of a filtered picture of the project.
Bgr SwatchPixel(pagehost::Host& host, const char* name);
// Whether the swatch holds what an RGB colour filter given the text makes
// of the source.
bool SwatchIsFilterGiven(pagehost::ShownPage& page, pagehost::Host& host, const char* swatch, const char* text,
                         const char* source);

}  // namespace colorpages
