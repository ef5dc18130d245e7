// The removal tools: trees, masks, helper names, the menu entry, the
// download component and the plug-in entries.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Platform/fs/TreeRemoval.h"
#include "Platform/fs/UserFolders.h"
#include "tests/uninstaller/FakeInstallation.h"
#include "uninstaller/ListedEntryRemoval.h"
#include "uninstaller/RemovalScope.h"
#include "uninstaller/RemovalTools.h"
#include "uninstaller/SelfDeletingScript.h"

namespace {

using uninstallertest::Put;
using uninstallertest::SetKey;
namespace fs = std::filesystem;

bool Exists(const std::string& path) { return uninstallertest::FakeInstallation::Exists(path); }

// Members are built in the order they are declared, and that order matters. The two registry
// variables need the path of temp, and scope needs report. Each test therefore works on its own
// registry files inside its own folder, so the keys it sets reach neither the real settings nor
// the next test.
class RemovalTools : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    testsupport::ScopedEnv machine{"OZMAR_MACHINE_REGISTRY", (temp / "machine.reg").c_str()};
    testsupport::ScopedEnv user{"OZMAR_USER_REGISTRY", (temp / "user.reg").c_str()};
    RemovalReport report{false};
    RemovalScope scope{report};
};

TEST_F(RemovalTools, DeleteDirectoryTreeRefusesShortSystemAndHomePaths) {
    Put(temp / "home/me/file");
    testsupport::ScopedEnv home("HOME", (temp / "home/me").c_str());
    // Refused paths are passed over quietly, so a refusal shows only in what still exists
    // afterwards. The list covers the empty path, very short ones and system folders, with and
    // without a closing slash.
    for (const char* path : {"", "C:\\", "/tm", "/", "/tmp", "/tmp/", "/usr"}) DeleteDirectoryTree(path);
    // The closing slash must not hide that this is the folder HOME names.
    DeleteDirectoryTree((temp / "home/me/").c_str());
    EXPECT_TRUE(Exists(temp / "home/me/file"));
    EXPECT_TRUE(Exists("/tmp"));
    EXPECT_EQ(RemovableTreePath("/tmp"), "");
    EXPECT_EQ(RemovableTreePath(temp / "home/me"), "");
    // The path ends in ".." below a folder that does not exist. It gives no removable path,
    // although the plain spelling of temp/home is removed at the end of this test.
    EXPECT_EQ(RemovableTreePath(temp / "home/x/.."), "");
    // The last component is not resolved: a link stays a link.
    fs::create_directory_symlink(temp / "home", temp / "link");
    // The folder above the link is resolved and the closing slash dropped, but the link's own name
    // stays. Resolving it too would turn the removal of a link into the removal of its target.
    EXPECT_EQ(RemovableTreePath(temp / "link/"), platform::CanonicalPath(temp.path()) + "/link");
    DeleteDirectoryTree((temp / "link").c_str());
    EXPECT_FALSE(Exists(temp / "link"));
    EXPECT_TRUE(Exists(temp / "home/me/file"));
    DeleteDirectoryTree((temp / "home").c_str());
    EXPECT_FALSE(Exists(temp / "home"));
}

TEST_F(RemovalTools, MasksMatchInTheFolderOnly) {
    // Each name tests one rule: letter case, text after the mask's end, a subfolder, the number of
    // characters "?" stands for, and a real "*" in a file name.
    for (const char* name : {"a.log", "B.LOG", "c.log.txt", "sub/d.log", "ssce01u.tlx", "ssce1u.tlx", "x*.old1"})
        Put(temp / "f/" + name);
    // With false as the last argument only the folder itself is searched, so sub/d.log stays.
    // "*.log" must match the whole name whatever its case: B.LOG goes and c.log.txt stays.
    DeleteTreeByMask((temp / "f/").c_str(), "*.log", false);
    // Each "?" takes exactly one character: "01" fits in ssce01u.tlx, while ssce1u.tlx has only
    // one character in that place.
    DeleteTreeByMask((temp / "f/").c_str(), "ssce??u.tlx", false);
    for (const char* gone : {"a.log", "B.LOG", "ssce01u.tlx"}) EXPECT_FALSE(Exists(temp / "f/" + gone)) << gone;
    for (const char* stays : {"c.log.txt", "sub/d.log", "ssce1u.tlx"}) EXPECT_TRUE(Exists(temp / "f/" + stays));
    // With true the search goes down into sub, and the folder goes too once d.log has left it
    // empty.
    DeleteTreeByMask((temp / "f/").c_str(), "*.log", true);
    EXPECT_FALSE(Exists(temp / "f/sub"));
    // A configured name's own '*' is taken literally.
    Put(temp / "f/xy.old1");
    // The literal part matches only the two characters "x*", and the wild part then takes ".old1".
    // If "x*" were read as a mask, xy.old1 would be deleted as well.
    DeleteFilesByMask((temp / "f/").c_str(), NameMask().Literal("x*").Wild(".old*"));
    EXPECT_FALSE(Exists(temp / "f/x*.old1"));
    EXPECT_TRUE(Exists(temp / "f/xy.old1"));
    EXPECT_TRUE(NameMask::Wildcards("*.st?_wy").Matches("Summer.st1_wy"));
    EXPECT_FALSE(NameMask::Wildcards("*.st?_wy").Matches("Summer.st_wy"));
}

TEST_F(RemovalTools, HelperNamesAreFreeAndLeaveNothing) {
    const std::string name = std::string(MakeUniqueHelperName((temp / "TW%d.bin").c_str()));
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.substr(0, (temp / "TW").size()), temp / "TW");
    // The name is only chosen, not reserved: no file has been created under it.
    EXPECT_FALSE(Exists(name));
    // '%' elsewhere in the folder is no format.
    EXPECT_FALSE(std::string(MakeUniqueHelperName((temp / "%s%n/AU%d.sh").c_str())).size() > 0);
    // The previous call gave an empty name because its folder does not exist. This folder does
    // exist, and its "%s" must come through unchanged while the "%d" in the file name is filled
    // in.
    fs::create_directory(temp / "%s");
    EXPECT_NE(std::string(MakeUniqueHelperName((temp / "%s/AU%d.sh").c_str())).find("/%s/AU"), std::string::npos);
    CString documents;
    GetSpecialFolderPath(CSIDL_PERSONAL, documents);
    EXPECT_EQ(std::string(documents), platform::UserDocumentsFolder());
    // The string still holds the documents path from the call before, so this also checks that an
    // id without a folder clears it.
    GetSpecialFolderPath(0x26, documents);
    EXPECT_TRUE(documents.IsEmpty());
}

// A listed folder that the finishing script will not empty is named with
// what keeps it: files the installation did not list, or only names that
// the report gives a reason of their own for (a mount point, say).
TEST_F(RemovalTools, AFolderLeftForTheScriptIsNamedWithWhatKeepsIt) {
    // The expected entries are compared as text, so the root is resolved first in case the
    // temporary folder is reached through a link.
    const std::string root = platform::CanonicalPath(temp.path());
    Put(root + "/Named/Mount/x");
    Put(root + "/Unlisted/stray.txt");
    Put(root + "/Outer/Inner/Mount/x");
    Put(root + "/Program/Remquill");  // the program file, which the script removes
    // This path is reported with a closing slash and the next one without, and both must be
    // recognised when the folders around them are judged.
    report.Left(root + "/Named/Mount/", LeftReason::MountPoint);
    report.Left(root + "/Outer/Inner/Mount", LeftReason::MountPoint);
    // Outer holds nothing but Inner, which comes before it in the list and gets an entry of its
    // own. Outer is therefore expected as HoldsNamed and not as NotEmpty.
    const std::list<std::string> deferred = {root + "/Named", root + "/Unlisted", root + "/Outer/Inner",
                                             root + "/Outer", root + "/Program"};
    ReportFoldersLeftForScript(deferred, root + "/Program/Remquill", report);
    // The two mount points come first, as reported above, followed by the folders in list order.
    // Program has no entry, because the only file in it is the one the script removes.
    EXPECT_EQ(report.LeftEntries(), (std::vector<LeftEntry>{{root + "/Named/Mount/", LeftReason::MountPoint, ""},
                                                            {root + "/Outer/Inner/Mount", LeftReason::MountPoint, ""},
                                                            {root + "/Named", LeftReason::HoldsNamed, ""},
                                                            {root + "/Unlisted", LeftReason::NotEmpty, ""},
                                                            {root + "/Outer/Inner", LeftReason::HoldsNamed, ""},
                                                            {root + "/Outer", LeftReason::HoldsNamed, ""}}));
}

TEST_F(RemovalTools, StartMenuEntry) {
    testsupport::ScopedEnv data("XDG_DATA_HOME", (temp / "data").c_str());
    const std::string menu = temp / "data/applications/Ozmarplex";
    Put(menu + "/Product Menu.desktop");
    Put(menu + "/Other/x.desktop");
    // Another item in the menu folder keeps everything in place, even the product's own entry.
    // Once Other is gone, the same call removes the entry and the folder.
    RemoveStartMenuFolder(scope);
    EXPECT_TRUE(Exists(menu + "/Product Menu.desktop"));
    fs::remove_all(menu + "/Other");
    RemoveStartMenuFolder(scope);
    EXPECT_FALSE(Exists(menu));
    // The Explorer value names another menu folder.
    const std::string programs = temp / "Programs";
    Put(programs + "/Ozmarplex/Product Menu.desktop");
    SetKey(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "");
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                  KEY_ALL_ACCESS, &key);
    // The size of a REG_SZ value includes the closing null, hence the added one.
    RegSetValueExA(key, "Programs", 0, REG_SZ, reinterpret_cast<const BYTE*>(programs.c_str()),
                   static_cast<DWORD>(programs.size() + 1));
    RegCloseKey(key);
    RemoveStartMenuFolder(scope);
    EXPECT_FALSE(Exists(programs + "/Ozmarplex"));
}

TEST_F(RemovalTools, DownloadComponent) {
    const std::string key = "Software\\Dorvik System Software\\QV - Download\\1.0\\InstDir";
    SetKey(HKEY_LOCAL_MACHINE, key, "C:\\");
    // A drive root as the recorded folder is refused, and the key then stays as well.
    RemoveDownloadComponent(scope);
    EXPECT_TRUE(uninstallertest::KeyExists(HKEY_LOCAL_MACHINE, key));
    const std::string folder = temp / "Download/";
    for (const char* name : {"a.qva", "b.qva", "qvd.ini"}) Put(folder + name);
    SetKey(HKEY_LOCAL_MACHINE, key, folder);
    RemoveDownloadComponent(scope);
    EXPECT_FALSE(Exists(folder));
    // The key is removed from "QV - Download" down, two levels above the InstDir key that held the
    // folder.
    EXPECT_FALSE(uninstallertest::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\QV - Download"));
}

TEST_F(RemovalTools, PluginEntries) {
    const std::string base = "Software\\Dorvik System Software\\Quorvantel Gallery\\";
    for (const char* path : {"A", "B", "C"}) EXPECT_TRUE(AddPluginPathEntry(path));
    // Adding a path already listed succeeds, and the single removal of B that follows leaves no B
    // behind. Removing the unknown Z also counts as success.
    EXPECT_TRUE(AddPluginPathEntry("B"));
    EXPECT_TRUE(RemovePluginPathEntry("B"));
    EXPECT_TRUE(RemovePluginPathEntry("Z"));
    char buffer[64];
    // Positions count from zero. With B gone, C has moved up from Path_0002 to Path_0001, so the
    // numbering has no gap and the last key no longer exists.
    ASSERT_TRUE(FindPluginPath(buffer, sizeof buffer, 1));
    EXPECT_STREQ(buffer, "C");
    EXPECT_FALSE(uninstallertest::KeyExists(HKEY_LOCAL_MACHINE, base + "1.0\\Plugins\\Path_0002"));
    // Two entries under "0.2.1" and one under "1.0".
    SetKey(HKEY_LOCAL_MACHINE, base + "0.2.1\\Plugins\\Path_0000", "old0");
    SetKey(HKEY_LOCAL_MACHINE, base + "0.2.1\\Plugins\\Path_0001", "old1");
    EXPECT_TRUE(RemovePluginPathEntry("C"));
    // The positions run on across the versions: old0 and old1 under "0.2.1" take 0 and 1, A under
    // "1.0" takes 2, and 3 is past the end.
    ASSERT_TRUE(FindPluginPath(buffer, sizeof buffer, 2));
    EXPECT_STREQ(buffer, "A");
    EXPECT_FALSE(FindPluginPath(buffer, sizeof buffer, 3));
}

TEST(SelfDeletingScript, GoldenText) {
    // A single quote cannot stand inside single quotes in the shell, so the text is closed, an
    // escaped quote added and the text opened again.
    EXPECT_EQ(ShellQuote("/a b/it's"), "'/a b/it'\\''s'");
    SelfDeletingScript script;
    script.Begin("/tmp/Remquill-x/TW12.bin", 77, "/opt/Q uo/Rem'quill");
    // The inner folder must come first, since rmdir removes only empty folders. Its closing slash
    // is dropped in the script.
    std::list<std::string> folders{"/opt/Q uo/Busy/", "/opt/Q uo"};
    script.AppendDeferredFolderRemoval(folders);
    // The call takes the folders over and leaves the caller's list empty.
    EXPECT_TRUE(folders.empty());
    script.End("/tmp/Remquill-x/AU3.sh", "/tmp/Remquill-x");
    // The order of the lines matters: the wait for process 77 comes before any removal, and the
    // script's own folder goes last, after the wait program and the script file have left it.
    EXPECT_EQ(script.Text(),
              "cd /\n"
              "'/tmp/Remquill-x/TW12.bin' 77\n"
              "rm -f -- '/tmp/Remquill-x/TW12.bin'\n"
              "rm -f -- '/opt/Q uo/Rem'\\''quill'\n"
              "rmdir -- '/opt/Q uo/Busy'\n"
              "rmdir -- '/opt/Q uo'\n"
              "rm -f -- '/tmp/Remquill-x/AU3.sh'\n"
              "rmdir -- '/tmp/Remquill-x'\n");
}

}  // namespace
