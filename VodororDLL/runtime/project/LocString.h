#pragma once
// A localised string of a project: a named text with one translation per
// language.  The project owns its localised strings; scripts refer to them
// wherever they name them.  The runtime grows the class; the members here
// are those the project and the foundation library call.
#include "VodororDLL/runtime/values/ScriptStrings.h"

class LocString : public SimpString {
    DECLARE_SERIAL(LocString)
public:
    // A string of that name without translations.
    explicit LocString(const char* name = nullptr);
    ~LocString() override;

    int GetStringKind() const override { return kLoc; }
    int OwnedByProject() const override { return 1; }

    void Serialize(CArchive& ar) override;

    // The engine's string language; 2 is German.
    static int GetLanguage();
    // Selects the engine's string language (-1 names only, 0..6).
    static void SetLanguage(int language);

    // Page scripts: the members they call (page scripts family).  A
    // localised string chooses among three languages, by the engine's
    // language; GetChoice is the text of one language ("" outside 0..6).
    int GetNumberOfChoices() const override { return 3; }
    int GetActualChoice(Page*) override { return GetLanguage(); }
    CString GetChoice(int language) const;
};
