// An archivable stand-in for the localised strings: the script-string part
// only, no translations; the language is English.
#include "VodororDLL/runtime/LocString.h"

IMPLEMENT_SERIAL(LocString, SimpString, 1)

LocString::LocString(const char* name) : SimpString(name) {}

LocString::~LocString() = default;

void LocString::Serialize(CArchive& ar) { SimpString::Serialize(ar); }

int LocString::GetLanguage() { return 0; }
