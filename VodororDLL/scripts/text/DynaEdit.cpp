// Entry-field declarations: making the plain or formatted field on a page,
// their script text and archive form; and the EditText command.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/text/DynaEdit.h"

#include <cstring>
#include <utility>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/richtext/FormattedTextEdit.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"
#include "VodororDLL/scripts/text/DynaFormattedText.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/scripts/declarations/ScriptSourceText.h"

using script_source::Formatted;

// Turns an entry-field declaration into a working field on a page, and reads, stores and prints
// the declaration. Activate picks the formatted or the plain field, looks up the declared text
// through the page's script, makes sure that text is on the page, and then passes the
// declaration's settings to the new edit object. The plain field also gets a caret and an optional
// edit mark, both made by MakeMarkObject. The EditText command holds only a field name, which it
// evaluates when it runs and hands to the page.
IMPLEMENT_SERIAL_VERSION(DynaEdit);
IMPLEMENT_SERIAL(DynaEdit, DObject, 1)
IMPLEMENT_SERIAL_VERSION(DynaEditCom);
IMPLEMENT_SERIAL(DynaEditCom, DynaCom, 1)

namespace {

// Written as format 13; Serialize accepts formats 2 to 13 and skips the items an older one does
// not have.
constexpr short kDynaEditVersion = 13;
constexpr short kDynaEditOldest = 2;
constexpr short kDynaEditPerObject = 2;

constexpr short kEditComVersion = 2;
constexpr short kEditComOldest = 1;
constexpr short kEditComPerObject = 1;

constexpr const char* kDynaEditChannel = "DynaEdit";

// The picture of the object declaration of that name, made on the page at
// the place given (the declaration's own place when `atOwnPlace`), its group
// matrix taken; null with the message for a missing declaration or picture.
ActiveObject* MakeMarkObject(Page* page, const char* name, bool atOwnPlace, const char* missing) {
    DynaPage* script = page->GetDynaPage();
    DynaObject* declaration = script != nullptr ? script->SearchObject(name) : nullptr;
    ActiveObject* object = nullptr;
    if (declaration != nullptr) {
        // With atOwnPlace off the picture is made at 0, 0, for a caller that passes the declared
        // place on separately.
        const CPoint32 place = atOwnPlace ? declaration->GetPosition() : CPoint32(0, 0);
        const CString sequence = declaration->GetSeqName(page);
        object = VodororCreateActiveObject(page->GetProject(), page, place.x, place.y, sequence,
                                           declaration->GetZOrder());
    }
    // Covers both a missing declaration and a picture that could not be made, so the declaration
    // is known to be there in the lines below.
    if (object == nullptr) {
        QVDebugMonitor(kDynaEditChannel, missing, name);
        return nullptr;
    }
    const CString group = declaration->GetGroupName(page);
    if (!group.IsEmpty()) {
        if (TransformMatrix* matrix = page->GetTransformMatrix(group)) {
            object->SetTransformMatrix(matrix);
        } else {
            // A missing group matrix is only reported; the object is still returned, without the
            // matrix.
            QVDebugMonitor(kDynaEditChannel, "Activate - TransformMatrix %s not found!",
                           static_cast<const char*>(group));
        }
    }
    return object;
}

}  // namespace

// ---- Declaration -----------------------------------------------------------------

DynaEdit::DynaEdit(const char* name) {
    if (name != nullptr) m_pName = new CObString(name);
}

// Strings that are SimpString go through KillHeld, the plain names and the sequences through Kill.
DynaEdit::~DynaEdit() {
    DObject::Kill(m_pName);
    DObject::Kill(m_pCaret);
    SimpString::KillHeld(m_pTextName);
    SimpString::KillHeld(m_pNextField);
    SimpString::KillHeld(m_pPrevField);
    SimpString::KillHeld(m_pEditmark);
    DObject::Kill(m_pEnterSeq);
    DObject::Kill(m_pChangedSeq);
    DObject::Kill(m_pNofocusSeq);
    DObject::Kill(m_pInSeq);
    DObject::Kill(m_pOutSeq);
}

const char* DynaEdit::GetName() const { return dyna_names::Text(m_pName); }

// The comparison is exact, including case. A declaration without a name matches nothing, not even
// "".
int DynaEdit::IsNamed(const char* name) const {
    return name != nullptr && m_pName != nullptr && std::strcmp(*m_pName, name) == 0 ? 1 : 0;
}

// This setter and those below take over the object passed in, and Replace frees the one held
// before.
void DynaEdit::SetText(SimpString* textName) { Replace(m_pTextName, textName); }
CString DynaEdit::GetTextName(Page* page) { return SimpString::Char(m_pTextName, page, nullptr); }
void DynaEdit::SetCaret(const char* name) { Replace(m_pCaret, name != nullptr ? new CObString(name) : nullptr); }
const char* DynaEdit::GetCaretName() const { return dyna_names::Text(m_pCaret); }
void DynaEdit::SetEnterSeq(DynaSeq* seq) { Replace(m_pEnterSeq, seq); }
void DynaEdit::SetChangedSeq(DynaSeq* seq) { Replace(m_pChangedSeq, seq); }
void DynaEdit::SetNofocusSeq(DynaSeq* seq) { Replace(m_pNofocusSeq, seq); }
void DynaEdit::SetInSeq(DynaSeq* seq) { Replace(m_pInSeq, seq); }
void DynaEdit::SetOutSeq(DynaSeq* seq) { Replace(m_pOutSeq, seq); }

// The flow flag is set together with the name, so a call always overwrites both. Only the plain
// field is given the flag.
void DynaEdit::SetNextEntryField(SimpString* name, bool flow) {
    Replace(m_pNextField, name);
    m_bNextFlow = flow;
}

void DynaEdit::SetPrevEntryField(SimpString* name, bool flow) {
    Replace(m_pPrevField, name);
    m_bPrevFlow = flow;
}

// kNoMinimum and kNoMaximum stand for an open side; DumpSource leaves such a side out.
void DynaEdit::SetRange(LONG minimum, LONG maximum) {
    m_nRangeMin = minimum;
    m_nRangeMax = maximum;
}

void DynaEdit::SetEditmark(SimpString* name) { Replace(m_pEditmark, name); }

// ---- On a page -------------------------------------------------------------------

TextEdit* DynaEdit::Activate(Page* page) {
    if (page == nullptr) return nullptr;
    return m_bFormatted ? ActivateFormatted(page) : ActivatePlain(page);
}

// Answers null when the text name, the page's script, the declared text or its picture is missing.
// Caret, edit mark, range, flow, maximum width, maximum characters and the In and Out sequences
// are not passed on here; they reach the plain field only.
TextEdit* DynaEdit::ActivateFormatted(Page* page) {
    if (m_pTextName == nullptr || page->GetDynaPage() == nullptr) return nullptr;
    DynaFormattedText* text = page->GetDynaPage()->SearchFormattedText(GetTextName(page));
    if (text == nullptr) return nullptr;
    // A picture already on the page is reused; the text is activated only when there is none.
    FormattedTextPicture* picture = page->FindFormattedText(text->GetTextName());
    if (picture == nullptr) picture = text->Activate(page);
    if (picture == nullptr) return nullptr;

    const CPoint32 place = text->GetPosition();
    auto* edit = new FormattedTextEdit(page, picture, place.x, place.y, text->GetZOrder(), text->GetRTF());
    edit->SetActive();
    if (m_nStartWithInsert != 0) edit->StartWithInsert();
    if (m_pNextField != nullptr) edit->SetNextField(SimpString::Char(m_pNextField, page, nullptr));
    if (m_pPrevField != nullptr) edit->SetPrevField(SimpString::Char(m_pPrevField, page, nullptr));
    if (m_pChangedSeq != nullptr) edit->SetChangedSequence(m_pChangedSeq);
    if (m_pNofocusSeq != nullptr) edit->SetNofocusSequence(m_pNofocusSeq);
    return edit;
}

// Unlike the formatted field, this one also needs a caret name. The checks that can answer null
// come before the caret and edit mark are made, so no such object is left behind by an early
// return.
TextEdit* DynaEdit::ActivatePlain(Page* page) {
    if (m_pTextName == nullptr || m_pCaret == nullptr || page->GetDynaPage() == nullptr) return nullptr;
    const CString textName = GetTextName(page);
    DynaText* text = page->GetDynaPage()->SearchText(textName);
    if (text == nullptr) return nullptr;
    // The page's text of that name is the field's initial text.  A text that
    // is not on the page yet starts first, as setting its text would start
    // it; the start forgets the page's text, which the field keeps.
    const CString initial = page->GetText(textName);
    // If the page text is "abc" and the text has not started, "abc" is read above, Start clears
    // it, and SetTextText puts it back.
    TextObject* textObject = page->FindTextA(textName);
    if (textObject == nullptr) {
        text->Start(page);
        textObject = page->FindTextA(textName);
        if (textObject == nullptr) return nullptr;
        page->SetTextText(textName, initial);
    }

    // A caret without a picture does not stop the field: the message is written and the field is
    // made with a null caret.
    ActiveObject* caret = MakeMarkObject(page, GetCaretName(), false, "Activate - Image for Caret %s not found!");
    // The caret picture was made at 0, 0, so its declared place is looked up here and given to the
    // field as separate numbers.
    DynaObject* caretDeclaration = page->GetDynaPage()->SearchObject(GetCaretName());
    const CPoint32 caretPlace = caretDeclaration != nullptr ? caretDeclaration->GetPosition() : CPoint32(0, 0);
    ActiveObject* editmark = nullptr;
    if (m_pEditmark != nullptr) {
        const CString name = SimpString::Char(m_pEditmark, page, nullptr);
        // The edit mark is made at its own declared place, because no separate place for it is
        // handed to the field.
        editmark = MakeMarkObject(page, name, true, "Activate - Image for Editmark %s not found!");
    }

    // The sign carries the scroll setting: a maximum width of 200 is passed as -200 with
    // AutoHScroll and as 200 without.
    const int width = m_nAutoHScroll != 0 ? -m_sMaxWidth : m_sMaxWidth;
    auto* edit = new PlainTextEdit(textObject, static_cast<short>(text->GetX()), static_cast<short>(text->GetY()),
                                   width, caret, caretPlace.x, caretPlace.y, initial, m_pInSeq, m_pOutSeq, this);
    edit->SetRange(m_nRangeMin, m_nRangeMax, true);
    edit->SetFlow(m_bNextFlow, m_bPrevFlow);
    if (m_nStartWithInsert != 0) edit->StartWithInsert();
    if (m_pNextField != nullptr) edit->SetNextField(SimpString::Char(m_pNextField, page, nullptr));
    if (m_pPrevField != nullptr) edit->SetPrevField(SimpString::Char(m_pPrevField, page, nullptr));
    if (editmark != nullptr) edit->SetEditmarkAO(editmark);
    if (m_pChangedSeq != nullptr) edit->SetChangedSequence(m_pChangedSeq);
    if (m_pNofocusSeq != nullptr) edit->SetNofocusSequence(m_pNofocusSeq);
    edit->SetMaxChars(m_nMaxChars);
    return edit;
}

// ---- Script text -----------------------------------------------------------------

// ---- Archive ---------------------------------------------------------------------

void DynaEdit::Serialize(CArchive& ar) {
    // The storing path ends here; everything below only reads.
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaEdit, kDynaEditVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaEdit, kDynaEditPerObject, kDynaEditOldest, kDynaEditVersion);
    BYTE flag = 0;
    // Items added by later formats come first, newest at the front, so the order of these tests is
    // the order in the archive. An archive of version 9 starts with the range, and the members of
    // versions 10 to 13 keep the values they had.
    if (version >= 13) ar >> m_nMaxChars;
    if (version >= 12) SetNofocusSeq(DynaSeq::ReadOwned(ar));
    if (version >= 11) {
        SetInSeq(DynaSeq::ReadOwned(ar));
        SetOutSeq(DynaSeq::ReadOwned(ar));
    }
    if (version >= 10) {
        // Each flag takes one byte in the archive and any value but 0 counts as set; next comes
        // before previous.
        ar >> flag;
        m_bNextFlow = flag != 0;
        ar >> flag;
        m_bPrevFlow = flag != 0;
    }
    if (version >= 9) ar >> m_nRangeMin >> m_nRangeMax;
    if (version >= 8) {
        ar >> flag;
        m_bFormatted = flag != 0;
    }
    if (version >= 7) SetEditmark(SimpString::LoadHeld(ar));
    if (version >= 6) SetChangedSeq(DynaSeq::ReadOwned(ar));
    if (version >= 5) {
        // The names are replaced directly because SetNextEntryField and SetPrevEntryField would
        // also overwrite the flow flags, which a version 10 archive has already delivered above.
        Replace(m_pNextField, SimpString::LoadHeld(ar));
        Replace(m_pPrevField, SimpString::LoadHeld(ar));
    }
    if (version >= 4) ar >> m_nAutoHScroll >> m_nStartWithInsert;
    // From here on the items are in every accepted version, so they are read without a test.
    Replace(m_pName, StringPool::LoadOwnedName(ar));
    ar >> m_sMaxWidth;
    SetText(SimpString::LoadHeld(ar));
    Replace(m_pCaret, StringPool::LoadOwnedName(ar));
    SetEnterSeq(DynaSeq::ReadOwned(ar));
}

// ---- The EditText command --------------------------------------------------------

DynaEditCom::~DynaEditCom() { SimpString::KillHeld(m_pName); }

// Evaluated without a clone handler; Execute passes the one it was given.
CString DynaEditCom::GetName(Page* page) const { return SimpString::Char(m_pName, page, nullptr); }

void DynaEditCom::Execute(Page* page, DynaCloneHandler* handler) {
    // The name is evaluated at each run, so a string that depends on the page can lead to another
    // field the next time. Without a page the command does nothing.
    if (page != nullptr) page->Edit(static_cast<const char*>(SimpString::Char(m_pName, page, handler)));
}

void DynaEditCom::Serialize(CArchive& ar) {
    // The base class part comes first in both directions and has to stay ahead of this class's
    // version.
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        // A build that does not store archives leaves after the base part, with neither version
        // nor name written.
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaEditCom, kEditComVersion);
        ar.WriteObject(m_pName);
        return;
    }
    // The version found is not needed afterwards: both accepted formats are read as the one name.
    SerialInit::LoadVersion(ar, sm_versionDynaEditCom, kEditComPerObject, kEditComOldest, kEditComVersion);
    Replace(m_pName, SimpString::LoadHeld(ar));
}

// Prints the declaration as script text, clause by clause. Settings that are null, 0 or an open
// range side are left out, so the text holds only what was set.
CString DynaEdit::DumpSource() const {
    CString source = "EditText(" + CString(GetName()) + ") =";
    bool first = true;
    // Puts the comma before each clause but the first, so none is left hanging at the end. Text
    // and MaxChars alone give "Text(...)," on one line and "MaxChars(20)" on the next.
    const auto add = [&source, &first](const CString& part) {
        if (!first) source += ",";
        source += part;
        first = false;
    };
    // The keyword is followed directly by the sequence's own source, and a sequence that is not
    // set adds no clause, hence no comma either.
    const auto addSeq = [&add](const char* keyword, const DynaSeq* seq) {
        if (seq != nullptr) add(CString("\r\n\t") + keyword + seq->DumpSource());
    };
    if (m_pTextName != nullptr) add("\r\n\tText(" + DynaCom::ScriptSource(m_pTextName) + ")");
    if (m_pCaret != nullptr) add(Formatted("\r\n\tCaret(\"%s\")", GetCaretName()));
    if (m_sMaxWidth != 0) add(Formatted("\r\n\tMaxwidth(%hd)", m_sMaxWidth));
    if (m_nMaxChars != 0) add(Formatted("\r\n\tMaxChars(%d)", m_nMaxChars));
    addSeq("Enter", m_pEnterSeq);
    addSeq("Changed", m_pChangedSeq);
    addSeq("Nofocus", m_pNofocusSeq);
    addSeq("In", m_pInSeq);
    addSeq("Out", m_pOutSeq);
    if (m_nAutoHScroll != 0) add("\r\n\tAutoHScroll");
    if (m_nStartWithInsert != 0) add("\r\n\tStartWithInsert");
    if (m_pEditmark != nullptr) add("\r\n\tEditmark(" + DynaCom::ScriptSource(m_pEditmark) + ")");
    if (m_pNextField != nullptr) add("\r\n\tNextField(" + DynaCom::ScriptSource(m_pNextField) + ")");
    if (m_pPrevField != nullptr) add("\r\n\tPrevField(" + DynaCom::ScriptSource(m_pPrevField) + ")");
    const bool hasMin = m_nRangeMin != kNoMinimum;
    const bool hasMax = m_nRangeMax != kNoMaximum;
    // An open side stays empty but keeps its comma: a minimum of 1 alone gives "Range(1, )", a
    // maximum of 9 alone "Range(, 9)", both "Range(1, 9)". With neither there is no clause.
    if (hasMin && hasMax) {
        add(Formatted("\r\n\tRange(%d, %d)", m_nRangeMin, m_nRangeMax));
    } else if (hasMin) {
        add(Formatted("\r\n\tRange(%d, )", m_nRangeMin));
    } else if (hasMax) {
        add(Formatted("\r\n\tRange(, %d)", m_nRangeMax));
    }
    // The blank line separates this declaration from whatever is printed after it.
    return source + "\r\n\r\n";
}

CString DynaEditCom::DumpSource() const { return "EditText(" + ScriptSource(m_pName) + ")"; }
