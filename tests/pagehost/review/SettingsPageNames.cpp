#include "tests/pagehost/review/SettingsPageNames.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace review {

namespace {

// Letters in lower case and every run of blanks or line breaks as one
// blank, without blanks at the ends: the form names are compared in.
std::string Folded(const std::string& text) {
    std::string folded;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!folded.empty() && folded.back() != ' ') folded.push_back(' ');
        } else {
            folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }
    if (!folded.empty() && folded.back() == ' ') folded.pop_back();
    return folded;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

// The number of single-letter edits between two names.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The pages whose key or title passes the test, in list order.
template <class Test>
std::vector<const NamedPage*> PagesWhere(const std::vector<NamedPage>& pages, Test test) {
    std::vector<const NamedPage*> found;
    for (const NamedPage& page : pages)
        if (test(Folded(page.key)) || test(Folded(page.title))) found.push_back(&page);
    return found;
}

constexpr size_t kStemLetters = 5;
constexpr size_t kNearest = 5;

}  // namespace

std::string FilterKeyOf(std::string progId) {
    const std::string prefix = "qvfilter.";
    if (StartsWith(Folded(progId.substr(0, prefix.size())), prefix)) progId.erase(0, prefix.size());
    const size_t dot = progId.rfind('.');
    if (dot != std::string::npos && dot + 1 < progId.size() &&
        progId.find_first_not_of("0123456789", dot + 1) == std::string::npos)
        progId.erase(dot);
    return progId;
}

PageChoice ChoosePage(const std::vector<NamedPage>& pages, const std::string& asked) {
    PageChoice choice;
    const std::string name = Folded(asked);
    const std::string key = Folded(FilterKeyOf(asked));
    if (name.empty()) return choice;
    std::vector<const NamedPage*> found;
    for (const NamedPage& page : pages)
        if (Folded(page.key) == key || Folded(page.title) == name) found.push_back(&page);
    if (found.empty()) found = PagesWhere(pages, [&](const std::string& it) { return StartsWith(it, name); });
    if (found.empty() && name.size() >= kStemLetters) {
        const std::string stem = name.substr(0, kStemLetters);
        found = PagesWhere(pages, [&](const std::string& it) { return StartsWith(it, stem); });
    }
    if (found.size() == 1) {
        choice.page = found.front();
        return choice;
    }
    // Several pages fit: they come first; then the pages nearest in
    // spelling, by key or title, whichever is nearer.
    choice.nearest = found;
    std::vector<std::pair<size_t, const NamedPage*>> ranked;
    for (const NamedPage& page : pages) {
        if (std::find(found.begin(), found.end(), &page) != found.end()) continue;
        // A name is also as near as its beginning is ("gradiation" is one
        // letter from the start of "gradation curves").
        size_t distance = std::min(EditDistance(Folded(page.key), key), EditDistance(Folded(page.title), name));
        distance = std::min(distance, EditDistance(Folded(page.title).substr(0, name.size()), name));
        distance = std::min(distance, EditDistance(Folded(page.key).substr(0, key.size()), key));
        ranked.emplace_back(distance, &page);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, page] : ranked) {
        if (choice.nearest.size() >= kNearest) break;
        choice.nearest.push_back(page);
    }
    return choice;
}

}  // namespace review
