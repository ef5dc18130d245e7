#include "Tools/Ordavest/maintenance/DatabaseCompaction.h"

#include <cerrno>
#include <exception>

#include "Platform/ado/AdoTypes.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Error.h"
#include "Platform/kernel/FormatMessage.h"
#include "Platform/ui/MessageBox.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/maintenance/DatabaseFilePaths.h"
#include "Tools/Ordavest/maintenance/DatabaseFolderLog.h"
#include "Tools/Ordavest/process/Diagnostics.h"

namespace {

namespace ado = platform::ado;

// The system's text of a Windows error ("" for none).
std::string SystemText(unsigned long error) {
    if (error == 0) return "";
    char buffer[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(error), 0, buffer, sizeof buffer, nullptr);
    return std::string(buffer, length);
}

// A failure's text followed by the system's text: after ": ", unless the
// text ends its line already (the swap's messages end in ":\n").
std::string JoinedErrorText(const std::string& text, const std::string& system) {
    if (system.empty()) return text;
    if (text.empty() || text.back() == '\n') return text + system;
    return text + ": " + system;
}

}  // namespace

int DatabaseCompaction::Before(CompactionStep step) { return m_hooks != nullptr ? m_hooks->Before(step) : 0; }

HRESULT DatabaseCompaction::Lock() {
    if (m_lock.IsHeld()) return S_OK;
    const HRESULT hr = m_lock.TryAcquire(m_lockPath);
    if (FAILED(hr)) {
        m_failingError = hr == ado::DB_E_OBJECTOPEN ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED;
    }
    return hr;
}

void DatabaseCompaction::RemoveCopy() {
    if (DatabaseFileExists(m_destination) && DatabaseFileExists(m_source))
        platform::RemoveFile(NativeDatabasePath(m_destination));
}

HRESULT DatabaseCompaction::CheckCopy(WyString& finding) {
    Before(CompactionStep::CheckCopy);
    const HRESULT hr = ado::CheckCompactedCopy(NativeDatabasePath(m_destination), NativeDatabasePath(m_source));
    finding = FAILED(hr) ? TakeLayerErrorDescription().c_str() : "";
    // A copy that failed its check never takes the name: it goes now.
    if (FAILED(hr)) RemoveCopy();
    return hr;
}

HRESULT DatabaseCompaction::RestoreInterruptedSwap(const WyString& database, WyString& message) {
    const WyString safeName = database + ".safe";
    if (DatabaseFileExists(database) || !DatabaseFileExists(safeName)) return S_OK;
    const char* databaseText = database;
    const char* safeText = safeName;
    // Another process's compaction may be between its renames right now:
    // its lock says so, and its own swap ends the gap.
    ado::DatabaseCompactionLock lock;
    const HRESULT locked = lock.TryAcquire(NativeDatabasePath(database + ".sem"));
    if (locked == ado::DB_E_OBJECTOPEN) {
        message.Format("The database '%s' is being compacted: its content is kept as '%s' until the compaction ends.",
                       databaseText, safeText);
        return E_FAIL;
    }
    std::string reason = FAILED(locked) ? TakeLayerErrorDescription() : "";
    if (SUCCEEDED(locked)) {
        if (DatabaseFileExists(database) || !DatabaseFileExists(safeName)) return S_OK;
        const int error = platform::RenameFileNoReplace(NativeDatabasePath(safeName), NativeDatabasePath(database));
        if (error == 0) {
            platform::SyncFolderOf(NativeDatabasePath(database));
            WY_TRACE(1, "A compaction of %s was interrupted: the database got its content back from %s", databaseText,
                     safeText);
            return S_OK;
        }
        reason = platform::ErrnoReason(error);
    }
    message.Format("The database '%s' is missing, its content is kept as '%s' and could not be put back: %s",
                   databaseText, safeText, reason.c_str());
    return E_FAIL;
}

bool DatabaseCompaction::FirstAttempt() {
    WY_TRACE(1, "Compacting DB using ODBC");
    RemoveCopy();
    std::vector<CompactionRecord> records;
    bool threw = false;
    bool copied = false;
    Before(CompactionStep::Copy);
    const HRESULT locked = Lock();
    if (FAILED(locked)) {
        records.push_back({static_cast<long>(locked), TakeLayerErrorDescription()});
    } else {
        try {
            copied = SUCCEEDED(m_first.Compact(m_source, m_destination, records));
        } catch (const std::exception& exception) {
            WY_TRACE(1, "%s", exception.what());
            threw = true;
        } catch (...) {
            threw = true;
        }
        if (threw) WY_TRACE(1, "ODBC compression threw an exception and failed, trying OLEDB now");
    }
    const char* source = m_source;
    const char* destination = m_destination;
    if (copied) {
        platform::FileStatus status;
        WyString finding;
        if (platform::LinkStatus(NativeDatabasePath(m_destination), status) != 0) {
            WY_TRACE(1, "Compacting database %s via ODBC returned OK, but destination file %s doesn't exist!", source,
                     destination);
            copied = false;
        } else if (status.length == 0) {
            WY_TRACE(1, "Compacting database %s via ODBC returned OK, but destination file %s is 0 bytes long!", source,
                     destination);
            copied = false;
        } else if (FAILED(CheckCopy(finding))) {
            WY_TRACE(1, "Compacting database %s via ODBC returned OK, but destination file %s failed its check: %s",
                     source, destination, static_cast<const char*>(finding));
            copied = false;
        } else {
            WY_TRACE(1, "Compacting database %s via ODBC with success!", source);
        }
        LogDatabaseFolder(m_source);
        if (copied) return true;
    }
    WriteInstallerRecords(records);
    if (!threw) WY_TRACE(1, "ODBC compression failed, trying OLEDB now");
    LogDatabaseFolder(m_source);
    return false;
}

HRESULT DatabaseCompaction::SecondAttempt(bool& retryOffered) {
    retryOffered = false;
    const char* source = m_source;
    const char* destination = m_destination;
    RemoveCopy();
    bool threw = false;
    Before(CompactionStep::Copy);
    HRESULT hr = Lock();
    std::string description;
    if (SUCCEEDED(hr)) {
        std::vector<CompactionRecord> records;
        try {
            hr = m_second.Compact(m_source, m_destination, records);
        } catch (const std::exception& exception) {
            WY_TRACE(1, "%s", exception.what());
            threw = true;
        } catch (...) {
            threw = true;
        }
        if (threw) {
            m_errorText.Format("IJetCompact::Compact threw an exception (source=%s, dest=%s)", source, destination);
            hr = E_FAIL;
        }
    }
    // The layer's own description of a failure (the step, the file and the
    // reason), which follows the attempt's text.
    if (FAILED(hr) && !threw) description = TakeLayerErrorDescription();
    if (SUCCEEDED(hr)) {
        WyString finding;
        if (FAILED(CheckCopy(finding))) {
            m_errorText.Format(
                "IJetCompact::Compact returned %X, but the destination database (%s) failed its check: %s",
                static_cast<unsigned>(hr), destination, static_cast<const char*>(finding));
            hr = E_FAIL;
            threw = true;  // the text stands
        }
    }
    if (FAILED(hr)) {
        switch (hr) {
            case ado::DB_E_DUPLICATEDATASOURCE:
                m_errorText.Format(
                    "IJetCompact::Compact returned DB_E_DUPLICATEDATASOURCE - destination database (%s) already exists "
                    "- DeleteFile didn't work!",
                    destination);
                break;
            case E_FAIL:
                if (!threw)
                    m_errorText = "IJetCompact::Compact returned E_FAIL - an (unspecified) error occurred during compaction";
                break;
            case ado::DB_E_OBJECTOPEN:
                m_errorText = "IJetCompact::Compact returned DB_E_OBJECTOPEN - database cannot be opened exclusively";
                retryOffered = true;
                break;
            case ado::DB_SEC_E_PERMISSIONDENIED:
                m_errorText =
                    "IJetCompact::Compact returned DB_SEC_E_PERMISSIONDENIED - user does not have sufficient rights to "
                    "compress the database";
                break;
            case E_INVALIDARG:
                m_errorText = "IJetCompact::Compact returned E_INVALIDARG";
                break;
            default:
                m_errorText.Format("IJetCompact::Compact failed with return code %X", static_cast<unsigned>(hr));
                retryOffered = true;
                break;
        }
        if (!description.empty()) {
            m_errorText += ": ";
            m_errorText += description.c_str();
            m_reasonGiven = true;
        }
    }
    WY_TRACE(1, "%s", static_cast<const char*>(m_errorText));
    LogDatabaseFolder(m_source);
    return hr;
}

HRESULT DatabaseCompaction::Swap(WyString& message) {
    const std::string database = NativeDatabasePath(m_source);
    const std::string copy = NativeDatabasePath(m_destination);
    const WyString safeName = m_source + ".safe";
    const std::string safe = NativeDatabasePath(safeName);
    const char* source = m_source;
    const char* destination = m_destination;
    auto step = [this](CompactionStep which, int error) {
        const int injected = Before(which);
        return injected != 0 ? injected : error;
    };
    // The failing step and its file, for the reason that ends the text.
    auto fail = [this](int error, const std::string& what) {
        m_failingError = platform::Win32ErrorFromErrno(error);
        m_failingErrno = error;
        m_failingStep = what;
    };
    const std::string quotedSource = std::string("'") + source + "'";
    const std::string quotedCopy = std::string("'") + destination + "'";
    const std::string quotedSafe = std::string("'") + static_cast<const char*>(safeName) + "'";
    auto notRenamed = [&] {
        message.Format("Sorry, could not rename '%s' to '%s',\nso no compacting was done because of system error:\n",
                       source, static_cast<const char*>(safeName));
        return E_FAIL;
    };
    auto restored = [&] {
        message.Format(
            "Sorry, could not replace <%s> with compressed DB <%s>,\nbut restored prevoius state (no compacting was "
            "done):\n",
            source, destination);
        return E_FAIL;
    };

    // A safety name left by an earlier run goes first: the database has its
    // name, and the copy of it has just passed its check against it.
    if (int error = Before(CompactionStep::RemoveStaleSafe);
        error == 0 && DatabaseFileExists(safeName) && DatabaseFileExists(m_source))
        platform::RemoveFile(safe);

    // The database keeps its content under the safety name until the copy
    // has taken its name for good: a second name where the file system has
    // hard links, else the database's own file moved to it (below).
    int error = Before(CompactionStep::LinkSafe);
    if (error == 0) error = platform::LinkFile(database, safe);
    const bool linked = error == 0;
    if (!linked && error != EPERM && error != EXDEV && error != ENOTSUP && error != EMLINK) {
        fail(error, "linking " + quotedSource + " to " + quotedSafe);
        return notRenamed();
    }

    // The copy's content is on the disk before it takes the name, and
    // before the database gives its name up.
    error = step(CompactionStep::SyncCopy, 0);
    const char* syncStep = "syncing ";
    if (error == 0) {
        platform::File file;
        platform::FileOpenOptions options;
        options.access = platform::FileAccess::ReadWrite;
        error = file.Open(copy, options);
        if (error != 0) syncStep = "opening ";
        if (error == 0) error = file.Sync();
    }
    if (error != 0) {
        fail(error, syncStep + quotedCopy);
        if (linked) platform::RemoveFile(safe);
        return restored();
    }

    // Without hard links the name is empty from here until the copy takes
    // it: a stop in between leaves "<db>.safe" and the copy, from which the
    // next open or compaction puts the database back
    // (RestoreInterruptedSwap).  Each rename refuses to replace a name.
    if (!linked) {
        error = step(CompactionStep::RenameSafe, 0);
        if (error == 0) error = platform::RenameFileNoReplace(database, safe);
        if (error != 0) {
            fail(error, "renaming " + quotedSource + " to " + quotedSafe);
            return notRenamed();
        }
    }
    error = step(CompactionStep::RenameCopy, 0);
    if (error == 0)
        error = linked ? platform::RenameFile(copy, database) : platform::RenameFileNoReplace(copy, database);
    if (error != 0) {
        fail(error, "renaming " + quotedCopy + " to " + quotedSource);
        if (linked) {
            platform::RemoveFile(safe);
            return restored();
        }
        if (platform::RenameFileNoReplace(safe, database) == 0) return restored();
        // The name stays empty; the next open or compaction tries again.
        message.Format(
            "FATAL ERROR: could not replace <%s> with compressed DB <%s>\nand couldn't even restore the previous "
            "state!!! You have to\nrename '%s' to '%s' manually to restore the previous state!!!\n",
            source, destination, static_cast<const char*>(safeName), source);
        return E_FAIL;
    }

    // The new name is durable before the old content loses its last name.
    if (step(CompactionStep::SyncFolder, 0) == 0) platform::SyncFolderOf(database);
    if (step(CompactionStep::RemoveSafe, 0) == 0) platform::RemoveFile(safe);
    Before(CompactionStep::Done);
    return S_OK;
}

HRESULT DatabaseCompaction::Run(const WyString& source, WyString& lastError) {
    m_source = source;
    m_destination = source + "-comp.mdb";
    m_errorText = "";
    m_failingError = 0;
    m_failingErrno = 0;
    m_failingStep.clear();
    m_reasonGiven = false;
    m_lockPath = NativeDatabasePath(source + ".sem");
    // A lock file this call makes is its own to remove when it fails.
    platform::FileStatus lockStatus;
    const bool lockFileExisted = platform::LinkStatus(m_lockPath, lockStatus) == 0;
    const char* sourceText = m_source;
    WY_TRACE(1, "########### CADOEngine::Compacting database %s ###########", sourceText);
    LogDatabaseFolder(m_source);

    // A swap stopped halfway by an earlier run is undone before anything
    // else touches the files.
    WyString restoreError;
    if (FAILED(RestoreInterruptedSwap(m_source, restoreError))) {
        WY_TRACE(1, "%s", static_cast<const char*>(restoreError));
        WY_TRACE(1, "Compacting database %s failed finally!", sourceText);
        lastError = restoreError;
        return E_FAIL;
    }

    HRESULT hr = E_FAIL;
    while (FAILED(hr)) {
        m_failingError = 0;
        m_reasonGiven = false;
        if (FirstAttempt()) {
            hr = S_OK;
            break;
        }
        bool retryOffered = false;
        hr = SecondAttempt(retryOffered);
        if (SUCCEEDED(hr)) break;
        // The lock is taken anew by the next attempt: while the box waits,
        // the database can be opened and closed.
        m_lock.Release();
        const WyString title = CADOEngine::GetLocalText("ADO_COMPACT_FAILED_TITLE");
        if (retryOffered) {
            // Cancel is the default: a server without a display answers a box
            // with its default, and Retry would loop for ever.
            if (MessageBoxA(nullptr, m_errorText, title, MB_RETRYCANCEL | MB_DEFBUTTON2) != IDRETRY) break;
        } else {
            MessageBoxA(nullptr, m_errorText, title, MB_OK);
            break;
        }
    }

    WyString message;
    if (FAILED(hr)) {
        WY_TRACE(1, "Compacting database %s failed finally!", sourceText);
        // Longer than a formatted line may be: written as it stands.
        try {
            const WyString modules = GetLoadedModulesText();
            TraceLog(1).Write(-1, modules);
        } catch (...) {
            TraceLog::sf_LogException(__LINE__, __FILE__);
        }
        message = m_errorText;
    } else {
        WY_TRACE(1, "Compacting database %s with success! now renaming files...", sourceText);
        hr = Swap(message);
    }
    if (FAILED(hr) && !lockFileExisted) platform::RemoveFile(m_lockPath);
    m_lock.Release();
    if (FAILED(hr)) {
        // The reason: the failing step on its file in the system's words, or
        // the Windows error's text where no step is known; none when the
        // attempt's text gave it already.
        std::string reason;
        if (m_failingErrno != 0) {
            reason = m_failingStep + ": " + platform::ErrnoReason(m_failingErrno);
        } else if (!m_reasonGiven) {
            reason = SystemText(m_failingError);
        }
        lastError = JoinedErrorText(static_cast<const char*>(message), reason).c_str();
        return E_FAIL;
    }
    return S_OK;
}
