#pragma once
// What the pairs whose results have no common byte form compare before
// timing: each side describes its result as lines of text in one neutral
// form (one line per record: a declaration, a page, a paragraph), and the
// pair did the same work when the lines are equal.
#include <cstddef>
#include <string>
#include <vector>

namespace benchsupport {

// Empty when both hold the same lines; otherwise the first line that
// differs, with both sides' texts, `what` naming the records.
inline std::string FirstDifference(const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                                   const std::string& what) {
    if (ours == peer) return {};
    std::size_t i = 0;
    while (i < ours.size() && i < peer.size() && ours[i] == peer[i]) ++i;
    const auto line = [i](const std::vector<std::string>& lines) {
        return i < lines.size() ? "\"" + lines[i] + "\"" : std::string("nothing");
    };
    return what + " " + std::to_string(i) + " of " + std::to_string(ours.size()) + " / " + std::to_string(peer.size()) +
           " differs: ours " + line(ours) + ", the peer's " + line(peer);
}

}  // namespace benchsupport
