// Scripted dialogs and the command that opens them.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"

#include <cstring>
#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

// Opens and closes script-declared dialogs on a page, and reads and writes them in the project
// archive. A dialog holds only names: opening looks them up in the page's script, closing takes
// them off the page itself. DynaDialogCom::Execute finds its dialog by name in the page script and
// hands the page to Activate. Each Activate needs one matching Deactivate, since the first
// disables the page's buttons and the second enables them again.
IMPLEMENT_SERIAL_VERSION(DynaDialog);
IMPLEMENT_SERIAL_VERSION(DynaDialogCom);
IMPLEMENT_SERIAL(DynaDialog, DObject, 1)
IMPLEMENT_SERIAL(DynaDialogCom, DynaCom, 1)

namespace {

constexpr short kDialogVersion = 3;
constexpr short kDialogOldest = 2;
constexpr short kDialogPerObject = 2;

}  // namespace

// ---- DynaDialog -----------------------------------------------------------------

DynaDialog::DynaDialog(const char* name) : m_pName(dyna_names::Copy(name)) {}

DynaDialog::~DynaDialog() {
    dyna_names::Clear(m_Buttons);
    dyna_names::Clear(m_Objects);
    DObject::Kill(m_pName);
}

// The comparison is case-sensitive, and a dialog without a name matches nothing, not even a null
// name.
int DynaDialog::IsNamed(const char* name) const {
    return m_pName != nullptr && name != nullptr && std::strcmp(*m_pName, name) == 0;
}

const char* DynaDialog::GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

void DynaDialog::Activate(Page* page) {
    if (page == nullptr) return;
    // Must come before the dialog's own buttons are made, or they would be disabled too. It also
    // precedes the script check, so a page without a script still gets the disabling that
    // Deactivate undoes.
    page->DisableAllButtons();
    DynaPage* script = page->GetDynaPage();
    if (script == nullptr) return;
    dyna_names::ForEach(m_Objects, [&](const char* name) {
        if (DynaObject* object = script->SearchObject(name)) object->Activate(page);
    });
    dyna_names::ForEach(m_Buttons, [&](const char* name) {
        if (DynaButton* button = script->SearchButton(name)) button->Activate(page);
    });
}

void DynaDialog::Deactivate(Page* page) {
    if (page == nullptr) return;
    dyna_names::ForEach(m_Objects, [&](const char* name) { page->RemoveObject(name); });
    dyna_names::ForEach(m_Buttons, [&](const char* name) { page->RemoveButton(name); });
    // Comes last, when the dialog's own buttons are already off the page.
    page->EnableAllButtons();
}

void DynaDialog::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaDialog, kDialogVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaDialog, kDialogPerObject, kDialogOldest, kDialogVersion);
    // The new name is loaded before the old one is given up, so a load that throws leaves the old
    // name in place.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    // Buttons before objects, the order in which Store writes them.
    dyna_names::Load(ar, m_Buttons);
    dyna_names::Load(ar, m_Objects);
}

// ---- DynaDialogCom --------------------------------------------------------------

DynaDialogCom::DynaDialogCom(const char* name) : m_pName(dyna_names::Copy(name)) {}

DynaDialogCom::~DynaDialogCom() { DObject::Kill(m_pName); }

void DynaDialogCom::Execute(Page* page, DynaCloneHandler*) {
    DynaPage* script = page != nullptr ? page->GetDynaPage() : nullptr;
    if (script == nullptr || m_pName == nullptr) return;
    if (DynaDialog* dialog = script->SearchDialog(*m_pName)) dialog->Activate(page);
}

void DynaDialogCom::Serialize(CArchive& ar) {
    // The base part precedes this class's version and name in both directions.
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaDialogCom, kDialogVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaDialogCom, kDialogPerObject, kDialogOldest, kDialogVersion);
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
}

CString DynaDialogCom::DumpSource() const {
    CString text;
    text.Format("Dialog(\"%s\")", NameText(m_pName));
    return text;
}
