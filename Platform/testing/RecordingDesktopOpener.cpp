/*
 * Appends each request to a list under a mutex and starts no program itself; help goes on to the
 * base class when extraction is on.
 */
#include "Platform/testing/RecordingDesktopOpener.h"

namespace platform {

bool RecordingDesktopOpener::ShowHelp(const std::string& location) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back({"help", location});
    }
    // Runs with the lock released, because the extraction's page comes back through Open, which
    // locks the same mutex.
    return extractHelp_ ? DesktopOpener::ShowHelp(location) : true;
}

bool RecordingDesktopOpener::Open(const std::string& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({"open", target});
    return true;
}

std::vector<RecordingDesktopOpener::Request> RecordingDesktopOpener::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void RecordingDesktopOpener::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

}  // namespace platform
