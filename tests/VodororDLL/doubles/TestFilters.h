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
#include "Platform/com/ComObject.h"

class ComFilterPicture;

namespace doubles {

// The base: links, geometry, change flags and versions, and a Blit that
// pulls from the source and then changes the rows in place, testing the stop
// flag before each row.  Created with one reference; IUnknown is the
// IAnimFilter face.
class TestFilter : public platform::com::ComObject<IAnimFilter, IAnimFilterSrcCallsThis, IAnimFilterDestCallsThis> {
public:
    explicit TestFilter(std::string name);

    // IAnimFilter.
    HRESULT STDMETHODCALLTYPE GetName(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE GetPriority(int* priority) override;
    HRESULT STDMETHODCALLTYPE GetType(int* type) override;
    HRESULT STDMETHODCALLTYPE QueryDest(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE QuerySource(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE SetDest(IUnknown* dest) override;
    HRESULT STDMETHODCALLTYPE SetSource(IUnknown* source) override;
    HRESULT STDMETHODCALLTYPE CreateDialog(REFIID riid, void** out) override;
    void SetClassId(CLSID) override {}
    bool IsParamChanged() override { return false; }
    void AcceptParams() override {}
    void GetSrcSizeForDestSize(int width, int height, int* srcWidth, int* srcHeight) override;

    // IAnimFilterSrcCallsThis.
    HRESULT STDMETHODCALLTYPE SetSize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE SetHotspot(int x, int y) override;
    HRESULT STDMETHODCALLTYPE SetOrigsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE SetMaxsize(int width, int height) override;
    HRESULT STDMETHODCALLTYPE GetBestFitPictureSizeWithCurrentParameters(int* width, int* height,
                                                                         double scale) override;
    HRESULT STDMETHODCALLTYPE SetScaleFactor(double factor) override;
    HRESULT STDMETHODCALLTYPE LockTarget() override;
    HRESULT STDMETHODCALLTYPE UnlockTarget() override;
    HRESULT STDMETHODCALLTYPE SetMeAsSrc(IUnknown* source) override;
    HRESULT STDMETHODCALLTYPE ResolveDescriptors(const char* text, char** result) override;
    HRESULT STDMETHODCALLTYPE GetDPI(double* dpi) override;
    HRESULT STDMETHODCALLTYPE SendEvent(const char* dispatcher, unsigned int message, void* data) override;
    HRESULT STDMETHODCALLTYPE Request(const char* name) override;
    HRESULT STDMETHODCALLTYPE Unrequest(const char* name) override;

    // IAnimFilterDestCallsThis.
    HRESULT STDMETHODCALLTYPE Blit(int dstX, int dstY, int srcX, int srcY, int width, int height, unsigned char** rows,
                                   unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE StopBlit(bool stop) override;
    HRESULT STDMETHODCALLTYPE IsChanged(bool* changed, int& version, bool track) override;
    HRESULT STDMETHODCALLTYPE GetPictureInfo(int* width, int* height, int* hotX, int* hotY, int* origWidth,
                                             int* origHeight) override;
    HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* dest) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE HandleEvent(IAnimMessageStruct* message) override;

    // Complete Blit calls so far.
    int BlitCount() const { return m_nBlits; }

protected:
    ~TestFilter() override;
    // Changes one row in place (identity here).
    virtual void ProcessRow(unsigned char* row, unsigned char* maskRow, int width);
    bool StopRequested() const { return m_bStop; }

private:
    struct Geometry {
        int width = 0, height = 0, origWidth = 0, origHeight = 0, hotX = 0, hotY = 0, maxWidth = -1, maxHeight = -1;
        bool operator==(const Geometry&) const = default;
    };

    std::string m_strName;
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
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;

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

    HRESULT STDMETHODCALLTYPE Blit(int dstX, int dstY, int srcX, int srcY, int width, int height, unsigned char** rows,
                                   unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE StopBlit(bool stop) override;

private:
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_bHold = false;
    int m_nEntered = 0;
};

// A chain object that answers only GetCount; its owner deletes it.
class CountingChain : public platform::com::UncountedComObject<IAnimFilterChain> {
public:
    explicit CountingChain(int count) : m_nCount(count) {}

    HRESULT STDMETHODCALLTYPE SetSource(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDest(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCount(int* count) override;
    HRESULT STDMETHODCALLTYPE QueryFilterByIndex(int, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryFilterByName(const char*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InsertByPriority(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InsertAt(int, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clear() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveAt(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveByName(const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveByNameUnlocked(const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Sync(int, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChainAsText(char*, int, const char*, const char*, bool) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetChainFromTextLocked(const char*, const char*, const char*,
                                                     IAnimFilterCreator*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetChainFromText(const char*, const char*, const char*, IAnimFilterCreator*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reserved(intptr_t) override { return S_OK; }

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
