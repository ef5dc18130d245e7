#pragma once
// The imports of one installer run, once the database check let it go on:
// the standard image variables and the placeholder gallery, a counting pass
// over "Imports\*.qv?", then the image archives, the design sets (each a
// gallery in the folder its description names, the default design set
// chosen by the preferred-design list), the site files the counting pass
// kept, and the record of the installation.  What it takes from outside:
// the names of the files in "Imports", the design descriptions the gallery
// library reads from them, and the argument text.
//
// One object per run, on the installer's thread; it keeps a reference to the
// gallery library, which outlives it.
#include <string>

#include "Sources/WyString.h"
#include "Vistolade/norvadex/GalleryLibrary.h"

class DesignSetImport {
public:
    DesignSetImport(GalleryLibrary& library, std::string argumentText)
        : m_library(library), m_argumentText(std::move(argumentText)) {}

    // Imports from "Imports" in `source` (the folder's text with a trailing
    // separator; empty: the current folder).
    void Run(const WyString& source);

    // The preferred-design list of an argument text: the text after its
    // first two characters, trimmed, in lower case; empty for a shorter text.
    static WyString PreferredDesigns(const char* argumentText);

private:
    // Makes the gallery the default design set when the list names the file,
    // or when no list is given and no default exists yet.
    void ChooseDefault(const WyString& fileName, int gallery);

    GalleryLibrary& m_library;
    std::string m_argumentText;
    WyString m_strPreferred;
    bool m_bOpenDefault = true;
};
