#pragma once
// A dialog declaration of a page script.  The page scripts grow the class;
// the members here are those the compiled page script archives and looks
// up, and those the pages call.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Page;

class DynaDialog : public DObject {
    DECLARE_SERIAL(DynaDialog)
public:
    explicit DynaDialog(const char* name = nullptr);
    ~DynaDialog() override;
    DynaDialog(const DynaDialog&) = delete;
    DynaDialog& operator=(const DynaDialog&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaDialog;

    // Page buttons: the members they call (page buttons family).  Shows the
    // dialog's buttons and objects on the page, or takes them away.
    void Activate(Page* page);
    void Deactivate(Page* page);

protected:
    CObString* m_pName = nullptr;
};
