// Script strings: rendering for a page, the page-function calls behind
// ProcString and ProcChoiceString, script source and the archive forms.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Sources/StringFunctions.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"

// Renders script strings as text: a fixed text, the answer of a page function, or one of several
// choices picked by such a function. Holders call Char, which leads to DoCast; for the function
// kinds the work is done in the form that also takes a page list node. A call goes to the page's
// component first and to the functions found from the node second. The parameter of a call is
// itself a script string, so calls can nest. Texts and names pass through the clone handler's
// StringReplace when there is a handler.
IMPLEMENT_SERIAL_VERSION(SimpString);
IMPLEMENT_SERIAL_VERSION(ProcString);
IMPLEMENT_SERIAL_VERSION(ProcChoiceString);

IMPLEMENT_SERIAL(SimpString, DObject, 1)
IMPLEMENT_SERIAL(ProcString, SimpString, 1)
IMPLEMENT_SERIAL(ProcChoiceString, ProcString, 1)

namespace {

constexpr short kSimpStringVersion = 3;
constexpr short kSimpStringOldest = 2;
constexpr short kSimpStringPerObject = 2;
constexpr short kProcStringVersion = 3;
constexpr short kProcStringOldest = 2;
constexpr short kProcStringPerObject = 2;
constexpr short kProcChoiceStringVersion = 1;
// Below the one accepted version, so the word is not repeated before further objects; for the
// other two kinds an archive of version 2 does repeat it.
constexpr short kProcChoiceStringPerObject = 0;

CString Rewritten(const CString& text, DynaCloneHandler* handler) {
    return handler ? handler->StringReplace(text) : text;
}

}  // namespace

CString DoEscapes(const CString& text) {
    const std::string escaped = CEscaped({static_cast<const char*>(text), static_cast<size_t>(text.GetLength())});
    return CString(escaped.c_str());
}

// ---- SimpString --------------------------------------------------------------

SimpString::SimpString(const char* text) {
    // Null text leaves no string object, which GetText reports as "".
    if (text) m_pString = new CObString(text);
}

SimpString::~SimpString() { DObject::Kill(m_pString); }

CString SimpString::Char(const SimpString* string, Page* page, DynaCloneHandler* handler) {
    // Null is a valid string here and renders as empty text, which lets a ProcString go without a
    // parameter.
    return string ? string->DoCast(page, handler) : CString();
}

// The pointer is into the held string and lasts only until that is replaced or deleted.
const char* SimpString::GetText() const { return m_pString ? static_cast<const char*>(*m_pString) : ""; }

CString SimpString::GetName() const { return CString(GetText()); }

int SimpString::GetActualChoice(Page*) { return 0; }

CString SimpString::DoCast(Page*, DynaCloneHandler* handler) const { return Rewritten(GetName(), handler); }

SimpString* SimpString::LoadHeld(CArchive& ar) {
    // Read as a reference: a localised string belongs to the project, whose
    // list claims it later (until then a failed load frees it with the
    // archive's other unclaimed objects); any other string is the holder's.
    auto* string = static_cast<SimpString*>(ar.ReadReferenceObject(RUNTIME_CLASS(SimpString)));
    if (string && !string->OwnedByProject()) ar.ClaimObject(string);
    return string;
}

// The counterpart of LoadHeld: deletes just the strings that are claimed there, since the project
// still lists the others.
void SimpString::KillHeld(SimpString* string) {
    if (string && !string->OwnedByProject()) delete string;
}

void SimpString::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionSimpString, kSimpStringVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionSimpString, kSimpStringPerObject, kSimpStringOldest, kSimpStringVersion);
    // The new name is read first, so the old one stays in place if the read throws.
    DObject::Kill(std::exchange(m_pString, StringPool::LoadOwnedName(ar)));
}

// ---- ProcString --------------------------------------------------------------

ProcString::ProcString(const char* function, Project* project) : SimpString(function), m_pProject(project) {}

ProcString::~ProcString() { KillHeld(m_pParm); }

void ProcString::SetParm(SimpString* parameter) {
    // Without this test, setting the same string again would delete it and keep the dead pointer.
    if (parameter == m_pParm) return;
    KillHeld(std::exchange(m_pParm, parameter));
}

CString ProcString::Parameter(Page* page, DynaCloneHandler* handler) const { return Char(m_pParm, page, handler); }

CString ProcString::DoCast(Page* page, DynaCloneHandler* handler) const {
    // Without a page there is nothing to call, and the function's name stands as the text.
    if (!page) return Rewritten(GetName(), handler);
    return DoCast(page, handler, page->GetPageListNode());
}

CString ProcString::DoCast(Page* page, DynaCloneHandler* handler, PageListNode* node) const {
    // The component is offered the call first, under the name as written.
    const CString parameter = Parameter(page, handler);
    char* answer = nullptr;
    // A result of 0 means the component took the call; its answer then counts even when it is null
    // or empty.
    if (page->COMFunktionsAufruf(GetText(), parameter, &answer) == 0) return CString(answer ? answer : "");

    // With a handler that turns A into B, the component was asked for A, the page functions are
    // searched for B, and if none is found the text is B.
    const CString name = Rewritten(GetName(), handler);
    if (PageTextFuncNode* function = FindPageFunction(node, &PageListNode::m_pTextFuncs, name)) {
        return CallPageFunction(page->PtrUmbastler2(), function->m_pFunction,
                                static_cast<const char*>(Parameter(page, handler)));
    }
    return name;
}

void ProcString::Serialize(CArchive& ar) {
    SimpString::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionProcString, kProcStringVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionProcString, kProcStringPerObject, kProcStringOldest, kProcStringVersion);
    // Goes through SetParm so that a parameter held before the load is released by the same
    // ownership rule.
    SetParm(LoadHeld(ar));
    // The project is only referred to; the destructor leaves it alone.
    ar >> m_pProject;
}

// ---- ProcChoiceString --------------------------------------------------------

ProcChoiceString::ProcChoiceString(const char* function, Project* project) : ProcString(function, project) {}

ProcChoiceString::~ProcChoiceString() { KillChoices(); }

void ProcChoiceString::KillChoices() {
    while (!m_Choices.IsEmpty()) DObject::Kill(static_cast<CObString*>(m_Choices.RemoveHead()));
}

// Moves the texts over and leaves the caller's list empty; the choices own them from here on.
void ProcChoiceString::AddToChoiceList(CObList* texts) {
    if (!texts) return;
    while (!texts->IsEmpty()) {
        // A null text becomes an empty one: in the archive a null ends the
        // choices.
        CObject* text = texts->RemoveHead();
        m_Choices.AddTail(text ? text : new CObString(""));
    }
}

CString ProcChoiceString::GetChoice(int index, DynaCloneHandler* handler) const {
    // Also covers a string without choices: index 0 is then out of range and gives empty text.
    if (index < 0 || index >= m_Choices.GetCount()) return CString();
    const auto* text = static_cast<const CObString*>(m_Choices.GetAt(m_Choices.FindIndex(index)));
    return Rewritten(*text, handler);
}

int ProcChoiceString::GetActualChoice(Page* page) {
    // No handler is passed, so the function is looked up under its name as written.
    return page ? GetChoiceIndex(page, nullptr, page->GetPageListNode()) : 0;
}

CString ProcChoiceString::DoCast(Page* page, DynaCloneHandler* handler, PageListNode* node) const {
    return GetChoice(GetChoiceIndex(page, handler, node), handler);
}

int ProcChoiceString::GetChoiceIndex(Page* page, DynaCloneHandler* handler, PageListNode* node) const {
    // Unlike a ProcString, the component is asked under the rewritten name.
    const CString parameter = Parameter(page, handler);
    const CString name = Rewritten(GetName(), handler);
    LONG index = 0;
    if (page->COMFunktionsAufruf(name, parameter, &index) != 0) {
        // Reset because the component may have written to the index before it declined.
        index = 0;
        if (auto* function = FindPageFunction(node, &PageListNode::m_pTextChoiceFuncs, name)) {
            // The function receives the list of choices itself beside the parameter, and answers
            // with a position in it.
            index = CallPageFunction(page->PtrUmbastler2(), function->m_pFunction, &m_Choices,
                                     static_cast<const char*>(parameter));
        }
    }
    // An index outside the list selects the first choice: with three choices 2 stays 2, while 3
    // and -1 become 0.
    return (index >= 0 && index < m_Choices.GetCount()) ? static_cast<int>(index) : 0;
}

void ProcChoiceString::Serialize(CArchive& ar) {
    ProcString::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionProcChoiceString, kProcChoiceStringVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionProcChoiceString, kProcChoiceStringPerObject, kProcChoiceStringVersion,
                            kProcChoiceStringVersion);
    // The loop below only appends, so choices held before the load have to go first.
    KillChoices();
    while (CObString* text = StringPool::LoadOwnedName(ar)) m_Choices.AddTail(text);
}

CString SimpString::DumpSource() const { return "\"" + DoEscapes(GetName()) + "\""; }

CString ProcString::DumpSource() const {
    CString source = "Call(" + GetName();
    // The parameter writes its own source, so calls nest: function F with the fixed text a gives
    // Call(F, "a"), and without a parameter Call(F).
    if (m_pParm) source += ", " + m_pParm->DumpSource();
    return source + ")";
}

CString ProcChoiceString::DumpSource() const {
    CString source = ProcString::DumpSource() + " = ";
    bool first = true;
    for (POSITION pos = m_Choices.GetHeadPosition(); pos;) {
        const auto* text = static_cast<const CObString*>(m_Choices.GetNext(pos));
        // The separator goes before each choice but the first, and the choices stand without
        // quotes: Call(F) = a | b.
        if (!first) source += " | ";
        first = false;
        source += *text;
    }
    return source;
}
