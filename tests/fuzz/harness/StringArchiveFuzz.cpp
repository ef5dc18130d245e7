// Fuzz entry for WyString in archives: the input is read as a sequence of
// length-prefixed strings until the archive ends or refuses; every string
// read is written again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Sources/WyStringMfc.h"
#include "tests/support/ArchiveBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testsupport::Loading loading(std::string(reinterpret_cast<const char*>(data), size));
    for (int strings = 0; strings < 64; ++strings) {
        WyString text;
        try {
            loading.ar() >> text;
        } catch (const CArchiveException&) {
            break;
        }
        const std::string stored = testsupport::Stored([&](CArchive& ar) { ar << text; });
        testsupport::Loading again(stored);
        WyString back;
        again.ar() >> back;
        if (back != text) std::abort();
    }
    return 0;
}
