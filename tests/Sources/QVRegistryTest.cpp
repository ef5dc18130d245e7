/*
 * Exercises QVRegistry and its CString twin QVRegistryMFC, mostly through their interfaces,
 * against registry stores and a settings file in a temporary folder. Settings go through the Set
 * and Get calls into an INI file, while the folder of that file and the user numbers are kept in
 * the registry. Init has to succeed first; the place of the settings then comes from RegisterPath
 * or from a file name given to Init. Tests change the current user by pointing OZMAR_USER_REGISTRY
 * at another store, with the machine store left in common. Many checks read the INI file or the
 * raw registry keys, so the stored format is pinned along with the returned values.
 */
#include "Sources/QVRegistry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "Platform/registry/Registry.h"
#include "Sources/QVRegistryMFC.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

// Every test gets its own machine store, user store and settings folder in a
// temporary folder.
class QVRegistryTest : public ::testing::Test {
protected:
    // Binds `registry` to the product Ozmar\Suite\1 (short id "OZ") with its
    // settings file in the temporary folder.
    void Open(QVIRegistry& registry) {
        // A failing ASSERT_EQ returns from Open only; the calling test carries on after the
        // failure has been recorded.
        ASSERT_EQ(registry.Init("Ozmar", "Suite", "1", "OZ", nullptr), QVREG_OK);
        // The folder goes into the machine store, so another object of the same product finds it
        // after Init alone, as the forked children below do.
        ASSERT_EQ(registry.RegisterPath(dir_.c_str()), QVREG_OK);
    }

    // Changes the user even for objects that are already open: NoUserNumberBeyondTheLargestInt
    // opens r_ once and gets a fresh user with each new store name. The setting is process-wide,
    // so it also holds for all calls that follow in the test.
    void UseUserStore(const std::string& name) { setenv("OZMAR_USER_REGISTRY", (dir_ + "/" + name).c_str(), 1); }

    // Reads the file anew on each call, so a text fetched before a write does not show it.
    // Velmoor.ini is the name used when Init gets no file name of its own.
    std::string IniText() const { return testsupport::ReadFile(dir_ + "/Velmoor.ini"); }

    // Takes the full path below the root, including "Software", unlike the names passed to the
    // registry calls of QVIRegistry, which are relative to the product's base key. A failed open
    // for whatever reason counts as absent.
    static bool KeyExists(HKEY root, const char* path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    // Has to stay the first member: dir_ and both store settings are built from it, and since
    // members are destroyed in reverse order the folder outlives everything that points into it.
    testsupport::TempFolder folder_;
    const std::string dir_ = folder_.path();
    // One store for the whole test, whatever user is current; this is what lets several users draw
    // their numbers from the same "LastUser".
    testsupport::ScopedEnv machineStore_{"OZMAR_MACHINE_REGISTRY", (folder_ / "machine.reg").c_str()};
    testsupport::ScopedEnv userStore_{"OZMAR_USER_REGISTRY", (folder_ / "user1.reg").c_str()};
    QVRegistry registry_;
    // Bound to registry_, so it has to be declared after it. Tests use registry_ directly just for
    // GetIniPath.
    QVIRegistry& r_ = registry_;
};

TEST_F(QVRegistryTest, SettingsLandInIniFileUnderPrefixedSectionAndKey) {
    Open(r_);
    EXPECT_EQ(r_.SetUserKey("View", "Width", 640), QVREG_OK);
    EXPECT_EQ(r_.SetMachineKey("View", "Mode", "dark"), QVREG_OK);

    const std::string ini = IniText();
    // The section name is the short id, the separator "_#_" and the caller's section, so "OZ" and
    // "View" give "OZ_#_View". Products with different short ids can thus use the same section
    // names.
    EXPECT_NE(ini.find("[OZ_#_View]\r\n"), std::string::npos) << ini;
    // User settings carry the user's number in the key, while the machine setting "Mode" below
    // keeps its plain name. That is how the settings of many users fit into one section.
    EXPECT_NE(ini.find("User0001_#_Width=640\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Mode=dark\r\n"), std::string::npos) << ini;

    // The numbering is kept in the registry: "LastUser" (machine), "User" (user).
    WyString number;
    EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "LastUser", number), QVREG_OK);
    EXPECT_STREQ(number, "0001");
    EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_CURRENT_USER, "User", number), QVREG_OK);
    EXPECT_STREQ(number, "0001");

    // A null text value deletes a machine setting.
    EXPECT_EQ(r_.SetMachineKey("View", "Mode", static_cast<const char*>(nullptr)), QVREG_OK);
    WyString mode;
    // Without a default, a deleted setting reports the same status as one that was never written.
    EXPECT_EQ(r_.GetMachineKey("View", "Mode", mode), QVREG_INI_NOT_READABLE);
}

TEST_F(QVRegistryTest, EachUserKeepsHisOwnNumber) {
    Open(r_);
    // The first user setting written is what hands out the number: the user store is still empty,
    // so this user becomes 0001.
    ASSERT_EQ(r_.SetUserKey("View", "Width", 100), QVREG_OK);

    UseUserStore("user2.reg");
    QVRegistry second;
    QVIRegistry& s = second;
    Open(s);
    // user2.reg holds no "User" value yet, so a new number is drawn: "LastUser" goes from 0001 to
    // 0002 in the shared machine store.
    ASSERT_EQ(s.SetUserKey("View", "Width", 200), QVREG_OK);

    const std::string ini = IniText();
    EXPECT_NE(ini.find("User0001_#_Width=100"), std::string::npos) << ini;
    EXPECT_NE(ini.find("User0002_#_Width=200"), std::string::npos) << ini;

    int width = 0;
    EXPECT_EQ(s.GetUserKey("View", "Width", &width), QVREG_OK);
    EXPECT_EQ(width, 200);
    UseUserStore("user1.reg");
    EXPECT_EQ(r_.GetUserKey("View", "Width", &width), QVREG_OK);
    EXPECT_EQ(width, 100);
    WyString last;
    // Still 0002 after switching back: a user with a number of his own does not advance the
    // counter.
    EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "LastUser", last), QVREG_OK);
    EXPECT_STREQ(last, "0002");
}

TEST_F(QVRegistryTest, NoUserNumberBeyondTheLargestInt) {
    Open(r_);
    // The new number is "LastUser" plus one and has to fit an int: 2147483646 gives 2147483647,
    // the next case would overflow, and the third text is already too large to convert.
    const struct {
        const char* lastUser;
        int result;
    } cases[] = {
        {"2147483646", QVREG_OK},  // the last number there is
        {"2147483647", QVREG_CONVERSION},
        {"99999999999", QVREG_CONVERSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastUser);
        // A store name per case makes each round start with a user who has no number; otherwise
        // the number from the first round would be reused and the counter never consulted.
        UseUserStore(std::string("new-") + c.lastUser + ".reg");
        // With false as the last argument an existing value is replaced, which is needed here
        // because earlier rounds have left their own "LastUser".
        ASSERT_EQ(r_.WriteKeyToRegistry(HKEY_LOCAL_MACHINE, "LastUser", c.lastUser, false), QVREG_OK);
        EXPECT_EQ(r_.SetUserKey("View", "Width", 1), c.result);
        WyString user;
        if (c.result == QVREG_OK) {
            EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_CURRENT_USER, "User", user), QVREG_OK);
            // Numbers longer than four digits are stored in full; the padding to four digits is
            // only a minimum width.
            EXPECT_STREQ(user, "2147483647");
            EXPECT_NE(IniText().find("User2147483647_#_Width=1"), std::string::npos);
        } else {
            // Nothing handed out, nothing written.
            EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_CURRENT_USER, "User", user), QVREG_KEY_MISSING);
            WyString last;
            EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "LastUser", last), QVREG_OK);
            // The counter keeps its old text, so a refused request uses up no number.
            EXPECT_STREQ(last, c.lastUser);
        }
    }
    // A user who has a number keeps using it.
    UseUserStore("new-2147483646.reg");
    // "LastUser" still holds 99999999999 from the last round, so drawing a number would fail.
    // Success shows that the user's own "User" value is looked up first.
    EXPECT_EQ(r_.SetUserKey("View", "Width", 2), QVREG_OK);
    EXPECT_NE(IniText().find("User2147483647_#_Width=2"), std::string::npos);
}

TEST_F(QVRegistryTest, ConcurrentProcessesNeverShareAUserNumber) {
    constexpr int kProcesses = 6;
    QVRegistry setup;
    Open(setup);  // registers the settings folder before the processes start
    // Six processes with six empty user stores draw from one machine store at the same time.
    // Reading "LastUser" and writing it back has to be one indivisible step between processes, or
    // two children could both see 0001 and both take 0002.
    pid_t children[kProcesses];
    for (int i = 0; i < kProcesses; ++i) {
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        // The child has to end inside this block. If it ran on, it would fork children of its own
        // and continue the parent's test.
        if (children[i] == 0) {
            // Set after the fork, so it alters the child's environment alone; the parent has to
            // select each store again when it reads the numbers.
            UseUserStore("child" + std::to_string(i) + ".reg");
            QVRegistry child;
            QVIRegistry& c = child;
            // Init is enough here, since the settings folder was registered by the parent. The &&
            // keeps SetUserKey from running on an object that failed to initialise.
            const bool ok = c.Init("Ozmar", "Suite", "1", "OZ", nullptr) == QVREG_OK &&
                            c.SetUserKey("View", "Child", i) == QVREG_OK;
            // The exit status is the child's only report, because a failed gtest check in the
            // child would not reach the parent. _exit also skips the exit handlers and stream
            // buffers inherited from the parent.
            _exit(ok ? 0 : 1);
        }
    }
    // All children have to be finished before their stores are read below.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> numbers;
    for (int i = 0; i < kProcesses; ++i) {
        UseUserStore("child" + std::to_string(i) + ".reg");
        WyString number;
        // r_ was never opened in this test, so it is bound here. Repeating Init on the same object
        // in later rounds is allowed.
        ASSERT_EQ(r_.Init("Ozmar", "Suite", "1", "OZ", nullptr), QVREG_OK);
        ASSERT_EQ(r_.ReadKeyFromRegistry(HKEY_CURRENT_USER, "User", number), QVREG_OK);
        numbers.insert(static_cast<const char*>(number));
    }
    // The set drops duplicates, so it reaches six entries only if no two children got the same
    // number.
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kProcesses));
    // Numbers padded to four digits sort as text in numeric order, so the last entry is the
    // largest. Six different numbers counted from 0001 and ending at 0006 also mean that none was
    // skipped.
    EXPECT_EQ(*numbers.rbegin(), "0006");
}

TEST_F(QVRegistryTest, TypedValuesRoundTripAndBadTextFailsConversion) {
    Open(r_);
    ASSERT_EQ(r_.SetMachineKey("T", "Bool", true), QVREG_OK);
    ASSERT_EQ(r_.SetMachineKey("T", "Int", -42), QVREG_OK);
    ASSERT_EQ(r_.SetMachineKey("T", "Double", 1e20), QVREG_OK);
    // Doubles are written in fixed notation with six decimals, not as "1e+20". The value 1e20 is
    // exactly representable in a double, which is why the exact comparison after reading it back
    // holds.
    EXPECT_NE(IniText().find("Double=100000000000000000000.000000\r\n"), std::string::npos);

    bool b = false;
    int i = 0;
    double d = 0;
    EXPECT_EQ(r_.GetMachineKey("T", "Bool", &b), QVREG_OK);
    EXPECT_TRUE(b);
    EXPECT_EQ(r_.GetMachineKey("T", "Int", &i), QVREG_OK);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(r_.GetMachineKey("T", "Double", &d), QVREG_OK);
    EXPECT_EQ(d, 1e20);

    // Texts that are not values of the type; the default forms give the default.
    ASSERT_EQ(r_.SetUserKey("T", "Bool", "TRUE"), QVREG_OK);
    ASSERT_EQ(r_.SetUserKey("T", "Int", "12abc"), QVREG_OK);
    ASSERT_EQ(r_.SetUserKey("T", "Big", "99999999999"), QVREG_OK);
    ASSERT_EQ(r_.SetUserKey("T", "Double", "1.5x"), QVREG_OK);
    // Reset because b is still true from the read above; the later EXPECT_TRUE can then only be
    // met by the default.
    b = false;
    EXPECT_EQ(r_.GetUserKey("T", "Bool", &b), QVREG_CONVERSION);
    // The whole text has to be a number: leading digits as in "12abc" are not accepted as 12.
    EXPECT_EQ(r_.GetUserKey("T", "Int", &i), QVREG_CONVERSION);
    EXPECT_EQ(r_.GetUserKey("T", "Big", &i), QVREG_CONVERSION);
    EXPECT_EQ(r_.GetUserKey("T", "Double", &d), QVREG_CONVERSION);
    // A missing setting and an unconvertible one have different codes, so a caller without a
    // default can tell them apart.
    EXPECT_EQ(r_.GetUserKey("T", "Missing", &i), QVREG_INI_NOT_READABLE);
    EXPECT_EQ(r_.GetUserKey("T", "Bool", true, &b), QVREG_OK);
    EXPECT_TRUE(b);
    // With a default, the unconvertible "12abc" yields 7 and QVREG_OK, so the status does not show
    // that the stored text was bad.
    EXPECT_EQ(r_.GetUserKey("T", "Int", 7, &i), QVREG_OK);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(r_.GetUserKey("T", "Double", 2.5, &d), QVREG_OK);
    EXPECT_EQ(d, 2.5);
}

TEST_F(QVRegistryTest, TextGettersWithDefaults) {
    Open(r_);
    ASSERT_EQ(r_.SetUserKey("S", "Name", "Anna"), QVREG_OK);
    // Room for five characters and the terminator: "Anna" needs 5 bytes and fits, "Default" needs
    // 8 and does not.
    char buffer[6];
    EXPECT_EQ(r_.GetUserKey("S", "Name", "Default", buffer, sizeof buffer), QVREG_OK);
    EXPECT_STREQ(buffer, "Anna");
    // The buffer is filled and terminated in spite of the error status, with as much of the
    // default as fits.
    EXPECT_EQ(r_.GetUserKey("S", "Other", "Default", buffer, sizeof buffer), QVREG_DEFAULT_TOO_LONG);
    EXPECT_STREQ(buffer, "Defau");
    EXPECT_EQ(r_.GetUserKey("S", "Other", "Def", buffer, sizeof buffer), QVREG_OK);
    EXPECT_STREQ(buffer, "Def");

    // The WyString form grows its buffer for long values.
    const std::string longText(1000, 'x');
    ASSERT_EQ(r_.SetMachineKey("S", "Long", longText.c_str()), QVREG_OK);
    WyString text;
    EXPECT_EQ(r_.GetMachineKey("S", "Long", "d", text), QVREG_OK);
    EXPECT_EQ(std::string(text), longText);
    // The default replaces the 1000 characters left in text by the previous read.
    EXPECT_EQ(r_.GetMachineKey("S", "Missing", "d", text), QVREG_OK);
    EXPECT_STREQ(text, "d");
}

TEST_F(QVRegistryTest, PathsEndWithASeparator) {
    Open(r_);
    ASSERT_EQ(r_.SetMachineKey("Locations", "Data", "C:\\Data"), QVREG_OK);
    ASSERT_EQ(r_.SetMachineKey("Locations", "Log", "/var/log/"), QVREG_OK);
    WyString path;
    // The separator is added on reading. "C:\Data" gets a backslash, while "/var/log/" below
    // already ends with a slash and stays as it is.
    EXPECT_EQ(r_.GetMachinePath("Locations", "Data", path), QVREG_OK);
    EXPECT_STREQ(path, "C:\\Data\\");
    EXPECT_EQ(r_.GetMachinePath("Locations", "Log", path), QVREG_OK);
    EXPECT_STREQ(path, "/var/log/");
    // A default path gets its separator in the same way as a stored one.
    EXPECT_EQ(r_.GetMachinePath("Locations", "None", "D:\\x", path), QVREG_OK);
    EXPECT_STREQ(path, "D:\\x\\");
    EXPECT_EQ(r_.GetMachinePath("Locations", "None", path), QVREG_INI_NOT_READABLE);

    // "C:\Data\" has 8 characters with the added separator, so 9 bytes are just enough and 8 are
    // one short for the terminator.
    char fits[9], full[8];
    EXPECT_EQ(r_.GetMachinePath("Locations", "Data", fits, sizeof fits), QVREG_OK);
    EXPECT_STREQ(fits, "C:\\Data\\");
    EXPECT_EQ(r_.GetMachinePath("Locations", "Data", full, sizeof full), QVREG_PATH_TOO_LONG);
}

TEST_F(QVRegistryTest, StatusCodesOfBadCalls) {
    char buffer[16];
    WyString text;
    int value = 0;
    // Not initialised yet.
    EXPECT_EQ(r_.SetMachineKey("S", "K", "v"), QVREG_NOT_INITIALIZED);
    EXPECT_EQ(r_.GetUserKey("S", "K", &value), QVREG_NOT_INITIALIZED);
    EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "K", text), QVREG_NOT_INITIALIZED);
    EXPECT_EQ(r_.RemoveAllEntriesFromRegistry(), QVREG_NOT_INITIALIZED);
    // A read with a default still gives the default.
    EXPECT_EQ(r_.GetMachineKey("S", "K", 5, &value), QVREG_OK);
    EXPECT_EQ(value, 5);

    Open(r_);
    EXPECT_EQ(r_.SetMachineKey("", "K", "v"), QVREG_BAD_ARGUMENTS);
    EXPECT_EQ(r_.SetMachineKey("S", nullptr, "v"), QVREG_BAD_ARGUMENTS);
    // An empty text is refused rather than stored; removing a machine setting takes a null text
    // instead.
    EXPECT_EQ(r_.SetUserKey("S", "K", ""), QVREG_BAD_ARGUMENTS);
    // The cast and the DWORD select the overload that takes a text buffer and its size.
    EXPECT_EQ(r_.GetMachineKey("S", "K", static_cast<char*>(nullptr), DWORD{16}), QVREG_BAD_ARGUMENTS);
    EXPECT_EQ(r_.GetMachineKey("S", "K", buffer, DWORD{0}), QVREG_BAD_ARGUMENTS);
    EXPECT_EQ(r_.RegisterPath(""), QVREG_BAD_ARGUMENTS);

    // Registry values: missing key, too small a buffer, a key without a value,
    // keeping an existing value.
    EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "Nothing", buffer, sizeof buffer), QVREG_KEY_MISSING);
    ASSERT_EQ(r_.WriteKeyToRegistry(HKEY_LOCAL_MACHINE, "Long", "0123456789abcdef", false), QVREG_OK);
    // The value has 16 characters and needs 17 bytes with its terminator, one more than the buffer
    // has.
    EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "Long", buffer, sizeof buffer), QVREG_BUFFER_TOO_SMALL);
    // The backslash makes "Child" a key below "Parent", and "Parent" is created on the way without
    // a value. Reading it therefore reports an unreadable key and not a missing one.
    ASSERT_EQ(r_.WriteKeyToRegistry(HKEY_LOCAL_MACHINE, "Parent\\Child", "v", false), QVREG_OK);
    EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "Parent", text), QVREG_KEY_NOT_READABLE);
    // True as the last argument protects an existing value; the status tells the caller that "new"
    // was not stored.
    EXPECT_EQ(r_.WriteKeyToRegistry(HKEY_LOCAL_MACHINE, "Long", "new", true), QVREG_KEPT_EXISTING);
    EXPECT_EQ(r_.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "Long", text), QVREG_OK);
    EXPECT_STREQ(text, "0123456789abcdef");
}

TEST_F(QVRegistryTest, ErrorTexts) {
    WyString text;
    // The status concerns the lookup itself, not the code asked about, so it is QVREG_OK for an
    // error code too.
    EXPECT_EQ(r_.GetError(-1, text), QVREG_OK);
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows:
    // the "be" of the next word would become part of it.
    EXPECT_STREQ(text,
                 "QVRegistry - Fehler: \xFC"
                 "bergebener Puffer zu klein f\xFCr Registry Eintrag");
    r_.GetError(-12, text);
    EXPECT_STREQ(text,
                 "QVRegistry - Fehler: Default l\xE4"
                 "nger als Platz in Ziel");
    r_.GetError(-13, text);
    EXPECT_STREQ(text,
                 "QVRegistry - Warnung: Existierender Registry-Key wurde nicht \xFC"
                 "berschrieben");
    for (int unknown : {0, -14, 3}) {
        r_.GetError(unknown, text);
        EXPECT_STREQ(text, "QVRegistry - Fehler: kein g\xFCltiger Fehlercode");
    }
    // Ten characters and the terminator, exactly the length of "QVRegistry". A message that is too
    // long is cut and still reported as QVREG_OK, unlike a path.
    char buffer[11];
    EXPECT_EQ(r_.GetError(-10, buffer, sizeof buffer), QVREG_OK);
    EXPECT_STREQ(buffer, "QVRegistry");
}

TEST_F(QVRegistryTest, InitBuildsBaseKeyFromNonEmptyParts) {
    // The empty product is left out together with its separator, which gives Software\A\3 and not
    // Software\A\\3.
    ASSERT_EQ(r_.Init("A", "", "3", "OZ", nullptr), QVREG_OK);
    ASSERT_EQ(r_.WriteKeyToRegistry(HKEY_CURRENT_USER, "K", "v", false), QVREG_OK);
    // Each named value is a registry key of its own below the base key, so its presence can be
    // checked by opening "K" as a key.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\A\\3\\K"));

    EXPECT_EQ(r_.Init(nullptr, nullptr, nullptr, "OZ", nullptr), QVREG_BAD_ARGUMENTS);
    EXPECT_EQ(r_.Init("A", "B", "1", nullptr, nullptr), QVREG_BAD_ARGUMENTS);
    // No part at all would put every key directly under "Software".
    EXPECT_EQ(r_.Init("", "", "", "OZ", nullptr), QVREG_BAD_ARGUMENTS);
    // A failed Init leaves the object uninitialised.
    EXPECT_EQ(r_.WriteKeyToRegistry(HKEY_CURRENT_USER, "K", "v", false), QVREG_NOT_INITIALIZED);
}

TEST_F(QVRegistryTest, IniNameWithDotIniIsTheSettingsFile) {
    const std::string file = dir_ + "\\own.ini";
    // RegisterPath is not called in this test: a full file name ending in ".ini" is enough to say
    // where the settings go.
    ASSERT_EQ(r_.Init("Ozmar", "Suite", "1", "OZ", file.c_str()), QVREG_OK);
    ASSERT_EQ(r_.SetMachineKey("View", "Mode", "x"), QVREG_OK);
    std::ifstream in(dir_ + "/own.ini");
    std::string first;
    std::getline(in, first);
    // getline removes the line feed only, so the carriage return of the CRLF line end is still
    // there.
    EXPECT_EQ(first, "[OZ_#_View]\r");
}

TEST_F(QVRegistryTest, InitFromFileReadsTheIdentity) {
    // No "Ozmar.inf" lies beside the test program: the current folder's is read.
    const testsupport::ScopedCurrentFolder inFolder(dir_);
    testsupport::WriteFile(dir_ + "/Ozmar.inf",
                           "[Full]\r\nCompany=Ozmar\r\nProduct=Suite\r\nVersion=1\r\nShortId=OZ\r\n"
                           "[NoShortId]\r\nCompany=Ozmar\r\nProduct=Suite\r\nVersion=1\r\nShortId=\r\n");
    // An empty ShortId counts as unreadable, with the same status as a section that does not
    // exist.
    EXPECT_EQ(r_.InitFromFile("NoShortId", nullptr), QVREG_INI_NOT_READABLE);
    EXPECT_EQ(r_.InitFromFile("Missing", nullptr), QVREG_INI_NOT_READABLE);
    EXPECT_EQ(r_.InitFromFile(nullptr, nullptr), QVREG_BAD_ARGUMENTS);

    // A constructor returns no status, so a failed load would only show in the next call. "Custom"
    // takes the place of the file's short id in the section names.
    QVRegistry fromFile("Full", "Custom");
    QVIRegistry& f = fromFile;
    ASSERT_EQ(f.RegisterPath(dir_.c_str()), QVREG_OK);
    ASSERT_EQ(f.SetMachineKey("View", "Mode", "x"), QVREG_OK);
    // The base key is built from Company, Product and Version of the chosen section.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ozmar\\Suite\\1\\IniFilePath"));
    EXPECT_NE(IniText().find("[Custom_#_View]"), std::string::npos);
}

TEST_F(QVRegistryTest, RegisterPathAndIniPath) {
    ASSERT_EQ(r_.Init("Ozmar", "Suite", "1", "OZ", nullptr), QVREG_OK);
    // Starts at -1 so that the 0 expected below has to be written by the call.
    int registered = -1;
    EXPECT_EQ(r_.QueryRegistered(&registered), QVREG_OK);
    EXPECT_EQ(registered, 0);
    ASSERT_EQ(r_.RegisterPath(dir_.c_str()), QVREG_OK);
    EXPECT_EQ(r_.QueryRegistered(&registered), QVREG_OK);
    EXPECT_EQ(registered, 1);

    WyString path;
    EXPECT_EQ(registry_.GetIniPath(path), QVREG_OK);
    // The path is returned with a trailing separator, and it is a backslash even after a folder
    // written with slashes.
    EXPECT_EQ(std::string(path), dir_ + "\\");
    char small[4];
    EXPECT_EQ(registry_.GetIniPath(small, sizeof small), QVREG_PATH_TOO_LONG);
}

TEST_F(QVRegistryTest, NumberedListsAddOnceAndCloseGapsOnDelete) {
    Open(r_);
    const HKEY root = HKEY_CURRENT_USER;
    // The second "beta" succeeds without adding an entry, so the list holds alpha, beta and gamma
    // at the indexes 0 to 2.
    for (const char* value : {"alpha", "beta", "gamma", "beta"}) {
        EXPECT_EQ(r_.WriteNthKeyToRegistry(root, "Plugins", "Path", value), QVREG_OK);
    }
    WyString entry;
    EXPECT_EQ(r_.ReadNthKeyFromRegistry(root, "Plugins", "Path", 3, entry), QVREG_KEY_MISSING);
    // An entry is stored under its list name, an underscore and the index padded to four digits,
    // here Path_0002.
    EXPECT_EQ(r_.ReadKeyFromRegistry(root, "Plugins\\Path_0002", entry), QVREG_OK);
    EXPECT_STREQ(entry, "gamma");

    // gamma moves from index 2 to 1, so a reader can go up from 0 and stop at the first missing
    // entry.
    EXPECT_EQ(r_.DeleteNthKeyFromRegistry(root, "Plugins", "Path", "beta"), QVREG_OK);
    // Deleting a value that is not in the list is no error and leaves the list unchanged.
    EXPECT_EQ(r_.DeleteNthKeyFromRegistry(root, "Plugins", "Path", "absent"), QVREG_OK);
    char buffer[16];
    EXPECT_EQ(r_.ReadNthKeyFromRegistry(root, "Plugins", "Path", 0, buffer, sizeof buffer), QVREG_OK);
    EXPECT_STREQ(buffer, "alpha");
    EXPECT_EQ(r_.ReadNthKeyFromRegistry(root, "Plugins", "Path", 1, buffer, sizeof buffer), QVREG_OK);
    EXPECT_STREQ(buffer, "gamma");
    EXPECT_EQ(r_.ReadNthKeyFromRegistry(root, "Plugins", "Path", 2, buffer, sizeof buffer), QVREG_KEY_MISSING);

    // Deleting the last entries removes the keys above them that are left empty.
    EXPECT_EQ(r_.DeleteNthKeyFromRegistry(root, "Plugins", "Path", "alpha"), QVREG_OK);
    EXPECT_EQ(r_.DeleteNthKeyFromRegistry(root, "Plugins", "Path", "gamma"), QVREG_OK);
    // Open writes to the machine store only, so the list was all this user had. Removing it
    // empties Plugins, 1, Suite and Ozmar in turn; the climb ends below "Software".
    EXPECT_FALSE(KeyExists(root, "Software\\Ozmar"));
    EXPECT_TRUE(KeyExists(root, "Software"));
}

TEST_F(QVRegistryTest, ListDeletionStopsAtKeysThatStillHoldSomething) {
    Open(r_);  // "IniFilePath" lies under the machine's base key
    ASSERT_EQ(r_.WriteNthKeyToRegistry(HKEY_LOCAL_MACHINE, "A\\B", "Item", "x"), QVREG_OK);
    ASSERT_EQ(r_.DeleteNthKeyFromRegistry(HKEY_LOCAL_MACHINE, "A\\B", "Item", "x"), QVREG_OK);
    // Both levels of the list's path go, B and then A. The base key stays because "IniFilePath"
    // still lies in it.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ozmar\\Suite\\1\\A"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ozmar\\Suite\\1\\IniFilePath"));
}

TEST_F(QVRegistryTest, RemoveAllEntriesLeavesOtherProducts) {
    Open(r_);
    ASSERT_EQ(r_.SetUserKey("View", "Width", 1), QVREG_OK);  // writes "User" and "LastUser"
    QVRegistry other;
    QVIRegistry& o = other;
    // With an empty version the base key is Software\Ozmar\Other, a sibling of Suite below the
    // same company key.
    ASSERT_EQ(o.Init("Ozmar", "Other", "", "OT", nullptr), QVREG_OK);
    ASSERT_EQ(o.WriteKeyToRegistry(HKEY_LOCAL_MACHINE, "K", "v", false), QVREG_OK);

    EXPECT_EQ(r_.RemoveAllEntriesFromRegistry(), QVREG_OK);
    // In the machine store the emptied Suite goes as well, while Ozmar stays for as long as the
    // other product has a key there.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ozmar\\Suite"));
    // In the user hives only the base key goes, not the emptied keys above it.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Ozmar\\Suite\\1"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Ozmar\\Suite"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ozmar\\Other\\K"));

    EXPECT_EQ(o.RemoveAllEntriesFromRegistry(), QVREG_OK);
    // With the last product gone the company key is empty and is removed too, but "Software"
    // itself is kept.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ozmar"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software"));
}

TEST_F(QVRegistryTest, MfcTwinForwardsThroughItsBuffer) {
    QVRegistryMFC mfc;
    QVIRegistryMFC& m = mfc;
    EXPECT_STREQ(m.GetWyClassName(), "QVRegistryMFC");
    // Open takes a QVIRegistry, so the twin is set up by the same calls as the plain class.
    Open(m);

    EXPECT_EQ(m.SetMachineKey(CString("View"), CString("Mode"), CString("dark")), QVREG_OK);
    EXPECT_EQ(m.SetUserKey(CString("View"), CString("Zoom"), 1.5), QVREG_OK);
    CString text("unchanged");
    double zoom = 0;
    EXPECT_EQ(m.GetMachineKey(CString("View"), CString("Mode"), text), QVREG_OK);
    EXPECT_STREQ(text, "dark");
    EXPECT_EQ(m.GetUserKey(CString("View"), CString("Zoom"), &zoom), QVREG_OK);
    EXPECT_EQ(zoom, 1.5);

    EXPECT_EQ(m.RemoveMachineKey(CString("View"), CString("Mode")), QVREG_OK);
    // The default "light" comes back because the stored "dark" was removed just before.
    EXPECT_EQ(m.GetMachineKey(CString("View"), CString("Mode"), CString("light"), text), QVREG_OK);
    EXPECT_STREQ(text, "light");
    text = "unchanged";
    EXPECT_EQ(m.GetMachineKey(CString(""), CString("Mode"), text), QVREG_BAD_ARGUMENTS);
    // A failed read leaves the caller's CString untouched, so its old content must not be taken
    // for a result.
    EXPECT_STREQ(text, "unchanged");

    // Texts come back cut to the 511 characters of the buffer.
    EXPECT_EQ(m.SetMachineKey(CString("View"), CString("Long"), CString('x', 600)), QVREG_OK);
    EXPECT_EQ(m.GetMachineKey(CString("View"), CString("Long"), text), QVREG_OK);
    EXPECT_EQ(text.GetLength(), 511);
    // A default path gets its closing separator through the twin as well.
    EXPECT_EQ(m.GetMachinePath(CString("View"), CString("None"), CString("C:\\x"), text), QVREG_OK);
    EXPECT_STREQ(text, "C:\\x\\");
}

}  // namespace
