/*
 * Cuts a chain text into pairs of ProgID and parameter text in one forward pass. The stretch
 * before the first separator 2 settles whether items carry a prefix, and a cursor then moves past
 * each finished item until the text ends or an item breaks the pattern.
 */
#include "VeviVevade/color/chain/FilterChainText.h"

#include <string_view>

std::vector<FilterChainTextItem> SplitFilterChainText(const char* text, const char* separator1,
                                                      const char* separator2) {
    std::vector<FilterChainTextItem> items;
    if (text == nullptr || separator1 == nullptr || separator2 == nullptr) return items;
    const std::string_view all(text);
    const std::string_view sep1(separator1);
    const std::string_view sep2(separator2);
    if (all.empty() || sep1.empty() || sep2.empty()) return items;
    constexpr auto npos = std::string_view::npos;

    // The form: how many separators 1 start before the first separator 2
    // (each search begins one character after the previous hit).
    const size_t firstSep2 = all.find(sep2);
    // In "pre|QVFilter.Sepia.1|Intensity=050;" the separators 1 at 3 and 20 both precede the ";",
    // so count reaches 2 and the prefixed form is chosen.
    int count = 0;
    for (size_t hit = all.find(sep1); hit != npos && hit < firstSep2 && count < 2; hit = all.find(sep1, hit + 1))
        ++count;
    if (count == 0) return items;
    const bool prefixed = count >= 2;

    // A piece [from, to) of the text; empty when separators overlap.
    const auto piece = [&all](size_t from, size_t to) {
        // With separators "||" and "|;" the text "A||;" asks for the piece from 3 to 2; the test
        // keeps the unsigned difference from wrapping.
        return from < to ? std::string(all.substr(from, to - from)) : std::string();
    };

    size_t position = 0;
    while (position < all.size()) {
        size_t nameStart = position;
        size_t a = npos;
        if (prefixed) {
            const size_t p = all.find(sep1, position);
            if (p != npos) {
                a = all.find(sep1, p + 1);
                nameStart = p + sep1.size();
            }
        } else {
            a = all.find(sep1, position);
        }
        const size_t b = all.find(sep2, position);
        // For "A|x;B;C|y;" the second round finds a = 7 behind b = 5 and stops, so only A with x
        // is returned.
        if (a == npos || b == npos || a >= b) break;
        items.push_back({piece(nameStart, a), piece(a + sep1.size(), b)});
        position = b + sep2.size();
    }
    return items;
}
