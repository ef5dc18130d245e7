// Page-function calls of scripts: the component first, then the page
// class's function tables.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaCallCommands.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

// Calls page functions by name for Call and Wait(Call(...)). Both offer the call to the page's
// component first and search the page class's tables only when the component does not report
// status 0. Call hands back a number, whereas the waiting form hands out a trigger flag that may
// be raised during the call or later. Both load the parameter ahead of the function name, the
// order in which their Store methods write them.
IMPLEMENT_SERIAL_VERSION(DynaCall);
IMPLEMENT_SERIAL_VERSION(DynaWaitCall);
IMPLEMENT_SERIAL(DynaCall, DynaCom, 1)
IMPLEMENT_SERIAL(DynaWaitCall, DynaCom, 1)

namespace {

constexpr short kDynaCallVersion = 5;
constexpr short kDynaCallOldest = 3;
constexpr short kDynaCallPerObject = 3;
// The first version whose parameter is a script string.
constexpr short kDynaCallScriptParameter = 5;
constexpr short kDynaWaitCallVersion = 3;
constexpr short kDynaWaitCallOldest = 2;
constexpr short kDynaWaitCallPerObject = 2;

// The trigger as page functions and components take it: a plain int.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && alignof(std::atomic<int>) == alignof(int) &&
              std::atomic<int>::is_always_lock_free);
// Passes on the address of the flag itself, not a copy, because the function may raise it after
// Execute has returned. The assertion above stops the build where an atomic int differs from an
// int in size or alignment.
int* AsInt(std::atomic<int>* trigger) { return reinterpret_cast<int*>(trigger); }

}  // namespace

// ---- DynaCall -----------------------------------------------------------------

DynaCall::DynaCall(const char* name) {
    if (name != nullptr) m_pName = new CObString(name);
}

DynaCall::~DynaCall() {
    DObject::Kill(m_pName);
    SimpString::KillHeld(m_pParam);
}

void DynaCall::SetCallParm(SimpString* parameter) { Replace(m_pParam, parameter); }

void DynaCall::Execute(Page* page, DynaCloneHandler* handler) { ExecuteValue(page, handler); }

LONG DynaCall::ExecuteValue(Page* page, DynaCloneHandler* handler) {
    if (page == nullptr) return -1;
    const char* name = NameText(m_pName);
    const CString parameter = SimpString::Char(m_pParam, page, handler);
    LONG result = -1;
    // Status 0 means the component took the call. The result starts at -1, so a component that
    // sets no value yields the same as a function without one.
    if (page->COMFunktionsAufruf(name, parameter, &result) == 0) return result;

    const PageCallable callable = FindPageCallable(page->GetPageListNode(), name);
    if (callable.m_pFunction != nullptr) {
        // A table entry without a function pointer counts as found: the call yields -1 and nothing
        // is reported, unlike an unknown name.
        if (callable.m_pFunction->m_pFunction != nullptr) {
            CallPageFunction(page->PtrUmbastler2(), callable.m_pFunction->m_pFunction,
                             static_cast<const char*>(parameter));
        }
        return -1;
    }
    if (callable.m_pValueFunction != nullptr) {
        if (callable.m_pValueFunction->m_pFunction == nullptr) return -1;
        // The one table case with a value of its own: a function returning 250 makes the run wait
        // 250 milliseconds.
        return CallPageFunction(page->PtrUmbastler2(), callable.m_pValueFunction->m_pFunction,
                                static_cast<const char*>(parameter));
    }
    QVDebugMonitor("VodororDLL_Error", "Dynacall: Function %s not found, call ignored", name);
    return -1;
}

void DynaCall::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaCall, kDynaCallVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaCall, kDynaCallPerObject, kDynaCallOldest, kDynaCallVersion);
    if (version >= kDynaCallScriptParameter) {
        SetCallParm(SimpString::LoadHeld(ar));
    } else {
        CObString* text = StringPool::LoadOwnedName(ar);
        // NameText turns a missing name into "", so a command loaded from version 3 or 4 always
        // has a parameter object, and DumpSource prints a parameter for it. From version 5 on the
        // parameter can stay null.
        SetCallParm(new SimpString(NameText(text)));
        DObject::Kill(text);
    }
    // Read last in every version, after the parameter in either of its forms.
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
}

// ---- DynaWaitCall -------------------------------------------------------------

DynaWaitCall::DynaWaitCall(const char* name) {
    if (name != nullptr) m_pName = new CObString(name);
}

DynaWaitCall::~DynaWaitCall() {
    DObject::Kill(m_pName);
    DObject::Kill(m_pParam);
}

void DynaWaitCall::SetCallParm(const char* parameter) {
    // Null and "" are kept apart: null removes the object, while "" leaves an empty one that
    // DumpSource still marks with a comma. An existing object is reused for new text.
    if (parameter == nullptr) {
        DObject::Kill(std::exchange(m_pParam, nullptr));
    } else if (m_pParam != nullptr) {
        *m_pParam = parameter;
    } else {
        m_pParam = new CObString(parameter);
    }
}

void DynaWaitCall::Execute(Page* page, DynaCloneHandler*, std::atomic<int>* trigger) {
    if (page == nullptr || trigger == nullptr) return;
    const char* name = NameText(m_pName);
    // Stays null when no parameter is set. The component is then given "", but the page function
    // below receives the null itself.
    const char* parameter = m_pParam != nullptr ? static_cast<const char*>(*m_pParam) : nullptr;

    // The component keeps the trigger as its result.
    int status = -1;
    page->COMCallFunction(name, parameter != nullptr ? parameter : "", AsInt(trigger), static_cast<int>(sizeof(int)),
                          &status);
    // The status starts at -1, so a component call that leaves it untouched falls through to the
    // page class's tables.
    if (status != 0) {
        PageEventFuncNode* function = FindPageFunction(page->GetPageListNode(), &PageListNode::m_pEventFuncs, name);
        // Unlike in Call, an entry without a function pointer is reported just like an unknown
        // name. The return leaves the trigger as it was and skips the notice to the page.
        if (function == nullptr || function->m_pFunction == nullptr) {
            QVDebugMonitor("VodororDLL_Error", "dynawcall Function %s not found, call ignored", name);
            return;
        }
        CallPageFunction(page->PtrUmbastler2(), function->m_pFunction, parameter, AsInt(trigger));
    }
    // A trigger raised at once is delivered in the page's next turn.
    if (trigger->load(std::memory_order_acquire) != 0) page->CallBackSerializerTriggered();
}

void DynaWaitCall::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaWaitCall, kDynaWaitCallVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaWaitCall, kDynaWaitCallPerObject, kDynaWaitCallOldest,
                            kDynaWaitCallVersion);
    DObject::Kill(std::exchange(m_pParam, StringPool::LoadOwnedName(ar)));
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
}

CString DynaCall::DumpSource() const {
    CString text = "Call(" + CString(NameText(m_pName));
    // A null parameter leaves out the comma too: Call(Blink) without one, and Call(Blink, followed
    // by the script string's own source text with one.
    if (m_pParam != nullptr) text += ", " + m_pParam->DumpSource();
    return text + ")";
}

CString DynaWaitCall::DumpSource() const {
    CString text = "Wait(Call(" + CString(NameText(m_pName));
    // The parameter is written bare, without quotes or a space: Blink with parameter 3 gives
    // Wait(Call(Blink,3)).
    if (m_pParam != nullptr) text += "," + CString(NameText(m_pParam));
    return text + "))";
}
