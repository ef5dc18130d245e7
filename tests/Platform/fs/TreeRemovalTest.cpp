// Removing folder trees without following links; trusted files; the XDG
// user folders.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "Platform/fs/TreeRemoval.h"
#include "Platform/fs/TrustedFile.h"
#include "Platform/fs/UserFolders.h"
#include "Platform/testing/ScopedBindMount.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

void Put(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    testsupport::WriteFile(path, "x");
}

TEST(TreeRemoval, RemovesTheTreeAndLinksAsLinks) {
    testsupport::TempFolder temp;
    Put(temp / "tree/a/b/c.txt");
    Put(temp / "tree/d.txt");
    Put(temp / "outside/keep.txt");
    fs::create_directory_symlink(temp / "outside", temp / "tree/a/link");
    fs::create_symlink(temp / "outside/keep.txt", temp / "tree/filelink");
    EXPECT_TRUE(platform::RemoveTree(temp / "tree"));
    EXPECT_FALSE(Exists(temp / "tree"));
    EXPECT_TRUE(Exists(temp / "outside/keep.txt"));
    // A link given as the tree is removed as a link.
    fs::create_directory_symlink(temp / "outside", temp / "top");
    EXPECT_TRUE(platform::RemoveTree(temp / "top"));
    EXPECT_TRUE(Exists(temp / "outside/keep.txt"));
    EXPECT_TRUE(platform::RemoveTree(temp / "missing"));
}

TEST(TreeRemoval, AResistingFileStaysWithItsFolders) {
    testsupport::TempFolder temp;
    Put(temp / "tree/only/one.txt");
    {
        testsupport::FaultInjector resist(platform::IoOperation::Remove, 1, EACCES);
        EXPECT_FALSE(platform::RemoveTree(temp / "tree"));
        EXPECT_TRUE(resist.Fired());
    }
    EXPECT_TRUE(Exists(temp / "tree/only/one.txt"));
    EXPECT_TRUE(platform::RemoveTree(temp / "tree"));
}

TEST(TreeRemoval, MatchingEntriesOfOneKindAndEmptyFolders) {
    testsupport::TempFolder temp;
    Put(temp / "f/a.log");
    Put(temp / "f/b.txt");
    Put(temp / "f/sub.log/inner.log");
    Put(temp / "outside/x.log");
    fs::create_directory_symlink(temp / "outside", temp / "f/link.log");
    auto logs = [](const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".log"; };
    // Files (and the link, as a link), not the folder.
    EXPECT_EQ(platform::RemoveMatchingEntries(temp / "f", platform::EntryKind::NonFolders, logs), 2);
    EXPECT_TRUE(Exists(temp / "f/sub.log/inner.log"));
    EXPECT_TRUE(Exists(temp / "outside/x.log"));
    EXPECT_EQ(platform::ListFolderEntries(temp / "f", platform::EntryKind::Folders),
              std::vector<std::string>{"sub.log"});
    EXPECT_EQ(platform::RemoveMatchingEntries(temp / "f", platform::EntryKind::Folders, logs), 1);
    EXPECT_EQ(platform::RemoveEmptyFolder(temp / "f"), ENOTEMPTY);
    platform::RemoveTree(temp / "f/b.txt");
    EXPECT_EQ(platform::RemoveEmptyFolder(temp / "f"), 0);
    EXPECT_EQ(platform::RemoveEmptyFolder(temp / "f"), ENOENT);
}

// Where another mount lies (here a bind mount of a folder outside the
// tree, which has the tree's device number) nothing is entered: what lies
// there stays, and the walks name the mount point.
TEST(TreeRemoval, StaysOnTheMountOfItsTree) {
    testsupport::TempFolder temp;
    Put(temp / "outside/photo.jpg");
    Put(temp / "tree/a/b.txt");
    fs::create_directories(temp / "tree/a/mnt");
    fs::create_directories(temp / "top");
    platform::ScopedBindMount inner(temp / "outside", temp / "tree/a/mnt");
    if (!inner.Made()) GTEST_SKIP() << inner.Error();
    platform::ScopedBindMount whole(temp / "outside", temp / "top");
    ASSERT_TRUE(whole.Made()) << whole.Error();
    EXPECT_TRUE(platform::IsMountPoint(temp / "tree/a/mnt/"));
    EXPECT_FALSE(platform::IsMountPoint(temp / "tree/a"));
    EXPECT_FALSE(platform::IsMountPoint(temp / "missing"));

    std::vector<std::string> mounts;
    EXPECT_FALSE(platform::RemoveTree(temp / "tree", &mounts));
    EXPECT_EQ(mounts, std::vector<std::string>{temp / "tree/a/mnt"});
    EXPECT_FALSE(Exists(temp / "tree/a/b.txt"));
    // The tree's own root, and the same folder met by a mask.
    mounts.clear();
    EXPECT_FALSE(platform::RemoveTree(temp / "top", &mounts));
    EXPECT_EQ(platform::RemoveMatchingEntries(
                  temp.path(), platform::EntryKind::Folders, [](const std::string& name) { return name == "top"; },
                  &mounts),
              0);
    EXPECT_EQ(mounts, (std::vector<std::string>{temp / "top", temp / "top"}));
    EXPECT_TRUE(Exists(temp / "outside/photo.jpg"));
}

TEST(TreeRemoval, PrivateFoldersAndCanonicalPaths) {
    testsupport::TempFolder temp;
    const std::string folder = platform::MakePrivateFolder(temp.path(), "Remquill-");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(testsupport::ModeOf(folder), 0700u);
    EXPECT_EQ(fs::path(folder).filename().string().substr(0, 9), "Remquill-");
    EXPECT_EQ(platform::CanonicalPath(folder + "/../" + fs::path(folder).filename().string()),
              platform::CanonicalPath(folder));
    EXPECT_EQ(platform::CanonicalPath(temp / "missing"), "");
    EXPECT_EQ(platform::MakePrivateFolder(temp / "missing", "x"), "");
}

TEST(TrustedFile, OwnerModeAndKind) {
    testsupport::TempFolder temp;
    const std::string file = temp / "lib.so";
    Put(file);
    chmod(file.c_str(), 0644);
    EXPECT_TRUE(platform::IsTrustedFile(file));
    EXPECT_FALSE(platform::IsTrustedFile(file, platform::TrustedUse::Run));
    chmod(file.c_str(), 0755);
    EXPECT_TRUE(platform::IsTrustedFile(file, platform::TrustedUse::Run));
    for (unsigned mode : {0775u, 0757u}) {
        chmod(file.c_str(), mode);
        EXPECT_FALSE(platform::IsTrustedFile(file)) << std::oct << mode;
    }
    chmod(file.c_str(), 0755);
    EXPECT_FALSE(platform::IsTrustedFile("lib.so"));
    EXPECT_FALSE(platform::IsTrustedFile(temp.path()));
    if (geteuid() == 0) {
        // Another account's file.
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(platform::IsTrustedFile(file));
    }
}

TEST(UserFolders, DocumentsAndApplications) {
    testsupport::TempFolder temp;
    testsupport::ScopedEnv home("HOME", temp.path().c_str());
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", (temp / "config").c_str());
    testsupport::ScopedEnv data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(platform::UserDocumentsFolder(), temp / "Documents");
    Put(temp / "config/user-dirs.dirs");
    testsupport::WriteFile(temp / "config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(platform::UserDocumentsFolder(), temp / "Dokumente");
    testsupport::WriteFile(temp / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(platform::UserDocumentsFolder(), "/srv/docs");
    EXPECT_EQ(platform::UserApplicationsFolder(), temp / ".local/share/applications");
    testsupport::ScopedEnv dataSet("XDG_DATA_HOME", "/x/data");
    EXPECT_EQ(platform::UserApplicationsFolder(), "/x/data/applications");
    EXPECT_TRUE(platform::IsAccountHomeFolder(temp.path()));
    EXPECT_TRUE(platform::IsAccountHomeFolder("/root") || geteuid() != 0);
    EXPECT_FALSE(platform::IsAccountHomeFolder(temp / "Documents"));
}

}  // namespace
