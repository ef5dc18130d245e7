#pragma once
// Sets the engine's language (LocString::SetLanguage) while it lives; then
// puts the previous language back and leaves the sound library without a
// language letter, as a fresh process has it.
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace testing_language {

class ScopedLanguage {
public:
    explicit ScopedLanguage(int language) : previous_(LocString::GetLanguage()) { LocString::SetLanguage(language); }
    ~ScopedLanguage() {
        LocString::SetLanguage(previous_);
        SoundSetLanguage(0);
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    int previous_;
};

}  // namespace testing_language
