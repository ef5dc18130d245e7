#pragma once
// CVeviVevade: the base of every picture filter of the filter server.
//
// A filter is one COM object with four faces (IAnimFilter,
// IAnimFilterSrcCallsThis, IAnimFilterDestCallsThis, IAnimFilterParameter);
// IUnknown is the IAnimFilter face.  Filters form a doubly linked line
// between two engine pictures: pixels are pulled downstream with Blit,
// geometry is pushed downstream with SetSize, SetOrigsize and SetHotspot.
//
// A filter class (C<Name>Filter) derives from this base and overrides what
// differs:
//   - constructor: its current and accepted parameter sets, then
//     SetClassId(its CLSID), which also takes the priority of the class from
//     the catalogue (FilterCatalogue.h);
//   - SetParameters: CheckParameterText with its keys first, then the
//     scanners of FilterParameterText.h under LockParameters();
//   - GetParameters / GetAcceptedParameters: WriteParameterText with its
//     format string and minimum length, under LockParameters();
//   - IsParamChanged / AcceptParams: compare / copy the sets.  The base's
//     IsChanged calls both with the parameter lock held;
//   - Blit: pull from the source (PullFromSource), then change the rows in
//     place, testing StopRequested() before every row; on completion
//     ClearChangeFlags().  PullAndMapRows does all three for a filter that
//     maps each row on its own.  A Blit that reads the current set (or any set
//     that the page thread may change) copies it under LockParameters();
//   - CreateInfoObject: CreateClassInfoObject (the class's info object).
// GetType and GetPriority come from the catalogue through the class id.
//
// Threads: Blit and IsChanged run on the thread that computes the picture
// (first the caller, later the picture's job thread); SetParameters and
// GetParameters on the page thread; StopBlit from anywhere.  The stop flag
// and the change flags are atomic; the change version is guarded by one
// process-wide lock; the parameter sets by the filter's own lock.
//
// A class enters the server by its descriptor (FilterDescriptor.h: one
// registration line in the class's own file and its name in
// RegisteredClasses.h); the catalogue and the object map are built from
// the descriptors.
// The work-block and pixel functions below are defined in WorkBlocks*.cpp
// and PixelFunctions*.cpp beside this file.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Platform/com/ComObject.h"
#include "Sources/WyString.h"
#include "VeviVevade/color/framework/PDibBlock.h"

// The geometry a filter element announces: size, orig size (before any
// scaling), hotspot and maximum size.
struct FilterGeometry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t origWidth = 0;
    int32_t origHeight = 0;
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
    int32_t maxWidth = -1;
    int32_t maxHeight = -1;

    friend bool operator==(const FilterGeometry&, const FilterGeometry&) = default;
};

class CVeviVevade : public platform::com::ComObject<IAnimFilter, IAnimFilterSrcCallsThis, IAnimFilterDestCallsThis,
                                                    IAnimFilterParameter> {
public:
    // IAnimFilter.
    // Copies the name when its length is below `length`; writes an empty
    // text when it does not fit; writes nothing when length <= 0.  S_OK.
    HRESULT STDMETHODCALLTYPE GetName(char* buffer, int length) override;
    // out := null, E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE GetPriority(int* priority) override;
    // The type number of the class from the catalogue (0 without class id).
    HRESULT STDMETHODCALLTYPE GetType(int* type) override;
    HRESULT STDMETHODCALLTYPE QueryDest(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE QuerySource(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE SetDest(IUnknown* dest) override;
    HRESULT STDMETHODCALLTYPE SetSource(IUnknown* source) override;
    // The settings page of the class, through the page seam
    // (FilterObjectSeams.h), handed the versioned ProgID.
    HRESULT STDMETHODCALLTYPE CreateDialog(REFIID riid, void** out) override;
    // Stores the class id; the name becomes the versioned ProgID of the
    // class in the catalogue and the priority the catalogue's.
    void SetClassId(CLSID clsid) override;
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
    // Passes the call to the source: both change flags cleared on S_OK, set
    // otherwise.  Without a source: rows untouched, output flag cleared, S_OK.
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE StopBlit(bool stop) override;
    HRESULT STDMETHODCALLTYPE IsChanged(bool* changed, int& version, bool track) override;
    HRESULT STDMETHODCALLTYPE GetPictureInfo(int* width, int* height, int* hotspotX, int* hotspotY, int* origWidth,
                                             int* origHeight) override;
    HRESULT STDMETHODCALLTYPE SetMeAsDest(IUnknown* dest) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE HandleEvent(IAnimMessageStruct* message) override;

    // IAnimFilterParameter.
    // Base: E_POINTER for null text, else S_OK and nothing read.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    // Base: "Generic Filter Parameter" when length > 30.
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    // Every filter class supplies it; a class without it is abstract.
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override = 0;
    HRESULT STDMETHODCALLTYPE SetNamedValue(const char* name, const char* value) override;
    HRESULT STDMETHODCALLTYPE GetNamedValue(const char* name, char* buffer, int length) override;

    // ---- Work blocks and pixel functions (WorkBlocks*.cpp, PixelFunctions*.cpp) ----

    // Makes sure work block 1 holds width1 x height1 and work block 2
    // width2 x height2 (0 x 0: the block is not touched).  A block is
    // replaced when too narrow, too low, or more than four times too large;
    // a block that stays keeps its content.  A new block 2 starts as
    // `start2` says (kUnset for a result written whole), a new block 1 as
    // `start1` says.
    void PrepareWorkBlocks(int width1, int height1, int width2, int height2,
                           PDibBlock::Start start2 = PDibBlock::Start::kCleared,
                           PDibBlock::Start start1 = PDibBlock::Start::kCleared);
    // The whole accepted input through the 3 x 3 kernel (row order, (1,1) the
    // pixel) plus offset into work block 2 when a change flag is set or the
    // block is missing, and the asked rectangle copied out (row by row as
    // the rows are computed, when it lies inside the picture).  The input is
    // pulled in chunks of rows on the calling thread while row bands compute
    // the rows already in.  False when stopped or the pull failed.
    bool Convolve3x3(const double kernel[9], int offset, int destX, int destY, int srcX, int srcY, int width,
                     int height, unsigned char** rows, unsigned char** maskRows);
    // True when the source is another filter (not the picture the chain
    // starts from): its result may depend on the rectangle it is asked for.
    bool SourceIsFilter();
    // Block.Clear() in row bands (for the large blocks of a computation).
    static void ClearInBands(PDibBlock& block);
    // Clears the blocks in row bands on the pool's workers while alongside()
    // runs on the calling thread (a pull from the source into another
    // block); returns when both are done.
    static void ClearAlongside(const std::vector<PDibBlock*>& blocks, const std::function<void()>& alongside);
    // Copies the rectangle (srcX, srcY, width x height) of a block holding a
    // blockWidth x blockHeight result into the caller's rows at (destX,
    // destY), in bands of rows, each band from its last row to its first, the
    // stop flag read before every row; false when stopped.  Negative
    // positions copy nothing.
    bool CopyOutOfBlock(const PDibBlock& block, int blockWidth, int blockHeight, int destX, int destY, int srcX,
                        int srcY, int width, int height, unsigned char** rows, unsigned char** maskRows) const;
    // Hue in degrees [0, 360), lightness and saturation in [0, 1].
    static void RgbToHsl(unsigned char r, unsigned char g, unsigned char b, double* hue, double* lightness,
                         double* saturation);
    static void HslToRgb(double hue, double lightness, double saturation, unsigned char* r, unsigned char* g,
                         unsigned char* b);
    // Composites count pixels of a source with mask over a destination with
    // mask.
    static void MergeMaskedRows(unsigned char* destPixels, unsigned char* destMask, const unsigned char* srcPixels,
                                const unsigned char* srcMask, int count);
    // 0 when the directory exists or was made, 1 when making it failed.
    static int MakeDirectoryPath(const char* path);

    // ---- State the filter classes, the tests and the chain read ----

    const CLSID& ClassId() const { return m_clsid; }
    const WyString& Name() const { return m_strName; }
    const FilterGeometry& AcceptedGeometry() const { return m_geoAccepted; }
    const FilterGeometry& OutputGeometry() const { return m_geoOutput; }
    const FilterGeometry& InputGeometry() const { return m_geoInput; }
    bool OutputChanged() const { return m_bOutputChanged.load(std::memory_order_acquire); }
    bool InputChanged() const { return m_bInputChanged.load(std::memory_order_acquire); }
    int ChangeVersion() const;
    double ScaleFactor() const { return m_dScaleFactor; }
    PDibBlock* WorkBlock1() const { return m_pWork1.get(); }
    PDibBlock* WorkBlock2() const { return m_pWork2.get(); }

protected:
    CVeviVevade();
    ~CVeviVevade() override;

    // The stop flag, read before every row.
    bool StopRequested() const { return m_bStop.load(std::memory_order_acquire); }
    void SetOutputChanged() { m_bOutputChanged.store(true, std::memory_order_release); }
    void SetInputChanged() { m_bInputChanged.store(true, std::memory_order_release); }
    // A pull completed: both change flags cleared.
    void ClearChangeFlags();
    // The end of a pull that changed rows in place: S_OK with both change
    // flags cleared when it ran through, S_FALSE with the output marked
    // changed when a stop cut it short.
    HRESULT FinishPull(bool completed) {
        if (!completed) {
            SetOutputChanged();
            return S_FALSE;
        }
        ClearChangeFlags();
        return S_OK;
    }

    // The source's Blit with the same arguments; S_OK without a source.  A
    // source that can draw on several threads (IAnimFilterSharedBlit, not a
    // filter) is pulled in row bands, each band drawing its own rows, when
    // more than one thread works: the same rows as one Blit, the first
    // failure of a band answered.
    HRESULT PullFromSource(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows);
    // The Blit of a filter that changes the pulled rows in place: pulls the
    // asked rectangle from the source into the caller's rows and calls
    // mapRow(y) for its rows destY .. destY + height - 1, in row bands, each
    // row as soon as it is in, the stop flag read before every row.  A
    // source that can draw on several threads is pulled by the bands
    // themselves, a few rows at a time, each band mapping the rows it has
    // just drawn; any other source is pulled in chunks of rows on the
    // calling thread while the bands map the rows already in.  A source
    // that is itself a filter is pulled whole first (it may compute from the
    // rectangle it is asked for), and so is every source when mapRow is
    // empty (nothing to map).  A stop ends the mapping, not the pull.
    // S_FALSE when the pull failed (rows mapped before it stay mapped);
    // then FinishPull: S_OK with the change flags cleared, or S_FALSE when a
    // stop cut the mapping short.
    HRESULT PullAndMapRows(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows, const std::function<void(int y)>& mapRow);
    // What PullAndMapRows does before its ending, the change flags left as
    // they are: `pulled` the pull's answer (S_OK, or the first failure),
    // `stopped` whether a stop cut the mapping short.  prepareRows (when
    // given) is called with the caller's rows first .. last - 1 of each
    // chunk just before the chunk is pulled, on the thread that pulls it
    // (to clear rows a source may leave undrawn while they are in the
    // cache).  With mapWherePulled, the rows of each chunk are mapped on
    // the thread that pulled them, right after their pull and before that
    // thread prepares another chunk (a source that cannot draw on several
    // threads is then pulled and mapped on the calling thread alone), so
    // that prepareRows may point the chunk's rows at a scratch of its
    // thread.  chunkRows > 0 pulls that many rows a chunk (in place of the
    // default 32) from a source that is not a filter: fewer rows, that stay
    // in the nearer caches, for a mapping that works on them one by one.
    struct RowPull {
        HRESULT pulled = S_OK;
        bool stopped = false;
    };
    RowPull PullRowsAndMap(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows, const std::function<void(int y)>& mapRow,
                           const std::function<void(int first, int last)>& prepareRows = {},
                           bool mapWherePulled = false, int chunkRows = 0);
    // The source's picture (0, 0, width x height) pulled into rows 0 ..
    // height - 1 of `block` (at least that size, its rows as they were):
    // each chunk of rows is cleared just before its pull, so that pixels a
    // source leaves undrawn are absent, and handed to pulled(first, last)
    // just after it, while its rows are still in the cache (pulled may run
    // on several threads at once, each chunk once).  A source that can draw
    // on several threads is pulled by the row bands, a chunk at a time; a
    // source that is another filter in one Blit into the block cleared in
    // bands (pulled then follows in bands); any other in chunks on the
    // calling thread.  After a failing chunk nothing more is pulled (the
    // rows left stay cleared); answers the first failure, S_OK without a
    // source.
    HRESULT PullWholeIntoBlock(PDibBlock& block, int width, int height,
                               const std::function<void(int first, int last)>& pulled);

    // The filter's parameter lock: held by SetParameters, GetParameters,
    // GetAcceptedParameters, by IsChanged around IsParamChanged/AcceptParams,
    // and by a pull while it copies the sets it reads.  Recursive.
    std::unique_lock<std::recursive_mutex> LockParameters() const {
        return std::unique_lock<std::recursive_mutex>(m_paramLock);
    }

    // E_POINTER for null text, else S_OK.  When a key's number does not fit
    // 32 bits (or a float key's is not finite), writes a trace line naming
    // the filter, the key and the text; the scanners then read that key as
    // no number and leave its member as it was.  Classes call it before
    // their scanners.
    HRESULT CheckParameterText(const char* text, std::initializer_list<const char*> intKeys,
                               std::initializer_list<const char*> floatKeys = {}) const;
    // Writes the formatted text into buffer when length > minimum and the
    // whole text (with its terminator) fits; otherwise writes nothing.  S_OK.
    static HRESULT WriteParameterText(char* buffer, int length, int minimum, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // The class's info object (FilterObjectSeams.h): icon and name id from
    // the catalogue; out := null, E_NOINTERFACE for a class without icon.
    HRESULT CreateClassInfoObject(REFIID riid, void** out);

    // Base data.
    WyString m_strName;
    CLSID m_clsid = CLSID_NULL;
    FilterGeometry m_geoAccepted;
    FilterGeometry m_geoOutput;
    FilterGeometry m_geoInput;
    std::atomic<bool> m_bOutputChanged{false};
    std::atomic<bool> m_bInputChanged{true};
    std::atomic<bool> m_bStop{false};
    int m_nSourceVersion = -1;
    int m_nChangeVersion = 0;  // under the process-wide filter lock
    double m_dScaleFactor = 1.0;
    IAnimFilterSrcCallsThis* m_pDest = nullptr;
    IAnimFilterDestCallsThis* m_pSource = nullptr;
    std::unique_ptr<PDibBlock> m_pWork1;
    std::unique_ptr<PDibBlock> m_pWork2;
    int m_nPriority = 5000;
    std::map<WyString, WyString> m_mapNamedValues;

private:
    // The source's own Blit, on the calling thread.
    HRESULT BlitFromSource(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows);
    // The pull spread over the row bands, each band drawing its rows a few
    // at a time and then calling mapRow (when given) for each of them until
    // a stop.  False, with nothing pulled, when the source cannot draw on
    // several threads or one thread works; else true, with `pulled` the
    // first failure of a band (S_OK when none; S_FALSE when the source
    // could not deliver at all) and `stopped` whether a stop cut the mapping
    // short.
    bool PullInSharedBands(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows, const std::function<void(int y)>* mapRow,
                           const std::function<void(int first, int last)>* prepareRows, HRESULT& pulled,
                           bool& stopped, int chunkRows = 0);

    mutable std::recursive_mutex m_paramLock;
};

// Creates an object of a filter class for a class factory: the object's
// QueryInterface gives the caller the only reference.  No exception leaves.
template <class Filter>
HRESULT CreateFilterObject(REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Filter* filter = nullptr;
    try {
        filter = new Filter();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    filter->AddRef();
    const HRESULT hr = filter->QueryInterface(riid, out);
    filter->Release();
    return hr;
}
