// The server frame in the process: class registration with the filter
// category, unregistration, the key-tree deletion that keeps "dd" keys, the
// class objects and the catalogue.
#include "VeviVevade/color/framework/FilterServer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComponentCategories.h"
#include "Platform/com/Guid.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

// Gives each test its own machine and user registry inside a temporary folder, so that
// registration leaves the real one alone. Members are initialised in declaration order: the folder
// must come before the store paths built from it, and those before the environment objects that
// take their characters. Destruction runs the other way round.
class FilterServer : public ::testing::Test {
protected:
    TempFolder folder_;
    std::string machineStore_ = folder_ / "machine/registry";
    std::string userStore_ = folder_ / "user/registry";
    ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", machineStore_.c_str()};
    ScopedEnv user_{"OZMAR_USER_REGISTRY", userStore_.c_str()};
    // A module path longer than the 270 characters of the old limit.
    std::string modulePath_ = "/opt/" + std::string(300, 'x') + "/libfilter.so";

    void SetUp() override { filter_testing::SetModulePath(modulePath_.c_str()); }
    // Runs before modulePath_ is destroyed, so the hook is given null while the string it was set
    // from still exists.
    void TearDown() override { filter_testing::SetModulePath(nullptr); }

    // Reads the default value of a key under HKEY_CLASSES_ROOT. The two bracketed answers let a
    // test tell a deleted key from one that is still there without a default value.
    static std::string Text(const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
        // The zero fill ends the string whatever the query writes, as long as the value is shorter
        // than the buffer. The longest value read here is the module path of 318 characters.
        char data[1024] = {};
        DWORD size = sizeof data;
        const LONG error = RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        return error == ERROR_SUCCESS ? std::string(data) : "<no value>";
    }

    // RegCreateKeyExA also creates the missing keys on the way, so one call builds a whole branch.
    // ASSERT_EQ needs a function returning void and leaves only this helper, not the test that
    // called it.
    static void MakeKey(HKEY root, const std::string& path) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Asks the component categories manager which classes implement the filter category and
    // returns their GUID texts. A set makes the comparison independent of the order of
    // enumeration.
    static std::set<std::string> CategoryClasses() {
        ICatInformation* information = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ICatInformation, reinterpret_cast<void**>(&information)),
                  S_OK);
        CATID category = CATID_QVFilter;
        IEnumGUID* classes = nullptr;
        // A count of -1 for the required categories means that classes are listed whatever
        // categories they require; 0 would leave out those that require one.
        information->EnumClassesOfCategories(1, &category, static_cast<ULONG>(-1), nullptr, &classes);
        std::set<std::string> found;
        GUID id{};
        while (classes->Next(1, &id, nullptr) == S_OK) found.insert(platform::GuidToString(id));
        classes->Release();
        information->Release();
        return found;
    }

    // Plays another server that puts a class into the category or takes it out. Taking it out
    // leaves the category itself registered, which the unregistration test needs to see who
    // removes it.
    static void ListInCategory(const CLSID& clsid, bool listed) {
        ICatRegister* registrar = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                   reinterpret_cast<void**>(&registrar)),
                  S_OK);
        CATID category = CATID_QVFilter;
        if (listed) {
            CATEGORYINFO info{CATID_QVFilter, 0, {'F', 0}};
            registrar->RegisterCategories(1, &info);
            registrar->RegisterClassImplCategories(clsid, 1, &category);
        } else {
            registrar->UnRegisterClassImplCategories(clsid, 1, &category);
        }
        registrar->Release();
    }
};

TEST_F(FilterServer, RegistersAFilterClassWithItsKeysAndTheCategory) {
    const FilterCatalogueEntry* entry = FindCatalogueEntryByName("BrightnessContrast");
    ASSERT_NE(entry, nullptr);
    const std::string clsid = platform::GuidToString(entry->clsid);
    // Starts as false so that the true below can only come from the call.
    bool written = false;
    EXPECT_EQ(RegisterFilterClass(true, entry->clsid, kFilterClassDescription, "QVFilter.BrightnessContrast",
                                  "QVFilter.BrightnessContrast.1", &written),
              0);
    EXPECT_TRUE(written);
    // The class key names the versioned ProgID, both ProgIDs lead back to the class, and CurVer
    // leads from the plain ProgID to the versioned one. Unregistration has to remove the three key
    // trees together.
    EXPECT_EQ(Text("CLSID\\" + clsid), "Dorvik - Quorvantel Picture Filter");
    EXPECT_EQ(Text("CLSID\\" + clsid + "\\InProcServer32"), modulePath_);
    EXPECT_EQ(Text("CLSID\\" + clsid + "\\ProgID"), "QVFilter.BrightnessContrast.1");
    EXPECT_EQ(Text("CLSID\\" + clsid + "\\VersionIndependentProgID"), "QVFilter.BrightnessContrast");
    EXPECT_EQ(Text("QVFilter.BrightnessContrast.1\\CLSID"), clsid);
    EXPECT_EQ(Text("QVFilter.BrightnessContrast\\CLSID"), clsid);
    EXPECT_EQ(Text("QVFilter.BrightnessContrast\\CurVer"), "QVFilter.BrightnessContrast.1");
    EXPECT_EQ(CategoryClasses(), std::set<std::string>{clsid});

    // GetCategoryDesc allocates the string and the caller owns it, hence CoTaskMemFree. It is wide
    // text, so comparing its first character avoids a conversion.
    LPOLESTR description = nullptr;
    ICatInformation* information = nullptr;
    CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatInformation,
                     reinterpret_cast<void**>(&information));
    ASSERT_EQ(information->GetCategoryDesc(CATID_QVFilter, 0, &description), S_OK);
    EXPECT_EQ(description[0], 'D');
    CoTaskMemFree(description);
    information->Release();

    // With false as first argument the same function removes what it wrote. The last argument is
    // optional.
    EXPECT_EQ(RegisterFilterClass(false, entry->clsid, kFilterClassDescription, "QVFilter.BrightnessContrast",
                                  "QVFilter.BrightnessContrast.1"),
              0);
    EXPECT_EQ(Text("CLSID\\" + clsid), "<no key>");
    EXPECT_EQ(Text("QVFilter.BrightnessContrast"), "<no key>");
    EXPECT_EQ(Text("QVFilter.BrightnessContrast.1"), "<no key>");
    EXPECT_TRUE(CategoryClasses().empty());
}

TEST_F(FilterServer, ReportsKeysThatCouldNotBeWritten) {
    // "plain" is a file, so no folder can be created below it and neither store can be written.
    // The two local objects set the variables again on top of the fixture's.
    testsupport::WriteFile(folder_ / "plain", "");
    const std::string blocked = folder_ / "plain/registry";
    ScopedEnv machine{"OZMAR_MACHINE_REGISTRY", blocked.c_str()};
    ScopedEnv user{"OZMAR_USER_REGISTRY", blocked.c_str()};
    bool written = true;
    // The return value is 0 even though nothing could be written; the failure is told through the
    // flag alone, which starts as true to prove that it is set.
    EXPECT_EQ(RegisterFilterClass(true, FindCatalogueEntryByName("Sepia")->clsid, kFilterClassDescription,
                                  "QVFilter.Sepia", "QVFilter.Sepia.1", &written),
              0);
    EXPECT_FALSE(written);
    // With an empty object map there is no class whose registration could fail, so the server's
    // answer is checked only when the map has entries.
    if (!FilterObjectMap().empty()) {
        EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
    }
}

// The category is shared between servers: the last one to leave removes it. The test unregisters
// twice, first with a foreign class still listed, then after that class has gone.
TEST_F(FilterServer, UnregisteringKeepsTheCategoryWhileAnotherServersClassIsInIt) {
    constexpr CLSID kForeign = platform::GuidFromText("{0F0F0F0F-0000-0000-0000-000000000001}");
    ASSERT_EQ(DllRegisterServer(), S_OK);
    ListInCategory(kForeign, true);
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(CategoryClasses(), std::set<std::string>{platform::GuidToString(kForeign)});
    // "<no value>" means that the category key is still there, merely without a default value; the
    // same query answers "<no key>" at the end.
    EXPECT_EQ(Text("Component Categories\\" + platform::GuidToString(CATID_QVFilter)), "<no value>");

    ListInCategory(kForeign, false);
    // The server's own classes are already gone here, so unregistering again must succeed and
    // still clear away the empty category.
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(Text("Component Categories\\" + platform::GuidToString(CATID_QVFilter)), "<no key>");
}

// A key named dd stays with what lies below it, and so do a and b, because they lead to it. Their
// other branches c, e and f go.
TEST_F(FilterServer, DeletingAKeyTreeKeepsDdKeysAndThePathToThem) {
    MakeKey(HKEY_CURRENT_USER, "Software\\Tree\\a\\b\\dd\\below");
    MakeKey(HKEY_CURRENT_USER, "Software\\Tree\\a\\b\\c");
    MakeKey(HKEY_CURRENT_USER, "Software\\Tree\\a\\e");
    MakeKey(HKEY_CURRENT_USER, "Software\\Tree\\f");
    char name[] = "Software\\Tree";
    // The answer is 0 although part of the tree stays, so a caller cannot learn from it whether
    // the root is gone.
    EXPECT_EQ(DeleteKeyAndAllSubkeys(HKEY_CURRENT_USER, name), 0);
    HKEY key = nullptr;
    // Opening the deepest key is enough, since it can exist only if each key above it does.
    for (const char* kept : {"Software\\Tree\\a\\b\\dd\\below"}) {
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kept, 0, KEY_READ, &key), ERROR_SUCCESS) << kept;
        RegCloseKey(key);
    }
    for (const char* gone : {"Software\\Tree\\a\\b\\c", "Software\\Tree\\a\\e", "Software\\Tree\\f"})
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, gone, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << gone;

    // A root that does not exist counts as deleted. The tree after it holds no dd key, so its root
    // goes as well.
    char missing[] = "Software\\Nothing";
    EXPECT_EQ(DeleteKeyAndAllSubkeys(HKEY_CURRENT_USER, missing), 0);
    char tree[] = "Software\\Flat";
    MakeKey(HKEY_CURRENT_USER, "Software\\Flat\\x");
    EXPECT_EQ(DeleteKeyAndAllSubkeys(HKEY_CURRENT_USER, tree), 0);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, tree, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilterServer, ServesClassObjectsOnlyForClassesOfTheObjectMap) {
    // The pointer starts as its own address, which is not null, so the null below proves that a
    // refused request resets it. Zero is in the catalogue but has map position 0.
    void* object = &object;
    EXPECT_EQ(DllGetClassObject(FindCatalogueEntryByName("Zero")->clsid, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    for (const FilterObjectMapEntry& entry : FilterObjectMap()) {
        IClassFactory* factory = nullptr;
        ASSERT_EQ(DllGetClassObject(*entry.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK)
            << entry.name;
        // Any outer object that is not null must be refused; the factory itself is simply one at
        // hand.
        IUnknown* outer = factory;
        IUnknown* made = nullptr;
        EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&made)),
                  CLASS_E_NOAGGREGATION);
        factory->Release();
    }
}

TEST(FilterCatalogue, HoldsEveryClassOnceWithItsMapPosition) {
    const auto catalogue = FilterCatalogue();
    ASSERT_EQ(catalogue.size(), 43u);
    std::set<int> positions;
    std::set<std::string> clsids;
    for (const FilterCatalogueEntry& entry : catalogue) {
        // Position 0 stands for a class outside the object map, so it is left out of the
        // uniqueness check.
        if (entry.mapPosition != 0) {
            EXPECT_TRUE(positions.insert(entry.mapPosition).second) << entry.name;
        }
        EXPECT_TRUE(clsids.insert(platform::GuidToString(entry.clsid)).second) << entry.name;
        EXPECT_EQ(std::string(entry.versionedProgId), std::string("QVFilter.") + entry.name + ".1");
    }
    // 42 positions among 43 entries leave exactly one entry with 0, which is Zero. As they are
    // distinct and the highest is 42, they fill 1 to 42 without a gap unless one is negative.
    EXPECT_EQ(positions.size(), 42u);
    EXPECT_EQ(*positions.rbegin(), 42);
    EXPECT_EQ(FindCatalogueEntryByName("Zero")->mapPosition, 0);
    // Two classes may share one type, so a type does not identify an entry.
    EXPECT_EQ(FindCatalogueEntryByName("BlackWhiteness")->type, FindCatalogueEntryByName("RedEye")->type);
    EXPECT_FALSE(FindCatalogueEntryByName("Chain")->isFilter);
}

}  // namespace
