#pragma once
// Edit-field and scroll-list declarations of a page script: both become
// text-entry widgets of the page's focus chain.  The page scripts grow the
// classes; the members here are those the compiled page script archives and
// looks up, and those the pages call.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaSeq;
class Page;
class TextEdit;

class DynaEdit : public DObject {
    DECLARE_SERIAL(DynaEdit)
public:
    explicit DynaEdit(const char* name = nullptr);
    ~DynaEdit() override;
    DynaEdit(const DynaEdit&) = delete;
    DynaEdit& operator=(const DynaEdit&) = delete;

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaEdit;

    // Pages: the members they call (page objects family).  Creates the field
    // on the page (null when it cannot); the name of the page text it shows.
    TextEdit* Activate(Page* page);
    CString GetTextName(Page* page);

    // Page input: the members it calls (page input family).  Whether the
    // field is a formatted one; its Enter, mouse-in and mouse-out sequences
    // (null for none).
    bool IsFormatted();
    DynaSeq* GetEnterSeq();
    DynaSeq* GetInSeq();
    DynaSeq* GetOutSeq();

protected:
    CObString* m_pName = nullptr;
};

// A scroll list: the pages reach it as an edit declaration.
class DynaScrollList : public DynaEdit {
    DECLARE_SERIAL(DynaScrollList)
public:
    explicit DynaScrollList(const char* name = nullptr);
    ~DynaScrollList() override;
};
