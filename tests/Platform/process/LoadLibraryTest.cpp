/*
 * Exercises LoadLibraryA, GetProcAddress, FreeLibrary and GetModuleFileNameA against a small
 * library whose path and name come in as macros. Results are paired with the last error, and the
 * loops set that to ERROR_SUCCESS before a call that must fail, so a leftover code cannot satisfy
 * the check. Loads of one file share a handle and a count, so a test that loads must free as
 * often, or the library stays loaded for the tests after it.
 */
#include "Platform/process/LoadLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "Platform/kernel/Error.h"
#include "Platform/process/Process.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// The test library's path as the system's data would hold it: '\' separators
// and its file name in upper case.
std::string SystemStyleName(std::string path) {
    // The slash must be found before the separators are replaced. "/a/lib.so" becomes "\a\LIB.SO":
    // folders keep their case. Without a '/', npos cast to a signed value is -1, so the + 1 gives
    // 0 and the whole string is upper-cased.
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
    // The same file by names in the system's form: '\' separators, another
    // letter case, a drive in front.
    HMODULE mapped = LoadLibraryA(SystemStyleName(OZMAR_TEST_COMPONENT_LIBRARY).c_str());
    HMODULE drive = LoadLibraryA(("C:" + SystemStyleName(OZMAR_TEST_COMPONENT_LIBRARY)).c_str());
    EXPECT_EQ(mapped, exact);
    EXPECT_EQ(drive, exact);

    char name[4096];
    ASSERT_GT(GetModuleFileNameA(exact, name, sizeof name), 0u);
    // The handle reports the real path of the file, not the spelling of the latest load, which had
    // a drive and an upper-case name.
    EXPECT_STREQ(name, OZMAR_TEST_COMPONENT_LIBRARY);

    EXPECT_NE(GetProcAddress(exact, "ComponentPutText"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    // Three loads, three frees; then the handle is gone.
    EXPECT_TRUE(FreeLibrary(exact));
    EXPECT_TRUE(FreeLibrary(exact));
    // Two of the three loads are given back, so the library must still answer.
    EXPECT_NE(GetProcAddress(exact, "ComponentPutText"), nullptr);
    EXPECT_TRUE(FreeLibrary(exact));
    // The handle is now only a stale value; it must be refused with an error, not followed.
    EXPECT_FALSE(FreeLibrary(exact));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetProcAddress(exact, "ComponentPutText"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(LoadLibrary, NamesThatAreNotAbsoluteAreNeverSearched) {
    // Not in the current folder, not beside the program, not in the loader's
    // folders, though the library lies in all of them but the last.
    const std::string library = OZMAR_TEST_COMPONENT_LIBRARY;
    // Makes the library's own folder current, so a search there would find the bare name and fail
    // the test.
    testsupport::ScopedCurrentFolder inLibraryFolder(library.substr(0, library.rfind('/')));
    const std::string bare = OZMAR_TEST_COMPONENT_NAME;
    // "C:" + bare has no separator after the drive, so it is relative, unlike the "C:\..." form
    // that loads. The system loader would normally find libm.so.6 by itself.
    for (const std::string& name : {bare, "./" + bare, ".\\" + bare, "C:" + bare, std::string("libm.so.6")}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibraryA(name.c_str()), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << name;
    }
}

TEST(LoadLibrary, ExportsAreTheLibrarysOwnByPlainOrStandardCallName) {
    HMODULE library = LoadLibraryA(OZMAR_TEST_COMPONENT_LIBRARY);
    ASSERT_NE(library, nullptr);
    const FARPROC plain = GetProcAddress(library, "ComponentPutText");
    ASSERT_NE(plain, nullptr);
    // "_name@N" is the standard-call decoration of "name".
    EXPECT_EQ(GetProcAddress(library, "_ComponentPutText@4"), plain);
    // Both sizes give the same function, so the number after '@' is not compared with the real
    // argument size.
    EXPECT_EQ(GetProcAddress(library, "_ComponentPutText@0"), plain);
    struct Case {
        LPCSTR name;
        const char* why;
    };
    // The first two cases rule out a bare dlsym, which also searches the libraries a handle
    // depends on and would return the platform's function. The ordinal is a small number in a
    // pointer, so it must be recognised before the name is read as text.
    const Case cases[] = {
        {"OpenClipboard", "an export of the platform library it depends on"},
        {"_OpenClipboard@4", "the same, decorated"},
        {"NoSuchFunction", "unknown"},
        {"ComponentPutText@4", "no leading underscore: not a decoration"},
        {"_ComponentPutText@", "no argument size"},
        {"_ComponentPutText@4x", "an argument size that is no number"},
        {"_ComponentPutText", "an underscore alone is part of the name"},
        {reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(1)), "an ordinal"},
        {nullptr, "null"},
    };
    for (const Case& c : cases) {
        SetLastError(ERROR_SUCCESS);
        // Prints the reason, not the name, because the name can be null or an ordinal.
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
    // An empty name is a bad parameter, not a missing file. A folder does exist, so it counts as a
    // bad format.
    const Case cases[] = {
        {"", ERROR_INVALID_PARAMETER},
        {folder / "missing.so", ERROR_MOD_NOT_FOUND},
        {folder / "notalibrary.so", ERROR_BAD_EXE_FORMAT},
        {folder.path(), ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibraryA(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // The last case above left ERROR_BAD_EXE_FORMAT, so the code checked next must come from this
    // call.
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Handles that LoadLibraryA did not hand out.
    int local = 0;
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&local)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // "cos" is a C library function that a search of the whole process might find, so the handle
    // has to be checked first.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&local), "cos"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
