/*
 * Lists the "Imports" folder four times: once to count everything, then once each for image
 * archives, design sets and site files. The counting pass leaves a map from full path to scan
 * result, and the last pass imports just the site files found in it. The preferred list and the
 * open-default flag are set between counting and importing, because each imported design set is
 * then measured against them to pick the default gallery.
 */
#include "Vistolade/DesignSetImport.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/fs/Io.h"
#include "Platform/qvimage/EnableLZW.h"
#include "Sources/TraceLog.h"

namespace {

// The names of the files matching "Imports\<pattern>" in the source folder,
// with their full paths, in the order the file layer lists them.
std::vector<std::pair<std::string, std::string>> ImportFiles(const WyString& source, const char* pattern) {
    const std::string folder = std::string(static_cast<const char*>(source)) + "Imports\\";
    std::vector<std::pair<std::string, std::string>> files;
    for (const platform::FoundFile& found : platform::FindFiles((folder + pattern).c_str())) {
        if (!found.isDirectory) files.emplace_back(found.name, folder + found.name);
    }
    return files;
}

std::string UpperText(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented letters have where char is signed.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// For example, "xy Foo.QVD " loses "xy", then its outer blanks, and gives "foo.qvd". A null text
// gives an empty list, which lets ChooseDefault fall back to its second condition.
WyString DesignSetImport::PreferredDesigns(const char* argumentText) {
    WyString list;
    if (argumentText != nullptr && std::strlen(argumentText) >= 2) {
        list = argumentText + 2;
        list.TrimLeft();
        list.TrimRight();
        list.MakeLower();
    }
    return list;
}

void DesignSetImport::Run(const WyString& source) {
    m_library.CreateStandardVariables();
    if (!m_library.HasGalName(0)) {
        m_library.NewGal("This Gallery is not valid", -1, "This Gallery is not valid");
    }
    EnableLZW();

    // Counting pass; the site files whose scan keeps them are remembered
    // under their full path.
    std::map<std::string, SiteScan> sites;
    for (const auto& [name, path] : ImportFiles(source, "*.qv?")) {
        // Upper case makes the test independent of the file name's case. Other endings that fit
        // the pattern are passed over.
        const std::string ending = UpperText(path.size() >= 4 ? path.substr(path.size() - 4) : path);
        if (ending == ".QVI") {
            m_library.ImagesImportCountWork(WyString(path.c_str()));
        } else if (ending == ".QVD") {
            // This description is thrown away; the design pass below reads it again, with false as
            // the second argument.
            DesignDescription ignored;
            m_library.DesignImportCountWork(WyString(path.c_str()), true, ignored);
        } else if (ending == ".QVS") {
            SiteScan scan;
            m_library.SiteImportScan(WyString(path.c_str()), scan);
            // A scan is dropped only when both flags are set; one flag alone still keeps the file.
            if (!(scan.flag1 && scan.flag2)) sites[path] = scan;
        }
    }
    m_library.SendCounts(100, 0);
    m_library.SendVerb("IMPORTING_DONE");
    m_library.SendHeader("IMPORTING_GRAPHIC");
    m_strPreferred = PreferredDesigns(m_argumentText.c_str());
    m_bOpenDefault = true;

    for (const auto& [name, path] : ImportFiles(source, "*.qvi")) m_library.ImagesImport(WyString(path.c_str()));

    for (const auto& [name, path] : ImportFiles(source, "*.qvd")) {
        DesignDescription design;
        if (!m_library.DesignImportCountWork(WyString(path.c_str()), false, design)) continue;
        WY_TRACE(1, "ImportDesign: Name \"%s\", Path \"%s\"", static_cast<const char*>(design.name),
                 static_cast<const char*>(design.path));
        WyString folderPath = design.path;
        if (folderPath.GetLength() == 0) folderPath = "Basic\\";
        const int folder = m_library.GetDirIDFromName(folderPath, true);
        int gallery = m_library.NewGal(design.name, folder, "Designset");
        // On -1 the design is skipped, unless its folder text holds a backslash directly followed
        // by another backslash or a slash. In that case the gallery is looked up by name in the
        // folder.
        if (gallery == -1) {
            if (folderPath.Find("\\\\") < 0 && folderPath.Find("\\/") < 0) continue;
            gallery = m_library.GetGalIDFromName(folder, design.name, false);
        }
        m_library.DesignImport(WyString(path.c_str()), gallery);
        WyString fileName(name.c_str());
        // The preferred list is in lower case, so the file name must be too before ChooseDefault
        // compares them.
        fileName.MakeLower();
        ChooseDefault(fileName, gallery);
    }

    for (const auto& [name, path] : ImportFiles(source, "*.qvs")) {
        auto it = sites.find(path);
        if (it != sites.end()) m_library.SiteImport(WyString(path.c_str()), it->second);
    }
    sites.clear();

    m_library.SetNewInstalledFlag(1);
    m_library.SetDate(std::time(nullptr));
    m_library.ReleaseImportObjects();
    // Takes back the true that InstallerRun::Run set before the import.
    m_library.IgnoreImgArchiveMaxImages(false);
}

// A match in the list does not look at m_bOpenDefault, so when several files match, the last one
// imported stays the default. Without a list, the flag and the check for an existing default let
// at most one gallery through.
void DesignSetImport::ChooseDefault(const WyString& fileName, int gallery) {
    // A substring match: a list naming "classic.qvd" also chooses
    // "assic.qvd".
    if (m_strPreferred.Find(fileName) >= 0 ||
        (m_bOpenDefault && m_strPreferred.GetLength() == 0 && m_library.GetDefaultDesignset() < 0)) {
        m_library.SetDefaultDesignset(gallery);
        m_bOpenDefault = false;
    }
}
