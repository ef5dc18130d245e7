/*
 * Copies one record between two queries, one field at a time. CopyRecord filters the type codes
 * and keeps the running result; CopyField reads a value into a local and hands it to the
 * destination. A read that answers a failure code skips only its field, while an exception ends
 * the copy with E_FAIL. The source's read-failure mode is 0 during the loop and 1 after it.
 */
#include "Tools/Ordavest/maintenance/CopyRecord.h"

#include <string>

#include "Platform/com/Bstr.h"
#include "Tools/Ordavest/database/TextConversions.h"

TraceLog g_log(1);

namespace {

// A log line that never stops the copy.
void Log(int line, const char* text) {
    try {
        g_log.Write(-1, text);
    } catch (...) {
        // The fallback uses a fresh log object because the shared one has just thrown; a second
        // exception is swallowed.
        try {
            TraceLog fallback(1);
            fallback.Format(0, "Exception in logging %d,%s", line, "Tools/Ordavest/ADOEngine");
        } catch (...) {
        }
    }
}

// One field's read and write; false when either raised an exception, with
// `failure` naming the field and the step.
bool CopyField(IADOQuery* destination, IADOQuery* source, const FieldDefinition& field, HRESULT& result,
               std::string& failure) {
    const ScopedBstr name(static_cast<const char*>(field.m_strName));
    const std::string fieldName = static_cast<const char*>(field.m_strName);
    // Codes 1 and 2 use the long accessors and 5 the GUID ones; 0 and 3, the others CopyRecord
    // lets through, are handled as strings.
    const bool isLong = field.m_nType == 1 || field.m_nType == 2;
    const bool isGuid = field.m_nType == 5;
    LONG number = 0;
    BSTR text = nullptr;
    HRESULT read = S_OK;
    try {
        if (isLong)
            read = source->GetLongData(name, &number);
        else if (isGuid)
            read = source->GetGUIDData(name, &text);
        else
            read = source->GetStringData(name, &text);
    } catch (...) {
        SysFreeString(text);
        failure = fieldName + " (READ)";
        result = E_FAIL;
        return false;
    }
    if (FAILED(read)) {
        SysFreeString(text);
        // S_FALSE is a success code, so CopyRecord's loop goes on and the next field overwrites
        // it: reads of S_OK, failure, S_OK end as S_OK.
        result = S_FALSE;
        return true;
    }
    result = read;
    try {
        // The write's own result is not looked at: a field that cannot be
        // written keeps the destination's value.
        if (isLong)
            destination->SetLongData(name, number);
        else if (isGuid)
            destination->SetGUIDData(name, text);
        else
            destination->SetStringData(name, text);
    } catch (...) {
        SysFreeString(text);
        failure = fieldName + " (WRITE)";
        result = E_FAIL;
        return false;
    }
    SysFreeString(text);
    return true;
}

}  // namespace

HRESULT CopyRecord(IADOQuery* destination, IADOQuery* source, const std::vector<FieldDefinition>& fields) {
    if (destination == nullptr || source == nullptr) return E_POINTER;
    source->SetLogReadFailuresMode(0);
    HRESULT result = S_FALSE;
    std::string failure;
    for (const FieldDefinition& field : fields) {
        if (FAILED(result)) break;
        if (field.m_nType < 0 || field.m_nType > 5 || field.m_nType == 4) {
            Log(__LINE__, "Ordavest:RepairDatabase Error: Unknown Field Type!");
            continue;
        }
        if (!CopyField(destination, source, field, result, failure)) break;
    }
    // Only an exception gets here, since failed reads became S_FALSE, so the failure text is
    // filled.
    if (FAILED(result)) {
        const std::string line = "Ordavest:RepairDatabase Error: CopyRecord got an exception in field " + failure + "!";
        Log(__LINE__, line.c_str());
    }
    source->SetLogReadFailuresMode(1);
    return result;
}
