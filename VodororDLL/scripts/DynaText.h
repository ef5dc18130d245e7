#pragma once
// Text and formatted-text declarations of a page script.  The page scripts
// grow the classes; the members here are those the compiled page script
// archives, looks up and starts, and those the pages call (page objects
// family): each shows a new text on the page.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Page;

class DynaText : public DObject {
    DECLARE_SERIAL(DynaText)
public:
    explicit DynaText(const char* name = nullptr);
    ~DynaText() override;
    DynaText(const DynaText&) = delete;
    DynaText& operator=(const DynaText&) = delete;

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetTextName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaText;

    // Makes the text on the page as the page starts.
    void Start(Page* page);
    void SetText(Page* page, const char* text);

protected:
    CObString* m_pName = nullptr;
};

class DynaFormattedText : public DObject {
    DECLARE_SERIAL(DynaFormattedText)
public:
    explicit DynaFormattedText(const char* name = nullptr);
    ~DynaFormattedText() override;
    DynaFormattedText(const DynaFormattedText&) = delete;
    DynaFormattedText& operator=(const DynaFormattedText&) = delete;

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetTextName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaFormattedText;

    void SetText(Page* page, const char* text);

protected:
    CObString* m_pName = nullptr;
};
