// Fuzz entry for what the design-set installer reads from outside: its
// command line (the argument text and the preferred-design list in it), the
// names of the files in "Imports", and the descriptions ("Name", "Path") of
// the design sets found there.  The gallery library that reads the files'
// contents lies outside the system; a recording one answers for it.
//
// The input is lines of text.  The first is the process's command line.
// Each further line names a file of "Imports" (made empty); behind a tab
// follow the design's "Name" and, behind another tab, its "Path" (a design
// set without them cannot be imported; for a site file, two non-empty texts
// are its two skip flags).  Names the file system cannot hold, or the
// system's text cannot name ('\' is its separator), are passed over.
//
// The imports run as an installer run makes them (DesignSetImport); checked
// afterwards: every import and default choice names a listed file and a
// gallery the library handed out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Vistolade/DesignSetImport.h"
#include "Vistolade/InstallerRun.h"
#include "tests/Vistolade/RecordingGalleryLibrary.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

constexpr std::size_t kDesignSetMostFiles = 32;
constexpr std::size_t kDesignSetLongestName = 200;

std::vector<std::string> DesignSetSplit(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

bool DesignSetNameUsable(const std::string& name) {
    return !name.empty() && name.size() <= kDesignSetLongestName && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Makes an empty file; false when the file system refuses the name.
bool DesignSetMakeFile(const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary);
    return file.good();
}

// The words of a log entry ("DesignImport NAME GALLERY").
std::vector<std::string> DesignSetWords(const std::string& entry) {
    std::vector<std::string> words;
    std::istringstream in(entry);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
    const std::vector<std::string> lines =
        DesignSetSplit(std::string(reinterpret_cast<const char*>(data), size), '\n');

    const std::filesystem::path imports = std::filesystem::path(process.Folder().path()) / "Imports";
    std::error_code ignored;
    std::filesystem::remove_all(imports, ignored);
    std::filesystem::create_directory(imports, ignored);

    CallLog log;
    RecordingGalleryLibrary library(log);
    library.refuseRepeatedGalleries = true;
    std::set<std::string> listed;  // as the system's text names them
    for (std::size_t i = 1; i < lines.size() && listed.size() < kDesignSetMostFiles; ++i) {
        const std::vector<std::string> fields = DesignSetSplit(lines[i], '\t');
        if (!DesignSetNameUsable(fields[0])) continue;
        if (!DesignSetMakeFile(imports / fields[0])) continue;
        const std::string name = platform::SystemPath(fields[0]);
        listed.insert(name);
        if (fields.size() >= 2) {
            library.designs[name] = {WyString(fields[1].c_str()),
                                     WyString(fields.size() >= 3 ? fields[2].c_str() : "")};
            library.siteFlags[name] = {!fields[1].empty(), fields.size() >= 3 && !fields[2].empty()};
        }
    }

    const std::string source = process.Folder().path() + "/";
    DesignSetImport(library, InstallerRun::ArgumentText(lines[0])).Run(WyString(source.c_str()));

    // Galleries handed out: new ones from 10 on, an existing one 99.
    std::set<std::string> galleries{"99"};
    for (int number = 10; number < library.nextGallery; ++number) galleries.insert(std::to_string(number));
    for (const std::string& entry : log) {
        const std::vector<std::string> words = DesignSetWords(entry);
        if (words.empty()) continue;
        const bool import = words[0] == "DesignImport" || words[0] == "ImagesImport" || words[0] == "SiteImport";
        // A listed name with a blank in it spans several words: it is the
        // entry's text between the call and the number behind it.
        if (import) {
            std::string name = entry.substr(words[0].size() + 1);
            if (words[0] != "ImagesImport") name = name.substr(0, name.rfind(' '));
            if (listed.count(name) == 0) std::abort();
        }
        if ((words[0] == "DesignImport" || words[0] == "SetDefaultDesignset") && galleries.count(words.back()) == 0)
            std::abort();
    }
    return 0;
}
