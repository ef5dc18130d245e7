#pragma once
// A compiled page script: the definition a running page starts from.  The
// page scripts grow the class; the members here are those the project
// archives and looks up.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaPage : public DObject {
    DECLARE_SERIAL(DynaPage)
public:
    explicit DynaPage(const char* name = nullptr);
    ~DynaPage() override;
    DynaPage(const DynaPage&) = delete;
    DynaPage& operator=(const DynaPage&) = delete;

    // The page's name; null when it has none.
    const char* GetName() const;
    // Non-zero when the page has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;

    // Drawing screens: the member they call (screens family).
    // The name of the compiled page script, which names the page's screen.
    const char* GetPageName() const;

protected:
    CObString* m_pName = nullptr;
};
