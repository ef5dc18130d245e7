#pragma once
// One run of the design-set installer: under the database-compression mutex
// it checks (and with consent repairs or restores) the gallery database,
// imports the image archives, design sets and site files that lie in
// "Imports" beside it, chooses the default design set, records the
// installation, checks that the database opens, reports completion to the
// setup-status process and hands the product's root folder to the outside
// library "PliventDLL.dll".
//
// Ownership and threads: one run on the program's one thread; the run keeps
// a reference to the gallery library, which outlives it.
#include <string>

#include "Sources/WyString.h"
#include "Vistolade/norvadex/GalleryLibrary.h"

struct InstallerRunOptions {
    // The command line behind the program's own path.
    std::string argumentText;
    // The current folder and the program's folder, each as the system's
    // text with or without a trailing separator (empty: none).
    std::string currentFolder;
    std::string programFolder;
};

class InstallerRun {
public:
    InstallerRun(GalleryLibrary& library, InstallerRunOptions options)
        : m_library(library), m_options(std::move(options)) {}

    // Runs the installation; the program's exit code, 0 in every case.
    int Run();

    // The preferred-design list of an argument text: the text after its
    // first two characters, trimmed, in lower case; empty for a shorter text.
    static WyString PreferredDesigns(const char* argumentText);

private:
    // The folder that holds "Imports", with a trailing backslash, or empty.
    WyString SourceFolder() const;
    void Import(const WyString& source);
    // Makes the gallery the default design set when the list names the file,
    // or when no list is given and no default exists yet.
    void ChooseDefault(const WyString& fileName, int gallery);
    // Hands the root folder to "Plivent" of "PliventDLL.dll" in the
    // program's folder.
    void RootFolderStep();

    GalleryLibrary& m_library;
    InstallerRunOptions m_options;
    WyString m_strPreferred;
    bool m_bOpenDefault = true;
};
