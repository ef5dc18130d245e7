#pragma once
// The entry-field declaration of a page script ("EditText(name) = ..."): a
// single-line plain field drawn through one of the page's text objects with a
// caret object and an optional edit mark, or a formatted field over one of
// the page's formatted texts.  Activate makes the field on the page.
//
// Archive form (little-endian; the version word goes before the first field
// of an archive, and before every field while the version read is 2 or
// lower; versions 2 to 13 are accepted), newest fields first, each row only
// in records of its version or later:
//   13  maximum characters (32-bit)
//   12  no-focus sequence (object)
//   11  in sequence, out sequence (objects)
//   10  next-field flow, previous-field flow (bytes)
//    9  minimum, maximum of the range (32-bit each)
//    8  formatted (byte)
//    7  edit mark (script string object)
//    6  changed sequence (object)
//    5  next field, previous field (script string objects)
//    4  auto horizontal scroll, start with insert (32-bit each)
//   all name (a pooled text in a CAS project, else a CObString object),
//       maximum width (16-bit), text name (script string object), caret
//       (name, as the name), enter sequence (object)
//
// The command EditText(name) (DynaEditCom) gives the page's field of that
// name the focus.  Archive form after the DynaCom part: version 2 (accepted
// 1..2, read before every command while the version read is 1 or lower);
// the field name (script string object).
#include <climits>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/text/DynaEditBase.h"

class DynaSeq;
class Page;
class SimpString;
class TextEdit;

class DynaEdit : public DynaEditBase {
    DECLARE_SERIAL(DynaEdit)
public:
    // No bound of the range.
    static constexpr LONG kNoMinimum = INT32_MIN;
    static constexpr LONG kNoMaximum = INT32_MAX;

    explicit DynaEdit(const char* name = nullptr);
    ~DynaEdit() override;
    DynaEdit(const DynaEdit&) = delete;
    DynaEdit& operator=(const DynaEdit&) = delete;

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetName() const;
    int IsNamed(const char* name) const override;

    // Every setter takes the string or sequence over and deletes the one it
    // replaces (a string only when the project does not own it).
    void SetMaxwidth(short width) { m_sMaxWidth = width; }
    short GetMaxwidth() const { return m_sMaxWidth; }
    void SetMaxChars(LONG count) { m_nMaxChars = count; }
    LONG GetMaxChars() const { return m_nMaxChars; }
    void SetText(SimpString* textName);
    CString GetTextName(Page* page) override;
    // The caret's object declaration (its name).
    void SetCaret(const char* name);
    const char* GetCaretName() const;
    void SetEnterSeq(DynaSeq* seq);
    void SetChangedSeq(DynaSeq* seq);
    void SetNofocusSeq(DynaSeq* seq);
    void SetInSeq(DynaSeq* seq);
    void SetOutSeq(DynaSeq* seq);
    DynaSeq* GetEnterSeq() override { return m_pEnterSeq; }
    DynaSeq* GetChangedSeq() const { return m_pChangedSeq; }
    DynaSeq* GetNofocusSeq() const { return m_pNofocusSeq; }
    DynaSeq* GetInSeq() { return m_pInSeq; }
    DynaSeq* GetOutSeq() { return m_pOutSeq; }
    void SetAutoHScroll(bool on = true) { m_nAutoHScroll = on ? 1 : 0; }
    bool GetAutoHScroll() const { return m_nAutoHScroll != 0; }
    void SetStartWithInsert(bool on = true) { m_nStartWithInsert = on ? 1 : 0; }
    bool GetStartWithInsert() const { return m_nStartWithInsert != 0; }
    void SetFormatted(bool on = true) { m_bFormatted = on; }
    bool IsFormatted() override { return m_bFormatted; }
    // The field names the focus moves to; the flow flags let the arrow keys
    // (and backspace) at the text's ends move it too.
    void SetNextEntryField(SimpString* name, bool flow);
    void SetPrevEntryField(SimpString* name, bool flow);
    SimpString* GetNextEntryField() const { return m_pNextField; }
    SimpString* GetPrevEntryField() const { return m_pPrevField; }
    bool GetNextFlow() const { return m_bNextFlow; }
    bool GetPrevFlow() const { return m_bPrevFlow; }
    // kNoMinimum and kNoMaximum mean no bound.
    void SetRange(LONG minimum, LONG maximum);
    LONG GetRangeMin() const { return m_nRangeMin; }
    LONG GetRangeMax() const { return m_nRangeMax; }
    // The edit mark's object declaration.
    void SetEditmark(SimpString* name);
    SimpString* GetEditmark() const { return m_pEditmark; }

    // A new formatted or plain field on the page; null without text name,
    // caret (plain) or the declaration of the text.  The page gives it the
    // focus.
    TextEdit* Activate(Page* page) override;

    // The declaration as page-script text.
    CString DumpSource() const;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaEdit;

protected:
    TextEdit* ActivateFormatted(Page* page);
    TextEdit* ActivatePlain(Page* page);

    CObString* m_pName = nullptr;
    short m_sMaxWidth = 0;
    LONG m_nMaxChars = 0;
    SimpString* m_pTextName = nullptr;
    CObString* m_pCaret = nullptr;
    DynaSeq* m_pEnterSeq = nullptr;
    DynaSeq* m_pChangedSeq = nullptr;
    DynaSeq* m_pNofocusSeq = nullptr;
    DynaSeq* m_pInSeq = nullptr;
    DynaSeq* m_pOutSeq = nullptr;
    LONG m_nAutoHScroll = 0;
    LONG m_nStartWithInsert = 0;
    bool m_bFormatted = false;
    bool m_bNextFlow = false;
    bool m_bPrevFlow = false;
    LONG m_nRangeMin = kNoMinimum;
    LONG m_nRangeMax = kNoMaximum;
    SimpString* m_pNextField = nullptr;
    SimpString* m_pPrevField = nullptr;
    SimpString* m_pEditmark = nullptr;
};

class DynaEditCom : public DynaCom {
    DECLARE_SERIAL(DynaEditCom)
public:
    // Takes the name (null: none).
    explicit DynaEditCom(SimpString* name) : m_pName(name) {}
    ~DynaEditCom() override;

    // The field name rendered for the page without clone handler.
    CString GetName(Page* page) const;

    // Page::Edit with the name rendered through the handler.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kEdit; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaEditCom;

protected:
    DynaEditCom() = default;

    SimpString* m_pName = nullptr;
};
