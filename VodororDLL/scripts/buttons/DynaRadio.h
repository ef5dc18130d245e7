#pragma once
// A radio group of a page script: a named set of button declarations of
// which one is pressed.  Activating the group makes its buttons, links each
// to the group and presses the one the initial setting names; a click on
// one presses it and releases the others.
//
// Archive form: version 3 (accepted 2..3, read before every group while the
// version read is 2 or less): the name (a name of the project archive), the
// initial setting (a script string object, null allowed), the button names
// (names of the project archive, ended by a null name).
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaButton;
class DynaPage;
class Page;
class SimpString;

class DynaRadio : public DObject {
    DECLARE_SERIAL(DynaRadio)
public:
    explicit DynaRadio(const char* name = nullptr);
    ~DynaRadio() override;
    DynaRadio(const DynaRadio&) = delete;
    DynaRadio& operator=(const DynaRadio&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;
    const char* GetName() const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaRadio;

    // Tells each member declaration of the group's last activation whether
    // it is the clicked one (pressed) or not (released).
    void Click(DynaButton* clicked);

    // Makes the group's buttons on the page, linked to the group, the one
    // the initial setting names pressed; the page's script is the one later
    // clicks look the members up in.
    void Activate(Page* page);
    // Removes the group's buttons from the page.
    void Deactivate(Page* page);

    // Editing: append a button name; take over the initial setting.
    void AddButton(const char* name);
    void SetInitSet(SimpString* setting);
    void Store(CArchive& ar);

protected:
    CObString* m_pName = nullptr;
    SimpString* m_pInitSet = nullptr;
    CObList m_Buttons{10};
    DynaPage* m_pDynaPage = nullptr;  // not owned
};
