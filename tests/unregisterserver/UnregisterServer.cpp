// A server library for the uninstaller's tests.  Built twice: with
// DllUnregisterServer (which appends the library's name to the file that
// OZMAR_TEST_UNREGISTER_LOG names) and, with OZMAR_WITHOUT_UNREGISTER,
// without it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifndef OZMAR_WITHOUT_UNREGISTER
extern "C" __attribute__((visibility("default"))) int32_t DllUnregisterServer() {
    if (const char* log = std::getenv("OZMAR_TEST_UNREGISTER_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
            std::fputs("unregistered\n", file);
            std::fclose(file);
        }
    }
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() { return 0; }
#endif
