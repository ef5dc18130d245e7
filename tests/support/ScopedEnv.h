#pragma once
// Process-wide settings (environment variables, the current folder) for the
// lifetime of a test, put back afterwards.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// Sets (or, with null, removes) an environment variable, and puts back what
// was there when it is destroyed, also after the test changed it again.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Makes `folder` the current folder, and the previous one current again when
// it is destroyed.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~ScopedCurrentFolder() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    const std::filesystem::path saved_ = std::filesystem::current_path();
};

}  // namespace testsupport
