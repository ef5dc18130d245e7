/*
 * Turns failed calls into trace lines and a kept text, and pairs records with databases so that
 * either side can go first. Check replaces the text while AddProviderErrors appends to it, so the
 * provider's block has to come after the Check for the same failure. LinkDatabase and
 * UnlinkDatabase change a record's pointer and the shared map together under one mutex, which
 * keeps the two in step.
 */
#include "Tools/Ordavest/database/LastError.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "Platform/ado/AdoErrors.h"
#include "Platform/com/ErrorInfo.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/journal/JournalText.h"
#include "Tools/Ordavest/database/ADODatabase.h"

namespace {

constexpr std::size_t kMaxContext = 1023;

// GetErrorInfo hands over the thread's error object and clears it, so the description can be had
// once per failure. Without an object the text is empty.
std::string TakeBoundedErrorDescription() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr) return {};
    BSTR description = nullptr;
    std::string text;
    if (SUCCEEDED(info->GetDescription(&description))) text = platform::com::Cp1252FromBstr(description);
    SysFreeString(description);
    info->Release();
    if (text.size() > kMaxContext) text.resize(kMaxContext);
    return text;
}

// The records linked to each database, so that a database that goes can
// unlink them.
std::mutex& LinkMutex() {
    static std::mutex mutex;
    return mutex;
}
// Several records may be linked to one database, hence a multimap. LinkMutex must be held while it
// is used.
std::multimap<CADODatabase*, CLastError*>& Links() {
    static std::multimap<CADODatabase*, CLastError*> links;
    return links;
}

}  // namespace

void CLastError::LinkDatabase(CADODatabase* database) {
    std::lock_guard<std::mutex> lock(LinkMutex());
    if (m_pDatabase == database) return;
    if (m_pDatabase != nullptr) {
        // Other records can share the key, so only the pair that holds this record is erased.
        auto range = Links().equal_range(m_pDatabase);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == this) {
                Links().erase(it);
                break;
            }
    }
    m_pDatabase = database;
    if (database != nullptr) Links().emplace(database, this);
}

void CLastError::UnlinkDatabase(CADODatabase* database) {
    std::lock_guard<std::mutex> lock(LinkMutex());
    auto range = Links().equal_range(database);
    // With a null pointer, the record's destructor finds nothing left to unlink and does not look
    // up a database that has gone.
    for (auto it = range.first; it != range.second; ++it) it->second->m_pDatabase = nullptr;
    Links().erase(range.first, range.second);
}

CheckText::CheckText(BSTR text) {
    // A null BSTR leaves the text absent, not empty, so Given answers false and the context skips
    // it.
    if (text != nullptr) m_text = platform::com::Cp1252FromBstr(text);
}

bool CLastError::Check(HRESULT hr, CheckText operation, CheckText step, CheckText first, CheckText second) {
    if (SUCCEEDED(hr)) return false;
    if (m_bQuiet) {
        // The thread's error information is used up all the same.
        TakeBoundedErrorDescription();
        return true;
    }
    TraceLog log(1);
    try {
        if (operation.Given()) {
            std::string context = operation.Text();
            // "Open", "Execute" and "A" give "Open(Execute, A)". A text counts only when those
            // before it are given, so a second without a first is dropped.
            if (step.Given()) {
                context += "(";
                context += step.Text();
                if (first.Given()) {
                    context += ", ";
                    context += first.Text();
                    if (second.Given()) {
                        context += ", ";
                        context += second.Text();
                    }
                }
                context += ")";
            }
            if (context.size() > kMaxContext) context.resize(kMaxContext);
            log.Write(-1, context.c_str());
        }
        const std::string description = TakeBoundedErrorDescription();
        if (!description.empty()) {
            log.Write(-1, description.c_str());
            m_strText = description.c_str();
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "Error: %X \n", static_cast<unsigned>(hr));
            log.Write(-1, text);
            m_strText = text;
        }
    } catch (...) {
        // An exception while the text is built is logged here, and the caller still learns of the
        // failure.
        TraceLog::sf_LogException(__LINE__, __FILE__);
    }
    return true;
}

void CLastError::AddProviderErrors(const platform::ado::Errors& errors, int32_t* nativeError) {
    if (nativeError != nullptr) *nativeError = 0;
    if (m_bQuiet) return;
    std::string block;
    const long count = errors.GetCount();
    for (long i = 0; i < count; ++i) {
        platform::ado::Error error;
        if (FAILED(errors.GetItem(i, error))) continue;
        // Only position 0 sets it: when that record cannot be read, the caller gets 0 even if
        // later ones can.
        if (i == 0 && nativeError != nullptr) *nativeError = error.NativeError;
        char head[64];
        std::snprintf(head, sizeof head, "Error: %x, Native: %x,\nDescription: ", static_cast<unsigned>(error.Number),
                      static_cast<unsigned>(error.NativeError));
        block = head + error.Description + ",\nSrc: " + error.Source + ",\nSQLState: " + error.SQLState + "\n\n";
    }
    if (block.empty()) return;
    TraceLog(1).Write(-1, block.c_str());
    m_strText += "\n";
    m_strText += block.c_str();
    if (m_pDatabase != nullptr) m_pDatabase->WriteJournal(JournalErrorEntry(block.c_str()));
}
