#pragma once
// Copying the values of one record into the current record of another
// query, field by field, by the fields' type codes: the step by which the
// repair and the chunked copy move data record by record.  Fields that
// cannot be read are left out, so that as much of a damaged record as
// possible survives; the destination record is neither created nor written.
#include <vector>

#include "Interfaces/Ordavest.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/database/StructureFile.h"

// The maintenance's process-wide log (level 1).
extern TraceLog g_log;

// Copies the fields of `fields` from the source query's current record into
// the destination query's current record.  E_FAIL when a read or a write
// raised an exception (the copy stopped there); S_FALSE for an empty list
// or when the last field read failed; otherwise the last read's code.
// Read-failure reporting of the source query is on afterwards.
HRESULT CopyRecord(IADOQuery* destination, IADOQuery* source, const std::vector<FieldDefinition>& fields);
