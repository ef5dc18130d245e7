#pragma once
// The script command Text("name", text): puts the text into the page's text
// or formatted text of that name.
//
// Archive form (after the DynaCom part): version 3 (accepted 2..3, read
// before every command of the class while the version read is 2 or lower);
// the declaration name (a pooled text in a CAS project, else a CObString
// object), then the text (script string object).
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class SimpString;

class DynaTextCom : public DynaCom {
    DECLARE_SERIAL(DynaTextCom)
public:
    // Takes the text (null: none).
    DynaTextCom(const char* name, SimpString* text);
    ~DynaTextCom() override;

    const char* GetDynaTextName() const;
    // The text rendered for the page without clone handler.
    CString GetText(Page* page) const;

    // Page::Text with the name through the handler's StringReplace and the
    // text rendered through the handler.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kText; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaTextCom;

protected:
    DynaTextCom() = default;

    CObString* m_pName = nullptr;
    SimpString* m_pText = nullptr;
};
