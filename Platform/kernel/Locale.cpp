#include "Platform/kernel/Locale.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/fs/NativeFile.h"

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

// The language of a locale name, 0 for none this table has.
LANGID LanguageOf(std::string_view locale) {
    // "ll", "ll_CC", "ll.codeset", "ll@modifier": the language is the
    // leading letters.
    const std::size_t end = locale.find_first_of("_.@");
    const std::string_view language = locale.substr(0, end);
    for (const LanguageCode& entry : kLanguages) {
        if (language == entry.code) return MAKELANGID(entry.primary, SUBLANG_DEFAULT);
    }
    return 0;
}

constexpr const char* kSystemLocaleFile = "/etc/default/locale";
// A locale file is a few lines; a longer one is read only so far.
constexpr std::size_t kMaxLocaleFile = 64 * 1024;

std::atomic<platform::LocaleFileLocator> g_localeFileLocator{nullptr};

// The value the file gives the variable: the last assignment wins, as
// when the file is sourced; quotes around the value are dropped.
std::string_view FileValue(std::string_view text, std::string_view name) {
    std::string_view found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.substr(0, 7) == "export ") line.remove_prefix(7);
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != '=') continue;
        std::string_view value = line.substr(name.size() + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        found = value;
    }
    return found;
}

}  // namespace

LANGID GetUserDefaultLangID() {
    const char* locale = LocaleText();
    return locale != nullptr ? LanguageOf(locale) : 0;
}

LANGID GetSystemDefaultLangID() {
    constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
    std::string path = kSystemLocaleFile;
    if (const platform::LocaleFileLocator locator = g_localeFileLocator.load(std::memory_order_acquire)) {
        std::string located;
        if (locator(&located)) path = std::move(located);
    }
    platform::File file;
    if (file.Open(path, {}) != 0) return kEnglish;
    std::string text(kMaxLocaleFile, '\0');
    std::size_t done = 0;
    if (file.Read(text.data(), text.size(), done) != 0) return kEnglish;
    text.resize(done);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string_view value = FileValue(text, name);
        if (value.empty()) continue;
        const LANGID language = LanguageOf(value);
        return language != 0 ? language : kEnglish;
    }
    return kEnglish;
}

namespace platform {

LocaleFileLocator InstallLocaleFileLocator(LocaleFileLocator locator) {
    return g_localeFileLocator.exchange(locator, std::memory_order_acq_rel);
}

}  // namespace platform
