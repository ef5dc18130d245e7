#pragma once
// The seven picture names of one optional state set of a button (pressed or
// grayed): disabled, inactive, active, right-active, right-left-active,
// focus and mask.  The button declaration that holds it owns it.
//
// Archive form: version 1 (accepted 1; the word is read once per archive);
// the seven names as script string objects in that order.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/DObject.h"

class Page;
class SimpString;

class DynaNameSet : public DObject {
    DECLARE_SERIAL(DynaNameSet)
public:
    DynaNameSet() = default;
    ~DynaNameSet() override;
    DynaNameSet(const DynaNameSet&) = delete;
    DynaNameSet& operator=(const DynaNameSet&) = delete;

    // The names rendered for the page without clone handler ("" for none).
    CString GetDisabledName(Page* page) const;
    CString GetInactiveName(Page* page) const;
    CString GetActiveName(Page* page) const;
    CString GetRActiveName(Page* page) const;
    CString GetRLActiveName(Page* page) const;
    CString GetFocusName(Page* page) const;
    CString GetMaskName(Page* page) const;

    // Each takes over the string and deletes the one it replaces unless the
    // project owns it.
    void SetDisabName(SimpString* name);
    void SetInactName(SimpString* name);
    void SetActName(SimpString* name);
    void SetRActName(SimpString* name);
    void SetRLActName(SimpString* name);
    void SetFocusName(SimpString* name);
    void SetMaskName(SimpString* name);

    // The set names as page-script items, then an empty line.
    CString DumpSource() const;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaNameSet;

protected:
    enum Slot { kDisabled, kInactive, kActive, kRActive, kRLActive, kFocus, kMask, kSlots };
    CString Name(Slot slot, Page* page) const;
    void Set(Slot slot, SimpString* name);

    SimpString* m_pNames[kSlots] = {};
};
