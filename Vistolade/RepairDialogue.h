#pragma once
// The check of the gallery database before an installation imports: a
// repair that is still pending, or a database file that is missing while
// its backup is there, leads to a dialogue with the user through the
// setup-status process and, with consent, a restore from the backup and
// repair passes until the repair status reports no pending repair (or the
// user gives up).
//
// What the person must learn beyond the setup-status process's messages
// (an early end, a failed restore, a repaired database that could not be
// put in place) is kept as a text for the run to show.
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

    // Why the run must not end as a success (sentences, one per line, for
    // the person; empty when nothing went wrong): an early end, a restore of
    // a missing database that failed, a repaired database that could not
    // take the damaged one's place.
    const std::string& Failure() const { return m_failure; }

private:
    // Repair passes from the stage and position until the stage is 0 (true)
    // or the user gives up (false, after attention and the message pair).
    bool RepairLoop(const char* path, int stage, int position, const char* failure, const char* failureShort);
    // A yes/no question; false when the answer is 1 (no).
    bool AskYesNo(const char* text);
    // Adds a sentence (without its full stop) to the failure text.
    void AddFailure(const std::string& sentence);
    // " (no setup-status process was there to answer)" when the last
    // question was answered for want of one, else empty.
    std::string Unanswered() const;

    GalleryLibrary& m_library;
    SetupStatusClient& m_client;
    std::string m_databasePath;
    std::string m_failure;
};
