/*
 * Keeps component categories, and the lists of categories that classes implement or require, as
 * keys under HKEY_CLASSES_ROOT, and answers queries from those keys. The manager object holds no
 * state of its own: a call builds a key path from GUID text, works on the registry and returns, so
 * separate managers see the same data. Registration calls create or delete keys, while queries
 * read subkey names back, parse them as GUIDs and match them against the caller's lists. Id lists
 * go out as enumerators that own a copy taken at the time of the call, so later registry changes
 * do not reach them.
 */
#include "Platform/com/ComponentCategories.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/Guid.h"
#include "Platform/kernel/Error.h"
#include "Platform/qvimage/RegistryKeys.h"
#include "Platform/registry/Registry.h"
#include "Platform/text/Cp1252.h"

namespace platform::com {
namespace {

constexpr const char* kCategories = "Component Categories";
// These two are subkeys of a class's own key; the helpers below take one of them as their list
// argument, which decides whether they work on what the class offers or on what it needs.
constexpr const char* kImplemented = "Implemented Categories";
constexpr const char* kRequired = "Required Categories";

// Holds an open key and closes it.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    // Lets &key be passed straight to the registry calls as their out parameter. It does not close
    // a handle already held, so each OpenKey is used for one open call.
    HKEY* operator&() { return &key_; }
    // The handle is lent, not given away: it is valid only as long as this object lives.
    operator HKEY() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool KeyExists(const std::string& path) {
    OpenKey key;
    return RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
}

// The names of the subkeys of a key of HKEY_CLASSES_ROOT (none when the key
// is missing).
std::vector<std::string> SubkeyNames(const std::string& path) {
    std::vector<std::string> names;
    OpenKey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD index = 0;; ++index) {
        char name[256];
        // The call takes the buffer size in and gives the name length back through the same
        // variable, so it is set afresh on each turn.
        DWORD size = sizeof name;
        // Any error ends the walk, the normal end of the list as well as a name that does not fit
        // the buffer.
        if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    return names;
}

HRESULT CreateKey(const std::string& path) {
    OpenKey key;
    const LONG error =
        RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // A key that is already there is opened and counts as success, so registering twice does no
    // harm.
    return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

// Deletes a key of a class's category list, and the list when it is empty.
void RemoveClassCategory(REFCLSID clsid, const char* list, const CATID& catid) {
    const std::string listPath = "CLSID\\" + GuidToString(clsid) + "\\" + list;
    // The result is ignored: removing a category that is not listed leaves things as they were.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (listPath + "\\" + GuidToString(catid)).c_str());
    // The list key goes only once no other category is left under it.
    if (SubkeyNames(listPath).empty()) RegDeleteKeyA(HKEY_CLASSES_ROOT, listPath.c_str());
}

// Walks a private copy of the ids; next_ is the index of the next id to hand out and never passes
// ids_.size().
class GuidEnumerator final : public ComObject<IEnumGUID> {
public:
    explicit GuidEnumerator(std::vector<GUID> ids) : ids_(std::move(ids)) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG celt, GUID* rgelt, ULONG* pceltFetched) override {
        // The count may be left out only when at most one id is asked for, since the return code
        // then tells whether it came.
        if (rgelt == nullptr || (celt > 1 && pceltFetched == nullptr)) return E_POINTER;
        ULONG fetched = 0;
        while (fetched < celt && next_ < ids_.size()) rgelt[fetched++] = ids_[next_++];
        if (pceltFetched != nullptr) *pceltFetched = fetched;
        // With 3 ids and next_ at 2, Next(2) stores one id, reports 1 and answers S_FALSE. Asking
        // for 0 ids is S_OK even at the end.
        return fetched == celt ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
        const std::size_t left = ids_.size() - next_;
        // Comparing with what is left, rather than adding first, keeps next_ in range for any
        // celt. With 5 ids and next_ at 3, Skip(4) moves to 5 and answers S_FALSE.
        next_ += celt < left ? celt : left;
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumGUID** ppenum) override {
        if (ppenum == nullptr) return E_POINTER;
        auto* copy = new GuidEnumerator(ids_);
        // The copy continues from the same position and then moves independently.
        copy->next_ = next_;
        // Counting starts at 0, so this is the caller's reference.
        copy->AddRef();
        *ppenum = copy;
        return S_OK;
    }

private:
    std::vector<GUID> ids_;
    std::size_t next_ = 0;
};

HRESULT HandOut(std::vector<GUID> ids, IEnumGUID** out) {
    auto* enumerator = new GuidEnumerator(std::move(ids));
    enumerator->AddRef();
    *out = enumerator;
    return S_OK;
}

// The category ids listed under a class's list key.
std::vector<GUID> ClassCategories(REFCLSID clsid, const char* list) {
    // Subkeys whose names do not parse as GUIDs are passed over.
    std::vector<GUID> ids;
    for (const std::string& name : SubkeyNames("CLSID\\" + GuidToString(clsid) + "\\" + list))
        if (const std::optional<GUID> id = ParseGuid(name)) ids.push_back(*id);
    return ids;
}

bool Contains(const std::vector<GUID>& ids, const GUID& id) {
    for (const GUID& each : ids)
        if (each == id) return true;
    return false;
}

// A count of (ULONG)-1 switches its test off. A count of 0 differs between the two: no implemented
// categories asked for lets every class through, but no required categories offered lets through
// only classes that require none.
bool Matches(REFCLSID clsid, ULONG cImplemented, const CATID* implemented, ULONG cRequired, const CATID* required) {
    if (cImplemented != static_cast<ULONG>(-1)) {
        const std::vector<GUID> has = ClassCategories(clsid, kImplemented);
        for (ULONG i = 0; i < cImplemented; ++i)
            if (!Contains(has, implemented[i])) return false;
    }
    if (cRequired != static_cast<ULONG>(-1)) {
        // The test runs from the class's needs to the caller's offer. A class requiring A and B
        // fails against an offer of A alone and passes against A, B and C.
        for (const GUID& needed : ClassCategories(clsid, kRequired)) {
            bool offered = false;
            for (ULONG i = 0; i < cRequired && !offered; ++i) offered = required[i] == needed;
            if (!offered) return false;
        }
    }
    return true;
}

class CategoryManager final : public ComObject<ICatRegister, ICatInformation> {
public:
    // ICatRegister.
    HRESULT STDMETHODCALLTYPE RegisterCategories(ULONG count, CATEGORYINFO infos[]) override {
        if (count > 0 && infos == nullptr) return E_POINTER;
        for (ULONG i = 0; i < count; ++i) {
            const std::string path = std::string(kCategories) + "\\" + GuidToString(infos[i].catid);
            OpenKey key;
            const LONG error = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &key, nullptr);
            // The first failure ends the call; categories entered before it stay registered.
            if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
            char locale[16];
            // The locale is the value name, in hex without prefix or padding: 0x0409 becomes
            // "409". GetCategoryDesc must format it the same way to find the value.
            std::snprintf(locale, sizeof locale, "%x", static_cast<unsigned>(infos[i].lcid));
            // A description may fill all 128 characters without a terminator, so it is copied into
            // a buffer one longer and ended there.
            OLECHAR description[129];
            for (int c = 0; c < 128; ++c) description[c] = infos[i].szDescription[c];
            description[128] = 0;
            const std::string text = Utf16ToCp1252(description);
            const LONG set = RegSetValueExA(key, locale, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                            static_cast<DWORD>(text.size() + 1));
            if (set != ERROR_SUCCESS) return HRESULT_FROM_WIN32(set);
        }
        return S_OK;
    }
    // Deletion results are not reported, so unknown ids also give S_OK. Entries under the classes'
    // own lists are not touched.
    HRESULT STDMETHODCALLTYPE UnRegisterCategories(ULONG count, CATID ids[]) override {
        if (count > 0 && ids == nullptr) return E_POINTER;
        for (ULONG i = 0; i < count; ++i)
            DeleteKeyAndAllSubkeys(HKEY_CLASSES_ROOT,
                                   (std::string(kCategories) + "\\" + GuidToString(ids[i])).c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID ids[]) override {
        return AddToClass(clsid, kImplemented, count, ids);
    }
    HRESULT STDMETHODCALLTYPE UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID ids[]) override {
        return RemoveFromClass(clsid, kImplemented, count, ids);
    }
    HRESULT STDMETHODCALLTYPE RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID ids[]) override {
        return AddToClass(clsid, kRequired, count, ids);
    }
    HRESULT STDMETHODCALLTYPE UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID ids[]) override {
        return RemoveFromClass(clsid, kRequired, count, ids);
    }

    // ICatInformation.
    HRESULT STDMETHODCALLTYPE EnumCategories(LCID, IUnknown** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetCategoryDesc(REFCATID catid, LCID lcid, LPOLESTR* out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        OpenKey key;
        const std::string path = std::string(kCategories) + "\\" + GuidToString(catid);
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return CAT_E_CATIDNOEXIST;
        }
        char locale[16];
        std::snprintf(locale, sizeof locale, "%x", static_cast<unsigned>(lcid));
        char text[256];
        // One byte is held back so that the terminator written at text[size] stays inside the
        // buffer even when the data fills it.
        DWORD size = sizeof text - 1;
        DWORD type = 0;
        if (RegQueryValueExA(key, locale, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS) {
            char name[256];
            DWORD nameSize = sizeof name;
            // The failed query may have changed size, so it is reset before falling back to the
            // first value of the key, whatever its locale.
            size = sizeof text - 1;
            if (RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
                ERROR_SUCCESS) {
                return CAT_E_CATIDNOEXIST;
            }
        }
        text[size] = '\0';
        *out = AllocWideString(text);
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE EnumClassesOfCategories(ULONG cImplemented, CATID implemented[], ULONG cRequired,
                                                      CATID required[], IEnumGUID** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // A null array is accepted only where it is never read: with a count of 0 or (ULONG)-1.
        if ((cImplemented != static_cast<ULONG>(-1) && cImplemented > 0 && implemented == nullptr) ||
            (cRequired != static_cast<ULONG>(-1) && cRequired > 0 && required == nullptr)) {
            return E_POINTER;
        }
        std::vector<GUID> classes;
        for (const std::string& name : SubkeyNames("CLSID")) {
            const std::optional<GUID> clsid = ParseGuid(name);
            if (clsid && Matches(*clsid, cImplemented, implemented, cRequired, required)) classes.push_back(*clsid);
        }
        return HandOut(std::move(classes), out);
    }
    HRESULT STDMETHODCALLTYPE IsClassOfCategories(REFCLSID clsid, ULONG cImplemented, CATID implemented[],
                                                  ULONG cRequired, CATID required[]) override {
        // Registered here means having a key under CLSID; the in-memory class registry is not
        // asked.
        if (!KeyExists("CLSID\\" + GuidToString(clsid))) return REGDB_E_CLASSNOTREG;
        return Matches(clsid, cImplemented, implemented, cRequired, required) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE EnumImplCategoriesOfClass(REFCLSID clsid, IEnumGUID** out) override {
        if (out == nullptr) return E_POINTER;
        // A class without the list, or without any key, gives an empty enumerator and S_OK.
        return HandOut(ClassCategories(clsid, kImplemented), out);
    }
    HRESULT STDMETHODCALLTYPE EnumReqCategoriesOfClass(REFCLSID clsid, IEnumGUID** out) override {
        if (out == nullptr) return E_POINTER;
        return HandOut(ClassCategories(clsid, kRequired), out);
    }

private:
    static HRESULT AddToClass(REFCLSID clsid, const char* list, ULONG count, CATID ids[]) {
        if (count > 0 && ids == nullptr) return E_POINTER;
        for (ULONG i = 0; i < count; ++i) {
            // The category key lies several levels down, and RegCreateKeyExA creates the missing
            // parents, the class key included.
            const HRESULT hr = CreateKey("CLSID\\" + GuidToString(clsid) + "\\" + list + "\\" + GuidToString(ids[i]));
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    static HRESULT RemoveFromClass(REFCLSID clsid, const char* list, ULONG count, CATID ids[]) {
        if (count > 0 && ids == nullptr) return E_POINTER;
        for (ULONG i = 0; i < count; ++i) RemoveClassCategory(clsid, list, ids[i]);
        return S_OK;
    }
};

HRESULT CreateCategoryManager(REFIID riid, void** out) {
    auto* manager = new CategoryManager;
    // Holds the object during the query. On success the count goes 1, 2, 1 and the caller keeps
    // the last reference; on E_NOINTERFACE the Release below takes it from 1 to 0 and deletes the
    // manager.
    manager->AddRef();
    const HRESULT hr = manager->QueryInterface(riid, out);
    manager->Release();
    return hr;
}

}  // namespace

IClassFactory* ComponentCategoriesClassObject() { return CreateClassFactory(&CreateCategoryManager); }

}  // namespace platform::com
