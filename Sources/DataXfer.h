#pragma once
// A minimal data object for drag and drop and the clipboard, and helpers that
// describe formats and fill or read global-memory media.
#include <vector>

#include "Platform/com/ComObject.h"
#include "Platform/ole/DataObject.h"

// Holds whatever formats a sender puts into it, in the order they were set.
// Media given with the release flag belong to the object and are freed with
// it; the others stay the sender's.  GetData hands out a copy of a global
// block (or, for other media, the stored handle with the object itself as
// release object), so a receiver's release never frees the stored data.
// One thread uses the object (the reference count is atomic all the same).
class CDataXferObj final : public platform::com::ComObject<IDataObject> {
public:
    class CEnumFormatEtc;

    // A new empty data object with a reference count of 0 (null when out of
    // memory); the caller takes its first reference.
    static IDataObject* Create();

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pformatetc) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                                      DWORD* pdwConnection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

private:
    struct Entry {
        FORMATETC format;
        STGMEDIUM medium;
        bool owned;
    };

    CDataXferObj() = default;
    ~CDataXferObj() override;

    // The first entry with the request's format number and aspect, or null.
    const Entry* Find(const FORMATETC& request) const;

    std::vector<Entry> m_entries;
};

// Enumerates its own copy of a data object's formats.
class CDataXferObj::CEnumFormatEtc final : public platform::com::ComObject<IEnumFORMATETC> {
public:
    // A new enumerator with a reference count of 0 (null when out of memory).
    static CEnumFormatEtc* Create(std::vector<FORMATETC> formats, ULONG index = 0);

    HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** ppenum) override;

private:
    CEnumFormatEtc(std::vector<FORMATETC> formats, ULONG index);
    ~CEnumFormatEtc() override = default;

    ULONG m_index;
    std::vector<FORMATETC> m_formats;
};

// Describes global-memory formats and fills or reads global-memory media.
class WyClipboard {
public:
    // Registers the format name and fills the record for it (no target
    // device, DVASPECT_CONTENT, index -1, TYMED_HGLOBAL); 0, or -1 when the
    // name cannot be registered.
    static int RegisterFormatHGlobal(FORMATETC* format, const char* name);
    // Fills the record the same way for a known format number; 0.
    static int SetFormatHGlobal(FORMATETC* format, CLIPFORMAT number);
    // Makes the medium a new global block with a copy of the bytes (no
    // release object); -2 when the block cannot be had, -3 when it cannot be
    // locked, 0 on success.  The medium's former content is not released.
    static int SetMediumDataHGlobal(STGMEDIUM* medium, DWORD bytes, const void* source);
    // Copies the bytes from the medium's global block; -4 when the medium is
    // not a global block or has no handle, -3 when the block cannot be locked
    // or holds fewer bytes, 0 on success.
    static int GetMediumDataHGlobal(const STGMEDIUM* medium, DWORD bytes, void* target);
};
