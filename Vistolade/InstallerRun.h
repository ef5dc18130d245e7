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

    // Runs the installation; the program's exit code: 0 when it imported
    // and the database opened at the end, else 1, with the reason in
    // Failure().  The setup-status process is told as before either way.
    int Run();

    // Why the run did not succeed: sentences, one per line, for the person
    // (Windows-1252); empty after a run that succeeded.
    const std::string& Failure() const { return m_failure; }

    // The argument text of a command line: what follows its first word (the
    // program's path: a quoted run, or up to the first blank or tab) and the
    // blanks and tabs after that word.
    static std::string ArgumentText(const std::string& commandLine);

private:
    // The folder that holds "Imports", with a trailing backslash, or empty.
    WyString SourceFolder() const;
    // Hands the root folder to "Plivent" of "PliventDLL.dll" in the
    // program's folder.
    void RootFolderStep();

    GalleryLibrary& m_library;
    InstallerRunOptions m_options;
    std::string m_failure;
};
