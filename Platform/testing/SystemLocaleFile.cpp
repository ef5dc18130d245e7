#include "Platform/testing/SystemLocaleFile.h"

#include <mutex>
#include <utility>

#include "Platform/kernel/Locale.h"

namespace platform {
namespace {

struct ChosenLocaleFile {
    std::mutex mutex;
    std::string path;  // empty: the system's
};

ChosenLocaleFile& TheChosenLocaleFile() {
    static auto* chosen = new ChosenLocaleFile;  // outlives static destructors
    return *chosen;
}

bool LocateChosenLocaleFile(std::string* path) {
    ChosenLocaleFile& chosen = TheChosenLocaleFile();
    std::lock_guard<std::mutex> lock(chosen.mutex);
    if (chosen.path.empty()) return false;
    *path = chosen.path;
    return true;
}

}  // namespace

std::string SetSystemLocaleFile(std::string path) {
    {
        ChosenLocaleFile& chosen = TheChosenLocaleFile();
        std::lock_guard<std::mutex> lock(chosen.mutex);
        chosen.path.swap(path);
    }
    InstallLocaleFileLocator(&LocateChosenLocaleFile);
    return path;
}

}  // namespace platform
