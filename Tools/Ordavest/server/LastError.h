#pragma once
// The last-error record of a server object: the text of its last reported
// failure, which its interface's GetErrorText hands out, and the database
// whose journal receives its error lines (none at first; not counted).
#include <string>

#include "Platform/com/Bstr.h"
#include "Sources/WyString.h"

struct IADODatabase;

class CLastError {
public:
    const WyString& GetText() const { return m_strText; }
    void SetText(const char* text) { m_strText = text; }

    IADODatabase* GetDatabase() const { return m_pDatabase; }
    void LinkDatabase(IADODatabase* database) { m_pDatabase = database; }

    // The text as a new BSTR for GetErrorText: E_POINTER without a place for
    // it, E_OUTOFMEMORY when no string can be had, else S_OK.
    HRESULT CopyText(BSTR* pbstr) const {
        if (pbstr == nullptr) return E_POINTER;
        *pbstr = platform::com::BstrFromCp1252(std::string(static_cast<const char*>(m_strText)));
        return *pbstr != nullptr ? S_OK : E_OUTOFMEMORY;
    }

private:
    WyString m_strText;
    IADODatabase* m_pDatabase = nullptr;
};
