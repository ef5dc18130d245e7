/*
 * Settles the state of the gallery database before an import, steered by the repair status, where
 * stage 0 means that no repair is pending. An existing database with a pending repair goes through
 * consent, possibly a restore, and then the repair loop; a missing one with a backup goes through
 * consent and a restore into the same loop. The returned bool says only whether the run may go on.
 * The failure text is separate, so true can come together with a text.
 */
#include "Vistolade/RepairDialogue.h"

#include "Sources/SystemHelpers.h"

namespace {
// Answers count the buttons from 0. SetupStatusClient also sets 1 when no peer is there, so an
// unattended run declines.
constexpr int kDeclined = 1;  // the second button, "COMMON_NO"
constexpr unsigned long kPauseAfterEngine = 100;

std::string DialogueQuoted(const std::string& text) { return "\"" + text + "\""; }
// ": reason" when the library gave one.
std::string DialogueReason(const std::string& reason) { return reason.empty() ? std::string() : ": " + reason; }
}  // namespace

bool RepairDialogue::AskYesNo(const char* text) {
    return m_client.Ask(text, "COMMON_YES", "COMMON_NO", nullptr) != kDeclined;
}

// Adding A and then B gives "A.", a line break and "B.", with no line break at the end.
void RepairDialogue::AddFailure(const std::string& sentence) {
    if (!m_failure.empty()) m_failure += '\n';
    m_failure += sentence + '.';
}

// Speaks of the latest question only, since each wait resets the flag. It must be read before the
// next Ask or ShowMessage.
std::string RepairDialogue::Unanswered() const {
    return m_client.PeerWasAbsent() ? " (no setup-status process was there to answer)" : "";
}

bool RepairDialogue::Run(const std::string& databasePath, bool databaseExists, bool backupExists) {
    m_databasePath = databasePath;
    m_failure.clear();
    const char* path = databasePath.c_str();
    const std::string backupPath = databasePath + ".backup";
    if (databaseExists) {
        int stage = 0;
        int position = 0;
        // Both values start at 0, so a call that leaves them untouched reads as no pending repair.
        m_library.GetDatabaseRepairStatus(path, &stage, &position, nullptr, nullptr);
        if (stage == 0) return true;
        if (!AskYesNo("DBREP_REPAIR_NOW")) {
            AddFailure("The gallery database " + DialogueQuoted(databasePath) +
                           " has a repair pending, which was declined" + Unanswered() +
                       "; nothing was imported");
            m_client.Attention();
            return false;
        }
        // There is one button and the answer is ignored; the call only holds the run until the
        // person has reacted.
        m_client.Ask("DBREP_RESTART_IF_FAIL", "SPELLCHECK_START", nullptr, nullptr);
        m_library.SaveBackup();
        bool recoveryAttempted = false;
        // The backup is tried only at stage 1, position 0. A repair that stands anywhere else is
        // carried on from there.
        if (backupExists && stage == 1 && position == 0) {
            recoveryAttempted = true;
            // The backup is used only if its own status is 0, read here from the return value
            // instead of the out parameters.
            if (m_library.GetDatabaseRepairStatus(backupPath.c_str(), nullptr, nullptr, nullptr, nullptr) == 0) {
                m_library.SetDatabaseToBeRepaired(backupPath.c_str());
                const bool restored = m_library.RestoreFromBackupPlusJournal(path, false);
                utilSleep(kPauseAfterEngine);
                if (restored) {
                    m_library.SetDatabaseRepairStatus(backupPath.c_str(), 0, 0, 0, -1);
                    // The restored file starts afresh at stage 1, position 0, and not at the
                    // status read earlier.
                    return RepairLoop(path, 1, 0, "DBREP_RECOVER_FAILED_REPAIR_FAILED",
                                      "DBREP_RECOVER_FAILED_REPAIR_FAILED_SHORT");
                }
            }
        }
        if (recoveryAttempted) {
            return RepairLoop(path, stage, position, "DBREP_RECOVER_FAILED_REPAIR_FAILED",
                              "DBREP_RECOVER_FAILED_REPAIR_FAILED_SHORT");
        }
        return RepairLoop(path, stage, position, "DBREP_REPAIR_FAILED_NO_BACKUP",
                          "DBREP_REPAIR_FAILED_NO_BACKUP_SHORT");
    }
    // With neither file there is nothing to repair or restore, so the import may start.
    if (!backupExists) return true;
    if (!AskYesNo("DBREP_RESTORE_NOW")) {
        AddFailure("The gallery database " + DialogueQuoted(databasePath) + " is missing, and restoring it from its backup " +
                       DialogueQuoted(backupPath) + " was declined" + Unanswered() + "; nothing was imported");
        m_client.Attention();
        return false;
    }
    m_library.SaveBackup();
    const bool restored = m_library.RestoreFromBackupPlusJournal(path, true);
    utilSleep(kPauseAfterEngine);
    if (!restored) {
        // The run goes on without its database: the person learns it here
        // and from the run's end.
        AddFailure("The gallery database " + DialogueQuoted(databasePath) + " is missing and could not be restored from " +
                       DialogueQuoted(backupPath) + DialogueReason(m_library.GetLastErrorText()));
        m_client.ShowMessage("DBREP_RESTORE_FAILED", "DBREP_RESTORE_FAILED_SHORT");
        return true;
    }
    return RepairLoop(path, 1, 0, "DBREP_RESTORE_FAILED", "DBREP_RESTORE_FAILED_SHORT");
}

// The comparison starts from 0, 0, so a pending stage of 1 or more gets its first pass without a
// question. After a pass at (1, 0), a status of (1, 2) brings the question, while (1, 3) or (2, 0)
// counts as progress.
bool RepairDialogue::RepairLoop(const char* path, int stage, int position, const char* failure,
                                const char* failureShort) {
    int previousStage = 0;
    int previousPosition = 0;
    std::string passFailure;  // why the last pass failed, as the library says
    for (;;) {
        // No progress: neither the stage grew nor the position by 3 or more.
        // Compared in 64 bits, so a position near the top of the range does
        // not wrap.
        if (stage <= previousStage && static_cast<long long>(position) <= static_cast<long long>(previousPosition) + 2) {
            if (!AskYesNo("DBREP_REPAIR_FAILED")) {
                AddFailure("The repair of the gallery database " + DialogueQuoted(m_databasePath) +
                               " made no progress (repair status " + std::to_string(stage) + ", " +
                               std::to_string(position) + ")" + DialogueReason(passFailure) + "; it was given up" +
                               Unanswered() + "; nothing was imported");
                m_client.Attention();
                m_client.ShowMessage(failure, failureShort);
                return false;
            }
        }
        // Stored also after the person chose to go on without progress. If the position fell from
        // 10 to 4 at the same stage, the next pass needs only 7 to count as progress.
        previousStage = stage;
        previousPosition = position;
        m_library.TryRepairDatabase(path);
        // Read before CleanupAfterRepair, which may fail for a reason of its own. It is shown only
        // if the next round finds no progress and the person gives up.
        passFailure = m_library.GetLastErrorText();
        utilSleep(kPauseAfterEngine);
        if (!m_library.CleanupAfterRepair(path)) {
            // The loop goes on after this, so the method can still return true; the text alone
            // then makes the run end with exit code 1. A cleanup that fails again adds another
            // sentence.
            AddFailure("After the repair of the gallery database " + DialogueQuoted(m_databasePath) +
                       ", the rebuilt database could not take its place" +
                       DialogueReason(m_library.GetLastErrorText()) + "; the old database is still in use");
        }
        utilSleep(kPauseAfterEngine);
        m_library.GetDatabaseRepairStatus(path, &stage, &position, nullptr, nullptr);
        if (stage == 0) break;
    }
    m_library.SetSearchOrphantsFlag(path, 1);
    return true;
}
