/*
 * Drives the registry functions against two text files, one for the machine and one for the user,
 * whose paths come from environment variables. Most tests create keys through the fixture's
 * helpers, change them through the returned handles and then look at result codes, at values read
 * back or at the bytes of the store file. The later tests deal with sharing: how often a store is
 * parsed, and what readers and writers in other threads and processes see. Handles returned by
 * Create belong to the caller and have to be closed.
 */
#include "Platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/qvimage/RegistryKeys.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

// Redirects both stores for one test. The folder, the paths and the variables must stay in this
// order, since each is built from the one before.
class RegistryTest : public ::testing::Test {
protected:
    // Both stores in folders that do not exist yet.
    TempFolder folder_;
    std::string machineStore_ = folder_ / "machine/registry";
    std::string userStore_ = folder_ / "user/ozmar/registry";
    ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", machineStore_.c_str()};
    ScopedEnv user_{"OZMAR_USER_REGISTRY", userStore_.c_str()};

    // Opens the key if it exists and creates it with its parents otherwise; the disposition tells
    // which. It uses EXPECT because ASSERT cannot be used in a function that returns a value, so
    // after a failure the caller may go on with a null handle.
    HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                  disposition),
                  ERROR_SUCCESS)
            << path;
        return key;
    }

    // Stores the text without a terminating zero, so the stored size is exactly the length of the
    // text.
    static void SetString(HKEY key, const char* name, const std::string& text) {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                                 static_cast<DWORD>(text.size())),
                  ERROR_SUCCESS);
    }

    // Builds the result from the reported size, so a terminator stored with the value would show
    // up in it. A value over 256 bytes also reads as "<missing>".
    static std::string GetString(HKEY key, const char* name) {
        char data[256];
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS) {
            return "<missing>";
        }
        return std::string(data, size);
    }

    // Checks that the listing ends because the items ran out; another error would otherwise pass
    // for a short list.
    static std::vector<std::string> Subkeys(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        for (DWORD index = 0;; ++index) {
            // Set again for each index because the call replaces it with the length of the name.
            DWORD size = sizeof name;
            const LONG result = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (result != ERROR_SUCCESS) {
                EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
                return names;
            }
            names.emplace_back(name, size);
        }
    }
};

TEST_F(RegistryTest, KeysAndValuesPersistInReadableStores) {
    DWORD disposition = 0;
    SECURITY_ATTRIBUTES everyone{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Ozmar\\Viewer", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, &everyone, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetString(key, nullptr, "C:\\Data");  // the default value, without terminator
    const DWORD count = 42;
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4), ERROR_SUCCESS);
    // Holds bytes that a line of text cannot carry plainly: a zero, a control character, a byte
    // above ASCII and a blank at the end.
    const BYTE blob[] = {0, 1, 0xFF, ' '};
    ASSERT_EQ(RegSetValueExA(key, "Odd Name@", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // Eleven bytes are the ten characters and the terminating zero, which appears in the file as
    // the final "%00".
    ASSERT_EQ(RegSetValueExA(key, "Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(" %TEMP%\\x\xE4"), 11),
              ERROR_SUCCESS);
    // Names the same value in another case and with another type. The line keeps its position and
    // the spelling "Count", while its type goes from dword to sz.
    SetString(key, "count", "replaced keeps its place");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Parents get lines of their own, and "@" stands for the default value, which is why an "@"
    // inside a name is escaped. Blanks inside the data stay, but those in a name or at either end
    // of the data become "%20". The percent sign itself becomes "%25".
    EXPECT_EQ(testsupport::ReadFile(userStore_),
              "OZMAR-REGISTRY 1\n"
              "[Software]\n"
              "[Software\\Ozmar]\n"
              "[Software\\Ozmar\\Viewer]\n"
              "@ sz C:\\Data\n"
              "Count sz replaced keeps its place\n"
              "Odd%20Name%40 binary %00%01%FF%20\n"
              "Path expand_sz %20%25TEMP%25\\x%E4%00\n");
    EXPECT_EQ(testsupport::ModeOf(userStore_), 0600u);  // the security descriptor widens nothing
    EXPECT_EQ(testsupport::ModeOf(folder_ / "user/ozmar"), 0700u);

    // Opened again under another letter case, from what the file holds.
    key = Create(HKEY_CURRENT_USER, "SOFTWARE\\ozmar\\VIEWER", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(GetString(key, ""), "C:\\Data");
    EXPECT_EQ(GetString(key, "COUNT"), "replaced keeps its place");
    BYTE data[16];
    DWORD size = sizeof data;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "odd name@", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    // The explicit length of 4 is needed because the data starts with a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string("\0\1\xFF ", 4));
    RegCloseKey(key);

    key = Create(HKEY_LOCAL_MACHINE, "Software\\Ozmar");
    ASSERT_EQ(RegSetValueExA(key, "N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    // A dword is kept as a decimal number rather than as its four bytes.
    EXPECT_EQ(testsupport::ReadFile(machineStore_), "OZMAR-REGISTRY 1\n[Software]\n[Software\\Ozmar]\nN dword 42\n");
    // The machine's store can be read by other accounts, unlike the user's.
    EXPECT_EQ(testsupport::ModeOf(machineStore_), 0644u);
}

TEST_F(RegistryTest, QueriesReportSizesAndTooSmallBuffers) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Q");
    SetString(key, "Text", "abcdef");
    DWORD size = 0;
    DWORD type = 0;
    // Without a buffer the call just reports the type and the size needed.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, REG_SZ);
    char small[4] = "xyz";
    size = sizeof small;
    // Four bytes are too few for six, and the size then comes back as the six required, so a
    // caller can allocate and ask again.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    // A buffer without a size is refused, as its length would be unknown.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Other", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A null name means the default value, which this key has not been given.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumeratesKeysByNameAndValuesInOrder) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\E");
    // Created out of order and in mixed case, relative to an open key instead of a root.
    for (const char* name : {"b", "A", "c\xE4", "C"}) RegCloseKey(Create(key, name));
    EXPECT_EQ(Subkeys(key), (std::vector<std::string>{"A", "b", "C", "c\xE4"}));
    char name[2];
    DWORD nameSize = sizeof name;
    // Index 3 is the two-byte name "c\xE4", which needs a third byte for its terminator.
    EXPECT_EQ(RegEnumKeyExA(key, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // The names are out of alphabetical order, so that the listing below can show the order of
    // setting.
    SetString(key, "zeta", "1");
    SetString(key, "alpha", "22");
    SetString(key, "", "333");
    std::vector<std::string> values;
    for (DWORD index = 0;; ++index) {
        char valueName[16];
        DWORD valueNameSize = sizeof valueName;
        // Two bytes hold "1" and "22" but not "333". The last entry must still report its name and
        // full size along with the error.
        char data[2];
        DWORD dataSize = sizeof data;
        const LONG result = RegEnumValueA(key, index, valueName, &valueNameSize, nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS) break;
        ASSERT_TRUE(result == ERROR_SUCCESS || result == ERROR_MORE_DATA);
        values.push_back(std::string(valueName, valueNameSize) + ":" + std::to_string(dataSize) +
                         (result == ERROR_MORE_DATA ? " more" : ""));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"zeta:1", "alpha:2", ":3 more"}));

    // Lengths are in bytes and leave out terminators: "c\xE4" gives 2, "alpha" gives 5 and "333"
    // gives 3.
    DWORD subKeys = 0, maxSubKey = 0, valueCount = 0, maxValueName = 0, maxValue = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &valueCount,
                               &maxValueName, &maxValue, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 4u);
    EXPECT_EQ(maxSubKey, 2u);
    EXPECT_EQ(valueCount, 3u);
    EXPECT_EQ(maxValueName, 5u);
    EXPECT_EQ(maxValue, 3u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteRules) {
    HKEY parent = Create(HKEY_CURRENT_USER, "Software\\D\\Child\\Grandchild");
    RegCloseKey(parent);
    HKEY child = Create(HKEY_CURRENT_USER, "Software\\D\\Child");
    SetString(child, "v", "1");
    // Refused because "Grandchild" is still below it; the plain delete does not take subkeys
    // along.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\D\\Child"), ERROR_ACCESS_DENIED);
    // The name is looked up below the open handle and without regard to case.
    EXPECT_EQ(RegDeleteKeyA(child, "grandchild"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(child, "grandchild"), ERROR_FILE_NOT_FOUND);
    SetString(child, "w", "2");
    SetString(child, "x", "3");
    EXPECT_EQ(RegDeleteValueA(child, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(child, "V"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetString(child, "W"), "2");  // the values behind it are still found
    EXPECT_EQ(GetString(child, "x"), "3");
    EXPECT_EQ(RegDeleteValueA(child, "w"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(child, "x"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\d\\child"), ERROR_SUCCESS);
    // The handle outlives its key.
    EXPECT_EQ(RegQueryValueExA(child, "v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueExA(child, "v", 0, REG_SZ, nullptr, 0), ERROR_KEY_DELETED);
    RegCloseKey(child);
    // An empty path means the key of the handle itself.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);  // a root

    // Two branches below "a" and a sibling "e", so the deletion has to go down more than one level
    // and stop at the right place.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\T\\a\\b\\c"));
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\T\\a\\d"));
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\T\\e"));
    EXPECT_EQ(DeleteKeyAndAllSubkeys(HKEY_CURRENT_USER, "Software\\T\\a"), ERROR_SUCCESS);
    HKEY rest = Create(HKEY_CURRENT_USER, "Software\\T");
    EXPECT_EQ(Subkeys(rest), std::vector<std::string>{"e"});
    RegCloseKey(rest);
    EXPECT_EQ(DeleteKeyAndAllSubkeys(HKEY_CURRENT_USER, "Software\\T\\a"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, HandlesPathsAndAccess) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\None", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A leading backslash is refused, and so is the empty name between the two backslashes below,
    // while the single trailing one further down is accepted.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "a\\\\b", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x1234), "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);

    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\A"));
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\a\\", 0, KEY_READ, &key), ERROR_SUCCESS);
    // The refusal comes from the access asked for when the handle was opened; the same account can
    // write here through another handle.
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, nullptr, 0), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The first close made the handle invalid, so a second one is reported instead of passing
    // silently.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, UsersHoldsTheAccountsOwnHive) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\U");
    SetString(key, "v", "mine");
    RegCloseKey(key);
    const std::string uid = std::to_string(geteuid());
    // The hive is named after the effective user id and is the one entry listed.
    EXPECT_EQ(Subkeys(HKEY_USERS), std::vector<std::string>{uid});
    ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, (uid + "\\Software\\U").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, "v"), "mine");
    RegCloseKey(key);
    // Another account's hive looks absent when opened, but creating it is denied.
    EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, "S-1-5-18\\Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_USERS, "S-1-5-18", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    // The hive itself cannot be deleted, though keys below it can, as the next call shows.
    EXPECT_EQ(RegDeleteKeyA(HKEY_USERS, uid.c_str()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeleteKeyAndAllSubkeys(HKEY_USERS, (uid + "\\Software\\U").c_str()), ERROR_SUCCESS);
    // Both roots lead to the same store, so the deletion made through one shows in the other.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\U", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ReadsHandWrittenStoresAndRefusesDamagedOnes) {
    // Leaves out what the registry writes itself: the parents "A" and "A\\B" have no lines. It
    // also has "\r\n" line ends, a blank line, "[]" for the root key and a type given by its
    // number, "t7".
    testsupport::WriteFile(folder_ / "good", "OZMAR-REGISTRY 1\r\n\r\n[]\r\n@ sz root\r\n[A\\B\\c]\r\nn t7 x%00\r\n");
    ScopedEnv good("OZMAR_USER_REGISTRY", (folder_ / "good").c_str());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "a\\b\\c", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "n", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, 7u);
    RegCloseKey(key);
    // A root works as a key handle without being opened first.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, ""), "root");

    // In order: a wrong first line, an unknown format number, a value outside a key, two broken
    // escapes, a dword one above the 32-bit maximum, a name repeated in another case, an empty key
    // name, a backslash escaped inside a key name, an unclosed bracket, a value without a type and
    // a type number too large for 32 bits.
    const char* damaged[] = {
        "not a store\n",
        "OZMAR-REGISTRY 2\n",
        "OZMAR-REGISTRY 1\nv sz before any key\n",
        "OZMAR-REGISTRY 1\n[A]\nv sz bad%G1\n",
        "OZMAR-REGISTRY 1\n[A]\nv sz trailing%4\n",
        "OZMAR-REGISTRY 1\n[A]\nv dword 4294967296\n",
        "OZMAR-REGISTRY 1\n[A]\nv sz 1\nV sz 2\n",
        "OZMAR-REGISTRY 1\n[A\\\\B]\n",
        "OZMAR-REGISTRY 1\n[A%5CB]\n",
        "OZMAR-REGISTRY 1\n[A\n",
        "OZMAR-REGISTRY 1\n[A]\nnotype\n",
        "OZMAR-REGISTRY 1\n[A]\nv t99999999999 x\n",
    };
    const std::string path = folder_ / "damaged";
    ScopedEnv env("OZMAR_USER_REGISTRY", path.c_str());
    for (const char* contents : damaged) {
        SCOPED_TRACE(contents);
        testsupport::WriteFile(path, contents);
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_BADDB);
        // Writing must fail as well, or a new store would replace the damaged one and lose what
        // could still be rescued from it.
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, nullptr, 0), ERROR_BADDB);
        EXPECT_EQ(testsupport::ReadFile(path), contents);  // left as it was
    }
}

// A store is parsed once per change of its file, whoever changes it, and
// every change is seen.
TEST_F(RegistryTest, ParsesAStoreOncePerChangeAndSeesEveryChange) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Ozmar");
    SetString(key, "Name", "first");
    // Remembers the counter as it stands now, so the numbers expected below are running totals: 0,
    // 1, 2, 3 and 4.
    auto parsesSince = [start = platform::RegistryStoreParses()] { return platform::RegistryStoreParses() - start; };
    // Another process writes through the registry: the file is replaced.
    auto writeElsewhere = [](const char* text) {
        // The child's parses count in its own copy of the memory and do not reach this process's
        // counter.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HKEY other = nullptr;
            const bool ok =
                RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ozmar", 0, KEY_SET_VALUE, &other) == ERROR_SUCCESS &&
                RegSetValueExA(other, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                               static_cast<DWORD>(std::strlen(text))) == ERROR_SUCCESS;
            // Leaves without running destructors or the test framework's exit code; otherwise the
            // child could remove the temporary folder its parent still uses.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        // Waiting here makes sure the change is complete before the parent reads again.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };

    // What this process wrote is not parsed again, to read it or to change
    // it again (a registration makes hundreds of changes in a row).
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetString(key, "NAME"), "first");
    for (int i = 0; i < 10; ++i) SetString(key, "Count", std::to_string(i));
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Ozmar\\Sub"));
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Ozmar\\Sub"));  // there already: nothing to write
    SetString(key, "Count", "last");
    EXPECT_EQ(GetString(key, "Count"), "last");
    EXPECT_EQ(parsesSince(), 0u);

    writeElsewhere("second");
    EXPECT_EQ(GetString(key, "Name"), "second");
    // The second read has to be served from the tree parsed for the first.
    EXPECT_EQ(GetString(key, "Name"), "second");
    EXPECT_EQ(parsesSince(), 1u);

    // Rewritten in place at once, with the same length and inode.
    std::string text = testsupport::ReadFile(userStore_);
    // "third!" has six characters like "second", so the file's length gives no hint of the change.
    text.replace(text.find("second"), 6, "third!");
    testsupport::WriteFile(userStore_, text);
    EXPECT_EQ(GetString(key, "Name"), "third!");
    testsupport::WriteFile(userStore_, text);  // the same bytes again
    EXPECT_EQ(GetString(key, "Name"), "third!");
    // One parse for "third!" and none for the rewrite with equal bytes, on top of the one before.
    EXPECT_EQ(parsesSince(), 2u);

    // Once the file has stood still for a while, a call only looks at the
    // file's identity; a replacement still shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    EXPECT_EQ(GetString(key, "Name"), "third!");
    writeElsewhere("fourth");
    EXPECT_EQ(GetString(key, "Name"), "fourth");
    EXPECT_EQ(parsesSince(), 3u);

    // A damaged store is refused without being parsed at every call.
    testsupport::WriteFile(userStore_, "damaged\n");
    // The handle was opened while the store was good, yet it fails now: calls go by the present
    // state of the file. The second call shows that the failure is remembered too.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, nullptr, nullptr), ERROR_BADDB);
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, nullptr, nullptr), ERROR_BADDB);
    EXPECT_EQ(parsesSince(), 4u);
    RegCloseKey(key);
}

// Threads share the parsed stores: readers keep the tree they got while a
// writer's change replaces it.
TEST_F(RegistryTest, ThreadsReadWhileAnotherWrites) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Threads");
    SetString(key, "n", "0");
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            // Runs until the writer is done, so the number of reads varies from run to run.
            while (!done) {
                const std::string n = GetString(key, "N");
                // The values written are single digits. A missing value or a half-made change
                // would give some other text and be counted.
                if (n.size() != 1 || n[0] < '0' || n[0] > '9') ++bad;
            }
        });
    }
    for (char digit = '1'; digit <= '9'; ++digit) SetString(key, "n", std::string(1, digit));
    // Set after the last write. The readers use this function's variables by reference, so they
    // must be joined before it returns.
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(GetString(key, "n"), "9");
    RegCloseKey(key);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kProcesses = 4;
    constexpr int kValues = 25;
    // Made before the processes split, so the children just open it and compete over values alone.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Shared"));
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HKEY key = nullptr;
            bool ok = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS;
            for (int v = 0; ok && v < kValues; ++v) {
                // The process number keeps the names apart, from "0_0" to "3_24", so no child
                // overwrites another's value.
                const std::string name = std::to_string(p) + "_" + std::to_string(v);
                ok = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(name.data()),
                                    static_cast<DWORD>(name.size())) == ERROR_SUCCESS;
            }
            // A failed open or write ends the loop early and reaches the parent as exit status 1.
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    // The children run side by side; waiting starts after the last one has been launched.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Shared");
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // 4 processes with 25 values make 100. A writer that saved a tree read before another's change
    // would drop that change, and the count would be lower.
    EXPECT_EQ(values, static_cast<DWORD>(kProcesses * kValues));
    RegCloseKey(key);
}

}  // namespace
