// HKEY_CLASSES_ROOT as a view of "Software\Classes" in both stores.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Platform/qvimage/RegistryKeys.h"
#include "Platform/registry/Registry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

// Points both stores at paths inside a temporary folder for the length of one test. The members
// build on one another in declaration order: the folder, then the paths in it, then the variables
// that take those strings. Reordering them would read members not yet constructed.
class ClassesRoot : public ::testing::Test {
protected:
    TempFolder folder_;
    std::string machineStore_ = folder_ / "machine/registry";
    std::string userStore_ = folder_ / "user/registry";
    ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", machineStore_.c_str()};
    ScopedEnv user_{"OZMAR_USER_REGISTRY", userStore_.c_str()};

    // Creates the key along with missing parents and stores the text as its unnamed value. A
    // failed ASSERT leaves just this helper, so the calling test runs on and fails again at its
    // own expectations.
    static void SetText(HKEY root, const std::string& path, const std::string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The extra byte stores the terminating zero with the text, so "here" takes five bytes.
        ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Answers a marker text instead of an error code, so one comparison tells a missing key from a
    // key without a readable default value.
    static std::string GetText(HKEY root, const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
        // The zero fill ends the text even where the stored value has no terminator, as long as it
        // is shorter than the buffer.
        char data[256] = {};
        DWORD size = sizeof data;
        const LONG error = RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        return error == ERROR_SUCCESS ? std::string(data) : "<no value>";
    }

    // A missing key and a key without children both give an empty list.
    static std::vector<std::string> Subkeys(HKEY root, const std::string& path) {
        std::vector<std::string> names;
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
        for (DWORD index = 0;; ++index) {
            char name[256];
            // The call overwrites the size with the length of the name found, so it must be set
            // again for the next index.
            DWORD size = sizeof name;
            if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.emplace_back(name);
        }
        RegCloseKey(key);
        return names;
    }
};

TEST_F(ClassesRoot, ShowsTheUserClassesOverTheMachineClasses) {
    SetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Thing", "machine");
    SetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Thing\\Shared", "machine");
    SetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Thing\\MachineOnly", "m");
    SetText(HKEY_CURRENT_USER, "Software\\Classes\\Thing", "user");
    // Spelled with a small letter on purpose: it must meet the machine's "Shared" as the same key.
    SetText(HKEY_CURRENT_USER, "Software\\Classes\\Thing\\shared", "user");
    SetText(HKEY_CURRENT_USER, "Software\\Classes\\Thing\\UserOnly", "u");

    EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, "Thing"), "user");
    EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, "Thing\\Shared"), "user");
    EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, "Thing\\MachineOnly"), "m");
    // The two spellings of the shared key merge into one entry, shown as the user's store spells
    // it. The order ignores letter case; by bytes, "UserOnly" would come before "shared".
    EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT, "Thing"), (std::vector<std::string>{"MachineOnly", "shared", "UserOnly"}));
    EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, "Nothing"), "<no key>");
}

TEST_F(ClassesRoot, WritesToTheMachineStoreWhenItCanElseToTheUsers) {
    SetText(HKEY_CLASSES_ROOT, "Written", "here");
    EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Written"), "here");
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Classes\\Written"), "<no key>");

    // A machine store this account cannot write (its folder is a file): the
    // user's store takes the changes.
    testsupport::WriteFile(folder_ / "plain", "");
    // A path below a plain file cannot be created whatever rights the account has, so this also
    // holds when the tests run as root.
    const std::string blocked = folder_ / "plain/registry";
    // Overrides the fixture's variable from here to the end of the test; the registry has to
    // notice the new path without a restart.
    ScopedEnv machine{"OZMAR_MACHINE_REGISTRY", blocked.c_str()};
    SetText(HKEY_CLASSES_ROOT, "Other", "user side");
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Classes\\Other"), "user side");
    EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, "Other"), "user side");
}

TEST_F(ClassesRoot, DeletesAKeyFromBothStoresOnlyWhenTheViewHasNoSubkeys) {
    SetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Gone", "m");
    SetText(HKEY_CURRENT_USER, "Software\\Classes\\Gone\\Child", "u");
    // The machine's "Gone" has no child of its own. The user's "Child" shows through the view, and
    // that is enough to refuse the deletion.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Gone"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeleteKeyAndAllSubkeys(HKEY_CLASSES_ROOT, "Gone"), ERROR_SUCCESS);
    EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, "Gone"), "<no key>");
    EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Gone"), "<no key>");
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\Classes\\Gone"), "<no key>");
}

TEST_F(ClassesRoot, TreeWalkKeepsWhatTheCallerKeepsAndThePathToIt) {
    // "deep" does not match the filter used below; it has to survive because the key above it is
    // kept.
    SetText(HKEY_CURRENT_USER, "Software\\T\\a\\b\\dd\\deep", "kept");
    SetText(HKEY_CURRENT_USER, "Software\\T\\a\\b\\other", "x");
    SetText(HKEY_CURRENT_USER, "Software\\T\\a\\c", "x");
    SetText(HKEY_CURRENT_USER, "Software\\T\\z", "x");
    auto keepDd = [](const char* name) { return std::string(name) == "dd"; };
    // Keeping a key still counts as success. The unary plus turns the lambda, which captures
    // nothing, into a plain function pointer.
    EXPECT_EQ(platform::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\T", +keepDd), ERROR_SUCCESS);
    // "z" is gone, while "a" stays as part of the path to the kept key; the next two checks follow
    // that path down.
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software\\T"), std::vector<std::string>{"a"});
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software\\T\\a"), std::vector<std::string>{"b"});
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER, "Software\\T\\a\\b"), std::vector<std::string>{"dd"});
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Software\\T\\a\\b\\dd\\deep"), "kept");
}

}  // namespace
