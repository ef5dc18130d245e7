// Fuzz entry for wave files: the input is loaded whole as a wave file of the
// scratch folder and freed.
#include <cstddef>
#include <cstdint>

#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/fuzz/support/FuzzProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int initialised = (fuzzsupport::FuzzProcess::Get(), InitSound(nullptr));
    static_cast<void>(initialised);
    const std::string path = fuzzsupport::FuzzProcess::Get().Write("input.wav", data, size);
    FreeMemoryWave(LoadWave(path.c_str()));
    return 0;
}
