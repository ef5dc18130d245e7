#pragma once
// The navigation commands: Gosub (call a page and come back here later),
// Goto (switch to a page) and Return (end a called page).  Gosub and Goto
// queue a request that the page carries out after its turn.
//
// Archive forms (after the DynaCom part):
//   DynaGosub, DynaGoto  version 3 (accepted 2..3, read before every command
//                        of the class while the version read is 2 or less);
//                        the page name, the parameter (names: pooled texts in
//                        a CAS project, else CObString objects)
//   DynaReturn           version 2 (accepted 1..2, per object while 1);
//                        nothing more
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

// The page name and parameter that Gosub and Goto share.
class DynaPageMove : public DynaCom {
public:
    ~DynaPageMove() override;

    // The page name and the parameter; "" when unset.
    CString GetLabel() const { return NameText(m_pPage); }
    CString GetParam() const { return NameText(m_pParam); }
    void Store(CArchive& ar);

protected:
    DynaPageMove() = default;
    DynaPageMove(const char* page, const char* parameter);
    // "<keyword>(" page [, "parameter"] ")".
    CString DumpMove(const char* keyword) const;
    void SerializeMove(CArchive& ar, short& version);

    CObString* m_pPage = nullptr;
    CObString* m_pParam = nullptr;
};

class DynaGosub : public DynaPageMove {
    DECLARE_SERIAL(DynaGosub)
public:
    DynaGosub(const char* page, const char* parameter) : DynaPageMove(page, parameter) {}

    // Page::Gosub with the page name ("" when unset) and the parameter (null
    // when unset).
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kGosub; }
    CString DumpSource() const override { return DumpMove("Gosub"); }

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaGosub;

protected:
    DynaGosub() = default;
};

class DynaGoto : public DynaPageMove {
    DECLARE_SERIAL(DynaGoto)
public:
    DynaGoto(const char* page, const char* parameter) : DynaPageMove(page, parameter) {}

    // Page::Goto, as Gosub.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kGoto; }
    CString DumpSource() const override { return DumpMove("Goto"); }

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaGoto;

protected:
    DynaGoto() = default;
};

class DynaReturn : public DynaCom {
    DECLARE_SERIAL(DynaReturn)
public:
    DynaReturn() = default;

    // The page's Return with 0.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kReturn; }
    CString DumpSource() const override { return "Return"; }

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaReturn;
};
