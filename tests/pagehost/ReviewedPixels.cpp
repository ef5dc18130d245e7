#include "tests/pagehost/ReviewedPixels.h"

#include "Platform/ui/headless/HeadlessWindowTesting.h"
#include "tests/support/Pictures.h"

namespace pagehost {

std::string CompareWithReviewed(ShownPage& page, Host& host, int width, int height, const char* name) {
    page.Move(2, 2, false);  // off every button
    page.Wait(100);
    const platform::WindowPixels shown = platform::HeadlessWindowPixels(host.Window()->GetHWnd());
    testsupport::Picture window;
    window.width = shown.width;
    window.height = shown.height;
    window.bgr = shown.bgr;
    const testsupport::Picture picture = window.Crop(0, 0, width, height);
    testsupport::WriteForReview(name, picture);
    return testsupport::Difference(
        testsupport::ReadPng(std::string(OZMAR_PAGEHOST_REVIEWED) + "/" + name), picture);
}

}  // namespace pagehost
