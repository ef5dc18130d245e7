// Fuzz entry for the project archives (".car", ".cas", ".boc"): the input is
// loaded as a host loads a project file, from a file of the scratch folder,
// and the project it gives is unloaded.  Built against either engine build
// (authoring and player), whose archives differ.
#include <cstddef>
#include <cstdint>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/VodororDLL.h"
#include "tests/fuzz/support/FuzzProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::FuzzProcess::Get().Write("input.car", data, size);
    try {
        VodororUnload(VodororLoad(nullptr, path.c_str(), -1));
    } catch (const CException&) {
        // A damaged archive is refused with an archive (or file) exception.
    }
    return 0;
}
