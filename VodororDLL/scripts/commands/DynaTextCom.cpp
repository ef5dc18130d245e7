// The Text command: its effect, script text and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaTextCom.h"

#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"

// Puts a rendered text into a named text of the page. The command owns a name and a script string;
// running it resolves both through the clone handler and hands them to the page, while loading
// replaces both from the archive, name first.
IMPLEMENT_SERIAL_VERSION(DynaTextCom);
IMPLEMENT_SERIAL(DynaTextCom, DynaCom, 1)

namespace {

constexpr short kTextComVersion = 3;
constexpr short kTextComOldest = 2;
constexpr short kTextComPerObject = 2;

}  // namespace

// The name is copied, but the script string is taken over and released by the destructor, so the
// caller must not release it too.
DynaTextCom::DynaTextCom(const char* name, SimpString* text)
    : m_pName(name != nullptr ? new CObString(name) : nullptr), m_pText(text) {}

DynaTextCom::~DynaTextCom() {
    DObject::Kill(m_pName);
    SimpString::KillHeld(m_pText);
}

const char* DynaTextCom::GetDynaTextName() const { return NameText(m_pName); }

CString DynaTextCom::GetText(Page* page) const { return SimpString::Char(m_pText, page, nullptr); }

void DynaTextCom::Execute(Page* page, DynaCloneHandler* handler) {
    if (page == nullptr) return;
    CString name = GetDynaTextName();
    // The name is a plain text, so it needs this explicit rewriting; the script string gets the
    // handler while it is rendered.
    if (handler != nullptr) name = handler->StringReplace(name);
    const CString text = SimpString::Char(m_pText, page, handler);
    page->Text(static_cast<const char*>(name), static_cast<const char*>(text));
}

void DynaTextCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaTextCom, kTextComVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaTextCom, kTextComPerObject, kTextComOldest, kTextComVersion);
    // The new name is read before the old one is exchanged and released, so a read that throws
    // leaves the member as it was.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    SimpString* text = SimpString::LoadHeld(ar);
    Replace(m_pText, text);
}

CString DynaTextCom::DumpSource() const {
    return "Text(\"" + CString(GetDynaTextName()) + "\"," + ScriptSource(m_pText) + ")";
}
