#pragma once
// A value declaration of a page script: a named script value that the page
// gets as it starts.  The page scripts grow the class; the members here are
// those the compiled page script archives and starts.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Page;

class DynaValue : public DObject {
    DECLARE_SERIAL(DynaValue)
public:
    explicit DynaValue(const char* name = nullptr);
    ~DynaValue() override;
    DynaValue(const DynaValue&) = delete;
    DynaValue& operator=(const DynaValue&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaValue;

    // Gives the page the value as the page starts.
    void SetValues(Page* page);

protected:
    CObString* m_pName = nullptr;
};
