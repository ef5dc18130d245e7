// The filter server as a host meets it: the shared library, loaded by its
// full path, registers its classes; filters are then created by ProgID,
// which loads the library by the path the registry holds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComponentCategories.h"
#include "Platform/com/Guid.h"
#include "Platform/process/LoadLibrary.h"
#include "Platform/registry/Registry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

// The component category that the filters register under; unregistering has to remove its key as
// well.
constexpr CATID kFilterCategory = platform::GuidFromText("{9E3E9785-86C0-11D1-B7F9-006097818B85}");

// Exports of the loaded library. A pointer stays null when the library did not load or lacks the
// export, and SetUp turns that into a test failure.
struct Entries {
    HRESULT (*registerServer)() = nullptr;
    HRESULT (*unregisterServer)() = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
};

template <class Function>
Function Entry(HMODULE module, const char* name) {
    // The step through void (*)() is the generic function pointer that compilers accept without a
    // warning about mismatched function types. A null result stays null through both casts.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const Entries& Library() {
    // Loaded once per process, at the first call, and shared by the tests. The module handle is
    // not freed here, so the function pointers stay valid.
    static const Entries entries = [] {
        Entries loaded;
        HMODULE module = LoadLibraryA(OZMAR_FILTER_LIBRARY);
        if (module == nullptr) return loaded;
        loaded.registerServer = Entry<HRESULT (*)()>(module, "DllRegisterServer");
        loaded.unregisterServer = Entry<HRESULT (*)()>(module, "DllUnregisterServer");
        loaded.canUnloadNow = Entry<HRESULT (*)()>(module, "DllCanUnloadNow");
        return loaded;
    }();
    return entries;
}

// Points the machine and user registry at files in a temporary folder, then registers the library
// there before each test. The helpers read and change that registry through the same calls a host
// would use.
class FilterLibrary : public ::testing::Test {
protected:
    // The order of these members matters: the store paths need the folder, and the variables need
    // the paths. Destruction runs in reverse, so the folder goes last.
    TempFolder folder_;
    std::string machineStore_ = folder_ / "machine/registry";
    std::string userStore_ = folder_ / "user/registry";
    ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", machineStore_.c_str()};
    ScopedEnv user_{"OZMAR_USER_REGISTRY", userStore_.c_str()};

    void SetUp() override {
        // The pointers are checked before the first call through them; a fatal failure here keeps
        // the test body from running.
        ASSERT_NE(Library().registerServer, nullptr);
        ASSERT_NE(Library().unregisterServer, nullptr);
        ASSERT_NE(Library().canUnloadNow, nullptr);
        // Registration is repeated for each test although the library loads only once, because
        // each fixture sets its own store paths.
        ASSERT_EQ(Library().registerServer(), S_OK);
    }

    // Reads a key's default value. The two markers let a test tell an absent key from a key whose
    // value could not be read.
    static std::string Text(const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
        char data[4096] = {};
        DWORD size = sizeof data;
        const LONG error = RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        return error == ERROR_SUCCESS ? std::string(data) : "<no value>";
    }

    static void SetText(const std::string& path, const std::string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // The size counts the terminating null, so "abc" is stored as 4 bytes.
        RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }

    // Asks the categories manager instead of reading keys, which gives a second view to hold
    // against ServedFilterClasses. If either call fails, the set stays empty.
    static std::set<std::string> CategoryClasses() {
        std::set<std::string> found;
        ICatInformation* information = nullptr;
        if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ICatInformation, reinterpret_cast<void**>(&information)))) {
            return found;
        }
        CATID category = kFilterCategory;
        IEnumGUID* classes = nullptr;
        // A required count of -1 means that required categories are ignored; 0 would list only
        // classes that require none.
        if (SUCCEEDED(information->EnumClassesOfCategories(1, &category, static_cast<ULONG>(-1), nullptr, &classes))) {
            GUID id{};
            while (classes->Next(1, &id, nullptr) == S_OK) found.insert(platform::GuidToString(id));
            classes->Release();
        }
        information->Release();
        return found;
    }

    // The filter classes whose server is this library.
    static std::set<std::string> ServedFilterClasses() {
        std::set<std::string> served;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &key) != ERROR_SUCCESS) return served;
        for (DWORD index = 0;; ++index) {
            char name[256];
            // Reset on each round, because the call replaces it with the length of the name. A
            // class id has 38 characters, and a size left at 38 would have no room for the next
            // id's terminating null.
            DWORD size = sizeof name;
            if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            const std::string clsid = name;
            const std::string progId = Text("CLSID\\" + clsid + "\\ProgID");
            // The path must match the loaded one exactly. The chain and creator classes are left
            // out even if this library serves them, so the category is expected not to list them.
            if (Text("CLSID\\" + clsid + "\\InProcServer32") == OZMAR_FILTER_LIBRARY &&
                progId != "QVFilter.Chain.1" && progId != "QVFilter.Creator.1") {
                served.insert(clsid);
            }
        }
        RegCloseKey(key);
        return served;
    }

    // The caller owns the returned reference and must release it. When the ProgID lookup fails,
    // nothing is created, and result receives the lookup's error.
    static IAnimFilter* Create(const char* progId, HRESULT* result = nullptr) {
        CLSID clsid{};
        IAnimFilter* filter = nullptr;
        HRESULT hr = platform::com::ClsidFromProgId(progId, clsid);
        if (SUCCEEDED(hr)) {
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IAnimFilter,
                                  reinterpret_cast<void**>(&filter));
        }
        if (result != nullptr) *result = hr;
        return filter;
    }
};

TEST_F(FilterLibrary, RegistersTheBuiltFiltersInTheCategory) {
    EXPECT_EQ(Text("QVFilter.BrightnessContrast\\CurVer"), "QVFilter.BrightnessContrast.1");
    EXPECT_EQ(Text("QVFilter.Histo.1"), "Dorvik - Quorvantel Picture Filter");
    const std::set<std::string> served = ServedFilterClasses();
    // One known class has to be present, so that two empty sets cannot pass the comparison that
    // follows.
    EXPECT_TRUE(served.contains("{DA95A074-A9D3-43AB-A728-06933CF15B7D}"));  // Histo
    EXPECT_EQ(CategoryClasses(), served);
    EXPECT_EQ(Text("QVFilter.Zero"), "<no key>");
    EXPECT_EQ(Text("CLSID\\{B8D09B50-97CE-11D1-8B87-006097818B85}"), "<no key>");

    // From here the same registry is checked again, now for what unregistering must take away: the
    // category's members, its key, the ProgIDs and the served classes.
    ASSERT_EQ(Library().unregisterServer(), S_OK);
    EXPECT_TRUE(CategoryClasses().empty());
    EXPECT_EQ(Text("Component Categories\\" + platform::GuidToString(kFilterCategory)), "<no key>");
    EXPECT_EQ(Text("QVFilter.Histo"), "<no key>");
    EXPECT_TRUE(ServedFilterClasses().empty());
}

TEST_F(FilterLibrary, CreatesFiltersByProgIdAndHoldsTheModuleWhileTheyLive) {
    ASSERT_EQ(Library().canUnloadNow(), S_OK);
    IAnimFilter* histo = Create("QVFilter.Histo");
    ASSERT_NE(histo, nullptr);
    char name[64] = {};
    histo->GetName(name, sizeof name);
    // The filter was created by its name without a version, yet it reports the versioned one.
    EXPECT_STREQ(name, "QVFilter.Histo.1");
    int type = 0;
    histo->GetType(&type);
    EXPECT_EQ(type, 19);
    // A living filter holds the module; releasing the only reference below makes it unloadable
    // again.
    EXPECT_EQ(Library().canUnloadNow(), S_FALSE);
    histo->Release();
    EXPECT_EQ(Library().canUnloadNow(), S_OK);
}

TEST_F(FilterLibrary, RefusesAServerPathThatIsNotAbsolute) {
    const std::string server = "CLSID\\{DA95A074-A9D3-43AB-A728-06933CF15B7D}\\InProcServer32";
    const std::string full = Text(server);
    // Keeps only the file name: in "/opt/lib/filters.so" the last slash is at 8, so the text from
    // 9 on, "filters.so", is stored.
    SetText(server, full.substr(full.rfind('/') + 1));
    HRESULT hr = S_OK;
    EXPECT_EQ(Create("QVFilter.Histo.1", &hr), nullptr);
    // The ProgID and class entries are still in place, so the lookup succeeds and the error comes
    // from loading the server.
    EXPECT_EQ(hr, CO_E_DLLNOTFOUND);
}

}  // namespace
