/*
 * Gives a filter class's icon name, display name and active flag to hosts through two interfaces.
 * Link does the main work: it asks the virtual methods for the names, sends pictures and strings
 * to the page, and stores what GetNamedValue and GetInfoText answer later. A process-wide set of
 * icon names limits picture loading to the first link of each name. CreateFilterInfoObject builds
 * the variant that is fed by a catalogue entry.
 */
#include "VeviVevade/color/creator/InfoObject.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "Interfaces/AnimPageServices.h"
#include "Sources/Dib.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectSeams.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/pageframework/FilterBox.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "VeviVevade/color/storage/WyResourceStorage.h"

namespace {

// The icon names whose pictures went to an engine page in this process.
// True the first time the name is asked for in this process.
bool FirstLinkOf(const char* icon) {
    filter_detail::LoadedIcons& loaded = filter_detail::LoadedIconNames();
    std::lock_guard lock(loaded.mutex);
    // Test and entry are one step under the lock, so of two threads linking the same icon only one
    // gets true. The name is entered before its pictures are read.
    return loaded.names.insert(icon).second;
}

// The four pictures of the icon from the server's resource, each added to
// the page when both picture and mask could be read.
void AddIconPictures(IAnimPage& page, const WyString& icon) {
    IWyStorage* storage = new WyResourceStorage(FilterModuleInstance());
    {
        // The inner block destroys the box before the storage it reads from is closed.
        wyPicBox box(storage, WyOpenMode::kRead, nullptr, false, false);
        for (const char* suffix : kFilterIconSuffixes) {
            const WyString name = icon + suffix;
            BITMAPINFOHEADER* picture = nullptr;
            BITMAPINFOHEADER* mask = nullptr;
            int hotspotX = 0;
            int hotspotY = 0;
            box.GetPic(name, &picture, &mask, &hotspotX, &hotspotY);
            if (picture != nullptr && mask != nullptr) page.AddPictureFromPdib(name, picture, mask, 0, 0);
            DibFree(reinterpret_cast<PDIB>(picture));
            DibFree(reinterpret_cast<PDIB>(mask));
        }
    }
    storage->Close();
}

}  // namespace

CFilterInfo::CFilterInfo() { FilterModuleLock(); }

CFilterInfo::~CFilterInfo() { FilterModuleUnlock(); }

HRESULT CFilterInfo::SetParameters(const char*, int) { return S_OK; }

HRESULT CFilterInfo::GetParameters(char* buffer, int length) { return GetInfoText(buffer, length); }

HRESULT CFilterInfo::GetAcceptedParameters(char* buffer, int length) { return GetInfoText(buffer, length); }

HRESULT CFilterInfo::SetNamedValue(const char*, const char*) { return S_OK; }

HRESULT CFilterInfo::GetNamedValue(const char* name, char* buffer, int length) {
    if (name == nullptr || buffer == nullptr) return S_OK;
    if (std::strcmp(name, "Name") == 0) {
        // A name that does not fit leaves the buffer untouched and still gives S_OK, so the status
        // does not tell the caller. A display name of 10 characters needs a length of 11 or more.
        if (m_strName.GetLength() < length)
            std::memcpy(buffer, static_cast<const char*>(m_strName),
                        static_cast<std::size_t>(m_strName.GetLength()) + 1);
    } else if (std::strcmp(name, "IsActive") == 0) {
        if (length >= 2) {
            buffer[0] = m_bActive ? '1' : '0';
            buffer[1] = '\0';
        }
    }
    return S_OK;
}

HRESULT CFilterInfo::Link(IUnknown* host, LONG*) {
    if (host == nullptr) return E_NOINTERFACE;
    IAnimPage* page = nullptr;
    if (FAILED(host->QueryInterface(IID_IAnimPage, reinterpret_cast<void**>(&page))) || page == nullptr)
        return E_NOINTERFACE;
    // These are set before the second interface query, so a host lacking IAnimPageObjects gets
    // E_NOINTERFACE with icon name and flag already stored but m_strName unchanged.
    m_strIconName = GetIconName();
    m_bActive = IsActive();
    if (FirstLinkOf(m_strIconName)) AddIconPictures(*page, m_strIconName);
    // The string table of the server reaches the engine before the name is
    // looked up in it.
    { FilterBox strings(host, new WyResourceStorage(FilterModuleInstance())); }

    IAnimPageObjects* objects = nullptr;
    if (FAILED(host->QueryInterface(IID_IAnimPageObjects, reinterpret_cast<void**>(&objects))) || objects == nullptr) {
        page->Release();
        return E_NOINTERFACE;
    }
    objects->StringLocalize(GetNameId(), &m_strName);
    objects->Release();
    page->Release();
    return S_OK;
}

HRESULT CFilterInfo::GetInfoText(char* buffer, int length) {
    // "NullName" has 8 characters, so length must be at least 9, and 9 bytes are copied with the
    // zero.
    if (buffer != nullptr && m_strIconName.GetLength() < length)
        std::memcpy(buffer, static_cast<const char*>(m_strIconName),
                    static_cast<std::size_t>(m_strIconName.GetLength()) + 1);
    return S_OK;
}

WyString CFilterInfo::GetIconName() { return "NullName"; }

WyString CFilterInfo::GetNameId() { return "NullFilterName"; }

bool CFilterInfo::IsActive() { return true; }

filter_detail::LoadedIcons& filter_detail::LoadedIconNames() {
    // Built on first use and shared by every later call, so there is one set and one mutex for
    // FirstLinkOf.
    static LoadedIcons loaded;
    return loaded;
}

CFilterClassInfo::CFilterClassInfo(const FilterCatalogueEntry& filterClass) : m_entry(filterClass) {
    // The base constructor cannot reach this class's override, so the name is fetched here, and
    // GetInfoText can answer it before Link. m_entry is a reference, so the catalogue entry must
    // outlive this object.
    m_strIconName = CFilterClassInfo::GetIconName();
}

// A null icon falls back to the base class's default, so no string is built from a null pointer.
WyString CFilterClassInfo::GetIconName() { return m_entry.icon != nullptr ? m_entry.icon : "NullName"; }

WyString CFilterClassInfo::GetNameId() { return m_entry.nameId != nullptr ? m_entry.nameId : "NullFilterName"; }

HRESULT CreateFilterInfoObject(const FilterCatalogueEntry& filterClass, REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return HandOutNewFilterInfo<CFilterClassInfo>(riid, out, filterClass);
}
