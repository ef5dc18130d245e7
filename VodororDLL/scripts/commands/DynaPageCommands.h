#pragma once
// The commands that steer what a page runs or shows: Cancel (undoes a
// button event, so the waits it started end), Cont (lets a waiting object's
// sequence go on), Cursor (switches the page's cursor) and Radio (shows a
// radio group's buttons).
//
// Archive forms (after the DynaCom part):
//   DynaCancel     version 3 (accepted 1..3, read before every command of
//                  the class while the version read is 2 or less); versions
//                  2 and 3: the button (a reference to the declaration, which
//                  the page script owns), the kind (16-bit); version 1: the
//                  kind
//   DynaCont       version 3 (accepted 2..3, per object while <= 2); the
//                  object name (a pooled text in a CAS project, else a
//                  CObString object)
//   DynaCursorCom  version 1 (accepted 1); the cursor name (a script string
//                  object)
//   DynaRadioCom   version 3 (accepted 1..3, per object while <= 2); versions
//                  2 and 3: the group name (a script string object); version
//                  1: a name, read into a plain script string
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

class DynaButton;
class SimpString;

class DynaCancel : public DynaCom {
    DECLARE_SERIAL(DynaCancel)
public:
    explicit DynaCancel(DynaSeq::SeqKind kind) : m_nKind(kind) {}

    DynaSeq::SeqKind GetKind() const { return m_nKind; }
    // The button whose event the command undoes when it runs without clone
    // handler; not owned.
    void SetDynaButton(DynaButton* button) { m_pButton = button; }
    DynaButton* GetDynaButton() const { return m_pButton; }

    // On the handler's button (the stored one without handler): kind 0 as
    // when the mouse leaves it (Page::DynaOutof), kind 2 cancels its click
    // (Page::DynaClickCancel), kind 5 its right click (DynaRClickCancel);
    // other kinds do nothing.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kCancel; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaCancel;

protected:
    DynaCancel() = default;

    DynaSeq::SeqKind m_nKind = DynaSeq::kMouseIn;
    DynaButton* m_pButton = nullptr;
};

class DynaCont : public DynaCom {
    DECLARE_SERIAL(DynaCont)
public:
    // A null name makes a command that does nothing.
    explicit DynaCont(const char* object);
    ~DynaCont() override;

    CString GetObjectName() const { return NameText(m_pObject); }

    // The page's object of that name continues its sequence; nothing when
    // there is none.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kCont; }
    CString DumpSource() const override { return "Cont(" + GetObjectName() + ")"; }
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaCont;

protected:
    DynaCont() = default;

    CObString* m_pObject = nullptr;
};

class DynaCursorCom : public DynaCom {
    DECLARE_SERIAL(DynaCursorCom)
public:
    // Takes the name (null: none).
    explicit DynaCursorCom(SimpString* name) : m_pCursor(name) {}
    ~DynaCursorCom() override;

    // The name rendered for the page.
    CString GetName(Page* page) const;

    // Page::SetCursor with the rendered name.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kCursor; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaCursorCom;

protected:
    DynaCursorCom() = default;

    SimpString* m_pCursor = nullptr;
};

class DynaRadioCom : public DynaCom {
    DECLARE_SERIAL(DynaRadioCom)
public:
    // Takes the name (null: none).
    explicit DynaRadioCom(SimpString* name) : m_pRadio(name) {}
    ~DynaRadioCom() override;

    // Activates the page script's radio group of the rendered name; nothing
    // when the script has none.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kRadio; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaRadioCom;

protected:
    DynaRadioCom() = default;

    SimpString* m_pRadio = nullptr;
};
