#pragma once
// What the design-set installer uses of the maker's gallery library: the
// database engine and its repair status, the settings, the database tables,
// the importers of image archives, design sets and site files, the setup's
// progress sink and the orderly end.  One interface, so that the installer's
// order of work can be watched (tests record the calls); NorvadexLibrary is
// the implementation the program runs.
//
// Every call runs on the installer's one thread and returns before the
// installer goes on.  Texts are Windows-1252; paths use '\' or '/'.
#include <ctime>
#include <string>

#include "Sources/WyString.h"

// The description an ExportDesign holds after counting a design set: its
// "Name" and "Path" entries.
struct DesignDescription {
    WyString name;
    WyString path;
};

// What ExportSite::ImportScan fills in: the three flags (the first two
// together keep the site from being imported), the scan number and name.
struct SiteScan {
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    int scanNumber = 0;
    WyString scanName;
};

class GalleryLibrary {
public:
    virtual ~GalleryLibrary() = default;

    // Progress sink (SetupProgressBar).
    virtual void CreateSetupProgressBar() = 0;
    virtual void CreateProcessDispatcher() = 0;
    virtual void SendCounts(int done, int total) = 0;
    virtual void SendVerb(const char* verb) = 0;
    virtual void SendHeader(const char* header) = 0;

    // Settings and database set-up.
    virtual void NoMessageBoxOnCreateDB() = 0;
    virtual void IgnoreImgArchiveMaxImages(bool ignore) = 0;
    virtual WyString GetDBFileName() = 0;
    virtual WyString GetRootDir() = 0;
    virtual int GetDefaultDesignset() = 0;
    virtual void SetDefaultDesignset(int gallery) = 0;

    // Tables.
    virtual void CreateStandardVariables() = 0;       // on a fresh ImageDB
    virtual bool HasGalName(int gallery) = 0;         // GalleriesDB::GetGalName is not null
    // GalleriesDB::NewGal with a null third text, false, false, -1, -1 and
    // fresh project, FTP and publishing-time objects: the new gallery's
    // number, -1 when none was made.
    virtual int NewGal(const char* name, int folder, const char* kind) = 0;
    virtual int GetDirIDFromName(const char* folderPath, bool create) = 0;  // on a fresh SetDirsDB
    virtual int GetGalIDFromName(int folder, const char* name, bool create) = 0;
    virtual void SetNewInstalledFlag(int flag) = 0;    // on a fresh InstallDB
    virtual void SetDate(std::time_t when) = 0;
    // The run releases its objects: design counter, image importer,
    // galleries, image variables, in this order.
    virtual void ReleaseImportObjects() = 0;

    // Importers.
    virtual void ImagesImportCountWork(const WyString& path) = 0;
    virtual void ImagesImport(const WyString& path) = 0;
    // ExportDesign::ImportCountWork on a fresh design object: true when the
    // design set can be imported; fills the description.  `counting` tells
    // the counting pass (with the progress sink) from the design import.
    virtual bool DesignImportCountWork(const WyString& path, bool counting, DesignDescription& description) = 0;
    virtual void DesignImport(const WyString& path, int gallery) = 0;
    virtual void SiteImportScan(const WyString& path, SiteScan& scan) = 0;
    virtual void SiteImport(const WyString& path, const SiteScan& scan) = 0;

    // Database engine and repair status (a fresh engine object per call).
    virtual int GetDatabaseRepairStatus(const char* path, int* stage, int* position, int* reserved,
                                        int* quanta) = 0;
    virtual void SetDatabaseRepairStatus(const char* path, int stage, int position, int reserved, int quanta) = 0;
    virtual void SetDatabaseToBeRepaired(const char* path) = 0;
    virtual void SetSearchOrphantsFlag(const char* path, int flag) = 0;
    virtual bool RestoreFromBackupPlusJournal(const char* path, bool databaseMissing) = 0;
    virtual void TryRepairDatabase(const char* path) = 0;
    // The clean-up after a repair pass: after the pass that finished the
    // repair (stage 0), the database the repair rebuilt takes the damaged
    // one's place.  False when that was due and could not be done (the old
    // database is still the one in use); the reason is GetLastErrorText's.
    virtual bool CleanupAfterRepair(const char* path) = 0;
    virtual bool OpenDatabase(const char* path, int createFlag, bool flag) = 0;
    virtual void SaveBackup() = 0;             // SplashScreenPage::staticSaveBackup
    virtual void QVTerminatedCorrectly() = 0;

    // Why the last restore, repair pass, clean-up or open failed, as a
    // sentence for the person (Windows-1252, no full stop); empty when that
    // call succeeded or the library knows no reason.
    virtual std::string GetLastErrorText() = 0;
};
