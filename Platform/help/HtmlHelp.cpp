/*
 * Turns a help location into a page opened on the desktop: it splits the location into a compiled
 * file and a topic, unpacks the whole file into a per-user cache folder, finds the topic in the
 * archive and passes the path of its unpacked copy to an opener. HtmlHelpA enters through the
 * current opener's ShowHelp, whose default calls ShowCompiledHelp with itself, so the path comes
 * back to that opener's Open. The cache folder's name is derived from the file's identity, so an
 * unchanged file is unpacked once. One mutex covers the work within a process; between processes
 * the final rename decides whose folder stays.
 */
#include "Platform/help/HtmlHelp.h"

#include <chm_lib.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/UserFolders.h"
#include "Platform/help/DesktopOpener.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/text/Cp1252.h"

namespace platform {

namespace {

constexpr const char* kHtmlHelpChannel = "HtmlHelp";
constexpr std::string_view kStorePrefix = "mk:@MSITStore:";
// The record of the file's system data that names its home page.
constexpr std::uint16_t kSystemDefaultTopic = 2;
// Caps the buffer that HomePage allocates from a length stated in the file: 1 << 20 is 1048576
// bytes.
constexpr unsigned long long kMaxSystemBytes = 1 << 20;

struct ChmCloser {
    void operator()(chmFile* file) const { chm_close(file); }
};
using ChmPtr = std::unique_ptr<chmFile, ChmCloser>;

// Folds just the ASCII letters, so the result does not depend on the locale: "MK:@msitstore:"
// matches the prefix.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

// The folder is a real directory of this account.
bool IsOwnFolder(const std::string& path, bool privateOnly) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder counts as no folder here.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
    // The mask takes in the set-id and sticky bits too, so mode 01700 fails the private test just
    // as 0755 does.
    return !privateOnly || (info.st_mode & 07777) == 0700;
}

// Creates one level, so the parent must exist already. A folder that was there before keeps its
// mode, and with privateOnly it is refused unless that mode is exactly 0700.
bool MakeFolder(const std::string& path, bool privateOnly) {
    if (mkdir(path.c_str(), 0700) == 0) {
        chmod(path.c_str(), 0700);  // whatever the umask took away
    } else if (errno != EEXIST) {
        return false;
    }
    return IsOwnFolder(path, privateOnly);
}

// An entry's name below its folder: its path without the leading '/', or
// nothing when a component is empty, "." or "..", or holds a backslash.
std::optional<std::string> EntryName(std::string_view path) {
    if (path.size() < 2 || path[0] != '/') return std::nullopt;
    const std::string_view name = path.substr(1);
    std::size_t start = 0;
    // The test is <= so that a trailing slash yields one last empty component: "/a/" gives the
    // name "a/", start reaches 2, the name's size, and the entry is refused. After a normal last
    // component start is size + 1 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == ".." ||
            component.find('\\') != std::string_view::npos) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return std::string(name);
}

// The cache folder of one help file: named after its canonical path, size,
// time of change and inode.
std::string CacheKey(const std::string& canonical, const struct stat& info) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash](std::string_view bytes) {
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
        // Ends each part with a byte that digits and valid UTF-8 never contain, so that moving a
        // character from one part to the next changes the hashed sequence.
        hash ^= 0xff;
        hash *= 0x100000001b3ull;
    };
    mix(canonical);
    mix(std::to_string(info.st_size));
    mix(std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec));
    mix(std::to_string(info.st_ino) + "." + std::to_string(info.st_dev));
    // Sixteen hex digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// State that ExtractedFolder hands to ExtractEntry through the enumeration's context pointer. The
// folder is the temporary one, and the two totals count entries written completely.
struct Extraction {
    std::string folder;
    std::size_t entries = 0;
    unsigned long long bytes = 0;
    bool full = false;
};

bool WriteEntry(chmFile* file, chmUnitInfo* unit, const std::string& path) {
    // O_EXCL makes a second entry of the same name fail here, before the unlink below, so the
    // first one's file stays untouched.
    const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) return false;
    std::vector<unsigned char> buffer(64 * 1024);
    LONGUINT64 done = 0;
    bool ok = true;
    // Copies in pieces of at most 65536 bytes: a 150000-byte entry asks for 65536, 65536 and
    // 18928. The position advances by what was really read, so a short read just leads to another
    // round. An entry of length 0 leaves an empty file.
    while (ok && done < unit->length) {
        const LONGUINT64 want = std::min<LONGUINT64>(buffer.size(), unit->length - done);
        const LONGINT64 got = chm_retrieve_object(file, unit, buffer.data(), done, static_cast<LONGINT64>(want));
        if (got <= 0) {
            ok = false;
            break;
        }
        for (LONGINT64 written = 0; written < got;) {
            const ssize_t n = write(out, buffer.data() + written, static_cast<std::size_t>(got - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            written += n;
        }
        done += static_cast<LONGUINT64>(got);
    }
    // A write error may surface as late as close, so it counts as well; a partial file is then
    // removed.
    if (close(out) != 0) ok = false;
    if (!ok) unlink(path.c_str());
    return ok;
}

// Called by chm_enumerate for one entry at a time. It answers "continue" even after a skip or a
// failure, so one bad entry does not cost the others; ShowCompiledHelp notices the gap when that
// page is asked for.
int ExtractEntry(chmFile* file, chmUnitInfo* unit, void* context) {
    auto& extraction = *static_cast<Extraction*>(context);
    const std::optional<std::string> name = EntryName(unit->path);
    if (!name) {
        QVDebugMonitor(kHtmlHelpChannel, "entry \"%s\" skipped: its name leaves the help folder", unit->path);
        return CHM_ENUMERATOR_CONTINUE;
    }
    // The remaining room is compared instead of a sum, which could overflow for a huge length. The
    // subtraction cannot wrap, because bytes grows only by lengths that passed this test.
    if (extraction.entries >= kHelpMaxEntries || unit->length > kHelpMaxEntryBytes ||
        unit->length > kHelpMaxTotalBytes - extraction.bytes) {
        QVDebugMonitor(kHtmlHelpChannel, "entry \"%s\" skipped: the help file is too large", unit->path);
        extraction.full = true;
        return CHM_ENUMERATOR_CONTINUE;
    }
    // Its folders, then the entry.
    for (std::size_t slash = name->find('/'); slash != std::string::npos; slash = name->find('/', slash + 1)) {
        // For "a/b/c.htm" this makes "a", then "a/b". Folders shared with earlier entries answer
        // EEXIST; after another error WriteEntry cannot open its file and the entry is reported
        // below.
        const std::string folder = extraction.folder + "/" + name->substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) break;
    }
    if (WriteEntry(file, unit, extraction.folder + "/" + *name)) {
        ++extraction.entries;
        extraction.bytes += unit->length;
    } else {
        QVDebugMonitor(kHtmlHelpChannel, "entry \"%s\" could not be extracted", unit->path);
    }
    return CHM_ENUMERATOR_CONTINUE;
}

int RemoveEntry(const char* path, const struct stat*, int flag, struct FTW*) {
    // FTW_DEPTH visits a folder after its contents, so rmdir meets an empty one. FTW_PHYS keeps
    // the walk from following links.
    return flag == FTW_DP ? rmdir(path) : unlink(path);
}

void RemoveTree(const std::string& folder) { nftw(folder.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

// The file's folder in the cache, extracted now when it is not there yet.
// Extractions go to a fresh folder first and take the final name at once
// when complete, so a folder under the final name is always complete; when
// another extraction got there first, its folder is used.
std::string ExtractedFolder(chmFile* file, const std::string& cache, const std::string& key) {
    const std::string folder = cache + "/" + key;
    if (IsOwnFolder(folder, false)) return folder;
    // Lies inside the cache itself, so the later rename stays within one file system. mkdtemp
    // replaces the X's in place, after which pattern holds the real name.
    std::string pattern = cache + "/.extracting-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        QVDebugMonitor(kHtmlHelpChannel, "no folder for the extraction in \"%s\"", cache.c_str());
        return {};
    }
    Extraction extraction{pattern};
    chm_enumerate(file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, &ExtractEntry, &extraction);
    // Fails when the final name is already a folder with contents, which is the case of the other
    // extraction having finished first.
    if (rename(pattern.c_str(), folder.c_str()) != 0) {
        RemoveTree(pattern);
        if (!IsOwnFolder(folder, false)) {
            QVDebugMonitor(kHtmlHelpChannel, "the extraction could not be kept in \"%s\"", folder.c_str());
            return {};
        }
    }
    return folder;
}

// The home page named by the file's system data ("#SYSTEM": a version
// word, then records of a 16-bit code, a 16-bit length and that many bytes).
std::string HomePage(chmFile* file) {
    chmUnitInfo unit{};
    if (chm_resolve_object(file, "/#SYSTEM", &unit) != CHM_RESOLVE_SUCCESS) return {};
    if (unit.length > kMaxSystemBytes) return {};
    std::vector<unsigned char> data(static_cast<std::size_t>(unit.length));
    const LONGINT64 got =
        data.empty() ? 0 : chm_retrieve_object(file, &unit, data.data(), 0, static_cast<LONGINT64>(data.size()));
    if (got != static_cast<LONGINT64>(data.size())) return {};
    // Skips the version word. The bytes 02 00 09 00 followed by "index.htm" then read, low byte
    // first, as code 2 and length 9, and give that name.
    std::size_t at = 4;
    while (at + 4 <= data.size()) {
        const std::uint16_t code = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
        const std::size_t length = static_cast<std::size_t>(data[at + 2] | data[at + 3] << 8);
        at += 4;
        // A record running past the end means damaged data, so no home page is given. The position
        // never exceeds the size here, so the subtraction cannot wrap.
        if (length > data.size() - at) return {};
        if (code == kSystemDefaultTopic) {
            std::string topic(reinterpret_cast<const char*>(data.data() + at), length);
            return topic.substr(0, topic.find('\0'));
        }
        at += length;
    }
    return {};
}

// Held by ShowCompiledHelp until the opener's Open returns. The mutex is not recursive, so an Open
// that showed compiled help on the same thread would block forever.
std::mutex& HelpMutex() {
    static std::mutex* mutex = new std::mutex;  // outlives static destructors
    return *mutex;
}

}  // namespace

// Works from the root down because MakeFolder adds one level at a time. A relative XDG_CACHE_HOME
// is ignored in favour of the home folder. Just the innermost folder has to be private; the answer
// is empty when a level cannot be used.
std::string HelpCacheFolder() {
    std::string root;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') {
        root = cache;
    } else {
        const std::string home = UserHomeFolder();
        if (home.empty()) return {};
        root = home + "/.cache";
    }
    if (!MakeFolder(root, false) || !MakeFolder(root + "/ozmar", false)) return {};
    const std::string folder = root + "/ozmar/help";
    return MakeFolder(folder, true) ? folder : std::string();
}

// Example: "mk:@MSITStore:C:\Help\a.chm::\html\b.htm#top" gives the file "C:\Help\a.chm" and the
// topic "html/b.htm". The single colon after the drive letter does not match the "::" separator.
bool ShowCompiledHelp(const std::string& location, DesktopOpener& opener) {
    std::string_view rest = location;
    if (StartsWithNoCase(rest, kStorePrefix)) rest.remove_prefix(kStorePrefix.size());
    const std::size_t separator = rest.find("::");
    const std::string_view fileName = rest.substr(0, separator);
    std::string topic;
    if (separator != std::string_view::npos) {
        topic = Cp1252ToUtf8(rest.substr(separator + 2));
        for (char& c : topic) {
            if (c == '\\') c = '/';
        }
        topic = topic.substr(0, topic.find('#'));  // a page's anchor: the page
        // A topic of nothing but slashes is erased whole, since the search then answers npos; it
        // falls back to the home page like a missing topic.
        topic.erase(0, topic.find_first_not_of('/'));
    }
    if (fileName.empty()) {
        QVDebugMonitor(kHtmlHelpChannel, "no help file in \"%s\"", location.c_str());
        return false;
    }

    std::lock_guard<std::mutex> lock(HelpMutex());
    const std::string native = NativePath(fileName);
    struct stat info {};
    // Resolving links and relative parts lets different spellings of one path share a cache
    // folder. On failure the native path is kept, and the stat below decides.
    char* canonical = realpath(native.c_str(), nullptr);
    const std::string path = canonical != nullptr ? canonical : native;
    std::free(canonical);
    ChmPtr file;
    // The stat also fills info, which CacheKey needs further down, so it has to come first.
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) file.reset(chm_open(path.c_str()));
    if (file == nullptr) {
        QVDebugMonitor(kHtmlHelpChannel, "help file \"%s\" cannot be read", native.c_str());
        return false;
    }
    const std::string cache = HelpCacheFolder();
    if (cache.empty()) {
        QVDebugMonitor(kHtmlHelpChannel, "no private help cache folder");
        return false;
    }
    const std::string folder = ExtractedFolder(file.get(), cache, CacheKey(path, info));
    if (folder.empty()) return false;

    if (topic.empty()) topic = HomePage(file.get());
    chmUnitInfo unit{};
    if (topic.empty() || chm_resolve_object(file.get(), ("/" + topic).c_str(), &unit) != CHM_RESOLVE_SUCCESS) {
        QVDebugMonitor(kHtmlHelpChannel, "topic \"%s\" not found in \"%s\"", topic.c_str(), native.c_str());
        return false;
    }
    // The page as the file names it (lookups ignore letter case).
    const std::optional<std::string> name = EntryName(unit.path);
    struct stat page {};
    // Checks the unpacked copy as well as the archive, since ExtractEntry may have skipped this
    // entry or failed to write it.
    if (!name || lstat((folder + "/" + *name).c_str(), &page) != 0 || !S_ISREG(page.st_mode)) {
        QVDebugMonitor(kHtmlHelpChannel, "topic \"%s\" of \"%s\" was not extracted", topic.c_str(), native.c_str());
        return false;
    }
    return opener.Open(folder + "/" + *name);
}

}  // namespace platform

// The window and the data argument are ignored. The answer is null on success too, so a caller
// cannot tell the outcome from it.
HWND HtmlHelpA(HWND, LPCSTR file, UINT command, ULONG_PTR) {
    if (command != HH_DISPLAY_TOPIC) {
        QVDebugMonitor("HtmlHelp", "command %u is not supported", command);
        return nullptr;
    }
    // A null file name is replaced because a std::string must not be built from a null pointer.
    platform::CurrentDesktopOpener().ShowHelp(file != nullptr ? file : "");
    return nullptr;
}
