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

    void Serialize(CArchive& ar) override;

    // Pages: the member they call (pages family).  Makes the declaration the
    // page's cursor: the pictures of its roles and, when it names one, the
    // default picture (mode as Page::CreateDefaultCursor takes it).
    void Activate(Page* page, int mode);

protected:
    CObString* m_pName = nullptr;
};
