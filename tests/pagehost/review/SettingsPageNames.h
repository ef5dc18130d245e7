#pragma once
// The names a person gives the settings-page viewer: a filter's key
// ("Sepia", also as "QVFilter.Sepia" or "QVFilter.Sepia.1") or its page's
// title ("Equalize Brightness"), in any letter case.  A name that is the
// beginning of one key or title only ("Gradation"), or shares its first
// five letters with one only ("Rotation" for "Rotate"), names that page; a
// name that names no page gets the nearest names.  Plain text handling, no
// state.
#include <string>
#include <vector>

namespace review {

// A filter's settings page as the viewer lists it.
struct NamedPage {
    std::string key;    // "Histo"
    std::string title;  // "Equalize Brightness"
};

// What a name chose: the page (null when none), else the nearest pages,
// best first.
struct PageChoice {
    const NamedPage* page = nullptr;
    std::vector<const NamedPage*> nearest;
};

// The filter key of a ProgID: "QVFilter.Sepia.1", "QVFilter.Sepia" and
// "Sepia" all give "Sepia" (the prefix in any letter case).
std::string FilterKeyOf(std::string progId);

// The page the name asks for among pages.
PageChoice ChoosePage(const std::vector<NamedPage>& pages, const std::string& asked);

}  // namespace review
