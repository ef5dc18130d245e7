// Compaction of the engine object (the repair run: RepairRun.cpp).
#include "Platform/com/Bstr.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/TextConversions.h"
#include "Tools/Ordavest/maintenance/DatabaseCompaction.h"

HRESULT CADOEngine::CompactDatabase(BSTR bstrDatabasename) {
    WyString path;
    if (!NameFromBSTR(bstrDatabasename, path) || path.IsEmpty()) return E_INVALIDARG;
    WyString lastError;
    HRESULT hr = E_FAIL;
    try {
        DatabaseCompaction compaction(FirstCompactionBackend(), SecondCompactionBackend(), CurrentCompactionHooks());
        hr = compaction.Run(path, lastError);
    } catch (...) {
        // Out of memory while formatting a text, say: the call fails, the
        // server goes on.
        TraceLog::sf_LogException(__LINE__, __FILE__);
        hr = E_FAIL;
    }
    if (FAILED(hr)) m_error.SetText(lastError);
    return hr;
}
