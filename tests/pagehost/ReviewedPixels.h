#pragma once
// Comparing a settings page shown in the test host with its reviewed image
// (tests/pagehost/reviewed/<name>): the page's part of the host's window.
// With OZMAR_WRITE_REVIEWED set the shown picture is written there for
// review.  Test thread only.
#include <string>

#include "tests/pagehost/PageHost.h"

namespace pagehost {

// The path of a reviewed image.
std::string Reviewed(const char* name);

// "" when the host window's top left width x height pixels equal the
// reviewed image, else where they differ.
std::string ShownAsReviewed(Host& host, int width, int height, const char* name);

// The same after the pointer left every button and the page's turns
// settled.
std::string CompareWithReviewed(ShownPage& page, Host& host, int width, int height, const char* name);

}  // namespace pagehost
