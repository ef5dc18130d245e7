/*
 * Works out the account's folders from environment variables first, then from the user database or
 * fixed names below the home folder. An environment value counts only when it starts with '/', so
 * unset, empty and relative values are treated alike. UserHomeFolder is the base for the other
 * fallbacks, and the documents folder may also come from a settings file. Results are worked out
 * anew on every call.
 */
#include "Platform/fs/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace platform {

std::string UserHomeFolder() {
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') return env;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // The result points into the local buffer, so it is copied into the returned string here. An
    // unknown account is reported as success with found left null, hence both tests.
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->pw_dir;
    return {};
}

std::string UserStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return state;
    return UserHomeFolder() + "/.local/state";
}

std::string UserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/ozmar";
    const std::string home = UserHomeFolder();
    if (home.empty()) return {};
    return home + "/.local/share/ozmar";
}

namespace {

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return config;
    return UserHomeFolder() + "/.config";
}

// The value of one line NAME="value" of user-dirs.dirs, "$HOME" expanded;
// empty when the line has another form.
std::string UserDirValue(const std::string& line, const std::string& name, const std::string& home) {
    // The minimum length counts the name, '=' and two quotes. Without it, a line ending right
    // after its opening quote would pass, with that one quote taken as the closing one too.
    if (line.compare(0, name.size() + 2, name + "=\"") != 0 || line.size() < name.size() + 3 || line.back() != '"')
        return {};
    std::string value = line.substr(name.size() + 2, line.size() - name.size() - 3);
    // "$HOME" must be the whole first component: with home /home/u, "$HOME/Docs" gives
    // /home/u/Docs, while "$HOMEX" falls through and is refused for not starting with '/'.
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) return home + value.substr(5);
    return !value.empty() && value[0] == '/' ? value : std::string();
}

}  // namespace

std::string UserDocumentsFolder() {
    const std::string home = UserHomeFolder();
    if (home.empty()) return {};
    std::ifstream dirs(ConfigFolder() + "/user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        const std::string value = UserDirValue(line, "XDG_DOCUMENTS_DIR", home);
        if (!value.empty()) return value;
    }
    return home + "/Documents";
}

bool IsAccountHomeFolder(const std::string& nativePath) {
    std::string path = nativePath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string home = UserHomeFolder();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (!home.empty() && path == home) return true;
    // The user database is walked under a lock: its iteration is process-wide.
    static std::mutex walking;
    const std::lock_guard<std::mutex> lock(walking);
    setpwent();
    bool found = false;
    struct passwd entry {};
    struct passwd* next = nullptr;
    char buffer[4096];
    while (!found && getpwent_r(&entry, buffer, sizeof buffer, &next) == 0 && next != nullptr) {
        std::string folder = next->pw_dir != nullptr ? next->pw_dir : "";
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // A database entry whose folder is "/" or empty does not match in this walk.
        found = folder.size() > 1 && folder == path;
    }
    endpwent();
    return found;
}

std::string UserApplicationsFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/applications";
    return UserHomeFolder() + "/.local/share/applications";
}

}  // namespace platform
