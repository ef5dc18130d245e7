#pragma once
// A cursor declaration of a project: a named mouse cursor that pages show.
// The page scripts grow the class; the members here are those the project
// archives and looks up.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Page;

class DynaCursor : public DObject {
    DECLARE_SERIAL(DynaCursor)
public:
    explicit DynaCursor(const char* name = nullptr);
    ~DynaCursor() override;
    DynaCursor(const DynaCursor&) = delete;
    DynaCursor& operator=(const DynaCursor&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    // Page cursors: the member they call (timers family).  Fills the page's
    // cursor picture names from the declaration and makes its cursor
    // (Page::CreateDefaultCursor) in that mode.
    void Activate(Page* page, int mode);

    void Serialize(CArchive& ar) override;

protected:
    CObString* m_pName = nullptr;
};
