// Localised strings: the language, the fallbacks and the archive form.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/LocString.h"

#include <cstring>
#include <utility>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"
#include "VodororDLL/sound/SoundLibrary.h"

// Finds the text of a localised string by walking a chain of languages over owned translation
// pointers, where null means missing. GetChoice serves a language given by the caller and DoCast
// the process-wide one; both leave the search to Pick. Serialize fills the same pointers when
// loading, and the archive's version decides which of them are read.
IMPLEMENT_SERIAL_VERSION(LocString);
IMPLEMENT_SERIAL(LocString, SimpString, 1)

std::atomic<int32_t> LocString::sm_Language{LocString::English};

namespace {

constexpr const char* kLocStringChannel = "VodororDLL_LocString";

constexpr short kLocStringVersion = 6;
constexpr short kLocStringOldest = 2;
constexpr short kLocStringPerObject = 2;

// By language 0..6.
constexpr char kSoundLetters[] = {'E', 'F', 'G', 'I', 'S', 'P', 'D'};
// Indexed by Language, so the order must stay that of the enum, with Italian before Spanish.
constexpr const char* kMissing[] = {
    "warning: no English string for %s", "warning: no French string for %s",     "warning: no German string for %s",
    "warning: no Italian string for %s", "warning: no Spanish string for %s",    "warning: no Portuguese string for %s",
    "warning: no Dutch string for %s",
};

bool Known(int language) { return language >= LocString::English && language <= LocString::Dutch; }

// Null stays null and counts as missing, but an empty text becomes an object: Pick then returns ""
// and tries no fallback.
CObString* CopyLocString(const char* text) { return text != nullptr ? new CObString(text) : nullptr; }

}  // namespace

LocString::LocString(const char* name) : SimpString(name) {}

LocString::LocString(const char* name, const char* english, const char* french, const char* german,
                     const char* spanish, const char* italian, const char* portuguese, const char* dutch)
    : SimpString(name) {
    m_Translations[English] = CopyLocString(english);
    m_Translations[French] = CopyLocString(french);
    m_Translations[German] = CopyLocString(german);
    m_Translations[Italian] = CopyLocString(italian);
    m_Translations[Spanish] = CopyLocString(spanish);
    m_Translations[Portuguese] = CopyLocString(portuguese);
    m_Translations[Dutch] = CopyLocString(dutch);
}

LocString::~LocString() {
    for (CObString*& text : m_Translations) DObject::Kill(std::exchange(text, nullptr));
}

void LocString::SetLanguage(Language language) {
    // Stored unchecked, unlike the letter below: a language of 9 is kept, selects 'E' for the
    // sounds and makes DoCast warn and show the name.
    sm_Language.store(language, std::memory_order_relaxed);
    SoundSetLanguage(Known(language) ? kSoundLetters[language] : 'E');
}

int LocString::IsNamed(const char* name) const {
    return name != nullptr && std::strcmp(GetText(), name) == 0 ? 1 : 0;
}

CString LocString::Pick(std::initializer_list<Language> chain) const {
    const Language asked = *chain.begin();
    // The language asked for indexes the message table, so a chain must start with one in 0..6.
    // The line is written even when a fallback is found afterwards.
    if (Translation(asked) == nullptr) QVDebugMonitor(kLocStringChannel, kMissing[asked], GetText());
    for (const Language language : chain) {
        if (const CObString* text = Translation(language)) return *text;
    }
    return GetName();
}

CString LocString::GetChoice(int language) const {
    switch (language) {
        case English: return Pick({English, French, German});
        case French: return Pick({French, English, German});
        case German: return Pick({German, English, French});
        case Italian:
        case Spanish:
        case Portuguese:
        case Dutch: return Pick({static_cast<Language>(language), English, German});
        default: return CString();
    }
}

CString LocString::DoCast(Page*, DynaCloneHandler* handler) const {
    const int language = GetLanguage();
    CString text;
    switch (language) {
        // The chains for English and German end with Italian here but not in GetChoice: with just
        // an Italian text and English current, this gives that text while GetChoice(0) gives the
        // name.
        case English: text = Pick({English, French, German, Italian}); break;
        case French: text = Pick({French, English, German}); break;
        case German: text = Pick({German, English, French, Italian}); break;
        case Italian:
        case Spanish:
        case Portuguese:
        case Dutch: text = Pick({static_cast<Language>(language), English, German}); break;
        case -1: text = GetName(); break;
        default:
            QVDebugMonitor(kLocStringChannel, "warning: illegal language %d", language);
            text = GetName();
            break;
    }
    // Replacement comes last, so it also applies to a fallback text or the name.
    return handler != nullptr ? handler->StringReplace(text) : text;
}

void LocString::Serialize(CArchive& ar) {
    SimpString::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionLocString, kLocStringVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionLocString, kLocStringPerObject, kLocStringOldest, kLocStringVersion);
    for (const ArchivedTranslation& field : kArchiveOrder) {
        // A field newer than the archive is not in the stream, and reading it would shift all that
        // follow. Version 4 skips Portuguese, Dutch and Spanish, then reads Italian, German,
        // French and English.
        if (version < field.since) continue;
        // The new text is loaded before the old pointer is swapped out, so a load that throws
        // leaves the old translation owned by its slot.
        DObject::Kill(std::exchange(m_Translations[field.language], StringPool::LoadOwnedName(ar)));
    }
}

CString LocString::DumpSource() const { return GetName(); }
