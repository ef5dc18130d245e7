#include "tests/pagehost/ReviewedPixels.h"

#include <chrono>
#include <thread>

#include "tests/support/Pictures.h"
#include "tests/support/XScreen.h"

namespace pagehost {

namespace {

// How long the X screen may take to show what the window layer presented
// (the X server may get the processor late on a busy machine).
constexpr auto kScreenCatchesUp = std::chrono::seconds(30);

// The page's block of the X screen, taken until it equals `expected` or
// the time is up; "" when it did,
// else where they differ, with both pictures kept in the test's folder.
std::string ScreenAsExpected(Host& host, int width, int height, const char* name,
                             const testsupport::Picture& expected) {
    POINT corner{0, 0};
    ClientToScreen(host.Window()->GetHWnd(), &corner);
    const auto deadline = std::chrono::steady_clock::now() + kScreenCatchesUp;
    testsupport::Picture screen;
    std::string problem;
    for (;;) {
        screen = testsupport::XScreenBlock(corner.x, corner.y, width, height, &problem);
        if (!screen.Empty() && testsupport::Difference(expected, screen).empty()) return {};
        if (std::chrono::steady_clock::now() >= deadline) break;
        // The look pumps the window's events: an exposed window shows its
        // pixels anew.
        MSG message{};
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string stem = name;
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.erase(dot);
    const std::string kept = testsupport::KeepDifference(OZMAR_PAGEHOST_DISPLAY_DIFFERENCES, stem, screen, expected);
    return "the X screen does not show the page as reviewed: " + (screen.Empty() ? problem + "; " : std::string()) +
           kept;
}

}  // namespace

std::string Reviewed(const char* name) { return std::string(OZMAR_PAGEHOST_REVIEWED) + "/" + name; }

std::string ShownAsReviewed(Host& host, int width, int height, const char* name) {
    const testsupport::Picture picture = host.PagePixels(width, height);
    testsupport::WriteForReview(name, picture);
    const testsupport::Picture reviewed = testsupport::ReadPng(Reviewed(name));
    std::string difference = testsupport::Difference(reviewed, picture);
    // On a display what counts is what the screen shows: the X server's
    // pixels of the page, against the reviewed (headless) picture.
    if (host.OnADisplay() && !reviewed.Empty()) {
        const std::string screen = ScreenAsExpected(host, width, height, name, reviewed);
        if (!screen.empty()) difference += (difference.empty() ? "" : "; ") + screen;
    }
    return difference;
}

std::string CompareWithReviewed(ShownPage& page, Host& host, int width, int height, const char* name) {
    page.Move(2, 2, false);  // off every button
    page.Wait(100);
    return ShownAsReviewed(host, width, height, name);
}

}  // namespace pagehost
