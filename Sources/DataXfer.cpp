/*
 * Carries clipboard and drag-and-drop data in memory. A sender stores pairs of format and medium
 * through SetData; a receiver looks one up by format number and aspect, or lists them through an
 * enumerator that walks a snapshot of the formats. The entry list is the state these calls share,
 * and the media it owns are released when the object is destroyed. The WyClipboard helpers prepare
 * the format records and global blocks that such an object takes, and read a block back. Objects
 * and enumerators start with a count of 0, so a reference must be taken before use.
 */
#include "Sources/DataXfer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "Platform/qvimage/DebugMonitor.h"

namespace {

constexpr const char* kTraceChannel = "DataObject";

}  // namespace

// ---------------------------------------------------------------------------
// CDataXferObj

IDataObject* CDataXferObj::Create() { return new (std::nothrow) CDataXferObj; }

CDataXferObj::~CDataXferObj() {
    // Entries stored without the release flag are passed over, because their handles still belong
    // to the sender.
    for (Entry& entry : m_entries) {
        if (entry.owned) ReleaseStgMedium(&entry.medium);
    }
}

// The storage medium, index and target device of the request play no part in the match. The
// pointer leads into the vector, so it is good only until the next SetData, which may move the
// entries.
const CDataXferObj::Entry* CDataXferObj::Find(const FORMATETC& request) const {
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.format.cfFormat == request.cfFormat && entry.format.dwAspect == request.dwAspect;
    });
    return found != m_entries.end() ? &*found : nullptr;
}

HRESULT CDataXferObj::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) {
    if (pformatetcIn == nullptr || pmedium == nullptr) return E_INVALIDARG;
    const Entry* entry = Find(*pformatetcIn);
    if (entry == nullptr) return DV_E_FORMATETC;
    // Work on a local copy, so that the caller's medium is written only once nothing can fail any
    // more.
    STGMEDIUM out = entry->medium;
    if (out.tymed == TYMED_HGLOBAL) {
        // The receiver gets a block of its own and frees it with GlobalFree.
        out.pUnkForRelease = nullptr;
        // An entry with a null handle is answered as it is, with S_OK and a null handle.
        if (entry->medium.hGlobal != nullptr) {
            out.hGlobal = OleDuplicateData(entry->medium.hGlobal, entry->format.cfFormat, 0);
            if (out.hGlobal == nullptr) return E_OUTOFMEMORY;
        }
    } else {
        // A medium that cannot be copied stays the object's: releasing it
        // releases the object, which keeps the medium alive until then.
        AddRef();
        out.pUnkForRelease = GetUnknown();
    }
    *pmedium = out;
    return S_OK;
}

HRESULT CDataXferObj::GetDataHere(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }

HRESULT CDataXferObj::QueryGetData(FORMATETC* pformatetc) {
    if (pformatetc == nullptr) return E_INVALIDARG;
    return Find(*pformatetc) != nullptr ? S_OK : DV_E_FORMATETC;
}

HRESULT CDataXferObj::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut) {
    QVDebugMonitor(kTraceChannel, "In CDataXferObj::GetCanonicalFormatEtc");
    if (pformatetcOut != nullptr) pformatetcOut->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT CDataXferObj::SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) {
    if (pformatetc == nullptr || pmedium == nullptr) return E_INVALIDARG;
    try {
        // The handle is stored, not its content, so a medium given without the release flag must
        // outlive this object. When the vector cannot grow, nothing has been stored and the medium
        // stays the caller's even with the flag set.
        m_entries.push_back({*pformatetc, *pmedium, fRelease != FALSE});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDataXferObj::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) {
    if (ppenumFormatEtc == nullptr) return E_POINTER;
    *ppenumFormatEtc = nullptr;
    if (dwDirection != DATADIR_GET) return E_NOTIMPL;
    CEnumFormatEtc* enumerator = nullptr;
    try {
        // Copying the formats lets the enumerator outlive this object and keeps later SetData
        // calls from disturbing it.
        std::vector<FORMATETC> formats;
        formats.reserve(m_entries.size());
        for (const Entry& entry : m_entries) formats.push_back(entry.format);
        enumerator = CEnumFormatEtc::Create(std::move(formats));
    } catch (const std::bad_alloc&) {}
    // Both ways of running out of memory end here: a throwing vector leaves the pointer null, and
    // Create answers null itself.
    if (enumerator == nullptr) return E_OUTOFMEMORY;
    enumerator->AddRef();
    *ppenumFormatEtc = enumerator;
    return S_OK;
}

HRESULT CDataXferObj::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    QVDebugMonitor(kTraceChannel, "In CDataXferObj::DAdvise");
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CDataXferObj::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT CDataXferObj::EnumDAdvise(IEnumSTATDATA**) {
    QVDebugMonitor(kTraceChannel, "In CDataXferObj::EnumDAdvise");
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---------------------------------------------------------------------------
// CDataXferObj::CEnumFormatEtc

CDataXferObj::CEnumFormatEtc::CEnumFormatEtc(std::vector<FORMATETC> formats, ULONG index)
    : m_index(index), m_formats(std::move(formats)) {}

CDataXferObj::CEnumFormatEtc* CDataXferObj::CEnumFormatEtc::Create(std::vector<FORMATETC> formats, ULONG index) {
    return new (std::nothrow) CEnumFormatEtc(std::move(formats), index);
}

HRESULT CDataXferObj::CEnumFormatEtc::Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) {
    // Without a place for the count the caller could not tell how many records arrived, so that is
    // accepted only for a request of one.
    if (pceltFetched == nullptr && celt != 1) return E_POINTER;
    if (pceltFetched != nullptr) *pceltFetched = 0;
    if (rgelt == nullptr || m_index >= m_formats.size()) return S_FALSE;
    // Cut the request to what is left: with 3 formats, the index at 2 and celt 5, one record is
    // copied and the index becomes 3.
    const ULONG count = std::min<ULONG>(celt, static_cast<ULONG>(m_formats.size() - m_index));
    std::copy_n(m_formats.begin() + m_index, count, rgelt);
    m_index += count;
    if (pceltFetched != nullptr) *pceltFetched = count;
    return S_OK;
}

HRESULT CDataXferObj::CEnumFormatEtc::Skip(ULONG celt) {
    if (static_cast<std::size_t>(m_index) + celt >= m_formats.size()) return S_FALSE;
    m_index += celt;
    return S_OK;
}

HRESULT CDataXferObj::CEnumFormatEtc::Reset() {
    m_index = 0;
    return S_OK;
}

HRESULT CDataXferObj::CEnumFormatEtc::Clone(IEnumFORMATETC** ppenum) {
    if (ppenum == nullptr) return E_POINTER;
    CEnumFormatEtc* copy = nullptr;
    try {
        // The copy takes over the current index as well, so it continues where this enumerator
        // stands and then moves independently.
        copy = Create(m_formats, m_index);
    } catch (const std::bad_alloc&) {}
    *ppenum = copy;
    if (copy == nullptr) return E_OUTOFMEMORY;
    copy->AddRef();
    return S_OK;
}

// ---------------------------------------------------------------------------
// WyClipboard

int WyClipboard::RegisterFormatHGlobal(FORMATETC* format, const char* name) {
    const UINT number = RegisterClipboardFormatA(name);
    if (number == 0) return -1;
    // Registered format numbers lie in 0xC000 to 0xFFFF, so the cast to the 16-bit CLIPFORMAT
    // loses nothing.
    return SetFormatHGlobal(format, static_cast<CLIPFORMAT>(number));
}

int WyClipboard::SetFormatHGlobal(FORMATETC* format, CLIPFORMAT number) {
    *format = FORMATETC{number, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return 0;
}

int WyClipboard::SetMediumDataHGlobal(STGMEDIUM* medium, DWORD bytes, const void* source) {
    medium->tymed = TYMED_HGLOBAL;
    medium->pUnkForRelease = nullptr;
    medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, bytes);
    if (medium->hGlobal == nullptr) return -2;
    // A movable block is known by a handle, not an address; it must be locked before its bytes can
    // be reached.
    void* target = GlobalLock(medium->hGlobal);
    if (target == nullptr) {
        // GlobalFree answers null on success, so the medium is not left with a dangling handle.
        medium->hGlobal = GlobalFree(medium->hGlobal);
        return -3;
    }
    if (bytes != 0) std::memcpy(target, source, bytes);
    GlobalUnlock(medium->hGlobal);
    return 0;
}

int WyClipboard::GetMediumDataHGlobal(const STGMEDIUM* medium, DWORD bytes, void* target) {
    if (medium == nullptr || medium->tymed != TYMED_HGLOBAL || medium->hGlobal == nullptr) return -4;
    const void* source = GlobalLock(medium->hGlobal);
    if (source == nullptr) return -3;
    // GlobalSize may exceed the size asked for at allocation, so success means that at least
    // `bytes` bytes are there, not exactly that many. A request for 16 bytes from a block of 8
    // copies nothing and answers -3.
    const bool fits = bytes <= GlobalSize(medium->hGlobal);
    if (fits && bytes != 0) std::memcpy(target, source, bytes);
    // Reached whether or not the bytes fit, so each successful lock is paired with an unlock.
    GlobalUnlock(medium->hGlobal);
    return fits ? 0 : -3;
}
