// The review tool behind tools/show-settings-page: one filter's settings
// page shown by the test host on a display, a filter of its class connected
// to it and filtering a small picture of the host project, so that a
// reviewer can move the page's controls with the mouse and the keys; every
// new parameter text of that filter is printed on standard output, one line
// each.  The page ends with its close button, or with Ctrl-C.  Not a product
// feature: the settings pages are components for a host page outside the
// suite, and this host is the test host.
//
//   pagehost_review NAME      the page of the filter NAME: its key (Sepia,
//                             QVFilter.Sepia.1) or its page's title, in any
//                             letter case
//   pagehost_review --list    every key with its page's title
//
// The filter server is registered in a registry beside the program
// (pagehost-review-registry), once: later runs find it there.
//
// Exit codes: 0 when the page was shown and ended (or the list printed), 1
// when it could not be shown (the reason on standard error), 2 for a wrong
// command line.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/testing/TestTime.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/review/SettingsPageNames.h"

namespace {

volatile std::sig_atomic_t g_reviewStopAsked = 0;

void AskReviewToStop(int) { g_reviewStopAsked = 1; }

// Whether the page sent "closed" (59908) since the event at index from.
bool PageClosedItself(const pagehost::Host& host, size_t from) {
    for (size_t i = from; i < host.events.size(); ++i)
        if (host.events[i].message == FilterDialogEvent::kClosed) return true;
    return false;
}

// The folder of the running program.
std::string ProgramFolder() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string folder(path, static_cast<size_t>(length));
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

std::vector<review::NamedPage> PagesOf(pagehost::Host& host) {
    std::vector<review::NamedPage> pages;
    for (auto& [key, title] : host.FilterNames()) pages.push_back({key, title});
    return pages;
}

void PrintList(const std::vector<review::NamedPage>& pages) {
    size_t width = 0;
    for (const review::NamedPage& page : pages) width = std::max(width, page.key.size());
    for (const review::NamedPage& page : pages)
        std::printf("%-*s  %s\n", static_cast<int>(width), page.key.c_str(), page.title.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const bool list = argc == 2 && std::strcmp(argv[1], "--list") == 0;
    if (argc != 2 || (argv[1][0] == '-' && !list)) {
        std::fprintf(stderr, "usage: pagehost_review NAME | --list   (NAME: Sepia, QVFilter.Sepia.1, or a title)\n");
        return 2;
    }
    const std::string registry = ProgramFolder() + "/pagehost-review-registry";
    pagehost::Host host(OZMAR_PAGEHOST_PROJECT, OZMAR_FILTER_LIBRARY, registry.c_str());
    if (!host.Ready()) {
        std::fprintf(stderr, "show-settings-page: %s\n", host.Problem().c_str());
        return 1;
    }
    const std::vector<review::NamedPage> pages = PagesOf(host);
    if (list) {
        PrintList(pages);
        return 0;
    }
    const review::PageChoice choice = review::ChoosePage(pages, argv[1]);
    if (choice.page == nullptr) {
        std::string nearest;
        for (const review::NamedPage* page : choice.nearest)
            nearest += (nearest.empty() ? "" : ", ") + page->key + " (\"" + page->title + "\")";
        std::fprintf(stderr,
                     "show-settings-page: no filter's page is named \"%s\"%s%s; tools/show-settings-page --list "
                     "lists every name\n",
                     argv[1], nearest.empty() ? "" : "; the nearest: ", nearest.c_str());
        return 1;
    }
    const std::string name = choice.page->key;
    const std::string backend = platform::WindowBackendName(host.Window()->GetHWnd());
    if (backend == "headless") {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            std::fprintf(stderr, "show-settings-page: no display to show the page of QVFilter.%s on: DISPLAY is not "
                                 "set\n", name.c_str());
        } else {
            std::fprintf(stderr,
                         "show-settings-page: no display to show the page on (DISPLAY is \"%s\"; the window "
                         "backend is chosen by OZMAR_WINDOW_BACKEND, \"sdl\" for X)\n", display);
        }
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
    page->FitWindow();
    std::fprintf(stderr,
                 "show-settings-page: the page of QVFilter.%s (\"%s\") is shown; its filter's parameter text follows on "
                 "standard output as it changes.  The page's close button or Ctrl-C ends it.\n",
                 name.c_str(), choice.page->title.c_str());
    std::signal(SIGINT, AskReviewToStop);
    std::signal(SIGTERM, AskReviewToStop);

    std::string shown;
    size_t seen = host.events.size();
    bool closed = false;
    while (g_reviewStopAsked == 0 && !closed) {
        // Waits for the pointer, the keys or the page's next due time.
        page->IdleTurn();
        closed = PageClosedItself(host, seen);
        seen = host.events.size();
        const std::string text = pagehost::ParametersOf(parameters);
        if (text != shown) {
            shown = text;
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            page->Objects()->PictureCalculate(picture);
        }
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
