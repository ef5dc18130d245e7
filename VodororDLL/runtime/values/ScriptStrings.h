#pragma once
// Script strings: the texts of compiled scripts that are rendered for the
// running page.  A SimpString is a fixed text; a ProcString the text a page
// function (or the page's component) answers for a parameter; a
// ProcChoiceString one of its texts, chosen by a page function.  Localised
// strings (LocString) are the fourth kind.
//
// Archive forms (little-endian; "a name" is a pooled text of the current
// project's string pool in a CAS archive, else a CObString object, null for
// no text; each class writes its version word once per archive, and an
// archive written at or below the per-object limit carries it before every
// object of the class):
//   SimpString        version 3 (accepted 2..3, per object while <= 2);
//                     the text as a name
//   ProcString        the SimpString part, version 3 (accepted 2..3, per
//                     object while <= 2); the parameter (a SimpString object
//                     of any kind, or null; see LoadHeld); the project (a
//                     Project object, a reference to the project being
//                     archived)
//   ProcChoiceString  the ProcString part, version 1 (accepted 1); each
//                     choice as a name, then a null name
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaCloneHandler;
class Page;
class Project;
struct PageListNode;

// The text with the escapes of script source: bell, backspace, tab, newline,
// vertical tab, form feed and carriage return as \a \b \t \n \v \f \r, the
// double quote and the backslash behind a backslash, every other byte below
// 0x20 and the bytes 0x80 to 0xA0 as a backslash and three octal digits.
CString DoEscapes(const CString& text);

class SimpString : public DObject {
    DECLARE_SERIAL(SimpString)
public:
    enum StringKind { kPlain = 0, kProc = 1, kProcChoice = 2, kLoc = 3 };

    // A null text makes an empty string.
    explicit SimpString(const char* text);
    ~SimpString() override;
    SimpString(const SimpString&) = delete;
    SimpString& operator=(const SimpString&) = delete;

    // The string's value for the page, names rewritten through the handler
    // when there is one.  A null string gives an empty text.
    static CString Char(const SimpString* string, Page* page, DynaCloneHandler* handler);
    CString Char(Page* page, DynaCloneHandler* handler) const { return Char(this, page, handler); }

    // The raw text (empty when there is none).
    CString GetName() const;

    virtual int GetStringKind() const { return kPlain; }
    // How many texts the string can give: 1 here, -1 for any text.
    virtual int GetNumberOfChoices() const { return 1; }
    virtual int GetActualChoice(Page* page);
    // Non-zero when the project owns the string: its holder never deletes it.
    virtual int OwnedByProject() const { return 0; }
    // The string as script source.
    virtual CString DumpSource() const;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    // Reads a string for a holder: null, a new string of any kind, or a
    // reference to a string the project owns (a localised string, which a
    // script may use in many places).  A reference to any other string, which
    // has an owner already, is CArchiveException badIndex.
    static SimpString* LoadHeld(CArchive& ar);
    // Deletes a holder's string unless the project owns it; null is ignored.
    static void KillHeld(SimpString* string);

    static short sm_versionSimpString;

protected:
    SimpString() = default;
    virtual CString DoCast(Page* page, DynaCloneHandler* handler) const;
    const char* GetText() const;

    CObString* m_pString = nullptr;
};

class ProcString : public SimpString {
    DECLARE_SERIAL(ProcString)
public:
    // A call of the page function `function` without parameter.
    ProcString(const char* function, Project* project);
    ~ProcString() override;

    // Deletes the old parameter (unless the project owns it) and takes the
    // new one.
    void SetParm(SimpString* parameter);
    SimpString* GetParm() const { return m_pParm; }

    int GetStringKind() const override { return kProc; }
    int GetNumberOfChoices() const override { return -1; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionProcString;

protected:
    ProcString() = default;
    CString DoCast(Page* page, DynaCloneHandler* handler) const override;
    // The text for the page, its function looked up from the class record
    // `node` along its bases.
    virtual CString DoCast(Page* page, DynaCloneHandler* handler, PageListNode* node) const;
    CString Parameter(Page* page, DynaCloneHandler* handler) const;

    SimpString* m_pParm = nullptr;
    Project* m_pProject = nullptr;
};

class ProcChoiceString : public ProcString {
    DECLARE_SERIAL(ProcChoiceString)
public:
    // A choice by the page function `function`, without choices yet.
    ProcChoiceString(const char* function, Project* project);
    ~ProcChoiceString() override;

    // Moves the texts (CObString objects) of the list to the end of the
    // choices; the list is left empty.  A null text becomes an empty one.
    void AddToChoiceList(CObList* texts);
    // The text of a choice (empty for an index outside the choices),
    // rewritten through the handler when there is one.
    CString GetChoice(int index, DynaCloneHandler* handler) const;
    // The choosing function's name.
    CString GetChoiceID() const { return GetName(); }

    int GetStringKind() const override { return kProcChoice; }
    int GetNumberOfChoices() const override { return static_cast<int>(m_Choices.GetCount()); }
    int GetActualChoice(Page* page) override;
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionProcChoiceString;

protected:
    ProcChoiceString() = default;
    using ProcString::DoCast;
    CString DoCast(Page* page, DynaCloneHandler* handler, PageListNode* node) const override;
    // The index the page (its component, else the function of `node` or of
    // its bases) chooses; 0 when nobody chooses or the index is outside.
    virtual int GetChoiceIndex(Page* page, DynaCloneHandler* handler, PageListNode* node) const;

    void KillChoices();

    mutable CObList m_Choices{10};  // CObString texts, owned, never null
};
