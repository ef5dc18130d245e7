#pragma once
// The last-error record of a server object: the text of its last reported
// failure, which its interface's GetErrorText hands out (a later success
// never clears it), and the database whose journal receives its provider-
// error lines (none at first; not counted).
//
// Check turns a failed result into trace lines and the text: a context line
// "operation(step, first, second)", then the thread's error information's
// description, or "Error: %X \n" without one.  AddProviderErrors adds the
// block of a connection's Errors collection to the text, the trace and the
// database's journal.
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/com/Bstr.h"
#include "Sources/WyString.h"

class CADODatabase;
namespace platform::ado {
class Errors;
}

// One text of a check's context: absent, an 8-bit text, a BSTR (converted
// from its wide text) or a whole number (as "%d").
class CheckText {
public:
    CheckText() = default;
    CheckText(std::nullptr_t) {}
    CheckText(const char* text) {
        if (text != nullptr) m_text = text;
    }
    CheckText(const WyString& text) : m_text(static_cast<const char*>(text)) {}
    CheckText(BSTR text);
    CheckText(int number) : m_text(std::to_string(number)) {}
    CheckText(long number) : m_text(std::to_string(number)) {}

    bool Given() const { return m_text.has_value(); }
    const char* Text() const { return m_text ? m_text->c_str() : ""; }

private:
    std::optional<std::string> m_text;
};

class CLastError {
public:
    CLastError() = default;
    ~CLastError() { LinkDatabase(nullptr); }
    CLastError(const CLastError&) = delete;
    CLastError& operator=(const CLastError&) = delete;

    const WyString& GetText() const { return m_strText; }
    void SetText(const char* text) { m_strText = text; }

    CADODatabase* GetDatabase() const { return m_pDatabase; }
    // Links the record to a database (null: none).  The link holds no
    // reference: a database that goes unlinks every record linked to it.
    void LinkDatabase(CADODatabase* database);
    // Called by a database as it goes.
    static void UnlinkDatabase(CADODatabase* database);

    // False for a success code.  For a failure: the context line (when an
    // operation is given), then the text from the thread's error
    // information or "Error: %X \n"; true.
    bool Check(HRESULT hr, CheckText operation = {}, CheckText step = {}, CheckText first = {}, CheckText second = {});

    // Dumps an Errors collection: "Error: %x, Native: %x,\nDescription: %s,\n
    // Src: %s,\nSQLState: %s\n\n" per record (each record's block replaces
    // the one before, so the last record's block is kept).  A non-empty
    // block is traced, appended to the text after "\n" and journalled as an
    // "Error(...)" entry when a database is linked.  `nativeError` receives
    // the first record's native error (0 when there is none).
    void AddProviderErrors(const platform::ado::Errors& errors, int32_t* nativeError = nullptr);

    // While quiet, Check answers a failure as always but neither traces nor
    // keeps its text, and AddProviderErrors does nothing: for an attempt
    // whose failure is reported by the way the caller takes instead.
    void SetQuiet(bool quiet) { m_bQuiet = quiet; }

    // The text as a new BSTR for GetErrorText: E_POINTER without a place for
    // it, E_OUTOFMEMORY when no string can be had, else S_OK.
    HRESULT CopyText(BSTR* pbstr) const {
        if (pbstr == nullptr) return E_POINTER;
        *pbstr = platform::com::BstrFromCp1252(std::string(static_cast<const char*>(m_strText)));
        return *pbstr != nullptr ? S_OK : E_OUTOFMEMORY;
    }

private:
    WyString m_strText;
    CADODatabase* m_pDatabase = nullptr;
    bool m_bQuiet = false;
};
