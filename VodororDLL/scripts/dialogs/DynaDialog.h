#pragma once
// A modal dialog of a page script: a named set of object and button
// declarations shown together.  Opening it disables every button already on
// the page (one saved level of Page::DisableAllButtons) and makes the
// dialog's objects and buttons, which stay enabled; closing it removes them
// and gives the page's buttons back their states.  Dialogs nest.
// DynaDialogCom is the command that opens one.
//
// Archive forms:
//   DynaDialog     version 3 (accepted 2..3, read before every dialog while
//                  the version read is 2 or less): the name, the button
//                  names, the object names (names of the project archive,
//                  each list ended by a null name)
//   DynaDialogCom  after the DynaCom part, version 3 (accepted 2..3, per
//                  object while <= 2): the dialog's name
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class Page;

class DynaDialog : public DObject {
    DECLARE_SERIAL(DynaDialog)
public:
    explicit DynaDialog(const char* name = nullptr);
    ~DynaDialog() override;
    DynaDialog(const DynaDialog&) = delete;
    DynaDialog& operator=(const DynaDialog&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;
    const char* GetName() const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaDialog;

    // Opens the dialog on the page: the page's buttons are disabled, then
    // the declared objects and buttons made (names the page script does not
    // declare are skipped).
    void Activate(Page* page);
    // Closes it: its objects and buttons go, the page's buttons get back the
    // states of the matching opening.
    void Deactivate(Page* page);

    // Editing: append a button (object) name.
    void AddButton(const char* name);
    void AddObject(const char* name);
    void Store(CArchive& ar);

protected:
    CObString* m_pName = nullptr;
    CObList m_Buttons{10};
    CObList m_Objects{10};
};

class DynaDialogCom : public DynaCom {
    DECLARE_SERIAL(DynaDialogCom)
public:
    // Copies the name (null: none).
    explicit DynaDialogCom(const char* name);
    ~DynaDialogCom() override;

    CString GetName() const { return NameText(m_pName); }

    // Opens the page script's dialog of that name; nothing when there is none.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kDialog; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaDialogCom;

protected:
    DynaDialogCom() = default;

    CObString* m_pName = nullptr;
};
