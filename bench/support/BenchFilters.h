#pragma once
// Picture filters for the benchmarks of filtered pictures.  They follow the
// filters' link protocol, change test and pull model, and compute trivially:
// identity and invert.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"

class ComFilterPicture;

namespace benchsupport {

// The base: links, geometry, change flags and versions, and a Blit that
// pulls from the source and then changes the rows in place, testing the stop
// flag before each row.  Created with one reference.
class BenchFilter : public IAnimFilter, public IAnimFilterSrcCallsThis, public IAnimFilterDestCallsThis {
public:
    explicit BenchFilter(std::string name);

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
    int BlitCount() const { return blits_; }

protected:
    virtual ~BenchFilter();
    // Changes one row in place (identity here).
    virtual void ProcessRow(unsigned char* row, unsigned char* maskRow, int width);
    bool StopRequested() const { return stop_; }

private:
    struct Geometry {
        int width = 0, height = 0, origWidth = 0, origHeight = 0, hotX = 0, hotY = 0, maxWidth = -1, maxHeight = -1;
        bool operator==(const Geometry&) const = default;
    };

    std::string name_;
    std::atomic<ULONG> refs_{1};
    std::mutex mutex_;  // geometry and links
    Geometry input_, accepted_, output_;
    std::atomic<bool> outputChanged_{false};
    std::atomic<bool> inputChanged_{true};
    std::atomic<bool> stop_{false};
    int sourceVersion_ = -1;
    int changeVersion_ = 0;
    IAnimFilterSrcCallsThis* dest_ = nullptr;
    IAnimFilterDestCallsThis* source_ = nullptr;
    std::atomic<int> blits_{0};
};

class IdentityFilter : public BenchFilter {
public:
    IdentityFilter() : BenchFilter("QVFilter.Identity.1") {}
};

// Every colour byte v becomes 255 - v; the mask stays.
class InvertFilter : public BenchFilter {
public:
    InvertFilter() : BenchFilter("QVFilter.Invert.1") {}
    HRESULT TransformColor(ColorRGBA& color) override;

protected:
    void ProcessRow(unsigned char* row, unsigned char* maskRow, int width) override;
};

// A chain object that answers only GetCount.
class CountingChain : public IAnimFilterChain {
public:
    explicit CountingChain(int count) : count_(count) {}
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
    HRESULT SetChainFromText(const char*, const char*, const char*, IAnimFilterCreator*) override { return E_NOTIMPL; }
    HRESULT Reserved(intptr_t) override { return S_OK; }

private:
    int count_;
};

// A filtered picture with a line of filters between its two faces, linked
// as a chain links them, and taken apart again in the safe order (the
// picture's links to the filters go with the picture).  Owns the picture and
// one reference of each filter.
class FilterLine {
public:
    // withChain: the picture gets a chain object that counts the filters
    // (without one, the picture never takes the pass-through path).
    FilterLine(ComFilterPicture* picture, std::vector<BenchFilter*> filters, bool withChain = true);
    ~FilterLine();
    FilterLine(const FilterLine&) = delete;
    FilterLine& operator=(const FilterLine&) = delete;

    ComFilterPicture* picture() const { return picture_; }
    template <class T>
    T* filter(size_t index) const {
        return static_cast<T*>(filters_.at(index));
    }
    // Deletes the picture now (the filters stay until the line goes).
    void DeletePicture();

private:
    ComFilterPicture* picture_;
    std::vector<BenchFilter*> filters_;
    CountingChain chain_;
};

}  // namespace benchsupport
