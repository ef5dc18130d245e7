#pragma once
// A bubble declaration of a page script: where a project's bubble shows on
// the page.  The page scripts grow the class; the members here are those
// the compiled page script archives and looks up.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Page;

class DynaBubble : public DObject {
    DECLARE_SERIAL(DynaBubble)
public:
    explicit DynaBubble(const char* name = nullptr);
    ~DynaBubble() override;
    DynaBubble(const DynaBubble&) = delete;
    DynaBubble& operator=(const DynaBubble&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaBubble;

    // Kill commands: the member they call (button commands family).  Hides
    // the bubble on the page.
    void Deactivate(Page* page);

protected:
    CObString* m_pName = nullptr;
};
