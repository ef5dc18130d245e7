#pragma once
// A localised string of a project: a named text with one translation per
// language, seven languages in all.  The project owns its localised strings
// (its map by name); scripts refer to them wherever they name them, and a
// page showing one takes the text of the current language, falling back to
// other translations and at last to the name when that one is missing.
//
// The current language is one process-wide setting that also selects the
// language of the sound files.
//
// Archive form (LocString.cpp): the SimpString part, then the translations
// as names (pooled texts in a CAS archive, else CObString objects, null for
// none): Portuguese and Dutch (version 6), Spanish (5..6), Italian (4..6),
// then German, French and English (2..6).  Version 6 is written; 2 to 6 are
// read, the version word before every string in a version-2 archive and
// before the first one only otherwise.
#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "VodororDLL/runtime/values/ScriptStrings.h"

class LocString : public SimpString {
    DECLARE_SERIAL(LocString)
public:
    // Also the index of a choice.  Any other value may be set: -1 shows the
    // names, anything else the names with a warning.
    enum Language : int32_t {
        English = 0,
        French = 1,
        German = 2,
        Italian = 3,
        Spanish = 4,
        Portuguese = 5,
        Dutch = 6,
    };

    // A string of that name (null: none) without translations.
    explicit LocString(const char* name = nullptr);
    // Each non-null text is copied.  Note the order: Spanish before Italian.
    LocString(const char* name, const char* english, const char* french, const char* german, const char* spanish,
              const char* italian, const char* portuguese, const char* dutch);
    ~LocString() override;

    // Sets the current language and tells the sound library its letter
    // (E F G I S P D; E for any value outside 0..6).
    static void SetLanguage(Language language);
    static void SetLanguage(int language) { SetLanguage(static_cast<Language>(language)); }
    static int GetLanguage() { return sm_Language.load(std::memory_order_relaxed); }

    int GetStringKind() const override { return kLoc; }
    int GetNumberOfChoices() const override { return 3; }
    int GetActualChoice(Page*) override { return GetLanguage(); }
    int OwnedByProject() const override { return 1; }

    // The text of one language with its fallbacks; "" outside 0..6.
    CString GetChoice(int language) const;

    // 1 when the name ("" when there is none) equals the text byte for byte.
    int IsNamed(const char* name) const;

    // Each replaces the translation by a copy of the text (null: none).
    void SetEnglish(const char* text);
    void SetFrench(const char* text);
    void SetGerman(const char* text);
    void SetItalian(const char* text);
    void SetSpanish(const char* text);
    void SetPortuguese(const char* text);
    void SetDutch(const char* text);
    // The translation; "" when it is missing.
    CString GetEnglish() const;
    CString GetFrench() const;
    CString GetGerman() const;
    CString GetItalian() const;
    CString GetSpanish() const;
    CString GetPortuguese() const;
    CString GetDutch() const;
    // The name.
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionLocString;

protected:
    // The text of the current language with the display fallbacks, names
    // rewritten through the handler when there is one.  The page is not used.
    CString DoCast(Page* page, DynaCloneHandler* handler) const override;

private:
    static constexpr int kLanguages = 7;
    // The translations in archive order, each with the version that added it.
    struct ArchivedTranslation {
        Language language;
        short since;
    };
    static constexpr ArchivedTranslation kArchiveOrder[] = {{Portuguese, 6}, {Dutch, 6},  {Spanish, 5}, {Italian, 4},
                                                            {German, 2},     {French, 2}, {English, 2}};

    // The translation of a language 0..6; null when missing.
    const CObString* Translation(int language) const { return m_Translations[language]; }
    void Replace(Language language, const char* text);
    // The first translation of the chain present, else the name; a missing
    // first one writes its language's warning line.
    CString Pick(std::initializer_list<Language> chain) const;

    // English, French, German, Italian, Spanish, Portuguese, Dutch; owned.
    CObString* m_Translations[kLanguages] = {};

    static std::atomic<int32_t> sm_Language;
};
