#pragma once
// CFilterInfo: the small object that a filter class hands out through
// CreateInfoObject.  Linked to an engine page, it adds the filter's icon
// pictures to the page's project (once per process for each icon name),
// makes sure the server's string table reached the engine, and takes the
// filter's display name from the page's string tables.
//
// Its parameter face answers the icon name as parameter text, and the
// named values "Name" (the display name) and "IsActive" ("1" or "0").
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Interfaces/AnimFilter.h"
#include "Interfaces/AnimPage.h"
#include "Platform/com/ComObject.h"
#include "Sources/WyString.h"

struct FilterCatalogueEntry;

class CFilterInfo : public platform::com::ComObject<IAnimFilterParameter, IAnimLinkable> {
public:
    CFilterInfo();

    // IAnimFilterParameter.
    // Nothing is taken; S_OK.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    // Both: GetInfoText.
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE SetNamedValue(const char* name, const char* value) override;
    // "Name": the display name when its length is below length; "IsActive":
    // "1" or "0" when length is at least 2; any other name: nothing.  S_OK.
    HRESULT STDMETHODCALLTYPE GetNamedValue(const char* name, char* buffer, int length) override;

    // IAnimLinkable.
    // E_NOINTERFACE when host is not an engine page (IAnimPage and
    // IAnimPageObjects); else the icons and the display name as above, S_OK.
    HRESULT STDMETHODCALLTYPE Link(IUnknown* host, LONG* result) override;
    HRESULT STDMETHODCALLTYPE Reserved() override { return S_OK; }

    // Copies the icon name into buffer when its length is below length;
    // S_OK.
    virtual HRESULT GetInfoText(char* buffer, int length);
    // The name of the filter's icon pictures ("NullName" here).
    virtual WyString GetIconName();
    // The string id of the filter's display name ("NullFilterName" here).
    virtual WyString GetNameId();
    virtual bool IsActive();

protected:
    ~CFilterInfo() override;

    WyString m_strIconName;
    WyString m_strName;
    bool m_bActive = true;
};

// The info object of a filter class: icon name and name id from its
// catalogue entry.
class CFilterClassInfo final : public CFilterInfo {
public:
    // The icon name is known (and answered as parameter text) from the start.
    explicit CFilterClassInfo(const FilterCatalogueEntry& filterClass);

    WyString GetIconName() override;
    WyString GetNameId() override;

private:
    const FilterCatalogueEntry& m_entry;
};

// A new Info made from args, handed out as riid in *out with only the
// caller's reference: E_OUTOFMEMORY when making it threw, else
// QueryInterface's answer (the object goes when that refused).
template <class Info, class... Args>
HRESULT HandOutNewFilterInfo(REFIID riid, void** out, Args&&... args) {
    CFilterInfo* info = nullptr;
    try {
        info = new Info(std::forward<Args>(args)...);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    info->AddRef();
    const HRESULT hr = info->QueryInterface(riid, out);
    info->Release();
    return hr;
}

// The four pictures of an icon: the name with "", "_clk", "_foc" and
// "_prs_foc".
inline constexpr const char* kFilterIconSuffixes[] = {"", "_clk", "_foc", "_prs_foc"};

namespace filter_detail {
// The icon names whose pictures went to a page in this process (programs that
// start over clear it, through VeviVevade/testing).  The mutex guards names.
struct LoadedIcons {
    std::mutex mutex;
    std::set<std::string> names;
};
LoadedIcons& LoadedIconNames();
}  // namespace filter_detail
