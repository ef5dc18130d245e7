#include "tests/pagehost/ReviewedPixels.h"

#include "tests/support/Pictures.h"

namespace pagehost {

std::string Reviewed(const char* name) { return std::string(OZMAR_PAGEHOST_REVIEWED) + "/" + name; }

std::string ShownAsReviewed(Host& host, int width, int height, const char* name) {
    const testsupport::Picture picture = host.PagePixels(width, height);
    testsupport::WriteForReview(name, picture);
    return testsupport::Difference(testsupport::ReadPng(Reviewed(name)), picture);
}

std::string CompareWithReviewed(ShownPage& page, Host& host, int width, int height, const char* name) {
    page.Move(2, 2, false);  // off every button
    page.Wait(100);
    return ShownAsReviewed(host, width, height, name);
}

}  // namespace pagehost
