// Compaction and repair of the engine object.  They belong to the database
// maintenance, which replaces this file; until then both answer E_NOTIMPL.
#include "Tools/Ordavest/database/ADOEngine.h"

HRESULT CADOEngine::CompactDatabase(BSTR) { return E_NOTIMPL; }

HRESULT CADOEngine::RepairDatabase(BSTR) { return E_NOTIMPL; }
