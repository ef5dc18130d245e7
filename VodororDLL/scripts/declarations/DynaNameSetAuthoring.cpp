// The authoring build's half of DynaNameSet.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/declarations/DynaNameSet.h"

#include "VodororDLL/runtime/values/ScriptStrings.h"

// The slot takes over the pointer without copying, so the caller must not delete the string
// afterwards. Null empties the slot, and DumpSource then leaves its item out.
void DynaNameSet::SetDisabName(SimpString* name) { Set(kDisabled, name); }
void DynaNameSet::SetInactName(SimpString* name) { Set(kInactive, name); }
void DynaNameSet::SetActName(SimpString* name) { Set(kActive, name); }
void DynaNameSet::SetRActName(SimpString* name) { Set(kRActive, name); }
void DynaNameSet::SetRLActName(SimpString* name) { Set(kRLActive, name); }
void DynaNameSet::SetFocusName(SimpString* name) { Set(kFocus, name); }
void DynaNameSet::SetMaskName(SimpString* name) { Set(kMask, name); }

CString DynaNameSet::DumpSource() const {
    struct Item {
        Slot slot;
        const char* word;
    };
    // The order of the script text, which differs from the enum and archive order: the mask comes
    // first here but last in the archive. Reordering this table changes only the text.
    static constexpr Item kItems[] = {{kMask, "Mask"},
                                      {kInactive, "InactName"},
                                      {kActive, "ActName"},
                                      {kRActive, "Right ActName"},
                                      {kRLActive, "Right Left ActName"},
                                      {kDisabled, "DisabName"},
                                      {kFocus, "FocusName"}};
    CString text;
    for (const Item& item : kItems) {
        const SimpString* name = m_pNames[item.slot];
        if (name == nullptr) continue;
        // The text is empty until the first item is written, so commas fall only between items:
        // with just the inactive and focus names set, one comma precedes FocusName and none
        // precedes InactName.
        if (!text.IsEmpty()) text += ",";
        text += CString("\r\n\t\t") + item.word + "(" + name->DumpSource() + ")";
    }
    return text + "\r\n\r\n";
}
