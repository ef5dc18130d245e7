#pragma once
// The text form of a filter chain: for each filter, its versioned ProgID,
// separator 1, its parameter text, separator 2.  The caller chooses both
// separators; they must not occur inside names or parameter texts.
//
// The reader also takes a prefixed form in which every item starts with a
// free prefix and separator 1 before the ProgID ("pre|QVFilter.Sepia.1|
// Intensity=050;"); the prefix is ignored.
#include <string>
#include <vector>

struct FilterChainTextItem {
    std::string progId;
    std::string parameters;

    friend bool operator==(const FilterChainTextItem&, const FilterChainTextItem&) = default;
};

// Splits a chain text into its items.
//  - An empty text or separator gives no items.
//  - The form is chosen once, from the occurrences of separator 1 that start
//    before the first separator 2: none gives no items, one the plain form,
//    two or more the prefixed form.
//  - Items are read from the start while both separators are found in the
//    item's order; the first item that does not fit ends the list.
std::vector<FilterChainTextItem> SplitFilterChainText(const char* text, const char* separator1, const char* separator2);
