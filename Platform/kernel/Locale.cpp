#include "Platform/kernel/Locale.h"

#include <cstdlib>
#include <string_view>

namespace {

struct LanguageCode {
    const char* code;  // ISO 639-1
    WORD primary;
};

constexpr LanguageCode kLanguages[] = {
    {"de", LANG_GERMAN}, {"en", LANG_ENGLISH}, {"es", LANG_SPANISH},
    {"fr", LANG_FRENCH}, {"it", LANG_ITALIAN}, {"nl", LANG_DUTCH},
};

// The locale text that names the messages' language.
const char* LocaleText() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return nullptr;
}

}  // namespace

LANGID GetUserDefaultLangID() {
    const char* locale = LocaleText();
    if (locale == nullptr) return 0;
    // "ll", "ll_CC", "ll.codeset", "ll@modifier": the language is the
    // leading letters.
    std::string_view text(locale);
    const std::size_t end = text.find_first_of("_.@");
    const std::string_view language = text.substr(0, end);
    for (const LanguageCode& entry : kLanguages) {
        if (language == entry.code) return MAKELANGID(entry.primary, SUBLANG_DEFAULT);
    }
    return 0;
}

LANGID GetSystemDefaultLangID() { return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT); }
