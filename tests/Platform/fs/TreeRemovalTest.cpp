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

// Looks at the name itself rather than at what a link points to, so a dangling link still counts
// as existing. A lookup error gives false instead of throwing.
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
    // Both links lead out of the tree, one to a folder and one to a file. If the removal followed
    // either, outside/keep.txt would be lost.
    fs::create_directory_symlink(temp / "outside", temp / "tree/a/link");
    fs::create_symlink(temp / "outside/keep.txt", temp / "tree/filelink");
    EXPECT_TRUE(platform::RemoveTree(temp / "tree"));
    EXPECT_FALSE(Exists(temp / "tree"));
    EXPECT_TRUE(Exists(temp / "outside/keep.txt"));
    // A link given as the tree is removed as a link.
    fs::create_directory_symlink(temp / "outside", temp / "top");
    EXPECT_TRUE(platform::RemoveTree(temp / "top"));
    EXPECT_TRUE(Exists(temp / "outside/keep.txt"));
    // A tree that is not there counts as removed, so callers need not check for it first.
    EXPECT_TRUE(platform::RemoveTree(temp / "missing"));
}

TEST(TreeRemoval, AResistingFileStaysWithItsFolders) {
    testsupport::TempFolder temp;
    Put(temp / "tree/only/one.txt");
    {
        // The injector makes a removal fail with EACCES, and Fired confirms that the false answer
        // came from that failure. Its scope ends before the second RemoveTree, which therefore
        // meets no resistance and succeeds on the same tree.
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
    // The length test comes first because size() - 4 would wrap for shorter names and substr would
    // throw. A name that is just ".log" does not match.
    auto logs = [](const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".log"; };
    // Files (and the link, as a link), not the folder.
    EXPECT_EQ(platform::RemoveMatchingEntries(temp / "f", platform::EntryKind::NonFolders, logs), 2);
    // The two removed entries are a.log and link.log. b.txt fails the mask, and sub.log matches it
    // but is a folder, so its content is untouched as well.
    EXPECT_TRUE(Exists(temp / "f/sub.log/inner.log"));
    EXPECT_TRUE(Exists(temp / "outside/x.log"));
    EXPECT_EQ(platform::ListFolderEntries(temp / "f", platform::EntryKind::Folders),
              std::vector<std::string>{"sub.log"});
    // A matching folder goes together with its content, here inner.log, and counts as one. That
    // leaves b.txt alone in the folder, hence ENOTEMPTY next.
    EXPECT_EQ(platform::RemoveMatchingEntries(temp / "f", platform::EntryKind::Folders, logs), 1);
    EXPECT_EQ(platform::RemoveEmptyFolder(temp / "f"), ENOTEMPTY);
    // RemoveTree also takes a plain file. With it gone the folder is empty and can be removed; a
    // repeated call then reports ENOENT, where RemoveTree would answer true for a missing path.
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
    // The mounts are declared after the temporary folder, so they are destroyed before it.
    platform::ScopedBindMount inner(temp / "outside", temp / "tree/a/mnt");
    // Making a mount needs privileges that a test run may lack, so a failure here skips the test.
    // Once this one has worked, a failure of the second is an error.
    if (!inner.Made()) GTEST_SKIP() << inner.Error();
    platform::ScopedBindMount whole(temp / "outside", temp / "top");
    ASSERT_TRUE(whole.Made()) << whole.Error();
    // A trailing slash does not hide the mount point, and a missing path answers false.
    EXPECT_TRUE(platform::IsMountPoint(temp / "tree/a/mnt/"));
    EXPECT_FALSE(platform::IsMountPoint(temp / "tree/a"));
    EXPECT_FALSE(platform::IsMountPoint(temp / "missing"));

    std::vector<std::string> mounts;
    // The answer is false because the mount point and the folders above it remain. The walk still
    // goes on around it: b.txt, which lies beside it, is removed.
    EXPECT_FALSE(platform::RemoveTree(temp / "tree", &mounts));
    EXPECT_EQ(mounts, std::vector<std::string>{temp / "tree/a/mnt"});
    EXPECT_FALSE(Exists(temp / "tree/a/b.txt"));
    // The tree's own root, and the same folder met by a mask.
    mounts.clear();
    // Both calls append to the list, so after the clear it ends with the same mount point twice.
    // The mask matches "top", yet the count is 0 because nothing was removed.
    EXPECT_FALSE(platform::RemoveTree(temp / "top", &mounts));
    EXPECT_EQ(platform::RemoveMatchingEntries(
                  temp.path(), platform::EntryKind::Folders, [](const std::string& name) { return name == "top"; },
                  &mounts),
              0);
    EXPECT_EQ(mounts, (std::vector<std::string>{temp / "top", temp / "top"}));
    EXPECT_TRUE(Exists(temp / "outside/photo.jpg"));
}

// Removals beneath a root reach their name from the root down: a link on
// the way stops them (here a link in the root to a folder outside), and so
// does a path that does not lie in the root as written.
TEST(TreeRemoval, BeneathARootNoLinkIsFollowed) {
    testsupport::TempFolder temp;
    const std::string root = temp / "root";
    Put(temp / "outside/keep.txt");
    Put(root + "/a/b.txt");
    fs::create_directories(root + "/a/c");
    fs::create_directory_symlink(temp / "outside", root + "/link");
    struct Case {
        const char* name;
        // The three removals share one signature, so a single table can drive them all.
        platform::BeneathRemoval (*remove)(const std::string&, const std::string&);
        std::string path;
        bool gone;
        int error;
        std::string stoppedAt;
    };
    // The cases run in order on one tree, so the link itself goes last, after those that need it.
    // A link met on the way gives ELOOP and is named in stoppedAt; a link that is itself the
    // wanted empty folder gives ELOOP with no name. A trailing slash makes the path invalid, while
    // the same link without it is removed. A missing parent folder counts as gone, with error 0.
    const Case cases[] = {
        {"file through the link", platform::RemoveNameBeneath, root + "/link/keep.txt", false, ELOOP, root + "/link"},
        {"the link written as a folder", platform::RemoveTreeBeneath, root + "/link/", false, EINVAL, ""},
        {"empty folder that is the link", platform::RemoveEmptyFolderBeneath, root + "/link", false, ELOOP, ""},
        {"outside the root", platform::RemoveNameBeneath, temp / "outside/keep.txt", false, EINVAL, ""},
        {"\"..\" out of the root", platform::RemoveNameBeneath, root + "/../outside/keep.txt", false, EINVAL, ""},
        {"folder still holding one", platform::RemoveEmptyFolderBeneath, root + "/a", false, ENOTEMPTY, ""},
        {"beneath a missing folder", platform::RemoveNameBeneath, root + "/missing/x", true, 0, ""},
        {"a file", platform::RemoveNameBeneath, root + "/a/b.txt", true, 0, ""},
        {"the link itself, as a link", platform::RemoveTreeBeneath, root + "/link", true, 0, ""},
    };
    for (const Case& c : cases) {
        const platform::BeneathRemoval outcome = c.remove(root, c.path);
        EXPECT_EQ(outcome.gone, c.gone) << c.name;
        EXPECT_EQ(outcome.error, c.error) << c.name;
        EXPECT_EQ(outcome.stoppedAt, c.stoppedAt) << c.name;
        // Checked after each case, so a loss outside the root is reported under the name of the
        // case that caused it.
        EXPECT_TRUE(Exists(temp / "outside/keep.txt")) << c.name;
    }
    EXPECT_FALSE(Exists(root + "/a/b.txt"));
    EXPECT_FALSE(Exists(root + "/link"));
    // The root may be given as the path to work on too. Only "a" is left, now holding just the
    // empty folder "c".
    EXPECT_EQ(platform::ListFolderEntriesBeneath(root, root, platform::EntryKind::Folders),
              std::vector<std::string>{"a"});
    // The order matters: removing "a" empties the root, and only then can the root itself go as an
    // empty folder.
    EXPECT_TRUE(platform::RemoveTreeBeneath(root, root + "/a").gone);
    EXPECT_TRUE(platform::RemoveEmptyFolderBeneath(root, root).gone);
}

// Below a root nothing on another mount is reached, however deep; the root
// itself may be a mount point.
TEST(TreeRemoval, BeneathARootNoMountIsCrossed) {
    testsupport::TempFolder temp;
    const std::string root = temp / "root";
    Put(temp / "outside/keep.txt");
    fs::create_directories(root + "/bound");
    fs::create_directories(root + "/tmp");
    fs::create_directories(temp / "mounted");
    // The two mounts differ on purpose: a bind mount keeps the device number of its source, while
    // a tmpfs has its own. Comparing device numbers alone would miss the first.
    platform::ScopedBindMount bound(temp / "outside", root + "/bound");
    if (!bound.Made()) GTEST_SKIP() << bound.Error();
    platform::ScopedTmpfsMount tmpfs(root + "/tmp");
    ASSERT_TRUE(tmpfs.Made()) << tmpfs.Error();
    platform::ScopedBindMount mountedRoot(temp / "outside", temp / "mounted");
    ASSERT_TRUE(mountedRoot.Made()) << mountedRoot.Error();
    // Written after the mount is made, so the file lies on the tmpfs and not in the folder hidden
    // beneath it.
    Put(root + "/tmp/d/e.txt");

    // A mount point on the way to the name gives EXDEV and is named in stoppedAt, as a link on the
    // way is with ELOOP.
    platform::BeneathRemoval outcome = platform::RemoveNameBeneath(root, root + "/bound/keep.txt");
    EXPECT_EQ(outcome.error, EXDEV);
    EXPECT_EQ(outcome.stoppedAt, root + "/bound");
    outcome = platform::RemoveTreeBeneath(root, root + "/tmp/d");
    EXPECT_EQ(outcome.error, EXDEV);
    EXPECT_EQ(outcome.stoppedAt, root + "/tmp");
    // The mount points themselves are named, not removed.
    for (const std::string& mountPoint : {root + "/bound", root + "/tmp"}) {
        // Here the mount point is the target and not a step on the way. The error stays 0 and the
        // path goes into mountPoints, so error 0 alone does not mean the folder is gone.
        outcome = platform::RemoveEmptyFolderBeneath(root, mountPoint);
        EXPECT_FALSE(outcome.gone) << mountPoint;
        EXPECT_EQ(outcome.error, 0) << mountPoint;
        EXPECT_EQ(outcome.mountPoints, std::vector<std::string>{mountPoint});
        platform::BeneathRemoval why;
        // An empty listing could also mean an empty folder; the outcome passed in tells the two
        // apart.
        EXPECT_TRUE(
            platform::ListFolderEntriesBeneath(root, mountPoint, platform::EntryKind::NonFolders, &why).empty());
        EXPECT_EQ(why.mountPoints, std::vector<std::string>{mountPoint});
    }
    EXPECT_TRUE(Exists(root + "/tmp/d/e.txt"));
    EXPECT_TRUE(Exists(temp / "outside/keep.txt"));
    // A root that is itself a mount point: what it holds goes.
    EXPECT_EQ(platform::ListFolderEntriesBeneath(temp / "mounted", temp / "mounted", platform::EntryKind::NonFolders),
              std::vector<std::string>{"keep.txt"});
    // "mounted" shows the same folder as "outside", so removing the file through it removes the
    // only copy, which the next check confirms.
    EXPECT_TRUE(platform::RemoveNameBeneath(temp / "mounted", temp / "mounted/keep.txt").gone);
    EXPECT_FALSE(Exists(temp / "outside/keep.txt"));
}

TEST(TreeRemoval, PrivateFoldersAndCanonicalPaths) {
    testsupport::TempFolder temp;
    const std::string folder = platform::MakePrivateFolder(temp.path(), "Remquill-");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(testsupport::ModeOf(folder), 0700u);
    EXPECT_EQ(fs::path(folder).filename().string().substr(0, 9), "Remquill-");
    // The path goes up from the folder and back into it by name. Both sides are made canonical,
    // since the temporary folder's own path may contain links.
    EXPECT_EQ(platform::CanonicalPath(folder + "/../" + fs::path(folder).filename().string()),
              platform::CanonicalPath(folder));
    // Failure is told by an empty string, both for a path that does not exist and for a private
    // folder whose parent is missing.
    EXPECT_EQ(platform::CanonicalPath(temp / "missing"), "");
    EXPECT_EQ(platform::MakePrivateFolder(temp / "missing", "x"), "");
}

TEST(TrustedFile, OwnerModeAndKind) {
    testsupport::TempFolder temp;
    const std::string file = temp / "lib.so";
    Put(file);
    // The mode is set explicitly because the umask decides what a new file gets. 0644 has no
    // execute bit, so the file passes the plain check but not the one for Run; 0755 passes both.
    chmod(file.c_str(), 0644);
    EXPECT_TRUE(platform::IsTrustedFile(file));
    EXPECT_FALSE(platform::IsTrustedFile(file, platform::TrustedUse::Run));
    chmod(file.c_str(), 0755);
    EXPECT_TRUE(platform::IsTrustedFile(file, platform::TrustedUse::Run));
    // Each mode adds one write bit to 0755: 0775 for the group, 0757 for others. Either is enough
    // for a refusal.
    for (unsigned mode : {0775u, 0757u}) {
        chmod(file.c_str(), mode);
        EXPECT_FALSE(platform::IsTrustedFile(file)) << std::oct << mode;
    }
    // Back to an accepted mode, so the refusals below do not come from the write bits left by the
    // loop.
    chmod(file.c_str(), 0755);
    EXPECT_FALSE(platform::IsTrustedFile("lib.so"));
    EXPECT_FALSE(platform::IsTrustedFile(temp.path()));
    // Only root can give a file away, so other accounts leave this part out. The mode is still
    // 0755, which leaves the owner as the reason for the refusal.
    if (geteuid() == 0) {
        // Another account's file.
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(platform::IsTrustedFile(file));
    }
}

TEST(UserFolders, DocumentsAndApplications) {
    testsupport::TempFolder temp;
    // HOME points into the temporary folder, so the expected paths do not depend on the account
    // running the test.
    testsupport::ScopedEnv home("HOME", temp.path().c_str());
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", (temp / "config").c_str());
    testsupport::ScopedEnv data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(platform::UserDocumentsFolder(), temp / "Documents");
    // Put is used for the missing config folder it creates; its content is replaced at once by the
    // next line.
    Put(temp / "config/user-dirs.dirs");
    // The comment line is skipped and $HOME is expanded. Dokumente is never created, so the
    // configured path is answered whether or not it exists. An absolute path, as in the next file
    // content, is taken as it stands.
    testsupport::WriteFile(temp / "config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(platform::UserDocumentsFolder(), temp / "Dokumente");
    testsupport::WriteFile(temp / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(platform::UserDocumentsFolder(), "/srv/docs");
    EXPECT_EQ(platform::UserApplicationsFolder(), temp / ".local/share/applications");
    testsupport::ScopedEnv dataSet("XDG_DATA_HOME", "/x/data");
    EXPECT_EQ(platform::UserApplicationsFolder(), "/x/data/applications");
    EXPECT_TRUE(platform::IsAccountHomeFolder(temp.path()));
    // Only binding for root, whose home folder must be recognised even though HOME points
    // elsewhere. For other accounts the second half makes the check pass.
    EXPECT_TRUE(platform::IsAccountHomeFolder("/root") || geteuid() != 0);
    EXPECT_FALSE(platform::IsAccountHomeFolder(temp / "Documents"));
}

}  // namespace
