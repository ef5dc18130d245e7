#pragma once
// The script command Object: starts an object by name on the page (the page
// script's object declaration of that name, else a plain object that plays
// the sequence of that name).
//
// Archive form (after the DynaCom part): version 3 (accepted 2..3, read
// before every command of the class while the version read is 2 or less);
// the object name (a script string object).
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class SimpString;

class DynaObjectCom : public DynaCom {
    DECLARE_SERIAL(DynaObjectCom)
public:
    // Takes the name (null: none).
    explicit DynaObjectCom(SimpString* name) : m_pObject(name) {}
    ~DynaObjectCom() override;

    // The name rendered for the page without clone handler.
    CString GetDynaObjectName(Page* page) const;

    // Page::Object with the name rendered through the handler.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kObject; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaObjectCom;

protected:
    DynaObjectCom() = default;

    SimpString* m_pObject = nullptr;
};
