#pragma once
// The button commands: Button (makes a declared button on the page),
// ~Button (removes one), DisableButtons and EnableButtons (every button of
// the page), Disable and Enable (one button).  Names in script strings are
// rendered with the sequence's clone handler; a null string is "".
//
// Archive forms (after the DynaCom part):
//   DynaButtonCom       version 3 (accepted 1 and 3, read before every
//                       command of the class while the version read is 2 or
//                       less); version 3: the name (a script string object);
//                       version 1: a CObString object (in CAR and CAS
//                       archives alike) that becomes a plain script string,
//                       null staying null
//   DynaKillButtonCom   version 3 (accepted 2..3, per object while <= 2); the
//                       name (a pooled text in a CAS project, else a
//                       CObString object)
//   DynaDisableButtons,
//   DynaEnableButtons   version 2 (accepted 1..2, per object while <= 1);
//                       nothing more
//   DynaDisableButton,
//   DynaEnableButton    version 1 (accepted 1); the name (a script string
//                       object)
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class SimpString;

class DynaButtonCom : public DynaCom {
    DECLARE_SERIAL(DynaButtonCom)
public:
    // Takes the name (null: none).
    explicit DynaButtonCom(SimpString* name) : m_pButton(name) {}
    ~DynaButtonCom() override;

    // The name rendered for the page without clone handler.
    CString GetName(Page* page) const;

    // Page::Button with the rendered name.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kButton; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaButtonCom;

protected:
    DynaButtonCom() = default;

    SimpString* m_pButton = nullptr;
};

class DynaKillButtonCom : public DynaCom {
    DECLARE_SERIAL(DynaKillButtonCom)
public:
    // Copies the name (null: none, which runs as "").
    explicit DynaKillButtonCom(const char* name);
    ~DynaKillButtonCom() override;

    // Page::RemoveButton with the name.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kKillButton; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaKillButtonCom;

protected:
    DynaKillButtonCom() = default;

    CObString* m_pButton = nullptr;
};

class DynaDisableButtons : public DynaCom {
    DECLARE_SERIAL(DynaDisableButtons)
public:
    DynaDisableButtons() = default;

    // Page::DisableAllButtons.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kDisableButtons; }
    CString DumpSource() const override { return "DisableButtons"; }

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaDisableButtons;
};

class DynaEnableButtons : public DynaCom {
    DECLARE_SERIAL(DynaEnableButtons)
public:
    DynaEnableButtons() = default;

    // Page::EnableAllButtons.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kEnableButtons; }
    CString DumpSource() const override { return "EnableButtons"; }

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaEnableButtons;
};

class DynaDisableButton : public DynaCom {
    DECLARE_SERIAL(DynaDisableButton)
public:
    // Takes the name (null: none).
    explicit DynaDisableButton(SimpString* name) : m_pButton(name) {}
    ~DynaDisableButton() override;

    // Page::DisableButton with the rendered name.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kDisableButton; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaDisableButton;

protected:
    DynaDisableButton() = default;

    SimpString* m_pButton = nullptr;
};

class DynaEnableButton : public DynaCom {
    DECLARE_SERIAL(DynaEnableButton)
public:
    // Takes the name (null: none).
    explicit DynaEnableButton(SimpString* name) : m_pButton(name) {}
    ~DynaEnableButton() override;

    // Page::EnableButton with the rendered name.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kEnableButton; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaEnableButton;

protected:
    DynaEnableButton() = default;

    SimpString* m_pButton = nullptr;
};
