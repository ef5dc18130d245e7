#pragma once
// A file-name mask whose parts are either matched literally (a configured
// name, which may hold '*' or '?' of its own) or as wildcards ('*' any run
// of characters, '?' any one character).  Letters match without regard to
// case (ASCII letters), as the file system of the installation did.  Masks
// and names are native (UTF-8) text.  Immutable after it is
// built; safe to share.
#include <string>
#include <vector>

class NameMask {
public:
    // A mask of wildcards only ("*.log").
    static NameMask Wildcards(const std::string& pattern);

    NameMask& Literal(const std::string& text);
    NameMask& Wild(const std::string& pattern);

    bool Matches(const std::string& name) const;

private:
    struct Part {
        bool wild;
        std::string text;
    };
    bool MatchFrom(size_t part, size_t offset, const std::string& name, size_t at) const;

    std::vector<Part> parts_;
};
