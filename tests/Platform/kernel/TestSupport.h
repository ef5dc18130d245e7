/*
 * Gives tests a private temporary folder, environment settings that are undone, and small helpers
 * for files. The two classes tie their effect to their lifetime and cannot be copied, so the
 * cleanup happens once. A setting that points into a folder should be created after that folder,
 * so that it is undone first.
 */
#pragma once
// Temporary folders and environment settings for the platform tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace testsupport {

// A fresh private folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ozmar-test-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs the string's own writable
        // buffer. On failure the path stays empty and the test is marked as failed.
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
        EXPECT_FALSE(path_.empty());
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports trouble without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets (or, with null, removes) an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before the change below, as setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means that the variable was unset before, which differs from being set
        // to an empty string.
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

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& contents) {
    // The temporary stream is destroyed at the end of the statement, so the contents are flushed
    // before the function returns.
    std::ofstream(path, std::ios::binary) << contents;
}

inline unsigned ModeOf(const std::string& path) {
    struct stat info {};
    // 0xFFFF lies above the largest masked mode, 07777, so a failed stat cannot be mistaken for
    // real permissions.
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFFu;
}

}  // namespace testsupport
