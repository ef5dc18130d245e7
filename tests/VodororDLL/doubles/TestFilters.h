#pragma once
// Picture filters for the tests and benchmarks of filtered pictures.  They
// follow the filters' link protocol, change test and pull model, and compute
// trivially: identity, invert, and an identity that can be held inside Blit.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"

class ComFilterPicture;

namespace doubles {

// The base: links, geometry, change flags and versions, and a Blit that
// pulls from the source and then changes the rows in place, testing the stop
// flag before each row.  Created with one reference.
class TestFilter : public IAnimFilter, public IAnimFilterSrcCallsThis, public IAnimFilterDestCallsThis {
public:
    explicit TestFilter(std::string name);

    // IUnknown (one for the three faces).
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IAnimFilter.
    HRESULT GetName(char* buffer, int length) override;
    HRESULT CreateInfoObject(REFIID riid, void** out) override;
    HRESULT GetPriority(int* priority) override;
    HRESULT GetType(int* type) override;
    HRESULT QueryDest(REFIID riid, void** out) override;
    HRESULT QuerySource(REFIID riid, void** out) override;
    HRESULT SetDest(IUnknown* dest) override;
    HRESULT SetSource(IUnknown* source) override;
    HRESULT CreateDialog(REFIID riid, void** out) override;
    void SetClassId(CLSID) override {}
    bool IsParamChanged() override { return false; }
    void AcceptParams() override {}
    void GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) override;

    // IAnimFilterSrcCallsThis.
    HRESULT SetSize(int width, int height) override;
    HRESULT SetHotspot(int x, int y) override;
    HRESULT SetOrigsize(int width, int height) override;
    HRESULT SetMaxsize(int width, int height) override;
    HRESULT GetBestFitPictureSizeWithCurrentParameters(int* width, int* height, double scale) override;
    HRESULT SetScaleFactor(double factor) override;
    HRESULT LockTarget() override;
    HRESULT UnlockTarget() override;
    HRESULT SetMeAsSrc(IUnknown* source) override;
    HRESULT ResolveDescriptors(const char* text, char** result) override;
    HRESULT GetDPI(double* dpi) override;
    HRESULT SendEvent(const char* dispatcher, unsigned int message, void* data) override;
    HRESULT Request(const char* name) override;
    HRESULT Unrequest(const char* name) override;

    // IAnimFilterDestCallsThis.
    HRESULT Blit(int dstX, int dstY, int srcX, int srcY, int width, int height, unsigned char** rows,
                 unsigned char** maskRows) override;
    HRESULT StopBlit(bool stop) override;
    HRESULT IsChanged(bool* changed, int& version, bool track) override;
    HRESULT GetPictureInfo(int* width, int* height, int* hotX, int* hotY, int* origWidth, int* origHeight) override;
    HRESULT SetMeAsDest(IUnknown* dest) override;
    HRESULT TransformColor(ColorRGBA& color) override;
    HRESULT HandleEvent(IAnimMessageStruct* message) override;

    // Complete Blit calls so far.
    int BlitCount() const { return m_nBlits; }

protected:
    virtual ~TestFilter();
    // Changes one row in place (identity here).
    virtual void ProcessRow(unsigned char* row, unsigned char* maskRow, int width);
    bool StopRequested() const { return m_bStop; }

private:
    struct Geometry {
        int width = 0, height = 0, origWidth = 0, origHeight = 0, hotX = 0, hotY = 0, maxWidth = -1,
            maxHeight = -1;
        bool operator==(const Geometry&) const = default;
    };

    std::string m_strName;
    std::atomic<ULONG> m_nRefs{1};
    std::mutex m_mutex;  // geometry and links
    Geometry m_input, m_accepted, m_output;
    std::atomic<bool> m_bOutputChanged{false};
    std::atomic<bool> m_bInputChanged{true};
    std::atomic<bool> m_bStop{false};
    int m_nSourceVersion = -1;
    int m_nChangeVersion = 0;
    IAnimFilterSrcCallsThis* m_pDest = nullptr;
    IAnimFilterDestCallsThis* m_pSource = nullptr;
    std::atomic<int> m_nBlits{0};
};

class IdentityFilter : public TestFilter {
public:
    IdentityFilter() : TestFilter("QVFilter.Identity.1") {}
};

// Every colour byte v becomes 255 - v; the mask stays.
class InvertFilter : public TestFilter {
public:
    InvertFilter() : TestFilter("QVFilter.Invert.1") {}
    HRESULT TransformColor(ColorRGBA& color) override;

protected:
    void ProcessRow(unsigned char* row, unsigned char* maskRow, int width) override;
};

// An identity whose Blit, while held, waits inside until released or asked
// to stop (then it answers S_FALSE).
class HoldableFilter : public TestFilter {
public:
    HoldableFilter() : TestFilter("QVFilter.Holdable.1") {}

    void Hold(bool hold);
    // Waits until Blit has been entered `count` times in all; false after
    // the time-out.
    bool WaitUntilEntered(int count, int timeoutMs = 10000);
    int EnteredCount();

    HRESULT Blit(int dstX, int dstY, int srcX, int srcY, int width, int height, unsigned char** rows,
                 unsigned char** maskRows) override;
    HRESULT StopBlit(bool stop) override;

private:
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_bHold = false;
    int m_nEntered = 0;
};

// A chain object that answers only GetCount.
class CountingChain : public IAnimFilterChain {
public:
    explicit CountingChain(int count) : m_nCount(count) {}
    virtual ~CountingChain() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetSource(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetDest(IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetCount(int* count) override;
    HRESULT QueryFilterByIndex(int, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT QueryFilterByName(const char*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT InsertByPriority(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertAt(int, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Clear() override { return E_NOTIMPL; }
    HRESULT RemoveAt(int) override { return E_NOTIMPL; }
    HRESULT RemoveByName(const char*) override { return E_NOTIMPL; }
    HRESULT RemoveByNameUnlocked(const char*) override { return E_NOTIMPL; }
    HRESULT Sync(int, int) override { return E_NOTIMPL; }
    HRESULT GetChainAsText(char*, int, const char*, const char*, bool) override { return E_NOTIMPL; }
    HRESULT SetChainFromTextLocked(const char*, const char*, const char*, IAnimFilterCreator*) override {
        return E_NOTIMPL;
    }
    HRESULT SetChainFromText(const char*, const char*, const char*, IAnimFilterCreator*) override {
        return E_NOTIMPL;
    }
    HRESULT Reserved(intptr_t) override { return S_OK; }

private:
    int m_nCount;
};

// A filtered picture with a line of filters between its two faces, linked
// as a chain links them, and taken apart again in the safe order (the
// picture's links to the filters go with the picture).  Owns the picture and
// one reference of each filter.
class FilterLine {
public:
    // withChain: the picture gets a chain object that counts the filters
    // (without one, the picture never takes the pass-through path).
    FilterLine(ComFilterPicture* picture, std::vector<TestFilter*> filters, bool withChain = true);
    ~FilterLine();
    FilterLine(const FilterLine&) = delete;
    FilterLine& operator=(const FilterLine&) = delete;

    ComFilterPicture* picture() const { return m_pPicture; }
    template <class T>
    T* filter(size_t index) const {
        return static_cast<T*>(m_filters.at(index));
    }
    // Deletes the picture now (the filters stay until the line goes).
    void DeletePicture();

private:
    ComFilterPicture* m_pPicture;
    std::vector<TestFilter*> m_filters;
    CountingChain m_chain;
};

}  // namespace doubles
