/*
 * Keeps name-to-value and name-to-callback maps for one page, plus a single pending continuation.
 * Values are looked up through m_ValuesByName, while m_Values lists just the owned ones, which
 * decides what gets killed on replacement and in Release. Callback records are created on first
 * registration and reused until cleared. A null name counts as the empty name throughout.
 */
#include "VodororDLL/runtime/pages/PageScriptBindings.h"

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/runtime/pages/Page.h"

LONG PageScriptBindings::GetValue(const char* name) const {
    if (name == nullptr) name = "";
    void* value = nullptr;
    if (!m_ValuesByName.Lookup(name, value) || value == nullptr) {
        QVDebugMonitor("VodororDLL_Page", "Project - Value %s not found", name);
        return 0;
    }
    return static_cast<Value*>(value)->GetValue(m_pPage);
}

void PageScriptBindings::SetValue(const char* name, Value* value, int owned) {
    if (name == nullptr) name = "";
    if (owned) {
        void* earlier = nullptr;
        if (m_ValuesByName.Lookup(name, earlier)) {
            // Only owned values are in the list, so an earlier value entered as unowned is not
            // found here and merely loses its name.
            POSITION position = m_Values.Find(static_cast<CObject*>(earlier));
            if (position != nullptr) {
                m_Values.RemoveAt(position);
                static_cast<DObject*>(earlier)->Kill();
            }
        }
        m_Values.AddTail(value);
    }
    // An unowned value displaces just the map entry: an owned one it hides stays in m_Values and
    // is killed in Release.
    m_ValuesByName[name] = value;
}

void PageScriptBindings::SetNodeCallback(const char* name, void (*callback)(void*, short), void* data) {
    if (name == nullptr) name = "";
    void* found = nullptr;
    if (m_NodeCallbacks.Lookup(name, found) && found != nullptr) {
        auto* record = static_cast<Page::NCB*>(found);
        // Both must be null to remove the record; a null function with a datum keeps it, and
        // NodeCallback then does nothing.
        if (callback == nullptr && data == nullptr) {
            m_NodeCallbacks.RemoveKey(name);
            record->Kill();
            return;
        }
        record->m_pCallback = callback;
        record->m_pData = data;
        return;
    }
    if (callback == nullptr && data == nullptr) return;
    auto* record = new Page::NCB;
    record->m_pCallback = callback;
    record->m_pData = data;
    m_NodeCallbacks[name] = record;
}

void PageScriptBindings::NodeCallback(const char* name, short value) const {
    void* found = nullptr;
    if (!m_NodeCallbacks.Lookup(name != nullptr ? name : "", found) || found == nullptr) return;
    const auto* record = static_cast<Page::NCB*>(found);
    if (record->m_pCallback != nullptr) record->m_pCallback(record->m_pData, value);
}

void PageScriptBindings::SetSingleStepper(void (*stepper)(void*), void (*cancel)(void*), void* data) {
    m_pSingleStepper = stepper;
    m_pSingleStepCancel = cancel;
    m_pSingleStepData = data;
}

void PageScriptBindings::PerformSingleStep() {
    void (*stepper)(void*) = m_pSingleStepper;
    if (stepper == nullptr) return;
    void* data = m_pSingleStepData;
    // The fields are cleared before the call, so the stepper can set the next continuation through
    // SetSingleStepper; clearing afterwards would wipe it.
    m_pSingleStepper = nullptr;
    m_pSingleStepCancel = nullptr;
    m_pSingleStepData = nullptr;
    stepper(data);
}

void PageScriptBindings::CancelSingleStep() const {
    if (m_pSingleStepCancel != nullptr) m_pSingleStepCancel(m_pSingleStepData);
}

void PageScriptBindings::Release() {
    for (POSITION position = m_Values.GetHeadPosition(); position != nullptr;) {
        // GetNext moves the position on before the value is killed.
        static_cast<DObject*>(m_Values.GetNext(position))->Kill();
    }
    m_Values.RemoveAll();
    for (POSITION position = m_NodeCallbacks.GetStartPosition(); position != nullptr;) {
        CString key;
        void* record = nullptr;
        m_NodeCallbacks.GetNextAssoc(position, key, record);
        static_cast<Page::NCB*>(record)->Kill();
    }
    m_NodeCallbacks.RemoveAll();
}
