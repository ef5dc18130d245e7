#pragma once
// A radio group declaration of a page script.  The page scripts grow the
// class; the members here are those the compiled page script archives and
// looks up, and those buttons and pages call.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaButton;
class Page;

class DynaRadio : public DObject {
    DECLARE_SERIAL(DynaRadio)
public:
    explicit DynaRadio(const char* name = nullptr);
    ~DynaRadio() override;
    DynaRadio(const DynaRadio&) = delete;
    DynaRadio& operator=(const DynaRadio&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaRadio;

    // Buttons: the member they call (buttons family).  Tells each member
    // button of the active group whether it is the clicked one.
    void Click(DynaButton* clicked);

    // Page buttons: the members they call (page buttons family).  Shows or
    // takes away the group's buttons on the page.
    void Activate(Page* page);
    void Deactivate(Page* page);

protected:
    CObString* m_pName = nullptr;
};
