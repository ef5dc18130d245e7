// Named values of page scripts: entering them into a page and their archive
// form.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/declarations/DynaValue.h"

#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

// Keeps a script value together with its name and lends it to pages. Both parts belong to the
// declaration, which is why SetValues enters the value as not owned and the destructor kills it.
// Loading replaces both parts in the order Store writes them, name first.
IMPLEMENT_SERIAL_VERSION(DynaValue);
IMPLEMENT_SERIAL(DynaValue, DObject, 1)

namespace {

constexpr short kDynaValueVersion = 3;
constexpr short kDynaValueOldest = 2;
constexpr short kDynaValuePerObject = 2;

}  // namespace

DynaValue::DynaValue(const char* name, Value* value) : m_pValue(value) {
    if (name != nullptr) m_pName = new CObString(name);
}

DynaValue::~DynaValue() {
    DObject::Kill(m_pName);
    DObject::Kill(m_pValue);
}

const char* DynaValue::GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

void DynaValue::SetValues(Page* page) {
    if (page != nullptr) page->SetValue(GetName(), m_pValue, 0);
}

void DynaValue::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaValue, kDynaValueVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaValue, kDynaValuePerObject, kDynaValueOldest, kDynaValueVersion);
    // The exchange puts the newly read object in place and hands the old one to Kill, so a
    // declaration that was already filled does not leak.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    DObject::Kill(std::exchange(m_pValue, static_cast<Value*>(ar.ReadOwnedObject(RUNTIME_CLASS(Value)))));
}
