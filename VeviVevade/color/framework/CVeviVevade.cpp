/*
 * Gives a picture filter its default behaviour as one element of a chain: it keeps counted links
 * to both neighbours, hands calls it does not treat itself up or down the line, and works out
 * whether its picture has changed. Neighbours store geometry in the input set. IsChanged asks the
 * source first, then takes input geometry and parameters over as accepted, passes the result to
 * the destination and settles the change version. Blit then draws from the source and clears or
 * sets the change flags by its answer. Links and class id have to be set before these calls have
 * anything to work on.
 */
#include "VeviVevade/color/framework/CVeviVevade.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectSeams.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "VeviVevade/color/framework/WorkBlockPool.h"

namespace {

// The process-wide filter lock: guards the change-version test and update
// of every filter.
std::mutex& FilterVersionLock() {
    // Function-local, so it is built on first use, and C++ makes that initialisation thread-safe.
    // IsChanged and ChangeVersion both take it.
    static std::mutex lock;
    return lock;
}

// Sets a counted link: the new pointer queried for the link's interface
// (which adds a reference), then the old one released.
template <class Interface>
void SetLink(Interface*& link, IUnknown* to) {
    // Stays null when `to` is null or does not offer the interface. The link then becomes null,
    // and the caller learns this only by looking at the link.
    Interface* queried = nullptr;
    if (to != nullptr && FAILED(to->QueryInterface(platform::com::InterfaceTraits<Interface>::iid,
                                                   reinterpret_cast<void**>(&queried)))) {
        queried = nullptr;
    }
    // The old pointer is released last, after the link already holds the new one. Setting the same
    // object again therefore cannot drop its last reference, and code run by Release sees the new
    // link.
    Interface* old = link;
    link = queried;
    if (old != nullptr) old->Release();
}

}  // namespace

CVeviVevade::CVeviVevade() {
    FilterModuleLock();
    workblocks::FilterMade();
}

CVeviVevade::~CVeviVevade() {
    // Members would otherwise be destroyed after this body, and so after FilterGone and
    // FilterModuleUnlock. They are emptied by hand so that blocks, strings and neighbours go while
    // the module is still held.
    m_pWork1.reset();
    m_pWork2.reset();
    m_mapNamedValues.clear();
    SetLink(m_pSource, nullptr);
    SetLink(m_pDest, nullptr);
    m_strName.Empty();
    // The last filter gone: the kept work-block memory goes too.
    workblocks::FilterGone();
    FilterModuleUnlock();
}

// ---- IAnimFilter ----

HRESULT CVeviVevade::GetName(char* buffer, int length) {
    // Tested before the pointer, so a null buffer with length 0 is answered S_OK, not E_POINTER.
    if (length <= 0) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    const int nameLength = m_strName.GetLength();
    // Strictly less, because the terminator is copied too: a name of 10 characters needs a length
    // of at least 11.
    if (nameLength < length) {
        std::memcpy(buffer, static_cast<const char*>(m_strName), static_cast<std::size_t>(nameLength) + 1);
    } else {
        buffer[0] = '\0';
    }
    return S_OK;
}

HRESULT CVeviVevade::CreateInfoObject(REFIID, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CVeviVevade::GetPriority(int* priority) {
    if (priority == nullptr) return E_POINTER;
    *priority = m_nPriority;
    return S_OK;
}

HRESULT CVeviVevade::GetType(int* type) {
    if (type == nullptr) return E_POINTER;
    const FilterCatalogueEntry* entry = FindCatalogueEntry(m_clsid);
    *type = entry != nullptr ? entry->type : 0;
    return S_OK;
}

HRESULT CVeviVevade::QueryDest(REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (m_pDest == nullptr) return E_NOINTERFACE;
    // On success the caller owns the reference that QueryInterface added and has to release it.
    return m_pDest->QueryInterface(riid, out);
}

HRESULT CVeviVevade::QuerySource(REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (m_pSource == nullptr) return E_NOINTERFACE;
    return m_pSource->QueryInterface(riid, out);
}

HRESULT CVeviVevade::SetDest(IUnknown* dest) {
    // Links this side, then has the neighbour link back through SetMeAsSrc, which only stores the
    // link and does not call back, so the two calls cannot loop. Between two filters of this base
    // both directions hold references, so the pair stays alive until a link is replaced or
    // cleared. A neighbour that is replaced is not told.
    SetOutputChanged();
    SetLink(m_pDest, dest);
    if (m_pDest != nullptr) m_pDest->SetMeAsSrc(GetUnknown());
    return S_OK;
}

HRESULT CVeviVevade::SetSource(IUnknown* source) {
    // Mirror of SetDest: the source links back through SetMeAsDest, which likewise only stores.
    SetOutputChanged();
    SetLink(m_pSource, source);
    if (m_pSource != nullptr) m_pSource->SetMeAsDest(GetUnknown());
    return S_OK;
}

HRESULT CVeviVevade::CreateDialog(REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const FilterCatalogueEntry* entry = FindCatalogueEntry(m_clsid);
    if (entry == nullptr) return E_NOINTERFACE;
    return CreateFilterDialogObject(*entry, m_strName, riid, out);
}

void CVeviVevade::SetClassId(CLSID clsid) {
    m_clsid = clsid;
    // With an id the catalogue does not know, the name is emptied but the priority keeps its
    // former value, 5000 in a new object.
    if (const FilterCatalogueEntry* entry = FindCatalogueEntry(clsid)) {
        m_strName = entry->versionedProgId;
        m_nPriority = entry->priority;
    } else {
        m_strName.Empty();
    }
}

void CVeviVevade::GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) {
    // Default for a filter that keeps the picture size: source and destination sizes are equal.
    // Either pointer may be null.
    if (srcWidth != nullptr) *srcWidth = width;
    if (srcHeight != nullptr) *srcHeight = height;
}

// ---- IAnimFilterSrcCallsThis ----

HRESULT CVeviVevade::SetSize(int width, int height) {
    // Only recorded here. The next IsChanged compares the input set with the accepted one and
    // passes the size on.
    m_geoInput.width = width;
    m_geoInput.height = height;
    return S_OK;
}

HRESULT CVeviVevade::SetHotspot(int x, int y) {
    m_geoInput.hotspotX = x;
    m_geoInput.hotspotY = y;
    return S_OK;
}

HRESULT CVeviVevade::SetOrigsize(int width, int height) {
    m_geoInput.origWidth = width;
    m_geoInput.origHeight = height;
    return S_OK;
}

HRESULT CVeviVevade::SetMaxsize(int width, int height) {
    m_geoInput.maxWidth = width;
    m_geoInput.maxHeight = height;
    // Passed on at once, unlike size, original size and hotspot, which wait for IsChanged.
    if (m_pDest != nullptr) m_pDest->SetMaxsize(width, height);
    return S_OK;
}

HRESULT CVeviVevade::GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double scale) {
    if (width == nullptr || height == nullptr) return E_POINTER;
    // The question travels down the chain, and on the way back each filter turns the answer into
    // its own source size through GetSrcSizeForDestSize. The -1 presets cover both a missing
    // destination and one that writes nothing. With the default mapping, 200 x 100 from below goes
    // up as 200 x 100, while 200 x 0 becomes -1 x -1.
    int destWidth = -1;
    int destHeight = -1;
    if (m_pDest != nullptr) m_pDest->GetBestFitPictureSizeWithCurrentParameters(&destWidth, &destHeight, scale);
    if (destWidth > 0 && destHeight > 0) {
        GetSrcSizeForDestSize(destWidth, destHeight, width, height);
    } else {
        *width = -1;
        *height = -1;
    }
    return S_OK;
}

HRESULT CVeviVevade::SetScaleFactor(double factor) {
    m_dScaleFactor = factor;
    if (m_pDest != nullptr) m_pDest->SetScaleFactor(factor);
    return S_OK;
}

HRESULT CVeviVevade::LockTarget() { return m_pDest != nullptr ? m_pDest->LockTarget() : S_OK; }

HRESULT CVeviVevade::UnlockTarget() { return m_pDest != nullptr ? m_pDest->UnlockTarget() : S_OK; }

HRESULT CVeviVevade::SetMeAsSrc(IUnknown* source) {
    // Called by the neighbour's SetDest. It must not call that neighbour's SetDest in turn, or the
    // two would recurse.
    SetInputChanged();
    SetLink(m_pSource, source);
    return S_OK;
}

namespace {

// Runs `call` on the downstream element: the link, else whatever QueryDest
// reaches; `fallback` when neither exists.
template <class Filter, class Call>
HRESULT Downstream(Filter& filter, IAnimFilterSrcCallsThis* link, HRESULT fallback, Call call) {
    // The stored link already holds a reference, so none is taken for the call. The pointer from
    // QueryDest brings its own and is released below. The base's QueryDest finds nothing without a
    // link, so the second way matters only to a class that overrides it.
    if (link != nullptr) return call(link);
    IAnimFilterSrcCallsThis* reached = nullptr;
    if (SUCCEEDED(filter.QueryDest(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&reached))) &&
        reached != nullptr) {
        const HRESULT hr = call(reached);
        reached->Release();
        return hr;
    }
    return fallback;
}

// Counterpart of Downstream for the source side, going through QuerySource.
template <class Filter, class Call>
HRESULT Upstream(Filter& filter, IAnimFilterDestCallsThis* link, HRESULT fallback, Call call) {
    if (link != nullptr) return call(link);
    IAnimFilterDestCallsThis* reached = nullptr;
    if (SUCCEEDED(filter.QuerySource(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&reached))) &&
        reached != nullptr) {
        const HRESULT hr = call(reached);
        reached->Release();
        return hr;
    }
    return fallback;
}

}  // namespace

HRESULT CVeviVevade::ResolveDescriptors(const char* text, char** result) {
    // At the end of the chain this answers S_OK without writing `result`, so the caller should set
    // it beforehand. The same holds for `dpi` in GetDPI.
    return Downstream(*this, m_pDest, S_OK,
                      [&](IAnimFilterSrcCallsThis* to) { return to->ResolveDescriptors(text, result); });
}

HRESULT CVeviVevade::GetDPI(double* dpi) {
    return Downstream(*this, m_pDest, S_OK, [&](IAnimFilterSrcCallsThis* to) { return to->GetDPI(dpi); });
}

HRESULT CVeviVevade::SendEvent(const char* dispatcher, unsigned int message, void* data) {
    return Downstream(*this, m_pDest, S_OK,
                      [&](IAnimFilterSrcCallsThis* to) { return to->SendEvent(dispatcher, message, data); });
}

HRESULT CVeviVevade::Request(const char* name) {
    // Fails where the other forwarded calls succeed, so the caller can tell that no element was
    // there to take the request.
    return Downstream(*this, m_pDest, E_FAIL, [&](IAnimFilterSrcCallsThis* to) { return to->Request(name); });
}

HRESULT CVeviVevade::Unrequest(const char* name) {
    return Downstream(*this, m_pDest, S_OK, [&](IAnimFilterSrcCallsThis* to) { return to->Unrequest(name); });
}

// ---- IAnimFilterDestCallsThis ----

HRESULT CVeviVevade::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                          unsigned char** maskRows) {
    if (m_pSource == nullptr) {
        // The input flag is left alone. If it is set, IsChanged goes on reporting a change until a
        // pull has really succeeded.
        m_bOutputChanged.store(false, std::memory_order_release);
        return S_OK;
    }
    const HRESULT hr = m_pSource->Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
    // Compared with S_OK rather than tested by SUCCEEDED: S_FALSE, which FinishPull returns for a
    // stopped pull, is a success code but means incomplete rows, so the picture must stay marked
    // as changed.
    if (hr == S_OK) {
        ClearChangeFlags();
    } else {
        SetOutputChanged();
        SetInputChanged();
    }
    return hr;
}

HRESULT CVeviVevade::StopBlit(bool stop) {
    // The source is told first, then the own flag is stored. The flag keeps its value until the
    // next call, so a stop has to be lifted with false before rows are mapped again.
    if (m_pSource != nullptr) m_pSource->StopBlit(stop);
    m_bStop.store(stop, std::memory_order_release);
    return S_OK;
}

HRESULT CVeviVevade::IsChanged(bool* changed, int& version, bool track) {
    // `changed` is read as well as written: a true passed in stays true, whatever is found here.
    if (changed == nullptr) return E_POINTER;
    if (m_pSource != nullptr) {
        bool inputChanged = InputChanged();
        int scratch = -1;
        // Comes before the geometry test because a source of this base pushes its size, original
        // size and hotspot into the input set during this call. An untracked query hands over the
        // scratch version, so the remembered source version does not move.
        m_pSource->IsChanged(&inputChanged, track ? m_nSourceVersion : scratch, track);
        if (inputChanged) SetInputChanged();
    }
    {
        const auto lock = LockParameters();
        // Example: input width 300 against accepted width 200 makes accepted and output 300 and
        // sets the output flag; the next call finds both equal and skips the block. The lock keeps
        // the parameters from changing between IsParamChanged and AcceptParams, and being
        // recursive it lets overrides lock again.
        if (!(m_geoInput == m_geoAccepted) || IsParamChanged()) {
            SetMaxsize(m_geoInput.maxWidth, m_geoInput.maxHeight);
            m_geoAccepted = m_geoInput;
            m_geoOutput = m_geoAccepted;
            AcceptParams();
            SetOutputChanged();
        }
    }
    if (m_pDest != nullptr) {
        // Sent on every call, not just after a change, so a newly linked destination gets the
        // geometry too. A destination of this base finds out by its own comparison whether
        // anything differs.
        m_pDest->SetSize(m_geoOutput.width, m_geoOutput.height);
        m_pDest->SetOrigsize(m_geoOutput.origWidth, m_geoOutput.origHeight);
        m_pDest->SetHotspot(m_geoOutput.hotspotX, m_geoOutput.hotspotY);
    }
    bool result = OutputChanged() || InputChanged();
    {
        const std::lock_guard<std::mutex> lock(FilterVersionLock());
        // The counter advances only for a caller that is up to date. With the counter at 4 and a
        // flag set, a caller holding 4 moves it to 5 and receives 5. A second caller still holding
        // 4 then gets 5 without another step. Once the flags are cleared, a caller holding 5 sees
        // no change.
        if (result && version == m_nChangeVersion) ++m_nChangeVersion;
        if (version != m_nChangeVersion) {
            result = true;
            version = m_nChangeVersion;
        }
    }
    *changed = *changed || result;
    return S_OK;
}

HRESULT CVeviVevade::GetPictureInfo(int* width, int* height, int* hotspotX, int* hotspotY, int* origWidth,
                                    int* origHeight) {
    bool scratchChanged = false;
    int scratchVersion = -1;
    // Run for its side effect of bringing the output geometry up to date. The version -1 differs
    // from a counter that starts at 0 and counts up, so asking for the size does not use up a
    // change step.
    IsChanged(&scratchChanged, scratchVersion, false);
    if (width != nullptr) *width = m_geoOutput.width;
    if (height != nullptr) *height = m_geoOutput.height;
    if (hotspotX != nullptr) *hotspotX = m_geoOutput.hotspotX;
    if (hotspotY != nullptr) *hotspotY = m_geoOutput.hotspotY;
    if (origWidth != nullptr) *origWidth = m_geoOutput.origWidth;
    if (origHeight != nullptr) *origHeight = m_geoOutput.origHeight;
    return S_OK;
}

HRESULT CVeviVevade::SetMeAsDest(IUnknown* dest) {
    SetInputChanged();
    SetLink(m_pDest, dest);
    return S_OK;
}

HRESULT CVeviVevade::TransformColor(ColorRGBA& color) {
    // Without a source the colour stays as it came in and the answer is S_OK.
    return Upstream(*this, m_pSource, S_OK, [&](IAnimFilterDestCallsThis* to) { return to->TransformColor(color); });
}

HRESULT CVeviVevade::HandleEvent(IAnimMessageStruct* message) {
    return Upstream(*this, m_pSource, S_OK, [&](IAnimFilterDestCallsThis* to) { return to->HandleEvent(message); });
}

// ---- IAnimFilterParameter ----

HRESULT CVeviVevade::SetParameters(const char* text, int) { return text == nullptr ? E_POINTER : S_OK; }

HRESULT CVeviVevade::GetParameters(char* buffer, int length) {
    // The text has 24 characters and would fit in 25 bytes, but the minimum of 30 decides: nothing
    // is written below a length of 31.
    return WriteParameterText(buffer, length, 30, "%s", "Generic Filter Parameter");
}

HRESULT CVeviVevade::SetNamedValue(const char* name, const char* value) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    try {
        // Building the strings and the map entry can throw, and no exception may cross a COM call,
        // hence the try block. An existing name has its value replaced.
        const auto lock = LockParameters();
        m_mapNamedValues[WyString(name)] = WyString(value);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CVeviVevade::GetNamedValue(const char* name, char* buffer, int length) {
    // Bad arguments, an unknown name and a buffer that is too short all give E_FAIL with the
    // buffer untouched, whereas GetName writes an empty text when the name does not fit.
    if (length <= 0 || name == nullptr || buffer == nullptr) return E_FAIL;
    try {
        const auto lock = LockParameters();
        const auto found = m_mapNamedValues.find(WyString(name));
        if (found == m_mapNamedValues.end()) return E_FAIL;
        const int valueLength = found->second.GetLength();
        if (valueLength >= length) return E_FAIL;
        std::memcpy(buffer, static_cast<const char*>(found->second), static_cast<std::size_t>(valueLength) + 1);
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

// ---- Helpers of the filter classes ----

int CVeviVevade::ChangeVersion() const {
    const std::lock_guard<std::mutex> lock(FilterVersionLock());
    return m_nChangeVersion;
}

void CVeviVevade::ClearChangeFlags() {
    // The release stores pair with the acquire loads in OutputChanged and InputChanged.
    m_bOutputChanged.store(false, std::memory_order_release);
    m_bInputChanged.store(false, std::memory_order_release);
}

HRESULT CVeviVevade::PullFromSource(int destX, int destY, int srcX, int srcY, int width, int height,
                                    unsigned char** rows, unsigned char** maskRows) {
    HRESULT pulled = S_OK;
    bool stopped = false;
    // Tries the banded pull first; false means nothing was drawn yet, so the plain Blit can still
    // do the whole rectangle. No row mapping is passed, so `stopped` has nothing to report and is
    // ignored.
    if (PullInSharedBands(destX, destY, srcX, srcY, width, height, rows, maskRows, nullptr, nullptr, pulled,
                          stopped)) {
        return pulled;
    }
    return BlitFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows);
}

HRESULT CVeviVevade::BlitFromSource(int destX, int destY, int srcX, int srcY, int width, int height,
                                    unsigned char** rows, unsigned char** maskRows) {
    // Unlike Blit, this leaves the change flags alone; the calling pull has to settle them once
    // its own work on the rows is done.
    if (m_pSource == nullptr) return S_OK;
    return m_pSource->Blit(destX, destY, srcX, srcY, width, height, rows, maskRows);
}

HRESULT CVeviVevade::CheckParameterText(const char* text, std::initializer_list<const char*> intKeys,
                                        std::initializer_list<const char*> floatKeys) const {
    if (text == nullptr) return E_POINTER;
    const char* refusedKey = nullptr;
    // Null is passed for the result because only the range status matters here. The search ends at
    // the first refused key, and float keys are tried only if no integer key was refused, so one
    // call traces at most one key.
    for (const char* key : intKeys) {
        if (filter_text::ReadIntAfterKey(text, key, nullptr) == filter_text::KeyValue::kOutOfRange) {
            refusedKey = key;
            break;
        }
    }
    if (refusedKey == nullptr) {
        for (const char* key : floatKeys) {
            if (filter_text::ReadDoubleAfterKey(text, key, nullptr) == filter_text::KeyValue::kOutOfRange) {
                refusedKey = key;
                break;
            }
        }
    }
    if (refusedKey != nullptr) filter_text::TraceOutOfRangeValue(static_cast<const char*>(m_strName), refusedKey, text);
    return S_OK;
}

HRESULT CVeviVevade::WriteParameterText(char* buffer, int length, int minimum, const char* format, ...) {
    if (length <= minimum) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    char text[4096];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length of the full text without terminator, even if it had to cut it,
    // or a negative number on error. That is why equality is refused below: 24 characters do not
    // fit a length of 24, but do fit 25.
    const int needed = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A text that does not fit the caller's buffer (or the local one) is
    // not written at all.
    if (needed < 0 || needed >= length || static_cast<std::size_t>(needed) >= sizeof text) return S_OK;
    std::memcpy(buffer, text, static_cast<std::size_t>(needed) + 1);
    return S_OK;
}

HRESULT CVeviVevade::CreateClassInfoObject(REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Found by the stored class id, so SetClassId must have run first, as for GetType and
    // CreateDialog.
    const FilterCatalogueEntry* entry = FindCatalogueEntry(m_clsid);
    if (entry == nullptr || entry->icon == nullptr) return E_NOINTERFACE;
    return CreateFilterInfoObject(*entry, riid, out);
}
