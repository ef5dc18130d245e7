#pragma once
// The seven picture names of one optional state set of a scripted button
// (its pressed or its grayed set).  The page scripts grow the class.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/DObject.h"

class Page;
class SimpString;

class DynaNameSet : public DObject {
    DECLARE_SERIAL(DynaNameSet)
public:
    // Button declarations: the members they call (scripted buttons family).
    // The names rendered for the page without clone handler ("" unset); the
    // setters take the string over; the set as page-script text.
    DynaNameSet();
    ~DynaNameSet() override;
    DynaNameSet(const DynaNameSet&) = delete;
    DynaNameSet& operator=(const DynaNameSet&) = delete;
    CString GetDisabledName(Page* page);
    CString GetInactiveName(Page* page);
    CString GetActiveName(Page* page);
    CString GetRActiveName(Page* page);
    CString GetRLActiveName(Page* page);
    CString GetFocusName(Page* page);
    CString GetMaskName(Page* page);
    void Serialize(CArchive& ar) override;
    static short sm_versionDynaNameSet;
#ifndef VODOROR_PLAYER
    void SetDisabName(SimpString* name);
    void SetInactName(SimpString* name);
    void SetActName(SimpString* name);
    void SetRActName(SimpString* name);
    void SetRLActName(SimpString* name);
    void SetFocusName(SimpString* name);
    void SetMaskName(SimpString* name);
    CString DumpSource();
#endif

protected:
    // Disabled, inactive, active, right-active, right-left-active, focus,
    // mask.
    SimpString* m_pNames[7] = {};
};
