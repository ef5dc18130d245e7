#include "uninstaller/DataDirectoryRemoval.h"

#include <cerrno>

#include "Platform/fs/NativePath.h"

namespace {

using platform::EntryKind;

// The database's side files, in the order they are removed (after the
// database itself, ".sem" and the ".ldb" beside it): its own files, the
// repair's and the compaction's, and the SQLite journals, logs and indexes
// of the database, its compaction copy and its repair target.
constexpr const char* kDatabaseSideFiles[] = {".journal",
                                              ".backup",
                                              ".sem.backup",
                                              ".status",
                                              ".struct",
                                              ".back~",
                                              ".jour~",
                                              ".bac",
                                              ".safe",
                                              ".new",
                                              ".bak",
                                              ".ldb",
                                              "-wal",
                                              "-shm",
                                              "-comp.mdb",
                                              ".new.journal",
                                              ".new.struct",
                                              ".new.sem",
                                              ".new.status",
                                              ".new-wal",
                                              ".new-shm",
                                              "-journal",
                                              "-comp.mdb-journal",
                                              "-comp.mdb-wal",
                                              "-comp.mdb-shm",
                                              ".new-journal"};

std::string NativeOf(const WyString& system) {
    return system.IsEmpty() ? std::string() : platform::NativePath(static_cast<const char*>(system));
}

// The name in the folder, with one separator between them.
std::string InFolder(const std::string& folder, const std::string& name) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path == "/" ? path + name : path + "/" + name;
}

// The database file and the files named after it in its folder.  The
// database must lie inside the root; its side files are names in its own
// folder, so they do too.
void RemoveDatabaseFiles(const std::string& db, RemovalScope& scope, const std::string& root) {
    if (!scope.Permits(db, root, false)) return;
    const std::string database = RemovalScope::Resolve(db);
    const size_t slash = database.rfind('/');
    const std::string folder = database.substr(0, slash);
    const std::string name = database.substr(slash + 1);
    scope.RemoveFile(database, root);
    scope.RemoveFile(InFolder(folder, name + ".sem"), root);
    // The name without its extension (".mdb"), when it has more than that.
    if (name.size() > 4) scope.RemoveFile(InFolder(folder, name.substr(0, name.size() - 4) + ".ldb"), root);
    for (const char* side : kDatabaseSideFiles) scope.RemoveFile(InFolder(folder, name + side), root);
    scope.RemoveMatching(folder, EntryKind::NonFolders, NameMask().Literal(name).Wild(".old*"), root);
    scope.RemoveMatching(folder, EntryKind::NonFolders, NameMask().Literal(name).Wild(".backup(*).zip"), root);
    // Each "Rera.mdb" of the name stands for "Filtered*.mdb.*".
    NameMask filtered;
    size_t start = 0;
    for (size_t found; (found = name.find("Rera.mdb", start)) != std::string::npos; start = found + 8)
        filtered.Literal(name.substr(start, found - start)).Wild("Filtered*.mdb.*");
    if (start > 0) scope.RemoveMatching(folder, EntryKind::NonFolders, filtered.Literal(name.substr(start)), root);
}

// Removes a folder of the data directory when it is empty; one that stays
// is named with what keeps it.
void RemoveDataFolder(RemovalScope& scope, const std::string& folder, const std::string& root) {
    const int error = scope.RemoveFolderIfEmpty(folder, root);
    if (error == ENOTEMPTY)
        scope.Report().Left(folder, LeftReason::HoldsOther);
    else if (error == ENOTDIR)
        scope.Report().LeftAfterError(folder, error);
}

}  // namespace

DataLocations DataLocations::Read(QVIRegistry& settings) {
    DataLocations locations;
    auto read = [&](const char* key, WyString& value) { settings.GetMachineKey("Locations", key, "", value); };
    read("DataRoot", locations.dataRoot);
    read("Web", locations.web);
    read("Log", locations.log);
    read("DB", locations.db);
    read("Galleries", locations.galleries);
    read("Cache", locations.cache);
    read("Images", locations.images);
    read("Lex", locations.lex);
    return locations;
}

void RemoveDataDirectory(const DataLocations& locations, RemovalScope& scope) {
    if (locations.dataRoot.IsEmpty()) return;
    const std::string root = scope.AdmitRoot(NativeOf(locations.dataRoot));
    if (root.empty()) return;
    // A folder location may be the root itself (its folder is then removed
    // only when empty); what it holds must lie inside.
    auto folderAt = [&](const WyString& value) {
        const std::string folder = NativeOf(value);
        return !folder.empty() && scope.Permits(folder, root, true) ? folder : std::string();
    };
    const NameMask galleries = NameMask::Wildcards("*.st?_wy");

    if (const std::string web = NativeOf(locations.web); !web.empty()) scope.RemoveTree(web, root);
    if (const std::string log = folderAt(locations.log); !log.empty()) {
        scope.RemoveMatching(log, EntryKind::NonFolders, NameMask::Wildcards("*.log"), root);
        scope.RemoveMatching(log, EntryKind::NonFolders, NameMask::Wildcards("*.zip"), root);
        RemoveDataFolder(scope, log, root);
    }
    if (const std::string db = NativeOf(locations.db); !db.empty()) RemoveDatabaseFiles(db, scope, root);
    if (const std::string folder = folderAt(locations.galleries); !folder.empty()) {
        scope.RemoveMatching(folder, EntryKind::Folders, galleries, root);
        RemoveDataFolder(scope, folder, root);
    }
    if (const std::string folder = folderAt(locations.cache); !folder.empty()) {
        scope.RemoveMatching(folder, EntryKind::Folders, galleries, root);
        scope.RemoveTree(InFolder(folder, "TempImg"), root);
        RemoveDataFolder(scope, folder, root);
    }
    if (const std::string folder = folderAt(locations.images); !folder.empty()) {
        scope.RemoveMatching(folder, EntryKind::Folders, galleries, root);
        scope.RemoveFile(InFolder(folder, "TagIcons.wyi"), root);
        RemoveDataFolder(scope, folder, root);
    }
    if (const std::string folder = folderAt(locations.lex); !folder.empty()) {
        scope.RemoveMatching(folder, EntryKind::NonFolders, NameMask::Wildcards("ssce??u.tlx"), root);
        RemoveDataFolder(scope, folder, root);
    }
    scope.RemoveFile(InFolder(root, "QVDD.ini"), root);
    scope.RemoveTree(InFolder(root, "Burn"), root);
    scope.RemoveTree(InFolder(root, "Temp"), root);
    RemoveDataFolder(scope, root, root);
}
