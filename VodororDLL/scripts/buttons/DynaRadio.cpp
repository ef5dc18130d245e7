// Scripted radio groups.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"

#include <cstring>
#include <utility>

#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

// Runs a script's radio group against a page and reads the group back from a project archive. The
// group holds button names, not pointers, so Activate and Click look the declarations up in the
// page's script each time. Activate records that script in m_pDynaPage and Click depends on it, so
// a click before the first activation does nothing. Deactivate goes to the page directly, by name.
IMPLEMENT_SERIAL_VERSION(DynaRadio);
IMPLEMENT_SERIAL(DynaRadio, DObject, 1)

namespace {

constexpr short kDynaRadioVersion = 3;
constexpr short kDynaRadioOldest = 2;
constexpr short kDynaRadioPerObject = 2;

}  // namespace

DynaRadio::DynaRadio(const char* name) : m_pName(name != nullptr ? new CObString(name) : nullptr) {}

DynaRadio::~DynaRadio() {
    dyna_names::Clear(m_Buttons);
    SimpString::KillHeld(m_pInitSet);
    DObject::Kill(m_pName);
}

int DynaRadio::IsNamed(const char* name) const {
    return m_pName != nullptr && name != nullptr && std::strcmp(*m_pName, name) == 0;
}

const char* DynaRadio::GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

void DynaRadio::Activate(Page* page) {
    if (page == nullptr) return;
    // Stored before the null check, so activating on a page without a script also drops the
    // earlier one and turns later clicks into no-ops.
    m_pDynaPage = page->GetDynaPage();
    if (m_pDynaPage == nullptr) return;
    const CString initial = SimpString::Char(m_pInitSet, page, nullptr);
    dyna_names::ForEach(m_Buttons, [&](const char* name) {
        DynaButton* declaration = m_pDynaPage->SearchButton(name);
        if (declaration == nullptr) return;
        OnButton* button = declaration->Activate(page);
        if (button == nullptr) return;
        button->SetDynaRadio(this);
        // When the rendered setting equals no member's declared name, the loop presses none.
        if (std::strcmp(declaration->GetName(), initial) == 0) button->SetPressed(1);
    });
}

void DynaRadio::Deactivate(Page* page) {
    if (page == nullptr) return;
    dyna_names::ForEach(m_Buttons, [&](const char* name) { page->RemoveButton(name); });
}

void DynaRadio::Click(DynaButton* clicked) {
    if (m_pDynaPage == nullptr) return;
    dyna_names::ForEach(m_Buttons, [&](const char* name) {
        // Compares declarations, not names: a null clicked releases every member found, and a name
        // the script lacks is skipped.
        if (DynaButton* declaration = m_pDynaPage->SearchButton(name))
            declaration->SetPressed(declaration == clicked ? 1 : 0);
    });
}

void DynaRadio::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaRadio, kDynaRadioVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaRadio, kDynaRadioPerObject, kDynaRadioOldest, kDynaRadioVersion);
    // The new name is read before the old one is deleted. The fields must be read in the order
    // Store writes them: name, setting, button names.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    SimpString* setting = SimpString::LoadHeld(ar);
    Replace(m_pInitSet, setting);
    dyna_names::Load(ar, m_Buttons);
}
