#pragma once
// An object declaration of a page script.  The page scripts grow the
// class; the members here are those the compiled page script archives and
// looks up, and those the pages call.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class ActiveObject;
class Page;

class DynaObject : public DObject {
    DECLARE_SERIAL(DynaObject)
public:
    explicit DynaObject(const char* name = nullptr);
    ~DynaObject() override;
    DynaObject(const DynaObject&) = delete;
    DynaObject& operator=(const DynaObject&) = delete;

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetObjectName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaObject;

    // Pages: the members they call (page objects family).  Creates the
    // declared object on the page and enters it by name; the name of the
    // picture the object plays as it dies ("" for none).
    ActiveObject* Activate(Page* page);
    CString GetToDieSeqName(Page* page);

protected:
    CObString* m_pName = nullptr;
};
