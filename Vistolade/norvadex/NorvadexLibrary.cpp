#include "Vistolade/norvadex/NorvadexLibrary.h"

#include "Interfaces/Ordavest.h"
#include "Platform/com/Bstr.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"

namespace {

// A call whose work belongs to the gallery library itself.
void NothingDone(const char* call) { TraceLog(1).Format(1, "Norvadex: %s: nothing done", call); }

// A fresh engine object of the database server, or null (traced).
IADOEngine* NewEngine(const char* call) {
    IADOEngine* engine = nullptr;
    const HRESULT hr = ordavest::client::CreateServerObject(CLSID_ADOEngine, IID_IADOEngine,
                                                            reinterpret_cast<void**>(&engine));
    if (FAILED(hr)) {
        TraceLog(1).Format(1, "Norvadex: %s: no database server (0x%08X)", call, static_cast<unsigned>(hr));
        return nullptr;
    }
    return engine;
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

bool NorvadexLibrary::DesignImportCountWork(const WyString&, bool, DesignDescription&) {
    NothingDone("ExportDesign::ImportCountWork");
    return false;
}

void NorvadexLibrary::DesignImport(const WyString&, int) { NothingDone("ExportDesign::Import"); }
void NorvadexLibrary::SiteImportScan(const WyString&, SiteScan&) { NothingDone("ExportSite::ImportScan"); }
void NorvadexLibrary::SiteImport(const WyString&, const SiteScan&) { NothingDone("ExportSite::Import"); }

int NorvadexLibrary::GetDatabaseRepairStatus(const char* path, int* stage, int* position, int* reserved,
                                             int* quanta) {
    return ReadRepairStatus(path, stage, position, reserved, quanta);
}

void NorvadexLibrary::SetDatabaseRepairStatus(const char* path, int stage, int position, int reserved, int quanta) {
    WriteRepairStatus(path, stage, position, reserved, quanta);
}

void NorvadexLibrary::SetDatabaseToBeRepaired(const char* path) { MarkRepairPending(path); }
void NorvadexLibrary::SetSearchOrphantsFlag(const char*, int) { NothingDone("QVDB::SetSearchOrphantsFlag"); }

bool NorvadexLibrary::RestoreFromBackupPlusJournal(const char*, bool) {
    NothingDone("QVDB::Engine::RestoreFromBackupPlusJournal");
    return false;
}

void NorvadexLibrary::TryRepairDatabase(const char* path) {
    IADOEngine* engine = NewEngine("QVDB::Engine::TryRepairDatabase");
    if (engine == nullptr) return;
    BSTR name = platform::com::BstrFromCp1252(path);
    const HRESULT hr = engine->RepairDatabase(name);
    SysFreeString(name);
    engine->Release();
    if (FAILED(hr)) TraceLog(1).Format(1, "Norvadex: repair of \"%s\": 0x%08X", path, static_cast<unsigned>(hr));
}

void NorvadexLibrary::CleanupAfterRepair(const char*) { NothingDone("QVDB::Engine::CleanupAfterRepair"); }

bool NorvadexLibrary::OpenDatabase(const char* path, int, bool) {
    IADOEngine* engine = NewEngine("QVDB::Engine::OpenDatabase");
    if (engine == nullptr) return false;
    BSTR name = platform::com::BstrFromCp1252(path);
    IADODatabase* database = nullptr;
    const HRESULT hr = engine->OpenDatabase(name, &database);
    SysFreeString(name);
    if (database != nullptr) database->Release();
    engine->Release();
    return SUCCEEDED(hr);
}

void NorvadexLibrary::SaveBackup() { NothingDone("SplashScreenPage::staticSaveBackup"); }
void NorvadexLibrary::QVTerminatedCorrectly() { NothingDone("QVTerminatedCorrectly"); }
