#pragma once
// The removal of one chosen data directory: the product's files at the
// locations its settings file names, each location inside the data
// directory's root (the root itself only for the folders removed when
// empty), every name built from a location as a path in it.  What is
// refused or fails goes to the run's report.  Used on the run's thread.
#include "Sources/QVRegistry.h"
#include "Sources/WyString.h"
#include "uninstaller/RemovalScope.h"

// The locations of a data directory, as its settings hold them (section
// "Locations"; the system's text, empty when missing).
struct DataLocations {
    WyString dataRoot, web, log, db, galleries, cache, images, lex;

    static DataLocations Read(QVIRegistry& settings);
};

// Makes the data root a root of the scope and removes, in this order: the
// "Web" tree; "*.log" and "*.zip" of "Log", then "Log" when empty; the
// database "DB" with its side files; the "*.st?_wy" folders of
// "Galleries", "Cache" and "Images" (with "Cache/TempImg" and
// "Images/TagIcons.wyi"), each folder then when empty; "ssce??u.tlx" of
// "Lex", then "Lex" when empty; "QVDD.ini", "Burn" and "Temp" of the root,
// then the root when empty.  Nothing when the root is missing or refused.
void RemoveDataDirectory(const DataLocations& locations, RemovalScope& scope);
