#pragma once
// A private folder for a benchmark's files, removed at the end. ok() is
// false when none could be made; the benchmark then skips.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench_support {

class BenchFolder {
public:
    // The folder is made in the temporary folder, named prefix + six letters.
    explicit BenchFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

}  // namespace bench_support
