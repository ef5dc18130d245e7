/*
 * Gives clients an engine object that counts their instances, passes on the request to wait for
 * the monitor, and logs its own creation and end. The database operations refuse with E_NOTIMPL,
 * and the two that return an object null the out pointer first.
 */
#include "Tools/Ordavest/server/ADOEngine.h"

#include <new>

#include "Platform/kernel/Process.h"

CADOEngine::CADOEngine() { m_log.Write(-1, "Creating CADOEngine"); }

CADOEngine::~CADOEngine() { m_log.Write(-1, "Destroying CADOEngine"); }

HRESULT CADOEngine::CreateInstance(IADOEngine** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    CADOEngine* engine = new (std::nothrow) CADOEngine;
    if (engine == nullptr) return E_OUTOFMEMORY;
    engine->AddRef();
    *ppI = engine;
    return S_OK;
}

HRESULT CADOEngine::OpenDatabase(BSTR, IADODatabase** ppI) {
    if (ppI != nullptr) *ppI = nullptr;
    return E_NOTIMPL;
}

HRESULT CADOEngine::CreateDatabase(BSTR, IADODatabase** ppI) {
    if (ppI != nullptr) *ppI = nullptr;
    return E_NOTIMPL;
}

HRESULT CADOEngine::IsADO21Installed() { return E_NOTIMPL; }

HRESULT CADOEngine::WaitForMutex() {
    // The request is kept in the module's shared instance, not in this engine.
    ordavest::ServerModule::Instance().SetWaitForMonitor(true);
    return S_OK;
}

HRESULT CADOEngine::CompactDatabase(BSTR) { return E_NOTIMPL; }

HRESULT CADOEngine::GetErrorText(BSTR* pbstr) { return m_error.CopyText(pbstr); }

HRESULT CADOEngine::AddInstance() {
    ++m_nInstances;
    return S_OK;
}

HRESULT CADOEngine::ReleaseInstance(LONG* pProcessId) {
    // The count before the decrement is tested: going from 1 to 0 reports this process's id, while
    // going from 2 to 1 leaves *pProcessId as it was, so the caller must preset it.
    if (m_nInstances-- == 1 && pProcessId != nullptr) *pProcessId = static_cast<LONG>(GetCurrentProcessId());
    return S_OK;
}

HRESULT CADOEngine::RepairDatabase(BSTR) { return E_NOTIMPL; }
