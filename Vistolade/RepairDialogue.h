#pragma once
// The check of the gallery database before an installation imports: a
// repair that is still pending, or a database file that is missing while
// its backup is there, leads to a dialogue with the user through the
// setup-status process and, with consent, a restore from the backup and
// repair passes until the repair status reports no pending repair (or the
// user gives up).
//
// Used once per run on the installer's thread, while the run holds the
// database-compression mutex; it keeps references to the library and the
// client, which outlive it.
#include <string>

#include "Vistolade/SetupStatusClient.h"
#include "Vistolade/norvadex/GalleryLibrary.h"

class RepairDialogue {
public:
    RepairDialogue(GalleryLibrary& library, SetupStatusClient& client) : m_library(library), m_client(client) {}

    // True: the run goes on to the import.  False: an early end (declined,
    // or a repair given up); the attention event, and for a repair given up
    // the failure message, have been sent.
    bool Run(const std::string& databasePath, bool databaseExists, bool backupExists);

private:
    // Repair passes from the stage and position until the stage is 0 (true)
    // or the user gives up (false, after attention and the message pair).
    bool RepairLoop(const char* path, int stage, int position, const char* failure, const char* failureShort);
    // A yes/no question; false when the answer is 1 (no).
    bool AskYesNo(const char* text);

    GalleryLibrary& m_library;
    SetupStatusClient& m_client;
};
