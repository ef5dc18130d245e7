// The category manager and the classes of in-process servers registered
// under HKEY_CLASSES_ROOT.
#include "Platform/com/ComponentCategories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "Platform/com/Guid.h"
#include "Platform/text/Cp1252.h"
#include "Platform/registry/Registry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

constexpr CATID kCategory = platform::GuidFromText("{11111111-2222-3333-4444-555555555555}");
// The two class ids differ in their last digit alone, so a lookup that compared just the leading
// fields would confuse them.
constexpr CLSID kFirst = platform::GuidFromText("{A0000000-0000-0000-0000-000000000001}");
constexpr CLSID kSecond = platform::GuidFromText("{A0000000-0000-0000-0000-000000000002}");

// Gives each test a registry of its own by pointing both store variables into a temporary folder.
// Members are built in declaration order, and that order matters: the folder comes first, then the
// paths made from it, then the environment guards that take those paths. Destruction runs
// backwards, so the guards go while the folder and the path strings still exist.
class ComponentCategories : public ::testing::Test {
protected:
    TempFolder folder_;
    std::string machineStore_ = folder_ / "machine/registry";
    std::string userStore_ = folder_ / "user/registry";
    ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", machineStore_.c_str()};
    ScopedEnv user_{"OZMAR_USER_REGISTRY", userStore_.c_str()};

    // Creates the key if needed and writes one text value to it; a second call for the same path
    // replaces the text, which the server test relies on. ASSERT_EQ returns from this helper only,
    // so a failed create is recorded but the calling test runs on.
    static void SetText(const std::string& path, const std::string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // The size counts the terminating zero, as REG_SZ data should: "second" goes in as 7
        // bytes.
        RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }

    // Any failure to open counts as absent, whatever the error code was.
    static bool Exists(const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    // Asks the class for the wanted interface directly, with the id taken from the same type as
    // the pointer, so the cast through void** stays consistent. The caller owns the returned
    // reference and must release it. On failure the EXPECT records the error and the result may be
    // null, which is why the test checks it before use.
    template <class Interface>
    static Interface* Manager() {
        Interface* manager = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                   platform::com::InterfaceTraits<Interface>::iid,
                                   reinterpret_cast<void**>(&manager)),
                  S_OK);
        return manager;
    }

    // Collects the classes that implement one category, in the order of the enumerator. An
    // enumerator that was not handed out gives an empty list.
    static std::vector<GUID> ClassesOf(ICatInformation* information, CATID category) {
        IEnumGUID* classes = nullptr;
        // A required count of -1 means that classes are listed whatever categories they require of
        // their container.
        EXPECT_EQ(information->EnumClassesOfCategories(1, &category, static_cast<ULONG>(-1), nullptr, &classes), S_OK);
        std::vector<GUID> found;
        GUID id{};
        // Fetches one id per call; the S_FALSE at the end of the list stops the loop before a
        // stale id is added.
        ULONG fetched = 0;
        while (classes != nullptr && classes->Next(1, &id, &fetched) == S_OK) found.push_back(id);
        if (classes != nullptr) classes->Release();
        return found;
    }
};

// Walks a category through its whole life: register it, add a class, query, remove the class,
// remove the category. Registrar and information are created separately, so what one writes has to
// reach the other through the registry.
TEST_F(ComponentCategories, ListsTheClassesThatImplementACategory) {
    ICatRegister* registrar = Manager<ICatRegister>();
    ICatInformation* information = Manager<ICatInformation>();
    ASSERT_NE(registrar, nullptr);
    ASSERT_NE(information, nullptr);

    CATEGORYINFO info{kCategory, 0, {'F', 'i', 'l', 't', 'e', 'r', 0}};
    ASSERT_EQ(registrar->RegisterCategories(1, &info), S_OK);
    CATID category = kCategory;
    SetText("CLSID\\" + platform::GuidToString(kSecond), "second");  // a class outside the category
    ASSERT_EQ(registrar->RegisterClassImplCategories(kFirst, 1, &category), S_OK);
    EXPECT_TRUE(Exists("Component Categories\\" + platform::GuidToString(kCategory)));
    // Comparing the whole vector also proves that kSecond, which has a CLSID key but no category,
    // is left out.
    EXPECT_EQ(ClassesOf(information, kCategory), std::vector<GUID>{kFirst});

    LPOLESTR description = nullptr;
    ASSERT_EQ(information->GetCategoryDesc(kCategory, 0, &description), S_OK);
    EXPECT_EQ(platform::Utf16ToCp1252(description), "Filter");
    // The description was allocated for the caller, who frees it with the COM task allocator.
    CoTaskMemFree(description);

    // Leaving the category removes the class's list of categories too.
    ASSERT_EQ(registrar->UnRegisterClassImplCategories(kFirst, 1, &category), S_OK);
    EXPECT_TRUE(ClassesOf(information, kCategory).empty());
    EXPECT_FALSE(Exists("CLSID\\" + platform::GuidToString(kFirst) + "\\Implemented Categories"));
    ASSERT_EQ(registrar->UnRegisterCategories(1, &category), S_OK);
    // With the category gone, the lookup reports the missing id itself instead of an empty
    // description.
    EXPECT_EQ(information->GetCategoryDesc(kCategory, 0, &description), CAT_E_CATIDNOEXIST);

    registrar->Release();
    information->Release();
}

TEST_F(ComponentCategories, ProgIdsOfTheRegistryNameTheirClassAndCurrentVersion) {
    SetText("Some.Thing.1\\CLSID", platform::GuidToString(kFirst));
    // The name without a version has no CLSID key here, so it resolves in two steps: Some.Thing to
    // Some.Thing.1, then to kFirst.
    SetText("Some.Thing\\CurVer", "Some.Thing.1");
    SetText("CLSID\\" + platform::GuidToString(kFirst) + "\\ProgID", "Some.Thing.1");
    CLSID clsid{};
    // The lower-case spelling finds the key written as Some.Thing.1, since registry key names
    // ignore case.
    EXPECT_EQ(platform::com::ClsidFromProgId("some.thing.1", clsid), S_OK);
    EXPECT_EQ(clsid, kFirst);
    EXPECT_EQ(platform::com::ClsidFromProgId("Some.Thing", clsid), S_OK);
    EXPECT_EQ(clsid, kFirst);
    EXPECT_EQ(platform::com::ClsidFromProgId("Some.Other", clsid), CO_E_CLASSSTRING);
    // The way back reads the ProgID key of the class, not the keys of the names.
    EXPECT_EQ(platform::com::ProgIdFromClsid(kFirst), "Some.Thing.1");
}

TEST_F(ComponentCategories, LoadsServersOnlyFromAbsolutePathsOfFilesNoOtherUserCanChange) {
    const std::string server = "CLSID\\" + platform::GuidToString(kFirst) + "\\InProcServer32";
    IUnknown* object = nullptr;
    auto create = [&] {
        return CoCreateInstance(kFirst, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object));
    };
    // Without a registered server the class is unknown; the cases below give other codes because
    // the key then exists.
    EXPECT_EQ(create(), REGDB_E_CLASSNOTREG);

    const std::string copy = folder_ / "server.so";
    std::filesystem::copy_file(OZMAR_TEST_COMPONENT_LIBRARY, copy);
    // Sets the mode explicitly, so the result does not depend on the umask or on the mode of the
    // library copied.
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    struct Case {
        std::string path;
        mode_t mode;
        HRESULT expected;
    };
    // Five cases are refused because of the path or the mode. 0775 adds the write bit of the group
    // and 0757 that of others. The last case passes those checks, and its different code shows
    // that loading was really attempted.
    const Case cases[] = {
        {"server.so", 0755, CO_E_DLLNOTFOUND},              // relative
        {folder_ / "missing.so", 0755, CO_E_DLLNOTFOUND},   // no such file
        {folder_.path(), 0755, CO_E_DLLNOTFOUND},           // a folder
        {copy, 0775, CO_E_DLLNOTFOUND},                     // the group may change it
        {copy, 0757, CO_E_DLLNOTFOUND},                     // anyone may change it
        {copy, 0755, CO_E_ERRORINDLL},                      // loads, but serves no classes
    };
    // Each round overwrites the server path and sets the mode of the copy, even when the path
    // names something else. The good mode comes back after the two bad ones, so a refusal must
    // follow the current mode and not an earlier result.
    for (const Case& each : cases) {
        SetText(server, each.path);
        chmod(copy.c_str(), each.mode);
        EXPECT_EQ(create(), each.expected) << each.path << " " << std::oct << each.mode;
        EXPECT_EQ(object, nullptr);
    }
}

}  // namespace
