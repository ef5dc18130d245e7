/*
 * Keeps a list of face names with their files, guarded by one mutex, which the text layer searches
 * through a chooser function. Setting an override edits the list, then installs that chooser.
 */
#include "Platform/testing/FontFileOverride.h"

#include <mutex>
#include <utility>
#include <vector>

#include "Platform/gdi/Text.h"
#include "Platform/text/Cp1252.h"

namespace platform {
namespace {

struct PinnedFontFiles {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> files;  // face name, file
};

PinnedFontFiles& ThePinnedFontFiles() {
    static auto* pinned = new PinnedFontFiles;  // outlives static destructors
    return *pinned;
}

std::string PinnedFontFile(const std::string& faceName) {
    PinnedFontFiles& pinned = ThePinnedFontFiles();
    std::lock_guard<std::mutex> lock(pinned.mutex);
    for (const auto& [name, path] : pinned.files) {
        if (Cp1252EqualNoCase(name, faceName)) return path;
    }
    // Empty when no file is pinned for the face.
    return {};
}

}  // namespace

void SetFontFileOverride(const std::string& faceName, const std::string& path) {
    {
        PinnedFontFiles& pinned = ThePinnedFontFiles();
        std::lock_guard<std::mutex> lock(pinned.mutex);
        // Drops the old entry first, so a face has at most one, and an empty path leaves it with
        // none.
        std::erase_if(pinned.files, [&](const auto& entry) { return Cp1252EqualNoCase(entry.first, faceName); });
        if (!path.empty()) pinned.files.emplace_back(faceName, path);
    }
    InstallFontFileChooser(&PinnedFontFile);
}

}  // namespace platform
