/*
 * Maps the data's file names to native ones and back. NativePath takes MapPath's text as it is
 * when that name exists; otherwise it walks the components from left to right and reads
 * directories to correct their letter case, so its result depends on what is on disk at that
 * moment.
 */
#include "Platform/fs/NativePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <vector>

#include "Platform/text/Cp1252.h"

namespace platform {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `component` without regard to case.
bool FindNoCase(const std::string& dir, const std::string& component, std::string& found) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    const std::string want = Utf8ToCp1252(component);
    bool any = false;
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!Cp1252EqualNoCase(Utf8ToCp1252(name), want)) continue;
        // Directory order is arbitrary; keeping the smallest name makes the choice repeatable.
        if (!any || name < found) found = name;
        any = true;
    }
    closedir(d);
    return any;
}

}  // namespace

std::string MapPath(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) name.remove_prefix(2);
    std::string out = Cp1252ToUtf8(name);
    // In UTF-8 the backslash byte never occurs inside a longer character, so replacing bytes is
    // enough.
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string NativePath(std::string_view name) {
    std::string mapped = MapPath(name);
    if (mapped.empty() || Exists(mapped)) return mapped;

    std::string result;
    size_t pos = 0;
    if (mapped[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool resolving = true;
    while (pos <= mapped.size()) {
        size_t end = mapped.find('/', pos);
        if (end == std::string::npos) end = mapped.size();
        std::string component = mapped.substr(pos, end - pos);
        const bool last = end == mapped.size();
        if (!component.empty()) {
            // With only "Data" on disk, "data/New/x.txt" becomes "Data/New/x.txt": the first
            // component is corrected, "New" matches nothing, and the rest is kept unsearched.
            if (resolving && component != "." && component != ".." && !Exists(result + component)) {
                std::string found;
                if (FindNoCase(result, component, found))
                    component = found;
                else
                    resolving = false;  // nothing below a missing directory can exist
            }
            result += component;
        }
        if (!last) result += '/';
        pos = end + 1;
    }
    return result;
}

std::string SystemPath(std::string_view native) { return Utf8ToCp1252(native); }

}  // namespace platform
