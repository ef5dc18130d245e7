/*
 * Exercises loading a shared library, looking up its exports and freeing it, on success and on
 * failure. One file loaded by its path, by a path in the system's form and by its bare name must
 * give one handle, and that handle lasts until it has been freed as often as it was loaded.
 * Failing calls return null or FALSE and leave the reason in GetLastError, so the case tables
 * reset that value before a call.
 */
#include "Platform/kernel/LoadLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "Platform/kernel/Error.h"
#include "Platform/kernel/Process.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// The test library's path as the system's data would hold it: '\' separators
// and its file name in upper case.
std::string SystemStyleName(std::string path) {
    // Must run before the separators are replaced below, as it looks for '/'. Without a slash,
    // npos casts to -1 and the + 1 gives 0, so the whole name is put in upper case.
    const size_t slash = path.rfind('/');
    std::transform(path.begin() + static_cast<std::ptrdiff_t>(slash) + 1, path.end(),
                   path.begin() + static_cast<std::ptrdiff_t>(slash) + 1,
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TEST(LoadLibrary, LoadsCountsAndFreesByAnyNameOfTheFile) {
    HMODULE exact = LoadLibraryA(OZMAR_TEST_COMPONENT_LIBRARY);
    ASSERT_NE(exact, nullptr);
    // The same file by a name in the system's form, and by its bare file
    // name, which is found beside the program.
    HMODULE mapped = LoadLibraryA(SystemStyleName(OZMAR_TEST_COMPONENT_LIBRARY).c_str());
    HMODULE bare = LoadLibraryA(OZMAR_TEST_COMPONENT_NAME);
    EXPECT_EQ(mapped, exact);
    EXPECT_EQ(bare, exact);

    char name[4096];
    ASSERT_GT(GetModuleFileNameA(exact, name, sizeof name), 0u);
    // The module reports the path of the first load, not the system-style spelling of the second.
    EXPECT_STREQ(name, OZMAR_TEST_COMPONENT_LIBRARY);

    EXPECT_NE(GetProcAddress(exact, "ComponentPutText"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    // Three loads, three frees; then the handle is gone.
    EXPECT_TRUE(FreeLibrary(exact));
    EXPECT_TRUE(FreeLibrary(exact));
    // Two of three loads are paid back, so the library must still be mapped and its export found.
    EXPECT_NE(GetProcAddress(exact, "ComponentPutText"), nullptr);
    EXPECT_TRUE(FreeLibrary(exact));
    EXPECT_FALSE(FreeLibrary(exact));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetProcAddress(exact, "ComponentPutText"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(LoadLibrary, SystemLibrariesByBareName) {
    HMODULE libm = LoadLibraryA("libm.so.6");
    ASSERT_NE(libm, nullptr);
    EXPECT_NE(GetProcAddress(libm, "cos"), nullptr);
    EXPECT_TRUE(FreeLibrary(libm));
}

TEST(LoadLibrary, ExportsAreTheLibrarysOwn) {
    HMODULE library = LoadLibraryA(OZMAR_TEST_COMPONENT_LIBRARY);
    ASSERT_NE(library, nullptr);
    struct Case {
        LPCSTR name;
        const char* why;
    };
    // A plain dlsym on the handle would also search the libraries it depends on, so OpenClipboard
    // shows that the lookup is limited to the library itself. An ordinal is a small number in
    // place of a pointer and must not be read as a string.
    const Case cases[] = {
        {"OpenClipboard", "an export of the platform library it depends on"},
        {"NoSuchFunction", "unknown"},
        {reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(1)), "an ordinal"},
        {nullptr, "null"},
    };
    for (const Case& c : cases) {
        // Clears the code of the previous case, so that the one checked below comes from this
        // lookup.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetProcAddress(library, c.name), nullptr) << c.why;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << c.why;
    }
    EXPECT_TRUE(FreeLibrary(library));
}

TEST(LoadLibrary, RefusesWhatIsNoLoadableLibrary) {
    TempFolder folder;
    testsupport::WriteFile(folder / "notalibrary.so", "just text");
    struct Case {
        std::string name;
        DWORD error;
    };
    // A path that does not exist gives "not found", while one that exists but cannot be loaded,
    // such as a text file or a folder, gives "bad format".
    const Case cases[] = {
        {"", ERROR_INVALID_PARAMETER},
        {folder / "missing.so", ERROR_MOD_NOT_FOUND},
        {"libozmar-no-such-library.so", ERROR_MOD_NOT_FOUND},
        {folder / "notalibrary.so", ERROR_BAD_EXE_FORMAT},
        {folder.path(), ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibraryA(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Handles that LoadLibraryA did not hand out.
    int local = 0;
    EXPECT_FALSE(FreeLibrary(nullptr));
    // The address of a local is a valid pointer that no load returned, so it must be refused for
    // not being a known handle.
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&local)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&local), "cos"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
