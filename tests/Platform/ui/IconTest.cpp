// Icons are resources that a library registers under its own handle while
// it loads; they are found through that handle only, and go with the
// library.
#include "Platform/ui/Icon.h"

#include <gtest/gtest.h>

#include <utility>

#include "Platform/kernel/Error.h"
#include "Platform/process/LoadLibrary.h"

namespace {

using BytesFunction = const void* (*)();

const void* IconBytes(HMODULE library) {
    FARPROC address = GetProcAddress(library, "IconLibraryBytes");
    return address != nullptr ? reinterpret_cast<BytesFunction>(reinterpret_cast<void (*)()>(address))() : nullptr;
}

TEST(Icons, ComeFromTheModuleThatRegisteredThemByName) {
    HMODULE library = LoadLibraryA(OZMAR_TEST_ICON_LIBRARY);
    ASSERT_NE(library, nullptr) << GetLastError();

    const HICON app = LoadIconA(library, "AppIcon");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(LoadIconA(library, "appicon"), app);  // one shared icon, any letter case
    const HICON numbered = LoadIconA(library, MAKEINTRESOURCE(7));
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(LoadIconA(library, "#7"), numbered);
    EXPECT_NE(numbered, app);
    // The resource's bytes are the library's own.
    HRSRC resource = FindResourceA(library, "AppIcon", RT_GROUP_ICON);
    EXPECT_EQ(LockResource(LoadResource(library, resource)), IconBytes(library));
    EXPECT_EQ(SizeofResource(library, resource), 3u);

    // Another module, or an unknown name: none.
    HMODULE other = LoadLibraryA(OZMAR_TEST_COMPONENT_LIBRARY);
    ASSERT_NE(other, nullptr);
    for (auto [module, name] : {std::pair<HMODULE, LPCSTR>{other, "AppIcon"},
                                {nullptr, "AppIcon"},
                                {library, "NoIcon"},
                                {library, MAKEINTRESOURCE(8)}}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadIconA(module, name), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    }
    EXPECT_TRUE(FreeLibrary(other));
    EXPECT_TRUE(FreeLibrary(library));
}

TEST(Icons, GoWhenTheLibraryLeavesTheProcessAndComeBackWithIt) {
    HMODULE library = LoadLibraryA(OZMAR_TEST_ICON_LIBRARY);
    ASSERT_NE(library, nullptr);
    HMODULE again = LoadLibraryA(OZMAR_TEST_ICON_LIBRARY);
    HRSRC resource = FindResourceA(library, "AppIcon", RT_GROUP_ICON);
    ASSERT_NE(resource, nullptr);

    // One load left: the icons stay.
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_NE(LoadIconA(library, "AppIcon"), nullptr);
    // Unloaded: nothing is found under the old handle, and the handle of the
    // resource lends no data (it pointed into the library).
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(LoadIconA(library, "AppIcon"), nullptr);
    EXPECT_EQ(FindResourceA(library, "AppIcon", RT_GROUP_ICON), nullptr);
    EXPECT_EQ(LoadResource(library, resource), nullptr);
    EXPECT_EQ(SizeofResource(library, resource), 0u);

    // Loaded anew, the library registers its icons again.
    library = LoadLibraryA(OZMAR_TEST_ICON_LIBRARY);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(LoadIconA(library, "AppIcon"), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
