#pragma once
// The gallery library as the installer runs it here.  The repair status is
// the database server's restart file beside the database (stage = restart
// table, position = restart record); a repair pass and the final open go to
// the database server through its client library, and the clean-up after
// the pass that finished a repair puts the rebuilt database in the damaged
// one's place (RepairedDatabaseSwap.h).  The library's own work (settings
// store, tables, importers, restore, progress) lies outside this system:
// those calls answer "nothing done" (false, -1, empty) and write a trace
// line; so the database path is empty.
//
// One object per run, used on the installer's thread.
#include <string>

#include "Vistolade/norvadex/GalleryLibrary.h"

class NorvadexLibrary : public GalleryLibrary {
public:
    void CreateSetupProgressBar() override;
    void CreateProcessDispatcher() override;
    void SendCounts(int done, int total) override;
    void SendVerb(const char* verb) override;
    void SendHeader(const char* header) override;
    void NoMessageBoxOnCreateDB() override;
    void IgnoreImgArchiveMaxImages(bool ignore) override;
    WyString GetDBFileName() override;
    WyString GetRootDir() override;
    int GetDefaultDesignset() override;
    void SetDefaultDesignset(int gallery) override;
    void CreateStandardVariables() override;
    bool HasGalName(int gallery) override;
    int NewGal(const char* name, int folder, const char* kind) override;
    int GetDirIDFromName(const char* folderPath, bool create) override;
    int GetGalIDFromName(int folder, const char* name, bool create) override;
    void SetNewInstalledFlag(int flag) override;
    void SetDate(std::time_t when) override;
    void ReleaseImportObjects() override;
    void ImagesImportCountWork(const WyString& path) override;
    void ImagesImport(const WyString& path) override;
    bool DesignImportCountWork(const WyString& path, bool counting, DesignDescription& description) override;
    void DesignImport(const WyString& path, int gallery) override;
    void SiteImportScan(const WyString& path, SiteScan& scan) override;
    void SiteImport(const WyString& path, const SiteScan& scan) override;
    int GetDatabaseRepairStatus(const char* path, int* stage, int* position, int* reserved, int* quanta) override;
    void SetDatabaseRepairStatus(const char* path, int stage, int position, int reserved, int quanta) override;
    void SetDatabaseToBeRepaired(const char* path) override;
    void SetSearchOrphantsFlag(const char* path, int flag) override;
    bool RestoreFromBackupPlusJournal(const char* path, bool databaseMissing) override;
    void TryRepairDatabase(const char* path) override;
    bool CleanupAfterRepair(const char* path) override;
    bool OpenDatabase(const char* path, int createFlag, bool flag) override;
    void SaveBackup() override;
    void QVTerminatedCorrectly() override;
    std::string GetLastErrorText() override { return m_lastError; }

private:
    std::string m_lastError;
    // The database whose last repair pass the server reported as finished
    // (empty: none): only then is there a rebuilt database to put in place,
    // and not one an earlier repair left behind.
    std::string m_finishedRepair;
};
