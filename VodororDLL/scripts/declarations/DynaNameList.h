#pragma once
// The names that page-script declarations keep: single names (owned
// CObStrings, null for none) and lists of names (the buttons of a dialog or
// a radio group...): owned CObStrings in script order, archived as the names
// (a pooled text in a CAS project, else a CObString object) followed by one
// null name.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Sources/CObString.h"

namespace dyna_names {

// A new name with a copy of the text; null for a null text.
inline CObString* Copy(const char* text) { return text != nullptr ? new CObString(text) : nullptr; }
// The name's text; an empty text for no name.
inline const char* Text(const CObString* name) { return name != nullptr ? static_cast<const char*>(*name) : ""; }
// Replaces the name with the one read (null: none).
void LoadName(CArchive& ar, CObString*& name);

// Appends a copy of the text (null: nothing).
void Add(CObList& list, const char* name);
// Deletes the names and empties the list.
void Clear(CObList& list);
// Replaces the list with the one read.
void Load(CArchive& ar, CObList& list);
// Calls `each` with every name's text, in order.
template <typename Each>
void ForEach(const CObList& list, Each each) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        each(static_cast<const char*>(*static_cast<const CObString*>(list.GetNext(pos))));
}

}  // namespace dyna_names
