// The authoring build's half of LocString.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/project/LocString.h"

#include <utility>

#include "VodororDLL/runtime/project/StringPool.h"

namespace {

// Null stays null, while "" becomes an allocated empty string, so a missing translation and an
// empty one remain distinct in storage. The caller owns the result.
CObString* CopyAuthoredText(const char* text) { return text != nullptr ? new CObString(text) : nullptr; }

// Returns a copy that stays valid after the translation is replaced. Null and "" both come back
// empty, so callers cannot tell them apart here.
CString AuthoredText(const CObString* text) { return text != nullptr ? CString(*text) : CString(); }

}  // namespace

// The copy is made before the old string is killed, so `text` may point into the translation being
// replaced. Null clears the slot.
void LocString::Replace(Language language, const char* text) {
    DObject::Kill(std::exchange(m_Translations[language], CopyAuthoredText(text)));
}

void LocString::SetEnglish(const char* text) { Replace(English, text); }
void LocString::SetFrench(const char* text) { Replace(French, text); }
void LocString::SetGerman(const char* text) { Replace(German, text); }
void LocString::SetItalian(const char* text) { Replace(Italian, text); }
void LocString::SetSpanish(const char* text) { Replace(Spanish, text); }
void LocString::SetPortuguese(const char* text) { Replace(Portuguese, text); }
void LocString::SetDutch(const char* text) { Replace(Dutch, text); }

CString LocString::GetEnglish() const { return AuthoredText(Translation(English)); }
CString LocString::GetFrench() const { return AuthoredText(Translation(French)); }
CString LocString::GetGerman() const { return AuthoredText(Translation(German)); }
CString LocString::GetItalian() const { return AuthoredText(Translation(Italian)); }
CString LocString::GetSpanish() const { return AuthoredText(Translation(Spanish)); }
CString LocString::GetPortuguese() const { return AuthoredText(Translation(Portuguese)); }
CString LocString::GetDutch() const { return AuthoredText(Translation(Dutch)); }

void LocString::Store(CArchive& ar) {
    // The archive sequence follows kArchiveOrder, whatever the Language values are; reordering
    // that table changes the format. Unset translations are passed on as null, not skipped.
    for (const ArchivedTranslation& field : kArchiveOrder) StringPool::StoreName(ar, m_Translations[field.language]);
}
