#pragma once
// An opener for tests: it records what it is asked to show and starts no
// program.  Help locations are only recorded, unless the opener is made to
// extract them: then the default extraction runs and the page it opens is
// recorded as an Open.
#include <mutex>
#include <string>
#include <vector>

#include "Platform/help/DesktopOpener.h"

namespace platform {

class RecordingDesktopOpener : public DesktopOpener {
public:
    // One request: "help" with the location, or "open" with the target.
    struct Request {
        std::string kind;
        std::string text;
        bool operator==(const Request&) const = default;
    };

    explicit RecordingDesktopOpener(bool extractHelp = false) : extractHelp_(extractHelp) {}

    bool ShowHelp(const std::string& location) override;
    bool Open(const std::string& target) override;

    // A copy of the requests so far, in order.
    std::vector<Request> Requests() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    bool extractHelp_;
};

}  // namespace platform
