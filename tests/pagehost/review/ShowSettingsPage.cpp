// The review tool behind tools/show-settings-page: one filter's settings
// page shown by the test host on a display, a filter of its class connected
// to it and filtering a small picture of the host project, so that a
// reviewer can move the page's controls with the mouse and the keys; every
// new parameter text of that filter is printed on standard output, one line
// each.  The page ends with its close button, or with Ctrl-C.  Not a product
// feature: the settings pages are components for a host page outside the
// suite, and this host is the test host.
//
//   pagehost_review <filter ProgID>      (QVFilter.Sepia.1, QVFilter.Sepia or Sepia)
//
// Exit codes: 0 when the page was shown and ended, 1 when it could not be
// shown (the reason on standard error), 2 for a wrong command line.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "Interfaces/AnimFilterDialog.h"
#include "Platform/time/Time.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/testing/TestTime.h"
#include "tests/pagehost/PageHost.h"

namespace {

volatile std::sig_atomic_t g_reviewStopAsked = 0;

void AskReviewToStop(int) { g_reviewStopAsked = 1; }

// The filter's short name: "QVFilter.Sepia.1", "QVFilter.Sepia" and "Sepia"
// all give "Sepia".
std::string ReviewedFilterName(std::string progId) {
    const std::string prefix = "QVFilter.";
    if (progId.compare(0, prefix.size(), prefix) == 0) progId.erase(0, prefix.size());
    const size_t dot = progId.rfind('.');
    if (dot != std::string::npos && dot + 1 < progId.size() &&
        progId.find_first_not_of("0123456789", dot + 1) == std::string::npos)
        progId.erase(dot);
    return progId;
}

// Whether the page sent "closed" (59908) since the event at index from.
bool PageClosedItself(const pagehost::Host& host, size_t from) {
    for (size_t i = from; i < host.events.size(); ++i)
        if (host.events[i].message == FilterDialogEvent::kClosed) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: pagehost_review <filter ProgID>   (for example QVFilter.Sepia.1)\n");
        return 2;
    }
    const std::string name = ReviewedFilterName(argv[1]);
    if (name.empty()) {
        std::fprintf(stderr, "show-settings-page: \"%s\" names no filter\n", argv[1]);
        return 2;
    }
    pagehost::Host host(OZMAR_PAGEHOST_PROJECT, OZMAR_FILTER_LIBRARY);
    if (!host.Ready()) {
        std::fprintf(stderr, "show-settings-page: %s\n", host.Problem().c_str());
        return 1;
    }
    const std::string backend = platform::WindowBackendName(host.Window()->GetHWnd());
    if (backend == "headless") {
        std::fprintf(stderr,
                     "show-settings-page: no display to show the page on (DISPLAY is \"%s\"; the window "
                     "backend is chosen by OZMAR_WINDOW_BACKEND, \"sdl\" for X)\n",
                     std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
        return 1;
    }
    // A person's pointer, keys and clock: the host holds the tests' own.
    platform::ScopedWindowBackend input(backend.c_str());
    platform::ReleaseTestTime();

    pagehost::FilterSet filters(host);
    IAnimFilter* filter = nullptr;
    IAnimFilterParameter* parameters = filters.Make(name.c_str(), nullptr, &filter);
    if (parameters == nullptr) {
        std::fprintf(stderr, "show-settings-page: the filter server has no filter QVFilter.%s\n", name.c_str());
        return 1;
    }
    std::unique_ptr<pagehost::ShownPage> page = host.Open(name.c_str());
    if (!page) {
        std::fprintf(stderr, "show-settings-page: QVFilter.%s: %s\n", name.c_str(), host.Problem().c_str());
        return 1;
    }
    const char* picture = "review_picture";
    if (!page->FilterPicture(filter, picture, "props c")) {
        std::fprintf(stderr, "show-settings-page: QVFilter.%s: no picture of the host to filter\n", name.c_str());
        return 1;
    }
    page->Connect(parameters);
    page->Show();
    std::fprintf(stderr,
                 "show-settings-page: the page of QVFilter.%s is shown; its filter's parameter text follows on "
                 "standard output as it changes.  The page's close button or Ctrl-C ends it.\n",
                 name.c_str());
    std::signal(SIGINT, AskReviewToStop);
    std::signal(SIGTERM, AskReviewToStop);

    std::string shown;
    size_t seen = host.events.size();
    bool closed = false;
    while (g_reviewStopAsked == 0 && !closed) {
        page->Turns(1);
        closed = PageClosedItself(host, seen);
        seen = host.events.size();
        const std::string text = pagehost::ParametersOf(parameters);
        if (text != shown) {
            shown = text;
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            page->Objects()->PictureCalculate(picture);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The page that closed itself ends with the host's reference.
    if (closed) page->DropReference();
    filter->SetSource(nullptr);
    filter->SetDest(nullptr);
    page->Objects()->PictureDelete(picture);
    page.reset();
    std::fprintf(stderr, "show-settings-page: %s\n", closed ? "the page was closed" : "stopped");
    return 0;
}
