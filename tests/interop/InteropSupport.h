#pragma once
// What the interoperability suites share: finding a peer program on the
// path, and a private temporary folder for one run that goes with it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace interop_support {

constexpr int kSkipped = 77;  // the return code CTest counts as skipped

// The first executable of that name on the path, or empty.
inline std::string FindOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// A private folder for one run (profiles, inputs and outputs), removed
// with everything in it at the end; an empty root when none could be made.
class Workspace {
public:
    explicit Workspace(const char* prefix) {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (const char* made = mkdtemp(pattern.data())) root_ = made;
    }
    ~Workspace() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace interop_support
