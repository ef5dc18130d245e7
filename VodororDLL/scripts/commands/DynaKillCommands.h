#pragma once
// The commands that take page elements away: ~Object, ~Dialog, ~Radio,
// ~Edit (by their own names), ~Bubble and ~Menu (by names rendered with the
// sequence's clone handler, a null string being ""); and two that do
// nothing when run: ~Cancel (kept for old scripts) and the blit command.
// A name that matches nothing makes the command do nothing.
//
// Archive forms (after the DynaCom part, except DynaBlit):
//   DynaKillObjectCom, DynaKillDialogCom, DynaKillRadioCom, DynaKillEditCom
//                       version 3 (accepted 2..3, read before every command
//                       of the class while the version read is 2 or less);
//                       the name (a pooled text in a CAS project, else a
//                       CObString object)
//   DynaKillBubbleCom   version 2 (accepted 1..2, per object while <= 1); the
//                       name (a script string object)
//   DynaKillMenuCom     version 1 (accepted 1); the name (a script string
//                       object)
//   DynaKillCancel      version 2 (accepted 1..2, per object while <= 1); the
//                       sequence kind (16-bit)
//   DynaBlit            nothing at all, not even the DynaCom part: the
//                       archive holds only its object reference
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

class SimpString;

class DynaKillObjectCom : public DynaCom {
    DECLARE_SERIAL(DynaKillObjectCom)
public:
    // Copies the name (null: none, which runs as "").
    explicit DynaKillObjectCom(const char* name);
    ~DynaKillObjectCom() override;

    // Page::RemoveObject with the name (the object plays its to-die sequence
    // when it has one).
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kKillObject; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaKillObjectCom;

protected:
    DynaKillObjectCom() = default;

    CObString* m_pObject = nullptr;
};

class DynaKillDialogCom : public DynaCom {
    DECLARE_SERIAL(DynaKillDialogCom)
public:
    // Copies the name (null: none, which runs as "").
    explicit DynaKillDialogCom(const char* name);
    ~DynaKillDialogCom() override;

    // The page script's dialog of that name is taken off the page.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kKillDialog; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaKillDialogCom;

protected:
    DynaKillDialogCom() = default;

    CObString* m_pDialog = nullptr;
};

class DynaKillRadioCom : public DynaCom {
    DECLARE_SERIAL(DynaKillRadioCom)
public:
    // Copies the name (null: none, which runs as "").
    explicit DynaKillRadioCom(const char* name);
    ~DynaKillRadioCom() override;

    // The page script's radio group of that name is taken off the page.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kKillRadio; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaKillRadioCom;

protected:
    DynaKillRadioCom() = default;

    CObString* m_pRadio = nullptr;
};

class DynaKillEditCom : public DynaCom {
    DECLARE_SERIAL(DynaKillEditCom)
public:
    // Copies the name (null: none, which runs as "").
    explicit DynaKillEditCom(const char* name);
    ~DynaKillEditCom() override;

    // Page::KillEdit with the name.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kKillEdit; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaKillEditCom;

protected:
    DynaKillEditCom() = default;

    CObString* m_pEdit = nullptr;
};

class DynaKillBubbleCom : public DynaCom {
    DECLARE_SERIAL(DynaKillBubbleCom)
public:
    // Takes the name (null: none).
    explicit DynaKillBubbleCom(SimpString* name) : m_pBubble(name) {}
    ~DynaKillBubbleCom() override;

    // The page script's bubble of the rendered name is hidden.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kKillBubble; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaKillBubbleCom;

protected:
    DynaKillBubbleCom() = default;

    SimpString* m_pBubble = nullptr;
};

class DynaKillMenuCom : public DynaCom {
    DECLARE_SERIAL(DynaKillMenuCom)
public:
    // Takes the name (null: none).
    explicit DynaKillMenuCom(SimpString* name) : m_pMenu(name) {}
    ~DynaKillMenuCom() override;

    // The name rendered for the page without clone handler.
    CString GetName(Page* page) const;

    // Page::MenuOff with the rendered name.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kKillMenu; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaKillMenuCom;

protected:
    DynaKillMenuCom() = default;

    SimpString* m_pMenu = nullptr;
};

class DynaKillCancel : public DynaCom {
    DECLARE_SERIAL(DynaKillCancel)
public:
    explicit DynaKillCancel(DynaSeq::SeqKind kind) : m_nKind(kind) {}

    DynaSeq::SeqKind GetKind() const { return m_nKind; }

    void Execute(Page*, DynaCloneHandler*) override {}
    ComType GetComType() const override { return kKillCancel; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaKillCancel;

protected:
    DynaKillCancel() = default;

    DynaSeq::SeqKind m_nKind = DynaSeq::kMouseIn;
};

class DynaBlit : public DynaCom {
    DECLARE_SERIAL(DynaBlit)
public:
    DynaBlit() = default;

    void Execute(Page*, DynaCloneHandler*) override {}
    ComType GetComType() const override { return kBlit; }
    CString DumpSource() const override { return ""; }

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaBlit;
};
