#pragma once
// Wave records the sound library loaded for a test, owned by the test, and
// the bytes of their sample blocks.
#include <cstddef>
#include <memory>
#include <string>

#include "Platform/ole/DataObject.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace soundfixtures {

struct FreeWave {
    void operator()(LPWAVEHDREX wave) const { FreeMemoryWave(wave); }
};
using Wave = std::unique_ptr<_WAVEHDREX, FreeWave>;

// The first `size` bytes of a sample block; empty when it cannot be locked.
inline std::string BlockBytes(HGLOBAL block, std::size_t size) {
    const auto* data = static_cast<const char*>(GlobalLock(block));
    std::string bytes = data != nullptr ? std::string(data, size) : std::string();
    GlobalUnlock(block);
    return bytes;
}

}  // namespace soundfixtures
