/*
 * Provides the uninstaller's helpers for names, folders, the menu entry, the download component
 * and the plug-in entries. The mask and tree functions call the platform directly and report
 * nothing. The menu entry and the download component instead admit their folder as a root of its
 * own, pass that root to each removal, and try the folder last, once its files are gone. The
 * plug-in functions open a settings object for a version, use it for their calls and let it go.
 */
#include "uninstaller/RemovalTools.h"

#include <cerrno>
#include <cstring>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/TreeRemoval.h"
#include "Platform/fs/UserFolders.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/kernel/Random.h"
#include "Platform/registry/Registry.h"
#include "Sources/QVRegistry.h"
#include "uninstaller/RemovalScope.h"
#include "uninstaller/UninstallKeys.h"

namespace {

constexpr int kHelperNameAttempts = 1000;
// The versions end at "EndVersion", where FindPluginPath stops; "EndTable" after it is not
// reached.
constexpr const char* kPluginVersions[] = {"0.2.1", "1.0", "EndVersion", "EndTable"};
constexpr const char* kCurrentPluginVersion = "1.0";

std::string Native(const char* systemPath) { return platform::NativePath(systemPath != nullptr ? systemPath : ""); }

// The folder as a native path without trailing separator ("/" stays).
std::string NativeFolder(const char* systemPath) {
    std::string folder = Native(systemPath);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// A plug-in settings object of the version: company "Dorvik System
// Software", product "Quorvantel Gallery", short id "NO".
struct PluginSettings {
    explicit PluginSettings(const char* version) {
        registry.Init("Dorvik System Software", "Quorvantel Gallery", version, "NO", nullptr);
    }
    QVRegistry settings;
    QVIRegistry& registry = settings;
};

// A registry value of the user's Explorer folder keys.
bool ReadProgramsFolder(const char* key, std::string& value) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG error = RegQueryValueExA(opened, "Programs", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    if (error != ERROR_SUCCESS) return false;
    // The length is bounded by the buffer, because a registry string need not be stored with a
    // terminating zero.
    value.assign(buffer, strnlen(buffer, sizeof buffer));
    return true;
}

}  // namespace

bool NativeEntryExists(const std::string& native) {
    platform::FileStatus status;
    return platform::LinkStatus(native, status) == 0;
}

CString MakeUniqueHelperName(CString pattern) {
    const std::string text(pattern, static_cast<size_t>(pattern.GetLength()));
    // The slot is found once in the unchanged pattern, and each attempt starts from a fresh copy,
    // so the position stays right however many digits the last number had.
    const size_t slot = text.find("%d");
    for (int attempt = 0; attempt < kHelperNameAttempts; ++attempt) {
        std::string name = text;
        // A pattern without "%d" is tried as it stands each time, so if that name is taken the
        // result is empty after the last attempt.
        if (slot != std::string::npos)
            name.replace(slot, 2, std::to_string(platform::UnpredictableNumber(platform::crt::kRandMax + 1)));
        if (NativeEntryExists(name)) continue;
        platform::FileOpenOptions options;
        options.access = platform::FileAccess::Write;
        // Creation fails if the name has appeared since the check above; the loop then goes on to
        // another number.
        options.creation = platform::FileCreation::CreateNew;
        options.noFollow = true;
        options.mode = 0600;
        platform::File file;
        if (file.Open(name, options) != 0) continue;
        file.Close();
        platform::RemoveFile(name);
        return CString(name.c_str());
    }
    return CString();
}

void GetSpecialFolderPath(int folderId, CString& path) {
    path.Empty();
    if (folderId == CSIDL_PERSONAL) path = platform::UserDocumentsFolder().c_str();
}

std::string RemovableTreePath(const std::string& native) {
    std::string path = native;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    // A path without any separator is refused outright instead of being taken relative to the
    // current folder.
    if (slash == std::string::npos) return {};
    const std::string name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return {};
    const std::string parent = platform::CanonicalPath(slash == 0 ? "/" : path.substr(0, slash));
    // The parent is tested after resolution, so "/a/../b" is refused like "/b", because both have
    // "/" as parent.
    if (parent.empty() || parent == "/") return {};
    const std::string canonical = parent + "/" + name;
    if (platform::IsAccountHomeFolder(canonical)) return {};
    return canonical;
}

void DeleteDirectoryTree(WyString folder) {
    // The length is taken from the system's text before mapping, so a bare drive such as "C:\"
    // with its 3 characters stops here.
    if (folder.GetLength() < 4) return;
    const std::string path = RemovableTreePath(Native(folder));
    if (!path.empty()) platform::RemoveTree(path);
}

void DeleteTreeByMask(WyString folder, WyString mask, bool recurse) {
    const std::string native = NativeFolder(folder);
    if (recurse) {
        for (const std::string& name : platform::ListFolderEntries(native, platform::EntryKind::Folders)) {
            // Folder names come back native, so each is turned into the system's text again for
            // the recursive call, with the closing separator the function expects.
            const WyString sub = folder + platform::SystemPath(name).c_str() + "\\";
            DeleteTreeByMask(sub, mask, true);
            // Comes after the recursion, which may have emptied the sub-folder.
            platform::RemoveEmptyFolder(native + "/" + name);
        }
    }
    DeleteFilesByMask(folder, NameMask::Wildcards(static_cast<const char*>(mask)));
}

void DeleteFilesByMask(WyString folder, const NameMask& mask) {
    platform::RemoveMatchingEntries(NativeFolder(folder), platform::EntryKind::NonFolders,
                                    [&](const std::string& name) { return mask.Matches(name); });
}

void RemoveStartMenuFolder(RemovalScope& scope) {
    std::string programs;
    if (!ReadProgramsFolder("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", programs) &&
        !ReadProgramsFolder("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", programs))
        programs = platform::SystemPath(platform::UserApplicationsFolder());
    if (programs.empty()) return;
    // All three sources deliver the system's text, the fallback by way of SystemPath, so one
    // mapping to a native path serves them all.
    const std::string menu = NativeFolder((programs + "\\Ozmarplex").c_str());
    // Checked before the folder is admitted, so a menu folder with sub-folders stays without an
    // entry in the report.
    if (!platform::ListFolderEntries(menu, platform::EntryKind::Folders).empty()) return;
    const std::string root = scope.AdmitRoot(menu, RemovalScope::RootUse::OwnOnly);
    if (root.empty()) return;
    // The resolved root is used both to build the path and as the limit; the text from the
    // settings may differ from it and would not compare equal.
    scope.RemoveFile(root + "/Product Menu.desktop", root);
    scope.RemoveFolderIfEmpty(root, root);
}

void RemoveDownloadComponent(RemovalScope& scope) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\QV - Download\\1.0\\InstDir", 0,
                      KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    char buffer[260] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG error = RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS) return;
    const WyString folder(buffer, static_cast<int>(strnlen(buffer, sizeof buffer)));
    // A value of 3 characters, such as "C:\", names no folder of the component; the function ends
    // here and the key stays.
    if (folder.GetLength() <= 3) return;
    // The report's list only grows, so an equal count at the end means this component added no
    // entry. RemoveFolderIfEmpty answers ENOTEMPTY without noting it, so a folder kept for other
    // files does not hold back the key.
    const size_t keptBefore = scope.Report().LeftEntries().size();
    // A folder that is not there holds nothing of the component.
    if (const std::string root = scope.AdmitRoot(NativeFolder(folder), RemovalScope::RootUse::OwnOnly);
        !root.empty()) {
        scope.RemoveMatching(root, platform::EntryKind::NonFolders, NameMask::Wildcards("*.qva"), root);
        scope.RemoveFile(root + "/qvd.ini", root);
        scope.RemoveFolderIfEmpty(root, root);
    }
    // The key is how a later run finds what this one kept.
    if (scope.Report().LeftEntries().size() == keptBefore)
        uninstaller::DeleteKeyAndAllSubkeys(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\QV - Download");
}

bool RemovePluginPathEntry(const char* path) {
    PluginSettings plugins(kCurrentPluginVersion);
    // The entry is found by its path text, not its number; zero from the registry object means
    // success.
    return plugins.registry.DeleteNthKeyFromRegistry(HKEY_LOCAL_MACHINE, "Plugins", "Path", path) == 0;
}

bool AddPluginPathEntry(const char* path) {
    PluginSettings plugins(kCurrentPluginVersion);
    return plugins.registry.WriteNthKeyToRegistry(HKEY_LOCAL_MACHINE, "Plugins", "Path", path) == 0;
}

bool FindPluginPath(char* buffer, int size, int n) {
    // The buffer receives every entry passed on the way to the n-th, so its content counts only
    // when the answer is true.
    if (buffer == nullptr || size <= 0) return false;
    int count = 0;
    for (const char* version : kPluginVersions) {
        if (std::strcmp(version, "EndVersion") == 0) break;
        PluginSettings plugins(version);
        for (int entry = 0;; ++entry) {
            if (plugins.registry.ReadNthKeyFromRegistry(HKEY_LOCAL_MACHINE, "Plugins", "Path", entry, buffer,
                                                        static_cast<DWORD>(size)) != 0)
                break;
            // The count runs on across versions while `entry` restarts. With 2 entries under
            // "0.2.1" and 3 under "1.0", n = 3 gives entry 1 of "1.0".
            if (count++ == n) return true;
        }
    }
    return false;
}
