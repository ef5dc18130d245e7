#include "VeviVevade/color/chain/FilterChain.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "Sources/TraceLog.h"
#include "VeviVevade/color/chain/FilterChainText.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterServer.h"

namespace {

constexpr const char* kFilterChainSourceFile = "FilterChain.cpp";
constexpr int kNameBuffer = 200;
constexpr int kTextBuffer = 4096;
constexpr int kCompareBuffer = 1024;

// One reference, given back when the holder goes (also while an exception
// unwinds).
struct ReleaseRef {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class Interface>
using Ref = std::unique_ptr<Interface, ReleaseRef>;

// Adds a reference to a filter and holds it.
// The filter face of an object handed to the chain, held; E_FAIL for none.
HRESULT FilterFace(IUnknown* object, Ref<IAnimFilter>& face) {
    if (object == nullptr) return E_FAIL;
    IAnimFilter* queried = nullptr;
    const HRESULT hr = object->QueryInterface(IID_IAnimFilter, reinterpret_cast<void**>(&queried));
    if (FAILED(hr)) return hr;
    face.reset(queried);
    return S_OK;
}

Ref<IAnimFilter> Hold(IAnimFilter* filter) {
    if (filter != nullptr) filter->AddRef();
    return Ref<IAnimFilter>(filter);
}

enum class LogForm { kUnhandled, kOccoured };

void LogException(LogForm form, int line) {
    try {
        if (form == LogForm::kUnhandled) {
            TraceLog(0).Format(0, "FilterChain: Unhandled exception in %s(%d)", kFilterChainSourceFile, line);
        } else {
            TraceLog(0).Format(0, "Exception occoured in %s (%d)", kFilterChainSourceFile, line);
        }
    } catch (...) {
        TraceLog::sf_LogException(line, kFilterChainSourceFile);
    }
}

// Runs an operation; an exception that leaves it is logged and answered
// E_FAIL.  A chain lock taken inside is released while the exception
// unwinds.
template <class Body>
HRESULT Guarded(LogForm form, int line, Body body) {
    try {
        return body();
    } catch (...) {
        LogException(form, line);
        return E_FAIL;
    }
}

// The filter's name (buffer of `size`); empty when it does not fit.
std::string NameOf(IAnimFilter* filter, int size = kNameBuffer) {
    std::string buffer(static_cast<size_t>(size), '\0');
    filter->GetName(buffer.data(), size);
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool NameEquals(IAnimFilter* filter, const char* name) { return NameOf(filter) == name; }

// The filter's parameter face with a reference, or null.
IAnimFilterParameter* ParameterFace(IAnimFilter* filter) {
    IAnimFilterParameter* face = nullptr;
    if (FAILED(filter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&face)))) return nullptr;
    return face;
}

// The filter's current (or accepted) parameter text read into a buffer of
// `size`; false when the filter has no parameter face.
bool ParametersOf(IAnimFilter* filter, int size, bool accepted, std::string* text) {
    const Ref<IAnimFilterParameter> face(ParameterFace(filter));
    if (face == nullptr) return false;
    std::string buffer(static_cast<size_t>(size), '\0');
    if (accepted) {
        face->GetAcceptedParameters(buffer.data(), size);
    } else {
        face->GetParameters(buffer.data(), size);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    *text = std::move(buffer);
    return true;
}

// The filter's name and current parameters equal the item's.  A filter
// without parameter face matches by its name alone.
bool ItemMatchesFilter(IAnimFilter* filter, const FilterChainTextItem& item) {
    if (!NameEquals(filter, item.progId.c_str())) return false;
    std::string parameters;
    return !ParametersOf(filter, kCompareBuffer, false, &parameters) || parameters == item.parameters;
}

void SetParametersOn(IAnimFilter* filter, const std::string& parameters) {
    if (const Ref<IAnimFilterParameter> face{ParameterFace(filter)}) face->SetParameters(parameters.c_str(), 1);
}

}  // namespace

// The destination picture's chain lock for the lifetime of the object.  The
// picture that was locked is the one unlocked, also when the destination
// changes meanwhile.
class VeviVevadeChain::ChainLock {
public:
    explicit ChainLock(const VeviVevadeChain& chain) : m_pLocked(chain.m_pDest) {
        if (m_pLocked != nullptr) {
            m_pLocked->AddRef();
            m_pLocked->LockTarget();
        }
    }
    ~ChainLock() {
        if (m_pLocked != nullptr) {
            m_pLocked->UnlockTarget();
            m_pLocked->Release();
        }
    }
    ChainLock(const ChainLock&) = delete;
    ChainLock& operator=(const ChainLock&) = delete;

private:
    IAnimFilterSrcCallsThis* m_pLocked;
};

VeviVevadeChain::VeviVevadeChain() { FilterModuleLock(); }

VeviVevadeChain::~VeviVevadeChain() {
    FinalRelease();
    FilterModuleUnlock();
}

void VeviVevadeChain::FinalRelease() {
    // The links are forgotten before the filters go, so that clearing does
    // not link the two pictures to each other; the references the chain took
    // on them are given back afterwards.
    IAnimFilterDestCallsThis* source = std::exchange(m_pSource, nullptr);
    IAnimFilterSrcCallsThis* dest = std::exchange(m_pDest, nullptr);
    (void)Guarded(LogForm::kUnhandled, __LINE__, [this] {
        ClearFilters();
        return S_OK;
    });
    if (source != nullptr) source->Release();
    if (dest != nullptr) dest->Release();
}

// ---- Cursor steps ----

IAnimFilter* VeviVevadeChain::NextOf(IAnimFilter* filter) {
    IAnimFilter* next = nullptr;
    if (FAILED(filter->QueryDest(IID_IAnimFilter, reinterpret_cast<void**>(&next))) || next == nullptr) return nullptr;
    next->Release();  // it lives on its neighbours' links
    return next;
}

IAnimFilter* VeviVevadeChain::PreviousOf(IAnimFilter* filter) {
    IAnimFilter* previous = nullptr;
    if (FAILED(filter->QuerySource(IID_IAnimFilter, reinterpret_cast<void**>(&previous))) || previous == nullptr)
        return nullptr;
    previous->Release();
    return previous;
}

IAnimFilter* VeviVevadeChain::FindAt(int index, int* passed) const {
    IAnimFilter* last = nullptr;
    int count = 0;
    for (IAnimFilter* filter = m_pFirst; filter != nullptr; filter = NextOf(filter)) {
        if (index >= 0 && count == index) {
            if (passed != nullptr) *passed = count;
            return filter;
        }
        last = filter;
        ++count;
    }
    if (passed != nullptr) *passed = count;
    return index < 0 ? last : nullptr;
}

IAnimFilter* VeviVevadeChain::FindNamedFrom(IAnimFilter* from, const char* name) {
    for (IAnimFilter* filter = from; filter != nullptr; filter = NextOf(filter)) {
        if (NameEquals(filter, name)) return filter;
    }
    return nullptr;
}

// ---- Linking ----

void VeviVevadeChain::LinkPicturesDirectly() {
    if (m_pSource == nullptr || m_pDest == nullptr) return;
    m_pDest->SetMeAsSrc(m_pSource);
    m_pSource->SetMeAsDest(m_pDest);
}

void VeviVevadeChain::LinkPicturesIfEmpty() {
    if (m_pFirst == nullptr) LinkPicturesDirectly();
}

void VeviVevadeChain::InsertAsFirst(IAnimFilter* filter) {
    IAnimFilter* old = m_pFirst;
    filter->AddRef();
    m_pFirst = filter;
    if (m_pSource != nullptr) filter->SetSource(m_pSource);
    if (old != nullptr) {
        filter->SetDest(old);
        old->Release();  // its new neighbour holds it now
    } else if (m_pDest != nullptr) {
        filter->SetDest(m_pDest);
    }
}

void VeviVevadeChain::InsertAfter(IAnimFilter* cursor, IAnimFilter* filter) {
    const Ref<IAnimFilter> next = Hold(NextOf(cursor));
    cursor->SetDest(filter);
    if (next != nullptr) {
        next->SetSource(filter);
    } else if (m_pDest != nullptr) {
        filter->SetDest(m_pDest);
    }
}

IAnimFilter* VeviVevadeChain::RemoveAtCursor(IAnimFilter* cursor) {
    // The neighbours stay alive throughout the relinking.
    const Ref<IAnimFilter> previousRef = Hold(PreviousOf(cursor));
    const Ref<IAnimFilter> nextRef = Hold(NextOf(cursor));
    IAnimFilter* previous = previousRef.get();
    IAnimFilter* next = nextRef.get();

    if (cursor == m_pFirst) {
        m_pFirst = next;
        if (next != nullptr) {
            // Also without a source picture, so that no link to the removed
            // filter stays behind.
            next->SetSource(m_pSource);
            next->AddRef();
        }
    } else {
        cursor->AddRef();
        if (next != nullptr) next->SetSource(previous);
    }
    {
        const Ref<IAnimFilter> removed(cursor);  // the chain's own reference or the temporary one
        cursor->SetSource(nullptr);
        cursor->SetDest(nullptr);
    }

    // A new last filter leads to the destination (or to nothing, so that no
    // link to the removed filter stays behind).
    if (next == nullptr && previous != nullptr) previous->SetDest(m_pDest);
    LinkPicturesIfEmpty();
    return next;
}

void VeviVevadeChain::ClearFilters() {
    // The chain's own reference for the first filter, a taken one for the
    // others.
    Ref<IAnimFilter> filter(m_pFirst);
    m_pFirst = nullptr;
    while (filter != nullptr) {
        Ref<IAnimFilter> next = Hold(NextOf(filter.get()));
        filter->SetDest(nullptr);
        filter->SetSource(nullptr);
        filter = std::move(next);
    }
    LinkPicturesDirectly();
}

void VeviVevadeChain::RemoveNamed(const char* name) {
    IAnimFilter* filter = m_pFirst;
    while (filter != nullptr) {
        filter = NameEquals(filter, name) ? RemoveAtCursor(filter) : NextOf(filter);
    }
}

// ---- IAnimFilterChain ----

HRESULT VeviVevadeChain::SetSource(IUnknown* source) {
    return Guarded(LogForm::kUnhandled, __LINE__, [&] {
        ChainLock lock(*this);
        IAnimFilterDestCallsThis* link = nullptr;
        if (source != nullptr &&
            FAILED(source->QueryInterface(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&link))))
            link = nullptr;
        IAnimFilterDestCallsThis* old = m_pSource;
        m_pSource = link;
        if (old != nullptr) old->Release();
        if (m_pFirst != nullptr) {
            m_pFirst->SetSource(m_pSource);
        } else {
            LinkPicturesDirectly();
        }
        return S_OK;
    });
}

HRESULT VeviVevadeChain::SetDest(IUnknown* dest) {
    IAnimFilterSrcCallsThis* link = nullptr;
    if (dest != nullptr && FAILED(dest->QueryInterface(IID_IAnimFilterSrcCallsThis, reinterpret_cast<void**>(&link))))
        link = nullptr;
    IAnimFilterSrcCallsThis* old = m_pDest;
    m_pDest = link;
    if (old != nullptr) old->Release();
    if (IAnimFilter* last = FindAt(-1)) {
        last->SetDest(m_pDest);
    } else {
        LinkPicturesDirectly();
    }
    return S_OK;
}

HRESULT VeviVevadeChain::GetCount(int* count) {
    if (count == nullptr) return E_POINTER;
    FindAt(-1, count);
    return S_OK;
}

HRESULT VeviVevadeChain::QueryFilterByIndex(int index, REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    IAnimFilter* filter = FindAt(index);
    if (filter == nullptr) {
        *out = nullptr;
        return E_FAIL;
    }
    return filter->QueryInterface(riid, out);
}

HRESULT VeviVevadeChain::QueryFilterByName(const char* name, REFIID riid, void** out) {
    if (name == nullptr || out == nullptr) return E_POINTER;
    IAnimFilter* filter = FindNamedFrom(m_pFirst, name);
    if (filter == nullptr) return S_FALSE;
    return filter->QueryInterface(riid, out);
}

HRESULT VeviVevadeChain::InsertByPriority(IUnknown* filter) {
    return Guarded(LogForm::kUnhandled, __LINE__, [&] {
        ChainLock lock(*this);
        Ref<IAnimFilter> held;
        if (const HRESULT hr = FilterFace(filter, held); FAILED(hr)) return hr;
        IAnimFilter* fresh = held.get();
        int priority = 0;
        fresh->GetPriority(&priority);
        IAnimFilter* before = nullptr;  // the last filter of equal or lower priority
        for (IAnimFilter* cursor = m_pFirst; cursor != nullptr; cursor = NextOf(cursor)) {
            int other = 0;
            cursor->GetPriority(&other);
            if (other > priority) break;
            before = cursor;
        }
        if (before == nullptr) {
            InsertAsFirst(fresh);
        } else {
            InsertAfter(before, fresh);
        }
        return S_OK;
    });
}

HRESULT VeviVevadeChain::InsertAt(int index, IUnknown* filter) {
    return Guarded(LogForm::kUnhandled, __LINE__, [&] {
        ChainLock lock(*this);
        Ref<IAnimFilter> held;
        if (const HRESULT hr = FilterFace(filter, held); FAILED(hr)) return hr;
        IAnimFilter* fresh = held.get();
        if (index == 0 || m_pFirst == nullptr) {
            InsertAsFirst(fresh);
        } else {
            IAnimFilter* cursor = m_pFirst;
            for (int i = 0; i < index - 1; ++i) {
                IAnimFilter* next = NextOf(cursor);
                if (next == nullptr) break;
                cursor = next;
            }
            InsertAfter(cursor, fresh);
        }
        return S_OK;
    });
}

HRESULT VeviVevadeChain::Clear() {
    return Guarded(LogForm::kUnhandled, __LINE__, [&] {
        ChainLock lock(*this);
        ClearFilters();
        return S_OK;
    });
}

HRESULT VeviVevadeChain::RemoveAt(int index) {
    return Guarded(LogForm::kUnhandled, __LINE__, [&] {
        ChainLock lock(*this);
        if (IAnimFilter* filter = FindAt(index)) RemoveAtCursor(filter);
        return S_OK;
    });
}

HRESULT VeviVevadeChain::RemoveByName(const char* name) {
    return Guarded(LogForm::kOccoured, __LINE__, [&] {
        ChainLock lock(*this);
        if (name == nullptr) return E_POINTER;
        RemoveNamed(name);
        return S_OK;
    });
}

HRESULT VeviVevadeChain::RemoveByNameUnlocked(const char* name) {
    if (name == nullptr) return E_POINTER;
    return Guarded(LogForm::kUnhandled, __LINE__, [&] {
        RemoveNamed(name);
        return S_OK;
    });
}

HRESULT VeviVevadeChain::Sync(int, int) {
    ChainLock lock(*this);
    return S_OK;
}

HRESULT VeviVevadeChain::GetChainAsText(char* buffer, int length, const char* separator1, const char* separator2,
                                        bool accepted) {
    if (buffer == nullptr || separator1 == nullptr || separator2 == nullptr) return E_POINTER;
    return Guarded(LogForm::kUnhandled, __LINE__, [&] {
        std::string text;
        for (IAnimFilter* filter = m_pFirst; filter != nullptr; filter = NextOf(filter)) {
            std::string parameters;
            if (!ParametersOf(filter, kTextBuffer, accepted, &parameters)) continue;
            text += NameOf(filter, kTextBuffer);
            text += separator1;
            text += parameters;
            text += separator2;
        }
        if (length <= 0 || text.size() >= static_cast<size_t>(length)) return E_FAIL;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return S_OK;
    });
}

HRESULT VeviVevadeChain::SetChainFromTextLocked(const char* text, const char* separator1, const char* separator2,
                                                IAnimFilterCreator* creator) {
    return Guarded(LogForm::kOccoured, __LINE__, [&] {
        ChainLock lock(*this);
        RebuildFromText(text, separator1, separator2, creator);
        return S_OK;
    });
}

HRESULT VeviVevadeChain::SetChainFromText(const char* text, const char* separator1, const char* separator2,
                                          IAnimFilterCreator* creator) {
    return Guarded(LogForm::kUnhandled, __LINE__, [&] {
        RebuildFromText(text, separator1, separator2, creator);
        return S_OK;
    });
}

void VeviVevadeChain::RebuildFromText(const char* text, const char* separator1, const char* separator2,
                                      IAnimFilterCreator* creator) {
    // The one picture then feeds and receives the chain.
    if (m_pSource != nullptr && m_pDest == nullptr) SetDest(m_pSource);

    // The item's filter from the creator with the item's parameters; null
    // when the creator does not know the ProgID.
    const auto create = [creator](const FilterChainTextItem& item) -> Ref<IAnimFilter> {
        if (creator == nullptr) return nullptr;
        IAnimFilter* made = nullptr;
        if (FAILED(creator->CreateByName(item.progId.c_str(), IID_IAnimFilter, reinterpret_cast<void**>(&made))))
            return nullptr;
        Ref<IAnimFilter> fresh(made);
        if (fresh != nullptr) SetParametersOn(fresh.get(), item.parameters);
        return fresh;
    };

    // `position` counts the items placed so far: an item left out takes no
    // place, so the items after it are matched against the right filters.
    int position = 0;
    for (const FilterChainTextItem& item : SplitFilterChainText(text, separator1, separator2)) {
        IAnimFilter* filter = FindAt(position);
        if (filter == nullptr) {
            // Nothing at this place: a new filter at the end, also when a
            // filter of that name stands earlier in the chain.
            const Ref<IAnimFilter> fresh = create(item);
            if (fresh == nullptr) continue;
            if (IAnimFilter* last = FindAt(-1)) {
                InsertAfter(last, fresh.get());
            } else {
                InsertAsFirst(fresh.get());
            }
        } else if (NameEquals(filter, item.progId.c_str())) {
            if (!ItemMatchesFilter(filter, item)) SetParametersOn(filter, item.parameters);
        } else {
            IAnimFilter* next = NextOf(filter);
            if (next != nullptr && ItemMatchesFilter(next, item)) {
                RemoveAtCursor(filter);  // the next filter moves up to this place
            } else {
                const Ref<IAnimFilter> fresh = create(item);
                if (fresh == nullptr) continue;
                if (IAnimFilter* previous = PreviousOf(filter)) {
                    InsertAfter(previous, fresh.get());
                } else {
                    InsertAsFirst(fresh.get());
                }
            }
        }
        ++position;
    }

    for (IAnimFilter* filter = FindAt(position); filter != nullptr;) filter = RemoveAtCursor(filter);
    LinkPicturesIfEmpty();
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_FILTER(Chain) = {
    FilterCatalogueEntry{"Chain", platform::GuidFromText("{643311F2-0AAE-11D2-8BF5-006097818B85}"), 0, 5000, 40, false,
                         "QVFilter.Chain.1", "QVFilter.Chain", "QVFilter - Filterchain", nullptr, nullptr, nullptr},
    &CreateFilterObject<VeviVevadeChain>,
    {}};
