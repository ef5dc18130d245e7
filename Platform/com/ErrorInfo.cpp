/*
 * Builds error records and keeps at most one for each thread. ReportError fills a new record
 * through its ICreateErrorInfo face, then passes its IErrorInfo face to SetErrorInfo.
 * GetErrorInfo, called on the same thread, moves that record out to the caller. The record keeps
 * its texts as UTF-16 units without a terminator, and its getters build a new BSTR from them.
 */
#include "Platform/com/ErrorInfo.h"

#include <string>
#include <vector>

#include "Platform/com/ComObject.h"
#include "Platform/text/Cp1252.h"

namespace {

class ErrorRecord final : public platform::com::ComObject<ICreateErrorInfo, IErrorInfo> {
public:
    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) override {
        m_guid = rguid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR szSource) override { return Store(m_source, szSource); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR szDescription) override {
        return Store(m_description, szDescription);
    }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR szHelpFile) override { return Store(m_helpFile, szHelpFile); }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD dwHelpContext) override {
        m_helpContext = dwHelpContext;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetGUID(GUID* pGUID) override {
        if (pGUID == nullptr) return E_INVALIDARG;
        *pGUID = m_guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* pBstrSource) override { return Copy(m_source, pBstrSource); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* pBstrDescription) override {
        return Copy(m_description, pBstrDescription);
    }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* pBstrHelpFile) override { return Copy(m_helpFile, pBstrHelpFile); }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* pdwHelpContext) override {
        if (pdwHelpContext == nullptr) return E_INVALIDARG;
        *pdwHelpContext = m_helpContext;
        return S_OK;
    }

private:
    // Copies up to the first zero unit, so the caller's buffer need not outlive the call. Null
    // text leaves the field empty, just as an empty string does.
    static HRESULT Store(std::vector<OLECHAR>& field, LPCOLESTR text) {
        field.clear();
        for (; text != nullptr && *text != 0; ++text) field.push_back(*text);
        return S_OK;
    }
    // The length is passed explicitly because the field holds no terminator. A null result is
    // taken as lack of memory, not as an empty field.
    static HRESULT Copy(const std::vector<OLECHAR>& field, BSTR* out) {
        if (out == nullptr) return E_INVALIDARG;
        *out = SysAllocStringLen(field.data(), static_cast<UINT>(field.size()));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    GUID m_guid = GUID_NULL;
    std::vector<OLECHAR> m_source;
    std::vector<OLECHAR> m_description;
    std::vector<OLECHAR> m_helpFile;
    DWORD m_helpContext = 0;
};

// The thread's record; released when the thread ends.
struct ThreadRecord {
    // Owns one reference whenever it is not null.
    IErrorInfo* info = nullptr;
    ~ThreadRecord() {
        if (info != nullptr) info->Release();
    }
};

thread_local ThreadRecord t_record;

// One Windows-1252 byte becomes one UTF-16 unit, and the extra unit is for the terminator at which
// Store stops: "abc" takes 4 units.
std::vector<OLECHAR> Wide(std::string_view text) {
    std::vector<OLECHAR> wide(text.size() + 1);
    platform::Cp1252ToUtf16(text, wide.data());
    return wide;
}

}  // namespace

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
    if (dwReserved != 0) return E_INVALIDARG;
    // The new record gains its reference before the old one loses its own, so setting the same
    // record again cannot destroy it in between.
    if (perrinfo != nullptr) perrinfo->AddRef();
    IErrorInfo* old = t_record.info;
    // Stored before the old record is released, so code run by that release already finds the new
    // record in place.
    t_record.info = perrinfo;
    if (old != nullptr) old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
    if (pperrinfo == nullptr) return E_INVALIDARG;
    *pperrinfo = nullptr;
    if (dwReserved != 0) return E_INVALIDARG;
    *pperrinfo = t_record.info;
    // The thread's reference passes to the caller without AddRef or Release. A second call in a
    // row therefore answers S_FALSE with null.
    t_record.info = nullptr;
    return *pperrinfo != nullptr ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (pperrinfo == nullptr) return E_INVALIDARG;
    auto* record = new ErrorRecord;
    record->AddRef();
    *pperrinfo = record;
    return S_OK;
}

namespace platform::com {

// The caller's result comes back even when no record could be made or set; the thread's earlier
// record then stays as it was.
HRESULT ReportError(HRESULT result, std::string_view source, std::string_view description) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return result;
    std::vector<OLECHAR> wideSource = Wide(source);
    std::vector<OLECHAR> wideDescription = Wide(description);
    create->SetSource(wideSource.data());
    create->SetDescription(wideDescription.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        // The count goes from 1 at creation to 2 with QueryInterface and 3 with SetErrorInfo. The
        // two releases here bring it back to 1, the thread's own reference.
        info->Release();
    }
    create->Release();
    return result;
}

}  // namespace platform::com
