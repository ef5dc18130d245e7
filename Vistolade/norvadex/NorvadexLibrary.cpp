/*
 * Runs repair, clean-up and open against the database server's COM engine and answers the
 * remaining library calls with fixed values. Repair status goes straight to the restart file
 * functions. TryRepairDatabase remembers the path of a pass that succeeded, and CleanupAfterRepair
 * uses that memory once to decide whether a rebuilt file may be swapped in. Both of them, and
 * OpenDatabase, clear m_lastError first, so a caller has to read the reason before making the next
 * such call.
 */
#include "Vistolade/norvadex/NorvadexLibrary.h"

#include <cstdio>
#include <string>

#include "Interfaces/Ordavest.h"
#include "Platform/com/Bstr.h"
#include "Platform/com/LocalServer.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "Vistolade/norvadex/RepairedDatabaseSwap.h"

namespace {

// A call whose work belongs to the gallery library itself.
void NothingDone(const char* call) { TraceLog(1).Format(1, "Norvadex: %s: nothing done", call); }

// Why the database server cannot be reached, for the person.
std::string NoServerText(HRESULT hr) {
    // "0x", eight hex digits and the closing zero take 11 of the 16 bytes.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    switch (hr) {
    case REGDB_E_CLASSNOTREG: return std::string("the database server is not registered (") + code + ")";
    case CO_E_SERVER_EXEC_FAILURE: return std::string("the database server did not start in time (") + code + ")";
    case E_ACCESSDENIED: return std::string("the database server runs under another account (") + code + ")";
    default: return std::string("the database server cannot be reached (") + code + ")";
    }
}

// A fresh engine object of the database server, or null (traced, and the
// reason in `error`).
IADOEngine* NewEngine(const char* call, std::string& error) {
    // On success the caller owns one reference and has to Release it. On failure there is nothing
    // to release, and `error` is already filled, so callers simply return.
    IADOEngine* engine = nullptr;
    const HRESULT hr = ordavest::client::CreateServerObject(CLSID_ADOEngine, IID_IADOEngine,
                                                            reinterpret_cast<void**>(&engine));
    if (FAILED(hr)) {
        TraceLog(1).Format(1, "Norvadex: %s: no database server (0x%08X)", call, static_cast<unsigned>(hr));
        error = NoServerText(hr);
        return nullptr;
    }
    return engine;
}

// The engine's error text behind a failure code, for the person.
std::string EngineFailureText(IADOEngine* engine, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::string text;
    BSTR description = nullptr;
    // The text is asked of the same engine object whose call failed, so this has to run before
    // that object is released.
    if (SUCCEEDED(engine->GetErrorText(&description)) && description != nullptr) {
        text = platform::com::Cp1252FromBstr(description);
    }
    // SysFreeString accepts null, so this one call covers both the failed and the successful
    // query.
    SysFreeString(description);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
    // Trailing line ends and full stops are gone by now, so the code can follow directly: "Disk
    // full.\r\n" with 0x80004005 becomes "Disk full (0x80004005)". A text made only of such
    // characters counts as none.
    return text.empty() ? std::string("the database server answered ") + code
                        : text + " (" + code + ")";
}

}  // namespace

void NorvadexLibrary::CreateSetupProgressBar() {}
void NorvadexLibrary::CreateProcessDispatcher() { NothingDone("SetupProgressBar::CreateProcessDispatcher"); }
void NorvadexLibrary::SendCounts(int, int) { NothingDone("SetupProgressBar::SendCounts"); }
void NorvadexLibrary::SendVerb(const char*) { NothingDone("SetupProgressBar::SendVerb"); }
void NorvadexLibrary::SendHeader(const char*) { NothingDone("SetupProgressBar::SendHeader"); }
void NorvadexLibrary::NoMessageBoxOnCreateDB() { NothingDone("ZebDatabase::NoMessageBoxOnCreateDB"); }
void NorvadexLibrary::IgnoreImgArchiveMaxImages(bool) { NothingDone("Settings::IgnoreImgArchiveMaxImages"); }

WyString NorvadexLibrary::GetDBFileName() {
    NothingDone("Settings::GetDBFileName");
    // An empty path handed on to OpenDatabase is refused there before any engine is created.
    return WyString();
}

WyString NorvadexLibrary::GetRootDir() {
    NothingDone("Settings::GetRootDir");
    return WyString();
}

int NorvadexLibrary::GetDefaultDesignset() {
    NothingDone("Settings::GetDefaultDesignset");
    return -1;
}

void NorvadexLibrary::SetDefaultDesignset(int) { NothingDone("Settings::SetDefaultDesignset"); }
void NorvadexLibrary::CreateStandardVariables() { NothingDone("ImageDB::CreateStandardVariables"); }

bool NorvadexLibrary::HasGalName(int) {
    NothingDone("GalleriesDB::GetGalName");
    return false;
}

int NorvadexLibrary::NewGal(const char*, int, const char*) {
    NothingDone("GalleriesDB::NewGal");
    // -1 is the interface's answer for "no gallery was made", so it cannot be mistaken for a
    // gallery number.
    return -1;
}

int NorvadexLibrary::GetDirIDFromName(const char*, bool) {
    NothingDone("DirsDB::GetDirIDFromName");
    return -1;
}

int NorvadexLibrary::GetGalIDFromName(int, const char*, bool) {
    NothingDone("GalleriesDB::GetGalIDFromName");
    return -1;
}

void NorvadexLibrary::SetNewInstalledFlag(int) { NothingDone("InstallDB::SetNewInstalledFlag"); }
void NorvadexLibrary::SetDate(std::time_t) { NothingDone("InstallDB::SetDate"); }
void NorvadexLibrary::ReleaseImportObjects() {}
void NorvadexLibrary::ImagesImportCountWork(const WyString&) { NothingDone("ExportImages::ImportCountWork"); }
void NorvadexLibrary::ImagesImport(const WyString&) { NothingDone("ExportImages::Import"); }

// The description is left untouched; false tells the caller that the design set cannot be
// imported.
bool NorvadexLibrary::DesignImportCountWork(const WyString&, bool, DesignDescription&) {
    NothingDone("ExportDesign::ImportCountWork");
    return false;
}

void NorvadexLibrary::DesignImport(const WyString&, int) { NothingDone("ExportDesign::Import"); }
// The scan keeps whatever the caller put in it, which for a fresh SiteScan is all flags false and
// number 0.
void NorvadexLibrary::SiteImportScan(const WyString&, SiteScan&) { NothingDone("ExportSite::ImportScan"); }
void NorvadexLibrary::SiteImport(const WyString&, const SiteScan&) { NothingDone("ExportSite::Import"); }

int NorvadexLibrary::GetDatabaseRepairStatus(const char* path, int* stage, int* position, int* reserved,
                                             int* quanta) {
    // CleanupAfterRepair tests this same return value: 0 lets the swap go ahead, anything else
    // means the repair is still pending.
    return ReadRepairStatus(path, stage, position, reserved, quanta);
}

void NorvadexLibrary::SetDatabaseRepairStatus(const char* path, int stage, int position, int reserved, int quanta) {
    WriteRepairStatus(path, stage, position, reserved, quanta);
}

void NorvadexLibrary::SetDatabaseToBeRepaired(const char* path) { MarkRepairPending(path); }
void NorvadexLibrary::SetSearchOrphantsFlag(const char*, int) { NothingDone("QVDB::SetSearchOrphantsFlag"); }

bool NorvadexLibrary::RestoreFromBackupPlusJournal(const char*, bool) {
    NothingDone("QVDB::Engine::RestoreFromBackupPlusJournal");
    // The reason is set on each call, since this call always answers false and the caller will ask
    // why.
    m_lastError = "restoring a database from its backup and journal is not part of this system";
    return false;
}

// Gives no result of its own: the outcome is in m_lastError for the person and in m_finishedRepair
// for the clean-up. Both are cleared before the engine is created, so an unreachable server cannot
// leave an earlier pass looking finished.
void NorvadexLibrary::TryRepairDatabase(const char* path) {
    m_lastError.clear();
    m_finishedRepair.clear();
    IADOEngine* engine = NewEngine("QVDB::Engine::TryRepairDatabase", m_lastError);
    if (engine == nullptr) return;
    BSTR name = platform::com::BstrFromCp1252(path);
    const HRESULT hr = engine->RepairDatabase(name);
    // The string belongs to this side and is freed whether or not the repair succeeded.
    SysFreeString(name);
    if (FAILED(hr)) {
        TraceLog(1).Format(1, "Norvadex: repair of \"%s\": 0x%08X", path, static_cast<unsigned>(hr));
        m_lastError = EngineFailureText(engine, hr);
    } else {
        m_finishedRepair = path;
    }
    engine->Release();
}

// Answers true both when the swap was done and when none was due; only a swap that was due and
// failed gives false.
bool NorvadexLibrary::CleanupAfterRepair(const char* path) {
    m_lastError.clear();
    // Only a pass that finished the repair (the server says so, and the
    // restart file no longer marks it pending) leaves a database to put in
    // place.
    const bool finished = m_finishedRepair == path;
    // The memory is used up before the swap is tried, so a second call, or one after a failed
    // swap, does nothing until another pass has succeeded. The comparison above is by exact text,
    // so the path must be spelled as it was for the repair.
    m_finishedRepair.clear();
    // The null pointers ask for the return value alone, without the single fields.
    if (!finished || ReadRepairStatus(path, nullptr, nullptr, nullptr, nullptr) != 0) return true;
    if (!SwapInRepairedDatabase(path, m_lastError)) {
        TraceLog(1).Format(1, "Norvadex: the repaired \"%s\" was not put in place: %s", path, m_lastError.c_str());
        return false;
    }
    TraceLog(1).Format(1, "Norvadex: the repaired \"%s\" is in place", path);
    return true;
}

// Opens the database only to learn whether it can be opened: the database object is released at
// once and the two flags are not used.
bool NorvadexLibrary::OpenDatabase(const char* path, int, bool) {
    m_lastError.clear();
    if (path == nullptr || path[0] == '\0') {
        m_lastError = "no database file is named";
        return false;
    }
    IADOEngine* engine = NewEngine("QVDB::Engine::OpenDatabase", m_lastError);
    if (engine == nullptr) return false;
    BSTR name = platform::com::BstrFromCp1252(path);
    // Starts as null so that the check after the call can tell whether there is a reference to
    // give back.
    IADODatabase* database = nullptr;
    const HRESULT hr = engine->OpenDatabase(name, &database);
    SysFreeString(name);
    if (database != nullptr) database->Release();
    // The engine is still held here because the error text comes from it.
    if (FAILED(hr)) m_lastError = EngineFailureText(engine, hr);
    engine->Release();
    return SUCCEEDED(hr);
}

void NorvadexLibrary::SaveBackup() { NothingDone("SplashScreenPage::staticSaveBackup"); }
void NorvadexLibrary::QVTerminatedCorrectly() { NothingDone("QVTerminatedCorrectly"); }
